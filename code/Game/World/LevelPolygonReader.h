// Reads a sector's polygon record and tells whether it was whole: the polygon reader stops
// quietly at a cut, so the declared point count is looked at first. Used by the level readers
// of every sector that embeds a polygon.
#pragma once

#include <cstdint>

#include "Common/MWRecordReader.h"
#include "World/MWSector.h"

// The bytes read go to `bytes`; false when the record was cut short.
inline bool ReadWholePolygon(MWSector& sector, VCFile& file, uint32_t& bytes)
{
    bytes = 0;
    uint16_t count = 0;
    {
        MWRecordReader peek(file);
        if (!peek.Read(count) || file.Seek(-2, 1) != VCFileNoError) return false;
    }
    bytes = sector.LoadPolygon(file);
    return bytes == 2u + 4u * count && sector.GetPointCount() == count;
}
