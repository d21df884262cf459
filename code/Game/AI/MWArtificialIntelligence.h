// Placeholder for the behaviour base of every NPC, holding only the behaviour code's global
// values that the level load sets and the tick counter it reads. The behaviour subsystem
// replaces it with the virtual base and its operations.
#pragma once

#include <cstdint>

class VCFile;

class MWArtificialIntelligence {
public:
    virtual ~MWArtificialIntelligence() = default;

    // From the level's settings: the alert time base and the scale of every hearing range.
    static uint16_t alertTimeBase;
    static float hearingCoefficient;
    // The world's tick counter, for the NPC timers; null when no world runs.
    static const uint32_t* tickCounter;

    // The behaviour code's global state in a save.
    static bool SerializeStatics(VCFile& file);
};
