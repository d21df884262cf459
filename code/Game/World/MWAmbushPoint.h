// A place where hostile NPCs lie in ambush, with the box they watch. Kept in a global list that
// the behaviour code reads.
#pragma once

#include "Containers/CursorList.h"
#include "Elements/MWLocation.h"
#include "Geometry/MWVector3D.h"
#include "Geometry/VCGeoBoundingBox2D.h"

class MWFastFindGrid;
class VCFile;

class MWAmbushPoint {
public:
    // Half extents of the watched box; the height is squeezed like the isometric view.
    static constexpr float kHalfWidth = 250.0f;
    static constexpr float kHalfHeight = 143.39412f;

    MWLocation location;
    MWVector3D vector;
    VCGeoBoundingBox2D box;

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
