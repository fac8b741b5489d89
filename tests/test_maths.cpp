// The maths library against MPFR: every result must be the exact value rounded to nearest (bit for bit,
// signed zeros and NaN included), over the integer pairs the walls produce, the angles they give, the
// neighbourhoods of multiples of pi/4, the whole double range, and cases found to lie a hair from a
// rounding midpoint. Under the sanitizers (VELLOMAR_MATHS_QUICK) the counts shrink.
#include "maths/crmath.h"
#include "maths/detail.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

#ifdef VELLOMAR_MATHS_QUICK
constexpr int kScale = 8; // stride and divisor for the sanitizer builds
#else
constexpr int kScale = 1;
#endif

enum class Fn { Atan2, Sin, Cos, Hypot };

const char* name(Fn fn)
{
    switch (fn) {
    case Fn::Atan2:
        return "atan2";
    case Fn::Sin:
        return "sin";
    case Fn::Cos:
        return "cos";
    default:
        return "hypot";
    }
}

// MPFR's value rounded to nearest into a double: 53 bits, the double's exponent range and its subnormals.
double reference(Fn fn, double a, double b)
{
    struct Numbers {
        mpfr_t x, y, r;
        Numbers()
        {
            mpfr_set_emin(-1073);
            mpfr_set_emax(1024);
            mpfr_inits2(53, x, y, r, static_cast<mpfr_ptr>(nullptr));
        }
        ~Numbers() { mpfr_clears(x, y, r, static_cast<mpfr_ptr>(nullptr)); }
    };
    static Numbers n;
    mpfr_set_d(n.x, a, MPFR_RNDN);
    mpfr_set_d(n.y, b, MPFR_RNDN);
    int t = 0;
    switch (fn) {
    case Fn::Atan2:
        t = mpfr_atan2(n.r, n.x, n.y, MPFR_RNDN);
        break;
    case Fn::Sin:
        t = mpfr_sin(n.r, n.x, MPFR_RNDN);
        break;
    case Fn::Cos:
        t = mpfr_cos(n.r, n.x, MPFR_RNDN);
        break;
    case Fn::Hypot:
        t = mpfr_hypot(n.r, n.x, n.y, MPFR_RNDN);
        break;
    }
    mpfr_subnormalize(n.r, t, MPFR_RNDN);
    return mpfr_get_d(n.r, MPFR_RNDN);
}

double ours(Fn fn, double a, double b)
{
    switch (fn) {
    case Fn::Atan2:
        return crmath::atan2(a, b);
    case Fn::Sin:
        return crmath::sin(a);
    case Fn::Cos:
        return crmath::cos(a);
    default:
        return crmath::hypot(a, b);
    }
}

bool sameDouble(double p, double q)
{
    return std::bit_cast<uint64_t>(p) == std::bit_cast<uint64_t>(q) || (std::isnan(p) && std::isnan(q));
}

// Counts the inputs checked and keeps the first few that differ, for one message at the end.
class Tally {
public:
    // Our result against MPFR's.
    void check(Fn fn, double a, double b = 0.0) { expect(fn, a, b, reference(fn, a, b)); }

    // Our result against a value known to be the correct one (by an identity with a checked input).
    void expect(Fn fn, double a, double b, double want)
    {
        ++count_;
        const double got = ours(fn, a, b);
        if (sameDouble(got, want))
            return;
        ++misses_;
        if (misses_ <= 10) {
            std::ostringstream s;
            s << std::hexfloat << name(fn) << "(" << a;
            if (fn == Fn::Atan2 || fn == Fn::Hypot)
                s << ", " << b;
            s << ") = " << got << ", correct " << want << "\n";
            first_ += s.str();
        }
    }

    long count() const { return count_; }
    long misses() const { return misses_; }
    const std::string& first() const { return first_; }

private:
    long count_ = 0;
    long misses_ = 0;
    std::string first_;
};

