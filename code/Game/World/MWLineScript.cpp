/*
 * Reads a scripted line's record: the segment first, then the layer, area id and script byte that
 * follow it.
 */
#include "World/MWLineScript.h"

#include "Common/MWRecordReader.h"

uint32_t MWLineScript::Load(VCFile& file)
{
    uint32_t consumed = LoadSegment(file);
    if (consumed != 8) return consumed;
    MWRecordReader reader(file);
    uint16_t readLayer = 0;
    uint16_t readArea = 0;
    uint8_t readHasScript = 0;
    // The fields change only when all three reads succeed.
    if (reader.Read(readLayer) && reader.Read(readArea) && reader.Read(readHasScript)) {
        layer = readLayer;
        areaId = readArea;
        hasScript = readHasScript;
    }
    return consumed + reader.Consumed();
}
