// Builds the level record of one mask, byte for byte as the mask hunk holds it, and the
// run-length encoding of its bitmap, for our sample levels and the tests. A plain value.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "LevelWriter/LevelBytes.h"

class MaskRecord {
public:
    uint8_t flags = 0;
    std::vector<std::pair<uint16_t, uint16_t>> footProfile;
    std::vector<std::pair<uint16_t, uint16_t>> pointProfile;
    // Written with flags 0x2 and 0x10.
    uint16_t obstacleIndex = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    // The encoded bitmap, written after its u16 size.
    std::vector<uint8_t> data;

    // Encodes rows of decoded bytes (8 pixels each, leftmost in the high bit): runs of 3 or
    // more equal bytes as repeats, the rest as literals, each row behind its byte count.
    static std::vector<uint8_t> EncodeRows(const std::vector<std::vector<uint8_t>>& rows);
    // Appends the record to out.
    void Write(LevelBytes& out) const;
};
