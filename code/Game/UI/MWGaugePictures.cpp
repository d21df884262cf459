/*
 * Draws a gauge from two pictures cut at one row: Split turns a value into that row, Find fetches
 * the pictures, and Put copies the rows above the cut from one and the rest from the other. Find
 * must have succeeded before anything is measured or drawn, since the sizes are read from both
 * surfaces.
 */
#include "UI/MWGaugePictures.h"

#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Resource/VCResourceManager.h"

#include <algorithm>
#include <cmath>

uint32_t MWGaugePictures::Split(float height, float value, float maximum)
{
    if (!(height > 0.0f)) return 0;
    float empty = maximum > 0.0f ? 1.0f - value / maximum : 0.0f;
    // Not a number (an infinite or undefined value) counts as full.
    if (!(empty > 0.0f)) empty = 0.0f;
    if (empty > 1.0f) empty = 1.0f;
    // Rounding down gives a partial row to the filled part: at height 10, a value of 1 out of 4
    // leaves 7.5 empty rows, cut to 7, and 3 show full.
    return static_cast<uint32_t>(std::floor(height * empty));
}

bool MWGaugePictures::Find(VCResourceManager* resources, uint32_t first, uint32_t second,
                           uint32_t state)
{
    if (!resources) return false;
    const int32_t index = static_cast<int32_t>(state);
    // When only the second lookup fails, `full` has already been overwritten, so the ids count
    // only after a true result.
    return resources->GetSurface(first, index, full) && full != 0 &&
           resources->GetSurface(second, index, empty) && empty != 0;
}

float MWGaugePictures::Height(VCDrawManager* draw, const VCGeoBoundingBox2D& box) const
{
    return std::min({box.max.y - box.min.y, float(draw->GetSurfaceHeight(full)),
                     float(draw->GetSurfaceHeight(empty))});
}

float MWGaugePictures::Width(VCDrawManager* draw, const VCGeoBoundingBox2D& box) const
{
    return std::min({box.max.x - box.min.x, float(draw->GetSurfaceWidth(full)),
                     float(draw->GetSurfaceWidth(empty))});
}

void MWGaugePictures::Put(VCDrawManager* draw, VCSurfaceId surface,
                          const VCGeoBoundingBox2D& box, float split, bool blend,
                          uint16_t percent) const
{
    const float width = Width(draw, box);
    const float height = Height(draw, box);
    if (!(width > 0.0f) || !(height > 0.0f)) return;
    // A split worked out for a taller box is cut to the rows there are: 40 on 32 rows becomes 32.
    split = std::clamp(split, 0.0f, height);
    const auto part = [&](VCSurfaceId picture, float top, float bottom) {
        if (!(bottom > top)) return;
        const VCGeoBoundingBox2D from(0.0f, top, width, bottom);
        // The same row offsets serve source and target, so the two parts meet at the split without
        // a gap.
        const VCGeoBoundingBox2D to(box.min.x, box.min.y + top, box.min.x + width,
                                    box.min.y + bottom);
        if (blend)
            draw->BlitWithOpacity(picture, &from, surface, &to, percent, kVCBlitColorKey);
        else
            draw->Blit(picture, &from, surface, &to, kVCBlitColorKey);
    };
    part(empty, 0.0f, split);
    part(full, split, height);
}
