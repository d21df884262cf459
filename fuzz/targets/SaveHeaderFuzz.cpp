// Fuzz target: the header at the start of a savegame file, read by a quick save entry (level
// name, thumbnail record stepped over, date, title, then the mission from the level name). A
// bad header leaves the entry as it was; a read one holds no more than the file did.
#include "FuzzScratch.h"
#include "SaveRegistryFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzScratch::Put("quicksave", data, size)) return 0;
    savefuzz::Registry registry;
    MWQuickSaveGame& quick = *registry.GetQuickSave();
    quick.LoadHeader();
    if (quick.headerLoaded == 0 && (!quick.title.empty() || !quick.levelName.empty()))
        __builtin_trap();
    if (quick.levelName.size() + quick.title.size() * 2 > size) __builtin_trap();
    if (quick.missionIndex < -1 || quick.missionIndex > 98) __builtin_trap();
    quick.GetDateText();
    quick.GetTimeKey();
    // No draw manager: Open reads the start of the file and refuses.
    if (quick.Open(nullptr)) __builtin_trap();
    quick.Close();
    return 0;
}
