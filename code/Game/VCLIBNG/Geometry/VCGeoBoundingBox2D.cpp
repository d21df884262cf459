#include "Geometry/VCGeoBoundingBox2D.h"

#include <algorithm>

#include "Geometry/VCGeoIntersection2D.h"
#include "Geometry/VCGeoPolygon2DArray.h"
#include "Geometry/VCGeoSegment2D.h"

VCGeoBoundingBox2D::VCGeoBoundingBox2D(const VCGeoSegment2D& segment)
    : min(std::min(segment.p0.x, segment.p1.x), std::min(segment.p0.y, segment.p1.y))
    , max(std::max(segment.p0.x, segment.p1.x), std::max(segment.p0.y, segment.p1.y))
    , valid(1)
{
}

VCGeoBoundingBox2D::VCGeoBoundingBox2D(const VCGeoPoint2D& corner, float width, float height)
    : valid(1)
{
    const VCGeoPoint2D other(corner.x + width, corner.y + height);
    min = VCGeoPoint2D(std::min(corner.x, other.x), std::min(corner.y, other.y));
    max = VCGeoPoint2D(std::max(corner.x, other.x), std::max(corner.y, other.y));
}

VCGeoBoundingBox2D::VCGeoBoundingBox2D(const VCGeoBoundingBox2D& other)
    : valid(other.valid)
{
    if (other.valid) {
        min = other.min;
        max = other.max;
    }
}

VCGeoBoundingBox2D& VCGeoBoundingBox2D::operator=(const VCGeoBoundingBox2D& other)
{
    if (this == &other)
        return *this;
    valid = other.valid;
    if (other.valid) {
        min = other.min;
        max = other.max;
    }
    return *this;
}

bool VCGeoBoundingBox2D::Set(const VCGeoPoint2D& minCorner, const VCGeoPoint2D& maxCorner)
{
    min = minCorner;
    max = maxCorner;
    valid = 1;
    return min.x <= max.x && min.y <= max.y;
}

void VCGeoBoundingBox2D::IncludePoint(const VCGeoPoint2D& point)
{
    if (!valid) {
        min = point;
        max = point;
        valid = 1;
        return;
    }
    if (point.x < min.x)
        min.x = point.x;
    if (point.x > max.x)
        max.x = point.x;
    if (point.y < min.y)
        min.y = point.y;
    if (point.y > max.y)
        max.y = point.y;
}

void VCGeoBoundingBox2D::IncludeSegment(const VCGeoSegment2D& segment)
{
    IncludePoint(segment.p0);
    IncludePoint(segment.p1);
}

void VCGeoBoundingBox2D::IncludeBox(const VCGeoBoundingBox2D& box)
{
    IncludePoint(box.min);
    IncludePoint(box.max);
}

bool VCGeoBoundingBox2D::ContainsSegment(const VCGeoSegment2D& segment) const
{
    return Contains(segment.p0) && Contains(segment.p1);
}

bool VCGeoBoundingBox2D::ContainsBox(const VCGeoBoundingBox2D& box) const
{
    return box.valid && valid && Contains(box.min) && Contains(box.max);
}

bool VCGeoBoundingBox2D::IsDisjoint(const VCGeoBoundingBox2D& box) const
{
    if (!valid || !box.valid)
        return true;
    // The other's min-to-max diagonal wholly beyond one side of this box.
    return (box.min.x < min.x && box.max.x < min.x) || (box.min.x > max.x && box.max.x > max.x)
        || (box.min.y < min.y && box.max.y < min.y) || (box.min.y > max.y && box.max.y > max.y);
}

VCGeoBoundingBox2D VCGeoBoundingBox2D::Intersection(const VCGeoBoundingBox2D& box) const
{
    VCGeoBoundingBox2D result;
    if (valid && !IsDisjoint(box)) {
        result.min = VCGeoPoint2D(std::max(min.x, box.min.x), std::max(min.y, box.min.y));
        result.max = VCGeoPoint2D(std::min(max.x, box.max.x), std::min(max.y, box.max.y));
        result.valid = 1;
    }
    return result;
}

bool VCGeoBoundingBox2D::IsOnBorder(const VCGeoPoint2D& point) const
{
    if ((point.x == min.x || point.x == max.x) && min.y <= point.y && point.y <= max.y)
        return true;
    return (point.y == min.y || point.y == max.y) && min.x <= point.x && point.x <= max.x;
}

void VCGeoBoundingBox2D::MultiplyInPlace(float factor)
{
    min.x *= factor;
    min.y *= factor;
    max.x *= factor;
    max.y *= factor;
}

bool VCGeoBoundingBox2D::MissesAxisParallelLine(const VCGeoLine2D& line) const
{
    if (!valid)
        return true;
    if (line.p0.x == line.p1.x && (line.p0.x < min.x || line.p0.x > max.x))
        return true;
    return line.p0.y == line.p1.y && (line.p0.y < min.y || line.p0.y > max.y);
}

