// Fuzz target: key set records (the predefined key-set files and the profile archive's two
// sets), read back to back as the archive does, and the graphic settings record after them.
// A read never fails; the file position must stay inside the file.
#include "FuzzScratch.h"

#include "Common/MWGraphicConfig.h"
#include "Common/MWKeyConfig.h"
#include "VCLIBNG/File/VCFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzScratch::Put("keyset.cfg", data, size)) return 0;
    VCFile file;
    if (file.Open("keyset.cfg", VCFile::ModeRead) != 0) return 0;
    MWKeyConfig active;
    MWKeyConfig custom;
    if (!active.Serialize(file) || !custom.Serialize(file)) __builtin_trap();
    if (file.Tell() > size) __builtin_trap();
    MWGraphicConfig graphics;
    graphics.Serialize(file);
    if (graphics.resolution.x != 1024.0f) __builtin_trap();
    return 0;
}
