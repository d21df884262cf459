// Placeholder for the drawer of an NPC's view cone, one per world: the engine makes it, every
// NPC keeps its pointer, the NPC shown to the player writes its cone colour into the three
// colour fields and asks for the drawing. Nothing is drawn yet: every call is recorded with its
// arguments and the colour it was made in, so that the cone's callers can be checked.
// Replaced by: the view-cone drawing of the world view, which computes the part of the cone the
//   NPC sees past the level's obstacles and tints the frame with it.
// Stands since 2026-12-15, when the NPC actor landed.
#pragma once

#include <cstdint>
#include <vector>

#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/MWVector3D.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"

class MWElementActor;
class MWVisionSettings;

class MWShadowPolygon {
public:
    // One Draw call as it was made.
    struct DrawCall {
        VCGeoBoundingBox2D view;
        float zoom = 0.0f;
        MWElementActor* viewer = nullptr;
        MWVector3D eye;
        const MWVisionSettings* settings = nullptr;
        VCSurfaceId target = 0;
        uint16_t red = 0;
        uint16_t green = 0;
        uint16_t blue = 0;
    };

    // The cone of the viewer (null for a test eye) seen from the eye, with the settings' facing,
    // half-angle and range, over the view rectangle (map units) at the zoom, onto the target.
    void Draw(const VCGeoBoundingBox2D& view, float zoom, MWElementActor* viewer,
              const MWVector3D& eye, const MWVisionSettings& settings, VCSurfaceId target)
    {
        draws.push_back({view, zoom, viewer, eye, &settings, target, red, green, blue});
    }

    // The cone colour, 0 to 255 each; white until a caller writes it.
    uint16_t red = 255;
    uint16_t green = 255;
    uint16_t blue = 255;

    std::vector<DrawCall> draws;
};
