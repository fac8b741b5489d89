// The art generator: draws Vellomar's pictures and writes them as PNG files into the folder named on its
// command line. Run at build time; the pictures are then compiled into the program under ":/art".
//
//   back1.png .. back6.png        256x256 opaque rock tiles that repeat without seams
//   hold1000.png .. hold1009.png  32x32 hold icons, transparent around them
//   chalk118.png .. chalk124.png  32x32 white chalk smudges, transparent around them
//   icon100.png, icon256.png      the saver's icon at 32x32 and 256x256
//   gauge125.png                  165x45 strip: eleven 15x45 frames of a ten-segment LED column
//
// With --windows it writes the same pictures for the Windows build's resources instead: each as a 32-bit .bmp
// with premultiplied alpha (back1.bmp, hold1000.bmp, ...), and the icon as icon100.ico.
//
// Every value comes from the integer hash below and plain double arithmetic, so the same build writes the
// same bytes on every run.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kTile = 256;

// ---------------------------------------------------------------------------------------------------------
// Hashing and noise

uint32_t mix32(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x21f0aaadu;
    x ^= x >> 15;
    x *= 0x735a2d97u;
    x ^= x >> 15;
    return x;
}

uint32_t hashOf(uint32_t a, uint32_t b = 0, uint32_t c = 0)
{
    return mix32(mix32(mix32(a + 0x9e3779b9u) + b) + c);
}

// A value in [0, 1) from the top 24 bits of a hash.
double unitOf(uint32_t h)
{
    return static_cast<double>(h >> 8) * (1.0 / 16777216.0);
}

int wrapIndex(int i, int n)
{
    const int r = i % n;
    return r < 0 ? r + n : r;
}

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

double mixd(double a, double b, double t)
{
    return a + (b - a) * t;
}

double smoothstep(double e0, double e1, double x)
{
    const double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0 - 2.0 * t);
}

double fade(double t)
{
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

struct Vec2 {
    double x;
    double y;
};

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
    const uint32_t h = hashOf(seed, static_cast<uint32_t>(wrapIndex(cx, px)), static_cast<uint32_t>(wrapIndex(cy, py)));
    const Vec2& g = gradients()[h & 63u];
    return g.x * dx + g.y * dy;
}

// Gradient noise in lattice units whose lattice wraps after px cells across and py cells down, so that the
// noise itself repeats with those periods. Roughly in [-1, 1].
double gradientNoise(uint32_t seed, double x, double y, int px, int py)
{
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

// Noise over the tile, in pixels, with cx cells across and cy cells down: repeats every kTile pixels.
double tileNoise(uint32_t seed, double x, double y, int cx, int cy)
{
    return gradientNoise(seed, x * cx / kTile, y * cy / kTile, cx, cy);
}

// Fractal sum of tile noise, starting with cx by cy cells and doubling per octave; normalised to about [-1, 1].
double stretchedFbm(uint32_t seed, double x, double y, int cx, int cy, int octaves, double gain = 0.5)
{
    double sum = 0.0;
    double amp = 1.0;
    double norm = 0.0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * tileNoise(seed + 7919u * static_cast<uint32_t>(o), x, y, cx << o, cy << o);
        norm += amp;
        amp *= gain;
    }
    return sum / norm;
}

// The same with square cells.
double tileFbm(uint32_t seed, double x, double y, int cells, int octaves, double gain = 0.5)
{
    return stretchedFbm(seed, x, y, cells, cells, octaves, gain);
}

// Noise on the plane, not repeating: for the icons.
double planeNoise(uint32_t seed, double x, double y, double scale)
{
    return gradientNoise(seed, x / scale, y / scale, 1 << 20, 1 << 20);
}

// Cellular noise over the tile: distances to the nearest and second nearest feature points of a grid of
// cells by cells that wraps at the tile's edges.
struct Cells {
    double f1 = 1e9;
    double f2 = 1e9;
    uint32_t id = 0;
    double px = 0.0;
    double py = 0.0;
    // Distance from the point to the border of its cell, approximately.
    double edge() const { return 0.5 * (f2 - f1); }
};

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
            const uint32_t h = hashOf(seed, static_cast<uint32_t>(wrapIndex(nx, cells)), static_cast<uint32_t>(wrapIndex(ny, cells)));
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

// ---------------------------------------------------------------------------------------------------------
// Pixels

struct Color {
    double r;
    double g;
    double b;
};

Color operator*(Color c, double k)
{
    return {c.r * k, c.g * k, c.b * k};
}

Color operator+(Color a, Color b)
{
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}

Color grey(double v)
{
    return {v, v, v};
}

Color mixc(Color a, Color b, double t)
{
    return {mixd(a.r, b.r, t), mixd(a.g, b.g, t), mixd(a.b, b.b, t)};
}

int toByte(double v)
{
    return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0)));
}

// A picture being built: premultiplied colour and coverage per pixel, in [0, 255] and [0, 1].
struct Layer {
    int w;
    int h;
    std::vector<Color> rgb;
    std::vector<double> a;

    Layer(int width, int height) : w(width), h(height), rgb(static_cast<size_t>(width * height), Color{0, 0, 0}), a(static_cast<size_t>(width * height), 0.0) {}

    size_t at(int x, int y) const { return static_cast<size_t>(y * w + x); }

    // Paints colour c with coverage k over pixel (x, y).
    void over(int x, int y, Color c, double k)
    {
        const size_t i = at(x, y);
        rgb[i] = c * k + rgb[i] * (1.0 - k);
        a[i] = k + a[i] * (1.0 - k);
    }

    // Averages blocks of f by f pixels.
    Layer shrink(int f) const
    {
        Layer out(w / f, h / f);
        const double n = 1.0 / (f * f);
        for (int y = 0; y < out.h; ++y) {
            for (int x = 0; x < out.w; ++x) {
                Color c{0, 0, 0};
                double k = 0.0;
                for (int j = 0; j < f; ++j) {
                    for (int i = 0; i < f; ++i) {
                        c = c + rgb[at(x * f + i, y * f + j)];
                        k += a[at(x * f + i, y * f + j)];
                    }
                }
                out.rgb[out.at(x, y)] = c * n;
                out.a[out.at(x, y)] = k * n;
            }
        }
        return out;
    }

    QImage image() const
    {
        QImage img(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const double k = a[at(x, y)];
                const int alpha = toByte(k * 255.0);
                if (alpha == 0) {
                    line[x] = qRgba(0, 0, 0, 0);
                    continue;
                }
                const Color c = rgb[at(x, y)] * (1.0 / k);
                line[x] = qRgba(toByte(c.r), toByte(c.g), toByte(c.b), alpha);
            }
        }
        return img;
    }
};

