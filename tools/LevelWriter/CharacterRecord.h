// Writes a player character's level record (type codes 0x0001 to 0x0006, Brannock, Parson,
// Hollis, Opal, Olmedo, Fenwu): the sprite part of placement mode 0, a run of bytes the game
// skips after its length, and the start action. Used by tests and the fuzz seeds.
#pragma once

#include <cstdint>
#include <vector>

#include "LevelWriter/LevelBytes.h"
#include "SpriteBuilder/SpritePartWriter.h"

struct CharacterRecord {
    static constexpr uint16_t kBrannockTypeCode = 0x0001;
    static constexpr uint16_t kParsonTypeCode = 0x0002;
    static constexpr uint16_t kHollisTypeCode = 0x0003;
    static constexpr uint16_t kOpalTypeCode = 0x0004;
    static constexpr uint16_t kOlmedoTypeCode = 0x0005;
    static constexpr uint16_t kFenwuTypeCode = 0x0006;

    // Mode 0 (actor placement) whatever the field says.
    SpritePart sprite;
    std::vector<uint8_t> skipped;
    // 0 none, 7 lying, 16 on the nearest free horse, else the action code to start with.
    uint16_t startAction = 0;

    LevelBytes Write() const;
    // The bytes Write gives.
    uint32_t Size() const;
};
