// Holds: a footprint (signed distance, negative inside), a height over it and how deep in shadow a hollow is.
// Drawn four times oversized and averaged, over a soft drop shadow to the bottom right.
#include "resources/artgen/canvas.h"
#include "resources/artgen/noise.h"
#include "resources/artgen/pictures.h"
#include "resources/artgen/shapes.h"

#include <cmath>
#include <functional>
#include <vector>

namespace artgen {

namespace {

// One hold, described by functions of icon coordinates. The sign of sdf decides which samples
// belong to the hold, while height matters only through its slopes, so adding a constant to it
// changes nothing. The seed drives the surface texture alone; the outline's irregularity comes
// from the numbers passed to blob().
struct HoldShape {
    std::function<double(double, double)> sdf;
    std::function<double(double, double)> height;
    std::function<double(double, double)> hollow; // 0 open rock .. 1 deep hollow
    Color base;
    uint32_t seed;
};

// Convex polygon, corners in clockwise screen order; exact outside, distance to the nearest side inside.
double polygon(double x, double y, const std::vector<Vec2>& pts)
{
    // Each side gives a signed distance to its line, negative within. The largest of them is the
    // nearest side for an inside point, so the start value has to lie below any real distance.
    double inside = -1e9;
    double outside = 0.0;
    bool out = false;
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec2 a = pts[i];
        const Vec2 b = pts[(i + 1) % n];
        const double ex = b.x - a.x;
        const double ey = b.y - a.y;
        // Two equal neighbouring corners would make this zero and break the divisions below.
        const double len = std::hypot(ex, ey);
        // Outward normal of a clockwise (screen) polygon.
        const double side = ((x - a.x) * ey - (y - a.y) * ex) / len;
        inside = std::max(inside, side);
        if (side > 0.0) {
            out = true;
            // Clamping t to the side's ends makes a point beyond a corner measure to that corner
            // instead of to the extended line.
            const double t = std::clamp(((x - a.x) * ex + (y - a.y) * ey) / (len * len), 0.0, 1.0);
            const double d = std::hypot(x - (a.x + t * ex), y - (a.y + t * ey));
            // Zero means no distance stored yet. That is unambiguous because side > 0 already puts
            // the point off this side, so d is positive.
            outside = outside == 0.0 ? d : std::min(outside, d);
        }
    }
    return out ? outside : inside;
}

// Not a distance: the value is 1 at the centre, 0 on the ellipse and falls without limit outside,
// so callers test its sign before taking a root.
double ellipseInside(double x, double y, double cx, double cy, double rx, double ry)
{
    const double qx = (x - cx) / rx;
    const double qy = (y - cy) / ry;
    return 1.0 - (qx * qx + qy * qy); // > 0 inside
}

// Builds the holds in the order that drawHold() indexes, so inserting one in the middle renumbers
// those after it. The lambdas capture by value because they outlive this function's locals. The
// blob() arguments are repeated in sdf and height; change them together, or the relief no longer
// follows the outline.
std::vector<HoldShape> holdShapes()
{
    const double cx = 15.5;
    const double cy = 15.0;
    std::vector<HoldShape> holds;
    // 1000 jug: a fat lump with a deep incut mouth across its top.
    holds.push_back(
        {[=](double x, double y) { return blob(x, y, cx, cy + 0.5, 11.0, 8.5, 0.05, 11, 0.10); },
         [=](double x, double y) {
             const double depth = -blob(x, y, cx, cy + 0.5, 11.0, 8.5, 0.05, 11, 0.10);
             const double m = ellipseInside(x, y, cx + 0.5, cy - 2.0, 7.5, 3.4);
             // The root turns the ellipse into a rounded bowl: 4.5 deep at its centre and, halfway
             // to the rim where m is 0.75, still about 3.9. The hollow function below uses the
             // same ellipse, so the darkness stays inside the carved mouth.
             return dome(depth, 4.0, 0.25) - (m > 0.0 ? 4.5 * std::sqrt(m) : 0.0);
         },
         [=](double x, double y) { return clamp01(1.6 * ellipseInside(x, y, cx + 0.5, cy - 2.0, 7.5, 3.4)); },
         {130, 120, 107},
         1000});
    // 1001 crimp: a thin flat edge.
    holds.push_back(
        {[=](double x, double y) { return blob(x, y, cx, cy, 12.0, 4.2, -0.08, 12, 0.05); },
         [=](double x, double y) { return dome(-blob(x, y, cx, cy, 12.0, 4.2, -0.08, 12, 0.05), 2.6, 0.1); },
         [](double, double) { return 0.0; },
         {124, 119, 112},
         1001});
    // 1002 sloper: a big smooth dome.
    holds.push_back(
        {[=](double x, double y) { return blob(x, y, cx, cy + 0.5, 10.5, 9.0, 0.0, 23, 0.04); },
         [=](double x, double y) { return dome(-blob(x, y, cx, cy + 0.5, 10.5, 9.0, 0.0, 23, 0.04), 7.0, 0.05); },
         [](double, double) { return 0.0; },
         {136, 129, 118},
         1002});
    // 1003 pinch: an upright rib.
    holds.push_back(
        {[=](double x, double y) { return blob(x, y, cx, cy + 0.5, 4.8, 11.5, 0.3, 14, 0.08); },
         [=](double x, double y) { return dome(-blob(x, y, cx, cy + 0.5, 4.8, 11.5, 0.3, 14, 0.08), 3.8, 0.3); },
         [](double, double) { return 0.0; },
         {118, 112, 104},
         1003});
    // 1004 pocket: a round boss with a two-finger hole.
    holds.push_back({[=](double x, double y) { return blob(x, y, cx, cy + 0.5, 10.0, 8.5, 0.1, 15, 0.09); },
                     [=](double x, double y) {
                         const double depth = -blob(x, y, cx, cy + 0.5, 10.0, 8.5, 0.1, 15, 0.09);
                         // This ellipse must match the one in the hollow function below, whose
                         // factor of 2.5 reaches full darkness once m is 0.4.
                         const double m = ellipseInside(x, y, cx + 0.3, cy, 4.2, 2.8);
                         return dome(depth, 4.0, 0.15) - (m > 0.0 ? 4.0 * std::sqrt(m) : 0.0);
                     },
                     [=](double x, double y) { return clamp01(2.5 * ellipseInside(x, y, cx + 0.3, cy, 4.2, 2.8)); },
                     {128, 124, 118},
                     1004});
    // 1005 edge: an angular block with a flat top and bevelled sides.
    {
        const std::vector<Vec2> pts = {{4.5, 11.5}, {26.5, 8.5}, {28.0, 17.5}, {20.0, 22.5}, {5.5, 20.0}};
        holds.push_back({[=](double x, double y) { return polygon(x, y, pts); },
                         [=](double x, double y) { return std::min(-polygon(x, y, pts) * 1.1, 3.6); },
                         [](double, double) { return 0.0; },
                         {125, 116, 104},
                         1005});
    }
    // 1006 horn: a three-sided spike.
    {
        const std::vector<Vec2> pts = {{6.5, 23.0}, {15.0, 5.0}, {25.5, 21.0}};
        // Subtracting 0.8 pushes the outline out by that much and rounds the corners, since the
        // outside distance is exact. The height adds the same 0.8 to start from zero at the grown
        // outline.
        holds.push_back({[=](double x, double y) { return polygon(x, y, pts) - 0.8; },
                         [=](double x, double y) { return 0.75 * std::max(0.0, -polygon(x, y, pts) + 0.8); },
                         [](double, double) { return 0.0; },
                         {132, 128, 122},
                         1006});
    }
    // 1007 flake: a long slanting flake.
    holds.push_back(
        {[=](double x, double y) { return blob(x, y, cx, cy + 0.5, 13.0, 4.4, -0.5, 17, 0.06); },
         [=](double x, double y) { return dome(-blob(x, y, cx, cy + 0.5, 13.0, 4.4, -0.5, 17, 0.06), 2.2, 0.35); },
         [](double, double) { return 0.0; },
         {120, 113, 103},
         1007});
    // 1008 knob: a rounded head on a short neck.
    holds.push_back({[=](double x, double y) {
                         const double head = std::hypot(x - cx, y - (cy - 2.0)) - 7.0;
                         const double neck = blob(x, y, cx + 0.5, cy + 5.5, 4.5, 5.0, 0.0, 18, 0.05);
                         // The smaller distance joins the two shapes; the height below
                         // correspondingly takes the larger of the two surfaces.
                         return std::min(head, neck);
                     },
                     [=](double x, double y) {
                         const double m = 1.0 - std::pow(std::hypot(x - cx, y - (cy - 2.0)) / 7.0, 2.0);
                         const double neck = dome(-blob(x, y, cx + 0.5, cy + 5.5, 4.5, 5.0, 0.0, 18, 0.05), 2.5, 0.0);
                         // Points on the neck can lie beyond the head's radius, where m is
                         // negative, so it is held at zero before the root.
                         return std::max(6.0 * std::sqrt(std::max(0.0, m)), neck);
                     },
                     [](double, double) { return 0.0; },
                     {134, 124, 110},
                     1008});
    // 1009 sidepull: a crescent rail opening to the right.
    holds.push_back({[=](double x, double y) {
                         const double outer = std::hypot(x - (cx + 2.0), y - cy) - 10.5;
                         const double inner = std::hypot(x - (cx + 12.0), y - (cy - 0.5)) - 9.5;
                         // Keeps what is inside the outer circle but outside the inner one. Near
                         // mid-height this leaves a rail from about x = 7 to x = 18. The height
                         // function repeats the expression and must stay in step.
                         return std::max(outer, -inner);
                     },
                     [=](double x, double y) {
                         const double outer = std::hypot(x - (cx + 2.0), y - cy) - 10.5;
                         const double inner = std::hypot(x - (cx + 12.0), y - (cy - 0.5)) - 9.5;
                         return dome(-std::max(outer, -inner), 2.6, 0.2);
                     },
                     [](double, double) { return 0.0; },
                     {126, 122, 117},
                     1009});
    return holds;
}

// Shades every sample inside the footprint, lays the blurred shadow around it, then shrinks and
// trims the result. The shadow needs its own pass because the blur reads neighbours from the
// complete mask.
QImage drawHoldShape(const HoldShape& hold)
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
            // Looking up the shape back by the offset moves the shadow right and down. This has to
            // come before the skip below, as the shadow shows on samples outside the hold.
            shadowMask[static_cast<size_t>(sy * n + sx)] = hold.sdf(x - shadowDx, y - shadowDy) < 0.0 ? 1.0 : 0.0;
            const double d = hold.sdf(x, y);
            if (d >= 0.0)
                continue;
            footprint[static_cast<size_t>(sy * n + sx)] = 1.0;
            const double e = 0.2;
            // Central differences give the slopes. They read height up to 0.2 beyond the outline,
            // so height functions must cope with points just outside the shape.
            const double hx = (hold.height(x + e, y) - hold.height(x - e, y)) / (2.0 * e);
            const double hy = (hold.height(x, y + e) - hold.height(x, y - e)) / (2.0 * e);
            const double nx = -hx;
            const double ny = -hy;
            const double len = std::sqrt(nx * nx + ny * ny + 1.0);
            // The light vector has unit length and the normal is divided by len, so this is the
            // cosine between them. A flat surface gets light.z, about 0.45, and not 1 as in
            // flatRelative().
            const double diffuse = std::max(0.0, (nx * light.x + ny * light.y + light.z) / len);
            // Specular: reflect the light about the normal and compare with the view straight on.
            const double nz = 1.0 / len;
            const double ndl = (nx * light.x + ny * light.y) / len + nz * light.z;
            // With the viewer straight ahead, only the z part of the reflected ray is needed. The
            // power keeps highlights tight: 0.9 becomes about 0.15.
            const double rz = 2.0 * ndl * nz - light.z;
            const double spec = std::pow(std::max(0.0, rz), 18.0);
            const double hollow = hold.hollow(x, y);
            const double rim = smoothstep(0.0, 1.6, -d); // darker right at the outline
            const double texture =
                0.07 * planeNoise(hold.seed, x, y, 2.2) + 0.04 * planeNoise(hold.seed + 1, x, y, 0.9);
            Color c = hold.base * (1.0 + texture);
            c = c * (0.30 + 0.95 * diffuse) * (1.0 - 0.7 * hollow) * (0.72 + 0.28 * rim);
            // Added after the stone's colour is scaled, so the highlight stays grey, and it
            // vanishes in a full hollow. Sums above 255 are allowed here; toByte() clamps them at
            // the end.
            c = c + grey(70.0 * spec * (1.0 - hollow));
            big.rgb[big.at(sx, sy)] = c;
            big.a[big.at(sx, sy)] = 1.0;
        }
    }
    // Two box passes give a tapering edge instead of a straight ramp, reaching 8 samples from the
    // mask.
    const std::vector<double> shadow = boxBlur(boxBlur(shadowMask, n, n, 4), n, n, 4);
    for (int sy = 0; sy < n; ++sy) {
        for (int sx = 0; sx < n; ++sx) {
            const size_t i = static_cast<size_t>(sy * n + sx);
            // The shadow lies under the hold and fills in around it; being black, it adds coverage only.
            const double k = 0.55 * shadow[i] * (1.0 - footprint[i]);
            // Outside the hold the coverage was 0 and becomes k, at most 0.55 or alpha 140; on the
            // hold k is 0.
            big.a[i] = big.a[i] + k * (1.0 - big.a[i]);
        }
    }
    Layer small = big.shrink(kSuper);
    for (int y = 0; y < kIcon; ++y) {
        for (int x = 0; x < kIcon; ++x) {
            const double k = iconWindow(x + 0.5, y + 0.5);
            // Colour and coverage are scaled together, because image() divides one by the other
            // and the stone would otherwise change brightness towards the border.
            small.rgb[small.at(x, y)] = small.rgb[small.at(x, y)] * k;
            small.a[small.at(x, y)] *= k;
        }
    }
    return small.image();
}

} // namespace

// An index outside the list gives a null QImage, which callers can detect with isNull().
QImage drawHold(int index)
{
    const std::vector<HoldShape> shapes = holdShapes();
    return index >= 0 && index < static_cast<int>(shapes.size()) ? drawHoldShape(shapes[static_cast<size_t>(index)])
                                                                 : QImage();
}

} // namespace artgen