// Box blur of a w by h field, radius r, clamped at the borders; used for soft shadows.
std::vector<double> boxBlur(const std::vector<double>& in, int w, int h, int r)
{
    std::vector<double> tmp(in.size());
    std::vector<double> out(in.size());
    const double n = 1.0 / (2 * r + 1);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double s = 0.0;
            for (int i = -r; i <= r; ++i)
                s += in[static_cast<size_t>(y * w + std::clamp(x + i, 0, w - 1))];
            tmp[static_cast<size_t>(y * w + x)] = s * n;
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double s = 0.0;
            for (int j = -r; j <= r; ++j)
                s += tmp[static_cast<size_t>(std::clamp(y + j, 0, h - 1) * w + x)];
            out[static_cast<size_t>(y * w + x)] = s * n;
        }
    }
    return out;
}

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

// ---------------------------------------------------------------------------------------------------------
// Rock tiles: a height field and a colour per pixel, both repeating with the tile, lit from the top left.
// The slopes wrap around the edges too, so the right column continues into the left one.

struct RockSample {
    double height;
    Color albedo;
};

QImage shadeTile(const std::function<RockSample(double, double)>& rock, double relief, double ambient)
{
    std::vector<double> height(static_cast<size_t>(kTile * kTile));
    std::vector<Color> albedo(static_cast<size_t>(kTile * kTile));
    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
            const RockSample s = rock(x + 0.5, y + 0.5);
            height[static_cast<size_t>(y * kTile + x)] = s.height;
            albedo[static_cast<size_t>(y * kTile + x)] = s.albedo;
        }
    }
    const Light light;
    auto hAt = [&](int x, int y) { return height[static_cast<size_t>(wrapIndex(y, kTile) * kTile + wrapIndex(x, kTile))]; };
    QImage img(kTile, kTile, QImage::Format_RGB32);
    for (int y = 0; y < kTile; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < kTile; ++x) {
            const double dx = 0.5 * (hAt(x + 1, y) - hAt(x - 1, y));
            const double dy = 0.5 * (hAt(x, y + 1) - hAt(x, y - 1));
            const double lit = ambient + (1.0 - ambient) * light.flatRelative(dx, dy, relief);
            const Color c = albedo[static_cast<size_t>(y * kTile + x)] * lit;
            line[x] = qRgb(toByte(c.r), toByte(c.g), toByte(c.b));
        }
    }
    return img;
}

// Per-pixel grain, a value in [-1, 1].
double grain(uint32_t seed, double x, double y)
{
    return 2.0 * unitOf(hashOf(seed, static_cast<uint32_t>(static_cast<int>(x)), static_cast<uint32_t>(static_cast<int>(y)))) - 1.0;
}

// Bed coordinate for `beds` layers down the tile, bent by noise and with beds of uneven thickness; its
// integer part numbers the bed and grows by `beds` from one tile to the next.
double bedCoordinate(uint32_t seed, double x, double y, int beds, double bend)
{
    const double t = y * beds / static_cast<double>(kTile) + bend * tileFbm(seed, x, y, 2, 3);
    return t + 0.45 * beds / (2.0 * kPi * 2.0) * std::sin(2.0 * kPi * 2.0 * t / beds + 0.7);
}

// Granite: mid grey, a fine speckle of dark and light crystals over a gently rough surface.
QImage graniteTile()
{
    return shadeTile(
        [](double x, double y) {
            const double body = tileFbm(101, x, y, 4, 6, 0.6);
            const Cells crystal = tileCells(102, x, y, 72);
            const double u = unitOf(hashOf(crystal.id, 1));
            const double soft = smoothstep(0.0, 0.9, crystal.edge());
            double tone = 0.0;
            if (u < 0.14)
                tone = -34.0 * soft;  // dark mica
            else if (u > 0.82)
                tone = 20.0 * soft;  // pale feldspar
            else
                tone = (u - 0.48) * 12.0;
            const double height = 2.0 * body;
            Color c = grey(113.0 + 6.0 * tileFbm(107, x, y, 8, 3) + tone + 4.0 * grain(108, x, y));
            c.r += 2.0;
            c.b -= 1.0;
            return RockSample{height, c};
        },
        2.4, 0.6);
}

// Limestone: pale warm grey in wavy beds of uneven thickness, with faint bedding planes and small pits.
QImage limestoneTile()
{
    return shadeTile(
        [](double x, double y) {
            constexpr int beds = 6;
            const double bedPx = static_cast<double>(kTile) / beds;
            const double t = bedCoordinate(201, x, y, beds, 0.5) + 0.5;
            const double bedF = std::floor(t);
            const int bed = wrapIndex(static_cast<int>(bedF), beds);
            const double frac = t - bedF;
            const double u = unitOf(hashOf(202, static_cast<uint32_t>(bed)));
            const double fromPlane = frac * bedPx;  // roughly, pixels below the bed's upper plane
            const double planeStrength = (0.3 + 0.7 * unitOf(hashOf(203, static_cast<uint32_t>(bed)))) * (0.5 + 0.5 * tileNoise(204, x, y, 5, 2));
            const double plane = (1.0 - smoothstep(0.3, 1.8, fromPlane)) * planeStrength;
            const Cells pit = tileCells(207, x, y, 16);
            const double pitR = 1.0 + 1.6 * unitOf(hashOf(pit.id, 1));
            const double pitted = unitOf(hashOf(pit.id, 2)) < 0.16 ? 1.0 - smoothstep(pitR * 0.3, pitR, pit.f1) : 0.0;
            const double body = tileFbm(208, x, y, 4, 5, 0.5);
            const double height = 0.5 * std::sin(kPi * frac) + 2.2 * body + (u - 0.5) * 0.6 - 1.5 * plane - 1.0 * pitted;
            Color c = {134.0, 131.0, 124.0};
            c = c + grey((u - 0.5) * 10.0 + 7.0 * tileFbm(209, x, y, 8, 3) + 3.0 * grain(210, x, y));
            c = c * (1.0 - 0.16 * plane - 0.25 * pitted);
            return RockSample{height, c};
        },
        2.2, 0.55);
}

// Sandstone-grey: warm brownish grey with a fine sand grain and faint streaky laminae.
QImage sandstoneTile()
{
    return shadeTile(
        [](double x, double y) {
            constexpr int layers = 4;
            const double t = bedCoordinate(301, x, y, layers, 0.4);
            const double u = unitOf(hashOf(302, static_cast<uint32_t>(wrapIndex(static_cast<int>(std::floor(t)), layers))));
            const double lamina = stretchedFbm(303, x, y + 8.0 * tileFbm(304, x, y, 2, 2), 4, 32, 2, 0.6);
            const double body = tileFbm(306, x, y, 4, 5, 0.5);
            const Cells sand = tileCells(307, x, y, 85);
            const double speck = unitOf(hashOf(sand.id, 1));
            const double height = 2.6 * body + 0.5 * lamina;
            Color c = {125.0, 119.0, 109.0};
            c = c + grey((u - 0.5) * 6.0 + 8.0 * lamina + 4.0 * tileFbm(308, x, y, 16, 3) + 6.0 * grain(309, x, y));
            c = c + (speck < 0.1 ? Color{-14.0, -15.0, -15.0} : (speck > 0.9 ? Color{10.0, 8.0, 5.0} : Color{0, 0, 0}));
            return RockSample{height, c};
        },
        1.8, 0.6);
}

