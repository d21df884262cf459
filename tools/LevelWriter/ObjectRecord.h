// Writes an object's level record (type code 0x0301 for the plain object, 0x1101 to 0x1117 for
// the subtypes): the sprite part of placement mode 2, the count, and for the machine gun its
// firing arc. Used by tests and the fuzz seeds.
#pragma once

#include <cstdint>

#include "LevelWriter/LevelBytes.h"
#include "SpriteBuilder/SpritePartWriter.h"

struct ObjectRecord {
    static constexpr uint16_t kPlainTypeCode = 0x0301;
    static constexpr uint32_t kMachineGunSubtype = 12;
    // The type code of a subtype from 1 to 23; 0 for subtype 10, which no level places.
    static uint16_t TypeCode(uint32_t subtype);

    // Mode 2 (object placement) whatever the field says.
    SpritePart sprite;
    uint16_t count = 0;
    // Written only for the machine gun.
    uint32_t subtype = 0;
    uint16_t directionMinimum = 0;
    uint16_t directionMaximum = 0;

    LevelBytes Write() const;
    // The bytes Write gives.
    uint32_t Size() const;
};
