// Fuzz target: the profile archive "Profiles" in a scratch preferences folder. Whatever it
// holds, loading ends with a profile active and the list within what the file could hold;
// deleting every loaded profile afterwards removes only files of the profiles' own names there.
#include "FuzzScratch.h"

#include "Common/GameSettings.h"
#include "Platform/Shell.h"
#include "Profile/MWPlayerProfileManager.h"
#include "VCLIBNG/File/VCSearchPath.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    GameSettings::Current().profilePath = FuzzScratch::Path("");
    // The game reads its preferences folder by full path through the empty search path.
    AddSearchPath("");
    // No seeding from a data folder: only the input is read.
    Edition = 2;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzScratch::Put("profiles", data, size)) return 0;
    // The fuzzer's input file stays; only what a profile names may go.
    MWPlayerProfileManager& manager = MWPlayerProfileManager::Instance();
    MWPlayerProfileManager::Load();
    if (MWPlayerProfileManager::GetActiveProfile() == nullptr) __builtin_trap();
    if (manager.GetProfileCount() > size / 16 + 1) __builtin_trap();
    while (manager.GetProfileCount() != 0) manager.DeleteProfile(0u);
    return 0;
}