// Slate: dark blue grey in thin layers of uneven thickness, each ledge catching a little light on its upper edge.
QImage slateTile()
{
    return shadeTile(
        [](double x, double y) {
            constexpr int layers = 16;
            const double layerPx = static_cast<double>(kTile) / layers;
            const double t = bedCoordinate(401, x, y, layers, 1.2);
            const double bedF = std::floor(t);
            const int bed = static_cast<int>(bedF);
            const double frac = t - bedF;
            auto level = [](int b) { return 0.5 * unitOf(hashOf(403, static_cast<uint32_t>(wrapIndex(b, layers)))); };
            auto drop = [](int b) { return 0.1 + 0.3 * unitOf(hashOf(404, static_cast<uint32_t>(wrapIndex(b, layers)))); };
            // Within a layer the surface falls away downwards; at the next layer it rises again over ~2 px.
            const double here = level(bed) - drop(bed) * frac;
            const double prevEnd = level(bed - 1) - drop(bed - 1);
            const double rise = smoothstep(0.0, 3.0 / layerPx, frac);
            const double height = mixd(prevEnd, here, rise) + 1.3 * tileFbm(408, x, y, 6, 3);
            const double u = unitOf(hashOf(409, static_cast<uint32_t>(wrapIndex(bed, layers))));
            Color c = {96.0, 99.0, 106.0};
            c = c + grey((u - 0.5) * 9.0 + 5.0 * tileFbm(410, x, y, 3, 4) + 2.5 * grain(411, x, y));
            return RockSample{height, c};
        },
        1.5, 0.55);
}

// Basalt: dark grey and fine grained, dotted with small gas holes.
QImage basaltTile()
{
    return shadeTile(
        [](double x, double y) {
            const Cells v = tileCells(505, x, y, 20);
            const double r = 1.0 + 1.3 * unitOf(hashOf(v.id, 1));
            const double holes = unitOf(hashOf(v.id, 2)) < 0.3 ? 1.0 - smoothstep(r * 0.5, r + 0.6, v.f1) : 0.0;
            const double body = tileFbm(507, x, y, 4, 6, 0.55);
            const double height = 2.4 * body - 0.9 * holes;
            Color c = grey(98.0 + 5.0 * tileFbm(508, x, y, 8, 3) + 3.5 * grain(509, x, y));
            c.b += 3.0;
            c.r -= 1.0;
            c = c * (1.0 - 0.35 * holes);
            return RockSample{height, c};
        },
        2.4, 0.55);
}

// Gneiss: mid grey with swirling pale and dark bands over a rounded, rough relief.
QImage gneissTile()
{
    return shadeTile(
        [](double x, double y) {
            const double warp = 1.2 * tileFbm(601, x, y, 2, 5, 0.6);
            const double t = y * 5.0 / kTile + warp;
            const double band = std::sin(2.0 * kPi * t) + 0.5 * std::sin(2.0 * kPi * 3.0 * t + 1.0);
            const double pale = smoothstep(0.6, 1.2, band);
            const double dark = smoothstep(-0.5, -1.2, band);
            const double body = tileFbm(602, x, y, 3, 5, 0.5);
            const double height = 2.6 * body + 0.12 * pale;
            Color c = {110.0, 110.0, 113.0};
            c = c + Color{11.0, 10.0, 9.0} * pale + grey(-9.0 * dark + 5.0 * tileFbm(606, x, y, 10, 3) + 3.0 * grain(607, x, y));
            return RockSample{height, c};
        },
        2.6, 0.55);
}

// ---------------------------------------------------------------------------------------------------------
// Holds: a footprint (signed distance, negative inside), a height over it and how deep in shadow a hollow is.
// Drawn four times oversized and averaged, over a soft drop shadow to the bottom right.

constexpr int kIcon = 32;
constexpr int kSuper = 4;

struct HoldShape {
    std::function<double(double, double)> sdf;
    std::function<double(double, double)> height;
    std::function<double(double, double)> hollow;  // 0 open rock .. 1 deep hollow
    Color base;
    uint32_t seed;
};

// Height of a rounded rim `rim` pixels wide, rising from the footprint's edge, plus a gentle crown.
double dome(double depth, double rim, double crown)
{
    const double t = clamp01(depth / rim);
    return rim * std::sqrt(1.0 - (1.0 - t) * (1.0 - t)) + crown * std::max(0.0, depth);
}

// An irregular ellipse: radii rx, ry, rotated by rot, its outline wobbled by a few random harmonics.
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
    for (int k = 2; k <= 5; ++k) {
        const uint32_t h = hashOf(seed, static_cast<uint32_t>(k));
        radius += wobble / k * std::cos(k * theta + 2.0 * kPi * unitOf(h)) * (0.5 + unitOf(mix32(h)));
    }
    return (r - radius) * std::min(rx, ry);
}

// Convex polygon, corners in clockwise screen order; exact outside, distance to the nearest side inside.
double polygon(double x, double y, const std::vector<Vec2>& pts)
{
    double inside = -1e9;
    double outside = 0.0;
    bool out = false;
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec2 a = pts[i];
        const Vec2 b = pts[(i + 1) % n];
        const double ex = b.x - a.x;
        const double ey = b.y - a.y;
        const double len = std::hypot(ex, ey);
        // Outward normal of a clockwise (screen) polygon.
        const double side = ((x - a.x) * ey - (y - a.y) * ex) / len;
        inside = std::max(inside, side);
        if (side > 0.0) {
            out = true;
            const double t = std::clamp(((x - a.x) * ex + (y - a.y) * ey) / (len * len), 0.0, 1.0);
            const double d = std::hypot(x - (a.x + t * ex), y - (a.y + t * ey));
            outside = outside == 0.0 ? d : std::min(outside, d);
        }
    }
    return out ? outside : inside;
}

double ellipseInside(double x, double y, double cx, double cy, double rx, double ry)
{
    const double qx = (x - cx) / rx;
    const double qy = (y - cy) / ry;
    return 1.0 - (qx * qx + qy * qy);  // > 0 inside
}

