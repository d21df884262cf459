#include "Platform/ShellRandom.h"

namespace {

// A linear congruential generator whose high bits give the value; unsigned, so it wraps.
uint32_t gState = 1;

} // namespace

int32_t ShellRand()
{
    gState = gState * 214013u + 2531011u;
    return static_cast<int32_t>((gState >> 16) & 0x7FFFu);
}

void ShellSeedRandom(uint32_t seed) { gState = seed; }

uint32_t ShellRandomState() { return gState; }
