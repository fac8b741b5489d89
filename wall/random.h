// The wall's random generator: a 32-bit linear congruential generator with results 0 to 32767.
#pragma once

#include <cstdint>

void seedRandom(uint32_t seed);

// The next draw, 0 to 32767.
int32_t nextRandom();

// One draw scaled to 0..1, both ends included.
double random01();