std::vector<HoldShape> holdShapes()
{
    const double cx = 15.5;
    const double cy = 15.0;
    std::vector<HoldShape> holds;
    // 1000 jug: a fat lump with a deep incut mouth across its top.
    holds.push_back({[=](double x, double y) { return blob(x, y, cx, cy + 0.5, 11.0, 8.5, 0.05, 11, 0.10); },
                     [=](double x, double y) {
                         const double depth = -blob(x, y, cx, cy + 0.5, 11.0, 8.5, 0.05, 11, 0.10);
                         const double m = ellipseInside(x, y, cx + 0.5, cy - 2.0, 7.5, 3.4);
                         return dome(depth, 4.0, 0.25) - (m > 0.0 ? 4.5 * std::sqrt(m) : 0.0);
                     },
                     [=](double x, double y) { return clamp01(1.6 * ellipseInside(x, y, cx + 0.5, cy - 2.0, 7.5, 3.4)); },
                     {130, 120, 107}, 1000});
    // 1001 crimp: a thin flat edge.
    holds.push_back({[=](double x, double y) { return blob(x, y, cx, cy, 12.0, 4.2, -0.08, 12, 0.05); },
                     [=](double x, double y) { return dome(-blob(x, y, cx, cy, 12.0, 4.2, -0.08, 12, 0.05), 2.6, 0.1); },
                     [](double, double) { return 0.0; }, {124, 119, 112}, 1001});
    // 1002 sloper: a big smooth dome.
    holds.push_back({[=](double x, double y) { return blob(x, y, cx, cy + 0.5, 10.5, 9.0, 0.0, 23, 0.04); },
                     [=](double x, double y) { return dome(-blob(x, y, cx, cy + 0.5, 10.5, 9.0, 0.0, 23, 0.04), 7.0, 0.05); },
                     [](double, double) { return 0.0; }, {136, 129, 118}, 1002});
    // 1003 pinch: an upright rib.
    holds.push_back({[=](double x, double y) { return blob(x, y, cx, cy + 0.5, 4.8, 11.5, 0.3, 14, 0.08); },
                     [=](double x, double y) { return dome(-blob(x, y, cx, cy + 0.5, 4.8, 11.5, 0.3, 14, 0.08), 3.8, 0.3); },
                     [](double, double) { return 0.0; }, {118, 112, 104}, 1003});
    // 1004 pocket: a round boss with a two-finger hole.
    holds.push_back({[=](double x, double y) { return blob(x, y, cx, cy + 0.5, 10.0, 8.5, 0.1, 15, 0.09); },
                     [=](double x, double y) {
                         const double depth = -blob(x, y, cx, cy + 0.5, 10.0, 8.5, 0.1, 15, 0.09);
                         const double m = ellipseInside(x, y, cx + 0.3, cy, 4.2, 2.8);
                         return dome(depth, 4.0, 0.15) - (m > 0.0 ? 4.0 * std::sqrt(m) : 0.0);
                     },
                     [=](double x, double y) { return clamp01(2.5 * ellipseInside(x, y, cx + 0.3, cy, 4.2, 2.8)); },
                     {128, 124, 118}, 1004});
    // 1005 edge: an angular block with a flat top and bevelled sides.
    {
        const std::vector<Vec2> pts = {{4.5, 11.5}, {26.5, 8.5}, {28.0, 17.5}, {20.0, 22.5}, {5.5, 20.0}};
        holds.push_back({[=](double x, double y) { return polygon(x, y, pts); },
                         [=](double x, double y) { return std::min(-polygon(x, y, pts) * 1.1, 3.6); },
                         [](double, double) { return 0.0; }, {125, 116, 104}, 1005});
    }
    // 1006 horn: a three-sided spike.
    {
        const std::vector<Vec2> pts = {{6.5, 23.0}, {15.0, 5.0}, {25.5, 21.0}};
        holds.push_back({[=](double x, double y) { return polygon(x, y, pts) - 0.8; },
                         [=](double x, double y) { return 0.75 * std::max(0.0, -polygon(x, y, pts) + 0.8); },
                         [](double, double) { return 0.0; }, {132, 128, 122}, 1006});
    }
    // 1007 flake: a long slanting flake.
    holds.push_back({[=](double x, double y) { return blob(x, y, cx, cy + 0.5, 13.0, 4.4, -0.5, 17, 0.06); },
                     [=](double x, double y) { return dome(-blob(x, y, cx, cy + 0.5, 13.0, 4.4, -0.5, 17, 0.06), 2.2, 0.35); },
                     [](double, double) { return 0.0; }, {120, 113, 103}, 1007});
    // 1008 knob: a rounded head on a short neck.
    holds.push_back({[=](double x, double y) {
                         const double head = std::hypot(x - cx, y - (cy - 2.0)) - 7.0;
                         const double neck = blob(x, y, cx + 0.5, cy + 5.5, 4.5, 5.0, 0.0, 18, 0.05);
                         return std::min(head, neck);
                     },
                     [=](double x, double y) {
                         const double m = 1.0 - std::pow(std::hypot(x - cx, y - (cy - 2.0)) / 7.0, 2.0);
                         const double neck = dome(-blob(x, y, cx + 0.5, cy + 5.5, 4.5, 5.0, 0.0, 18, 0.05), 2.5, 0.0);
                         return std::max(6.0 * std::sqrt(std::max(0.0, m)), neck);
                     },
                     [](double, double) { return 0.0; }, {134, 124, 110}, 1008});
    // 1009 sidepull: a crescent rail opening to the right.
    holds.push_back({[=](double x, double y) {
                         const double outer = std::hypot(x - (cx + 2.0), y - cy) - 10.5;
                         const double inner = std::hypot(x - (cx + 12.0), y - (cy - 0.5)) - 9.5;
                         return std::max(outer, -inner);
                     },
                     [=](double x, double y) {
                         const double outer = std::hypot(x - (cx + 2.0), y - cy) - 10.5;
                         const double inner = std::hypot(x - (cx + 12.0), y - (cy - 0.5)) - 9.5;
                         return dome(-std::max(outer, -inner), 2.6, 0.2);
                     },
                     [](double, double) { return 0.0; }, {126, 122, 117}, 1009});
    return holds;
}

// Keeps everything inside a disc around the icon's centre, so that the border of the icon stays clear.
double iconWindow(double x, double y)
{
    return smoothstep(15.6, 14.2, std::hypot(x - 16.0, y - 16.0));
}

