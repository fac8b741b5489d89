// The monitors a saver covers: one wall on each, each its own session.
//
// The walls are the monitors' rectangles (in the front end's screen coordinates), numbered left to right, then
// top to bottom. Monitors that overlap (a mirrored pair, or one shown inside another) share one wall over the
// rectangle that bounds them, never two walls drawn over each other. A monitor of fewer than kLeastMonitorSide
// or more than kMaxClientSide pixels a side gets no wall: it stays black, with one line saying why.
#pragma once

#include "core/world.h"

#include <optional>
#include <string>
#include <vector>

inline constexpr int32_t kLeastMonitorSide = 16;

struct MonitorLayout {
    // The walls, in their numbered order.
    std::vector<Rect> walls;
    // One line for each monitor that gets no wall.
    std::vector<std::string> refusals;
};

// Called by a front end whenever it learns the monitors (at start, and each time they change).
MonitorLayout layoutWalls(const std::vector<Rect>& monitors);

// Called by a front end when the monitors change: what to do with the walls it runs so that those still
// wanted go on undisturbed. One monitor before and after that changed its size or place is the one window of a
// saver resized: its wall stays, its route restarting on the new rectangle.
struct LayoutChange {
    // That one wall's new rectangle; then nothing ends or starts.
    std::optional<Rect> resized;
    // Indices into the running walls of those no monitor shows any longer.
    std::vector<size_t> ending;
    // The wanted walls that run nowhere yet, each with its number in the new layout.
    std::vector<std::pair<Rect, int32_t>> starting;
};
LayoutChange changeOfLayout(const std::vector<Rect>& running, const std::vector<Rect>& wanted);

// Called by a front end with each layout's refusals: says (one line each) those it did not say for the layout
// before, so that a monitor that stays black is said once, not again at every change of the others.
class RefusalsSaid {
public:
    void sayNew(const std::vector<std::string>& refusals);

private:
    std::vector<std::string> said_;
};

// The number of the wall that holds the point, or -1 when none does.
int32_t wallAt(const std::vector<Rect>& walls, Point point);
