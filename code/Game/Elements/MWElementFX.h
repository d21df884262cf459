// Placeholder for effect elements: the drawing into a view cone that the world asks for, and the
// link and animation calls of a picture patch's effect. The element subsystem replaces it.
#pragma once

#include "Elements/MWElement.h"
#include "VCLIBNG/Draw/VCSurfaceId.h"

#include <cstdint>

class MWElementMobile;
class MWPatch;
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

    // The patch whose transitions the effect plays; null for other effects.
    MWPatch* patch = nullptr;
    // Shows an animation stopped on its first or its last frame.
    void FreezeAnimation(uint16_t animation, bool lastFrame)
    {
        sprite.animation = animation;
        frozenOnLastFrame = lastFrame ? 1 : 0;
    }
    // Puts back the background under the effect.
    void RestoreBackground() { ++backgroundRestores; }
    uint8_t frozenOnLastFrame = 0;
    uint32_t backgroundRestores = 0;
};
