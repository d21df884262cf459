// Writes a non-player human's level record (type codes 0x0101 villain, 0x0102 civilian): the
// sprite part of placement mode 0, the script class name, the behaviour kind's bytes, the patrol
// way and the initial action. Used by tests and the fuzz seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "LevelWriter/LevelBytes.h"
#include "SpriteBuilder/SpritePartWriter.h"

struct NpcRecord {
    static constexpr uint16_t kVillainTypeCode = 0x0101;
    static constexpr uint16_t kCivilianTypeCode = 0x0102;

    // Mode 0 (actor placement) whatever the field says.
    SpritePart sprite;
    // The game holds at most 31 bytes; longer names are written as given.
    std::string className;
    // The behaviour kind's part: 8 bytes for villains, 6 for civilians.
    std::vector<uint8_t> behaviour;
    uint16_t way = 0xFFFF;
    uint16_t initialAction = 0;

    // The civilian's part, 6 bytes: voice set, a reserved word, the attitude choice (the game
    // ignores bit 7) and the blood alcohol.
    static std::vector<uint8_t> CivilianPart(uint16_t voiceSet, uint8_t attitudeChoice,
                                             uint8_t bloodAlcohol, uint16_t reserved = 0);
    // The villain's part, 8 bytes: character profile id, exit turn, the aim code (the game
    // reads its low 7 bits) and the blood alcohol.
    static std::vector<uint8_t> VillainPart(int32_t profileId, uint16_t exitTurn, uint8_t aimCode,
                                            uint8_t bloodAlcohol);

    LevelBytes Write() const;
    // The bytes Write gives.
    uint32_t Size() const;
};
