// Fuzz target: the portrait panel's save block. The first input byte picks the layout (bit 0:
// the older streams with the decoration frame's id); the reader must answer false on anything it
// cannot take, and the panel must then take input, switch contents, speak and draw (without a
// draw manager) as a loaded game would.
#include "FuzzScratch.h"

#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/UI/VCFramePannelFX.h"
#include "VCLIBNG/UI/VCUI.h"
#include "VCLIBNG/UI/VCUIInputState.h"
#include "VCLIBNG/UI/VCUIMouse.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    if (!FuzzScratch::Put("input.bin", data + 1, size - 1)) return 0;
    VCFramePannelFX panel;
    panel.Create(u"Upper Pannel", VCGeoBoundingBox2D(0.0f, 0.0f, 180.0f, 118.0f), 1, 1,
                 nullptr);
    VCFile file;
    if (file.Open("input.bin", VCFile::ModeRead) != 0) return 0;
    file.version = (data[0] & 1) ? VCFramePannelFX::kLastVersionWithFrameId : 295;
    panel.Serialize(file);
    VCUI root;
    VCUIInputState state;
    state.keyboard = &root.keyboard;
    state.root = &root;
    state.point = VCGeoPoint2D(90.0f, 60.0f);
    state.mouseFlags = VCUIMouse::kLeftClick;
    panel.shortcutKey = 30;
    for (int frame = 0; frame < 40; ++frame) {
        panel.ProcessInput(&state);
        if (frame == 5) panel.ShowContent(0);
        if (frame == 10) panel.SetSpeakerLevel(frame, 0.1f, static_cast<uint32_t>(frame));
        panel.Draw();
    }
    return 0;
}
