// The plan of the full-screen saver's walls, one on each monitor, each in a window of its own: each wall has a
// slot that names its window's timers, and a change of the monitors is planned so that the walls still wanted
// keep their slots and go on undisturbed.
#pragma once

#include "runner/monitors.h"
#include "runner/session.h"

#include <cstdint>
#include <optional>
#include <vector>

// Each slot's timers are 1 + 8 × slot onwards, so that the first wall's turn timer is timer 1, the framework's
// timer as the saver has always used it.
inline constexpr int32_t kWallSlots = 256;
inline constexpr uintptr_t kTimersPerSlot = 8;

uintptr_t wallTimerId(int32_t slot, SessionTimer which);

// Which wall's timer an identifier is; nothing for any other identifier.
struct WallTimer {
    int32_t slot = 0;
    SessionTimer which = SessionTimer::Turn;
};
std::optional<WallTimer> wallTimerOf(uintptr_t id);

// A running wall as the plan sees it.
struct PlacedWall {
    int32_t slot = 0;
    Rect area;
};

// What to do with the running walls to show the wanted ones.
struct WallPlan {
    // As LayoutChange's: one monitor before and after that changed its size or place.
    std::optional<Rect> resized;
    // The slots of the walls no monitor shows any longer.
    std::vector<int32_t> ending;
    // The walls to start: each with its rectangle, its number in the layout and the free slot it takes.
    struct Start {
        Rect area;
        int32_t number = 0;
        int32_t slot = 0;
    };
    std::vector<Start> starting;
};

// Plans the change from the running walls to the wanted ones (laid out by layoutWalls). New walls take the lowest
// slots free once the ending walls have left theirs; a wall for which no slot is left is not started.
WallPlan planWalls(const std::vector<PlacedWall>& running, const std::vector<Rect>& wanted);
