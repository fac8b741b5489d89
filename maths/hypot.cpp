// hypot, correctly rounded for every pair of doubles.
//
// Integers below 2^26 have an exact sum of squares, and IEEE's sqrt of it is the answer. Otherwise:
// with a = max(|x|, |y|) and b = min: if b < a 2^-60 the result is a (the exact value exceeds a by less than
// 2^-120 a). Otherwise a and b are scaled by a power of two to a in [1, 2) (unless already moderate), the
// squares are exact double-doubles, their sum is rounded to a double-double (2^-104), and its square root
// is one Newton step from the correctly rounded sqrt of its leading part: relative error below 2^-100,
// bound used 2^-95. When the rounding test fails, the candidate is settled exactly: the sign of
// a^2 + b^2 - m^2 for the midpoints m beside it is the sign of a sum of eight exact doubles. Exact ties
// (a^2 + b^2 the square of a 54-bit number) go to even.
//
// Both subnormal: a = A 2^-1074 and b = B 2^-1074 with integers A, B < 2^52, and the result is
// sqrt(A^2 + B^2) rounded to an integer, times 2^-1074 (every result below 2^-1021 has that spacing).
#include "maths/crmath.h"
#include "maths/detail.h"

#include <limits>
#include <utility>

namespace crmath {

namespace detail {

namespace {

// The sign of s - (m + h)^2, s = sq1 + sq2 given as exact double-doubles, m + h exact in the terms below.
int compareSquare(DD sq1, DD sq2, double m, double h)
{
    const DD mm = twoProd(m, m);
    const double terms[8] = {sq1.hi, sq1.lo, sq2.hi, sq2.lo, -mm.hi, -mm.lo, -2.0 * m * h, -h * h};
    return signOfSum(terms, 8);
}

// Both arguments subnormal or zero: A, B integers below 2^52.
double subnormal(double a, double b)
{
    const double A = std::ldexp(a, 1074), B = std::ldexp(b, 1074);
    const DD sa = twoProd(A, A), sb = twoProd(B, B);
    double n = std::floor(std::sqrt(sa.hi + sb.hi) + 0.5);
    // (n +- 1/2)^2 = n^2 +- n + 1/4 is never an integer, so no ties.
    while (compareSquare(sa, sb, n, 0.5) > 0)
        n += 1.0;
    while (compareSquare(sa, sb, n, -0.5) < 0)
        n -= 1.0;
    return std::ldexp(n, -1074);
}

} // namespace

// The correctly rounded sqrt(a^2 + b^2) for a in [2^-300, 2^301), b >= a 2^-61: from the candidate z,
// step to the neighbour while a^2 + b^2 lies beyond the midpoint; a tie goes to the even one.
double hypotSettle(double a, double b, double z)
{
    const DD sa = twoProd(a, a), sb = twoProd(b, b);
    for (;;) {
        const double halfUp = 0.5 * gapAbove(z), halfDown = 0.5 * gapBelow(z);
        const int above = compareSquare(sa, sb, z, halfUp);
        if (above > 0 || (above == 0 && (std::bit_cast<uint64_t>(z) & 1u))) {
            z += 2.0 * halfUp;
            continue;
        }
        const int below = compareSquare(sa, sb, z, -halfDown);
        if (below < 0 || (below == 0 && (std::bit_cast<uint64_t>(z) & 1u))) {
            z -= 2.0 * halfDown;
            continue;
        }
        return z;
    }
}

DD hypotFast(double a, double b)
{
    const DD s = add(twoProd(a, a), twoProd(b, b));
    return sqrt(s);
}

} // namespace detail

double hypot(double x, double y)
{
    using namespace detail;
    const double ax = std::abs(x), ay = std::abs(y);
    // Integers below 2^26 (all the program's calls): the squares and their sum are integers below 2^53, so
    // exact, and IEEE's sqrt rounds that exact sum's root correctly. NaN fails the comparisons.
    if (ax < 0x1p26 && ay < 0x1p26 && ax == static_cast<double>(static_cast<int32_t>(ax)) &&
        ay == static_cast<double>(static_cast<int32_t>(ay)))
        return std::sqrt(ax * ax + ay * ay);
    if (std::isinf(x) || std::isinf(y))
        return std::numeric_limits<double>::infinity(); // even with a NaN beside it, as C has it
    if (std::isnan(x) || std::isnan(y))
        return x + y;
    double a = ax, b = ay;
    if (a < b)
        std::swap(a, b);
    if (b == 0)
        return a;
    if (a < std::numeric_limits<double>::min())
        return subnormal(a, b);
    int e = 0;
    if (!(a >= 0x1p-300 && a <= 0x1p300)) {
        e = std::ilogb(a);
        if (std::ilogb(b) < e - 60)
            return a;
        a = std::ldexp(a, -e);
        b = std::ldexp(b, -e);
    } else if (b < a * 0x1p-60) {
        return a;
    }
    const DD r = hypotFast(a, b);
    double z = r.hi;
    if (!roundsSurely(r, r.hi * kHypotRelErr))
        z = hypotSettle(a, b, r.hi);
    return e == 0 ? z : std::ldexp(z, e);
}

} // namespace crmath
