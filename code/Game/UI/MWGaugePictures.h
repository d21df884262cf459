// What the two gauge renderers share: the two pictures of a state and putting their parts, split
// at a row, onto a surface.
#pragma once

#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"

#include <cstdint>

class VCDrawManager;
class VCResourceManager;

inline constexpr char kGaugeNoPicture[] = "Unable to retrieve a resource for the custom renderer";

struct MWGaugePictures {
    VCSurfaceId full = 0;  // the first resource's picture: the filled part
    VCSurfaceId empty = 0; // the second resource's: the rest

    // Where a gauge of that height splits: the rows above come from the second picture. The
    // share is clamped to the gauge (a value above the maximum is full, below 0 empty), and a
    // gauge without a maximum shows full.
    static uint32_t Split(float height, float value, float maximum);

    // Both pictures of the state; false when either is missing.
    bool Find(VCResourceManager* resources, uint32_t first, uint32_t second, uint32_t state);
    // Rows the gauge has: the box's, cut to both pictures so no row is read outside one.
    float Height(VCDrawManager* draw, const VCGeoBoundingBox2D& box) const;
    float Width(VCDrawManager* draw, const VCGeoBoundingBox2D& box) const;
    // Rows [0, split) of the second picture and [split, height) of the first onto the surface
    // at the box's corner, colour-keyed; Blend draws them at percent opacity.
    void Blit(VCDrawManager* draw, VCSurfaceId surface, const VCGeoBoundingBox2D& box,
              float split) const
    {
        Put(draw, surface, box, split, false, 100);
    }
    void Blend(VCDrawManager* draw, VCSurfaceId surface, const VCGeoBoundingBox2D& box,
               float split, uint16_t percent) const
    {
        Put(draw, surface, box, split, true, percent);
    }

private:
    void Put(VCDrawManager* draw, VCSurfaceId surface, const VCGeoBoundingBox2D& box, float split,
             bool blend, uint16_t percent) const;
};
