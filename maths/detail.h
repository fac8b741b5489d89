// The maths library's working parts: double-double arithmetic (Dekker's exact products, no fused
// multiply-add needed), a wide fixed point for the rare cases a double-double cannot decide, and the
// fast approximations with their error bounds. Exposed to the maths tests; the program uses crmath.h.
#pragma once

#include "maths/constants.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace crmath::detail {

// a + b = s + e exactly.
inline DD twoSum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    const double e = (a - (s - bb)) + (b - bb);
    return {s, e};
}

// a + b = s + e exactly, given |a| >= |b| (or a == 0).
inline DD fastTwoSum(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

// Veltkamp's split: a = hi + lo, each with at most 26 significant bits. Needs |a| < 2^995.
inline void split(double a, double& hi, double& lo)
{
    const double c = 134217729.0 * a; // 2^27 + 1
    hi = c - (c - a);
    lo = a - hi;
}

// a * b = p + e exactly (Dekker), unless the partial products underflow.
inline DD twoProd(double a, double b)
{
    double ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    const double p = a * b;
    const double e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
    return {p, e};
}

inline DD neg(DD a)
{
    return {-a.hi, -a.lo};
}

// Relative error below 2^-104 (both terms' rounding errors are carried).
inline DD add(DD a, DD b)
{
    DD s = twoSum(a.hi, b.hi);
    const DD t = twoSum(a.lo, b.lo);
    s.lo += t.hi;
    s = fastTwoSum(s.hi, s.lo);
    s.lo += t.lo;
    return fastTwoSum(s.hi, s.lo);
}

inline DD add(DD a, double b)
{
    DD s = twoSum(a.hi, b);
    s.lo += a.lo;
    return fastTwoSum(s.hi, s.lo);
}

inline DD sub(DD a, DD b)
{
    return add(a, neg(b));
}

// Relative error below 2^-102.
inline DD mul(DD a, DD b)
{
    DD p = twoProd(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return fastTwoSum(p.hi, p.lo);
}

inline DD mul(DD a, double b)
{
    DD p = twoProd(a.hi, b);
    p.lo += a.lo * b;
    return fastTwoSum(p.hi, p.lo);
}

// Three quotient digits: relative error below 2^-103.
inline DD div(DD a, DD b)
{
    const double q1 = a.hi / b.hi;
    DD r = sub(a, mul(b, q1));
    const double q2 = r.hi / b.hi;
    r = sub(r, mul(b, q2));
    const double q3 = r.hi / b.hi;
    return add(fastTwoSum(q1, q2), q3);
}

// The square root of a positive double-double: one Newton step from the correctly rounded sqrt of hi.
inline DD sqrt(DD a)
{
    const double z = std::sqrt(a.hi);
    const DD zz = twoProd(z, z);
    const double r = ((a.hi - zz.hi) - zz.lo) + a.lo; // a.hi - zz.hi is exact (Sterbenz)
    return fastTwoSum(z, r / (2.0 * z));
}

// The gaps from a positive normal double to its neighbours.
inline double gapAbove(double a)
{
    return std::bit_cast<double>(std::bit_cast<uint64_t>(a) + 1) - a;
}
inline double gapBelow(double a)
{
    return a - std::bit_cast<double>(std::bit_cast<uint64_t>(a) - 1);
}

// Ziv's rounding test. y = hi + lo (hi = fl(hi + lo), |hi| a normal number) is within err of the exact value.
// True when every number within err of y rounds to hi, which is then the correctly rounded result.
inline bool roundsSurely(DD y, double err)
{
    const double a = std::abs(y.hi);
    const double l = y.hi < 0 ? -y.lo : y.lo; // the tail, positive away from zero
    const double half = 0.5 * (l >= 0 ? gapAbove(a) : gapBelow(a));
    const double al = std::abs(l);
    if (al < 0.5 * half)
        return err < 0.25 * half;
    return half - al > err; // exact: al is within a factor of two of half
}

// The sign of the exact sum of n doubles (n <= 16), by growing a nonoverlapping expansion (Shewchuk):
// the expansion's largest component carries the sign. Needs no overflow and no underflow in the sums.
inline int signOfSum(const double* t, int n)
{
    double e[16];
    int m = 0;
    for (int i = 0; i < n; ++i) {
        double q = t[i];
        int k = 0;
        for (int j = 0; j < m; ++j) {
            const DD s = twoSum(q, e[j]);
            if (s.lo != 0)
                e[k++] = s.lo;
            q = s.hi;
        }
        if (q != 0)
            e[k++] = q;
        m = k;
    }
    return m == 0 ? 0 : (e[m - 1] > 0 ? 1 : -1);
}

// A nonnegative number in the wide fixed point: sum of w[i] * 2^(-32 i), so below 2^32 with 416 fraction bits.
struct Wide {
    uint32_t w[kWideWords] = {};
};

Wide wideFrom(const uint32_t (&words)[kWideWords]);
Wide wideFromDouble(double x); // 0 <= x < 2^32; bits below 2^-416 are dropped
Wide wideFromPower(int e); // 2^e, e in [-416, 31]
int compare(const Wide& a, const Wide& b);
Wide add(const Wide& a, const Wide& b);
Wide sub(const Wide& a, const Wide& b); // a >= b
Wide mul(const Wide& a, const Wide& b); // truncated: below the exact product by less than 2^-414
Wide divSmall(const Wide& a, uint32_t d); // truncated
DD toDD(const Wide& a); // truncated to 106 bits
bool roundWide(const Wide& a, const Wide& err, double& out); // Ziv's test at the wide precision

// sin and cos of r in [0, 1], each within 2^-404.
void sinCosWide(const Wide& r, Wide& s, Wide& c);

// x = |x| > 0 finite, reduced: x = (4m + quadrant) pi/2 + (negative ? -r : r), 0 <= r <= pi/4, r within 2^-410.
void reduceWide(double x, int& quadrant, bool& negative, Wide& r);

// The quick first steps, mostly in plain doubles: their error bounds are relative (plus, for sin and cos, the
// reduction's absolute error). sinCosQuick takes 2^-27 <= |x| < 2^20; atan2Quick takes what atan2Fast takes
// with both arguments' magnitudes in [2^-500, 2^500] (or y zero).
constexpr double kQuickRelErr = 0x1p-66;
constexpr double kQuickAbsErr = 0x1p-99;
DD sinQuick(double x);
DD cosQuick(double x);
DD atan2Quick(double y, double x);

// The fast approximations, each with its error bound (see the .cpp files); exposed for the tests.
constexpr double kSinCosRelErr = 0x1p-87; // relative error of sin/cos in double-double, before the absolute part
constexpr double kSinCosAbsErr = 0x1p-135;
constexpr double kAtanRelErr = 0x1p-87;
constexpr double kHypotRelErr = 0x1p-95;
DD sinFast(double x); // |x| >= 2^-27
DD cosFast(double x);
DD atan2Fast(double y, double x); // finite, y and x not both zero, not the tiny-quotient case
DD hypotFast(double x, double y); // finite, 2^-300 <= max(|x|,|y|) <= 2^300, min >= max * 2^-60

// The slow paths on their own, what the functions fall back on when the rounding test fails.
double sinCosSlow(double x, bool wantCos); // |x| >= 2^-27, finite
double atan2Slow(double y, double x); // finite, not both zero, not the tiny-quotient case
double hypotSettle(double a, double b, double z); // a >= b as hypotFast takes them; z within an ulp or two

} // namespace crmath::detail
