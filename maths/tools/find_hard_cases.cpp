// Finds arguments whose exact atan2, sin, cos or hypot lies extremely close to the midpoint between two
// doubles, and prints them as the table in tests/test_maths.cpp. Needs MPFR; build with
// -DVELLOMAR_MATHS_TOOLS=ON and run ./build/maths/find_hard_cases.
//
// Where a result moves by far less than an ulp from one double argument to the next, some argument lands
// within about that step of a midpoint. Such places: sin x = x - x^3/6 and atan x = x - x^3/3 for x near
// 2^-26 (x^3/6 measured in ulps of x moves by 2^-52 an argument), cos x = 1 - x^2/2 near 2^-27,
// hypot(1, y) = 1 + y^2/2 near 2^-26, atan2(1, x) = pi/2 - x near x = pi/2 - m for a midpoint m (the
// argument's ulp is 2^-53 of the result's), and the same beside pi. hypot also has exact midpoints:
// Pythagorean triples whose hypotenuse is an odd 54-bit integer. Last, the closest calls among the
// integer pairs the program's walls produce.
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <cstdlib>
#include <vector>

namespace {

enum Fn { Atan2, Sin, Cos, Hypot };
const char* const kNames[] = {"Fn::Atan2", "Fn::Sin", "Fn::Cos", "Fn::Hypot"};

struct Case {
    Fn fn;
    double a, b;
    double log2Distance; // log2 of the distance from the midpoint, in ulps; -inf for an exact tie
};

// The distance, in ulps of the result, between f(a, b) and the nearest midpoint of two doubles.
double distance(Fn fn, double a, double b)
{
    mpfr_t x, y, r, t;
    mpfr_inits2(400, x, y, r, t, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(x, a, MPFR_RNDN);
    mpfr_set_d(y, b, MPFR_RNDN);
    switch (fn) {
    case Atan2:
        mpfr_atan2(r, x, y, MPFR_RNDN);
        break;
    case Sin:
        mpfr_sin(r, x, MPFR_RNDN);
        break;
    case Cos:
        mpfr_cos(r, x, MPFR_RNDN);
        break;
    case Hypot:
        mpfr_hypot(r, x, y, MPFR_RNDN);
        break;
    }
    mpfr_abs(r, r, MPFR_RNDN);
    // r = 0.1xxx 2^e: r 2^(53 - e) has 53 integer bits; its fraction's distance from 1/2 is what we want.
    const long e = mpfr_get_exp(r);
    mpfr_mul_2si(t, r, 53 - e, MPFR_RNDN);
    mpfr_frac(t, t, MPFR_RNDN);
    mpfr_sub_d(t, t, 0.5, MPFR_RNDN);
    mpfr_abs(t, t, MPFR_RNDN);
    const double d = mpfr_zero_p(t) ? -INFINITY : std::log2(mpfr_get_d(t, MPFR_RNDN));
    mpfr_clears(x, y, r, t, static_cast<mpfr_ptr>(nullptr));
    return d;
}

// The best `keep` cases among `steps` doubles on each side of `centre`, varying the first or the second argument.
void scan(std::vector<Case>& out, Fn fn, double centre, double other, bool varyFirst, int steps, int keep)
{
    std::vector<Case> found;
    double v = centre;
    for (int i = 0; i < steps; ++i)
        v = std::nextafter(v, 0.0);
    for (int i = 0; i <= 2 * steps; ++i, v = std::nextafter(v, INFINITY)) {
        const double a = varyFirst ? v : other, b = varyFirst ? other : v;
        found.push_back({fn, a, b, distance(fn, a, b)});
    }
    std::sort(found.begin(), found.end(), [](const Case& p, const Case& q) { return p.log2Distance < q.log2Distance; });
    out.insert(out.end(), found.begin(), found.begin() + std::min<size_t>(keep, found.size()));
}

// The arguments x near which c - x (c = pi/2 or pi) crosses the two midpoints next to c.
void offsetFamily(std::vector<Case>& out, unsigned long quarterTurns, bool xNegative)
{
    mpfr_t c, m, x;
    mpfr_inits2(400, c, m, x, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_pi(c, MPFR_RNDN);
    mpfr_mul_ui(c, c, quarterTurns, MPFR_RNDN);
    mpfr_div_2ui(c, c, 2, MPFR_RNDN); // c = quarterTurns pi/4: 2 for pi/2, 4 for pi
    const double below = mpfr_get_d(c, MPFR_RNDD);
    const double ulp = std::nextafter(below, INFINITY) - below;
    for (int k = 0; k < 2; ++k) {
        // Midpoints below c: below - (k - 1/2) ulp for k = 0 is above 'below'; take those under c.
        mpfr_set_d(m, below, MPFR_RNDN);
        mpfr_sub_d(m, m, (k - 0.5) * ulp, MPFR_RNDN);
        if (mpfr_cmp(m, c) >= 0)
            continue;
        mpfr_sub(x, c, m, MPFR_RNDN); // atan2 = c - (about x) crosses m
        const double xd = mpfr_get_d(x, MPFR_RNDN);
        // pi/2 - x = atan2(1, x); pi/2 + x = atan2(1, -x); pi - x = atan2(x, -1).
        if (quarterTurns == 2)
            scan(out, Atan2, xd, 1.0, false, 8, 2);
        else
            scan(out, Atan2, xd, -1.0, true, 8, 2);
    }
    (void)xNegative;
    mpfr_clears(c, m, x, static_cast<mpfr_ptr>(nullptr));
}

} // namespace

int main()
{
    std::vector<Case> cases;
    // sin x = x - g ulps with g = x^3/6 / ulp(x): g = m + 1/2 at x = (6 (m + 1/2) 2^-78)^(1/3) in [2^-26, 2^-25),
    // and at x = (6 (m + 1/2) 2^-77)^(1/3) in [2^-25, 2^-24).
    scan(cases, Sin, std::cbrt(3.0) * 0x1p-26, 0, true, 2000, 3);
    for (int m : {1, 2, 4})
        scan(cases, Sin, std::cbrt(6.0 * (m + 0.5)) * std::cbrt(0x1p-77), 0, true, 2000, 2);
    // atan x = x - g ulps with g = x^3/3 / ulp(x): atan2(x, 1).
    scan(cases, Atan2, std::cbrt(1.5) * 0x1p-26, 1.0, true, 2000, 3);
    for (int m : {1, 5})
        scan(cases, Atan2, std::cbrt(3.0 * (m + 0.5)) * std::cbrt(0x1p-77), 1.0, true, 2000, 2);
    // cos x = 1 - g ulps (ulp 2^-53 below 1) with g = x^2 2^52: g = m + 1/2 at x = sqrt(m + 1/2) 2^-26.
    for (int m : {0, 1, 3, 7})
        scan(cases, Cos, std::sqrt(m + 0.5) * 0x1p-26, 0, true, 2000, 2);
    // hypot(1, y) = 1 + g ulps (ulp 2^-52) with g = y^2 2^51: g = m + 1/2 at y = sqrt(m + 1/2) 2^-25.5.
    for (int m : {0, 2, 6})
        scan(cases, Hypot, 1.0, std::sqrt((m + 0.5) * 0x1p-51), false, 2000, 2);
    // pi/2 - x, pi/2 + x and pi - x for the x that put them on a midpoint.
    offsetFamily(cases, 2, false);
    offsetFamily(cases, 4, true);
    // hypot's exact midpoints: legs m^2 - n^2 and 2mn below 2^53, hypotenuse m^2 + n^2 odd, in [2^53, 2^54).
    {
        int found = 0;
        for (double n = 36000000; found < 4; n += 1) {
            double m = std::floor(n * (1 + std::sqrt(2.0)));
            if (std::fmod(m - n, 2.0) == 0)
                m += 1;
            const long double c = static_cast<long double>(m) * m + static_cast<long double>(n) * n;
            const double a = m * m - n * n, b = 2 * m * n; // exact while below 2^53
            if (c < 0x1p53L || c >= 0x1p54L || a >= 0x1p53 || b >= 0x1p53)
                continue;
            // Only the ties that round up to even show a misrounding division-free sqrt would make.
            cases.push_back({Hypot, a, b, distance(Hypot, a, b)});
            if (found % 2 == 1)
                cases.push_back({Hypot, std::ldexp(a, -1000), std::ldexp(b, -1000), distance(Hypot, a, b)});
            ++found;
        }
    }
    // The program's own: integer pairs up to 1000, atan2 and hypot, and sin and cos of those angles.
    {
        std::vector<Case> a2, h, s, c;
        for (int y = -1000; y <= 1000; y += 1)
            for (int x = -1000; x <= 1000; x += 1) {
                if ((x & 3) != 0 && (y & 7) != 0 && std::abs(x) > 40 && std::abs(y) > 40)
                    continue; // a thinned square keeps the run to a minute
                a2.push_back({Atan2, double(y), double(x), distance(Atan2, y, x)});
                h.push_back({Hypot, double(y), double(x), distance(Hypot, y, x)});
                const double t = std::atan2(y, x);
                s.push_back({Sin, t, 0, distance(Sin, t, 0)});
                c.push_back({Cos, t + 3.14159265359, 0, distance(Cos, t + 3.14159265359, 0)});
            }
        for (auto* v : {&a2, &h, &s, &c}) {
            std::sort(v->begin(), v->end(),
                      [](const Case& p, const Case& q) { return p.log2Distance < q.log2Distance; });
            cases.insert(cases.end(), v->begin(), v->begin() + 4);
        }
    }
    std::vector<Case> unique;
    for (const Case& k : cases)
        if (std::none_of(unique.begin(), unique.end(),
                         [&](const Case& u) { return u.fn == k.fn && u.a == k.a && u.b == k.b; }))
            unique.push_back(k);
    for (const Case& k : unique) {
        const std::string how = std::isinf(k.log2Distance)
            ? std::string("an exact midpoint")
            : "2^" + std::to_string(int(std::floor(k.log2Distance))) + " ulp from a midpoint";
        std::printf("    {%s, %a, %a}, // %s\n", kNames[k.fn], k.a, k.b, how.c_str());
    }
}
