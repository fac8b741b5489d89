// sin and cos, correctly rounded for every double.
//
// Three steps, each tried only when the one before cannot decide the rounding: a quick one mostly in
// doubles (error bound 2^-66), the double-double one below, and the wide fixed point.
//
// Reduction: x = k pi/2 + r with |r| <= pi/4. For |x| < 2^20 by Cody and Waite's scheme with pi/2 in four
// pieces (the first two of 33 bits, so k times them is exact): r in double-double within 2^-150 absolute
// plus 2^-104 relative. Beyond, by the bits of 2/pi in the wide fixed point (reduceWide).
//
// Evaluation: r = a + b with a = j/256 from a table of sin a and cos a, |b| <= 2^-9, and
//   sin r = sin a + (sin a (cos b - 1) + cos a sin b),  cos r = cos a + (cos a (cos b - 1) - sin a sin b)
// with the Taylor series of sin b to b^9 and of cos b to b^10 (the next terms are below 2^-110). The terms
// near the front are double-double; each later one is a plain double whose rounding error lies below 2^-98.
// Summing the roundings of the double-double operations (each below 2^-102 of its result, about fifteen of
// them, none cancelling since the table value dominates) gives a relative error below 2^-95; the bound used
// is 2^-87 relative plus 2^-135 absolute, and the maths tests measure the actual error against it.
//
// When the rounding test fails (about once in 2^35 arguments) the result is recomputed in the wide fixed
// point: the same reduction to 410 bits and the Taylor series of sin and cos to 2^-404.
#include "maths/crmath.h"
#include "maths/detail.h"

