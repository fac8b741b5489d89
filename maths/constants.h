// The tables and constants of the maths library, written into constants.cpp by tools/gen_constants.cpp.
#pragma once

#include <cstdint>

namespace crmath::detail {

// An unevaluated sum hi + lo with |lo| <= half an ulp of hi.
struct DD {
    double hi;
    double lo;
};

// The wide fixed point: word 0 is the integer part, words 1 .. kWideWords-1 hold 32 fraction bits each.
constexpr int kWideWords = 14;
constexpr int kSinCosTableSize = 203;

extern const uint32_t kTwoOverPiWords[50];
extern const uint32_t kHalfPiWide[kWideWords];
extern const uint32_t kPiWide[kWideWords];
extern const DD kHalfPi;
extern const DD kPi;
extern const double kThreeQuarterPi;
extern const double kQuarterPi;
extern const double kHalfPiPiece[4];
extern const DD kThird, kFifth, kSixth, kOne120th, kOne24th, kOne720th;
extern const DD kAtanTable[257];
extern const DD kSinTable[kSinCosTableSize];
extern const DD kCosTable[kSinCosTableSize];

} // namespace crmath::detail
