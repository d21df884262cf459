// Writes a script target's level record (type code 0x0800): the effect's record, then the ground
// point, layer, motion area, view area, target flags and the script class name. Used by tests
// and the fuzz seeds.
#pragma once

#include <cstdint>
#include <string>

#include "LevelWriter/EffectRecord.h"
#include "LevelWriter/LevelBytes.h"

struct TargetRecord {
    static constexpr uint16_t kTypeCode = 0x0800;

    EffectRecord effect;
    int16_t x = 0;
    int16_t y = 0;
    uint16_t layer = 0;
    // Sector id, 0xFFFF none.
    uint16_t motionArea = 0xFFFF;
    // Sight obstacle index, 0 none.
    uint16_t viewArea = 0;
    uint32_t flags = 0;
    // The game takes at most 32 bytes; longer names are written as given.
    std::string className;

    LevelBytes Write() const;
    // The bytes Write gives.
    uint32_t Size() const;
};