QImage drawHold(const HoldShape& hold)
{
    const int n = kIcon * kSuper;
    const double step = 1.0 / kSuper;
    const Light light;
    Layer big(n, n);
    std::vector<double> footprint(static_cast<size_t>(n * n), 0.0);
    const double shadowDx = 1.5;
    const double shadowDy = 2.0;
    std::vector<double> shadowMask(static_cast<size_t>(n * n), 0.0);
    for (int sy = 0; sy < n; ++sy) {
        for (int sx = 0; sx < n; ++sx) {
            const double x = (sx + 0.5) * step;
            const double y = (sy + 0.5) * step;
            shadowMask[static_cast<size_t>(sy * n + sx)] = hold.sdf(x - shadowDx, y - shadowDy) < 0.0 ? 1.0 : 0.0;
            const double d = hold.sdf(x, y);
            if (d >= 0.0)
                continue;
            footprint[static_cast<size_t>(sy * n + sx)] = 1.0;
            const double e = 0.2;
            const double hx = (hold.height(x + e, y) - hold.height(x - e, y)) / (2.0 * e);
            const double hy = (hold.height(x, y + e) - hold.height(x, y - e)) / (2.0 * e);
            const double nx = -hx;
            const double ny = -hy;
            const double len = std::sqrt(nx * nx + ny * ny + 1.0);
            const double diffuse = std::max(0.0, (nx * light.x + ny * light.y + light.z) / len);
            // Specular: reflect the light about the normal and compare with the view straight on.
            const double nz = 1.0 / len;
            const double ndl = (nx * light.x + ny * light.y) / len + nz * light.z;
            const double rz = 2.0 * ndl * nz - light.z;
            const double spec = std::pow(std::max(0.0, rz), 18.0);
            const double hollow = hold.hollow(x, y);
            const double rim = smoothstep(0.0, 1.6, -d);  // darker right at the outline
            const double texture = 0.07 * planeNoise(hold.seed, x, y, 2.2) + 0.04 * planeNoise(hold.seed + 1, x, y, 0.9);
            Color c = hold.base * (1.0 + texture);
            c = c * (0.30 + 0.95 * diffuse) * (1.0 - 0.7 * hollow) * (0.72 + 0.28 * rim);
            c = c + grey(70.0 * spec * (1.0 - hollow));
            big.rgb[big.at(sx, sy)] = c;
            big.a[big.at(sx, sy)] = 1.0;
        }
    }
    const std::vector<double> shadow = boxBlur(boxBlur(shadowMask, n, n, 4), n, n, 4);
    for (int sy = 0; sy < n; ++sy) {
        for (int sx = 0; sx < n; ++sx) {
            const size_t i = static_cast<size_t>(sy * n + sx);
            // The shadow lies under the hold and fills in around it; being black, it adds coverage only.
            const double k = 0.55 * shadow[i] * (1.0 - footprint[i]);
            big.a[i] = big.a[i] + k * (1.0 - big.a[i]);
        }
    }
    Layer small = big.shrink(kSuper);
    for (int y = 0; y < kIcon; ++y) {
        for (int x = 0; x < kIcon; ++x) {
            const double k = iconWindow(x + 0.5, y + 0.5);
            small.rgb[small.at(x, y)] = small.rgb[small.at(x, y)] * k;
            small.a[small.at(x, y)] *= k;
        }
    }
    return small.image();
}

// ---------------------------------------------------------------------------------------------------------
// Chalk: a dusty white smudge with a few finger streaks wiped downwards.

