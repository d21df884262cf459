// Fuzz target: the 16-bit picture record, read the way fonts and resource files hold it (one
// record after another in one file) and through the header-only read of a file name.
#include "FuzzScratch.h"

#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Picture/VCPictureSixteen.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzScratch::Put("input.bin", data, size)) return 0;
    VCPictureSixteen picture;
    picture.ReadHeader("input.bin");
    VCFile file;
    if (file.Open("input.bin", VCFile::ModeRead) != 0) return 0;
    for (int record = 0; record < 3 && picture.ReadFrom(file); ++record) {
        // A record that reads must hold exactly its pixels.
        if (picture.GetDataSize() != uint32_t(picture.GetWidth()) * picture.GetHeight() * 2)
            __builtin_trap();
    }
    return 0;
}
