// Fuzz target: the menu's objective block of a save game. The reader must answer false on
// anything it cannot take without reading past the input; what it accepted must hold no more
// entries than the bytes could carry, and must write back and read again to the same list.
#include "FuzzScratch.h"

#include "UI/MWMenu.h"
#include "VCLIBNG/File/VCFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzScratch::Put("input.bin", data, size)) return 0;
    MWMenu menu;
    menu.AddObjective(12345);
    bool ok = false;
    {
        VCFile file;
        if (file.Open("input.bin", VCFile::ModeRead) != 0) return 0;
        ok = menu.Serialize(file);
    }
    if (size >= 2 && menu.objectives.GetCount() > (size - 2) / 8) __builtin_trap();
    if (!ok) return 0;
    menu.CompleteObjective(7);
    {
        VCFile file;
        if (file.Open(FuzzScratch::Path("output.bin"), VCFile::ModeWrite) != 0) return 0;
        if (!menu.Serialize(file)) __builtin_trap();
    }
    MWMenu again;
    VCFile file;
    if (file.Open("output.bin", VCFile::ModeRead) != 0 || !again.Serialize(file)) __builtin_trap();
    if (again.objectives.GetCount() != menu.objectives.GetCount()) __builtin_trap();
    for (uint32_t i = 0; i < menu.objectives.GetCount(); ++i)
        if (!(*again.objectives.GetAt(int32_t(i)) == *menu.objectives.GetAt(int32_t(i))))
            __builtin_trap();
    return 0;
}
