// Placeholder for one path request of the path finder, with the tick at which its search
// failed. Owned by the path finder, then by whoever it is handed to. The behaviour subsystem
// replaces it.
#pragma once

#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

#include <cstdint>

class MWElement;
class MWElementActor;
class MWSequenceElement;

struct MWPathRequest {
    uint16_t layer = 0;
    int16_t sectorId = -1;
    VCGeoPoint2D start;
    VCGeoPoint2D goal;
    MWSequenceElement* step = nullptr;
    MWElementActor* actor = nullptr;
    MWElement* target = nullptr;
    uint16_t footprint = 0;
    uint16_t actionCode = 0;
    uint8_t flag = 0;
    uint8_t priority = 1;
    int32_t parameter = 0;
    // Set: the route starts with the start point itself.
    uint8_t startMoved = 0;
    uint32_t failureTick = 0;
};
