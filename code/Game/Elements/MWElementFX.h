// Placeholder for effect elements: the drawing into a view cone that the world asks for, and the
// link and animation calls of a picture patch's effect. The element subsystem replaces it.
#pragma once

#include "Elements/MWElement.h"
#include "Elements/MWSprite.h"
#include "VCLIBNG/Draw/VCSurfaceId.h"

#include <cstdint>

class MWElementMobile;
class MWPatch;
class MWShadowPolygon;

class MWElementFX : public MWElement {
public:
    // Until the class is built: draws nothing, reads no record.
    MWElementEvent* GetCursorEvent(MWElementActor*) override { return nullptr; }
    void PerformAction(uint16_t, const VCGeoPoint2D&, uint32_t, MWElementActor*) override {}
    bool CanPerformAction(const VCGeoPoint2D&, MWElementActor*, int) override { return false; }
    MWElementEvent* Draw(int32_t, float, const VCGeoBoundingBox2D&, int32_t, uint32_t) override
    {
        return nullptr;
    }
    bool Update() override { return true; }
    uint32_t LoadFromLevel(VCFile&) override { return 0; }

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
        sprite->animation = animation;
        frozenOnLastFrame = lastFrame ? 1 : 0;
    }
    // Puts back the background under the effect.
    void RestoreBackground() { ++backgroundRestores; }
    uint8_t frozenOnLastFrame = 0;
    uint32_t backgroundRestores = 0;
};
