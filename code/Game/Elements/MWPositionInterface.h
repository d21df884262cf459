// Placeholder for an element's position record, holding only the fields that the world's
// railroads, display-order lines and door checks read and write. Owned by its element; the element
// subsystem replaces it with the full record.
#pragma once

#include <cstdint>
#include <vector>

#include "VCLIBNG/Geometry/MWVector3D.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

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

    // The body box of a posture, relative to the position: entry `posture` of the element's
    // posture boxes, which its profile will fill; an unknown posture gives an empty box.
    std::vector<VCGeoBoundingBox2D> postureRects;
    VCGeoBoundingBox2D GetPostureRect(uint16_t postureIndex) const
    {
        return postureIndex < postureRects.size() ? postureRects[postureIndex]
                                                  : VCGeoBoundingBox2D();
    }
    // The box of the current posture placed at the position (empty for an unknown posture).
    VCGeoBoundingBox2D GetBoundingBox() const
    {
        const VCGeoBoundingBox2D box =
            GetPostureRect(static_cast<uint16_t>(posture < 0xFFFF ? posture : 0xFFFF));
        return box.IsValid() ? box.Plus(GetPoint()) : box;
    }

    // ---------------------------------------------------------------------------------------
    // What sprite drawing reads until the full position record lands: the picture's top-left,
    // the ground point and the world point, each kept as set.
    VCGeoPoint2D topLeft;
    VCGeoPoint2D groundPoint;
    MWVector3D worldPoint;
    void UpdateTopLeft() {}
};
