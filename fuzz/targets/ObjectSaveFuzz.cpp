// Fuzz target: an object's record of a saved game (with the element's and sprite's records behind
// it), read into the object of a world that holds the animals, template and human it may name.
// The input's first byte chooses the version; the rest is the record. A read must fail cleanly or
// succeed.
#include "FuzzScratch.h"
#include "ObjectSaveFuzzWorld.h"

#include "VCLIBNG/File/VCFile.h"

namespace {
ObjectSaveFuzzWorld* gWorld = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    gWorld = new ObjectSaveFuzzWorld;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    if (!FuzzScratch::Put("object.sav", data + 1, size - 1)) return 0;
    VCFile file;
    if (file.Open("object.sav", VCFile::ModeRead) != 0) return 0;
    file.version = ObjectSaveFuzzWorld::Version(data[0]);
    gWorld->object->Serialize(file);
    return 0;
}
