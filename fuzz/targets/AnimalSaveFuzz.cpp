// Fuzz target: an animal's or a horse's record of a saved game (with the actor's, element's and
// sprite's records behind it), read into one of the fixture animals of a world that holds a
// bait to be named. The input's first byte chooses the animal and the version; the rest is the
// record. A read must fail cleanly or succeed.
#include "AnimalSaveFuzzWorld.h"
#include "FuzzScratch.h"

#include "VCLIBNG/File/VCFile.h"

namespace {
AnimalSaveFuzzWorld* gWorld = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    gWorld = new AnimalSaveFuzzWorld;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    if (!FuzzScratch::Put("animal.sav", data + 1, size - 1)) return 0;
    VCFile file;
    if (file.Open("animal.sav", VCFile::ModeRead) != 0) return 0;
    file.version = AnimalSaveFuzzWorld::Version(data[0]);
    gWorld->Chosen(data[0])->Serialize(file);
    return 0;
}
