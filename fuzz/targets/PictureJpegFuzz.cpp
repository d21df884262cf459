// Fuzz target: JPEG pictures read in place through a VCFile, images back to back until one
// fails, as the level files' picture patches are read.
#include "FuzzScratch.h"

#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Picture/VCPictureJpeg.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzScratch::Put("input.jpg", data, size)) return 0;
    VCFile file;
    if (file.Open("input.jpg", VCFile::ModeRead) != 0) return 0;
    for (int image = 0; image < 3; ++image) {
        VCPictureJpeg picture;
        if (!picture.ReadFrom(file)) break;
        if (file.Tell() > size ||
            picture.GetDataSize() != uint32_t(picture.GetWidth()) * picture.GetHeight() * 3)
            __builtin_trap();
    }
    return 0;
}
