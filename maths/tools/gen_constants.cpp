// Writes maths/constants.cpp: every table and constant the maths library uses, computed with MPFR at
// 2000 bits and rounded once. Build and run on demand:
//   g++ -O2 -std=c++20 maths/tools/gen_constants.cpp -lmpfr -lgmp -o /tmp/gen && /tmp/gen > maths/constants.cpp
#include "maths/constants.h"

#include <mpfr.h>

#include <cstdint>
#include <cstdio>
#include <string>

using namespace crmath::detail;

namespace {

constexpr mpfr_prec_t kPrec = 2000;

struct Big {
    mpfr_t v;
    Big() { mpfr_init2(v, kPrec); }
    ~Big() { mpfr_clear(v); }
    Big(const Big&) = delete;
    Big& operator=(const Big&) = delete;
};

std::string hex(double d)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", d);
    return buf;
}

// Splits v into hi + lo, each rounded to nearest, hi = round(v), lo = round(v - hi).
void split2(const mpfr_t v, double& hi, double& lo)
{
    Big r;
    hi = mpfr_get_d(v, MPFR_RNDN);
    mpfr_sub_d(r.v, v, hi, MPFR_RNDN);
    lo = mpfr_get_d(r.v, MPFR_RNDN);
}

// The leading `bits` significant bits of v (truncated), as a double whose product with a small integer is exact.
double leading(const mpfr_t v, int bits)
{
    mpfr_t t;
    mpfr_init2(t, bits);
    mpfr_set(t, v, MPFR_RNDZ);
    const double d = mpfr_get_d(t, MPFR_RNDN);
    mpfr_clear(t);
    return d;
}

// The 32-bit words of the fractional expansion of v in [0, 2^32): word 0 is the integer part.
void words(const mpfr_t v, int count, const char* name, const char* comment)
{
    Big r, w;
    mpfr_set(r.v, v, MPFR_RNDN);
    std::printf("// %s\nconst uint32_t %s[%d] = {", comment, name, count);
    for (int i = 0; i < count; ++i) {
        mpfr_floor(w.v, r.v);
        const unsigned long word = mpfr_get_ui(w.v, MPFR_RNDN);
        mpfr_sub(r.v, r.v, w.v, MPFR_RNDN);
        mpfr_mul_2ui(r.v, r.v, 32, MPFR_RNDN);
        std::printf("%s0x%08lxu", i % 6 == 0 ? "\n    " : " ", word);
        if (i + 1 < count)
            std::printf(",");
    }
    std::printf("\n};\n\n");
}

void dd(const char* name, const mpfr_t v, const char* comment)
{
    double hi, lo;
    split2(v, hi, lo);
    std::printf("// %s\nconst DD %s = {%s, %s};\n", comment, name, hex(hi).c_str(), hex(lo).c_str());
}

} // namespace

