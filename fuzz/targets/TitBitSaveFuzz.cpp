// Fuzz target: the tooltip icons' block of a saved game. The first input byte picks the version
// (the current one, or one of the two older layouts); the rest is the block. A read must fail
// cleanly or succeed, and the icons read must then age, sort and walk the draw order.
#include "FuzzScratch.h"

#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "View/MWTitBit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    if (!FuzzScratch::Put("icons.sav", data + 1, size - 1)) return 0;
    VCFile file;
    if (file.Open("icons.sav", VCFile::ModeRead) != 0) return 0;
    static constexpr uint32_t kVersions[3] = {295, 273, 262};
    file.version = kVersions[data[0] % 3];
    MWTitBit icons;
    icons.Serialize(file);
    for (int tick = 0; tick < 30; ++tick) icons.UpdateAll();
    icons.PrepareDrawOrder();
    icons.DrawUpTo(0, 1.0f, VCGeoBoundingBox2D(0, 0, 800, 600), 1e6f, 1000);
    return 0;
}
