/*
 * Gives the height profile, outline distances and fade-out mask that drawings are shaped with,
 * each computed from its arguments alone.
 */
#include "resources/artgen/shapes.h"

#include "resources/artgen/noise.h"

#include <algorithm>
#include <cmath>

namespace artgen {

double dome(double depth, double rim, double crown)
{
    // The rim is a quarter circle: with rim 10, depth 5 gives about 8.66, and from depth 10 on
    // only crown adds height.
    const double t = clamp01(depth / rim);
    return rim * std::sqrt(1.0 - (1.0 - t) * (1.0 - t)) + crown * std::max(0.0, depth);
}

double blob(double x, double y, double cx, double cy, double rx, double ry, double rot, uint32_t seed, double wobble)
{
    const double c = std::cos(rot);
    const double s = std::sin(rot);
    const double dx = x - cx;
    const double dy = y - cy;
    const double qx = (c * dx + s * dy) / rx;
    const double qy = (-s * dx + c * dy) / ry;
    const double r = std::sqrt(qx * qx + qy * qy);
    const double theta = std::atan2(qy, qx);
    double radius = 1.0;
    // Whole-number waves make the outline close on itself where theta jumps from pi to -pi.
    for (int k = 2; k <= 5; ++k) {
        const uint32_t h = hashOf(seed, static_cast<uint32_t>(k));
        radius += wobble / k * std::cos(k * theta + 2.0 * kPi * unitOf(h)) * (0.5 + unitOf(mix32(h)));
    }
    return (r - radius) * std::min(rx, ry);
}

double segmentDistance(double x, double y, Vec2 a, Vec2 b, double* along)
{
    const double ex = b.x - a.x;
    const double ey = b.y - a.y;
    // The ends must differ, or this divides by zero.
    const double t = std::clamp(((x - a.x) * ex + (y - a.y) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
    if (along)
        *along = t;
    return std::hypot(x - (a.x + t * ex), y - (a.y + t * ey));
}

double iconWindow(double x, double y)
{
    // The edges run downwards, so the result is 1 within 14.2 of the centre and 0 beyond 15.6.
    return smoothstep(15.6, 14.2, std::hypot(x - 16.0, y - 16.0));
}

} // namespace artgen
