/*
 * Writes line records field by field. A scripted line starts with the plain segment's eight bytes,
 * so both share that layout.
 */
#include "LevelWriter/LineRecordWriter.h"

void LineRecordWriter::Segment(LevelBytes& out, LevelPoint from, LevelPoint to)
{
    out.I16(from.x).I16(from.y).I16(to.x).I16(to.y);
}

void LineRecordWriter::ScriptedLine(LevelBytes& out, LevelPoint from, LevelPoint to, uint16_t layer,
                                    uint16_t areaId, uint8_t hasScript)
{
    Segment(out, from, to);
    out.U16(layer).U16(areaId).U8(hasScript);
}
