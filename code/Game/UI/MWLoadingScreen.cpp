/*
 * Shows load progress by uncovering a full picture over an empty one, pixel by pixel, in the order
 * a grey mask gives. Open takes the expected total, makes the text renderers and loads both
 * pictures and the mask; AdvanceLoadingScreen then adds to the work done and redraws through
 * Refresh; Finish releases it all. Progress becomes a threshold that falls from 256 to 0, and mask
 * values above it show the full picture, so bright mask areas appear first. When the pictures are
 * missing, the texts are still drawn.
 */
#include "UI/MWLoadingScreen.h"

#include "Common/MWLoadProgress.h"
#include "Common/MWScreenWaits.h"
#include "Platform/Shell.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Draw/VCViewport.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "VCLIBNG/Picture/VCPictureSixteen.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "VCLIBNG/Text/VCFontRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr const char* kLoadingSource = "..\\code\\Game\\MWLoadingScreen";
constexpr const char* kLoadingFile = "Data\\Interface\\Loading.pak";

// Null when nobody observes; Refresh tests it before each call.
MWLoadingScreen::RefreshObserver gRefreshObserver = nullptr;
constexpr const char* kHintFontFile = "Data\\Interface\\Fonts\\dialog.fnt";
constexpr const char* kLabelFontFile = "Data\\Interface\\Fonts\\tips.fnt";
constexpr uint32_t kHintGroup = 202;
constexpr int32_t kHintAboveBottom = 60;
constexpr int32_t kDemoEdition = 2;
constexpr const char16_t* kDemoLabel = u"DEMO V.1.00";
// The demo label keeps the room of this longer text from the right edge.
constexpr const char16_t* kDemoLabelRoom = u"DEMO VERSION V.1.00";
constexpr const char16_t* kVersionLabel = u"v1.R ";
// Half the width of the blended band, in mask levels. Blend relies on the value: its factor 32 is
// 256 / (2 * 4) and its shift by 3 divides by 2 * 4, so all three must change together.
constexpr int32_t kBand = 4;

// Red and green are scaled up to 8 bits while blue keeps its 5; the weights in GreyOf and the
// separate blue formula in Blend depend on that.
struct Rgb {
    uint32_t red8;
    uint32_t green8;
    uint32_t blue5;
};

Rgb Unpack(uint16_t pixel, bool rgb565)
{
    if (rgb565)
        return {static_cast<uint32_t>(pixel >> 11) << 3,
                static_cast<uint32_t>((pixel >> 5) & 0x3F) << 2,
                static_cast<uint32_t>(pixel & 0x1F)};
    return {static_cast<uint32_t>((pixel >> 10) & 0x1F) << 3,
            static_cast<uint32_t>((pixel >> 5) & 0x1F) << 3, static_cast<uint32_t>(pixel & 0x1F)};
}

// The 8-level band between the two pictures; `m` lies in (t - 4, t + 4].
uint16_t Blend(uint16_t empty, uint16_t full, int32_t m, int32_t t, bool rgb565)
{
    const Rgb e = Unpack(empty, rgb565);
    const Rgb f = Unpack(full, rgb565);
    // The full picture's weight out of 256, in steps of 32: m = t - 3 gives 32, m = t gives 128
    // (half and half), and m = t + 4 gives 256, the full picture alone.
    const uint32_t o = static_cast<uint32_t>(m - t + kBand) * 32;
    const uint32_t red = ((o * f.red8) >> 8) + (((256 - o) * e.red8) >> 8);
    const uint32_t green = ((o * f.green8) >> 8) + (((256 - o) * e.green8) >> 8);
    // Blue is mixed in its 5-bit scale with two weights that sum to 8, hence the shift by 3.
    const uint32_t blue = (e.blue5 * static_cast<uint32_t>(t - m + kBand) +
                           f.blue5 * static_cast<uint32_t>(m - t + kBand)) >>
                          3;
    if (rgb565)
        return static_cast<uint16_t>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue & 0x1F));
    return static_cast<uint16_t>(((red >> 3) << 10) | ((green >> 3) << 5) | (blue & 0x1F));
}

// The pixel loops run one index over several surfaces and the mask, which is valid only when the
// sizes are identical.
bool SameSize(const VCViewport& viewport, uint32_t width, uint32_t height)
{
    return viewport.pixels != nullptr && viewport.width == width && viewport.height == height;
}

} // namespace

MWLoadingScreen MWLoadingScreen::gInstance;
std::vector<uint8_t> MWLoadingScreen::gMask;
bool MWLoadingScreen::gMaskFlat = false;

