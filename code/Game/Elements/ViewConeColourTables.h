// The colour table of the NPCs' view cones: ramps and blends between the level's colours for
// the hostile NPCs' alert rows, a fixed hue ramp and the civilians' ramps. Filled by the level
// load, read by the cone colour of every NPC.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ViewConeColours {

inline constexpr size_t kEntryCount = 3558;
// Entries of one 32-step ramp: red at the start, green 32 on, blue 64 on.
inline constexpr size_t kRampSteps = 32;
inline constexpr size_t kChannelStride = 32;
// Ramp from colour a to b.
inline constexpr size_t kRampAToB = 0;
// Blend of b, c and d at 96 + 32 i + j; green and blue planes follow at these distances.
inline constexpr size_t kBlend = 96;
inline constexpr size_t kBlendPlaneStride = 1024;
// Colour c (red, green, blue in a row).
inline constexpr size_t kColourC = 3168;
// Ramp from d to c.
inline constexpr size_t kRampDToC = 3172;
inline constexpr size_t kHueRamp = 3268;
// The civilians' ramps from A to B and from B to C.
inline constexpr size_t kRampCivilianAToB = 3364;
inline constexpr size_t kRampCivilianBToC = 3460;
// Civilian colour C: its red sits in the gap after colour c, green and blue at the end.
inline constexpr size_t kCivilianCRed = 3171;
inline constexpr size_t kCivilianCGreen = 3556;
inline constexpr size_t kCivilianCBlue = 3557;

} // namespace ViewConeColours

// The table itself.
extern std::array<uint8_t, ViewConeColours::kEntryCount> gViewConeColourTable;

// Colours are 0xBBGGRR. The level's three colours a, b, c and the fixed d: the hostile rows
// and the hue ramp.
void BuildViewConeColourTables(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
// The civilians' three colours.
void BuildAlertColourRamps(uint32_t a, uint32_t b, uint32_t c);

// The first colour of a row: type 0 colour a, 1 colour b, 2 colour c, 5 colour d; other types
// leave the outputs as they are.
void GetViewConeBaseColour(uint8_t& r, uint8_t& g, uint8_t& b, int32_t type);
