// Placeholder for effect elements: the drawing into a view cone that the world asks for. The
// element subsystem replaces it.
#pragma once

#include "Elements/MWElement.h"
#include "VCLIBNG/Draw/VCSurfaceId.h"

#include <cstdint>

class MWElementMobile;
class MWShadowPolygon;

class MWElementFX : public MWElement {
public:
    // Draws the effect into a surface inside a view cone at a zoom.
    virtual void DrawInShadowPolygon(VCSurfaceId surface, const MWShadowPolygon* cone, float zoom)
    {
        (void)surface;
        (void)cone;
        (void)zoom;
        ++coneDrawCount;
    }

    // A masked effect riding a mobile element takes its display layer from the mobile.
    uint8_t masked = 0;
    MWElementMobile* linkedMobile = nullptr;
    uint32_t coneDrawCount = 0;
};
