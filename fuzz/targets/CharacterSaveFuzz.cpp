// Fuzz target: a player character's record of a saved game (its planned sequences, jump path and
// noise record, with the human's, the actor's and the element's records behind it), read into a
// fresh character of a world whose sequence manager resolves step and order references. The
// input's first byte chooses the saved game's version (its low two bits) and the character (bit 2:
// Opal, else Brannock); the rest is the record. A read must fail cleanly or succeed; the
// references are then fixed up or dropped.
#include "ActorSaveFuzzWorld.h"
#include "FuzzScratch.h"

#include "Posse/MWBrannock.h"
#include "Posse/MWOpal.h"
#include "VCLIBNG/File/VCFile.h"

namespace {
ActorSaveFuzzWorld* gWorld = nullptr;

template <class Character>
void ReadCharacter(VCFile& file)
{
    MWSequenceManager& manager = gWorld->engine->sequenceManager;
    Character character;
    if (character.Serialize(file))
        manager.FixUpPointers();
    else
        manager.ClearPendingRefs();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    gWorld = new ActorSaveFuzzWorld;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    if (!FuzzScratch::Put("character.sav", data + 1, size - 1)) return 0;
    VCFile file;
    if (file.Open("character.sav", VCFile::ModeRead) != 0) return 0;
    file.version = ActorSaveFuzzWorld::kVersions[data[0] & 3];
    if ((data[0] & 4) != 0)
        ReadCharacter<MWOpal>(file);
    else
        ReadCharacter<MWBrannock>(file);
    return 0;
}
