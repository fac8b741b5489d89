/*
 * Keeps one program-wide generator state, so a seed fixes all later draws and results depend on
 * call order.
 */
#include "wall/random.h"

namespace {
uint32_t generatorState = 1;
}

void seedRandom(uint32_t seed)
{
    generatorState = seed;
}

int32_t nextRandom()
{
    generatorState = generatorState * 214013u + 2531011u;
    return static_cast<int32_t>((generatorState >> 16) & 0x7FFF);
}

double random01()
{
    return nextRandom() * (1.0 / 32767);
}
