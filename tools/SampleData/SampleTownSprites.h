// The town mission's people as sprite files drawn by code, in the sample's jointed figure with
// the fight set of the camp's people (every animation their code plays, 16 directions): two
// townsfolk, the villain in his fine coat, and the three members the camp has no picture of (the
// one who ties, the one with the mirror, the one with the animal). The soldiers and the other
// three members wear the camp's pictures.
#pragma once

#include "SampleData/SampleHumanSprites.h"
#include "SpriteBuilder/SpriteFileWriter.h"

#include <vector>

class SampleTownSprites {
public:
    static const SampleHumanLook& Townsman();
    static const SampleHumanLook& Townswoman();
    static const SampleHumanLook& Villain();
    static const SampleHumanLook& Binder();
    static const SampleHumanLook& Gambler();
    static const SampleHumanLook& Tracker();
    // The people whose files this mission writes, in file order.
    static const std::vector<const SampleHumanLook*>& People();
    static SpriteFile Build(const SampleHumanLook& look);
};
