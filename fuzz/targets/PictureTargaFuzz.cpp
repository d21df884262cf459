// Fuzz target: Targa pictures, through both the header read of a file name and the full read.
#include "FuzzScratch.h"

#include "VCLIBNG/Picture/VCPictureTarga.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzScratch::Put("input.tga", data, size)) return 0;
    VCPictureTarga picture;
    picture.ReadHeader("input.tga");
    if (picture.Load("input.tga") && picture.HasPixels() &&
        picture.GetDataSize() < uint32_t(picture.GetPitch()) * picture.GetHeight())
        __builtin_trap();
    return 0;
}
