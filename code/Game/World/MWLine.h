// An annotation segment of the level that means something when an element crosses or nears
// it: the base of every line kind. The geometry database owns the lines of a level; elements
// own the lines they make for themselves.
#pragma once

#include <cstdint>

#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoSegment2D.h"
#include "World/RelaxedByte.h"

class MWSector;
class VCDrawManager;
class VCFile;
class VCGeoBoundingBox2D;

class MWLine : public VCGeoSegment2D {
public:
    // Kind bits.
    static constexpr uint32_t kKindSide = 0x1;
    static constexpr uint32_t kKindRepulsive = 0x2;
    static constexpr uint32_t kKindElevation = 0x4;
    static constexpr uint32_t kKindBond = 0x8;
    static constexpr uint32_t kKindZoneEdge = 0x10;
    static constexpr uint32_t kKindMaterialEdge = 0x20;
    static constexpr uint32_t kKindPatchEdge = 0x40;
    static constexpr uint32_t kKindRepulsiveBody = 0x80;
    static constexpr uint32_t kKindBothSides = 0x100;
    static constexpr uint32_t kKindCover = 0x200;
    static constexpr uint32_t kKindJump = 0x400;
    static constexpr uint32_t kKindRailroadEdge = 0x800;
    static constexpr uint32_t kKindDisplayOrder = 0x1000;
    // Edge lines of material and railroad sectors.
    static constexpr uint32_t kKindMaterialEdgeLine = kKindMaterialEdge | kKindBond;
    static constexpr uint32_t kKindRailroadEdgeLine = kKindRailroadEdge | kKindBond;

    uint32_t kindBits = 0;
    // Read by the path finder's worker while patches switch it.
    RelaxedByte enabled = 1;
    // The material, railroad or patch sector of an edge line; null otherwise.
    MWSector* link = nullptr;

    MWLine() = default;
    explicit MWLine(uint32_t kind) : kindBits(kind) {}
    MWLine(uint32_t kind, const VCGeoPoint2D& from, const VCGeoPoint2D& to)
        : VCGeoSegment2D(from, to), kindBits(kind)
    {}
    virtual ~MWLine() = default;

    // The segment clipped to the view box, drawn like a sector's outline.
    virtual void DrawDebug(VCDrawManager& drawManager, VCSurfaceId surface,
                           const VCGeoBoundingBox2D& viewBox, float scale, uint16_t colour) const;

    // i16 x0, y0, x1, y1; answers the bytes consumed (8 for a whole record).
    uint32_t LoadSegment(VCFile& file);

    float GetMaxX() const { return p0.x > p1.x ? p0.x : p1.x; }
    float GetMinX() const { return p0.x < p1.x ? p0.x : p1.x; }
    float GetMaxY() const { return p0.y > p1.y ? p0.y : p1.y; }
    float GetMinY() const { return p0.y < p1.y ? p0.y : p1.y; }

protected:
    void DrawSegment(const VCGeoSegment2D& segment, VCDrawManager& drawManager, VCSurfaceId surface,
                     const VCGeoBoundingBox2D& viewBox, float scale, uint16_t colour) const;
};
