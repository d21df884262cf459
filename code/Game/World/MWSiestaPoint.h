// A place where an NPC looking for rest may settle. Kept in a global list; its occupied state
// is saved with the behaviour code's state.
#pragma once

#include <cstdint>

#include "Containers/CursorList.h"
#include "Elements/MWLocation.h"

class VCFile;
class MWFastFindGrid;

class MWSiestaPoint {
public:
    MWLocation location;
    uint16_t occupied = 0;
    // 16-way direction.
    uint16_t facing = 0;

    virtual ~MWSiestaPoint() = default;

    // The occupied state (one byte), then the marker.
    bool Serialize(VCFile& file);

    static CursorList<MWSiestaPoint*>& GlobalList();

    // ---------------------------------------------------------------------------------------
    // Level record.
public:
    // x, y, area, layer, facing (stored XOR 8): 10 bytes. MWFastFindGrid::kHunkFailed when the
    // area or layer names nothing.
    uint32_t Load(VCFile& file, const MWFastFindGrid& grid);
};