#define EXPECT_NO_MISSES(tally, atLeast)                                                                               \
    do {                                                                                                               \
        EXPECT_EQ((tally).misses(), 0) << (tally).first();                                                             \
        EXPECT_GE((tally).count(), (atLeast) / kScale);                                                                \
        RecordProperty("inputs", std::to_string((tally).count()));                                                     \
    } while (0)

constexpr double kPiPlus = 3.14159265359; // the program adds this to an angle before its sin and cos

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kMin = std::numeric_limits<double>::denorm_min();
const double kMinNormal = std::numeric_limits<double>::min();
const double kMax = std::numeric_limits<double>::max();

TEST(Maths, SpecialValuesAsC)
{
    // Signed zeros, infinities, NaN and the extremes, in every combination for the two-argument functions.
    const double values[] = {0.0, -0.0, kInf, -kInf, kNaN, -kNaN, 1.0, -1.0, kMin, -kMin, kMinNormal, kMax, -kMax, 3.0};
    Tally tally;
    for (double a : values) {
        tally.check(Fn::Sin, a);
        tally.check(Fn::Cos, a);
        for (double b : values) {
            tally.check(Fn::Atan2, a, b);
            tally.check(Fn::Hypot, a, b);
        }
    }
    EXPECT_NO_MISSES(tally, 400);
    // What C99's annex F names, spelt out: these must hold whatever the reference does.
    EXPECT_TRUE(std::signbit(crmath::atan2(-0.0, 0.0)));
    EXPECT_EQ(crmath::atan2(0.0, -0.0), crmath::atan2(1e-300, -1.0));
    EXPECT_EQ(crmath::atan2(-0.0, -0.0), -crmath::atan2(0.0, -0.0));
    EXPECT_EQ(crmath::hypot(kInf, kNaN), kInf);
    EXPECT_EQ(crmath::hypot(kNaN, -kInf), kInf);
    EXPECT_TRUE(std::isnan(crmath::sin(kInf)));
    EXPECT_TRUE(std::isnan(crmath::cos(-kInf)));
    EXPECT_TRUE(std::signbit(crmath::sin(-0.0)));
}

// Every pair with |x|, |y| <= 1000. atan2(ky, kx) = atan2(y, x) and atan2(-y, x) = -atan2(y, x) exactly, so
// MPFR is asked only for coprime pairs with y >= 0 and the rest must equal those; hypot is symmetric in
// sign and order, so MPFR is asked for 0 <= y <= x.
TEST(Maths, Atan2OnEveryIntegerPairInTheSquare)
{
    const int side = 1000 / kScale;
    Tally tally;
    for (int y = 0; y <= side; ++y)
        for (int x = -side; x <= side; ++x) {
            if (x == 0 && y == 0)
                continue;
            const int g = std::gcd(x < 0 ? -x : x, y);
            if (g != 1)
                continue;
            const double want = reference(Fn::Atan2, y, x);
            for (int k = 1; k * std::max(std::abs(x), y) <= side; ++k) {
                tally.expect(Fn::Atan2, double(k * y), double(k * x), want);
                if (y != 0)
                    tally.expect(Fn::Atan2, double(-k * y), double(k * x), -want);
            }
        }
    EXPECT_NO_MISSES(tally, 4000000L / kScale);
}

TEST(Maths, HypotOnEveryIntegerPairInTheSquare)
{
    const int side = 1000 / kScale;
    Tally tally;
    for (int x = 0; x <= side; ++x)
        for (int y = 0; y <= x; ++y) {
            const double want = reference(Fn::Hypot, y, x);
            for (int sy : {1, -1})
                for (int sx : {1, -1}) {
                    tally.expect(Fn::Hypot, double(sy * y), double(sx * x), want);
                    tally.expect(Fn::Hypot, double(sx * x), double(sy * y), want);
                }
        }
    EXPECT_NO_MISSES(tally, 4000000L / kScale);
}

