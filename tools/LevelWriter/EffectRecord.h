// Writes an effect element's level record (type code 0x1001): the sprite part of placement
// mode 1 (sprite file and profile names, top-left x and y, height) and the effect's three bytes
// (blend, active, always drawn). Used by tests, the fuzz seeds and the sample data.
#pragma once

#include <cstdint>
#include <string>

#include "LevelWriter/LevelBytes.h"

struct EffectRecord {
    static constexpr uint16_t kTypeCode = 0x1001;

    // Without extension; the game looks for Data\Animations\<name>.mwf.
    std::string spriteFile;
    std::string profile;
    uint16_t x = 0;
    uint16_t y = 0;
    // 0: the effect lies on the ground and is painted into the background.
    uint16_t height = 0;
    uint8_t blend = 1;
    uint8_t active = 1;
    uint8_t alwaysDrawn = 0;

    LevelBytes Write() const;
    // The bytes Write gives.
    uint32_t Size() const;
};
