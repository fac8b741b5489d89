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

const wchar_t* const kWindowClass = L"WindowsScreenSaverClass";

// WM_CREATE: the wall the window is made for takes it, and its session starts there.
LRESULT createWall(HWND window, const CREATESTRUCTW& creation)
{
    WallHost& wall = *static_cast<WallHost*>(creation.lpCreateParams);
    wall.window = window;
    if (wall.startSession())
        return 0;
    // The window goes without having been the wall's: its end is not the saver's.
    wall.window = nullptr;
    return -1;
}

// WM_ERASEBKGND: the wall's whole scene with its climber, painted into its screen buffer and shown; black while
// it has none.
LRESULT paintWall(HWND window, HDC dc)
{
    WallHost* wall = running->wallOf(window);
    if (wall && wall->session.paintFull()) {
        wall->showOn(dc, wall->session.shownClient());
        return 1;
    }
    RECT box = {};
    GetClipBox(dc, &box);
    FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return 1;
}

// WM_TIMER: the window's wall's timers by their identifiers.
void timerTick(HWND window, UINT_PTR timer)
{
    WallHost* wall = running->wallOf(window);
    if (!wall)
        return;
    // A timer message with any other identifier starts the wall's turn all the same.
    const std::optional<WallTimer> wallTimer = wallTimerOf(timer);
    const SessionTimer which = wallTimer ? wallTimer->which : SessionTimer::Turn;
    if (which == SessionTimer::Settle)
        KillTimer(window, timer);
    wall->session.timerFired(which);
}

// The timer after which a loss of the activation counts; beyond the walls' timers.
constexpr UINT_PTR kActivationLossTimer = kTimersPerSlot * kWallSlots + 1;
// The window whose timer it is, while one runs.
HWND activationLossWindow = nullptr;

// Full screen, the saver as a whole has the activation or not. The system may take it from a window whose
// monitor is going, before the saver has seen the monitors change, or pass it between the saver's own windows:
// a loss counts once it has lasted a moment, a change of the monitors it was part of has been looked for, and
// another program has the activation.
bool activationChanged(HWND window, bool active)
{
    if (running->kind != SaverWindowKind::FullScreen)
        return running->rule.endsTheSaver({active ? InputKind::Activated : InputKind::Deactivated});
    if (activationLossWindow)
        KillTimer(activationLossWindow, kActivationLossTimer);
    activationLossWindow = nullptr;
    if (active)
        return running->rule.endsTheSaver({InputKind::Activated});
    if (SetTimer(window, kActivationLossTimer, kSettleMilliseconds, nullptr))
        activationLossWindow = window;
    return false;
}

// Whether another program's window has the activation now. When a monitor goes, the system may give it to no
// window or to the desktop, and may list the monitors anew only well after: that is no one taking it.
bool anotherProgramActive()
{
    HWND foreground = GetForegroundWindow();
    if (!foreground || foreground == GetDesktopWindow() || foreground == GetShellWindow())
        return false;
    DWORD process = 0;
    GetWindowThreadProcessId(foreground, &process);
    return process != GetCurrentProcessId();
}

bool activationLossLasted()
{
    if (activationLossWindow)
        KillTimer(activationLossWindow, kActivationLossTimer);
    activationLossWindow = nullptr;
    lookForUntoldChange();
    return anotherProgramActive() && running->rule.endsTheSaver({InputKind::Deactivated});
}

// The timer after which a move of the pointer counts, the window whose timer it is while one runs, and where the
// pointer went.
constexpr UINT_PTR kPointerMoveTimer = kActivationLossTimer + 1;
HWND pointerMoveWindow = nullptr;
POINT pointerMovedTo = {};

// Full screen, a move away counts once it has lasted a moment and a change of the monitors has been looked for:
// when the first monitor goes, the system gives the screen new coordinates, and the pointer with them, and may
// list the monitors anew only after. The first move starts the moment; later ones only say where the pointer is.
bool pointerMoved(HWND window, POINT at)
{
    if (running->rule.movedAway(at.x, at.y))
        lookForUntoldChange();
    if (!running->rule.movedAway(at.x, at.y))
        return running->rule.endsTheSaver({InputKind::PointerAt, at.x, at.y});
    pointerMovedTo = at;
    if (!pointerMoveWindow || !IsWindow(pointerMoveWindow))
        pointerMoveWindow = SetTimer(window, kPointerMoveTimer, kSettleMilliseconds, nullptr) ? window : nullptr;
    return false;
}

