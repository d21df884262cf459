// Placeholder for one movement order attached to a sequence step: its kind (the action code),
// flag byte, point, serial number and the two end values of a path's last order. Owned by its
// step. The behaviour subsystem replaces it.
#pragma once

#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

#include <cstdint>

class MWElement;

class MWOrder {
public:
    // Takes the next serial number of the global order counter and answers it.
    uint32_t Renumber();

    uint16_t kind = 0;
    uint8_t flags = 0;
    VCGeoPoint2D point;
    uint32_t serial = 0;
    int32_t endValue = 0;
    MWElement* endTarget = nullptr;
};
