// Fuzz target: the beacon's block of a saved game (its sprite's record inside). A read must fail
// cleanly or succeed, and the beacon read must then cycle its list without stepping past it.
#include "FuzzScratch.h"

#include "VCLIBNG/File/VCFile.h"
#include "View/MWBeacon.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzScratch::Put("beacon.sav", data, size)) return 0;
    VCFile file;
    if (file.Open("beacon.sav", VCFile::ModeRead) != 0) return 0;
    MWBeacon beacon;
    beacon.Serialize(file);
    beacon.PreviousElement();
    beacon.NextElement();
    beacon.GetCycleNumber();
    beacon.SetActive(false);
    return 0;
}
