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

    // ---------------------------------------------------------------------------------------
    // What the sprite's moving play reads of an order: its point, id (serial), arrival
    // distance, followed element and three flags. Which flag bytes carry the flags is decided
    // where the actors start their orders; until then they are read as below.
    float value = 0.0f;
    uint8_t flagC = 1;
    uint8_t flagD = 0;
    uint8_t flagE = 0;
    MWElement* target = nullptr;
    float ArrivalDistance() const { return value; }
    MWElement* FollowedElement() const { return target; }
    bool SetsTargetDirection() const { return flagC != 0; }
    bool MovesBackwards() const { return flagD != 0; }
    bool AllowsAvoidance() const { return flagE == 0; }
};
