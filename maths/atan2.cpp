// atan2, correctly rounded for every pair of doubles.
//
// With n = min(|y|, |x|) and d = max(|y|, |x|), atan2 is one of atan(n/d), pi/2 -+ atan(n/d), pi - atan(n/d),
// with atan(n/d) in [0, pi/4], so the sum never cancels more than a factor of two.
//
// Three steps, each tried only when the one before cannot decide the rounding: a quick one mostly in
// doubles (error bound 2^-66), the double-double one, and the wide fixed point.
//
// Double-double step: t = n/d in double-double (the remainder n - q d is exact), then t = c + the rest with
// c = j/256 from a table of atan c, and atan t = atan c + atan u, u = (t - c)/(1 + t c), |u| <= 2^-9, by the
// Taylor series of atan u to u^13 (the next term is below 2^-130 of u). Fifteen or so double-double
// roundings of at most 2^-102 each keep the relative error below 2^-95; the bound used is 2^-87, and the
// maths tests measure the actual error against it.
//
// Tiny quotients: when atan2 is atan(n/d) with n/d < 2^-55, atan(n/d) = n/d - (n/d)^3/3 + ... lies so close
// below n/d that it rounds as n/d does, except that an exact tie goes down; n/d is a ratio of two 53-bit
// integers, so it is either exactly a tie or at least 2^-106 of itself away from one.
//
// Slow path (the rounding test fails about once in 2^35): two Newton steps in the wide fixed point,
// phi += asin((n cos phi - d sin phi)/hypot(n, d)), each squaring the error from 2^-87 to below 2^-280.
#include "maths/crmath.h"
#include "maths/detail.h"

#include <limits>
#include <utility>

