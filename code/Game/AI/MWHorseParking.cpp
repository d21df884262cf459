/*
 * Turns a drawn line into a strip with an outline, a facing and a projection onto its centre line.
 * Right angles and lengths hold only in ground measure, so Init works there and then scales the y
 * parts back to map measure. SnapToPlace relies on the origin, depth and rows that Init leaves.
 */
#include "AI/MWHorseParking.h"

#include <cmath>

#include "Elements/MWLocation.h"

namespace {

// A map y in ground measure, kept as the 16-bit value it was stored in.
float GroundY(uint16_t y)
{
    // A map y of 100 gives 174.34 and is kept as 174.
    return static_cast<float>(static_cast<uint16_t>(
        static_cast<int32_t>(static_cast<float>(y) * MWHorseParking::kGroundPerMapY)));
}

} // namespace

void MWHorseParking::Init(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2,
                          uint16_t /*sectorNumber*/, uint16_t placeLayer)
{
    layer = placeLayer;
    VCGeoPoint2D p1(static_cast<float>(x1), GroundY(y1));
    VCGeoPoint2D p2(static_cast<float>(x2), GroundY(y2));
    const VCGeoVector2D v = p2.VectorFrom(p1);
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    if (!(length > 0.0f)) {
        // No direction to face: an empty place that no location lies on.
        origin = VCGeoPoint2D(static_cast<float>(x1), static_cast<float>(y1));
        return;
    }
    const VCGeoVector2D u(v.x / length, v.y / length);
    // The line's direction turned a quarter: (1, 0) gives (0, 1), so the strip lies towards
    // greater y.
    const VCGeoVector2D n(-u.y, u.x);
    depth = VCGeoVector2D(kHalfDepth * n.x, kHalfDepth * n.y);
    // The normal points from the line into the strip; flipping bit 3 turns it half round, 3 to 11
    // or 11 to 3, back towards the line.
    direction = static_cast<uint16_t>(n.GetDirection16(1.0f) ^ 8);
    row1 = VCGeoVector2D(u.x * u.x, u.x * u.y);
    row2 = VCGeoVector2D(u.y * u.x, u.y * u.y);
    p1.y *= kMapPerGroundY;
    p2.y *= kMapPerGroundY;
    // The rows project onto the line. Only the mixed terms need a factor, since they turn x into y
    // or y into x; in row2.y the two factors cancel out.
    row1.y *= kMapPerGroundY;
    depth.y *= kMapPerGroundY;
    row2.x *= kGroundPerMapY;
    const VCGeoVector2D across(2.0f * depth.x, 2.0f * depth.y);
    outline.AddPoint(p1);
    outline.AddPoint(p2);
    outline.AddPoint(VCGeoPoint2D(p2.x + across.x, p2.y + across.y));
    outline.AddPoint(VCGeoPoint2D(p1.x + across.x, p1.y + across.y));
    origin = p1;
}

MWLocation MWHorseParking::SnapToPlace(const MWLocation& location) const
{
    const float tx = location.x - origin.x;
    const float ty = location.y - origin.y;
    MWLocation snapped = location;
    snapped.x = origin.x + depth.x + tx * row1.x + ty * row2.x;
    snapped.y = origin.y + depth.y + tx * row1.y + ty * row2.y;
    return snapped;
}
