// Placeholder for the base of the six player characters: the items they carry with their
// counts and holds flags, and the highlight the camera restarts. The player-character
// subsystem replaces it (each character names its own items there).
#pragma once

#include "Elements/MWElementActorHuman.h"

#include <array>
#include <cstdint>

class MWElementActorPC : public MWElementActorHuman {
public:
    explicit MWElementActorPC(uint32_t characterKind) { kind = characterKind; }

    void RestartHighlight() { ++highlightRestarts; }

    // Slots in the order the level file links them to the character.
    std::array<MWElement*, 3> items{};
    std::array<uint16_t, 2> itemCounts{};
    std::array<uint8_t, 3> holdsItem{};
    uint32_t highlightRestarts = 0;
};
