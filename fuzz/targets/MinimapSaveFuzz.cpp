// Fuzz target: the minimap's save block. The reader must answer false on anything it cannot
// take; the map must then animate, take the pointer and the map key and draw (without a screen
// or a world) as a loaded game would.
#include "FuzzScratch.h"

#include "UI/MWMinimap.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/UI/VCUI.h"
#include "VCLIBNG/UI/VCUIInputState.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzScratch::Put("input.bin", data, size)) return 0;
    MWMinimap minimap;
    minimap.CreateEx(u"Minimap", VCGeoBoundingBox2D(573.0f, 398.0f, 573.0f, 398.0f), 0, nullptr);
    minimap.mapKey = 30;
    VCFile file;
    if (file.Open("input.bin", VCFile::ModeRead) != 0) return 0;
    minimap.Serialize(file);
    VCUI root;
    VCUIInputState state;
    state.keyboard = &root.keyboard;
    state.point = VCGeoPoint2D(580.0f, 400.0f);
    for (int frame = 0; frame < 20; ++frame) {
        state.mouseFlags = static_cast<uint16_t>(frame % 4);
        minimap.ProcessInput(&state);
        if (frame == 10) minimap.SetExpanded(minimap.expanded == 0, false);
        minimap.Draw();
        minimap.MapToMinimap(VCGeoPoint2D(100.0f, 100.0f));
    }
    return 0;
}
