// Fuzz target: the actor's record of a saved game (with the element's and the sprite's records
// behind it), read into a fresh human actor of a world whose sequence manager resolves step and
// order references. The input's first byte chooses the saved game's version (bits 0 and 1) and
// whether the human's own record comes first (bit 2); the rest is the record. A read must fail
// cleanly or succeed; the references are then fixed up or dropped.
#include "ActorSaveFuzzWorld.h"
#include "FuzzScratch.h"

#include "Elements/MWElementActorHuman.h"
#include "VCLIBNG/File/VCFile.h"

namespace {
ActorSaveFuzzWorld* gWorld = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    gWorld = new ActorSaveFuzzWorld;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    if (!FuzzScratch::Put("actor.sav", data + 1, size - 1)) return 0;
    VCFile file;
    if (file.Open("actor.sav", VCFile::ModeRead) != 0) return 0;
    file.version = ActorSaveFuzzWorld::kVersions[data[0] & 3];
    MWSequenceManager& manager = gWorld->engine->sequenceManager;
    MWElementActorHuman actor;
    const bool human = (data[0] & 4) != 0;
    if (human ? actor.Serialize(file) : actor.MWElementActor::Serialize(file))
        manager.FixUpPointers();
    else
        manager.ClearPendingRefs();
    return 0;
}
