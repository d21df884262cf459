// Fuzz target: the save registry's record inside a profile (counter, count, then each save's
// mission and file name). Reading either fails or keeps only saves whose name is one the
// registry makes and whose file exists; whatever was kept is written and read back alike.
#include "SaveRegistryFuzz.h"
#include "FuzzScratch.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    savefuzz::PutSaveFiles(FuzzScratch::Path(""));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzScratch::Put("registry.bin", data, size)) return 0;
    savefuzz::Registry registry;
    {
        VCFile file;
        if (file.Open("registry.bin", VCFile::ModeRead) != 0) return 0;
        if (!registry.Serialize(file)) return 0;
        if (file.Tell() > size) __builtin_trap();
    }
    CursorList<MWCustomSaveGame*>& saves = registry.GetCustomSaves();
    for (int32_t i = 0; i < int32_t(saves.GetCount()); ++i) {
        const MWCustomSaveGame* save = *saves.GetAt(i);
        if (!MWSaveGameManager::IsCustomSaveFileName(save->fileName)) __builtin_trap();
        if (registry.FindMissionList(save->missionIndex) == nullptr) __builtin_trap();
    }
    // The counter has passed every kept save's number, so a new save overwrites none.
    MWCustomSaveGame* added = registry.AddCustomSave(0);
    for (int32_t i = 0; i + 1 < int32_t(saves.GetCount()); ++i)
        if ((*saves.GetAt(i))->fileName == added->fileName) __builtin_trap();
    {
        VCFile file;
        if (file.Open(FuzzScratch::Path("registry.out"), VCFile::ModeWrite) != 0) return 0;
        if (!registry.Serialize(file)) __builtin_trap();
    }
    savefuzz::Registry again;
    VCFile file;
    if (file.Open("registry.out", VCFile::ModeRead) != 0 || !again.Serialize(file))
        __builtin_trap();
    // The added save's file is not written: it alone leaves.
    if (again.GetCustomSaves().GetCount() + 1 != saves.GetCount()) __builtin_trap();
    return 0;
}
