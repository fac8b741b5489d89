/*
 * Decides which walls a set of monitors gets and what must change when that set does. layoutWalls
 * drops monitors of unusable size, merges the overlapping rest, checks the merged sizes and sorts.
 * A wall's number is its index in that sorted list, which wallAt returns and changeOfLayout pairs
 * with each starting wall, so callers must keep the order.
 */
#include "runner/monitors.h"

#include "runner/cmdline.h"
#include "runner/message.h"

#include <algorithm>

namespace {

bool overlap(const Rect& a, const Rect& b)
{
    // Strict comparisons: monitors that only share an edge, such as 0 to 1920 and 1920 to 3840,
    // stay separate walls.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

Rect bounding(const Rect& a, const Rect& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

std::string sizeText(const Rect& r)
{
    return std::to_string(int64_t(r.right) - r.left) + "x" + std::to_string(int64_t(r.bottom) - r.top) + " at " +
        std::to_string(r.left) + "," + std::to_string(r.top);
}

// Why a monitor gets no wall, or nothing when it gets one.
std::string refusalOf(const Rect& monitor)
{
    // Widened before subtracting, since the difference of two 32-bit coordinates can overflow. An
    // empty or inverted rectangle gives a side of zero or less and is refused as too small.
    const int64_t width = int64_t(monitor.right) - monitor.left, height = int64_t(monitor.bottom) - monitor.top;
    if (width < kLeastMonitorSide || height < kLeastMonitorSide)
        return "the monitor " + sizeText(monitor) + " is too small to draw on: it stays black";
    if (width > kMaxClientSide || height > kMaxClientSide)
        return "the monitor " + sizeText(monitor) + " is too large to draw on (each side can be at most " +
            std::to_string(kMaxClientSide) + "): it stays black";
    return {};
}

// Merges overlapping rectangles until none overlap; a merge can make a rectangle meet another, so it repeats.
std::vector<Rect> mergeOverlapping(std::vector<Rect> rects)
{
    // The search starts over after each merge because the grown rectangle may now meet one already
    // passed. With (0,0,100,100), (90,90,200,200) and (150,0,250,50), the third meets neither
    // until the first two become (0,0,200,200). Each merge removes one rectangle, so the loop
    // ends.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i)
            for (size_t j = i + 1; j < rects.size() && !merged; ++j)
                if (overlap(rects[i], rects[j])) {
                    rects[i] = bounding(rects[i], rects[j]);
                    rects.erase(rects.begin() + std::ptrdiff_t(j));
                    merged = true;
                }
    }
    return rects;
}

} // namespace

MonitorLayout layoutWalls(const std::vector<Rect>& monitors)
{
    MonitorLayout layout;
    std::vector<Rect> drawable;
    for (const Rect& monitor : monitors) {
        if (std::string why = refusalOf(monitor); !why.empty())
            layout.refusals.push_back(std::move(why));
        else
            drawable.push_back(monitor);
    }
    layout.walls = mergeOverlapping(std::move(drawable));
    // A wall made of too large a group of monitors is refused like a monitor of that size.
    std::erase_if(layout.walls, [&](const Rect& wall) {
        std::string why = refusalOf(wall);
        if (why.empty())
            return false;
        layout.refusals.push_back(std::move(why));
        return true;
    });
    std::sort(layout.walls.begin(), layout.walls.end(),
              [](const Rect& a, const Rect& b) { return a.left != b.left ? a.left < b.left : a.top < b.top; });
    return layout;
}

LayoutChange changeOfLayout(const std::vector<Rect>& running, const std::vector<Rect>& wanted)
{
    LayoutChange change;
    // Handled apart because the general comparison below would end the only wall and start
    // another.
    if (running.size() == 1 && wanted.size() == 1) {
        if (running[0] != wanted[0])
            change.resized = wanted[0];
        return change;
    }
    // Walls match by exact rectangle. Running {A, B} against wanted {B, C} gives ending {0} and
    // starting {(C, 1)}; B is in neither list, though its index moves from 1 to 0.
    for (size_t i = 0; i < running.size(); ++i)
        if (std::find(wanted.begin(), wanted.end(), running[i]) == wanted.end())
            change.ending.push_back(i);
    for (size_t i = 0; i < wanted.size(); ++i)
        if (std::find(running.begin(), running.end(), wanted[i]) == running.end())
            change.starting.emplace_back(wanted[i], int32_t(i));
    return change;
}

void RefusalsSaid::sayNew(const std::vector<std::string>& refusals)
{
    for (const std::string& refusal : refusals)
        if (std::find(said_.begin(), said_.end(), refusal) == said_.end())
            reportError(refusal);
    // Replaced, not added to, so a refusal that goes away and later returns is reported again.
    said_ = refusals;
}

int32_t wallAt(const std::vector<Rect>& walls, Point point)
{
    // Right and bottom edges are exclusive, so a point on a shared edge belongs to one wall only.
    for (size_t i = 0; i < walls.size(); ++i)
        if (point.x >= walls[i].left && point.x < walls[i].right && point.y >= walls[i].top &&
            point.y < walls[i].bottom)
            return int32_t(i);
    return -1;
}
