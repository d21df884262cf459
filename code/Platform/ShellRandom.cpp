#include "Platform/ShellRandom.h"

namespace {

// A linear congruential generator whose high bits give the value; unsigned, so it wraps.
uint32_t g_state = 1;

} // namespace

int32_t ShellRand()
{
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int32_t>((g_state >> 16) & 0x7FFFu);
}

void ShellSeedRandom(uint32_t seed) { g_state = seed; }
