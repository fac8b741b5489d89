#include "platform/win32/saverwindow.h"

#include "platform/win32/resource.h"
#include "platform/win32/saver.h"
#include "platform/win32/wallplan.h"
#include "platform/win32/walls.h"
#include "runner/message.h"

#include <scrnsave.h>

#include <optional>

// The framework's globals, as the screen-saver library offers them to a saver.
HINSTANCE hMainInstance = nullptr;
HWND hMainWindow = nullptr;
WINBOOL fChildPreview = FALSE;

namespace {

// How often a preview looks whether its host window is still there.
constexpr DWORD kHostCheckMilliseconds = 500;

// What the framework keeps: whether it has decided to close the saver.
struct Framework {
    bool closing = false;
};
Framework framework;

// WM_ERASEBKGND: each wall's whole scene with its climber, painted into its screen buffer and shown, and black
// where no wall is.
LRESULT paintEverything(HDC dc)
{
    RECT box = {};
    GetClipBox(dc, &box);
    const Rect update = {box.left, box.top, box.right, box.bottom};
    const int saved = SaveDC(dc);
    for (const auto& wall : running->walls) {
        const Rect part = wall->clientArea();
        if (isEmptyRect(intersectRects(part, update)) || !wall->session.paintFull())
            continue;
        wall->showOn(dc, wall->session.shownClient());
        ExcludeClipRect(dc, part.left, part.top, part.right, part.bottom);
    }
    FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RestoreDC(dc, saved);
    return 1;
}

// WM_TIMER: the walls' timers by their identifiers, and the monitors'.
void timerTick(UINT_PTR timer)
{
    if (timer == kMonitorCheckTimer)
        return checkMonitors();
    if (timer == kMonitorSettleTimer)
        return followMonitors();
    const std::optional<WallTimer> wallTimer = wallTimerOf(timer);
    if (!wallTimer) {
        // A timer message with any other identifier starts the first wall's turn all the same.
        if (WallHost* first = running->wallInSlot(0))
            first->session.timerFired(SessionTimer::Turn);
        return;
    }
    // A wall that has ended may leave one timer message behind.
    WallHost* wall = running->wallInSlot(wallTimer->slot);
    if (!wall)
        return;
    if (wallTimer->which == SessionTimer::Settle)
        KillTimer(running->window, timer);
    wall->session.timerFired(wallTimer->which);
}

// Input as the saver's one rule sees it, the pointer in screen coordinates; a message that is not input is none.
bool endsTheSaver(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        return running->rule.endsTheSaver({InputKind::Key});
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
        return running->rule.endsTheSaver({InputKind::Button});
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        return running->rule.endsTheSaver({InputKind::Wheel});
    case WM_MOUSEMOVE:
        return running->rule.endsTheSaver({InputKind::PointerAt, running->origin.x + static_cast<short>(LOWORD(lParam)),
                                           running->origin.y + static_cast<short>(HIWORD(lParam))});
    case WM_ACTIVATEAPP:
        return running->rule.endsTheSaver({wParam ? InputKind::Activated : InputKind::Deactivated});
    default:
        return false;
    }
}

// The framework's own window procedure: it filters what the saver sees and passes the rest on.
LRESULT CALLBACK frameworkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETTEXT)
        return 0;
    if (framework.closing &&
        (message == WM_TIMER || message == WM_PAINT || message == WM_MOUSEMOVE ||
         (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST))) {
        if (message == WM_PAINT)
            ValidateRect(window, nullptr);
        return 0;
    }
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return ScreenSaverProc(window, message, wParam, lParam);
}

// The process that owns a window, to wait on; null when it cannot be opened.
HANDLE processOf(HWND window)
{
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    return id ? OpenProcess(SYNCHRONIZE, FALSE, id) : nullptr;
}

