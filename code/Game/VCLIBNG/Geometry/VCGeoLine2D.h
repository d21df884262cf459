// The infinite line through two points, base of rays and segments. A plain value; its
// intersection with a segment is computed in double precision (see VCGeoIntersection2D).
#pragma once

#include "VCLIBNG/Geometry/VCGeoVector2D.h"

class VCGeoSegment2D;
class VCGeoIntersection2D;

class VCGeoLine2D {
public:
    VCGeoPoint2D p0;
    VCGeoPoint2D p1;

    constexpr VCGeoLine2D() = default;
    constexpr VCGeoLine2D(const VCGeoPoint2D& from, const VCGeoPoint2D& to) : p0(from), p1(to) {}
    // Through point along direction: p1 = point + direction. Chosen over the two-point form
    // only when the second argument is a VCGeoVector2D.
    constexpr VCGeoLine2D(const VCGeoPoint2D& point, const VCGeoVector2D& direction)
        : p0(point), p1(point.x + direction.x, point.y + direction.y)
    {}
    constexpr VCGeoLine2D(const VCGeoLine2D&) = default;
    VCGeoLine2D& operator=(const VCGeoLine2D&) = default;

    void SetDirection(const VCGeoVector2D& direction) { p1 = p0.Plus(direction); }

    // x of the line at height y; x0 for a vertical line, and x0 too for a horizontal one,
    // where no single answer exists (keeps infinities out of cell numbers).
    float XAtY(float y) const;
    // y of the line at abscissa x; y0 for a horizontal line, and y0 too for a vertical one.
    float YAtX(float x) const;

    VCGeoIntersection2D IntersectSegment(const VCGeoSegment2D& segment) const;
    bool IntersectsSegment(const VCGeoSegment2D& segment) const;
};
