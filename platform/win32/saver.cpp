#include "platform/win32/saver.h"

#include "platform/win32/gdisurface.h"
#include "platform/win32/registry.h"
#include "platform/win32/resource.h"
#include "platform/win32/wallplan.h"
#include "runner/inputrule.h"
#include "runner/message.h"
#include "runner/session.h"

#include <scrnsave.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

// The framework's globals, as the screen-saver library offers them to a saver.
HINSTANCE hMainInstance = nullptr;
HWND hMainWindow = nullptr;
WINBOOL fChildPreview = FALSE;

namespace {

// How often the monitors are looked at, besides WM_DISPLAYCHANGE: Wine sends no such message when the X server's
// monitors change, though it lists the new ones.
constexpr UINT kMonitorCheckMilliseconds = 500;
// A change of the monitors is laid out once they have kept still this long, not on each step of it.
constexpr UINT kMonitorSettleMilliseconds = 250;

struct SaverState;

// One wall's session, hosted in a part of the saver window: Win32 timers of its own slot, a GDI screen shown
// with BitBlt at the wall's place, a full repaint of its part through the background erase.
class WallHost final : public SessionHost {
public:
    WallHost(SaverState& saver, Rect wallArea, int32_t wallSlot, int32_t number, const Art& art);

    // Where the wall is, in the coordinates its monitors are given in.
    Rect area;
    const int32_t slot;
    RegistryRouteSource routeSource;
    Session session;

    // The wall's part of the window, in client coordinates.
    Rect clientArea() const;
    // Copies part of the screen (screen pixels) to a device context of the window. Every screen of the session
    // is one that makeScreen made: a GdiSurface.
    void showOn(HDC dc, const Rect& r) const;

private:
    std::unique_ptr<Surface> makeScreen(Rect client, double) override;
    void startTimer(SessionTimer which, int32_t milliseconds) override;
    void stopTimer(SessionTimer which) override;
    void show(const std::vector<Rect>& areas) override;
    void repaintAll() override;
    void end(int endStatus) override;

    SaverState& saver_;
};

// The saver window and its walls: one over the whole of a preview's window, one on each monitor full screen.
struct SaverState {
    SaverWindowKind kind = SaverWindowKind::FullScreen;
    HWND window = nullptr;
    // Where the window's client area starts, in the walls' coordinates (the virtual screen's, full screen).
    Point origin;
    Art art;
    std::vector<std::unique_ptr<WallHost>> walls;
    // The monitors last looked at, and the refusals last said, so that a change is noticed and said once.
    std::vector<Rect> monitorsSeen;
    RefusalsSaid refusals;
    InputRule rule;
    int status = 0;
    // Whether the reason the saver could not start has been said.
    bool saidWhy = false;

