// Fuzz target: a projectile's record of a saved game (with the object's, element's and sprite's
// records behind it), read into the projectile of a world that holds the target it may name. The
// input's first byte chooses the version; the rest is the record. A read must fail cleanly or
// succeed.
#include "FuzzScratch.h"
#include "ProjectileSaveFuzzWorld.h"

#include "VCLIBNG/File/VCFile.h"

namespace {
ProjectileSaveFuzzWorld* gWorld = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    gWorld = new ProjectileSaveFuzzWorld;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    if (!FuzzScratch::Put("projectile.sav", data + 1, size - 1)) return 0;
    VCFile file;
    if (file.Open("projectile.sav", VCFile::ModeRead) != 0) return 0;
    file.version = ProjectileSaveFuzzWorld::Version(data[0]);
    gWorld->projectile->Serialize(file);
    return 0;
}
