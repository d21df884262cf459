// The town mission's people as sprite files drawn by code, in the sample's jointed figure with
// the fight set of the camp's people (every animation their code plays, 16 directions; the
// knock-down's frames step the body back, so that a pushed fall ends): two
// townsfolk, the villain in his fine coat, and the three members the camp has no picture of (the
// one who ties, the one with the mirror, the one with the animal; the one with the mirror also
// walks softly near people). The soldiers and the other three members wear the camp's pictures.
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
    // The animations a look's own abilities play besides the fight set: the binder's setting
    // down, taking, throwing, laying the charge and its trail, lighting and tying up; the
    // gambler's kick and card throw; the tracker's lumina and peanut throws. Drawn as the fight set's standing pose, their hot point at the hands'
    // reach ahead of the feet, where the approach to the one they act on stops.
    static std::vector<uint16_t> AbilityAnimations(const SampleHumanLook& look);
    // A look's own poses that act on nobody, drawn as the fight set's standing pose: the
    // gambler's pose taken, held and left, her mirror raised and held up; the tracker's calls,
    // sending and receiving her companion, in and out of a barrel.
    static std::vector<uint16_t> PoseAnimations(const SampleHumanLook& look);
    // The tracker lies knocked out in this row while her companion is away: the knock-out's.
    static constexpr uint16_t kKnockedOutAlone = 81;
    // The gambler's walk within earshot of people: her walk's frames and steps at half its pace,
    // without the step's sound.
    static constexpr uint16_t kSoftWalk = 79;
    static SpriteFile Build(const SampleHumanLook& look);
};