void AdvanceLoadingScreen(float step)
{
    // The sum may pass the total; ThresholdFor limits the fraction to 1.
    MWLoadingScreen::gInstance.done += step;
    MWLoadingScreen::gInstance.Refresh();
}

MWLoadingScreen::MWLoadingScreen() = default;

// gMask is defined after gInstance, so at exit it is destroyed first. Calling DeletePictures from
// here would touch a dead vector.
MWLoadingScreen::~MWLoadingScreen() { DropRenderers(); }

// A load that failed never reached Finish; its renderers' surfaces belong to the draw manager
// they were made with, and only while that one still stands may they be deleted through it.
void MWLoadingScreen::DropRenderers()
{
    if (drawManager == nullptr || drawManager != VCDrawManager::gInstance) {
        if (hintRenderer) hintRenderer->ForgetSurfaces();
        if (labelRenderer) labelRenderer->ForgetSurfaces();
    }
    hintRenderer.reset();
    labelRenderer.reset();
}

bool MWLoadingScreen::Open(float newTotal)
{
    total = newTotal;
    done = 0.0f;
    isOpen = true;
    refreshCount = 0;
    // Both calls must come before drawManager is replaced: they compare the old pointer with the
    // present instance to decide whether the old surfaces can still be deleted.
    DropRenderers();
    DeletePictures();
    drawManager = VCDrawManager::gInstance;
    if (drawManager == nullptr) return true;
    width = drawManager->GetSurfaceWidth(kVCScreenSurfaceId);
    height = drawManager->GetSurfaceHeight(kVCScreenSurfaceId);
    drawManager->Fill(kVCScreenSurfaceId, nullptr, 0, 0);
    drawManager->Flip();
    hintFont.Load(kHintFontFile);
    // The renderer is built on a pointer to the font member, which is why the old renderers are
    // dropped before the font is loaded again.
    hintRenderer = std::make_unique<VCFontRenderer>(&hintFont, 0);
    labelFont.Load(kLabelFontFile);
    labelRenderer = std::make_unique<VCFontRenderer>(&labelFont, 0);
    LoadPictures();
    return true;
}

// All three records or nothing: a file that is missing, cut, or does not fit the screen shows
// only the texts.
void MWLoadingScreen::LoadPictures()
{
    VCFile file;
    if (file.Open(kLoadingFile, VCFile::ModeRead) != 0) {
        ReportMessage(1, kLoadingSource, __LINE__, "Unable to load picture from pak file");
        return;
    }
    // The records are read in sequence from one open file: empty picture, full picture, mask. A
    // failed read ends the sequence, since the later ones would no longer start at their own
    // record.
    emptyPicture = LoadPicture(file);
    fullPicture = emptyPicture != kVCInvalidSurfaceId ? LoadPicture(file) : kVCInvalidSurfaceId;
    const bool complete = fullPicture != kVCInvalidSurfaceId && LoadMask(file);
    file.Close();
    if (!complete) DeletePictures();
}

VCSurfaceId MWLoadingScreen::LoadPicture(VCFile& file)
{
    VCPictureSixteen picture;
    if (!picture.ReadFrom(file) || (picture.GetFormat() != VCPicture::kFormatRGB565 &&
                                    !picture.ConvertTo(VCPicture::kFormatRGB565))) {
        ReportMessage(1, kLoadingSource, __LINE__, "Unable to load picture from pak file");
        return kVCInvalidSurfaceId;
    }
    const VCSurfaceId surface =
        drawManager->CreateSurface(static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0);
    if (surface == kVCInvalidSurfaceId) return surface;
    VCViewport viewport;
    if (!drawManager->LockViewport(surface, viewport, kVCLockWrite)) {
        drawManager->DeleteSurface(surface);
        return kVCInvalidSurfaceId;
    }
    const uint32_t pictureWidth = picture.GetWidth();
    const uint32_t pictureHeight = picture.GetHeight();
    if (SameSize(viewport, width, height) && picture.HasPixels()) {
        // Larger than the screen on an axis: its centre part on that axis.
        const uint32_t left = pictureWidth > width ? (pictureWidth - width + 1) >> 1 : 0;
        // An odd surplus loses its extra row at the top: 769 rows on a 600-row screen skip (169 +
        // 1) >> 1 = 85 above and 84 below. Columns work the same way, with the extra one cut on
        // the left.
        const uint32_t top = pictureHeight > height ? (pictureHeight - height + 1) >> 1 : 0;
        const uint32_t columns = std::min(pictureWidth, width);
        const uint32_t rows = std::min(pictureHeight, height);
        const uint8_t* source = picture.GetPixels();
        // The target offset counts 16-bit pixels, while the source offset counts bytes, hence the
        // pitch and the doubled column values.
        for (uint32_t y = 0; y < rows; ++y)
            std::memcpy(viewport.pixels + size_t(y) * width,
                        source + size_t(top + y) * picture.GetPitch() + size_t(left) * 2,
                        size_t(columns) * 2);
    }
    drawManager->ReleaseViewport(viewport);
    return surface;
}