int main()
{
    Big pi, halfPi, twoOverPi, t, u;
    mpfr_const_pi(pi.v, MPFR_RNDN);
    mpfr_div_2ui(halfPi.v, pi.v, 1, MPFR_RNDN);
    mpfr_ui_div(twoOverPi.v, 2, pi.v, MPFR_RNDN);

    std::printf("// Written by maths/tools/gen_constants.cpp from MPFR %s at %d bits; do not edit by hand.\n",
                mpfr_get_version(), static_cast<int>(kPrec));
    // The tables keep the generator's layout.
    std::printf("// clang-format off\n#include \"maths/constants.h\"\n\nnamespace crmath::detail {\n\n");

    {
        // 2/pi has no integer part: start the words at its first fraction bit.
        Big shifted;
        mpfr_mul_2ui(shifted.v, twoOverPi.v, 32, MPFR_RNDN);
        words(shifted.v, 50, "kTwoOverPiWords",
              "2/pi in base 2^32: word k holds the fraction bits 32k+1 .. 32k+32 (1600 bits).");
    }
    words(halfPi.v, kWideWords, "kHalfPiWide",
          "pi/2 in the wide fixed point: word 0 the integer part, then 32 bits a word.");
    words(pi.v, kWideWords, "kPiWide", "pi in the wide fixed point.");

    dd("kHalfPi", halfPi.v, "pi/2 as a double-double.");
    dd("kPi", pi.v, "pi as a double-double.");
    {
        Big q;
        mpfr_mul_ui(q.v, pi.v, 3, MPFR_RNDN);
        mpfr_div_2ui(q.v, q.v, 2, MPFR_RNDN);
        std::printf("// 3pi/4 and pi/4 rounded to nearest: atan2 of two infinities.\n");
        std::printf("const double kThreeQuarterPi = %s;\n", hex(mpfr_get_d(q.v, MPFR_RNDN)).c_str());
        mpfr_div_2ui(q.v, pi.v, 2, MPFR_RNDN);
        std::printf("const double kQuarterPi = %s;\n", hex(mpfr_get_d(q.v, MPFR_RNDN)).c_str());
    }
    // Cody-Waite pieces of pi/2: two of 33 bits (k * piece exact for k < 2^20), then two of 53 bits.
    {
        Big rest;
        mpfr_set(rest.v, halfPi.v, MPFR_RNDN);
        const int bits[4] = {33, 33, 53, 53};
        std::printf("// pi/2 = kHalfPiPiece[0] + [1] + [2] + [3] + (less than 2^-170): the first two have 33 "
                    "significant bits.\n");
        std::printf("const double kHalfPiPiece[4] = {");
        for (int i = 0; i < 4; ++i) {
            const double p = leading(rest.v, bits[i]);
            mpfr_sub_d(rest.v, rest.v, p, MPFR_RNDN);
            std::printf("%s%s", hex(p).c_str(), i < 3 ? ", " : "};\n");
        }
    }
    {
        Big c;
        std::printf(
            "// Taylor coefficients as double-doubles: 1/3, 1/5 (atan), 1/6, 1/120 (sin), 1/24, 1/720 (cos).\n");
        const unsigned long den[6] = {3, 5, 6, 120, 24, 720};
        const char* names[6] = {"kThird", "kFifth", "kSixth", "kOne120th", "kOne24th", "kOne720th"};
        for (int i = 0; i < 6; ++i) {
            mpfr_set_ui(c.v, 1, MPFR_RNDN);
            mpfr_div_ui(c.v, c.v, den[i], MPFR_RNDN);
            double hi, lo;
            split2(c.v, hi, lo);
            std::printf("const DD %s = {%s, %s};\n", names[i], hex(hi).c_str(), hex(lo).c_str());
        }
    }
    std::printf("\n// atan(j/256) for j = 0 .. 256, as double-doubles.\nconst DD kAtanTable[257] = {\n");
    for (int j = 0; j <= 256; ++j) {
        mpfr_set_ui(t.v, j, MPFR_RNDN);
        mpfr_div_2ui(t.v, t.v, 8, MPFR_RNDN);
        mpfr_atan(u.v, t.v, MPFR_RNDN);
        double hi, lo;
        split2(u.v, hi, lo);
        std::printf("    {%s, %s},\n", hex(hi).c_str(), hex(lo).c_str());
    }
    std::printf("};\n\n// sin(j/256) and cos(j/256) for j = 0 .. %d, as double-doubles.\n", kSinCosTableSize - 1);
    std::printf("const DD kSinTable[%d] = {\n", kSinCosTableSize);
    for (int j = 0; j < kSinCosTableSize; ++j) {
        mpfr_set_ui(t.v, j, MPFR_RNDN);
        mpfr_div_2ui(t.v, t.v, 8, MPFR_RNDN);
        mpfr_sin(u.v, t.v, MPFR_RNDN);
        double hi, lo;
        split2(u.v, hi, lo);
        std::printf("    {%s, %s},\n", hex(hi).c_str(), hex(lo).c_str());
    }
    std::printf("};\nconst DD kCosTable[%d] = {\n", kSinCosTableSize);
    for (int j = 0; j < kSinCosTableSize; ++j) {
        mpfr_set_ui(t.v, j, MPFR_RNDN);
        mpfr_div_2ui(t.v, t.v, 8, MPFR_RNDN);
        mpfr_cos(u.v, t.v, MPFR_RNDN);
        double hi, lo;
        split2(u.v, hi, lo);
        std::printf("    {%s, %s},\n", hex(hi).c_str(), hex(lo).c_str());
    }
    std::printf("};\n\n} // namespace crmath::detail\n");
}
