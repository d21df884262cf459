// Writes the level records of lines: the plain segment and the scripted line.
#pragma once

#include <cstdint>

#include "LevelWriter/LevelBytes.h"
#include "LevelWriter/SectorRecordWriter.h"

class LineRecordWriter {
public:
    // i16 x0, y0, x1, y1.
    static void Segment(LevelBytes& out, LevelPoint from, LevelPoint to);
    // The segment, u16 layer, u16 area id, has-script byte.
    static void ScriptedLine(LevelBytes& out, LevelPoint from, LevelPoint to, uint16_t layer,
                             uint16_t areaId, uint8_t hasScript);
};
