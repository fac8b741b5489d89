// The art generator's canvas: colours in doubles, a layer of premultiplied colour and coverage that shrinks
// an oversized drawing into the picture, a blur for soft shadows, and the light every picture is lit by.
#pragma once

#include "resources/artgen/maths.h"

#include <QImage>

#include <cmath>
#include <vector>

namespace artgen {

// A colour with channels in [0, 255], unrounded while a picture is built.
struct Color {
    double r;
    double g;
    double b;
};

inline Color operator*(Color c, double k)
{
    return {c.r * k, c.g * k, c.b * k};
}

inline Color operator+(Color a, Color b)
{
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}

inline Color grey(double v)
{
    return {v, v, v};
}

inline Color mixc(Color a, Color b, double t)
{
    return {mixd(a.r, b.r, t), mixd(a.g, b.g, t), mixd(a.b, b.b, t)};
}

int toByte(double v);

// A picture being built: premultiplied colour and coverage per pixel, in [0, 255] and [0, 1].
struct Layer {
    int w;
    int h;
    std::vector<Color> rgb;
    std::vector<double> a;

    Layer(int width, int height)
        : w(width), h(height), rgb(static_cast<size_t>(width * height), Color{0, 0, 0}),
          a(static_cast<size_t>(width * height), 0.0)
    {
    }

    size_t at(int x, int y) const { return static_cast<size_t>(y * w + x); }

    // Paints colour c with coverage k over pixel (x, y).
    void over(int x, int y, Color c, double k)
    {
        const size_t i = at(x, y);
        rgb[i] = c * k + rgb[i] * (1.0 - k);
        a[i] = k + a[i] * (1.0 - k);
    }

    // Averages blocks of f by f pixels.
    Layer shrink(int f) const;

    // The picture, straight (not premultiplied) ARGB.
    QImage image() const;
};

// Box blur of a w by h field, radius r, clamped at the borders; used for soft shadows.
std::vector<double> boxBlur(const std::vector<double>& in, int w, int h, int r);

// Light comes from the top left and a little from the front.
struct Light {
    double x = -0.55;
    double y = -0.70;
    double z = 0.45;
    Light()
    {
        const double n = std::sqrt(x * x + y * y + z * z);
        x /= n;
        y /= n;
        z /= n;
    }
    // Brightness of a surface with height slopes (dx, dy), 1 for a flat surface.
    double flatRelative(double dx, double dy, double relief) const
    {
        const double nx = -dx * relief;
        const double ny = -dy * relief;
        const double len = std::sqrt(nx * nx + ny * ny + 1.0);
        return std::max(0.0, (nx * x + ny * y + z) / len) / z;
    }
};

} // namespace artgen
