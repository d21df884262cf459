// Fuzz target: sprite files and the sprite part of level records. The input is one byte of
// placement mode, a u16 length and that many bytes of level record, then the sprite file, which
// is written as data/characters/f.mwf and data/animations/f.mwf; the record is read by a fresh
// sprite with a fresh frame cache, and a read sprite plays a few steps of every mode.
#include "FuzzScratch.h"

#include "Elements/MWFrameHolder.h"
#include "Elements/MWSprite.h"
#include "VCLIBNG/File/VCFile.h"

#include <cstdint>
#include <filesystem>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    std::filesystem::create_directories(FuzzScratch::Path("data/characters"));
    std::filesystem::create_directories(FuzzScratch::Path("data/animations"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3) return 0;
    const int32_t mode = data[0] % 3;
    const size_t recordLength = static_cast<size_t>(data[1] | (data[2] << 8));
    if (recordLength > size - 3) return 0;
    const uint8_t* record = data + 3;
    const uint8_t* sprite = record + recordLength;
    const size_t spriteLength = size - 3 - recordLength;
    if (!FuzzScratch::Put("record.bin", record, recordLength) ||
        !FuzzScratch::Put("data/characters/f.mwf", sprite, spriteLength) ||
        !FuzzScratch::Put("data/animations/f.mwf", sprite, spriteLength))
        return 0;
    VCFile file;
    if (file.Open("record.bin", VCFile::ModeRead) != VCFileNoError) return 0;
    MWFrameHolder holder;
    MWSprite loaded;
    if (loaded.LoadFromLevel(file, mode) == 0) return 0;
    for (int32_t playMode = 0; playMode <= 14; ++playMode) {
        for (uint32_t animation : {0u, 7u, static_cast<uint32_t>(loaded.currentAnimation)})
            loaded.PlayAnimation(nullptr, animation, playMode, false);
        loaded.AdvanceAnimation(playMode);
    }
    loaded.SwitchProfile();
    loaded.PlayAnimation(nullptr, 0, 0, false);
    return 0;
}
