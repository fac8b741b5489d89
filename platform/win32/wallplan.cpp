/*
 * Numbers the timers of the walls' windows and plans how the walls follow a change of monitors.
 * The slot ties the two together: it is folded into each timer's identifier, and planWalls leaves
 * it unchanged for a wall that goes on, so that the wall's timers still lead back to it.
 */
#include "platform/win32/wallplan.h"

#include <algorithm>

uintptr_t wallTimerId(int32_t slot, SessionTimer which)
{
    return 1 + kTimersPerSlot * uintptr_t(slot) + uintptr_t(which);
}

std::optional<WallTimer> wallTimerOf(uintptr_t id)
{
    // Identifiers start at 1 and the last slot's block ends at 2048. Identifier 17 gives slot 2,
    // place 0.
    if (id == 0 || id > kTimersPerSlot * kWallSlots)
        return std::nullopt;
    const uintptr_t within = (id - 1) % kTimersPerSlot;
    if (within > uintptr_t(SessionTimer::FrameRate))
        return std::nullopt;
    return WallTimer{int32_t((id - 1) / kTimersPerSlot), SessionTimer(within)};
}

namespace {

// The lowest slot in none of the taken ones, or nothing when all are taken.
std::optional<int32_t> freeSlot(const std::vector<int32_t>& taken)
{
    for (int32_t slot = 0; slot < kWallSlots; ++slot)
        if (std::find(taken.begin(), taken.end(), slot) == taken.end())
            return slot;
    return std::nullopt;
}

} // namespace

WallPlan planWalls(const std::vector<PlacedWall>& running, const std::vector<Rect>& wanted)
{
    WallPlan plan;
    std::vector<Rect> runningAreas;
    for (const PlacedWall& wall : running)
        runningAreas.push_back(wall.area);
    const LayoutChange change = changeOfLayout(runningAreas, wanted);
    plan.resized = change.resized;
    for (const size_t index : change.ending)
        plan.ending.push_back(running[index].slot);
    // Ending walls are left out, so a new wall may get the slot of an ending one: the caller must
    // end those walls before it starts the new ones.
    std::vector<int32_t> taken;
    for (const PlacedWall& wall : running)
        if (std::find(plan.ending.begin(), plan.ending.end(), wall.slot) == plan.ending.end())
            taken.push_back(wall.slot);
    for (const auto& [area, number] : change.starting) {
        const std::optional<int32_t> slot = freeSlot(taken);
        if (!slot)
            break;
        taken.push_back(*slot);
        plan.starting.push_back({area, number, *slot});
    }
    return plan;
}