bool pointerMoveLasted()
{
    if (pointerMoveWindow)
        KillTimer(pointerMoveWindow, kPointerMoveTimer);
    pointerMoveWindow = nullptr;
    lookForUntoldChange();
    return running->rule.endsTheSaver({InputKind::PointerAt, pointerMovedTo.x, pointerMovedTo.y});
}

// Input as the saver's one rule sees it, the pointer in screen coordinates (it moves from one monitor's window to
// another's); a message that is not input is none.
bool endsTheSaver(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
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
    case WM_MOUSEMOVE: {
        POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ClientToScreen(window, &at);
        if (running->kind == SaverWindowKind::FullScreen)
            return pointerMoved(window, at);
        return running->rule.endsTheSaver({InputKind::PointerAt, at.x, at.y});
    }
    case WM_ACTIVATEAPP:
        return activationChanged(window, wParam != 0);
    case WM_TIMER:
        return (wParam == kActivationLossTimer && activationLossLasted()) ||
            (wParam == kPointerMoveTimer && pointerMoveLasted());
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
            break; // the host is gone: so is the preview, as if its window had been closed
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
    if (hostProcess)
        CloseHandle(hostProcess);
}

} // namespace

LRESULT WINAPI ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return createWall(window, *reinterpret_cast<const CREATESTRUCTW*>(lParam));
    case WM_DESTROY:
        // A running wall's window closed (on input, by the system, with a preview's host) ends the saver; the
        // walls take a wall out of the running ones before its monitor's going closes its window.
        if (WallHost* wall = running->wallOf(window)) {
            wall->session.destroy();
            PostQuitMessage(0);
        }
        return 0;
    case WM_DPICHANGED:
        // The window's monitor took another scale (or the window another monitor): it stays over its area.
        if (WallHost* wall = running->wallOf(window))
            wall->resizeSession(LOWORD(wParam) > 0 ? LOWORD(wParam) / 96.0 : pixelRatioOf(window));
        return 0;
    case WM_DISPLAYCHANGE:
        if (running->kind == SaverWindowKind::FullScreen)
            monitorsChanging();
        return 0;
    case WM_ERASEBKGND:
        return paintWall(window, reinterpret_cast<HDC>(wParam));
    case WM_TIMER:
        // A loss of the activation or a move of the pointer that lasted is input, as the system's default
        // handling judges it.
        if (wParam == kActivationLossTimer || wParam == kPointerMoveTimer)
            return DefScreenSaverProc(window, message, wParam, lParam);
        timerTick(window, wParam);
        return 0;
    default:
        return DefScreenSaverProc(window, message, wParam, lParam);
    }
}

LRESULT WINAPI DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!fChildPreview) {
        if (endsTheSaver(window, message, wParam, lParam)) {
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

bool openWallWindow(WallHost& wall)
{
    const Rect& r = wall.area;
    if (running->kind == SaverWindowKind::Preview)
        return CreateWindowExW(0, kWindowClass, L"Preview", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, running->host, nullptr, running->instance, &wall);
    return CreateWindowExW(WS_EX_TOPMOST, kWindowClass, L"Vellomar", WS_POPUP | WS_VISIBLE, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, nullptr, nullptr, running->instance, &wall);
}

int runSaverWindow(HINSTANCE instance, SaverWindowKind kind, HWND parent)
{
    hMainInstance = instance;
    fChildPreview = kind == SaverWindowKind::Preview;
    SaverState state;
    state.kind = kind;
    state.instance = instance;
    state.host = parent;
    state.art = loadArt();
    running = &state;

    WNDCLASSW windowClass = {};
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_SAVEBITS | CS_DBLCLKS;
    windowClass.lpfnWndProc = frameworkProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_VELLOMAR));
    windowClass.hbrBackground = nullptr;
    windowClass.lpszClassName = kWindowClass;
    RegisterClassW(&windowClass);

    if (!startWalls()) {
        endWalls();
        running = nullptr;
        if (!state.saidWhy)
            reportError("the saver window or its first wall could not be made");
        return 1;
    }
    hMainWindow = state.walls.front()->window;
    if (kind == SaverWindowKind::FullScreen)
        SetForegroundWindow(hMainWindow);
    runMessages(kind == SaverWindowKind::Preview ? parent : nullptr);
    endWalls();
    running = nullptr;
    if (state.status != 0 && !state.saidWhy)
        reportError("the saver window or its first wall could not be made");
    return state.status;
}
