// An axis-aligned 2D box with a valid flag (0 = empty), and its tests and clipping against
// points, lines, segments, polylines and polygons. A plain value held by sectors, cells and views.
#pragma once

#include <cstdint>

#include "VCLIBNG/Geometry/VCGeoVector2D.h"

class VCFile;
class VCGeoLine2D;
class VCGeoSegment2D;
class VCGeoIntersection2D;
class VCGeoPolyLine2DArray;
class VCGeoPolygon2DArray;
class VCGeoPolyLine2DList;
class VCGeoPolygon2DList;

class VCGeoBoundingBox2D {
public:
    VCGeoPoint2D min;
    VCGeoPoint2D max;
    uint8_t valid = 0;

    VCGeoBoundingBox2D() = default;
    // The corners are taken as given, not reordered (IsWellFormed tells).
    VCGeoBoundingBox2D(const VCGeoPoint2D& minCorner, const VCGeoPoint2D& maxCorner)
        : min(minCorner), max(maxCorner), valid(1)
    {}
    VCGeoBoundingBox2D(float x0, float y0, float x1, float y1) : min(x0, y0), max(x1, y1), valid(1)
    {}
    explicit VCGeoBoundingBox2D(const VCGeoPoint2D& point) : min(point), max(point), valid(1) {}
    // The box spanned by the segment's end points, ordered per axis.
    explicit VCGeoBoundingBox2D(const VCGeoSegment2D& segment);
    // The box between corner and corner + (width, height), ordered per axis.
    VCGeoBoundingBox2D(const VCGeoPoint2D& corner, float width, float height);
    // An empty source copies only its flag: the corners carry no meaning then.
    VCGeoBoundingBox2D(const VCGeoBoundingBox2D& other);
    VCGeoBoundingBox2D& operator=(const VCGeoBoundingBox2D& other);

    bool Set(const VCGeoPoint2D& minCorner, const VCGeoPoint2D& maxCorner);
    void Clear() { valid = 0; }
    bool IsValid() const { return valid != 0; }
    bool IsWellFormed() const { return !valid || (min.x <= max.x && min.y <= max.y); }

    void IncludePoint(const VCGeoPoint2D& point);
    void IncludeSegment(const VCGeoSegment2D& segment);
    void IncludeBox(const VCGeoBoundingBox2D& box);
    void IncludePolyLine(const VCGeoPolyLine2DList& polyLine);

    bool Contains(const VCGeoPoint2D& point) const
    {
        return valid && min.x <= point.x && point.x <= max.x && min.y <= point.y &&
               point.y <= max.y;
    }
    bool ContainsHalfOpen(const VCGeoPoint2D& point) const
    {
        return valid && min.x <= point.x && point.x < max.x && min.y <= point.y && point.y < max.y;
    }
    bool ContainsSegment(const VCGeoSegment2D& segment) const;
    bool ContainsBox(const VCGeoBoundingBox2D& box) const;
    // Boxes that only touch are not disjoint.
    bool IsDisjoint(const VCGeoBoundingBox2D& box) const;
    bool Intersects(const VCGeoBoundingBox2D& box) const { return !IsDisjoint(box); }
    VCGeoBoundingBox2D Intersection(const VCGeoBoundingBox2D& box) const;
    // Exactly on one of the four sides; the valid flag is not consulted.
    bool IsOnBorder(const VCGeoPoint2D& point) const;
    VCGeoPoint2D GetCenter() const { return {(min.x + max.x) / 2.0f, (min.y + max.y) / 2.0f}; }

    VCGeoBoundingBox2D Plus(const VCGeoPoint2D& offset) const
    {
        return {min.Plus(offset), max.Plus(offset)};
    }
    VCGeoBoundingBox2D Minus(const VCGeoPoint2D& offset) const
    {
        return {min.Minus(offset), max.Minus(offset)};
    }
    void AddInPlace(const VCGeoPoint2D& offset)
    {
        min.AddInPlace(offset);
        max.AddInPlace(offset);
    }
    void SubtractInPlace(const VCGeoPoint2D& offset)
    {
        min.SubtractInPlace(offset);
        max.SubtractInPlace(offset);
    }
    void MultiplyInPlace(float factor);

    // Against lines and segments.
    bool MissesAxisParallelLine(const VCGeoLine2D& line) const;
    bool IntersectsLine(const VCGeoLine2D& line) const;
    bool IsSegmentOutside(const VCGeoSegment2D& segment) const;
    bool IntersectsSegment(const VCGeoSegment2D& segment) const;
    // The part of the segment inside the box (kind 4), or none.
    VCGeoIntersection2D ClipSegment(const VCGeoSegment2D& segment) const;

    // Against polylines and polygons.
    bool IntersectsPolyLine(const VCGeoPolyLine2DArray& polyLine) const;
    bool IntersectsPolygon(const VCGeoPolygon2DArray& polygon) const;
    // Clips the polygon to the box into output (cleared first); output ends empty when less
    // than a triangle is left.
    void ClipPolygon(const VCGeoPolygon2DList& input, VCGeoPolygon2DList& output) const;

    // Transfers min.x, min.y, max.x, max.y; the valid flag is not stored.
    bool Serialize(VCFile& file);
};
