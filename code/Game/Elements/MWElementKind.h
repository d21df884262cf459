// The kind bit set of an element and the tests on it that the world makes: actor, human,
// player character, civilian, animal. Values and masks as the level and save formats use them.
#pragma once

#include <cstdint>

namespace MWElementKind {

// The bare kinds of an actor, an animal and a human; MWElement names the single kinds.
inline constexpr uint32_t kActor = 0x3;
inline constexpr uint32_t kAnimal = 0x3;
inline constexpr uint32_t kHuman = 0x7;

inline bool IsActor(uint32_t kind) { return (kind & 3) == 3; }
inline bool IsAnimal(uint32_t kind) { return (kind & 7) == 3; }
// Non-player humans and player characters alike.
inline bool IsHuman(uint32_t kind) { return (kind & 7) == 7; }
inline bool IsPlayerCharacter(uint32_t kind) { return (kind & 0xF) == 0xF; }
// The plain human kind in the low five bits.
inline bool IsCivilian(uint32_t kind) { return (kind & 0x1F) == 0x7; }

} // namespace MWElementKind
