// Fuzz target: a mobile element's record of a saved game (its parts' records first, the
// element's behind it), read into the mobile of a world whose way holds a command list and
// which has an animal to be named. The input's first byte chooses the version; the rest is the
// record. A read must fail cleanly or succeed.
#include "FuzzScratch.h"
#include "MobileSaveFuzzWorld.h"

#include "VCLIBNG/File/VCFile.h"

namespace {
MobileSaveFuzzWorld* gWorld = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    gWorld = new MobileSaveFuzzWorld;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    if (!FuzzScratch::Put("mobile.sav", data + 1, size - 1)) return 0;
    VCFile file;
    if (file.Open("mobile.sav", VCFile::ModeRead) != 0) return 0;
    file.version = MobileSaveFuzzWorld::Version(data[0]);
    gWorld->mobile->Serialize(file);
    return 0;
}
