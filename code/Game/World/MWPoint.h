// An annotation point of the level: the base of repulsive and scripted points. The geometry
// database owns the points of a level; elements own the points they make for themselves.
#pragma once

#include <cstdint>

#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

class MWPoint : public VCGeoPoint2D {
public:
    uint32_t kind = 0;
    uint8_t enabled = 1;

    MWPoint() = default;
    explicit MWPoint(uint32_t pointKind) : kind(pointKind) {}
    virtual ~MWPoint() = default;
};