// hypot takes sqrt of the exact sum of squares for integers below 2^26: at that edge (sums just below 2^53 and
// just past it, where sqrt of the rounded sum can misround), with one argument a hair from an integer, and at
// random below and above it.
TEST(Maths, HypotAtTheEdgeOfTheExactIntegerStep)
{
    const double edge = 0x1p26;
    const double near[] = {edge - 1,
                           edge,
                           edge + 1,
                           edge - 2,
                           edge + 2,
                           edge - 0.5,
                           edge + 0.5,
                           edge - 0.25,
                           0x1p25 + 0.5,
                           94906265,
                           94906266,
                           67108863.75,
                           std::nextafter(edge, 0.0),
                           3.0 + 0x1p-40,
                           std::nextafter(1.0, 2.0),
                           0.5,
                           1.0,
                           0.0,
                           2.0,
                           46341,
                           47453132};
    Tally tally;
    for (double a : near)
        for (double b : near) {
            tally.check(Fn::Hypot, a, b);
            tally.check(Fn::Hypot, -a, b);
        }
    std::mt19937_64 random(2026);
    std::uniform_int_distribution<int64_t> inside(0x1000000, 0x3ffffff), across(0x3fffff0, 0x4000010);
    for (int i = 0; i < 400000 / kScale; ++i) {
        auto& pick = i % 4 == 0 ? across : inside;
        const double a = double(pick(random)), b = double(i % 3 == 0 ? pick(random) : int64_t(random() % 4096));
        tally.check(Fn::Hypot, a, b);
        tally.check(Fn::Hypot, b + 0.5, a);
    }
    EXPECT_NO_MISSES(tally, 800000L);
}

// sin and cos of the angles atan2 gives on integer pairs, and of those angles plus 3.14159265359.
TEST(Maths, SinCosOfTheAnglesOfIntegerPairs)
{
    const int side = 400 / kScale;
    Tally tally;
    for (int y = -side; y <= side; ++y)
        for (int x = -side; x <= side; ++x) {
            if (std::gcd(std::abs(x), std::abs(y)) != 1)
                continue; // the same angle as a coprime pair
            const double t = crmath::atan2(y, x);
            for (double a : {t, t + kPiPlus}) {
                tally.check(Fn::Sin, a);
                tally.check(Fn::Cos, a);
            }
        }
    EXPECT_NO_MISSES(tally, 1500000L / kScale);
}

TEST(Maths, RandomIntegerPairsUpTo70000AndTheirAngles)
{
    std::mt19937_64 random(20240607);
    std::uniform_int_distribution<int> coordinate(-70000, 70000);
    Tally tally;
    for (int i = 0; i < 150000 / kScale; ++i) {
        const double y = coordinate(random), x = coordinate(random);
        tally.check(Fn::Atan2, y, x);
        tally.check(Fn::Hypot, y, x);
        const double t = crmath::atan2(y, x);
        for (double a : {t, t + kPiPlus}) {
            tally.check(Fn::Sin, a);
            tally.check(Fn::Cos, a);
        }
    }
    EXPECT_NO_MISSES(tally, 900000L / kScale);
}

// The doubles nearest k pi/4 and their neighbours, up to k = 2^17 and for scattered k up to 2^60: where the
// reduction cancels most.
TEST(Maths, SinCosNearMultiplesOfQuarterPi)
{
    mpfr_t q, m;
    mpfr_inits2(300, q, m, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_pi(q, MPFR_RNDN);
    mpfr_div_2ui(q, q, 2, MPFR_RNDN);
    std::vector<double> ks;
    for (int k = 1; k <= (1 << 17) / kScale; ++k)
        ks.push_back(k);
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000 / kScale; ++i)
        ks.push_back(std::ldexp(double(random() >> 11), -int(random() % 50)) + 1);
    Tally tally;
    for (double k : ks) {
        mpfr_mul_d(m, q, std::floor(k), MPFR_RNDN);
        const double x = mpfr_get_d(m, MPFR_RNDN);
        double v = std::nextafter(std::nextafter(x, 0.0), 0.0);
        for (int j = 0; j < 5; ++j, v = std::nextafter(v, kInf)) {
            tally.check(Fn::Sin, v);
            tally.check(Fn::Cos, -v);
        }
    }
    mpfr_clears(q, m, static_cast<mpfr_ptr>(nullptr));
    EXPECT_NO_MISSES(tally, 1500000L / kScale);
}