// The saver's messages until it quits. A preview also ends when its host goes without a word: the host's process
// ends (killed, or crashed) or its window is gone, neither of which need send the preview a message.
void runMessages(HWND host)
{
    HANDLE hostProcess = host ? processOf(host) : nullptr;
    const DWORD waitCount = hostProcess ? 1 : 0;
    for (;;) {
        const DWORD woken = MsgWaitForMultipleObjects(waitCount, &hostProcess, FALSE,
                                                      host ? kHostCheckMilliseconds : INFINITE, QS_ALLINPUT);
        if ((waitCount && woken == WAIT_OBJECT_0) || (host && !IsWindow(host)))
            break;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                if (hostProcess)
                    CloseHandle(hostProcess);
                return;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // The host is gone: so is the preview, as if its window had been closed.
    if (hostProcess)
        CloseHandle(hostProcess);
    for (const auto& wall : running->walls)
        wall->session.destroy();
}

} // namespace

LRESULT WINAPI ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return createWalls(window);
    case WM_DESTROY:
        KillTimer(window, kMonitorCheckTimer);
        KillTimer(window, kMonitorSettleTimer);
        for (const auto& wall : running->walls)
            wall->session.destroy();
        return 0;
    case WM_DISPLAYCHANGE:
        if (running->kind == SaverWindowKind::FullScreen) {
            running->rule.monitorsChanging();
            SetTimer(window, kMonitorSettleTimer, kMonitorSettleMilliseconds, nullptr);
        }
        return 0;
    case WM_ERASEBKGND:
        return paintEverything(reinterpret_cast<HDC>(wParam));
    case WM_TIMER:
        timerTick(wParam);
        return 0;
    default:
        return DefScreenSaverProc(window, message, wParam, lParam);
    }
}

LRESULT WINAPI DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!fChildPreview) {
        if (endsTheSaver(message, wParam, lParam)) {
            framework.closing = true;
            PostMessageW(window, WM_CLOSE, 0, 0);
            return 0;
        }
        if (message == WM_SETCURSOR) {
            SetCursor(nullptr);
            return TRUE;
        }
        // The system commands that would start a saver or switch to another window are swallowed.
        if (message == WM_SYSCOMMAND) {
            const WPARAM command = wParam & 0xFFF0;
            if (command == SC_SCREENSAVE || command == SC_NEXTWINDOW || command == SC_PREVWINDOW ||
                command == SC_TASKLIST)
                return 0;
        }
    } else if (message == WM_HELP || message == WM_CONTEXTMENU) {
        return SendMessageW(GetParent(window), message, wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

int runSaverWindow(HINSTANCE instance, SaverWindowKind kind, HWND parent)
{
    hMainInstance = instance;
    fChildPreview = kind == SaverWindowKind::Preview;
    SaverState state;
    state.kind = kind;
    state.art = loadArt();
    running = &state;

    WNDCLASSW windowClass = {};
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_SAVEBITS | CS_DBLCLKS;
    windowClass.lpfnWndProc = frameworkProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_VELLOMAR));
    windowClass.hbrBackground = nullptr;
    windowClass.lpszClassName = L"WindowsScreenSaverClass";
    RegisterClassW(&windowClass);

    HWND window = nullptr;
    if (kind == SaverWindowKind::Preview) {
        RECT area = {};
        GetClientRect(parent, &area);
        window = CreateWindowExW(0, windowClass.lpszClassName, L"Preview", WS_CHILD | WS_VISIBLE, 0, 0, area.right,
                                 area.bottom, parent, nullptr, instance, nullptr);
    } else {
        window = CreateWindowExW(WS_EX_TOPMOST, windowClass.lpszClassName, L"Vellomar", WS_POPUP | WS_VISIBLE,
                                 GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                                 GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN), nullptr,
                                 nullptr, instance, nullptr);
    }
    if (!window) {
        if (!state.saidWhy)
            reportError("the saver window or its first wall could not be made");
        running = nullptr;
        return 1;
    }
    hMainWindow = window;
    if (kind == SaverWindowKind::FullScreen)
        SetForegroundWindow(window);
    runMessages(kind == SaverWindowKind::Preview ? parent : nullptr);
    running = nullptr;
    if (state.status != 0)
        reportError("the saver window or its first wall could not be made");
    return state.status;
}
