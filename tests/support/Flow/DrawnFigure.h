// A person's figure as the game drew it on the screen (zoom 1, the view where it stands): the
// pixels round his ground point, and whether the picture shows his hands held up. His standing
// picture shows nothing of his skin or shirt above his face, only his hat; held up, his hands
// and sleeves show beside the hat and above it, so the pixels of his skin's and shirt's colours
// in the band over his face tell the two apart.
#pragma once

#include "Elements/MWElement.h"
#include "Elements/MWSprite.h"
#include "SampleData/SampleHumanSprites.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "World/MWEngine.h"
#include "support/Flow/MissionRunFixture.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace missionrun {

// The band over the face, in pixels above the ground point and to either side of it: the face
// ends some 50 above the ground (the hat above it is of other colours), raised hands reach
// about 60.
inline constexpr int32_t kAboveHatLow = 51;
inline constexpr int32_t kAboveHatHigh = 66;
inline constexpr int32_t kAboveHatHalfWidth = 16;
// Fewer pixels of his colours there than this: nothing of his is drawn above his hat.
inline constexpr size_t kHandsShown = 6;

// The screen's pixels over a box of the level round a ground point, rows top first.
inline std::vector<uint16_t> DrawnAround(VCDrawManager& draw, const MWEngine& world,
                                         const VCGeoPoint2D& ground, int32_t left, int32_t top,
                                         int32_t right, int32_t bottom)
{
    const float x = ground.x - world.cameraPosition.x, y = ground.y - world.cameraPosition.y;
    return ScreenPixels(draw,
                        VCGeoBoundingBox2D(VCGeoPoint2D(x + float(left), y + float(top)),
                                           VCGeoPoint2D(x + float(right), y + float(bottom))));
}

// Whether two RGB565 colours are the same but for a blend's rounding.
inline bool NearColour(uint16_t a, uint16_t b)
{
    const auto part = [](uint16_t c, int shift, int mask) { return (c >> shift) & mask; };
    return std::abs(part(a, 11, 31) - part(b, 11, 31)) <= 2 &&
           std::abs(part(a, 5, 63) - part(b, 5, 63)) <= 4 &&
           std::abs(part(a, 0, 31) - part(b, 0, 31)) <= 2;
}

// The pixels of his skin's or shirt's colour drawn in the band over his face.
inline size_t DrawnAboveHat(VCDrawManager& draw, const MWEngine& world, const MWElement& person,
                            const SampleHumanLook& look)
{
    const std::vector<uint16_t> band =
        DrawnAround(draw, world, person.sprite->groundPoint, -kAboveHatHalfWidth, -kAboveHatHigh,
                    kAboveHatHalfWidth, -kAboveHatLow);
    size_t his = 0;
    for (const uint16_t pixel : band)
        if (NearColour(pixel, look.skin) || NearColour(pixel, look.shirt)) ++his;
    return his;
}

// Whether the drawn frame shows his hands up rather than his standing picture.
inline bool HandsDrawnUp(VCDrawManager& draw, const MWEngine& world, const MWElement& person,
                         const SampleHumanLook& look)
{
    return DrawnAboveHat(draw, world, person, look) >= kHandsShown;
}

} // namespace missionrun
