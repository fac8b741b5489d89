// The art generator's small arithmetic: the point type of its drawings and the blends every picture uses.
#pragma once

#include <algorithm>

namespace artgen {

inline constexpr double kPi = 3.14159265358979323846;

// A point of a drawing, in pixels or in the units of a picture's own grid.
struct Vec2 {
    double x;
    double y;
};

inline int wrapIndex(int i, int n)
{
    const int r = i % n;
    return r < 0 ? r + n : r;
}

inline double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

inline double mixd(double a, double b, double t)
{
    return a + (b - a) * t;
}

inline double smoothstep(double e0, double e1, double x)
{
    const double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0 - 2.0 * t);
}

} // namespace artgen
