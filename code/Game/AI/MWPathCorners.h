// The corner geometry of path nodes shared by the clearance tests and seeding: where a
// footprint stands at each corner of a node and which corners face a point.
#pragma once

#include <cmath>
#include <cstdint>

#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "VCLIBNG/Geometry/VCGeoVector2D.h"

namespace MWPathCorners {

inline float Cross(const VCGeoVector2D& a, const VCGeoVector2D& b) { return a.x * b.y - a.y * b.x; }

// The corner point and facing test of a node at `p`: seeding reads positions from a compact
// table before it touches the node.
inline VCGeoPoint2D CornerAt(const VCGeoPoint2D& p, uint8_t corner, const VCGeoVector2D& half)
{
    switch (corner) {
    case 1: return {p.x - half.x, p.y - half.y};
    case 2: return {p.x + half.x, p.y - half.y};
    case 4: return {p.x + half.x, p.y + half.y};
    case 8: return {p.x - half.x, p.y + half.y};
    default: return {0.0f, 0.0f};
    }
}

inline bool FacesAt(const VCGeoPoint2D& point, const VCGeoPoint2D& position, uint8_t corner,
                    const VCGeoVector2D& half, int sense)
{
    // d1, d2 per corner for sense 1; sense 0 turns both round.
    VCGeoVector2D d1, d2;
    switch (corner) {
    case 1: d1 = {-1, 0}, d2 = {0, 1}; break;
    case 2: d1 = {0, -1}, d2 = {-1, 0}; break;
    case 4: d1 = {1, 0}, d2 = {0, -1}; break;
    case 8: d1 = {0, 1}, d2 = {1, 0}; break;
    default: return false;
    }
    const VCGeoVector2D v = point.VectorFrom(CornerAt(position, corner, half));
    if (sense == 1) return Cross(d1, v) < 0 && Cross(d2, v) >= 0;
    return Cross(d1.Negated(), v) <= 0 && Cross(d2.Negated(), v) > 0;
}

// FacesAt for the four corners at once, either sense, as a mask: with every value finite the
// products reduce to the signs of the point's offsets from the corner.
inline uint8_t FacingBySigns(const VCGeoPoint2D& point, const VCGeoPoint2D& p,
                             const VCGeoVector2D& half)
{
    const VCGeoVector2D v1 = point.VectorFrom(CornerAt(p, 1, half));
    const VCGeoVector2D v2 = point.VectorFrom(CornerAt(p, 2, half));
    const VCGeoVector2D v4 = point.VectorFrom(CornerAt(p, 4, half));
    const VCGeoVector2D v8 = point.VectorFrom(CornerAt(p, 8, half));
    const bool c1 = ((v1.y > 0) & (v1.x <= 0)) | ((v1.y <= 0) & (v1.x > 0));
    const bool c2 = ((v2.x < 0) & (v2.y <= 0)) | ((v2.x >= 0) & (v2.y > 0));
    const bool c4 = ((v4.y < 0) & (v4.x >= 0)) | ((v4.y >= 0) & (v4.x < 0));
    const bool c8 = ((v8.x > 0) & (v8.y >= 0)) | ((v8.x <= 0) & (v8.y < 0));
    return static_cast<uint8_t>(c1 | c2 << 1 | c4 << 2 | c8 << 3);
}

// The corners of a node at `position` for which FacesAt holds in either sense.
inline uint8_t FacingAt(const VCGeoPoint2D& point, const VCGeoPoint2D& position,
                        const VCGeoVector2D& half)
{
    const bool finite = std::isfinite(point.x) && std::isfinite(point.y) &&
                        std::isfinite(position.x) && std::isfinite(position.y) &&
                        std::isfinite(half.x) && std::isfinite(half.y);
    if (finite) return FacingBySigns(point, position, half);
    uint8_t facing = 0;
    for (uint8_t k = 1; k <= 8; k <<= 1)
        if (FacesAt(point, position, k, half, 1) || FacesAt(point, position, k, half, 0))
            facing |= k;
    return facing;
}
} // namespace MWPathCorners
