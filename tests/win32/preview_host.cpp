// A stand-in for the system's preview pane: a window whose number a saver is given with /p. It writes the
// window's number on standard output; then it reports the child window another process makes in it, as soon as
// there is one ("child WxH in WxH" with the child's and its own client size), or "no child" when none came within
// twenty seconds; after the given number of seconds it closes its window.
//
// The report comes from a thread of its own that looks every 100 ms, not from the window's timer: it reports
// whether or not the window's thread is free to run its messages, and when none came it says whether that
// thread still answers.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr DWORD kLookMilliseconds = 100;
constexpr DWORD kChildWaitMilliseconds = 20000;

// The saver's visible child window in the host window, made by another process; null while there is none.
HWND saverChild(HWND window)
{
    HWND child = FindWindowExW(window, nullptr, L"WindowsScreenSaverClass", nullptr);
    DWORD owner = 0;
    if (child)
        GetWindowThreadProcessId(child, &owner);
    return child && owner != GetCurrentProcessId() && IsWindowVisible(child) ? child : nullptr;
}

DWORD WINAPI reportChild(void* hostWindow)
{
    HWND window = static_cast<HWND>(hostWindow);
    for (DWORD waited = 0; waited < kChildWaitMilliseconds; waited += kLookMilliseconds) {
        if (HWND child = saverChild(window)) {
            RECT own = {}, inner = {};
            GetClientRect(window, &own);
            GetClientRect(child, &inner);
            std::printf("child %ldx%ld in %ldx%ld\n", inner.right, inner.bottom, own.right, own.bottom);
            std::fflush(stdout);
            return 0;
        }
        Sleep(kLookMilliseconds);
    }
    DWORD_PTR answer = 0;
    const bool answers = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer) != 0;
    std::printf("no child (the host window %s)\n", answers ? "answers" : "does not answer");
    std::fflush(stdout);
    return 0;
}

LRESULT CALLBACK hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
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
    SetTimer(window, 1, static_cast<UINT>(seconds) * 1000, nullptr);
    HANDLE reporter = CreateThread(nullptr, 0, reportChild, window, 0, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    if (reporter)
        CloseHandle(reporter);
    return 0;
}
