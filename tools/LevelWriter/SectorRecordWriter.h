// Writes the level records of sectors: the polygon record that every sector record embeds.
#pragma once

#include <cstdint>
#include <vector>

#include "LevelWriter/LevelBytes.h"

struct LevelPoint {
    int16_t x = 0;
    int16_t y = 0;
};

class SectorRecordWriter {
public:
    // u16 count, then each corner as i16 x, i16 y.
    static void Polygon(LevelBytes& out, const std::vector<LevelPoint>& corners);
};
