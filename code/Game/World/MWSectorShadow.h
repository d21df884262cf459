// A shadow zone of a layer, with its centre placed on the ground. Owned by the geometry
// database.
#pragma once

#include <cstdint>

#include "VCLIBNG/Geometry/MWVector3D.h"
#include "World/MWSector.h"

class MWFastFindGrid;

class MWSectorShadow : public MWSector {
public:
    static constexpr uint32_t kKind = kKindShadow;

    uint16_t layer = 0;
    // Mean distance of the corners from the centroid.
    float meanDistance = 0.0f;
    VCGeoPoint2D centroid;
    // (x, y + h, h): the centroid on the ground, h its height.
    MWVector3D groundPoint;

    MWSectorShadow() : MWSector(kKind) {}

    // Centroid, mean corner distance and the centroid placed on the plane sector under it on
    // the shadow's layer (on the ground when there is none).
    void ComputeCentre(const MWFastFindGrid& grid);
    // Whether the point lies inside a shadow of its grid cell on the layer (its box, then its
    // polygon).
    static bool Covers(const MWFastFindGrid& grid, const VCGeoPoint2D& point, uint16_t layer);
};
