// The segment from p0 to p1: level annotation lines derive from it, and the grid's sight and
// movement queries intersect it. A plain value; the tests here use exact float comparisons.
#pragma once

#include "VCLIBNG/Geometry/VCGeoHalfLine2D.h"

class VCGeoBoundingBox2D;

class VCGeoSegment2D : public VCGeoHalfLine2D {
public:
    constexpr VCGeoSegment2D() = default;
    constexpr VCGeoSegment2D(const VCGeoPoint2D& from, const VCGeoPoint2D& to)
        : VCGeoHalfLine2D(from, to)
    {}
    constexpr VCGeoSegment2D(const VCGeoSegment2D&) = default;
    VCGeoSegment2D& operator=(const VCGeoSegment2D&) = default;

    void ResetToZero()
    {
        p0 = VCGeoPoint2D();
        p1 = VCGeoPoint2D();
    }
    VCGeoVector2D GetVector() const { return p1.VectorFrom(p0); }

    VCGeoIntersection2D Intersection(const VCGeoSegment2D& other) const;
    VCGeoIntersection2D IntersectLine(const VCGeoLine2D& line) const;

    bool Intersects(const VCGeoSegment2D& other) const;
    bool IntersectsLine(const VCGeoLine2D& line) const;
    bool IntersectsBox(const VCGeoBoundingBox2D& box) const;
    // On the segment exactly: inside its box and with a zero cross product (no tolerance).
    bool Contains(const VCGeoPoint2D& point) const;
    // Whether the point's projection on the segment's line falls between the end points.
    bool ProjectionFallsInside(const VCGeoPoint2D& point) const;
};
