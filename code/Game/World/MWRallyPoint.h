// A place where hostile NPCs gather. Kept in a global list, to which the behaviour code adds
// more at level start.
#pragma once

#include <cstdint>

#include "Containers/CursorList.h"
#include "Elements/MWLocation.h"

class MWFastFindGrid;
class VCFile;

class MWRallyPoint {
public:
    MWLocation location;
    uint32_t value = 0;
    // The behaviour code's own reference; null at construction.
    void* data = nullptr;

    virtual ~MWRallyPoint() = default;

    static CursorList<MWRallyPoint*>& GlobalList();

    // ---------------------------------------------------------------------------------------
    // Level record.
public:
    // x, y, area, layer, value: 10 bytes. MWFastFindGrid::kHunkFailed when the area or layer
    // names nothing.
    uint32_t Load(VCFile& file, const MWFastFindGrid& grid);
};
