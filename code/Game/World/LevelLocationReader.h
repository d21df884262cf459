// Reads the place of a tactical or scripted level record (i16 x, i16 y, u16 area id, u16 layer)
// and resolves its area through the grid's sector table. Used by the point and line loaders.
#pragma once

#include <cstdint>

#include "Common/MWRecordReader.h"
#include "Elements/MWLocation.h"
#include "World/MWFastFindGrid.h"

// False when the record is cut short, or names an area the grid lacks or a layer past L.
inline bool ReadLevelLocation(MWRecordReader& reader, const MWFastFindGrid& grid,
                              MWLocation& location)
{
    int16_t x = 0;
    int16_t y = 0;
    uint16_t areaId = 0;
    uint16_t layer = 0;
    if (!reader.Read(x) || !reader.Read(y) || !reader.Read(areaId) || !reader.Read(layer))
        return false;
    location.x = x;
    location.y = y;
    location.layer = layer;
    return grid.ResolveArea(areaId, layer, location.area);
}
