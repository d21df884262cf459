// Builds the level record of one picture patch, byte for byte as the patch hunk holds it, with
// its picture encoded as an embedded JPEG, for our sample levels and the tests. A plain value.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "LevelWriter/LevelBytes.h"
#include "LevelWriter/SectorRecordWriter.h"

class PatchRecord {
public:
    uint8_t reacting = 1;
    uint8_t animated = 0;
    // Written when animated is not 0.
    uint8_t animateOnRelease = 0;
    uint8_t animateOnSwitch = 0;
    uint8_t animateOnApply = 0;
    uint16_t element = 0;
    uint8_t kindVariant = 0;
    uint16_t layer = 0;
    uint16_t area = 0;
    uint8_t notLocked = 1;
    // In cells of 64 pixels.
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t width = 1;
    uint16_t height = 1;
    // The picture's RGB565 pixels, row by row; empty for a picture of one grey. The JPEG is
    // written at the size below, 64 x width by 64 x height unless a test asks for another.
    std::vector<uint16_t> pixels;
    uint16_t pictureWidth = 0;
    uint16_t pictureHeight = 0;
    // (layer, index) of the masks on when released and when applied.
    std::vector<std::pair<uint16_t, uint16_t>> masksReleased;
    std::vector<std::pair<uint16_t, uint16_t>> masksApplied;
    // Indexes into layer 0's sight obstacles, from 0.
    std::vector<uint16_t> obstaclesReleased;
    std::vector<uint16_t> obstaclesApplied;
    std::vector<LevelPoint> pictureA;
    std::vector<LevelPoint> pictureB;
    std::vector<LevelPoint> wallA;
    std::vector<LevelPoint> wallB;
    std::vector<LevelPoint> presence;
    std::vector<LevelPoint> second;
    uint16_t referenceX = 0;
    uint16_t referenceY = 0;

    // The JPEG bytes of an RGB565 picture (quality 95); empty when the encoder fails.
    static std::vector<uint8_t> EncodeJpeg(const std::vector<uint16_t>& pixels, uint16_t width,
                                           uint16_t height);
    // Appends the record to out.
    void Write(LevelBytes& out) const;
    // A "PAT " payload: version 10, the count and the records.
    static LevelBytes Hunk(const std::vector<PatchRecord>& records);
};
