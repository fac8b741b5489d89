// Rock tiles: a height field and a colour per pixel, both repeating with the tile, lit from the top left.
// The slopes wrap around the edges too, so the right column continues into the left one.
#include "resources/artgen/canvas.h"
#include "resources/artgen/noise.h"
#include "resources/artgen/pictures.h"

#include <array>
#include <cmath>
#include <functional>

namespace artgen {

namespace {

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
    auto hAt = [&](int x, int y) {
        return height[static_cast<size_t>(wrapIndex(y, kTile) * kTile + wrapIndex(x, kTile))];
    };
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
                tone = -34.0 * soft; // dark mica
            else if (u > 0.82)
                tone = 20.0 * soft; // pale feldspar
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
            const double fromPlane = frac * bedPx; // roughly, pixels below the bed's upper plane
            const double planeStrength = (0.3 + 0.7 * unitOf(hashOf(203, static_cast<uint32_t>(bed)))) *
                (0.5 + 0.5 * tileNoise(204, x, y, 5, 2));
            const double plane = (1.0 - smoothstep(0.3, 1.8, fromPlane)) * planeStrength;
            const Cells pit = tileCells(207, x, y, 16);
            const double pitR = 1.0 + 1.6 * unitOf(hashOf(pit.id, 1));
            const double pitted = unitOf(hashOf(pit.id, 2)) < 0.16 ? 1.0 - smoothstep(pitR * 0.3, pitR, pit.f1) : 0.0;
            const double body = tileFbm(208, x, y, 4, 5, 0.5);
            const double height =
                0.5 * std::sin(kPi * frac) + 2.2 * body + (u - 0.5) * 0.6 - 1.5 * plane - 1.0 * pitted;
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
            const double u =
                unitOf(hashOf(302, static_cast<uint32_t>(wrapIndex(static_cast<int>(std::floor(t)), layers))));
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
            auto drop = [](int b) {
                return 0.1 + 0.3 * unitOf(hashOf(404, static_cast<uint32_t>(wrapIndex(b, layers))));
            };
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
            c = c + Color{11.0, 10.0, 9.0} * pale +
                grey(-9.0 * dark + 5.0 * tileFbm(606, x, y, 10, 3) + 3.0 * grain(607, x, y));
            return RockSample{height, c};
        },
        2.6, 0.55);
}

} // namespace

QImage drawRockTile(int index)
{
    static const std::array<QImage (*)(), 6> tiles = {graniteTile, limestoneTile, sandstoneTile,
                                                      slateTile,   basaltTile,    gneissTile};
    return index >= 0 && index < static_cast<int>(tiles.size()) ? tiles[static_cast<size_t>(index)]() : QImage();
}

} // namespace artgen
