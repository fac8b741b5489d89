// The saver's icon: a stick figure climbing on a rounded rock tile, in the program's default colours.
#include "resources/artgen/canvas.h"
#include "resources/artgen/noise.h"
#include "resources/artgen/pictures.h"
#include "resources/artgen/shapes.h"

#include "core/settings.h"
#include "resources/catalogue.h"

#include <array>
#include <cmath>
#include <vector>

namespace artgen {

namespace {

const Color kBlack = {0, 0, 0};

// A body colour as the saver draws it with nothing stored (a COLORREF, red in the lowest byte).
constexpr Color defaultColour(BodyColour part)
{
    const auto c = static_cast<uint32_t>(kSettingDefaults[kFirstColourSetting + colourIndex(part)].value);
    return {static_cast<double>(c & 0xFF), static_cast<double>((c >> 8) & 0xFF), static_cast<double>((c >> 16) & 0xFF)};
}

constexpr Color kHead = defaultColour(BodyColour::Head);
constexpr Color kRope = defaultColour(BodyColour::Rope);
constexpr Color kChalkBagColour = defaultColour(BodyColour::ChalkBag);

// The climber, in a 32-unit square: joints of the pose, left arm reaching high, left foot stepped up.
struct ClimberPose {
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
    const double n = 0.6 * planeNoise(901, u, v, 6.0) + 0.3 * planeNoise(902, u, v, 2.5) +
        0.15 * detail * planeNoise(903, u, v, 1.0);
    const double speck = unitOf(hashOf(904, static_cast<uint32_t>(static_cast<int>(u * 2.0)),
                                       static_cast<uint32_t>(static_cast<int>(v * 2.0))));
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
std::vector<Stroke> climberStrokes(const ClimberPose& p, double limb, double torso, double boot)
{
    const Color upperLeg = defaultColour(BodyColour::UpperLeg);
    const Color lowerLeg = defaultColour(BodyColour::LowerLeg);
    const Color boots = defaultColour(BodyColour::Boots);
    const Color torsoColour = defaultColour(BodyColour::Torso);
    const Color upperArm = defaultColour(BodyColour::UpperArm);
    const Color lowerArm = defaultColour(BodyColour::LowerArm);
    return {
        {p.hip, p.leftKnee, limb, upperLeg},
        {p.leftKnee, p.leftFoot, limb, lowerLeg},
        {p.hip, p.rightKnee, limb, upperLeg},
        {p.rightKnee, p.rightFoot, limb, lowerLeg},
        {{p.leftFoot.x - 1.7, p.leftFoot.y + 0.3}, {p.leftFoot.x + 0.2, p.leftFoot.y + 0.3}, boot, boots},
        {{p.rightFoot.x - 0.2, p.rightFoot.y + 0.3}, {p.rightFoot.x + 1.7, p.rightFoot.y + 0.3}, boot, boots},
        {p.neck, p.hip, torso, torsoColour},
        {p.neck, p.leftElbow, limb, upperArm},
        {p.neck, p.rightElbow, limb, upperArm},
        {p.leftElbow, p.leftHand, limb, lowerArm},
        {p.rightElbow, p.rightHand, limb, lowerArm},
    };
}

// The chalk bag hangs at the back of the harness.
const Vec2 kChalkBagPlace = {17.6, 16.6};

// The rope runs from the harness down and out of the bottom of the tile.
double ropeDistance(const ClimberPose& p, double x, double y)
{
    auto at = [&](double t) {
        return Vec2{p.hip.x - 0.3 - 3.4 * t + 1.3 * std::sin(kPi * t), p.hip.y + 0.6 + 15.0 * t};
    };
    double best = 1e9;
    constexpr int pieces = 16;
    for (int i = 0; i < pieces; ++i)
        best = std::min(
            best,
            segmentDistance(x, y, at(i / static_cast<double>(pieces)), at((i + 1) / static_cast<double>(pieces))));
    return best;
}

} // namespace

QImage drawLargeIcon()
{
    const int size = art::series(art::Kind::LargeIcon).width;
    const int ss = 3;
    const int n = size * ss;
    const double unit = size / 32.0; // pixels per tile unit
    const double inset = 10.0;
    const double corner = 34.0;
    const Light light;
    const ClimberPose p;
    const std::vector<Stroke> strokes = climberStrokes(p, 0.62, 0.72, 0.8);
    Layer big(n, n);
    // The tile's soft shadow.
    std::vector<double> shadowMask(static_cast<size_t>(n * n), 0.0);
    for (int sy = 0; sy < n; ++sy)
        for (int sx = 0; sx < n; ++sx)
            shadowMask[static_cast<size_t>(sy * n + sx)] =
                iconTileSdf((sx + 0.5) / ss - 3.0, (sy + 0.5) / ss - 4.0, size, inset, corner) < 0.0 ? 1.0 : 0.0;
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
            c = mixc(c, kRope, cover(ropeDistance(p, u, v) - 0.32));
            // A thin dark outline round the figure, then the figure in flat colours.
            double outline = std::hypot(u - p.head.x, v - p.head.y) - p.headRadius;
            for (const Stroke& s : strokes)
                outline = std::min(outline, segmentDistance(u, v, s.a, s.b) - s.halfWidth);
            c = mixc(c, Color{28, 26, 24}, cover(outline - 0.26));
            for (const Stroke& s : strokes)
                c = mixc(c, s.colour, cover(segmentDistance(u, v, s.a, s.b) - s.halfWidth));
            const double bag = std::hypot((u - kChalkBagPlace.x) / 1.0, (v - kChalkBagPlace.y) / 1.15) - 1.0;
            c = mixc(c, Color{28, 26, 24}, cover(bag - 0.22));
            c = mixc(c, kChalkBagColour, cover(bag));
            c = mixc(c, kHead, cover(std::hypot(u - p.head.x, v - p.head.y) - p.headRadius));
            big.over(sx, sy, c, 1.0);
        }
    }
    return big.shrink(ss).image();
}

// The small icon is drawn pixel by pixel so that it stays crisp: a rounded rock tile, four holds, and the
// climber in two-pixel strokes, each pixel taking the colour of the topmost part that covers its centre.
QImage drawSmallIcon()
{
    const int size = art::series(art::Kind::Icon).width;
    const ClimberPose p;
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
                c = Color{66, 63, 60}; // outline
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
                c = kRope;
            for (const Stroke& s : strokes)
                if (segmentDistance(cx, cy, s.a, s.b) < s.halfWidth)
                    c = s.colour;
            if (std::hypot(cx - kChalkBagPlace.x, cy - kChalkBagPlace.y) < 1.05)
                c = kChalkBagColour;
            if (std::hypot(cx - p.head.x, cy - p.head.y) < p.headRadius)
                c = kHead;
            img.over(x, y, c, clamp01(0.5 - d));
        }
    }
    return img.image();
}

} // namespace artgen
