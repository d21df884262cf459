// Fuzz target: language.dat in the preferences folder (here the scratch folder), and the
// language ids the launcher takes from it in both editions.
#include "FuzzScratch.h"

#include "Platform/Language.h"
#include "Platform/Shell.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    PrefPath = FuzzScratch::Path("");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzScratch::Put(kLanguageFileName, data, size)) return 0;
    LoadLanguageChoice();
    if (TextLanguage >= kTextLanguageCount || DemoLanguage >= kDemoLanguageCount) __builtin_trap();
    for (int32_t edition : {1, 2}) {
        Edition = edition;
        const int id = LauncherLanguageId();
        if (id < 1 || id > kTextLanguageCount) __builtin_trap();
    }
    return 0;
}
