/*
 * Intersects a segment with segments, lines and boxes, and tests points against it. Intersection
 * works out the shared point or stretch from slopes and intercepts in double, treats vertical
 * segments apart because they have no slope, and hands collinear pairs to CollinearOverlap.
 * Intersects only answers yes or no, from bounding boxes and cross-product signs, without a
 * division. Line and box queries are forwarded to the other operand's class.
 */
#include "VCLIBNG/Geometry/VCGeoSegment2D.h"

#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoIntersection2D.h"

namespace {

// Overlap of two collinear segments along one axis (0 = x, 1 = y). Each segment is first
// ordered along the axis; a segment returned whole keeps its own end order.
VCGeoIntersection2D CollinearOverlap(const VCGeoSegment2D& a, const VCGeoSegment2D& b, int axis)
{
    auto along = [axis](const VCGeoPoint2D& p) { return axis == 0 ? p.x : p.y; };
    const bool aForward = along(a.p0) <= along(a.p1);
    const bool bForward = along(b.p0) <= along(b.p1);
    const VCGeoPoint2D& a0 = aForward ? a.p0 : a.p1;
    const VCGeoPoint2D& a1 = aForward ? a.p1 : a.p0;
    const VCGeoPoint2D& b0 = bForward ? b.p0 : b.p1;
    const VCGeoPoint2D& b1 = bForward ? b.p1 : b.p0;
    const float ca0 = along(a0), ca1 = along(a1), cb0 = along(b0), cb1 = along(b1);

    VCGeoIntersection2D result;
    if (ca0 > cb1 || cb0 > ca1) return result;
    // The overlap starts at the larger start and stops at the smaller end: 0..4 and 2..6 along the
    // axis give 2..4. Ranges that only touch, such as 0..2 and 2..5, give a segment with equal
    // ends.
    if (cb0 < ca0 && ca0 <= cb1)
        result.SetSegment(ca1 <= cb1 ? a : VCGeoSegment2D(a0, b1));
    else if (ca0 < cb0 && cb0 <= ca1)
        result.SetSegment(cb1 <= ca1 ? b : VCGeoSegment2D(b0, a1));
    else if (ca0 == cb0)
        result.SetSegment(ca1 <= cb1 ? a : b);
    return result;
}

// True when the two end points lie on opposite sides of the line or on it.
bool Straddles(const VCGeoLine2D& line, const VCGeoPoint2D& s0, const VCGeoPoint2D& s1)
{
    const float dx = line.p1.x - line.p0.x;
    const float dy = line.p1.y - line.p0.y;
    const float c0 = dx * (s0.y - line.p0.y) - dy * (s0.x - line.p0.x);
    const float c1 = dx * (s1.y - line.p0.y) - dy * (s1.x - line.p0.x);
    // Zero counts as both sides, so an end point touching the line is enough.
    return (c0 >= 0.0f && c1 <= 0.0f) || (c0 <= 0.0f && c1 >= 0.0f);
}

} // namespace

VCGeoIntersection2D VCGeoSegment2D::Intersection(const VCGeoSegment2D& other) const
{
    const double ax0 = p0.x, ay0 = p0.y, ax1 = p1.x, ay1 = p1.y;
    const double bx0 = other.p0.x, by0 = other.p0.y, bx1 = other.p1.x, by1 = other.p1.y;
    // A zero-length segment also counts as vertical, which keeps the slope divisions below from
    // dividing by zero.
    const bool aVertical = ax1 - ax0 == 0.0;
    const bool bVertical = bx1 - bx0 == 0.0;
    VCGeoIntersection2D result;

    if (aVertical) {
        if (bVertical) return ax0 == bx0 ? CollinearOverlap(*this, other, 1) : result;
        const double mB = (by1 - by0) / (bx1 - bx0);
        const double bB = by0 - bx0 * mB;
        const double y = ax0 * mB + bB;
        if (VCGeoIntersection2D::WithinRange(y, ay0, ay1) &&
            VCGeoIntersection2D::WithinRange(ax0, bx0, bx1))
            result.SetPoint(VCGeoPoint2D(static_cast<float>(ax0), static_cast<float>(y)));
        return result;
    }

    const double mA = (ay1 - ay0) / (ax1 - ax0);
    const double bA = ay0 - ax0 * mA;
    if (bVertical) {
        const double y = bx0 * mA + bA;
        if (VCGeoIntersection2D::WithinRange(y, ay0, ay1) &&
            VCGeoIntersection2D::WithinRange(y, by0, by1) &&
            VCGeoIntersection2D::WithinRange(bx0, ax0, ax1))
            result.SetPoint(VCGeoPoint2D(static_cast<float>(bx0), static_cast<float>(y)));
        return result;
    }
    const double mB = (by1 - by0) / (bx1 - bx0);
    const double bB = by0 - bx0 * mB;
    if (mA != mB) {
        // From mA * x + bA = mB * x + bB. For (0,0)-(4,4) and (0,4)-(4,0) the slopes are 1 and -1,
        // the intercepts 0 and 4, so x = 4 / 2 = 2 and y = 2.
        const double x = (bB - bA) / (mA - mB);
        if (VCGeoIntersection2D::WithinRange(x, ax0, ax1) &&
            VCGeoIntersection2D::WithinRange(x, bx0, bx1))
            result.SetPoint(VCGeoPoint2D(static_cast<float>(x), static_cast<float>(x * mA + bA)));
        return result;
    }
    return bA == bB ? CollinearOverlap(*this, other, 0) : result;
}

VCGeoIntersection2D VCGeoSegment2D::IntersectLine(const VCGeoLine2D& line) const
{
    return line.IntersectSegment(*this);
}

bool VCGeoSegment2D::Intersects(const VCGeoSegment2D& other) const
{
    // Needed for collinear segments: for (0,0)-(1,0) and (2,0)-(3,0) every cross product is 0, so
    // both straddle tests pass although the segments lie apart.
    if (VCGeoBoundingBox2D(*this).IsDisjoint(VCGeoBoundingBox2D(other))) return false;
    return Straddles(*this, other.p0, other.p1) && Straddles(other, p0, p1);
}

bool VCGeoSegment2D::IntersectsLine(const VCGeoLine2D& line) const
{
    return line.IntersectsSegment(*this);
}

bool VCGeoSegment2D::IntersectsBox(const VCGeoBoundingBox2D& box) const
{
    return box.IntersectsSegment(*this);
}

bool VCGeoSegment2D::Contains(const VCGeoPoint2D& point) const
{
    // The cross product is zero along the whole line, so the box is what excludes points beyond
    // the ends.
    if (!VCGeoBoundingBox2D(*this).Contains(point)) return false;
    return GetVector().Cross(point.VectorFrom(p0)) == 0.0f;
}

bool VCGeoSegment2D::ProjectionFallsInside(const VCGeoPoint2D& point) const
{
    // For (0,0)-(4,0) and the point (3,5) the products are 12 and -4, so it falls inside. A
    // zero-length segment gives 0 twice and accepts every finite point.
    const VCGeoVector2D d = GetVector();
    return point.VectorFrom(p0).Dot(d) >= 0.0f && point.VectorFrom(p1).Dot(d) <= 0.0f;
}
