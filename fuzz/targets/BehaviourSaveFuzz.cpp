// Fuzz target: a behaviour's record of a saved game (with its lists, posse places, timers,
// events and the kind's record behind it) read into the civilian or the villain of a small
// world, or the behaviour code's shared state (covering noise, tactical points, maxima, the
// projectile chain, the seed, the deferred events). The input's first byte chooses the saved
// game's version and the record; the rest is the record. A read must fail cleanly or succeed.
#include "BehaviourSaveFuzzWorld.h"
#include "FuzzScratch.h"

#include "VCLIBNG/File/VCFile.h"

namespace {
BehaviourSaveFuzzWorld* gWorld = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    gWorld = new BehaviourSaveFuzzWorld;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    if (!FuzzScratch::Put("behaviour.sav", data + 1, size - 1)) return 0;
    VCFile file;
    if (file.Open("behaviour.sav", VCFile::ModeRead) != 0) return 0;
    const bool statics = (data[0] & BehaviourSaveFuzzWorld::kStatics) != 0;
    const bool villain = !statics && (data[0] & BehaviourSaveFuzzWorld::kVillain) != 0;
    file.version = villain ? BehaviourSaveFuzzWorld::kVillainVersions[data[0] & 3]
                           : BehaviourSaveFuzzWorld::kVersions[data[0] & 3];
    if (statics)
        MWArtificialIntelligence::SerializeStatics(file);
    else if (villain)
        gWorld->villain->MWArtificialIntelligence::Serialize(file);
    else
        gWorld->civilian->MWArtificialIntelligence::Serialize(file);
    return 0;
}