bool MWLoadingScreen::LoadMask(VCFile& file)
{
    // The mask is stored as a picture too. Its surface is needed only until the grey values are
    // copied to gMask, and is deleted on success and failure alike.
    const VCSurfaceId surface = LoadPicture(file);
    if (surface == kVCInvalidSurfaceId) return false;
    VCViewport viewport;
    bool loaded = false;
    if (drawManager->LockViewport(surface, viewport, kVCLockRead)) {
        loaded = SameSize(viewport, width, height) &&
                 (viewport.bitsPerPixel == 16 || viewport.bitsPerPixel == 15);
        if (!loaded) ReportMessage(1, kLoadingSource, __LINE__, "Invalid surface depth !");
        if (loaded) {
            const bool rgb565 = viewport.bitsPerPixel == 16;
            gMask.resize(size_t(width) * height);
            for (size_t i = 0; i < gMask.size(); ++i) gMask[i] = GreyOf(viewport.pixels[i], rgb565);
            const auto [least, most] = std::minmax_element(gMask.begin(), gMask.end());
            // An empty mask yields the end iterator, which must not be dereferenced, so that test
            // comes first.
            gMaskFlat = least == gMask.end() || *least == *most;
            StretchMask(gMask);
        }
        drawManager->ReleaseViewport(viewport);
    }
    drawManager->DeleteSurface(surface);
    return loaded;
}

uint8_t MWLoadingScreen::GreyOf(uint16_t pixel, bool rgb565)
{
    const Rgb c = Unpack(pixel, rgb565);
    // Blue's weight of 88 applies to a 5-bit value and equals 11 on the 8-bit scale, so the
    // weights add up to 100. White in 5-6-5 gives (248 * 39 + 252 * 50 + 31 * 88) / 100 = 250,
    // which fits the byte.
    return static_cast<uint8_t>((c.red8 * 39 + c.green8 * 50 + c.blue5 * 88) / 100);
}

void MWLoadingScreen::StretchMask(std::vector<uint8_t>& mask)
{
    if (mask.empty()) return;
    const auto [low, high] = std::minmax_element(mask.begin(), mask.end());
    // The extremes are copied out because the loop overwrites the bytes the iterators point at. A
    // mask from 50 to 250 is spread over 0 to 255, so 100 becomes 255 * 50 / 200 = 63; a flat mask
    // becomes 255 and avoids the division by zero.
    const uint32_t least = *low;
    const uint32_t range = uint32_t(*high) - least;
    for (uint8_t& byte : mask)
        byte = range == 0 ? 255 : static_cast<uint8_t>(255 * (byte - least) / range);
}

int32_t MWLoadingScreen::ThresholdFor(float fraction)
{
    // The negated test also catches a fraction that is not a number, which gives 0 and so counts
    // as finished; a negative one gives 256, the start.
    if (!(fraction >= 0.0f)) return fraction < 0.0f ? 256 : 0;
    const float left = 1.0f - std::min(fraction, 1.0f);
    // Squaring makes the threshold fall faster early on: 0 gives 256, a quarter done gives 144,
    // half gives 64, and 1 gives 0.
    return static_cast<int32_t>(left * left * 256.0f);
}

void MWLoadingScreen::SetRefreshObserver(RefreshObserver observer) { gRefreshObserver = observer; }

int32_t MWLoadingScreen::Refresh()
{
    ++refreshCount;
    // Without focus the load stops here until focus returns or a quit is requested, and this call
    // draws nothing. The progress is already in `done`, so the next call shows it.
    if (!WindowFocused) {
        while (!WindowFocused && !QuitRequested) SleepTenthSecond();
        return 1;
    }
    if (drawManager == nullptr) return 1;
    drawManager->Fill(kVCScreenSurfaceId, nullptr, 0, 0);
    // A total of 0 counts as complete and avoids the division.
    RevealByMask(ThresholdFor(total != 0.0f ? done / total : 1.0f));
    DrawTexts();
    // The observer runs after the texts and before the flip, when the frame is finished but not
    // yet shown.
    if (gRefreshObserver != nullptr) gRefreshObserver(*this);
    drawManager->Flip();
    return 1;
}

