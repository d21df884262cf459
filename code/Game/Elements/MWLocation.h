// Placeholder for the small value record through which positions, behaviour code and scripts
// pass a place around; the tactical points and the connections read it. Copied freely.
#pragma once

#include <cstdint>

#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

class MWSector;

class MWLocation {
public:
    float x = 0.0f;
    float y = 0.0f;
    // The motion area the point lies in; may be null.
    MWSector* area = nullptr;
    uint16_t layer = 0;

    VCGeoPoint2D GetPoint() const { return {x, y}; }
};
