// Paints the town mission's background: the ridge's ground, road, pond and house by night. Every
// pixel is dimmed and turned towards blue, a post is set under each street lamp (the lamps hang
// from them), and a warm pool of light lies on the ground round each of the three lanterns, so
// that the picture agrees with the level's night flag and its lit zones.
#pragma once

#include "SampleData/SampleCanvas.h"
#include "SampleData/SampleLayout.h"

#include <cstdint>

class SampleTownBackground {
public:
    // The picture file the town level's background hunk names.
    static constexpr const char* kPictureFile = "data/levels/sample_03.mwm";
    // The percentages of red, green and blue that the ground keeps by night.
    static constexpr int kNightRed = 30;
    static constexpr int kNightGreen = 36;
    static constexpr int kNightBlue = 58;
    // The radius of a lantern's pool of light on the ground (squashed to half as high).
    static constexpr int kPoolRadius = 64;
    // A street lamp's post: its width, and the ground box it covers for a lamp's ground point.
    static constexpr int kPostWidth = 4;
    static SampleBox PostBox(const SampleEffect& lamp);

    // The level's picture, SampleLayout::kWidth x kHeight; the same pixels on every run.
    static SampleCanvas Paint();
    // The same from the ridge's painted picture.
    static SampleCanvas Paint(const SampleCanvas& ridge);
};