// Arguments drawn from every binade, huge, tiny and subnormal ones included.
TEST(Maths, WholeDoubleRange)
{
    std::mt19937_64 random(11);
    auto anyFinite = [&] {
        for (;;) {
            const double v = std::bit_cast<double>(random());
            if (std::isfinite(v))
                return v;
        }
    };
    Tally tally;
    for (int i = 0; i < 150000 / kScale; ++i) {
        const double a = anyFinite();
        double b = anyFinite();
        int exponent;
        switch (i % 4) {
        case 1: // b close to a in exponent: the usual case of two coordinates
            b = std::ldexp(std::frexp(b, &exponent), std::ilogb(a) - int(random() % 70));
            break;
        case 2: // both subnormal
            b = std::bit_cast<double>(random() >> 12) * ((random() & 1) ? 1 : -1);
            break;
        default:
            break;
        }
        const double c = i % 4 == 2 ? std::bit_cast<double>(random() >> (12 + random() % 52)) : a;
        tally.check(Fn::Atan2, c, b);
        tally.check(Fn::Atan2, b, c);
        tally.check(Fn::Hypot, c, b);
        tally.check(Fn::Sin, a);
        tally.check(Fn::Cos, b);
        if (a != 0)
            tally.check(Fn::Sin, std::ldexp(a, -std::ilogb(a) - int(random() % 40))); // below 2: the program's range
    }
    EXPECT_NO_MISSES(tally, 900000L / kScale);
}

// Found by maths/tools/find_hard_cases.cpp: each lies within the stated distance of a rounding midpoint, so
// the fast paths cannot decide them and the exact or wide paths must.
struct HardCase {
    Fn fn;
    double a, b;
};
const HardCase kHardCases[] = {
#include "tests/maths_hard_cases.inc"
};

TEST(Maths, HardToRoundCases)
{
    Tally tally;
    int undecided = 0;
    for (const HardCase& h : kHardCases) {
        // Each sign and order the function allows, all of the same difficulty.
        switch (h.fn) {
        case Fn::Sin:
            tally.check(Fn::Sin, h.a);
            tally.check(Fn::Sin, -h.a);
            break;
        case Fn::Cos:
            tally.check(Fn::Cos, h.a);
            tally.check(Fn::Cos, -h.a);
            break;
        case Fn::Atan2:
            tally.check(Fn::Atan2, h.a, h.b);
            tally.check(Fn::Atan2, -h.a, h.b);
            break;
        case Fn::Hypot:
            tally.check(Fn::Hypot, h.a, h.b);
            tally.check(Fn::Hypot, -h.b, h.a);
            break;
        }
        // Does the fast path leave this one to the slow path?
        using namespace crmath::detail;
        DD y{};
        double err = 0;
        switch (h.fn) {
        case Fn::Sin:
            y = sinFast(h.a);
            err = std::abs(y.hi) * kSinCosRelErr + kSinCosAbsErr;
            break;
        case Fn::Cos:
            y = cosFast(h.a);
            err = std::abs(y.hi) * kSinCosRelErr + kSinCosAbsErr;
            break;
        case Fn::Atan2:
            y = atan2Fast(h.a, h.b);
            err = std::abs(y.hi) * kAtanRelErr;
            break;
        case Fn::Hypot: {
            const double a = std::max(std::abs(h.a), std::abs(h.b)), b = std::min(std::abs(h.a), std::abs(h.b));
            const int e = std::ilogb(a);
            y = hypotFast(std::ldexp(a, -e), std::ldexp(b, -e));
            err = y.hi * kHypotRelErr;
            break;
        }
        }
        undecided += !roundsSurely(y, err);
    }
    EXPECT_NO_MISSES(tally, 2 * static_cast<long>(std::size(kHardCases)));
    // The table is only worth having if it drives the slow paths.
    EXPECT_GE(undecided, static_cast<int>(std::size(kHardCases)) / 2);
}

