// A place where hostile NPCs lie in ambush, with the box they watch. Kept in a global list that
// the behaviour code reads.
#pragma once

#include <cstdint>

#include "VCLIBNG/Containers/CursorList.h"
#include "Elements/MWLocation.h"
#include "VCLIBNG/Geometry/MWVector3D.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"

class MWFastFindGrid;
class VCFile;

class MWAmbushPoint {
public:
    // Half extents of the watched box; the height is squeezed like the isometric view.
    static constexpr float kHalfWidth = 250.0f;
    static constexpr float kHalfHeight = 143.39412f;

    MWLocation location;
    // The raised point of the place, and the point's place in the list; both set at level start.
    MWVector3D vector;
    VCGeoBoundingBox2D box;
    uint16_t index = 0;

    MWAmbushPoint() = default;
    explicit MWAmbushPoint(const MWLocation& where);
    virtual ~MWAmbushPoint() = default;

    static CursorList<MWAmbushPoint*>& GlobalList();

    // ---------------------------------------------------------------------------------------
    // Level record.
public:
    // x, y, area, layer: 8 bytes; also places the watched box. MWFastFindGrid::kHunkFailed
    // when the area or layer names nothing.
    uint32_t Load(VCFile& file, const MWFastFindGrid& grid);
};