namespace crmath {

namespace detail {

namespace {

// atan t for a double-double 0 <= t <= 1.
DD atanSmall(DD t)
{
    const int j = static_cast<int>(t.hi * 256.0 + 0.5);
    const double c = j / 256.0;
    const DD num = twoSum(t.hi - c, t.lo); // t.hi - c is exact
    const DD den = add(mul(t, c), 1.0);
    const DD u = div(num, den);
    const DD z = mul(u, u);
    const double zh = z.hi;
    // atan u = u + u z (-1/3 + z (1/5 + z (-1/7 + z (1/9 + z (-1/11 + z / 13))))), Taylor coefficients.
    const double tail = -1.0 / 7.0 + zh * (1.0 / 9.0 + zh * (-1.0 / 11.0 + zh * (1.0 / 13.0)));
    const DD inner = add(neg(kThird), mul(z, add(kFifth, zh * tail)));
    const DD atanU = add(u, mul(mul(u, z), inner));
    return add(kAtanTable[j], atanU);
}

// The quick step, in doubles but for three exact products: t = q + tl exactly as before, then
// u = (t - c)/(1 + t c) as u0 + ul with the residual of u0 computed exactly (u within 2^-100), and
// atan u = u0 + ul + u0 z (-1/3 + z/5 - z^2/7 + z^3/9) in doubles (cut-off and roundings below 2^-80 of u).
// Needs both magnitudes within [2^-500, 2^500] (or n zero) so that the exact products are exact.
DD atanQuick(double n, double d)
{
    const double q = n / d;
    const DD p = twoProd(q, d);
    const double tl = ((n - p.hi) - p.lo) / d;
    const int j = static_cast<int>(q * 256.0 + 0.5);
    const double c = j / 256.0;
    const double num = q - c; // exact; the numerator is num + tl
    const DD qc = twoProd(q, c);
    const DD den1 = fastTwoSum(1.0, qc.hi);
    const double dh = den1.hi, dl = den1.lo + qc.lo + tl * c; // the denominator 1 + t c = dh + dl
    const double u0 = (num + tl) / dh;
    const DD pu = twoProd(u0, dh);
    const double ul = (((num - pu.hi) - pu.lo) + tl - u0 * dl) / dh;
    const double z = u0 * u0;
    const double poly = u0 * z * (-1.0 / 3.0 + z * (1.0 / 5.0 + z * (-1.0 / 7.0 + z * (1.0 / 9.0))));
    const DD a = kAtanTable[j];
    const DD s = fastTwoSum(a.hi, u0); // atan(j/256) > 2^-9 >= |u0| unless j is 0
    return fastTwoSum(s.hi, s.lo + a.lo + ul + poly);
}

// offset +- phi for the four forms, offset in double-double, with one rounding of the tails.
DD assembleQuick(DD phi, bool swapped, bool xNegative)
{
    if (!swapped && !xNegative)
        return phi;
    const DD offset = swapped ? kHalfPi : kPi;
    const double sign = (swapped && xNegative) ? 1.0 : -1.0;
    const DD s = twoSum(offset.hi, sign * phi.hi);
    return fastTwoSum(s.hi, s.lo + offset.lo + sign * phi.lo);
}

// The quotient n/d in double-double; needs the products q d free of overflow and underflow to be exact.
DD quotient(double n, double d)
{
    const double q = n / d;
    const DD p = twoProd(q, d);
    const double rem = (n - p.hi) - p.lo;
    return {q, rem / d};
}

// Which of the four forms: offset 0, pi/2 - phi, pi - phi, pi/2 + phi.
DD assemble(DD phi, bool swapped, bool xNegative)
{
    if (!swapped)
        return xNegative ? sub(kPi, phi) : phi;
    return xNegative ? add(kHalfPi, phi) : sub(kHalfPi, phi);
}

// |y| and |x| scaled by the same power of two so that the larger lies in [1, 2).
void scalePair(double& n, double& d)
{
    const int e = std::ilogb(d);
    n = std::ldexp(n, -e);
    d = std::ldexp(d, -e);
}

double slowPath(double n, double d, DD phi0, bool swapped, bool xNegative)
{
    scalePair(n, d);
    const Wide wn = wideFromDouble(n), wd = wideFromDouble(d);
    const DD rho = sqrt(add(twoProd(n, n), twoProd(d, d)));
    Wide phi = wideFromDouble(phi0.hi);
    phi = phi0.lo >= 0 ? add(phi, wideFromDouble(phi0.lo)) : sub(phi, wideFromDouble(-phi0.lo));
    for (int step = 0; step < 2; ++step) {
        Wide s, c;
        sinCosWide(phi, s, c);
        // sin(atan2(n, d) - phi) = (n cos phi - d sin phi) / rho; the arcsine adds under 2^-250 of it.
        const Wide a = mul(wn, c), b = mul(wd, s);
        const bool up = compare(a, b) >= 0;
        const DD delta = div(toDD(up ? sub(a, b) : sub(b, a)), rho); // its size; delta.lo may be negative
        Wide mag = wideFromDouble(delta.hi);
        mag = delta.lo >= 0 ? add(mag, wideFromDouble(delta.lo)) : sub(mag, wideFromDouble(-delta.lo));
        phi = up ? add(phi, mag) : sub(phi, mag);
    }
    Wide theta = phi;
    if (swapped)
        theta = xNegative ? add(wideFrom(kHalfPiWide), phi) : sub(wideFrom(kHalfPiWide), phi);
    else if (xNegative)
        theta = sub(wideFrom(kPiWide), phi);
    double out;
    roundWide(theta, wideFromPower(-280), out); // undecided here is not known to happen for any pair
    return out;
}

// atan(n/d) rounded, for 0 < n/d < 2^-55 and an exact tie rounded down (the arctangent lies just below).
double tinyQuotient(double n, double d)
{
    int en, ed;
    const double mn = std::frexp(n, &en), md = std::frexp(d, &ed);
    const double q = mn / md; // in (1/2, 2)
    const DD p = twoProd(q, md);
    const double rem = (mn - p.hi) - p.lo; // exact: the remainder of a rounded quotient is a double
    const int k = en - ed;
    if (std::ilogb(q) + k >= -1022) {
        // A normal result: q 2^k. If mn/md was a tie that went up, take the double below.
        const double below = q - gapBelow(q);
        if (rem < 0 && rem == -0.5 * gapBelow(q) * md)
            return std::ldexp(below, k);
        return std::ldexp(q, k);
    }
    // A subnormal result: round mn/md 2^(1074 + k) to an integer. q carries that ratio to well under
    // half of the integer's unit; rem settles a q that lands on a half.
    const double y = std::ldexp(q, 1074 + k);
    const double whole = std::floor(y);
    const double frac = y - whole;
    const bool up = frac > 0.5 || (frac == 0.5 && rem > 0);
    return std::ldexp(whole + (up ? 1.0 : 0.0), -1074);
}

// atan(n/d) for 0 <= n <= d, d > 0 finite, in double-double.
DD atanOfQuotient(double n, double d)
{
    if (!(d >= 0x1p-500 && d <= 0x1p500 && n >= 0x1p-500))
        scalePair(n, d); // keeps the exact products in the quotient's remainder clear of overflow and underflow
    return atanSmall(quotient(n, d));
}

} // namespace

DD atan2Fast(double y, double x)
{
    double n = std::abs(y), d = std::abs(x);
    const bool swapped = n > d;
    if (swapped)
        std::swap(n, d);
    return assemble(atanOfQuotient(n, d), swapped, std::signbit(x));
}

DD atan2Quick(double y, double x)
{
    double n = std::abs(y), d = std::abs(x);
    const bool swapped = n > d;
    if (swapped)
        std::swap(n, d);
    return assembleQuick(atanQuick(n, d), swapped, std::signbit(x));
}

double atan2Slow(double y, double x)
{
    double n = std::abs(y), d = std::abs(x);
    const bool swapped = n > d;
    if (swapped)
        std::swap(n, d);
    return std::copysign(slowPath(n, d, atanOfQuotient(n, d), swapped, std::signbit(x)), y);
}

} // namespace detail

double atan2(double y, double x)
{
    using namespace detail;
    if (std::isnan(x) || std::isnan(y))
        return x + y;
    const bool xNegative = std::signbit(x);
    if (std::isinf(y)) {
        const double a = std::isinf(x) ? (xNegative ? kThreeQuarterPi : kQuarterPi) : kHalfPi.hi;
        return std::copysign(a, y);
    }
    if (std::isinf(x))
        return std::copysign(xNegative ? kPi.hi : 0.0, y);
    double n = std::abs(y), d = std::abs(x);
    const bool swapped = n > d;
    if (swapped)
        std::swap(n, d);
    if (n == 0) // atan2(+-0, +-0), atan2(+-0, x) and atan2(y, +-0)
        return std::copysign(swapped ? kHalfPi.hi : (xNegative ? kPi.hi : 0.0), y);
    if (!swapped && !xNegative && std::ilogb(n) - std::ilogb(d) < -56) // n/d < 2^-56
        return std::copysign(tinyQuotient(n, d), y);
    if (d >= 0x1p-500 && d <= 0x1p500 && n >= 0x1p-500) {
        const DD quick = assembleQuick(atanQuick(n, d), swapped, xNegative);
        if (roundsSurely(quick, std::abs(quick.hi) * kQuickRelErr))
            return std::copysign(quick.hi, y);
    }
    const DD phi = atanOfQuotient(n, d);
    const DD r = assemble(phi, swapped, xNegative);
    if (roundsSurely(r, std::abs(r.hi) * kAtanRelErr))
        return std::copysign(r.hi, y);
    return atan2Slow(y, x);
}

} // namespace crmath
