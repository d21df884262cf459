// Placeholder for thrown or carried projectiles: a planned flight path and the level vector
// that the world's spare projectile receives. The element subsystem replaces it.
// Replaced by: the projectile element that flies along its planned path and hits what it meets.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include "Elements/MWElementObject.h"
#include "VCLIBNG/Geometry/MWVector3D.h"
#include "VCLIBNG/Geometry/VCGeoVector2D.h"

#include <vector>

class MWElementProjectile : public MWElementObject {
public:
    MWElementProjectile() { kind = MWElementKind::kProjectile; }

    void ClearFlightPath()
    {
        flightPathCleared = true;
        flightPath.clear();
    }
    // Where the projectile comes down: the last point of its flight path, or where it is when
    // it has none.
    void GetAimPoint(MWVector3D& out) const
    {
        out = flightPath.empty() ? sprite->worldPoint : flightPath.back();
    }

    VCGeoVector2D levelVector;
    // The compass direction of the flight, 0 to 15; blows it deals come from there.
    uint16_t direction = 0;
    bool flightPathCleared = false;
    // The planned flight, point by point.
    std::vector<MWVector3D> flightPath;
    // Set while the projectile flies; one stuck in an NPC flies with it.
    uint8_t flying = 0;
};
