#include "platform/win32/saver.h"

#include "platform/win32/gdisurface.h"
#include "platform/win32/registry.h"
#include "platform/win32/resource.h"
#include "render/animation.h"
#include "wall/route.h"

#include <scrnsave.h>

#include <cstdlib>
#include <memory>
#include <vector>

// The framework's globals, as the screen-saver library offers them to a saver.
HINSTANCE hMainInstance = nullptr;
HWND hMainWindow = nullptr;
WINBOOL fChildPreview = FALSE;

namespace {

constexpr UINT_PTR kTurnTimer = 1;
constexpr UINT_PTR kFrameTimer = 2;
constexpr UINT kTurnMilliseconds = 1000;
constexpr UINT kFrameMilliseconds = 50;
// A mouse that moves further than this (in pixels, either way) ends the saver.
constexpr int kMouseSlack = 4;

// The route and its pictures: the one World, the screen as an offscreen buffer the window shows, and the turn
// being animated.
struct Running {
    World world;
    RegistryRouteSource routeSource{-1};
    Art art;
    std::unique_ptr<GdiSurface> screen;
    TurnAnimation turn;
};
Running* running = nullptr;

// What the framework keeps: the mode, and whether it has decided to close the saver.
struct Framework {
    bool closing = false;
    bool mouseSeen = false;
    POINT mouseStart = {};
    bool activated = false;
};
Framework framework;

void showOnWindow(HDC dc, const Rect& r)
{
    const GdiSurface& screen = *running->screen;
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, screen.dc(), r.left, r.top, SRCCOPY);
}

void show(HWND window, const std::vector<Rect>& changed)
{
    HDC dc = GetDC(window);
    for (const Rect& r : changed)
        showOnWindow(dc, r);
    ReleaseDC(window, dc);
}

// WM_CREATE: the first route on the client rectangle and the turn timer.
LRESULT createRoute(HWND window)
{
    RECT client = {};
    GetClientRect(window, &client);
    running->world.client = {0, 0, std::max<int32_t>(client.right, 1), std::max<int32_t>(client.bottom, 1)};
    running->screen = std::make_unique<GdiSurface>(running->world.client);
    if (!running->screen->valid() || !startRoute(running->world))
        return -1;
    SetTimer(window, kTurnTimer, kTurnMilliseconds, nullptr);
    return 0;
}

// WM_ERASEBKGND: the whole scene with the climber, painted into the screen buffer and shown.
LRESULT paintEverything(HDC dc)
{
    if (!running->world.holds || !running->world.cracks)
        return 0;
    paintFull(running->world, *running->screen, running->art);
    showOnWindow(dc, running->world.client);
    return 1;
}

void endTurn(HWND window)
{
    KillTimer(window, kFrameTimer);
    const TurnResult result = running->turn.finish(running->world);
    if (result.outcome != Outcome::Restart)
        return;
    // A new wall: painted in full through the background erase.
    if (running->world.holds)
        SetTimer(window, kTurnTimer, kTurnMilliseconds, nullptr);
    else
        KillTimer(window, kTurnTimer);
    InvalidateRect(window, nullptr, TRUE);
}

// WM_TIMER: a tick starts a turn, unless the last one is still animating; the frame timer draws its frames.
void timerTick(HWND window, UINT_PTR timer)
{
    if (timer == kFrameTimer) {
        if (!running->turn.running()) {
            KillTimer(window, kFrameTimer);
            return;
        }
        std::vector<Rect> changed;
        running->turn.drawNextFrame(running->world, running->art, *running->screen, changed);
        show(window, changed);
        if (running->turn.allFramesDrawn())
            endTurn(window);
        return;
    }
    if (running->turn.running() || !running->turn.begin(running->world, running->art, 1.0))
        return;
    timerTick(window, kFrameTimer);
    if (running->turn.running())
        SetTimer(window, kFrameTimer, kFrameMilliseconds, nullptr);
}

void endRouteAndTimers(HWND window)
{
    running->turn.abandon();
    KillTimer(window, kFrameTimer);
    endRoute(running->world);
    KillTimer(window, kTurnTimer);
}

// Input that ends the saver outside preview: a key, a button, a real mouse move, losing the activation.
bool endsTheSaver(UINT message, LPARAM lParam, WPARAM wParam)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
        return true;
    case WM_MOUSEMOVE: {
        const POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (!framework.mouseSeen) {
            framework.mouseSeen = true;
            framework.mouseStart = p;
            return false;
        }
        return std::abs(p.x - framework.mouseStart.x) > kMouseSlack || std::abs(p.y - framework.mouseStart.y) > kMouseSlack;
    }
    case WM_ACTIVATEAPP:
        // Losing the activation counts only once the saver has had it.
        if (wParam)
            framework.activated = true;
        return !wParam && framework.activated;
    default:
        return false;
    }
}

// The framework's own window procedure: it filters what the saver sees and passes the rest on.
LRESULT CALLBACK frameworkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETTEXT)
        return 0;
    if (framework.closing && (message == WM_TIMER || message == WM_PAINT || message == WM_MOUSEMOVE ||
                              (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
                              (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST))) {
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
        endRouteAndTimers(window);
        return 0;
    case WM_ERASEBKGND:
        return paintEverything(reinterpret_cast<HDC>(wParam));
    case WM_TIMER:
        timerTick(window, wParam);
        return 0;
    default:
        return DefScreenSaverProc(window, message, wParam, lParam);
    }
}

LRESULT WINAPI DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!fChildPreview) {
        if (endsTheSaver(message, lParam, wParam)) {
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
    Running state;
    state.art = loadArt();
    running = &state;
    state.world.routeSource = &state.routeSource;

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
                                 GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN),
                                 nullptr, nullptr, instance, nullptr);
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
    return 0;
}