    WallHost* wallInSlot(int32_t slot) const
    {
        for (const auto& wall : walls)
            if (wall->slot == slot)
                return wall.get();
        return nullptr;
    }
};
SaverState* running = nullptr;

// How often a preview looks whether its host window is still there.
constexpr DWORD kHostCheckMilliseconds = 500;

Rect offsetRect(const Rect& r, int32_t dx, int32_t dy)
{
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

RECT windowsRect(const Rect& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

WallHost::WallHost(SaverState& saver, Rect wallArea, int32_t wallSlot, int32_t number, const Art& art)
    : area(wallArea), slot(wallSlot), routeSource(-1, {}, {}, number),
      // A preview pane is small: it shows the climb as on a screen, reduced.
      session(*this, {&routeSource, nullptr, false, saver.kind == SaverWindowKind::Preview}, art), saver_(saver)
{
}

Rect WallHost::clientArea() const
{
    return offsetRect(area, -saver_.origin.x, -saver_.origin.y);
}

void WallHost::showOn(HDC dc, const Rect& r) const
{
    const Rect client = clientArea();
    if (const auto* screen = static_cast<const GdiSurface*>(session.screen()))
        BitBlt(dc, client.left + r.left, client.top + r.top, r.right - r.left, r.bottom - r.top, screen->dc(), r.left,
               r.top, SRCCOPY);
}

std::unique_ptr<Surface> WallHost::makeScreen(Rect client, double)
{
    auto made = std::make_unique<GdiSurface>(client);
    return made->valid() ? std::move(made) : nullptr;
}

void WallHost::startTimer(SessionTimer which, int32_t milliseconds)
{
    SetTimer(saver_.window, wallTimerId(slot, which), static_cast<UINT>(milliseconds), nullptr);
}

void WallHost::stopTimer(SessionTimer which)
{
    KillTimer(saver_.window, wallTimerId(slot, which));
}

void WallHost::show(const std::vector<Rect>& areas)
{
    HDC dc = GetDC(saver_.window);
    for (const Rect& r : areas)
        showOn(dc, r);
    ReleaseDC(saver_.window, dc);
}

// The wall's part of the window is painted anew through WM_ERASEBKGND, as a restart has always done.
void WallHost::repaintAll()
{
    const RECT part = windowsRect(clientArea());
    InvalidateRect(saver_.window, &part, TRUE);
}

void WallHost::end(int endStatus)
{
    saver_.status = endStatus;
    PostMessageW(saver_.window, WM_CLOSE, 0, 0);
}

// What the framework keeps: whether it has decided to close the saver.
struct Framework {
    bool closing = false;
};
Framework framework;

BOOL CALLBACK addMonitor(HMONITOR, HDC, LPRECT area, LPARAM list)
{
    reinterpret_cast<std::vector<Rect>*>(list)->push_back({area->left, area->top, area->right, area->bottom});
    return TRUE;
}

// The monitors' rectangles, in virtual-screen coordinates.
std::vector<Rect> monitorsNow()
{
    std::vector<Rect> monitors;
    EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

Rect virtualScreen()
{
    const int32_t left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

void invalidate(const Rect& client)
{
    const RECT part = windowsRect(client);
    InvalidateRect(running->window, &part, TRUE);
}

// False when the wall's first route could not be made: its session has said why and ends the saver.
bool startWall(const WallPlan::Start& start)
{
    auto wall = std::make_unique<WallHost>(*running, start.area, start.slot, start.number, running->art);
    WallHost& made = *wall;
    running->walls.push_back(std::move(wall));
    return made.session.create(start.area.right - start.area.left, start.area.bottom - start.area.top, 1.0);
}

// The wall's timers stop and its part of the window turns black.
void endWall(int32_t slot)
{
    auto& walls = running->walls;
    const auto found =
        std::find_if(walls.begin(), walls.end(), [slot](const auto& wall) { return wall->slot == slot; });
    (*found)->session.destroy();
    invalidate((*found)->clientArea());
    walls.erase(found);
}

// Moves from the running walls to the wanted ones: those still wanted go on, one monitor's wall is resized.
bool placeWalls(const std::vector<Rect>& wanted)
{
    std::vector<PlacedWall> placed;
    for (const auto& wall : running->walls)
        placed.push_back({wall->slot, wall->area});
    const WallPlan plan = planWalls(placed, wanted);
    if (plan.resized) {
        WallHost& wall = *running->walls.front();
        invalidate(wall.clientArea());
        wall.area = *plan.resized;
        wall.session.resize(wall.area.right - wall.area.left, wall.area.bottom - wall.area.top, 1.0);
    }
    for (const int32_t slot : plan.ending)
        endWall(slot);
    for (const WallPlan::Start& start : plan.starting)
        if (!startWall(start))
            return false;
    return true;
}

// The first walls full screen, one on each monitor; with none, one line says why.
bool startOnMonitors()
{
    running->monitorsSeen = monitorsNow();
    const MonitorLayout layout = layoutWalls(running->monitorsSeen);
    if (layout.walls.empty()) {
        std::string why = layout.refusals.empty() ? "there is no monitor to draw on" : "no monitor can be drawn on";
        for (size_t i = 0; i < layout.refusals.size(); ++i)
            why += (i == 0 ? ": " : "; ") + layout.refusals[i];
        reportError(why);
        running->saidWhy = true;
        return false;
    }
    running->refusals.sayNew(layout.refusals);
    if (!placeWalls(layout.walls))
        return false;
    SetTimer(running->window, kMonitorCheckTimer, kMonitorCheckMilliseconds, nullptr);
    return true;
}

// WM_CREATE: the first walls with their turn timers: one over a preview's window, one on each monitor full
// screen.
LRESULT createWalls(HWND window)
{
    running->window = window;
    RECT placed = {};
    GetWindowRect(window, &placed);
    RECT client = {};
    GetClientRect(window, &client);
    if (running->kind == SaverWindowKind::Preview)
        return placeWalls({{0, 0, client.right, client.bottom}}) ? 0 : -1;
    running->origin = {placed.left, placed.top};
    return startOnMonitors() ? 0 : -1;
}

// The monitor timer: a change of the monitors is laid out once they have kept still a moment.
void checkMonitors()
{
    if (monitorsNow() == running->monitorsSeen)
        return;
    // The system may move the pointer off a monitor that went, until the change is laid out.
    running->rule.monitorsChanging();
    SetTimer(running->window, kMonitorSettleTimer, kMonitorSettleMilliseconds, nullptr);
}

// The monitors have changed and kept still: the window covers the virtual screen again and the walls follow
// the monitors.
void followMonitors()
{
    KillTimer(running->window, kMonitorSettleTimer);
    const Rect screen = virtualScreen();
    RECT placed = {};
    GetWindowRect(running->window, &placed);
    if (Rect{placed.left, placed.top, placed.right, placed.bottom} != screen) {
        running->origin = {screen.left, screen.top};
        SetWindowPos(running->window, nullptr, screen.left, screen.top, screen.right - screen.left,
                     screen.bottom - screen.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    running->monitorsSeen = monitorsNow();
    const MonitorLayout layout = layoutWalls(running->monitorsSeen);
    running->refusals.sayNew(layout.refusals);
    // A wall whose first route cannot be made has ended the saver.
    placeWalls(layout.walls);
    running->rule.monitorsLaidOut();
}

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
