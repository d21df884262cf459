/*
 * Evaluates an infinite line at a given x or y, and meets it with a segment in two ways.
 * IntersectSegment solves slope equations in double and returns the meeting point or the whole
 * segment. IntersectsSegment only answers yes or no, from a box test and two float cross products.
 */
#include "VCLIBNG/Geometry/VCGeoLine2D.h"

#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoIntersection2D.h"
#include "VCLIBNG/Geometry/VCGeoSegment2D.h"

float VCGeoLine2D::XAtY(float y) const
{
    if (p1.x - p0.x == 0.0f || p1.y - p0.y == 0.0f) return p0.x;
    return p0.x + (y - p0.y) * (p1.x - p0.x) / (p1.y - p0.y);
}

float VCGeoLine2D::YAtX(float x) const
{
    if (p1.y - p0.y == 0.0f || p1.x - p0.x == 0.0f) return p0.y;
    return p0.y + (x - p0.x) * (p1.y - p0.y) / (p1.x - p0.x);
}

VCGeoIntersection2D VCGeoLine2D::IntersectSegment(const VCGeoSegment2D& segment) const
{
    const double x0 = p0.x, y0 = p0.y, x1 = p1.x, y1 = p1.y;
    const double sx0 = segment.p0.x, sy0 = segment.p0.y, sx1 = segment.p1.x, sy1 = segment.p1.y;
    VCGeoIntersection2D result;

    // A vertical line has no slope, so it is settled before the divisions below; a line whose two
    // points coincide also lands here.
    if (x1 - x0 == 0.0) {
        if (sx1 - sx0 == 0.0) {
            if (x0 == sx0) result.SetSegment(segment);
            return result;
        }
        const double m = (sy1 - sy0) / (sx1 - sx0);
        if (VCGeoIntersection2D::WithinRange(x0, sx0, sx1))
            result.SetPoint(
                VCGeoPoint2D(static_cast<float>(x0), static_cast<float>(x0 * m + sy0 - sx0 * m)));
        return result;
    }

    const double mL = (y1 - y0) / (x1 - x0);
    const double bL = y0 - x0 * mL;
    if (sx1 - sx0 == 0.0) {
        const double y = sx0 * mL + bL;
        if (VCGeoIntersection2D::WithinRange(y, sy0, sy1))
            result.SetPoint(VCGeoPoint2D(static_cast<float>(sx0), static_cast<float>(y)));
        return result;
    }
    const double mS = (sy1 - sy0) / (sx1 - sx0);
    const double bS = sy0 - sx0 * mS;
    // Line (0,0)-(2,2) has slope 1 and offset 0, segment (0,2)-(2,0) slope -1 and offset 2, so x =
    // 2 / 2 = 1 and y = 1.
    if (mL != mS) {
        const double x = (bS - bL) / (mL - mS);
        if (VCGeoIntersection2D::WithinRange(x, sx0, sx1))
            result.SetPoint(VCGeoPoint2D(static_cast<float>(x), static_cast<float>(x * mL + bL)));
        return result;
    }
    // Parallel lines meet only when the offsets are exactly equal, and then the whole segment is
    // shared.
    if (bL == bS) result.SetSegment(segment);
    return result;
}

bool VCGeoLine2D::IntersectsSegment(const VCGeoSegment2D& segment) const
{
    if (!VCGeoBoundingBox2D(segment).IntersectsLine(*this)) return false;
    const VCGeoVector2D d = p1.VectorFrom(p0);
    // Ends on opposite sides of the line give crosses of opposite sign; a zero means an end on the
    // line, which counts as meeting.
    const float c0 = d.Cross(segment.p0.VectorFrom(p0));
    const float c1 = d.Cross(segment.p1.VectorFrom(p0));
    return (c0 >= 0.0f && c1 <= 0.0f) || (c0 <= 0.0f && c1 >= 0.0f);
}
