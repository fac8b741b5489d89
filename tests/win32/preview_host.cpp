// A stand-in for the system's preview pane: a window whose number a saver is given with /p. It writes the
// window's number on standard output; after four seconds it reports the child window another process made in it
// ("child WxH in WxH" with the child's and its own client size, or "no child"); after the given number of
// seconds it closes its window.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr UINT_PTR kCloseTimer = 1;
constexpr UINT_PTR kReportTimer = 2;

void reportChild(HWND window)
{
    HWND child = FindWindowExW(window, nullptr, L"WindowsScreenSaverClass", nullptr);
    DWORD owner = 0;
    if (child)
        GetWindowThreadProcessId(child, &owner);
    if (!child || owner == GetCurrentProcessId() || !IsWindowVisible(child)) {
        std::printf("no child\n");
    } else {
        RECT own = {}, inner = {};
        GetClientRect(window, &own);
        GetClientRect(child, &inner);
        std::printf("child %ldx%ld in %ldx%ld\n", inner.right, inner.bottom, own.right, own.bottom);
    }
    std::fflush(stdout);
}

LRESULT CALLBACK hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == kReportTimer) {
        KillTimer(window, kReportTimer);
        reportChild(window);
        return 0;
    }
    if (message == WM_TIMER) {
        DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = hostProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = L"VellomarPreviewHost";
    RegisterClassW(&windowClass);
    // A bare 320 by 240 window in the top-left corner, as large as a settings pane's little screen.
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Preview host", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240,
                                  nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window)
        return 1;
    std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
    std::fflush(stdout);
    SetTimer(window, kCloseTimer, static_cast<UINT>(seconds) * 1000, nullptr);
    SetTimer(window, kReportTimer, 4000, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}
