/*
 * Builds repeatable noise from integer hashes. Lattice corners hash to a gradient and are blended,
 * while cells hash to a feature point and are compared by distance. The tile functions wrap cell
 * numbers before hashing, so opposite edges meet without a seam; the plane version runs the same
 * routine with a huge period. The gradient table never changes once built, so calls may come in
 * any order.
 */
#include "resources/artgen/noise.h"

#include "resources/artgen/maths.h"

#include <array>
#include <cmath>

namespace artgen {

namespace {

double fade(double t)
{
    // Slope and curvature are both zero at 0 and 1, so neighbouring cells join without a crease.
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

// 64 evenly spread unit gradients.
const std::array<Vec2, 64>& gradients()
{
    static const std::array<Vec2, 64> table = [] {
        std::array<Vec2, 64> t{};
        for (int i = 0; i < 64; ++i) {
            const double a = (i + 0.5) * (2.0 * kPi / 64.0);
            t[i] = {std::cos(a), std::sin(a)};
        }
        return t;
    }();
    return table;
}

double gradientAt(uint32_t seed, int cx, int cy, int px, int py, double dx, double dy)
{
    // With px = 8, corner 8 gets the gradient of corner 0, and corner -1 that of corner 7.
    const uint32_t h = hashOf(seed, static_cast<uint32_t>(wrapIndex(cx, px)), static_cast<uint32_t>(wrapIndex(cy, py)));
    const Vec2& g = gradients()[h & 63u];
    return g.x * dx + g.y * dy;
}

// Gradient noise in lattice units whose lattice wraps after px cells across and py cells down, so that the
// noise itself repeats with those periods. Roughly in [-1, 1].
double gradientNoise(uint32_t seed, double x, double y, int px, int py)
{
    // Floor rounds down where a cast would go towards zero: -0.25 gives cell -1 and fraction 0.75,
    // not a negative fraction.
    const double fx0 = std::floor(x);
    const double fy0 = std::floor(y);
    const int ix = static_cast<int>(fx0);
    const int iy = static_cast<int>(fy0);
    const double fx = x - fx0;
    const double fy = y - fy0;
    const double n00 = gradientAt(seed, ix, iy, px, py, fx, fy);
    const double n10 = gradientAt(seed, ix + 1, iy, px, py, fx - 1.0, fy);
    const double n01 = gradientAt(seed, ix, iy + 1, px, py, fx, fy - 1.0);
    const double n11 = gradientAt(seed, ix + 1, iy + 1, px, py, fx - 1.0, fy - 1.0);
    const double u = fade(fx);
    const double v = fade(fy);
    return 1.4 * mixd(mixd(n00, n10, u), mixd(n01, n11, u), v);
}

} // namespace

uint32_t mix32(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x21f0aaadu;
    x ^= x >> 15;
    x *= 0x735a2d97u;
    x ^= x >> 15;
    return x;
}

uint32_t hashOf(uint32_t a, uint32_t b, uint32_t c)
{
    // Each argument is mixed before the next is added, so their order matters. The constant keeps
    // an all-zero call away from 0, which mix32 maps to itself.
    return mix32(mix32(mix32(a + 0x9e3779b9u) + b) + c);
}

double unitOf(uint32_t h)
{
    return static_cast<double>(h >> 8) * (1.0 / 16777216.0);
}

double grain(uint32_t seed, double x, double y)
{
    return 2.0 *
        unitOf(hashOf(seed, static_cast<uint32_t>(static_cast<int>(x)), static_cast<uint32_t>(static_cast<int>(y)))) -
        1.0;
}

double tileNoise(uint32_t seed, double x, double y, int cx, int cy)
{
    return gradientNoise(seed, x * cx / kTile, y * cy / kTile, cx, cy);
}

double stretchedFbm(uint32_t seed, double x, double y, int cx, int cy, int octaves, double gain)
{
    double sum = 0.0;
    double amp = 1.0;
    double norm = 0.0;
    for (int o = 0; o < octaves; ++o) {
        // Doubling keeps the cell counts whole, so each octave still repeats with the tile.
        sum += amp * tileNoise(seed + 7919u * static_cast<uint32_t>(o), x, y, cx << o, cy << o);
        norm += amp;
        amp *= gain;
    }
    // With gain 0.5 and three octaves norm is 1.75; octaves must be at least 1, or this is zero
    // over zero.
    return sum / norm;
}

double tileFbm(uint32_t seed, double x, double y, int cells, int octaves, double gain)
{
    return stretchedFbm(seed, x, y, cells, cells, octaves, gain);
}

double planeNoise(uint32_t seed, double x, double y, double scale)
{
    return gradientNoise(seed, x / scale, y / scale, 1 << 20, 1 << 20);
}

Cells tileCells(uint32_t seed, double x, double y, int cells)
{
    const double s = static_cast<double>(kTile) / cells;
    const int cx = static_cast<int>(std::floor(x / s));
    const int cy = static_cast<int>(std::floor(y / s));
    Cells c;
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            const int nx = cx + i;
            const int ny = cy + j;
            const uint32_t h =
                hashOf(seed, static_cast<uint32_t>(wrapIndex(nx, cells)), static_cast<uint32_t>(wrapIndex(ny, cells)));
            // The position keeps the unwrapped cell numbers, so a neighbour across the edge is
            // measured from where it appears; px and py may therefore lie outside the tile.
            const double fx = (nx + 0.1 + 0.8 * unitOf(h)) * s;
            const double fy = (ny + 0.1 + 0.8 * unitOf(mix32(h))) * s;
            const double d = std::hypot(x - fx, y - fy);
            if (d < c.f1) {
                c.f2 = c.f1;
                c.f1 = d;
                c.id = h;
                c.px = fx;
                c.py = fy;
            } else if (d < c.f2) {
                c.f2 = d;
            }
        }
    }
    return c;
}

} // namespace artgen
