// Writes an animal's level record (type codes 0x0210 to 0x0215 for subtypes 1 to 6, 0x0007 for
// Fenwu's animal): the sprite part of placement mode 0, a name the game skips, and two bytes
// the game skips too. Used by tests and the fuzz seeds.
#pragma once

#include <cstdint>
#include <string>

#include "LevelWriter/LevelBytes.h"
#include "SpriteBuilder/SpritePartWriter.h"

struct AnimalRecord {
    static constexpr uint16_t kFenwusAnimalTypeCode = 0x0007;
    // The type code of a subtype from 1 to 6.
    static constexpr uint16_t TypeCode(uint32_t subtype)
    {
        return static_cast<uint16_t>(0x0210 + (subtype - 1));
    }

    // Mode 0 (actor placement) whatever the field says.
    SpritePart sprite;
    std::string name;
    uint16_t trailer = 0;

    LevelBytes Write() const;
    // The bytes Write gives.
    uint32_t Size() const;
};