bool MWLoadingScreen::RevealByMask(int32_t threshold)
{
    // DeletePictures empties the mask, so this size test also turns away a screen whose pictures
    // failed to load; the cleared background then stays under the texts.
    if (drawManager == nullptr || gMask.size() != size_t(width) * height) return false;
    VCViewport screen;
    VCViewport empty;
    VCViewport full;
    const bool screenLocked = drawManager->LockViewport(kVCScreenSurfaceId, screen, kVCLockWrite);
    const bool emptyLocked = drawManager->LockViewport(emptyPicture, empty, kVCLockRead);
    const bool fullLocked = drawManager->LockViewport(fullPicture, full, kVCLockRead);
    const bool ready = screenLocked && emptyLocked && fullLocked &&
                       SameSize(screen, width, height) && SameSize(empty, width, height) &&
                       SameSize(full, width, height);
    if (ready) {
        // The screen's depth decides how the pixels of all three surfaces are unpacked and packed.
        const bool rgb565 = screen.bitsPerPixel == 16;
        // A flat mask stretched to 255 would still blend at the start's threshold of 256.
        if (gMaskFlat) threshold = 0;
        // At threshold 64 the limits are 60 and 68: mask values up to 60 show the empty picture,
        // 61 to 68 blend in eighths, and 69 upwards show the full one.
        const int32_t low = std::max(threshold - kBand, 0);
        const int32_t high = std::min(threshold + kBand, 255);
        for (size_t i = 0; i < gMask.size(); ++i) {
            const int32_t m = gMask[i];
            if (m <= low)
                screen.pixels[i] = empty.pixels[i];
            else if (m > high)
                screen.pixels[i] = full.pixels[i];
            else
                screen.pixels[i] = Blend(empty.pixels[i], full.pixels[i], m, threshold, rgb565);
        }
    }
    // Each lock is released on its own flag, because one may have failed after others succeeded.
    if (fullLocked) drawManager->ReleaseViewport(full);
    if (emptyLocked) drawManager->ReleaseViewport(empty);
    if (screenLocked) drawManager->ReleaseViewport(screen);
    return ready;
}

void MWLoadingScreen::DrawTexts()
{
    std::u16string hint;
    if (hintRenderer && VCResourceManager::gInstance != nullptr &&
        VCResourceManager::gInstance->GetText(kHintGroup, hintTextId, hint)) {
        // Signed arithmetic lets a hint wider than the screen start at a negative x and stay
        // centred; an unsigned difference would wrap. On 800 pixels a 300-pixel hint starts at
        // 250.
        const int32_t x = (static_cast<int32_t>(width) - hintRenderer->MeasureText(hint)) / 2;
        hintRenderer->DrawText(
            hint, kVCScreenSurfaceId,
            VCGeoPoint2D(static_cast<float>(x),
                         static_cast<float>(int32_t(height) - kHintAboveBottom)));
    }
    if (!labelRenderer) return;
    const bool demo = Edition == kDemoEdition;
    const std::u16string_view label = demo ? kDemoLabel : kVersionLabel;
    const int32_t room = labelRenderer->MeasureText(demo ? kDemoLabelRoom : kVersionLabel);
    labelRenderer->DrawText(label, kVCScreenSurfaceId,
                            VCGeoPoint2D(static_cast<float>(int32_t(width) - room), 0.0f));
}

void MWLoadingScreen::DeletePictures()
{
    // Surfaces of a draw manager that is gone went with it.
    if (drawManager != nullptr && drawManager == VCDrawManager::gInstance) {
        if (emptyPicture != kVCInvalidSurfaceId) drawManager->DeleteSurface(emptyPicture);
        if (fullPicture != kVCInvalidSurfaceId) drawManager->DeleteSurface(fullPicture);
    }
    // The ids are reset even when nothing could be deleted, so a second call does not delete the
    // same surfaces again.
    emptyPicture = kVCInvalidSurfaceId;
    fullPicture = kVCInvalidSurfaceId;
    gMask.clear();
    gMaskFlat = false;
}

bool MWLoadingScreen::Finish()
{
    isOpen = false;
    DeletePictures();
    // Clearing keeps the vector's capacity; this asks for the mask's memory back, one byte for
    // each screen pixel.
    gMask.shrink_to_fit();
    DropRenderers();
    return true;
}
