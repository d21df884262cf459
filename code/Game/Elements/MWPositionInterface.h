// Placeholder for an element's position record, holding only the fields that the world's
// railroads and display-order lines read and write. Owned by its element; the element
// subsystem replaces it with the full record.
#pragma once

#include <cstdint>

#include "Geometry/VCGeoPoint2D.h"

class MWSector;

class MWPositionInterface {
public:
    // Postures the world tests for.
    static constexpr uint32_t PostureLying = 2;
    static constexpr uint32_t PostureDying = 14;

    // World position; (x, y) is the map point that every 2D test uses, z the height.
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    uint16_t layer = 0;
    // The building or zone the element stands in.
    MWSector* enteredSector = nullptr;
    uint32_t posture = 0;
    // Sort key of the drawing: higher levels are drawn over lower ones.
    int32_t displayLevel = 0;

    VCGeoPoint2D GetPoint() const { return {x, y}; }
    // The motion area the element stands in; null when none.
    MWSector* area = nullptr;

    // The screen anchor (x, y − z), recomputed by Update.
    VCGeoPoint2D screen;
    void Update() { screen = VCGeoPoint2D(x, y - z); }
};
