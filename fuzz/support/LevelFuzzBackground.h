// The background picture of the level fuzz target: written into its folder at start-up and named
// by the level seeds' background hunk. The grid takes its size from it, so without it the load
// stops at that hunk and no geometry reader is ever reached.
#pragma once

#include <cstdint>

namespace levelfuzz {

inline constexpr char kBackgroundName[] = "ground";
// Whole grid cells (64 pixels) both ways; small, since every input loads it again.
inline constexpr uint16_t kBackgroundWidth = 512;
inline constexpr uint16_t kBackgroundHeight = 384;

} // namespace levelfuzz