namespace crmath {

namespace detail {

namespace {

// sin r and cos r for a double-double |r| <= pi/4 + 2^-40.
void sinCosSmall(DD r, DD& s, DD& c)
{
    const bool negative = r.hi < 0;
    if (negative)
        r = neg(r);
    const int j = static_cast<int>(r.hi * 256.0 + 0.5);
    const double a = j / 256.0;
    const DD b = twoSum(r.hi - a, r.lo); // r.hi - a is exact
    const DD z = mul(b, b);
    const double zh = z.hi;
    // sin b = b + b z (-1/6 + z (1/120 + z (-1/5040 + z / 362880))), Taylor coefficients.
    const double sinTail = -1.0 / 5040.0 + zh * (1.0 / 362880.0);
    const DD sinInner = add(neg(kSixth), mul(z, add(kOne120th, zh * sinTail)));
    const DD sinB = add(b, mul(mul(b, z), sinInner));
    // cos b - 1 = z (-1/2 + z (1/24 + z (-1/720 + z (1/40320 - z / 3628800)))), Taylor coefficients.
    const double cosTail = -1.0 / 720.0 + zh * (1.0 / 40320.0 - zh * (1.0 / 3628800.0));
    const DD cosInner = add(mul(z, add(kOne24th, zh * cosTail)), -0.5);
    const DD cosBm1 = mul(z, cosInner);
    const DD sa = kSinTable[j], ca = kCosTable[j];
    s = add(sa, add(mul(sa, cosBm1), mul(ca, sinB)));
    c = add(ca, sub(mul(ca, cosBm1), mul(sa, sinB)));
    if (negative)
        s = neg(s);
}

// The integer nearest v, 0 <= v < 2^51: adding 1.5 2^52 leaves no fraction bits (round to nearest).
inline double nearestInteger(double v)
{
    constexpr double kShift = 0x1.8p52;
    return (v + kShift) - kShift;
}

// The quick step for 2^-27 <= |x| < 2^20, in doubles but for two exact products. The reduction keeps
// k pi/2 to three pieces (within 2^-100 absolute); r = j/256 + b with b = bh + rl, and
//   sin r = sa + ca b + ca (sin b - b) + sa (cos b - 1),  cos r = ca - sa b - sa (sin b - b) + ca (cos b - 1)
// with the products ca bh or sa bh exact and the rest, all below 2^-19, in doubles (rounding below 2^-71
// absolute, 2^-70 of the result), the Taylor series cut after b^5 and b^6 (below 2^-87).
DD quickSinCos(double ax, bool wantCos, bool& minus)
{
    const double k = nearestInteger(ax * 0x1.45f306dc9c883p-1);
    const double s1 = ax - k * kHalfPiPiece[0];
    const DD r2 = twoSum(s1, -(k * kHalfPiPiece[1]));
    DD r = twoSum(r2.hi, r2.lo - k * kHalfPiPiece[2]);
    const int q = static_cast<int>(static_cast<int64_t>(k) & 3) + (wantCos ? 1 : 0);
    const bool negative = r.hi < 0;
    if (negative)
        r = neg(r);
    const bool useCos = q & 1;
    minus = (q & 2) != 0;
    if (!useCos && negative)
        minus = !minus;
    const int j = static_cast<int>(r.hi * 256.0 + 0.5);
    const double bh = r.hi - j / 256.0; // exact
    const double rl = r.lo;
    const double z = bh * (bh + 2.0 * rl); // b^2
    const double sinB3 = bh * z * (-1.0 / 6.0 + z * (1.0 / 120.0 - z * (1.0 / 5040.0))); // sin b - b
    const double cosBm1 = z * (-0.5 + z * (1.0 / 24.0 - z * (1.0 / 720.0))); // cos b - 1
    const DD sa = kSinTable[j], ca = kCosTable[j];
    double lead, tail;
    DD product;
    if (!useCos) {
        lead = sa.hi;
        product = twoProd(ca.hi, bh);
        tail = ca.hi * (sinB3 + rl) + sa.hi * cosBm1 + ca.lo * bh + sa.lo;
    } else {
        lead = ca.hi;
        product = twoProd(-sa.hi, bh);
        tail = ca.hi * cosBm1 - sa.hi * (sinB3 + rl) - sa.lo * bh + ca.lo;
    }
    const DD s = fastTwoSum(lead, product.hi); // |lead| > 2^-9 >= |product| unless lead is 0
    const DD t = twoSum(s.hi, tail + product.lo);
    return fastTwoSum(t.hi, t.lo + s.lo);
}

// r and the quadrant for x > 0, reduced in double-double.
void reduceFast(double x, DD& r, int& quadrant)
{
    if (x < 0x1p20) {
        const double k = nearestInteger(x * 0x1.45f306dc9c883p-1); // times 2/pi rounded
        const double s1 = x - k * kHalfPiPiece[0]; // exact: both products and the difference
        DD t = twoSum(s1, -(k * kHalfPiPiece[1]));
        t = sub(t, twoProd(k, kHalfPiPiece[2]));
        t = add(t, -(k * kHalfPiPiece[3]));
        r = t;
        quadrant = static_cast<int>(static_cast<int64_t>(k) & 3);
        return;
    }
    Wide w;
    bool negative;
    reduceWide(x, quadrant, negative, w);
    r = toDD(w);
    if (negative)
        r = neg(r);
}

// sin of q pi/2 + r from s = sin r and c = cos r.
DD fromQuadrant(DD s, DD c, int quadrant)
{
    switch (quadrant & 3) {
    case 0:
        return s;
    case 1:
        return c;
    case 2:
        return neg(s);
    default:
        return neg(c);
    }
}

} // namespace

double sinCosSlow(double x, bool wantCos)
{
    const double ax = std::abs(x);
    const bool negate = !wantCos && x < 0;
    int quadrant;
    bool negative;
    Wide r;
    reduceWide(ax, quadrant, negative, r);
    Wide s, c;
    sinCosWide(r, s, c);
    // sin(q pi/2 + sign r): q = 0: sign sin r, 1: cos r, 2: -sign sin r, 3: -cos r; cos is sin one quadrant on.
    const int q = (quadrant + (wantCos ? 1 : 0)) & 3;
    const bool useCos = q & 1;
    bool minus = q >= 2;
    if (!useCos && negative)
        minus = !minus;
    double out;
    roundWide(useCos ? c : s, wideFromPower(-400), out); // undecided here is not known to happen for any double
    return (minus != negate) ? -out : out;
}

DD sinQuick(double x)
{
    bool minus;
    const DD y = quickSinCos(std::abs(x), false, minus);
    return (minus != (x < 0)) ? neg(y) : y;
}

DD cosQuick(double x)
{
    bool minus;
    const DD y = quickSinCos(std::abs(x), true, minus);
    return minus ? neg(y) : y;
}

DD sinFast(double x)
{
    const double ax = std::abs(x);
    DD r, s, c;
    int quadrant;
    reduceFast(ax, r, quadrant);
    sinCosSmall(r, s, c);
    const DD y = fromQuadrant(s, c, quadrant);
    return x < 0 ? neg(y) : y;
}

DD cosFast(double x)
{
    DD r, s, c;
    int quadrant;
    reduceFast(std::abs(x), r, quadrant);
    sinCosSmall(r, s, c);
    return fromQuadrant(s, c, quadrant + 1);
}

} // namespace detail

double sin(double x)
{
    if (!std::isfinite(x))
        return x - x; // NaN for NaN and for the infinities
    if (std::abs(x) < 0x1p-26)
        return x; // sin x lies within a third of an ulp below |x|: keeps signed zeros and subnormals
    if (std::abs(x) < 0x1p20) {
        const detail::DD q = detail::sinQuick(x);
        if (detail::roundsSurely(q, std::abs(q.hi) * detail::kQuickRelErr + detail::kQuickAbsErr))
            return q.hi;
    }
    const detail::DD y = detail::sinFast(x);
    if (detail::roundsSurely(y, std::abs(y.hi) * detail::kSinCosRelErr + detail::kSinCosAbsErr))
        return y.hi;
    return detail::sinCosSlow(x, false);
}

double cos(double x)
{
    if (!std::isfinite(x))
        return x - x;
    if (std::abs(x) < 0x1p-27)
        return 1.0; // 1 - x^2/2 is within a quarter ulp below 1
    if (std::abs(x) < 0x1p20) {
        const detail::DD q = detail::cosQuick(x);
        if (detail::roundsSurely(q, std::abs(q.hi) * detail::kQuickRelErr + detail::kQuickAbsErr))
            return q.hi;
    }
    const detail::DD y = detail::cosFast(x);
    if (detail::roundsSurely(y, std::abs(y.hi) * detail::kSinCosRelErr + detail::kSinCosAbsErr))
        return y.hi;
    return detail::sinCosSlow(x, true);
}

} // namespace crmath
