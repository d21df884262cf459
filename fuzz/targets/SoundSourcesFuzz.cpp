// Fuzz target: the placed-sound readers. The first input byte chooses the level hunk (even) or
// the save block (odd); the rest is the payload. Every input must load or fail without reading
// past its bytes, a loaded registry must keep the clock in slot 0 (save) and answer loudness
// and its clock's envelope for a hundred frames, and a save of it must load back.
#include "FuzzScratch.h"

#include "Sound/MWSoundSource.h"
#include "Sound/MWSoundSourceClock.h"
#include "Sound/MWSoundSourceManager.h"
#include "VCLIBNG/File/VCFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const bool saveBlock = (data[0] & 1) != 0;
    if (!FuzzScratch::Put("sources.bin", data + 1, size - 1)) return 0;
    MWSoundSourceManager registry(nullptr);
    VCFile in;
    if (in.Open("sources.bin", VCFile::ModeRead) != 0) return 0;
    in.version = 295;
    bool loaded = true;
    if (saveBlock) {
        loaded = registry.Serialize(in);
        if (loaded && registry.GetSlotCount() != 0 &&
            (registry.GetSource(0) == nullptr || !registry.GetSource(0)->IsClock()))
            __builtin_trap();
    } else {
        const uint32_t consumed = registry.LoadHunk(in);
        if (consumed > size - 1 || consumed != in.Tell()) __builtin_trap();
    }
    in.Close();
    if (!loaded) return 0;
    for (int frame = 0; frame < 100; ++frame) {
        if (auto* clock = MWSoundSourceClock::Level(); clock != nullptr && saveBlock)
            clock->Tick();
        registry.GetLoudestAt(static_cast<float>(frame * 7), 100.0f, 5.0f);
    }
    VCFile out;
    if (out.Open(FuzzScratch::Path("again.bin"), VCFile::ModeWrite) != 0) return 0;
    out.version = 295;
    if (!registry.Serialize(out)) __builtin_trap();
    out.Close();
    if (saveBlock) {
        MWSoundSourceManager again(nullptr);
        VCFile back;
        if (back.Open("again.bin", VCFile::ModeRead) != 0) __builtin_trap();
        back.version = 295;
        if (!again.Serialize(back) || again.GetSlotCount() != registry.GetSlotCount())
            __builtin_trap();
    }
    return 0;
}
