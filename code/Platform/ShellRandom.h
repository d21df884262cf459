// The project-wide random generator: the C library's interface with its 15-bit range (0 to
// 32,767, as the game's formulas assume), seedable, the same sequence on every machine.
#pragma once

#include <cstdint>

inline constexpr int32_t kShellRandMax = 32767;

// The next value, 0 to kShellRandMax.
int32_t ShellRand();
// Restarts the sequence; seed 1 is the sequence a program starts with.
void ShellSeedRandom(uint32_t seed);
// Where the sequence stands: ShellSeedRandom with it goes on from exactly here.
uint32_t ShellRandomState();
