// Writes the sprite part of an element's level record: the sprite file and profile names, the
// alternate look, and the placement of mode 0 (actors), 1 (effects) or 2 (objects). Used by
// tests and benchmarks that build level records.
#pragma once

#include <cstdint>
#include <string>

#include "SpriteBuilder/SpriteBytes.h"

struct SpritePartBox {
    uint16_t x1 = 0;
    uint16_t y1 = 0;
    uint16_t x2 = 0;
    uint16_t y2 = 0;
};

struct SpritePart {
    int32_t mode = 0;
    std::string fileName;
    std::string profileName;
    // Modes 0 and 2: the has-alternate byte and the alternate names.
    uint8_t hasAlternate = 0;
    std::string alternateFileName;
    std::string alternateProfileName;

    // Mode 0.
    uint8_t standingBoxIndex = 0;
    SpritePartBox standingBox;
    uint8_t lyingBoxIndex = 0;
    SpritePartBox lyingBox;
    uint16_t left = 0;
    uint16_t top = 0;
    uint16_t layer = 0;
    uint16_t motionArea = 0xFFFF;
    uint16_t viewArea = 0;
    uint8_t projection = 0;
    uint8_t direction = 0;

    // Mode 1 (x, y from left and top).
    uint16_t height = 0;

    // Mode 2 (also left, top, layer, motion area, view area).
    uint8_t held = 0;
    uint16_t owner = 0;
    uint16_t objectDirection = 0;
    uint16_t animation = 0;
};

SpriteBytes WriteSpritePart(const SpritePart& part);
// The bytes of the names and flags alone (what the sprite-file reader consumes).
uint32_t SpritePartNameBytes(const SpritePart& part);