// The slow paths decide only what the fast paths leave open, which random inputs almost never reach; run
// them on their own. The exact hypot step must also walk a candidate an ulp or two off back to the right
// double, and take exact ties to even.
TEST(Maths, SlowPathsOnTheirOwn)
{
    using namespace crmath::detail;
    std::mt19937_64 random(5);
    std::uniform_int_distribution<int> coordinate(-70000, 70000);
    int misses = 0;
    long count = 0;
    std::string first;
    auto expectSame = [&](const char* what, double a, double b, double got, double want) {
        ++count;
        if (sameDouble(got, want))
            return;
        if (++misses <= 10) {
            std::ostringstream m;
            m << std::hexfloat << what << " " << a << " " << b << ": " << got << ", correct " << want << "\n";
            first += m.str();
        }
    };
    for (int i = 0; i < 3000 / kScale; ++i) {
        // Angles and arguments of every size the reduction handles: the program's, moderate and huge.
        const double x =
            std::ldexp(std::uniform_real_distribution<double>(-1.0, 1.0)(random), int(random() % 1049) - 26);
        if (std::abs(x) >= 0x1p-27) {
            expectSame("sin", x, 0, sinCosSlow(x, false), reference(Fn::Sin, x, 0));
            expectSame("cos", x, 0, sinCosSlow(x, true), reference(Fn::Cos, x, 0));
        }
        const double y = coordinate(random), z = coordinate(random);
        if (y != 0 || z != 0)
            expectSame("atan2", y, z, atan2Slow(y, z), reference(Fn::Atan2, y, z));
        const double p = std::ldexp(double(random() >> 11), -int(random() % 60)),
                     q = std::ldexp(double(random() >> 11), -52);
        expectSame("atan2", p, -q, atan2Slow(p, -q), reference(Fn::Atan2, p, -q));
        // hypot from a candidate moved up to two doubles away.
        const double a = std::max(std::abs(y), std::abs(z)), b = std::min(std::abs(y), std::abs(z));
        if (b >= a * 0x1p-60 && a > 0) {
            const double want = reference(Fn::Hypot, a, b);
            double start = want;
            for (int k = int(random() % 5) - 2; k != 0; k += k > 0 ? -1 : 1)
                start = std::nextafter(start, k > 0 ? kInf : 0.0);
            expectSame("hypot", a, b, hypotSettle(a, b, start), want);
        }
    }
    for (const HardCase& h : kHardCases) {
        switch (h.fn) {
        case Fn::Sin:
            expectSame("sin", h.a, 0, sinCosSlow(h.a, false), reference(Fn::Sin, h.a, 0));
            break;
        case Fn::Cos:
            expectSame("cos", h.a, 0, sinCosSlow(h.a, true), reference(Fn::Cos, h.a, 0));
            break;
        case Fn::Atan2:
            expectSame("atan2", h.a, h.b, atan2Slow(h.a, h.b), reference(Fn::Atan2, h.a, h.b));
            break;
        case Fn::Hypot: {
            const double a = std::max(std::abs(h.a), std::abs(h.b)), b = std::min(std::abs(h.a), std::abs(h.b));
            const int e = std::ilogb(a);
            const double want = reference(Fn::Hypot, std::ldexp(a, -e), std::ldexp(b, -e));
            for (double start : {std::nextafter(want, 0.0), want, std::nextafter(want, kInf)})
                expectSame("hypot", a, b, hypotSettle(std::ldexp(a, -e), std::ldexp(b, -e), start), want);
            break;
        }
        }
    }
    EXPECT_EQ(misses, 0) << first;
    EXPECT_GE(count, 9000 / kScale);
}

