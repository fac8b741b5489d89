#include "platform/win32/saver.h"

#include "platform/win32/gdisurface.h"
#include "platform/win32/registry.h"
#include "platform/win32/resource.h"
#include "runner/inputrule.h"
#include "runner/session.h"

#include <scrnsave.h>

#include <cstdlib>
#include <memory>
#include <vector>

// The framework's globals, as the screen-saver library offers them to a saver.
HINSTANCE hMainInstance = nullptr;
HWND hMainWindow = nullptr;
WINBOOL fChildPreview = FALSE;

namespace {

// Timer identifiers: the turn timer is the framework's timer 1, as the saver has always used it.
UINT_PTR timerId(SessionTimer which)
{
    switch (which) {
    case SessionTimer::Turn:
        return 1;
    case SessionTimer::Frame:
        return 2;
    case SessionTimer::Settle:
        return 3;
    case SessionTimer::FrameRate:
        return 4;
    }
    return 1;
}

// The session hosted on the saver window: Win32 timers, a GDI screen shown with BitBlt, a full repaint through
// the background erase.
class WindowHost final : public SessionHost {
public:
    explicit WindowHost(const SessionSettings& settings) : session(*this, settings, loadArt()) {}

    HWND window = nullptr;
    int status = 0;
    Session session;
    InputRule rule;

    // Copies part of the screen to a device context of the window. Every screen of the session is one that
    // makeScreen made: a GdiSurface.
    void showOn(HDC dc, const Rect& r) const
    {
        if (const auto* screen = static_cast<const GdiSurface*>(session.screen()))
            BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, screen->dc(), r.left, r.top, SRCCOPY);
    }

private:
    std::unique_ptr<Surface> makeScreen(Rect client, double) override
    {
        auto made = std::make_unique<GdiSurface>(client);
        return made->valid() ? std::move(made) : nullptr;
    }
    void startTimer(SessionTimer which, int32_t milliseconds) override
    {
        SetTimer(window, timerId(which), static_cast<UINT>(milliseconds), nullptr);
    }
    void stopTimer(SessionTimer which) override { KillTimer(window, timerId(which)); }
    void show(const std::vector<Rect>& areas) override
    {
        HDC dc = GetDC(window);
        for (const Rect& r : areas)
            showOn(dc, r);
        ReleaseDC(window, dc);
    }
    // The whole window is painted anew through WM_ERASEBKGND, as a restart has always done.
    void repaintAll() override { InvalidateRect(window, nullptr, TRUE); }
    void end(int endStatus) override
    {
        status = endStatus;
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
};
WindowHost* running = nullptr;

// What the framework keeps: whether it has decided to close the saver.
struct Framework {
    bool closing = false;
};
Framework framework;

// WM_CREATE: the first route on the client rectangle and the turn timer.
LRESULT createRoute(HWND window)
{
    RECT client = {};
    GetClientRect(window, &client);
    running->window = window;
    return running->session.create(client.right, client.bottom, 1.0) ? 0 : -1;
}

// WM_ERASEBKGND: the whole scene with the climber, painted into the screen buffer and shown.
LRESULT paintEverything(HDC dc)
{
    if (!running->session.paintFull())
        return 0;
    running->showOn(dc, running->session.shownClient());
    return 1;
}

// WM_TIMER: the session's timers, by their identifiers.
void timerTick(UINT_PTR timer)
{
    for (const SessionTimer which :
         {SessionTimer::Turn, SessionTimer::Frame, SessionTimer::Settle, SessionTimer::FrameRate})
        if (timer == timerId(which)) {
            if (which == SessionTimer::Settle)
                KillTimer(running->window, timer);
            running->session.timerFired(which);
            return;
        }
    // A timer message with any other identifier starts a turn all the same.
    running->session.timerFired(SessionTimer::Turn);
}

// Input as the session's rule sees it; a message that is not input is none.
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
        return running->rule.endsTheSaver(
            {InputKind::PointerAt, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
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

} // namespace

LRESULT WINAPI ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return createRoute(window);
    case WM_DESTROY:
        running->session.destroy();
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
    RegistryRouteSource routeSource(-1);
    // The preview pane is small: it shows the climb as on a screen, reduced.
    WindowHost state({&routeSource, nullptr, false, kind == SaverWindowKind::Preview});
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
        running = nullptr;
        return 1;
    }
    hMainWindow = window;
    if (kind == SaverWindowKind::FullScreen)
        SetForegroundWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    running = nullptr;
    return state.status;
}
