// The light that a night level's lit sectors throw into an NPC's view cone: what the NPC's sight
// range and the drawn cone both scale by, so that what the picture shows as seen is what the
// sight tests.
#pragma once

#include <cstdint>

class MWFastFindGrid;
class MWTriangle3D;
class MWVector3D;
class MWVisionSettings;

// The brightest factor that a lit sector on the layer throws on the gaze or the two cone sides
// at half the radius `base` from the eye (on the floor's plane when there is one): 1 within 10
// units of its light, 0.5 beyond 110 and in between 1.05 - 0.005 x distance; at least 0.5. With
// testLines, a light hidden from the eye counts for nothing.
float NightLightFactor(const MWFastFindGrid* grid, uint16_t layer, const MWVisionSettings& vision,
                       const MWVector3D& eye, const MWTriangle3D* plane, float base,
                       bool testLines);