// The fast paths' error bounds are what makes their results proven; measure the actual error of each
// against MPFR at 200 bits and require it well inside the bound.
TEST(Maths, FastPathsStayWithinTheirErrorBounds)
{
    using namespace crmath::detail;
    mpfr_t x, y, r, approx;
    mpfr_inits2(200, x, y, r, approx, static_cast<mpfr_ptr>(nullptr));
    double worst[4] = {}, worstQuick[3] = {};
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int i = 0; i < 40000 / kScale; ++i) {
        const double a = std::ldexp(unit(random), int(random() % 24) - 12);
        const double b = std::ldexp(unit(random), int(random() % 24) - 12);
        for (int f = 0; f < 4; ++f) {
            mpfr_set_d(x, a, MPFR_RNDN);
            mpfr_set_d(y, b, MPFR_RNDN);
            DD v{};
            if (f == 0) {
                mpfr_atan2(r, x, y, MPFR_RNDN);
                v = atan2Fast(std::abs(a), b);
                mpfr_abs(r, r, MPFR_RNDN);
            } else if (f == 1) {
                mpfr_sin(r, x, MPFR_RNDN);
                v = sinFast(a);
            } else if (f == 2) {
                mpfr_cos(r, x, MPFR_RNDN);
                v = cosFast(a);
            } else {
                const double p = std::max(std::abs(a), std::abs(b)), q = std::min(std::abs(a), std::abs(b));
                if (q < p * 0x1p-60)
                    continue;
                mpfr_hypot(r, x, y, MPFR_RNDN);
                v = hypotFast(p, q);
            }
            if (std::abs(a) < 0x1p-26 && f != 0 && f != 3)
                continue;
            auto relativeError = [&](DD w) {
                mpfr_set_d(approx, w.hi, MPFR_RNDN);
                mpfr_add_d(approx, approx, w.lo, MPFR_RNDN);
                mpfr_sub(approx, approx, r, MPFR_RNDN);
                mpfr_div(approx, approx, r, MPFR_RNDN);
                return std::abs(mpfr_get_d(approx, MPFR_RNDN));
            };
            worst[f] = std::max(worst[f], relativeError(v));
            if (f < 3) {
                // The quick steps: sin and cos below 2^20, atan2 in the moderate range these arguments lie in.
                const DD quick = f == 0 ? atan2Quick(std::abs(a), b) : f == 1 ? sinQuick(a) : cosQuick(a);
                worstQuick[f] = std::max(worstQuick[f], relativeError(quick));
            }
        }
    }
    mpfr_clears(x, y, r, approx, static_cast<mpfr_ptr>(nullptr));
    // A margin of 2^6 below each bound: an error creeping towards the bound fails here before it misrounds.
    EXPECT_LT(worst[0], kAtanRelErr * 0x1p-6) << std::log2(worst[0]);
    EXPECT_LT(worst[1], kSinCosRelErr * 0x1p-6) << std::log2(worst[1]);
    EXPECT_LT(worst[2], kSinCosRelErr * 0x1p-6) << std::log2(worst[2]);
    EXPECT_LT(worst[3], kHypotRelErr * 0x1p-3) << std::log2(worst[3]);
    for (double w : worstQuick)
        EXPECT_LT(w, kQuickRelErr * 0x1p-3) << std::log2(w);
    EXPECT_GT(worst[1], 0.0); // the measurement measured something
    const char* names[4] = {"atan2", "sin", "cos", "hypot"};
    for (int f = 0; f < 4; ++f)
        RecordProperty(std::string("log2_worst_error_") + names[f], std::to_string(std::log2(worst[f])));
    for (int f = 0; f < 3; ++f)
        RecordProperty(std::string("log2_worst_quick_error_") + names[f], std::to_string(std::log2(worstQuick[f])));
}

} // namespace
