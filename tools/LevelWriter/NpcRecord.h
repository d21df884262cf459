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

    LevelBytes Write() const;
    // The bytes Write gives.
    uint32_t Size() const;
};
