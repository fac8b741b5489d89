#include "platform/win32/walls.h"

#include "platform/win32/saver.h"
#include "platform/win32/wallplan.h"
#include "runner/message.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// How often the monitors are looked at, besides WM_DISPLAYCHANGE: Wine sends no such message when the X server's
// monitors change, though it lists the new ones.
constexpr UINT kMonitorCheckMilliseconds = 500;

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

} // namespace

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

void checkMonitors()
{
    if (monitorsNow() == running->monitorsSeen)
        return;
    // The system may move the pointer off a monitor that went, until the change is laid out.
    running->rule.monitorsChanging();
    SetTimer(running->window, kMonitorSettleTimer, kMonitorSettleMilliseconds, nullptr);
}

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
