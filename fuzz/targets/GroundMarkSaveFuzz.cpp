// Fuzz target: the ground marks' block of a saved game. A read must fail cleanly or succeed, and
// the marks read must then fade through the draw pass without a level: a mark saved at the start
// strength or below is gone after sixteen passes.
#include "FuzzScratch.h"

#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "View/MWGroundMark.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzScratch::Put("marks.sav", data, size)) return 0;
    VCFile file;
    if (file.Open("marks.sav", VCFile::ModeRead) != 0) return 0;
    MWGroundMark marks;
    marks.Serialize(file);
    size_t fading = 0;
    for (const MWGroundMark::Mark& mark : marks.marks)
        fading += mark.strength <= MWGroundMark::kStartStrength ? 1 : 0;
    const size_t before = marks.marks.size();
    for (int pass = 0; pass < 16; ++pass)
        marks.UpdateAndDraw(0, 1.0f, VCGeoBoundingBox2D(0, 0, 800, 600));
    if (marks.marks.size() > before - fading) __builtin_trap();
    return 0;
}
