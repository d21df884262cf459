// The ray from p0 through p1. Adds nothing to the line but its meaning; the segment derives from it.
#pragma once

#include "VCLIBNG/Geometry/VCGeoLine2D.h"

class VCGeoHalfLine2D : public VCGeoLine2D {
public:
    constexpr VCGeoHalfLine2D() = default;
    constexpr VCGeoHalfLine2D(const VCGeoPoint2D& from, const VCGeoPoint2D& to)
        : VCGeoLine2D(from, to)
    {}
    constexpr VCGeoHalfLine2D(const VCGeoHalfLine2D&) = default;
    VCGeoHalfLine2D& operator=(const VCGeoHalfLine2D&) = default;
};
