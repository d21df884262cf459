/*
 * Builds, combines, tests and clips with an axis-aligned 2D box. A valid flag separates an empty
 * box from one with corners: the Include methods grow the box from empty, and tests such as
 * IsDisjoint and IntersectsLine answer for an empty box without reading its corners. Segment tests
 * start with a cheap rejection by sides and go on to exact work only when that fails. Borders
 * count as inside in these tests, so touching is a hit. Clipping works in double precision and
 * returns floats.
 */
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"

#include <algorithm>
#include <cfloat>
#include <vector>

#include "Platform/Shell.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Geometry/VCGeoIntersection2D.h"
#include "VCLIBNG/Geometry/VCGeoPolygon2DArray.h"
#include "VCLIBNG/Geometry/VCGeoPolygon2DList.h"
#include "VCLIBNG/Geometry/VCGeoSegment2D.h"

namespace {

const char* const kGeoBoundingBox2DSource = "..\\code\\Game\\VCLIBNG\\VCGeoBoundingBox2D";

// A coordinate of an axis-parallel segment's end pulled onto the box: below low gives low, above
// high gives high. Not std::clamp, which needs low <= high; a box's corners are not reordered.
float ClampToSides(float value, float low, float high)
{
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

} // namespace

// Minimum and maximum are taken per axis, so the segment may run in any direction.
VCGeoBoundingBox2D::VCGeoBoundingBox2D(const VCGeoSegment2D& segment)
    : min(std::min(segment.p0.x, segment.p1.x), std::min(segment.p0.y, segment.p1.y)),
      max(std::max(segment.p0.x, segment.p1.x), std::max(segment.p0.y, segment.p1.y)), valid(1)
{}

VCGeoBoundingBox2D::VCGeoBoundingBox2D(const VCGeoPoint2D& corner, float width, float height)
    : valid(1)
{
    // Width and height may be negative: corner x 10 with width -4 gives the range 6 to 10.
    const VCGeoPoint2D other(corner.x + width, corner.y + height);
    min = VCGeoPoint2D(std::min(corner.x, other.x), std::min(corner.y, other.y));
    max = VCGeoPoint2D(std::max(corner.x, other.x), std::max(corner.y, other.y));
}

VCGeoBoundingBox2D::VCGeoBoundingBox2D(const VCGeoBoundingBox2D& other) : valid(other.valid)
{
    // The corners of an empty box carry no meaning, so they are not copied.
    if (other.valid) {
        min = other.min;
        max = other.max;
    }
}

VCGeoBoundingBox2D& VCGeoBoundingBox2D::operator=(const VCGeoBoundingBox2D& other)
{
    if (this == &other) return *this;
    valid = other.valid;
    if (other.valid) {
        min = other.min;
        max = other.max;
    }
    return *this;
}

// Stores the corners as given and marks the box valid even when they are out of order; the result
// tells the caller whether they were ordered.
bool VCGeoBoundingBox2D::Set(const VCGeoPoint2D& minCorner, const VCGeoPoint2D& maxCorner)
{
    min = minCorner;
    max = maxCorner;
    valid = 1;
    return min.x <= max.x && min.y <= max.y;
}

void VCGeoBoundingBox2D::IncludePoint(const VCGeoPoint2D& point)
{
    // The first point replaces whatever corners an empty box holds and makes a box of zero size.
    if (!valid) {
        min = point;
        max = point;
        valid = 1;
        return;
    }
    if (point.x < min.x) min.x = point.x;
    if (point.x > max.x) max.x = point.x;
    if (point.y < min.y) min.y = point.y;
    if (point.y > max.y) max.y = point.y;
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

void VCGeoBoundingBox2D::IncludePolyLine(const VCGeoPolyLine2DList& polyLine)
{
    // A line without points leaves the box as it was, empty or not.
    const int n = polyLine.GetPointCount();
    for (int i = 0; i < n; ++i) IncludePoint(*polyLine.GetPoint(i));
}

bool VCGeoBoundingBox2D::ContainsSegment(const VCGeoSegment2D& segment) const
{
    // A box is convex, so a segment with both ends inside cannot leave it.
    return Contains(segment.p0) && Contains(segment.p1);
}

bool VCGeoBoundingBox2D::ContainsBox(const VCGeoBoundingBox2D& box) const
{
    return box.valid && valid && Contains(box.min) && Contains(box.max);
}

bool VCGeoBoundingBox2D::IsDisjoint(const VCGeoBoundingBox2D& box) const
{
    // An empty box shares no point with anything. The strict comparisons below mean that boxes
    // which merely touch, such as x 0 to 5 and 5 to 9, are not disjoint.
    if (!valid || !box.valid) return true;
    // The other's min-to-max diagonal wholly beyond one side of this box.
    return (box.min.x < min.x && box.max.x < min.x) || (box.min.x > max.x && box.max.x > max.x) ||
           (box.min.y < min.y && box.max.y < min.y) || (box.min.y > max.y && box.max.y > max.y);
}

VCGeoBoundingBox2D VCGeoBoundingBox2D::Intersection(const VCGeoBoundingBox2D& box) const
{
    VCGeoBoundingBox2D result;
    // IsDisjoint also rejects an empty argument. Boxes that touch give a valid result of zero
    // width or height.
    if (valid && !IsDisjoint(box)) {
        result.min = VCGeoPoint2D(std::max(min.x, box.min.x), std::max(min.y, box.min.y));
        result.max = VCGeoPoint2D(std::min(max.x, box.max.x), std::min(max.y, box.max.y));
        result.valid = 1;
    }
    return result;
}

bool VCGeoBoundingBox2D::IsOnBorder(const VCGeoPoint2D& point) const
{
    // Being level with a side is not enough; the point must also lie within that side's length.
    // The comparison is exact, with no tolerance.
    if ((point.x == min.x || point.x == max.x) && min.y <= point.y && point.y <= max.y) return true;
    return (point.y == min.y || point.y == max.y) && min.x <= point.x && point.x <= max.x;
}

void VCGeoBoundingBox2D::MultiplyInPlace(float factor)
{
    // Scales about the origin, not the box's centre: 2 to 4 times 2 becomes 4 to 8. The corners
    // are not reordered, so a negative factor would put min above max.
    min.x *= factor;
    min.y *= factor;
    max.x *= factor;
    max.y *= factor;
}

bool VCGeoBoundingBox2D::MissesAxisParallelLine(const VCGeoLine2D& line) const
{
    // False does not prove a hit: a slanted line is not decided here.
    if (!valid) return true;
    if (line.p0.x == line.p1.x && (line.p0.x < min.x || line.p0.x > max.x)) return true;
    return line.p0.y == line.p1.y && (line.p0.y < min.y || line.p0.y > max.y);
}

bool VCGeoBoundingBox2D::IntersectsLine(const VCGeoLine2D& line) const
{
    if (!valid || MissesAxisParallelLine(line)) return false;
    // The sign of each cross product tells on which side of the line a corner lies. For a box from
    // 0 to 2 and the line through (0, 3) and (3, 0), corners (0, 0) and (2, 2) get opposite signs,
    // so the line passes between them.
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
        // A corner on the line is a hit. So is a line whose two points coincide inside the box,
        // since all its products are zero; outside the box it was rejected above.
        if (v == 0.0f) return true;
        allPositive = allPositive && v > 0.0f;
        allNegative = allNegative && v < 0.0f;
    }
    return !allPositive && !allNegative;
}

bool VCGeoBoundingBox2D::IsSegmentOutside(const VCGeoSegment2D& segment) const
{
    if (!valid) return true;
    const VCGeoPoint2D& a = segment.p0;
    const VCGeoPoint2D& b = segment.p1;
    // True is certain, false is not: with a box from 0 to 10, the segment (-4, 8) to (2, 14) is
    // beyond no single side, yet it passes the corner (0, 10) outside.
    return (a.x < min.x && b.x < min.x) || (a.x > max.x && b.x > max.x) ||
           (a.y < min.y && b.y < min.y) || (a.y > max.y && b.y > max.y);
}

bool VCGeoBoundingBox2D::IntersectsSegment(const VCGeoSegment2D& segment) const
{
    if (IsSegmentOutside(segment)) return false;
    if (Contains(segment.p0) || Contains(segment.p1)) return true;
    // Testing the endless line is enough here. If it met the box only before or after the segment,
    // both ends would lie beyond the same side and would have been rejected above.
    return IntersectsLine(segment);
}

VCGeoIntersection2D VCGeoBoundingBox2D::ClipSegment(const VCGeoSegment2D& segment) const
{
    VCGeoIntersection2D result;
    if (IsSegmentOutside(segment)) return result;

    const double x0 = segment.p0.x, y0 = segment.p0.y;
    const double dx = static_cast<double>(segment.p1.x) - x0;
    const double dy = static_cast<double>(segment.p1.y) - y0;
    // The rejection above proved that x is within the box, so just y needs clamping. A segment of
    // zero length also ends here, which keeps both divisions below away from zero.
    if (dx == 0.0) {
        result.SetSegment(VCGeoSegment2D({segment.p0.x, ClampToSides(segment.p0.y, min.y, max.y)},
                                         {segment.p1.x, ClampToSides(segment.p1.y, min.y, max.y)}));
        return result;
    }
    if (dy == 0.0) {
        result.SetSegment(VCGeoSegment2D({ClampToSides(segment.p0.x, min.x, max.x), segment.p0.y},
                                         {ClampToSides(segment.p1.x, min.x, max.x), segment.p1.y}));
        return result;
    }

    // Liang-Barsky on t in [0, 1].
    const double x1 = segment.p1.x, y1 = segment.p1.y;
    double tEnter = 0.0;
    double tLeave = 1.0;
    // Moving forward, an axis is entered at its low side and left at its high side; moving
    // backward it is the reverse. For a box from 0 to 10, the segment (-5, 5) to (15, 9) has dx
    // 20, enters at 5/20 = 0.25 and leaves at 15/20 = 0.75, giving (0, 6) to (10, 8).
    auto clipAxis = [&](double start, double end, double delta, double low, double high) {
        if (delta > 0.0) {
            if (start < low) tEnter = std::max(tEnter, (low - start) / delta);
            if (end > high) tLeave = std::min(tLeave, (high - start) / delta);
        } else {
            if (start > high) tEnter = std::max(tEnter, (high - start) / delta);
            if (end < low) tLeave = std::min(tLeave, (low - start) / delta);
        }
    };
    clipAxis(x0, x1, dx, min.x, max.x);
    if (tEnter <= tLeave) clipAxis(y0, y1, dy, min.y, max.y);
    // Entering after leaving means the segment passes a corner outside. Equal values are kept and
    // give a segment of one point.
    if (tLeave < tEnter) return result;
    const VCGeoPoint2D enter(static_cast<float>(x0 + tEnter * dx),
                             static_cast<float>(y0 + tEnter * dy));
    const VCGeoPoint2D leave(static_cast<float>(x0 + tLeave * dx),
                             static_cast<float>(y0 + tLeave * dy));
    result.SetSegment(VCGeoSegment2D(enter, leave));
    return result;
}

bool VCGeoBoundingBox2D::IntersectsPolyLine(const VCGeoPolyLine2DArray& polyLine) const
{
    const int n = polyLine.GetPointCount();
    if (n == 0) return false;
    if (n == 1) return Contains(*polyLine.GetPoint(0));
    for (int i = 0; i < n; ++i) {
        if (Contains(*polyLine.GetPoint(i))) return true;
    }
    // Needed because an edge can cross the box with both ends outside. The line is open: n points
    // give n - 1 edges.
    for (int i = 0; i + 1 < n; ++i) {
        if (IntersectsSegment(polyLine.GetEdge(i))) return true;
    }
    return false;
}

bool VCGeoBoundingBox2D::IntersectsPolygon(const VCGeoPolygon2DArray& polygon) const
{
    const int n = polygon.GetPointCount();
    if (n == 0) return false;
    if (n == 1) return Contains(*polygon.GetPoint(0));
    if (IntersectsPolyLine(polygon)) return true;
    // The polyline test leaves out the edge from the last point back to the first.
    if (IntersectsSegment(VCGeoSegment2D(*polygon.GetPoint(n - 1), *polygon.GetPoint(0))))
        return true;
    // No edge meets the box at this point, so it lies wholly inside or wholly outside the polygon,
    // and one corner decides for all of it.
    return polygon.Contains(min);
}

namespace {

// Border codes of clipped points: the low four bits name the sides the point lies on
// (1 min.y, 2 max.x, 4 max.y, 8 min.x); 0x10 marks a corner of the box.
constexpr unsigned kCornerBit = 0x10;
constexpr unsigned kSideBits = 0x0F;

// Exact comparison works for clipped points because their border coordinate is copied from the
// box, and float to double and back loses nothing. The lower left corner gives 0x10 + 8 + 1 =
// 0x19.
unsigned BorderCode(const VCGeoPoint2D& p, const VCGeoBoundingBox2D& box)
{
    if (p.x == box.min.x) return p.y == box.min.y ? 0x19 : (p.y == box.max.y ? 0x1C : 0x08);
    if (p.x == box.max.x) return p.y == box.min.y ? 0x13 : (p.y == box.max.y ? 0x16 : 0x02);
    if (p.y == box.min.y) return 0x01;
    if (p.y == box.max.y) return 0x04;
    return 0;
}

// Drops the box corners that the clip added needlessly: a corner equal in code to the point
// after it, or one whose two neighbours share a side with it and with each other. Starts over
// after every removal; leaves nothing when less than a triangle remains.
void RemoveNeedlessCorners(std::vector<VCGeoPoint2D>& points, const VCGeoBoundingBox2D& box)
{
    bool removed = true;
    while (removed && points.size() >= 3) {
        removed = false;
        const size_t n = points.size();
        for (size_t i = 0; i < n; ++i) {
            const unsigned code = BorderCode(points[i], box);
            // Points inside the box or along a side are kept, whatever their neighbours are.
            if (!(code & kCornerBit)) continue;
            const unsigned previous = BorderCode(points[(i == 0) ? n - 1 : i - 1], box);
            const unsigned next = BorderCode(points[(i + 1 == n) ? 0 : i + 1], box);
            const bool sharedSides = (previous & code & kSideBits) && (next & code & kSideBits) &&
                                     (previous & next & kSideBits);
            // With codes 0x08, 0x1C, 0x08 all three points lie on min.x: the outline runs up to
            // the corner and back, enclosing no area.
            if (code == next || sharedSides) {
                // Removal changes the neighbours and makes n stale, so the scan must leave the
                // loop here.
                points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
                break;
            }
        }
    }
    if (points.size() < 3) points.clear();
}

} // namespace

void VCGeoBoundingBox2D::ClipPolygon(const VCGeoPolygon2DList& input,
                                     VCGeoPolygon2DList& output) const
{
    // Liang-Barsky polygon clipping: every edge contributes its visible part, and an edge that
    // leaves the box past a corner contributes that corner, so the output stays closed.
    std::vector<VCGeoPoint2D> clipped;
    const int n = input.GetPointCount();
    // Stands for infinity in the edge parameter, where 0 is the start of an edge and 1 its end.
    const double farT = static_cast<double>(FLT_MAX);
    const double minX = min.x, minY = min.y, maxX = max.x, maxY = max.y;
    auto add = [&clipped](double x, double y) {
        clipped.emplace_back(static_cast<float>(x), static_cast<float>(y));
    };

    if (n > 0) {
        // The closing edge (last point to first) first; copies, since the input may be the output.
        std::vector<VCGeoPoint2D> source;
        source.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) source.push_back(*input.GetPoint(i));
        VCGeoPoint2D previous = source.back();
        for (const VCGeoPoint2D& current : source) {
            const double x1 = previous.x, y1 = previous.y;
            const double x2 = current.x, y2 = current.y;
            previous = current;
            const double dx = x2 - x1;
            const double dy = y2 - y1;

            // An edge with constant x has no direction, so the choice makes xOut the side it lies
            // beyond; the turning point then falls on the right corner.
            const bool xForward = dx > 0.0 || (dx == 0.0 && x1 > maxX);
            const double xIn = xForward ? minX : maxX;
            const double xOut = xForward ? maxX : minX;
            const bool yForward = dy > 0.0 || (dy == 0.0 && y1 > maxY);
            const double yIn = yForward ? minY : maxY;
            const double yOut = yForward ? maxY : minY;

            // An edge parallel to the sides never leaves when it lies between them, and has always
            // been outside otherwise, which rules out a visible part.
            const double tOutX =
                (dx != 0.0) ? (xOut - x1) / dx : ((minX <= x1 && x1 <= maxX) ? farT : -farT);
            const double tOutY =
                (dy != 0.0) ? (yOut - y1) / dy : ((minY <= y1 && y1 <= maxY) ? farT : -farT);
            const double tOut1 = std::min(tOutX, tOutY);
            const double tOut2 = std::max(tOutX, tOutY);
            // Both exits are at or behind the start, so the edge adds neither a visible part nor a
            // corner.
            if (!(tOut2 > 0.0)) continue;

            const double tInX = (dx != 0.0) ? (xIn - x1) / dx : -farT;
            const double tInY = (dy != 0.0) ? (yIn - y1) / dy : -farT;
            const double tIn2 = std::max(tInX, tInY);
            // The edge's line is inside from the later entry to the earlier exit. For a box from 0
            // to 10, the edge (15, 8) to (8, 15) enters x at 5/7 but has left y at 2/7, so it
            // misses and adds the corner (10, 10).
            if (tIn2 <= tOut1) {
                if (tOut1 > 0.0 && tIn2 <= 1.0) {
                    // A start inside the box is not added, because the edge before it already
                    // added that point as its end.
                    if (tIn2 > 0.0) {
                        // The later of the two crossings is the real entry; the other coordinate
                        // is computed from it.
                        if (tInX <= tInY)
                            add(x1 + dx * tInY, yIn);
                        else
                            add(xIn, y1 + dy * tInX);
                    }
                    if (tOut1 >= 1.0)
                        add(x2, y2);
                    else if (tOutY <= tOutX)
                        add(x1 + dx * tOutY, yOut);
                    else
                        add(xOut, y1 + dy * tOutX);
                }
            } else if (tOut1 > 0.0 && tOut1 <= 1.0) {
                // The edge passes beyond a corner: it turns there.
                if (tInY <= tInX)
                    add(xIn, yOut);
                else
                    add(xOut, yIn);
            }
            // The edge ends beyond both exit sides, so the outline must turn at their corner. From
            // (5, 5) to (20, 15) the exits are 1/3 and 1/2: the side point (10, 8.33) is followed
            // by (10, 10).
            if (tOut2 > 0.0 && tOut2 <= 1.0) add(xOut, yOut);
        }
    }

    if (clipped.size() < 3)
        clipped.clear();
    else
        RemoveNeedlessCorners(clipped, *this);

    // The output's old points are dropped even when nothing of the input remains.
    output.Clear();
    for (const VCGeoPoint2D& p : clipped) output.AddPoint(p);
}

bool VCGeoBoundingBox2D::Serialize(VCFile& file)
{
    // The valid flag is not stored: a loaded box keeps the flag it had.
    for (float* field : {&min.x, &min.y, &max.x, &max.y}) {
        if (!VCGeoPoint2D::TransferFloat(file, *field)) {
            ReportMessage(0, kGeoBoundingBox2DSource, __LINE__, kGeoSerializeFailed,
                          file.GetErrorText().c_str());
            return false;
        }
    }
    return true;
}
