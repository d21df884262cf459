// The loading screen: while a level loads, a picture turns from its empty to its full version
// along a grey mask, with a hint text near the bottom and the version label top right. One
// static instance lives for the whole run; the level loader and the sound-bank loader add to
// `done`, choose the hint and call Refresh between their steps, on the main thread.
#pragma once

#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Font/VCFont.h"

#include <cstdint>
#include <memory>
#include <vector>

class VCDrawManager;
class VCFile;
class VCFontRenderer;

class MWLoadingScreen {
public:
    MWLoadingScreen();
    MWLoadingScreen(const MWLoadingScreen&) = delete;
    MWLoadingScreen& operator=(const MWLoadingScreen&) = delete;
    virtual ~MWLoadingScreen();

    // Blackens the screen, loads the fonts and the three pictures of the loading file.
    bool Open(float newTotal);
    // Draws one frame; waits instead while the window is inactive. Always 1.
    int32_t Refresh();
    // Frees the pictures, the mask and the font renderers.
    bool Finish();
    // Surface 0 from the two pictures: mask bytes up to t - 4 show the empty one, above t + 4
    // the full one, the band between a blend. False when a surface does not lock.
    bool RevealByMask(int32_t threshold);

    float total = 0.0f;
    float done = 0.0f;
    std::unique_ptr<VCFontRenderer> hintRenderer;
    VCFont hintFont;
    std::unique_ptr<VCFontRenderer> labelRenderer;
    VCFont labelFont;
    VCDrawManager* drawManager = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    VCSurfaceId emptyPicture = kVCInvalidSurfaceId;
    VCSurfaceId fullPicture = kVCInvalidSurfaceId;
    uint32_t hintTextId = 0;

    // Between Open and Finish; a failed load leaves the screen open.
    bool isOpen = false;
    // Refresh calls since Open, drawn or not: the loaders' tests count their steps with it.
    uint32_t refreshCount = 0;

    // Tests: told after each drawn refresh, before the frame is shown.
    using RefreshObserver = void (*)(const MWLoadingScreen& screen);
    static void SetRefreshObserver(RefreshObserver observer);

    static MWLoadingScreen gInstance;
    // One byte a screen pixel, width x height; empty when the mask did not load.
    static std::vector<uint8_t> gMask;
    // The mask was of one grey: it has no order to reveal in, so the whole picture shows at once.
    static bool gMaskFlat;

    // Grey of a 16-bit pixel (layout 565, else 555) as the mask reads it.
    static uint8_t GreyOf(uint16_t pixel, bool rgb565);
    // Stretches the bytes to 0..255; a single level (or none) becomes all 255, so the whole
    // picture shows at once.
    static void StretchMask(std::vector<uint8_t>& mask);
    // The threshold for a progress fraction; a fraction that is no number counts as done.
    static int32_t ThresholdFor(float fraction);

private:
    VCSurfaceId LoadPicture(VCFile& file);
    bool LoadMask(VCFile& file);
    void LoadPictures();
    void DrawTexts();
    void DeletePictures();
    void DropRenderers();
};
