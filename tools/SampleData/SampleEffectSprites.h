// Draws the frames of the sample effects by code and lays them out as sprite files: one profile
// per file, named like the file, with one looping row for animation 0.
#pragma once

#include "SampleData/SampleCanvas.h"
#include "SampleData/SampleLayout.h"
#include "SpriteBuilder/SpriteFileWriter.h"

class SampleEffectSprites {
public:
    // The animation every sample effect plays.
    static constexpr uint16_t kAnimation = 0;

    // Frame `frame` of the effect, the colour key where nothing shows.
    static SampleCanvas Frame(const SampleEffect& effect, int frame);
    static SpriteFile Build(const SampleEffect& effect);
};
