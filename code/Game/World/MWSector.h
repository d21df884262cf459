// A polygon region of the level map with kind bits: the base of every sector kind. The level's
// geometry database owns the sectors of a mission; mobile elements own their own footprints.
#pragma once

#include <cstdint>

#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPolygon2DArray.h"

class VCDrawManager;
class VCFile;

class MWSector : public VCGeoPolygon2DArray {
public:
    // Kind bits.
    static constexpr uint32_t kKindWalkable = 0x1;
    static constexpr uint32_t kKindRepulsiveEdges = 0x2;
    static constexpr uint32_t kKindPatch = 0x4;
    static constexpr uint32_t kKindScript = 0x8;
    static constexpr uint32_t kKindMaterial = 0x10;
    static constexpr uint32_t kKindPlane = 0x20;
    static constexpr uint32_t kKindMotionHunk = 0x40;
    static constexpr uint32_t kKindEdgeLines = 0x80;
    static constexpr uint32_t kKindPatchPresence = 0x100;
    static constexpr uint32_t kKindLift = 0x200;
    static constexpr uint32_t kKindLiftLanding = 0x400;
    static constexpr uint32_t kKindSurround = 0x800;
    static constexpr uint32_t kKindDoor = 0x1000;
    static constexpr uint32_t kKindBuilding = 0x2000;
    static constexpr uint32_t kKindShadow = 0x4000;
    static constexpr uint32_t kKindJump = 0x8000;
    static constexpr uint32_t kKindRailroad = 0x10000;
    // The kind bits of the blocking polygons of the motion hunk.
    static constexpr uint32_t kKindBlocking = 0x42;

    // Colour, value and flag with which doors are highlighted.
    static constexpr uint16_t kDoorColour = 0x60D0;
    static constexpr uint32_t kDoorValue = 96;

    uint32_t kindBits = 0;
    // 0: not drawn filled; edge lines made from the sector copy it.
    uint8_t active = 1;
    // Creation order within the mission; see ResetIdCounter.
    uint16_t id = 0;
    // Box of the points, grown as the polygon is read.
    VCGeoBoundingBox2D box;

    MWSector();
    explicit MWSector(uint32_t kind);
    // Takes the polygon, kind bits, active flag and box; the copy gets a new id.
    MWSector(const MWSector& other);
    MWSector& operator=(const MWSector&) = delete;
    virtual ~MWSector();

    // The world object calls it when a mission starts, so that its sectors are numbered from 0.
    static void ResetIdCounter();

    // The polygon record: u16 count, then count corners as i16 x, i16 y. Answers the bytes
    // consumed, 2 + 4 x count for a whole record, less when the file ends early.
    uint32_t LoadPolygon(VCFile& file);

    // Each edge, the closing one first, clipped to the view box and drawn relative to its
    // corner, scaled unless the scale is exactly 1.
    void DrawOutline(VCDrawManager& drawManager, VCSurfaceId surface,
                     const VCGeoBoundingBox2D& viewBox, float scale, uint16_t colour) const;
    // Hands the polygon to the overlay draw manager when it has more than two points and the
    // sector is active.
    void DrawFilled(uint16_t colour, uint32_t value, uint32_t flag) const;

    // The part of an edge inside the view box, relative to the box's minimum corner and scaled
    // unless the scale is exactly 1; false when nothing of it is inside. Shared with the lines.
    static bool ClipEdgeToView(const VCGeoSegment2D& edge, const VCGeoBoundingBox2D& viewBox,
                               float scale, VCGeoSegment2D& out);

    // ---------------------------------------------------------------------------------------
    // Id exhaustion.

    // True once the counter has handed out 0xFFFF (the id that means none in references) or
    // wrapped since the last reset: the level readers then refuse the sector.
    static bool IdsExhausted();
};
