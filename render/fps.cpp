#include "render/fps.h"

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

QString frameRateLine(const FrameRate& rate)
{
    if (rate.framesPerSecond < 0)
        return QStringLiteral("FPS: -");
    return QStringLiteral("FPS: %1").arg(rate.framesPerSecond, 0, 'f', 1);
}

QString cpuLoadLine(const FrameRate& rate)
{
    if (rate.cpuPercent < 0)
        return QStringLiteral("CPU: -");
    return QStringLiteral("CPU: %1%").arg(rate.cpuPercent, 0, 'f', 1);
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
