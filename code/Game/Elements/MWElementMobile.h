// Placeholder for the multi-part mobile element (train, wagon), holding only the train fields
// that its railroad sector and display-order lines read. The engine owns it; the element
// subsystem replaces it with the full class.
#pragma once

#include <vector>

#include "Elements/MWElement.h"
#include "Geometry/VCGeoVector2D.h"

class MWLineDisplayOrder;
class MWSectorRailroad;

class MWElementMobile : public MWElement {
public:
    // Reference points on the track: R1 rear, R2 and R3 further along it.
    VCGeoPoint2D r1;
    VCGeoPoint2D r2;
    VCGeoPoint2D r3;
    // Exactly 0 while standing.
    float speed = 0.0f;
    // The track the train runs on; its first and last point give the track vector.
    std::vector<VCGeoPoint2D> path;
    MWSectorRailroad* railroad = nullptr;
    MWLineDisplayOrder* frontLine = nullptr;
    MWLineDisplayOrder* backLine = nullptr;
    // Unit vector of the train's facing.
    VCGeoVector2D facing{1.0f, 0.0f};

    // Last point of the path minus the first; zero for a path of fewer than two points.
    void GetTrackVector(VCGeoVector2D& out) const
    {
        out = path.size() < 2 ? VCGeoVector2D() : path.back().VectorFrom(path.front());
    }
    VCGeoVector2D GetFacingVector() const { return facing; }
};