bool VCGeoBoundingBox2D::IntersectsLine(const VCGeoLine2D& line) const
{
    if (!valid || MissesAxisParallelLine(line))
        return false;
    const VCGeoVector2D d = line.p1.VectorFrom(line.p0);
    const float c[4] = {
        d.Cross(VCGeoPoint2D(min.x, min.y).VectorFrom(line.p0)),
        d.Cross(VCGeoPoint2D(max.x, min.y).VectorFrom(line.p0)),
        d.Cross(VCGeoPoint2D(max.x, max.y).VectorFrom(line.p0)),
        d.Cross(VCGeoPoint2D(min.x, max.y).VectorFrom(line.p0)),
    };
    bool allPositive = true;
    bool allNegative = true;
    for (float v : c) {
        if (v == 0.0f)
            return true;
        allPositive = allPositive && v > 0.0f;
        allNegative = allNegative && v < 0.0f;
    }
    return !allPositive && !allNegative;
}

bool VCGeoBoundingBox2D::IsSegmentOutside(const VCGeoSegment2D& segment) const
{
    if (!valid)
        return true;
    const VCGeoPoint2D& a = segment.p0;
    const VCGeoPoint2D& b = segment.p1;
    return (a.x < min.x && b.x < min.x) || (a.x > max.x && b.x > max.x) || (a.y < min.y && b.y < min.y)
        || (a.y > max.y && b.y > max.y);
}

bool VCGeoBoundingBox2D::IntersectsSegment(const VCGeoSegment2D& segment) const
{
    if (IsSegmentOutside(segment))
        return false;
    if (Contains(segment.p0) || Contains(segment.p1))
        return true;
    return IntersectsLine(segment);
}

VCGeoIntersection2D VCGeoBoundingBox2D::ClipSegment(const VCGeoSegment2D& segment) const
{
    VCGeoIntersection2D result;
    if (IsSegmentOutside(segment))
        return result;

    const double x0 = segment.p0.x, y0 = segment.p0.y;
    const double dx = static_cast<double>(segment.p1.x) - x0;
    const double dy = static_cast<double>(segment.p1.y) - y0;
    if (dx == 0.0) {
        auto clampY = [this](VCGeoPoint2D p) {
            if (p.y < min.y)
                p.y = min.y;
            else if (p.y > max.y)
                p.y = max.y;
            return p;
        };
        result.SetSegment(VCGeoSegment2D(clampY(segment.p0), clampY(segment.p1)));
        return result;
    }
    if (dy == 0.0) {
        auto clampX = [this](VCGeoPoint2D p) {
            if (p.x < min.x)
                p.x = min.x;
            else if (p.x > max.x)
                p.x = max.x;
            return p;
        };
        result.SetSegment(VCGeoSegment2D(clampX(segment.p0), clampX(segment.p1)));
        return result;
    }

    // Liang-Barsky on t in [0, 1].
    const double x1 = segment.p1.x, y1 = segment.p1.y;
    double tEnter = 0.0;
    double tLeave = 1.0;
    auto clipAxis = [&](double start, double end, double delta, double low, double high) {
        if (delta > 0.0) {
            if (start < low)
                tEnter = std::max(tEnter, (low - start) / delta);
            if (end > high)
                tLeave = std::min(tLeave, (high - start) / delta);
        } else {
            if (start > high)
                tEnter = std::max(tEnter, (high - start) / delta);
            if (end < low)
                tLeave = std::min(tLeave, (low - start) / delta);
        }
    };
    clipAxis(x0, x1, dx, min.x, max.x);
    if (tEnter <= tLeave)
        clipAxis(y0, y1, dy, min.y, max.y);
    if (tLeave < tEnter)
        return result;
    const VCGeoPoint2D enter(static_cast<float>(x0 + tEnter * dx), static_cast<float>(y0 + tEnter * dy));
    const VCGeoPoint2D leave(static_cast<float>(x0 + tLeave * dx), static_cast<float>(y0 + tLeave * dy));
    result.SetSegment(VCGeoSegment2D(enter, leave));
    return result;
}

bool VCGeoBoundingBox2D::IntersectsPolyLine(const VCGeoPolyLine2DArray& polyLine) const
{
    const int n = polyLine.GetPointCount();
    if (n == 0)
        return false;
    if (n == 1)
        return Contains(*polyLine.GetPoint(0));
    for (int i = 0; i < n; ++i) {
        if (Contains(*polyLine.GetPoint(i)))
            return true;
    }
    for (int i = 0; i + 1 < n; ++i) {
        if (IntersectsSegment(polyLine.GetEdge(i)))
            return true;
    }
    return false;
}

bool VCGeoBoundingBox2D::IntersectsPolygon(const VCGeoPolygon2DArray& polygon) const
{
    const int n = polygon.GetPointCount();
    if (n == 0)
        return false;
    if (n == 1)
        return Contains(*polygon.GetPoint(0));
    if (IntersectsPolyLine(polygon))
        return true;
    if (IntersectsSegment(VCGeoSegment2D(*polygon.GetPoint(n - 1), *polygon.GetPoint(0))))
        return true;
    return polygon.Contains(min);
}
