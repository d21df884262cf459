// Fuzz target: the gunpowder trails' save block, read into trails of no world (areas, the charge
// and the pending sequence can only be none). A read must fail cleanly or succeed; what it
// loaded must then burn, heat, stamp and save again without harm.
#include "FuzzScratch.h"

#include "Posse/MWPowderMark.h"
#include "VCLIBNG/File/VCFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzScratch::Put("trail.sav", data, size)) return 0;
    MWPowderMark marks;
    VCFile file;
    if (file.Open("trail.sav", VCFile::ModeRead) != 0) return 0;
    const bool loaded = marks.Serialize(file);
    file.Close();
    if (!loaded) return 0;
    const uint32_t pick = size > 0 ? data[0] : 0;
    marks.Ignite(pick);
    for (int tick = 0; tick < 64; ++tick) marks.UpdateBurning();
    marks.StampOut(pick);
    marks.HeatDotAt(VCGeoPoint2D(static_cast<float>(pick), 0.0f));
    marks.GetLastDotPosition();
    marks.GetIgnitionDotPosition();
    VCFile out;
    if (out.Open("trail.out", VCFile::ModeWrite) != 0) return 0;
    marks.Serialize(out);
    return 0;
}
