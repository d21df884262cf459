// A wall corner or a body that steers moving actors around it, within the sector between its
// two edge vectors or all round. The geometry database owns those of corners; elements their own.
#pragma once

#include <cstdint>

#include "VCLIBNG/Geometry/VCGeoVector2D.h"
#include "World/MWPoint.h"

class MWRepulsivePoint : public MWPoint {
public:
    static constexpr uint32_t kKind = 6;
    // Acts all round instead of between its edges.
    static constexpr uint32_t kKindFullCircle = 0x4;

    VCGeoVector2D edge1;
    VCGeoVector2D edge2;
    float outerRadius = 0.0f;
    float falloffFactor = 0.0f;
    float falloffOffset = 0.0f;
    float innerRadius = 0.0f;
    // The corner turns inwards (its edges' cross product is negative).
    uint8_t reflex = 0;

    MWRepulsivePoint() : MWPoint(kKind) {}

    void SetRadii(float inner, float width);
    // The corner's two edges; clears the full-circle bit.
    void SetSector(const VCGeoVector2D& e1, const VCGeoVector2D& e2);
    // Within the outer radius and the corner's sector; distance receives the distance.
    bool IsInRange(const VCGeoPoint2D& point, float& distance) const;
    // Where the step circle of radius stepRadius around position meets the circle the mover
    // should keep around the point, on the side it turns to; relative to position.
    bool ComputeAvoidPoint(VCGeoVector2D& out, const VCGeoVector2D& heading,
                           const VCGeoPoint2D& position, const VCGeoPoint2D& reference,
                           float stepRadius, float distance, float margin) const;
};
