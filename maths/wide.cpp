// The wide fixed point: 416 fraction bits in 32-bit words, for the cases a double-double leaves undecided,
// and the reduction of any double by multiples of pi/2 with the bits of 2/pi.
#include "maths/detail.h"

namespace crmath::detail {

namespace {

constexpr int N = kWideWords;

// Bit i counted from the top of the number: bit 0 is 2^31, bit 32 N - 1 is 2^-416.
bool bitAt(const Wide& a, int i)
{
    return (a.w[i / 32] >> (31 - i % 32)) & 1u;
}

int topBit(const Wide& a)
{
    for (int i = 0; i < N; ++i)
        if (a.w[i] != 0)
            return 32 * i + std::countl_zero(a.w[i]);
    return -1;
}

// The 53 bits of a from bit `top` on, as an integer.
uint64_t leading53(const Wide& a, int top)
{
    uint64_t m = 0;
    for (int i = top; i < top + 53; ++i)
        m = (m << 1) | (i < 32 * N && bitAt(a, i) ? 1u : 0u);
    return m;
}

// The double nearest to a (ties away from zero; the caller's rounding test excludes ties).
double nearest(const Wide& a)
{
    const int top = topBit(a);
    if (top < 0)
        return 0.0;
    uint64_t m = leading53(a, top);
    if (top + 53 < 32 * N && bitAt(a, top + 53))
        ++m;
    return std::ldexp(static_cast<double>(m), 31 - (top + 52));
}

// The double made of a's leading 53 bits.
double truncated(const Wide& a)
{
    const int top = topBit(a);
    if (top < 0)
        return 0.0;
    return std::ldexp(static_cast<double>(leading53(a, top)), 31 - (top + 52));
}

} // namespace

Wide wideFrom(const uint32_t (&words)[kWideWords])
{
    Wide a;
    for (int i = 0; i < N; ++i)
        a.w[i] = words[i];
    return a;
}

Wide wideFromPower(int e)
{
    Wide a;
    const int i = 31 - e; // bit index from the top
    a.w[i / 32] = 1u << (31 - i % 32);
    return a;
}

Wide wideFromDouble(double x)
{
    Wide a;
    if (x == 0)
        return a;
    int e;
    const double m = std::frexp(x, &e); // x = m 2^e, m in [1/2, 1)
    uint64_t bits = static_cast<uint64_t>(std::ldexp(m, 53)); // x = bits 2^(e - 53)
    for (int p = 0; p < 53; ++p, bits >>= 1) {
        if (!(bits & 1u))
            continue;
        const int i = 31 - (e - 53 + p); // the bit of value 2^(e - 53 + p), counted from the top
        if (i < 32 * N)
            a.w[i / 32] |= 1u << (31 - i % 32);
    }
    return a;
}

int compare(const Wide& a, const Wide& b)
{
    for (int i = 0; i < N; ++i)
        if (a.w[i] != b.w[i])
            return a.w[i] < b.w[i] ? -1 : 1;
    return 0;
}

Wide add(const Wide& a, const Wide& b)
{
    Wide r;
    uint64_t carry = 0;
    for (int i = N - 1; i >= 0; --i) {
        const uint64_t s = uint64_t{a.w[i]} + b.w[i] + carry;
        r.w[i] = static_cast<uint32_t>(s);
        carry = s >> 32;
    }
    return r;
}

Wide sub(const Wide& a, const Wide& b)
{
    Wide r;
    uint64_t borrow = 0;
    for (int i = N - 1; i >= 0; --i) {
        const uint64_t d = uint64_t{a.w[i]} - b.w[i] - borrow;
        r.w[i] = static_cast<uint32_t>(d);
        borrow = (d >> 32) & 1u;
    }
    return r;
}

Wide mul(const Wide& a, const Wide& b)
{
    // Column sums of the full product; column k has weight 2^(-32 k). Columns past N - 1 only give carries.
    uint64_t lo[2 * N] = {}, hi[2 * N] = {};
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            const uint64_t p = uint64_t{a.w[i]} * b.w[j];
            const int k = i + j;
            const uint64_t s = lo[k] + (p & 0xffffffffu);
            lo[k] = s;
            hi[k] += (p >> 32);
        }
    // Normalise from the bottom: column k's value is lo[k] + hi[k] * 2^32 in its own units.
    Wide r;
    uint64_t carry = 0;
    for (int k = 2 * N - 2; k >= 0; --k) {
        const uint64_t s = (lo[k] & 0xffffffffu) + (carry & 0xffffffffu);
        const uint64_t digit = s & 0xffffffffu;
        carry = (carry >> 32) + (lo[k] >> 32) + hi[k] + (s >> 32);
        if (k < N)
            r.w[k] = static_cast<uint32_t>(digit);
    }
    return r;
}

