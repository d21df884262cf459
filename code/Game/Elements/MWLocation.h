// A place in the level as positions, behaviour code and scripts pass it around: the ground
// point, the motion area it lies in and its layer. A plain value, copied freely.
#pragma once

#include <cstdint>

#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

class MWSector;

class MWLocation {
public:
    // Ground point (x, y − z of the world point).
    float x = 0.0f;
    float y = 0.0f;
    // The motion area the point lies in; may be null.
    MWSector* area = nullptr;
    uint16_t layer = 0;

    VCGeoPoint2D GetPoint() const { return {x, y}; }
};
