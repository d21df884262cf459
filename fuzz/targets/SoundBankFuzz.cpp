// Fuzz target: one input read as each of the sound system's bank files in turn (menu bank,
// effect bank, placed-sound bank, expression table), each with a level list that asks for the
// ids the seeds use. Every reader must come back without a crash or an overrun, and the cache
// must answer lookups and age afterwards.
#include "FuzzScratch.h"

#include "Common/GameSettings.h"
#include "Sound/MWSoundCache.h"
#include "Sound/MWSoundRequest.h"
#include "VCLIBNG/File/VCFile.h"

#include <filesystem>

namespace {

bool ReadHunk(const char* name, const std::vector<uint8_t>& bytes, MWSoundCache& cache, int part)
{
    if (!FuzzScratch::Put(name, bytes.data(), bytes.size())) return false;
    VCFile file;
    if (file.Open(name, VCFile::ModeRead) != 0) return false;
    return part == 0 ? cache.CheckLevelFxIds(file) : cache.LoadSoundBank(file);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    std::filesystem::create_directories(FuzzScratch::Path("snd/menu"));
    std::filesystem::create_directories(FuzzScratch::Path("snd/expressions"));
    GameSettings::Current().soundsFolder = "snd";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzScratch::Put("snd/menu/menu.fxg", data, size) ||
        !FuzzScratch::Put("snd/marshwind.fxg", data, size) ||
        !FuzzScratch::Put("snd/marshwind.sbk", data, size) ||
        !FuzzScratch::Put("snd/expressions/xpt01.dat", data, size))
        return 0;
    MWSoundCache cache;
    cache.LoadMenuFxBank();
    // Effect ids 1 to 3, twice 2; sound ids 1, 2, 10 and 30.
    ReadHunk("fx.bin", {4, 0, 1, 0, 2, 0, 2, 0, 3, 0}, cache, 0);
    ReadHunk("sbk.bin", {4, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 10, 0, 0, 0, 30, 0, 0, 0}, cache,
             1);
    cache.LoadExpressionTable("XPT01.dat", 0, 1);
    for (uint32_t id = 0; id < 4; ++id) {
        cache.GetFxEntry(id, static_cast<uint8_t>(id));
        cache.GetExpressionEntry(MWSoundRequest::ExpressionKey(0, 1, static_cast<uint16_t>(id)));
        cache.GetMenuEntry(id << 16);
    }
    for (int frame = 0; frame < 3; ++frame) cache.AgeEntries();
    cache.Clear(true);
    return 0;
}