Wide divSmall(const Wide& a, uint32_t d)
{
    Wide r;
    uint64_t rem = 0;
    for (int i = 0; i < N; ++i) {
        const uint64_t cur = (rem << 32) | a.w[i];
        r.w[i] = static_cast<uint32_t>(cur / d);
        rem = cur % d;
    }
    return r;
}

DD toDD(const Wide& a)
{
    const double hi = truncated(a);
    const double lo = truncated(sub(a, wideFromDouble(hi)));
    return {hi, lo};
}

bool roundWide(const Wide& a, const Wide& err, double& out)
{
    const Wide low = compare(a, err) > 0 ? sub(a, err) : Wide{};
    const double down = nearest(low);
    const double up = nearest(add(a, err));
    out = nearest(a);
    return down == up && down != 0.0;
}

void sinCosWide(const Wide& r, Wide& s, Wide& c)
{
    // Taylor series, the positive and the negative terms summed apart. Each term loses under 2^-414 to
    // truncation; with r <= 1 about 60 terms reach 2^-416, so each sum is within 2^-404.
    const Wide z = mul(r, r);
    Wide sinPos = r, sinNeg, cosPos = wideFromPower(0), cosNeg;
    Wide sinTerm = r, cosTerm = wideFromPower(0);
    const Wide zero;
    for (uint32_t k = 1; k < 200; ++k) {
        sinTerm = divSmall(mul(sinTerm, z), (2 * k) * (2 * k + 1));
        cosTerm = divSmall(mul(cosTerm, z), (2 * k - 1) * (2 * k));
        Wide& sinSum = (k & 1u) ? sinNeg : sinPos;
        Wide& cosSum = (k & 1u) ? cosNeg : cosPos;
        sinSum = add(sinSum, sinTerm);
        cosSum = add(cosSum, cosTerm);
        if (compare(sinTerm, zero) == 0 && compare(cosTerm, zero) == 0)
            break;
    }
    s = sub(sinPos, sinNeg);
    c = sub(cosPos, cosNeg);
}

void reduceWide(double x, int& quadrant, bool& negative, Wide& r)
{
    // x = M 2^E with M < 2^53. x 2/pi = sum over k of M T[k] 2^(E - 32(k + 1)), T the words of 2/pi.
    // Words with E - 32(k + 1) >= 2 give multiples of 4 (whole turns) and are skipped.
    int e;
    const double m = std::frexp(x, &e);
    const uint64_t M = static_cast<uint64_t>(std::ldexp(m, 53));
    const int E = e - 53;
    const int k0 = E >= 2 ? (E - 2) / 32 : 0;
    constexpr int kUsed = 16; // enough that the skipped tail is below 2^-425 of a quarter turn
    // P = M * (T[k0] .. T[k0 + 15]) as an integer, most significant word first.
    uint32_t P[kUsed + 2] = {};
    const uint64_t mHi = M >> 32, mLo = M & 0xffffffffu;
    uint64_t carry = 0;
    for (int k = kUsed - 1; k >= -1; --k) {
        // Column k + 2 of P receives mLo * T[k0 + k] and mHi * T[k0 + k + 1].
        const uint64_t tk = k >= 0 ? kTwoOverPiWords[k0 + k] : 0;
        const uint64_t tk1 = k + 1 < kUsed ? kTwoOverPiWords[k0 + k + 1] : 0;
        const uint64_t a = mLo * tk, b = mHi * tk1;
        const uint64_t s = (a & 0xffffffffu) + (b & 0xffffffffu) + (carry & 0xffffffffu);
        P[k + 2] = static_cast<uint32_t>(s);
        carry = (carry >> 32) + (a >> 32) + (b >> 32) + (s >> 32);
    }
    P[0] = static_cast<uint32_t>(carry);
    // In P the bit of value 2^0 sits at bit position s0 counted from P's least significant bit.
    const int s0 = 32 * (k0 + kUsed) - E;
    const int totalBits = 32 * (kUsed + 2);
    auto bit = [&](int pos) -> uint32_t {
        if (pos < 0 || pos >= totalBits)
            return 0;
        const int word = kUsed + 1 - pos / 32;
        return (P[word] >> (pos % 32)) & 1u;
    };
    quadrant = static_cast<int>(2 * bit(s0 + 1) + bit(s0));
    Wide f; // the fraction of a quarter turn
    for (int i = 1; i < N; ++i) {
        uint32_t word = 0;
        for (int b = 31; b >= 0; --b) // bit b of word i has value 2^(b - 32 i)
            word |= bit(s0 + b - 32 * i) << b;
        f.w[i] = word;
    }
    Wide half;
    half.w[1] = 0x80000000u;
    negative = compare(f, half) > 0;
    if (negative) {
        f = sub(wideFromPower(0), f);
        quadrant = (quadrant + 1) & 3;
    }
    r = mul(f, wideFrom(kHalfPiWide));
}

} // namespace crmath::detail
