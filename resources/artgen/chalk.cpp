// Chalk: a dusty white smudge with a few finger streaks wiped downwards.
#include "resources/artgen/canvas.h"
#include "resources/artgen/noise.h"
#include "resources/artgen/pictures.h"
#include "resources/artgen/shapes.h"

#include <cmath>
#include <vector>

namespace artgen {

QImage drawChalk(int index)
{
    const uint32_t seed = 7000u + static_cast<uint32_t>(index) * 31u;
    // Each parameter has its own key, and the loops below space theirs by tens (20 + f, 30 + f and
    // so on), so a longer loop must not run into the next group.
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
        // Centres the streaks on the smudge: three fingers sit at -3.4, 0 and 3.4 before the
        // jitter.
        const double offset = (f - (fingers - 1) / 2.0) * 3.4 + (rnd(20 + f) - 0.5) * 1.0;
        const double startAlong = -5.0 + (rnd(30 + f) - 0.5) * 3.0;
        const double length = 9.0 + 6.0 * rnd(40 + f);
        // (-dirY, dirX) is the wipe direction turned by a right angle, so offset moves a streak
        // sideways and startAlong moves it along the wipe.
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
            const double dustiness = 0.55 +
                0.45 * (0.5 + 0.5 * planeNoise(seed + 1, x, y, 1.3)) * (0.7 + 0.3 * grain(seed + 2, x * 2.0, y * 2.0));
            // The blob's distance is negative inside, so the sign is flipped to make depth grow
            // inwards; the smudge then thickens from its edge over about five units.
            const double depth = -blob(x, y, bx, by, brx, bry, brot, seed + 3, 0.35);
            double a = 0.46 * smoothstep(-0.5, 4.5, depth) * dustiness;
            for (const Streak& s : streaks) {
                double along = 0.0;
                const double d = segmentDistance(x, y, s.a, s.b, &along);
                const double body = 1.0 - smoothstep(s.halfWidth * 0.4, s.halfWidth + 0.8, d);
                // Where along reaches 1, at the far end of the wipe, 15% of the strength is left.
                const double fadeOut = 1.0 - std::pow(along, 1.8) * 0.85;
                const double sa = s.strength * body * fadeOut * dustiness;
                // Covers only what is still bare, so overlaps never pass 1: 0.4 under 0.5 gives
                // 0.7.
                a = a + sa * (1.0 - a);
            }
            for (const Vec2& p : dust) {
                const double d = std::hypot(x - p.x, y - p.y);
                const double da = 0.3 * (1.0 - smoothstep(0.3, 1.2, d));
                a = a + da * (1.0 - a);
            }
            // Trimming comes after all the chalk is combined, and before the colour is multiplied
            // by a, so that image() gets back pure white with only alpha varying.
            a *= iconWindow(x, y);
            big.rgb[big.at(sx, sy)] = grey(255.0) * a;
            big.a[big.at(sx, sy)] = a;
        }
    }
    return big.shrink(kSuper).image();
}

} // namespace artgen
