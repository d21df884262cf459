// Fuzz target: an NPC's record of a saved game (with its vision records, its behaviour's record,
// its watch lists and the human's, actor's and sprite's records behind it), read into the first
// civilian of a world that holds two more to be watched. The input's first byte chooses the
// saved game's version; the rest is the record. A read must fail cleanly or succeed.
#include "FuzzScratch.h"
#include "NpcSaveFuzzWorld.h"

#include "VCLIBNG/File/VCFile.h"

namespace {
NpcSaveFuzzWorld* gWorld = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    gWorld = new NpcSaveFuzzWorld;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    if (!FuzzScratch::Put("npc.sav", data + 1, size - 1)) return 0;
    VCFile file;
    if (file.Open("npc.sav", VCFile::ModeRead) != 0) return 0;
    file.version = NpcSaveFuzzWorld::kVersions[data[0] & 3];
    MWSequenceManager& manager = gWorld->engine->sequenceManager;
    if (gWorld->npcs[0]->Serialize(file))
        manager.FixUpPointers();
    else
        manager.ClearPendingRefs();
    return 0;
}
