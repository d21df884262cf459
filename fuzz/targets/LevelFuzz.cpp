// Fuzz target: level files. The input is written as data/levels/input.mwd and loaded by a fresh
// world object through both passes of the level load, every hunk reader included.
#include "FuzzScratch.h"

#include "Sound/MWSound.h"
#include "World/MWEngine.h"

#include <cstdint>
#include <filesystem>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    std::filesystem::create_directories(FuzzScratch::Path("data/levels"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzScratch::Put("data/levels/input.mwd", data, size)) return 0;
    MWSound sound;
    MWEngine world(nullptr, &sound);
    world.LoadLevel("input");
    return 0;
}
