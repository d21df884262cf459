// Engine key indexes (0 to 254, numbered like the DirectInput scan codes: escape 1, return 28,
// F1 59) and the one table that maps them to SDL scancodes. Key sets and bindings store indexes.
#pragma once

#include <array>
#include <cstdint>

constexpr int kKeyIndexCount = 255;
constexpr int kKeyDownArraySize = 256;

// The SDL scancode of each key index, 0 where the index names no key.
extern const std::array<uint32_t, kKeyIndexCount> kKeyIndexScancodes;

// The character code of a key: false for an empty entry or a key without a character.
bool KeyIndexToKeyCode(uint32_t keyIndex, uint16_t& code);
// The first key index whose entry holds the scancode; 0 when none does.
uint8_t ScancodeToKeyIndex(uint32_t scancode);
