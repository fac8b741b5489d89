#include "render/fps.h"

#include <cstdio>

namespace {

constexpr uint32_t kBoxColour = 0x000000;
constexpr uint32_t kTextColour = 0xFFFFFF;
constexpr int32_t kTextPixels = 13;
constexpr int32_t kMargin = 4;
constexpr int32_t kLineStep = 15;

} // namespace

Rect frameRateArea(const Rect& client)
{
    return {client.left, client.bottom - kFrameRateHeight, client.left + kFrameRateWidth, client.bottom};
}

// "NAME: value" with one decimal, or "NAME: -" for a value not known yet.
std::string readingLine(const char* name, double value, const char* unit)
{
    char line[64];
    if (value < 0)
        std::snprintf(line, sizeof line, "%s: -", name);
    else
        std::snprintf(line, sizeof line, "%s: %.1f%s", name, value, unit);
    return line;
}

std::string frameRateLine(const FrameRate& rate)
{
    return readingLine("FPS", rate.framesPerSecond, "");
}

std::string cpuLoadLine(const FrameRate& rate)
{
    return readingLine("CPU", rate.cpuPercent, "%");
}

void drawFrameRate(Surface& surface, const Rect& client, const FrameRate& rate)
{
    const Rect area = frameRateArea(client);
    const Rect previousClip = surface.clipBox();
    // Long numbers are cut off at the box's edge rather than drawn over the wall.
    surface.setClip(area);
    surface.fillRect(area, kBoxColour);
    surface.text({area.left + kMargin, area.top + 2}, frameRateLine(rate), kTextColour, kTextPixels);
    surface.text({area.left + kMargin, area.top + 2 + kLineStep}, cpuLoadLine(rate), kTextColour, kTextPixels);
    surface.setClip(previousClip);
}
