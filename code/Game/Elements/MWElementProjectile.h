// Placeholder for thrown or carried projectiles: a planned flight path and the level vector
// that the world's spare projectile receives. The element subsystem replaces it.
#pragma once

#include "Elements/MWElementObject.h"
#include "VCLIBNG/Geometry/VCGeoVector2D.h"

class MWElementProjectile : public MWElementObject {
public:
    void ClearFlightPath() { flightPathCleared = true; }

    VCGeoVector2D levelVector;
    bool flightPathCleared = false;
};
