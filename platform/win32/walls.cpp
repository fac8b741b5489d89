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

// The monitors' timers are the thread's, not a window's: the windows come and go with the monitors.
UINT_PTR monitorCheckTimer = 0;
UINT_PTR monitorSettleTimer = 0;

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

// The saver ends with the status once the message being handled is done.
void endSaver(int status)
{
    running->status = status;
    PostQuitMessage(0);
}

// False when the wall's window or its first route could not be made (its session has said why).
bool startWall(const WallPlan::Start& start)
{
    auto& walls = running->walls;
    walls.push_back(std::make_unique<WallHost>(*running, start.area, start.slot, start.number, running->art));
    if (openWallWindow(*walls.back()))
        return true;
    walls.pop_back();
    return false;
}

// The wall leaves the running walls before its window goes, so that the window's end does not end the saver.
void endWall(std::vector<std::unique_ptr<WallHost>>::iterator found)
{
    std::unique_ptr<WallHost> wall = std::move(*found);
    running->walls.erase(found);
    wall->session.destroy();
    DestroyWindow(wall->window);
}

// Moves from the running walls to the wanted ones: those still wanted go on, one monitor's wall is resized and
// its window moved.
bool placeWalls(const std::vector<Rect>& wanted)
{
    auto& walls = running->walls;
    std::vector<PlacedWall> placed;
    for (const auto& wall : walls)
        placed.push_back({wall->slot, wall->area});
    const WallPlan plan = planWalls(placed, wanted);
    if (plan.resized) {
        WallHost& wall = *walls.front();
        wall.area = *plan.resized;
        const Rect& r = wall.area;
        SetWindowPos(wall.window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        wall.resizeSession(pixelRatioOf(wall.window));
    }
    for (const int32_t slot : plan.ending)
        endWall(std::find_if(walls.begin(), walls.end(), [slot](const auto& wall) { return wall->slot == slot; }));
    for (const WallPlan::Start& start : plan.starting)
        if (!startWall(start))
            return false;
    return true;
}

// The monitors have changed and kept still: the walls follow them. A wall that cannot start ends the saver, and
// so does the last monitor going.
void CALLBACK followMonitors(HWND, UINT, UINT_PTR, DWORD)
{
    KillTimer(nullptr, monitorSettleTimer);
    monitorSettleTimer = 0;
    running->monitorsSeen = monitorsNow();
    const MonitorLayout layout = layoutWalls(running->monitorsSeen);
    running->refusals.sayNew(layout.refusals);
    if (!placeWalls(layout.walls))
        return endSaver(1);
    if (running->walls.empty()) {
        reportError("no monitor can be drawn on");
        running->saidWhy = true;
        return endSaver(1);
    }
    running->rule.monitorsLaidOut();
}

// The monitor timer: a change of the monitors is laid out once they have kept still a moment.
void CALLBACK checkMonitors(HWND, UINT, UINT_PTR, DWORD)
{
    lookForUntoldChange();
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
    monitorCheckTimer = SetTimer(nullptr, 0, kMonitorCheckMilliseconds, checkMonitors);
    return true;
}

} // namespace

bool startWalls()
{
    if (running->kind == SaverWindowKind::FullScreen)
        return startOnMonitors();
    RECT client = {};
    GetClientRect(running->host, &client);
    return placeWalls({{0, 0, client.right, client.bottom}});
}

void endWalls()
{
    KillTimer(nullptr, monitorCheckTimer);
    KillTimer(nullptr, monitorSettleTimer);
    monitorCheckTimer = monitorSettleTimer = 0;
    while (!running->walls.empty())
        endWall(running->walls.end() - 1);
}

void lookForUntoldChange()
{
    if (monitorsNow() != running->monitorsSeen)
        monitorsChanging();
}

void monitorsChanging()
{
    // The system may move the pointer off a monitor that went, until the change is laid out.
    running->rule.monitorsChanging();
    monitorSettleTimer = SetTimer(nullptr, monitorSettleTimer, kMonitorSettleMilliseconds, followMonitors);
}
