// The kind bit set of an element: the family in bits 0-1, refinements in bits 2-4, a subtype from
// bit 8. Classes are told apart only through these masked tests, never through run-time types.
#pragma once

#include <cstdint>

namespace MWElementKind {

// The values the constructors of the element tree set.
inline constexpr uint32_t kEffect = 0x000;
inline constexpr uint32_t kObject = 0x001;
inline constexpr uint32_t kMobile = 0x002;
inline constexpr uint32_t kActor = 0x003;
inline constexpr uint32_t kAnimal = 0x003;
inline constexpr uint32_t kMaskedEffect = 0x004;
inline constexpr uint32_t kProjectile = 0x005;
inline constexpr uint32_t kHuman = 0x007;
inline constexpr uint32_t kNPC = 0x007;
inline constexpr uint32_t kCivilian = 0x007;
inline constexpr uint32_t kTarget = 0x008;
inline constexpr uint32_t kPlayerCharacter = 0x00F;
inline constexpr uint32_t kVillain = 0x017;
inline constexpr uint32_t kHorse = 0x103;
inline constexpr uint32_t kAnimalSubtype7 = 0x203;
inline constexpr uint32_t kBrannock = 0x10F;
inline constexpr uint32_t kParson = 0x20F;
inline constexpr uint32_t kHollis = 0x30F;
inline constexpr uint32_t kOpal = 0x40F;
inline constexpr uint32_t kOlmedo = 0x50F;
inline constexpr uint32_t kFenwu = 0x60F;

// Animals, horses and humans.
inline bool IsActor(uint32_t kind) { return (kind & 3) == 3; }
// Objects and projectiles.
inline bool IsObject(uint32_t kind) { return (kind & 3) == 1; }
inline bool IsMobile(uint32_t kind) { return (kind & 3) == 2; }
// Animals and horses.
inline bool IsAnimal(uint32_t kind) { return (kind & 7) == 3; }
inline bool IsProjectile(uint32_t kind) { return (kind & 7) == 5; }
// Non-player humans and player characters alike.
inline bool IsHuman(uint32_t kind) { return (kind & 7) == 7; }
inline bool IsNPC(uint32_t kind) { return (kind & 0xF) == 7; }
inline bool IsPlayerCharacter(uint32_t kind) { return (kind & 0xF) == 0xF; }
inline bool IsTarget(uint32_t kind) { return (kind & 0xF) == 8; }
inline bool IsVillain(uint32_t kind) { return (kind & 0x1F) == 0x17; }
// Non-player humans that are not villains.
inline bool IsCivilian(uint32_t kind) { return (kind & 0x1F) == 0x7; }
inline bool IsHorse(uint32_t kind) { return kind == kHorse; }

} // namespace MWElementKind
