// Paints the camp mission's background: the ridge's ground, road, pond and building (the camp
// level keeps their footprint, masks and effects) with the camp laid over them by code: trodden
// earth over the grass inside the camp's zone, a stake-and-rope fence round it, tents, crates, a
// wood pile by the fire and the ladder against the building's right wall.
#pragma once

#include "SampleData/SampleCanvas.h"
#include "SampleData/SampleLayout.h"

class SampleCampBackground {
public:
    // The picture file the camp level's background hunk names.
    static constexpr const char* kPictureFile = "data/levels/sample_02.mwm";
    // The tents, the ground boxes they cover (clear of the soldiers' rounds and the building).
    static constexpr SampleBox kTents[] = {
        {970, 690, 1060, 770},
        {1540, 720, 1650, 800},
        {1200, 1060, 1300, 1130},
    };

    // The level's picture, SampleLayout::kWidth x kHeight; the same pixels on every run.
    static SampleCanvas Paint();
};