double segmentDistance(double x, double y, Vec2 a, Vec2 b, double* along = nullptr)
{
    const double ex = b.x - a.x;
    const double ey = b.y - a.y;
    const double t = std::clamp(((x - a.x) * ex + (y - a.y) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
    if (along)
        *along = t;
    return std::hypot(x - (a.x + t * ex), y - (a.y + t * ey));
}

QImage drawChalk(int index)
{
    const uint32_t seed = 7000u + static_cast<uint32_t>(index) * 31u;
    auto rnd = [&](uint32_t k) { return unitOf(hashOf(seed, k)); };
    const int n = kIcon * kSuper;
    const double step = 1.0 / kSuper;
    const double bx = 16.0 + (rnd(1) - 0.5) * 2.0;
    const double by = 14.5 + (rnd(2) - 0.5) * 2.0;
    const double brx = 7.5 + 2.5 * rnd(3);
    const double bry = 5.5 + 2.0 * rnd(4);
    const double brot = (rnd(5) - 0.5) * 1.2;
    // The fingers are wiped down and a little sideways, side by side.
    const int fingers = 2 + static_cast<int>(rnd(6) * 3.0);
    const double angle = kPi / 2.0 + (rnd(7) - 0.5) * 0.9;
    const double dirX = std::cos(angle);
    const double dirY = std::sin(angle);
    struct Streak {
        Vec2 a;
        Vec2 b;
        double halfWidth;
        double strength;
    };
    std::vector<Streak> streaks;
    for (int f = 0; f < fingers; ++f) {
        const double offset = (f - (fingers - 1) / 2.0) * 3.4 + (rnd(20 + f) - 0.5) * 1.0;
        const double startAlong = -5.0 + (rnd(30 + f) - 0.5) * 3.0;
        const double length = 9.0 + 6.0 * rnd(40 + f);
        const Vec2 a = {bx - dirY * offset + dirX * startAlong, by + dirX * offset + dirY * startAlong};
        const Vec2 b = {a.x + dirX * length, a.y + dirY * length};
        streaks.push_back({a, b, 0.9 + 0.6 * rnd(50 + f), 0.55 + 0.3 * rnd(60 + f)});
    }
    std::vector<Vec2> dust;
    for (int k = 0; k < 6; ++k) {
        const double r = 7.0 + 5.5 * rnd(70 + k);
        const double a = 2.0 * kPi * rnd(80 + k);
        dust.push_back({16.0 + r * std::cos(a), 15.5 + r * std::sin(a)});
    }
    Layer big(n, n);
    for (int sy = 0; sy < n; ++sy) {
        for (int sx = 0; sx < n; ++sx) {
            const double x = (sx + 0.5) * step;
            const double y = (sy + 0.5) * step;
            const double dustiness = 0.55 + 0.45 * (0.5 + 0.5 * planeNoise(seed + 1, x, y, 1.3)) * (0.7 + 0.3 * grain(seed + 2, x * 2.0, y * 2.0));
            const double depth = -blob(x, y, bx, by, brx, bry, brot, seed + 3, 0.35);
            double a = 0.46 * smoothstep(-0.5, 4.5, depth) * dustiness;
            for (const Streak& s : streaks) {
                double along = 0.0;
                const double d = segmentDistance(x, y, s.a, s.b, &along);
                const double body = 1.0 - smoothstep(s.halfWidth * 0.4, s.halfWidth + 0.8, d);
                const double fadeOut = 1.0 - std::pow(along, 1.8) * 0.85;
                const double sa = s.strength * body * fadeOut * dustiness;
                a = a + sa * (1.0 - a);
            }
            for (const Vec2& p : dust) {
                const double d = std::hypot(x - p.x, y - p.y);
                const double da = 0.3 * (1.0 - smoothstep(0.3, 1.2, d));
                a = a + da * (1.0 - a);
            }
            a *= iconWindow(x, y);
            big.rgb[big.at(sx, sy)] = grey(255.0) * a;
            big.a[big.at(sx, sy)] = a;
        }
    }
    return big.shrink(kSuper).image();
}

// ---------------------------------------------------------------------------------------------------------
// The gauge strip: eleven frames, each a grey-framed black column of ten LED segments, the lowest k lit.

constexpr int kGaugeFrameW = 15;
constexpr int kGaugeH = 45;
constexpr int kGaugeFrames = 11;
constexpr int kSegments = 10;

QImage drawGauge()
{
    QImage img(kGaugeFrameW * kGaugeFrames, kGaugeH, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 0));
    const QRgb light = qRgb(192, 192, 192);
    const QRgb mid = qRgb(160, 160, 160);
    const QRgb dark = qRgb(112, 112, 112);
    for (int k = 0; k < kGaugeFrames; ++k) {
        const int x0 = k * kGaugeFrameW;
        const int x1 = x0 + kGaugeFrameW - 1;
        // A bevelled frame two pixels wide: light on the top and left, dark on the bottom and right.
        for (int x = x0; x <= x1; ++x) {
            img.setPixel(x, 0, light);
            img.setPixel(x, 1, mid);
            img.setPixel(x, kGaugeH - 2, mid);
            img.setPixel(x, kGaugeH - 1, dark);
        }
        for (int y = 0; y < kGaugeH; ++y) {
            img.setPixel(x0, y, y == kGaugeH - 1 ? dark : light);
            img.setPixel(x0 + 1, y, y == 0 ? light : (y == kGaugeH - 1 ? dark : mid));
            img.setPixel(x1 - 1, y, y == 0 ? light : (y == kGaugeH - 1 ? dark : mid));
            img.setPixel(x1, y, y == 0 ? light : dark);
        }
        // The black inside spans columns x0 + 2 .. x0 + 12 and rows 2 .. 42. Segment s (0 the lowest) is
        // 9 pixels wide, x0 + 3 .. x0 + 11, and 3 rows high, 39 - 4s .. 41 - 4s, so its middle is at
        // (x0 + 7, 40 - 4s); one black row separates it from the next and from the frame.
        for (int s = 0; s < kSegments; ++s) {
            const bool lit = s < k;
            const int top = 39 - 4 * s;
            for (int row = 0; row < 3; ++row) {
                for (int x = x0 + 3; x <= x1 - 3; ++x) {
                    QRgb c;
                    if (lit)
                        c = row == 1 ? qRgb(96, 255, 96) : qRgb(0, 224, 0);
                    else
                        c = row == 1 ? qRgb(0, 84, 0) : qRgb(0, 64, 0);
                    if (x == x0 + 3 || x == x1 - 3)
                        c = lit ? qRgb(0, 176, 0) : qRgb(0, 52, 0);
                    img.setPixel(x, top + row, c);
                }
            }
        }
    }
    return img;
}

// ---------------------------------------------------------------------------------------------------------
// The saver's icon: a stick figure climbing on a rounded rock tile, in the program's default colours.

const Color kBlack = {0, 0, 0};
const Color kYellow = {255, 255, 0};
const Color kOlive = {128, 128, 64};
const Color kNavy = {0, 0, 128};
const Color kMaroon = {128, 0, 0};
const Color kRed = {255, 0, 0};

// The climber, in a 32-unit square: joints of the pose, left arm reaching high, left foot stepped up.
struct Pose {
    Vec2 head{16.5, 6.5};
    Vec2 neck{16.5, 9.5};
    Vec2 hip{16.5, 17.5};
    Vec2 leftElbow{12.0, 7.8};
    Vec2 leftHand{10.6, 3.8};
    Vec2 rightElbow{21.2, 11.8};
    Vec2 rightHand{22.8, 7.8};
    Vec2 leftKnee{10.6, 16.2};
    Vec2 leftFoot{11.2, 21.4};
    Vec2 rightKnee{19.8, 22.0};
    Vec2 rightFoot{20.6, 26.8};
    double headRadius = 2.3;
};

struct Stroke {
    Vec2 a;
    Vec2 b;
    double halfWidth;
    Color colour;
};

// Rock colour of the icon's tile at (x, y) in pixels of an icon `size` wide; `detail` scales the speckle.
Color iconRock(double x, double y, double size, double detail)
{
    const double u = x / size * 32.0;
    const double v = y / size * 32.0;
    const double n = 0.6 * planeNoise(901, u, v, 6.0) + 0.3 * planeNoise(902, u, v, 2.5) + 0.15 * detail * planeNoise(903, u, v, 1.0);
    const double speck = unitOf(hashOf(904, static_cast<uint32_t>(static_cast<int>(u * 2.0)), static_cast<uint32_t>(static_cast<int>(v * 2.0))));
    const double tone = 150.0 + 16.0 * n + detail * ((speck < 0.1 ? -18.0 : 0.0) + (speck > 0.93 ? 12.0 : 0.0));
    return {tone + 2.0, tone, tone - 4.0};
}

// Rounded-square footprint of the icon's tile, signed distance in pixels.
double iconTileSdf(double x, double y, double size, double inset, double radius)
{
    const double half = size / 2.0 - inset;
    const double qx = std::abs(x - size / 2.0) - (half - radius);
    const double qy = std::abs(y - size / 2.0) - (half - radius);
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

// Small holds under the hands and feet, in tile units of 32.
const std::array<Vec2, 4> kIconHolds = {Vec2{10.4, 4.7}, Vec2{23.0, 8.7}, Vec2{10.6, 23.0}, Vec2{21.4, 28.3}};
constexpr double kIconHoldRx = 2.3;
constexpr double kIconHoldRy = 1.35;

// The climber as strokes in drawing order (legs, boots, torso, upper arms, forearms), with the given
// half widths in tile units of 32.
std::vector<Stroke> climberStrokes(const Pose& p, double limb, double torso, double boot)
{
    return {
        {p.hip, p.leftKnee, limb, kNavy},
        {p.leftKnee, p.leftFoot, limb, kNavy},
        {p.hip, p.rightKnee, limb, kNavy},
        {p.rightKnee, p.rightFoot, limb, kNavy},
        {{p.leftFoot.x - 1.7, p.leftFoot.y + 0.3}, {p.leftFoot.x + 0.2, p.leftFoot.y + 0.3}, boot, kMaroon},
        {{p.rightFoot.x - 0.2, p.rightFoot.y + 0.3}, {p.rightFoot.x + 1.7, p.rightFoot.y + 0.3}, boot, kMaroon},
        {p.neck, p.hip, torso, kYellow},
        {p.neck, p.leftElbow, limb, kYellow},
        {p.neck, p.rightElbow, limb, kYellow},
        {p.leftElbow, p.leftHand, limb, kOlive},
        {p.rightElbow, p.rightHand, limb, kOlive},
    };
}

// The chalk bag hangs at the back of the harness.
const Vec2 kChalkBag = {17.6, 16.6};

// The rope runs from the harness down and out of the bottom of the tile.
double ropeDistance(const Pose& p, double x, double y)
{
    auto at = [&](double t) { return Vec2{p.hip.x - 0.3 - 3.4 * t + 1.3 * std::sin(kPi * t), p.hip.y + 0.6 + 15.0 * t}; };
    double best = 1e9;
    constexpr int pieces = 16;
    for (int i = 0; i < pieces; ++i)
        best = std::min(best, segmentDistance(x, y, at(i / static_cast<double>(pieces)), at((i + 1) / static_cast<double>(pieces))));
    return best;
}

QImage drawIcon256()
{
    const int size = 256;
    const int ss = 3;
    const int n = size * ss;
    const double unit = size / 32.0;  // pixels per tile unit
    const double inset = 10.0;
    const double corner = 34.0;
    const Light light;
    const Pose p;
    const std::vector<Stroke> strokes = climberStrokes(p, 0.62, 0.72, 0.8);
    Layer big(n, n);
    // The tile's soft shadow.
    std::vector<double> shadowMask(static_cast<size_t>(n * n), 0.0);
    for (int sy = 0; sy < n; ++sy)
        for (int sx = 0; sx < n; ++sx)
            shadowMask[static_cast<size_t>(sy * n + sx)] = iconTileSdf((sx + 0.5) / ss - 3.0, (sy + 0.5) / ss - 4.0, size, inset, corner) < 0.0 ? 1.0 : 0.0;
    const std::vector<double> shadow = boxBlur(boxBlur(shadowMask, n, n, 9), n, n, 9);
    auto tileHeight = [&](double x, double y) {
        const double d = -iconTileSdf(x, y, size, inset, corner);
        return dome(d, 10.0, 0.0) + 2.5 * planeNoise(905, x, y, 22.0) + 1.0 * planeNoise(906, x, y, 7.0);
    };
    auto cover = [&](double signedDistance) { return clamp01(-signedDistance * unit * ss + 0.5); };
    for (int sy = 0; sy < n; ++sy) {
        for (int sx = 0; sx < n; ++sx) {
            const double x = (sx + 0.5) / ss;
            const double y = (sy + 0.5) / ss;
            big.over(sx, sy, kBlack, 0.45 * shadow[static_cast<size_t>(sy * n + sx)]);
            const double d = iconTileSdf(x, y, size, inset, corner);
            if (d >= 0.0)
                continue;
            const double e = 0.5;
            const double hx = (tileHeight(x + e, y) - tileHeight(x - e, y)) / (2.0 * e);
            const double hy = (tileHeight(x, y + e) - tileHeight(x, y - e)) / (2.0 * e);
            Color c = iconRock(x, y, size, 1.0) * (0.45 + 0.55 * light.flatRelative(hx, hy, 1.0));
            const double u = x / unit;
            const double v = y / unit;
            // Holds: a shaded lump with a soft shadow to the bottom right.
            for (const Vec2& h : kIconHolds) {
                const double hs = std::hypot((u - h.x - 0.35) / kIconHoldRx, (v - h.y - 0.45) / kIconHoldRy);
                c = c * (1.0 - 0.5 * smoothstep(1.15, 0.7, hs));
                const double lx = (u - h.x) / kIconHoldRx;
                const double ly = (v - h.y) / kIconHoldRy;
                const double hd = std::hypot(lx, ly);
                if (hd < 1.0) {
                    const double nz = std::sqrt(1.0 - hd * hd);
                    const double diffuse = std::max(0.0, lx * light.x + ly * light.y + nz * light.z);
                    const Color rock = Color{128, 117, 104} * (0.35 + 0.9 * diffuse);
                    c = mixc(c, rock, clamp01((1.0 - hd) * kIconHoldRy * unit * ss));
                }
            }
            c = mixc(c, kRed, cover(ropeDistance(p, u, v) - 0.32));
            // A thin dark outline round the figure, then the figure in flat colours.
            double outline = std::hypot(u - p.head.x, v - p.head.y) - p.headRadius;
            for (const Stroke& s : strokes)
                outline = std::min(outline, segmentDistance(u, v, s.a, s.b) - s.halfWidth);
            c = mixc(c, Color{28, 26, 24}, cover(outline - 0.26));
            for (const Stroke& s : strokes)
                c = mixc(c, s.colour, cover(segmentDistance(u, v, s.a, s.b) - s.halfWidth));
            const double bag = std::hypot((u - kChalkBag.x) / 1.0, (v - kChalkBag.y) / 1.15) - 1.0;
            c = mixc(c, Color{28, 26, 24}, cover(bag - 0.22));
            c = mixc(c, kMaroon, cover(bag));
            c = mixc(c, kBlack, cover(std::hypot(u - p.head.x, v - p.head.y) - p.headRadius));
            big.over(sx, sy, c, 1.0);
        }
    }
    return big.shrink(ss).image();
}

// The small icon is drawn pixel by pixel so that it stays crisp: a rounded rock tile, four holds, and the
// climber in two-pixel strokes, each pixel taking the colour of the topmost part that covers its centre.
QImage drawIcon32()
{
    const int size = 32;
    const Pose p;
    const std::vector<Stroke> strokes = climberStrokes(p, 1.0, 1.05, 0.9);
    Layer img(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double cx = x + 0.5;
            const double cy = y + 0.5;
            const double d = iconTileSdf(cx, cy, size, 0.5, 5.0);
            if (d > 0.5)
                continue;
            Color c = iconRock(cx, cy, size, 0.25);
            if (d > -0.8) {
                c = Color{66, 63, 60};  // outline
            } else if (d > -1.8) {
                // One-pixel bevel: light on the top and left, dark on the bottom and right.
                const double side = (cx - 16.0) + (cy - 16.0);
                c = c * (side < -6.0 ? 1.22 : (side > 6.0 ? 0.72 : 1.0));
            }
            for (const Vec2& h : kIconHolds) {
                const double lx = (cx - h.x) / kIconHoldRx;
                const double ly = (cy - h.y) / kIconHoldRy;
                const double hd = std::hypot(lx, ly);
                const double hs = std::hypot((cx - h.x - 1.0) / kIconHoldRx, (cy - h.y - 1.0) / kIconHoldRy);
                if (hd >= 1.0 && hs < 1.0)
                    c = c * 0.62;
                if (hd < 1.0) {
                    const double side = -0.6 * lx - 0.8 * ly;
                    c = Color{128, 117, 104} * (side > 0.35 ? 1.3 : (side < -0.3 ? 0.62 : 0.95));
                }
            }
            if (ropeDistance(p, cx, cy) < 0.55 && d < -0.8)
                c = kRed;
            for (const Stroke& s : strokes)
                if (segmentDistance(cx, cy, s.a, s.b) < s.halfWidth)
                    c = s.colour;
            if (std::hypot(cx - kChalkBag.x, cy - kChalkBag.y) < 1.05)
                c = kMaroon;
            if (std::hypot(cx - p.head.x, cy - p.head.y) < p.headRadius)
                c = kBlack;
            img.over(x, y, c, clamp01(0.5 - d));
        }
    }
    return img.image();
}

// ---------------------------------------------------------------------------------------------------------

// Writes a picture as PNG. The resolution recorded in the file is fixed at 96 dpi: left alone it would come
// from whatever screen Qt finds, and the bytes would differ from one machine to the next.
bool savePng(QImage img, const QDir& dir, const QString& name)
{
    constexpr int dotsPerMeter = 3780;
    img.setDotsPerMeterX(dotsPerMeter);
    img.setDotsPerMeterY(dotsPerMeter);
    const QString path = dir.filePath(name);
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

void putLittle(QByteArray& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 40-byte BITMAPINFOHEADER for a 32-bit picture; icons give twice the height (colour rows, then the mask).
void putInfoHeader(QByteArray& out, int width, int height, uint32_t imageBytes)
{
    putLittle(out, 40, 4);
    putLittle(out, static_cast<uint32_t>(width), 4);
    putLittle(out, static_cast<uint32_t>(height), 4);
    putLittle(out, 1, 2);   // planes
    putLittle(out, 32, 2);  // bits per pixel
    putLittle(out, 0, 4);   // BI_RGB
    putLittle(out, imageBytes, 4);
    putLittle(out, 3780, 4);
    putLittle(out, 3780, 4);
    putLittle(out, 0, 4);
    putLittle(out, 0, 4);
}

// The pixels as Windows bitmaps keep them: rows bottom up, blue-green-red-alpha, premultiplied.
QByteArray bottomUpPixels(const QImage& picture)
{
    const QImage img = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QByteArray out;
    for (int y = img.height() - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            putLittle(out, row[x], 4);
    }
    return out;
}

bool writeFile(const QDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// A 32-bit bitmap file with premultiplied alpha, for the Windows build's bitmap resources.
bool saveBmp(const QImage& img, const QDir& dir, const QString& name)
{
    const QByteArray pixels = bottomUpPixels(img);
    QByteArray out("BM");
    putLittle(out, static_cast<uint32_t>(14 + 40 + pixels.size()), 4);
    putLittle(out, 0, 4);
    putLittle(out, 14 + 40, 4);
    putInfoHeader(out, img.width(), img.height(), static_cast<uint32_t>(pixels.size()));
    return writeFile(dir, name, out + pixels);
}

// An icon file with one 32-bit picture (straight alpha, as icons keep it) and its transparency mask.
bool saveIco(const QImage& picture, const QDir& dir, const QString& name)
{
    const QImage img = picture.convertToFormat(QImage::Format_ARGB32);
    QByteArray image;
    const int maskStride = ((img.width() + 31) / 32) * 4;
    putInfoHeader(image, img.width(), img.height() * 2, 0);
    for (int y = img.height() - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            putLittle(image, row[x], 4);
    }
    for (int y = img.height() - 1; y >= 0; --y) {
        QByteArray maskRow(maskStride, '\0');
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(row[x]) == 0)
                maskRow[x / 8] = static_cast<char>(maskRow[x / 8] | (0x80 >> (x % 8)));
        image += maskRow;
    }
    QByteArray out;
    putLittle(out, 0, 2);
    putLittle(out, 1, 2);  // an icon
    putLittle(out, 1, 2);  // one picture
    out.append(static_cast<char>(img.width()));
    out.append(static_cast<char>(img.height()));
    putLittle(out, 0, 2);  // no palette, reserved
    putLittle(out, 1, 2);  // planes
    putLittle(out, 32, 2);
    putLittle(out, static_cast<uint32_t>(image.size()), 4);
    putLittle(out, 6 + 16, 4);
    return writeFile(dir, name, out + image);
}

// The pictures for the Windows build: bitmap files for the resource compiler, and the icon file.
bool saveForWindows(const QImage& img, const QDir& dir, const QString& pngName)
{
    QString name = pngName;
    if (name == QLatin1String("icon100.png"))
        return saveIco(img, dir, QStringLiteral("icon100.ico"));
    if (name == QLatin1String("icon256.png"))
        return true;
    return saveBmp(img, dir, name.replace(QLatin1String(".png"), QLatin1String(".bmp")));
}

}  // namespace

int main(int argc, char** argv)
{
    // Only images are drawn and written, which needs no display; should a window system be touched at all,
    // the offscreen one does.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // --windows: bitmap files and the icon file of the Windows build instead of PNG files.
    const bool windows = argc == 3 && std::strcmp(argv[1], "--windows") == 0;
    if (argc != 2 && !windows) {
        std::fprintf(stderr, "usage: artgen [--windows] OUTPUT_FOLDER\n");
        return 2;
    }
    const char* folder = argv[argc - 1];
    const QDir dir(QString::fromLocal8Bit(folder));
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "artgen: cannot create %s\n", folder);
        return 1;
    }
    const auto save = [windows](const QImage& img, const QDir& into, const QString& name) {
        return windows ? saveForWindows(img, into, name) : savePng(img, into, name);
    };
    bool ok = true;
    const std::array<std::function<QImage()>, 6> tiles = {graniteTile, limestoneTile, sandstoneTile, slateTile, basaltTile, gneissTile};
    for (size_t i = 0; i < tiles.size(); ++i)
        ok = save(tiles[i](), dir, QStringLiteral("back%1.png").arg(i + 1)) && ok;
    const std::vector<HoldShape> holds = holdShapes();
    for (size_t i = 0; i < holds.size(); ++i)
        ok = save(drawHold(holds[i]), dir, QStringLiteral("hold%1.png").arg(1000 + i)) && ok;
    for (int i = 0; i < 7; ++i)
        ok = save(drawChalk(i), dir, QStringLiteral("chalk%1.png").arg(118 + i)) && ok;
    ok = save(drawIcon32(), dir, QStringLiteral("icon100.png")) && ok;
    ok = save(drawIcon256(), dir, QStringLiteral("icon256.png")) && ok;
    ok = save(drawGauge(), dir, QStringLiteral("gauge125.png")) && ok;
    return ok ? 0 : 1;
}
