// The frame-rate display: frames per second and the saver's CPU load in a small box in the bottom-left corner
// of the screen, which the gauges (top left) and the banner (top left, first route) leave free. It is drawn
// over the screen's picture and changes nothing else.
#pragma once

#include "render/surface.h"

#include <string>

// One reading; a negative value is not known yet (before the first second has passed).
struct FrameRate {
    double framesPerSecond = -1;
    double cpuPercent = -1;
};

inline constexpr int32_t kFrameRateWidth = 112;
inline constexpr int32_t kFrameRateHeight = 36;

// Where the display lies on a client rectangle: its bottom-left corner.
Rect frameRateArea(const Rect& client);

// The two lines the display shows.
std::string frameRateLine(const FrameRate& rate);
std::string cpuLoadLine(const FrameRate& rate);

// Draws the display over whatever the surface shows there, and nowhere else.
void drawFrameRate(Surface& surface, const Rect& client, const FrameRate& rate);
