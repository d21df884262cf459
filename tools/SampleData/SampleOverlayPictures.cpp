#include "SampleData/SampleOverlayPictures.h"

#include <cmath>

#include "BootMenuAssets/PixelFont.h"
#include "SampleData/SampleCanvas.h"

namespace {

constexpr uint16_t kKey = SampleOverlayPictures::kKey;
constexpr uint16_t kWhite = 0xFFFF;
constexpr uint16_t kBlack = 0x0000;

ResourcePicture Picture(const SampleCanvas& canvas)
{
    ResourcePicture picture;
    picture.width = static_cast<uint16_t>(canvas.Width());
    picture.height = static_cast<uint16_t>(canvas.Height());
    picture.pixels = canvas.Pixels();
    return picture;
}

// A ring on the ground: a filled ellipse with its middle keyed out again.
void GroundRing(SampleCanvas& canvas, int inset, uint16_t colour)
{
    const int w = canvas.Width(), h = canvas.Height();
    canvas.FillEllipse(0, 0, w, h, colour);
    canvas.FillEllipse(inset, inset * h / w + 1, w - 2 * inset, h - 2 * (inset * h / w + 1), kKey);
}

std::vector<ResourcePicture> SelectionMark()
{
    // Frame 0 the alpha mask (white where the mark shows), frame 1 the mark.
    SampleCanvas mask(48, 28, kBlack);
    GroundRing(mask, 5, kWhite);
    SampleCanvas mark(48, 28, kKey);
    GroundRing(mark, 5, Rgb565(80, 230, 90));
    return {Picture(mask), Picture(mark)};
}

// A post with a pennant and, on a card beside the post, how many cones take it in: a digit, or
// "9+" for ten or more (the game picks the picture by the count). Two frames of the pennant
// waving.
std::vector<ResourcePicture> Beacon(int count)
{
    std::vector<ResourcePicture> frames;
    for (int frame = 0; frame < 2; ++frame) {
        SampleCanvas c(28, 44, kKey);
        c.FillRect(13, 4, 2, 36, Rgb565(90, 60, 30));
        c.FillRect(15, 4 + frame, 10, 7, Rgb565(230, 40, 40));
        c.FillEllipse(7, 38, 14, 6, Rgb565(60, 40, 20));
        if (count > 0) {
            const SampleOverlayPictures::BeaconCard card = SampleOverlayPictures::CountCard(count);
            c.FillRect(card.x - 1, card.y - 1, PixelFont::MeasureLine(card.text) * card.scaleX + 2,
                       PixelFont::kGlyphHeight * card.scaleY + 2,
                       SampleOverlayPictures::kCardColour);
            c.WritePixelText(card.x, card.y, card.text, SampleOverlayPictures::kCountColour,
                             card.scaleX, card.scaleY);
        }
        frames.push_back(Picture(c));
    }
    return frames;
}

std::vector<ResourcePicture> GroundMark()
{
    SampleCanvas c(32, 18, kKey);
    GroundRing(c, 4, Rgb565(250, 250, 250));
    c.Band(8, 4, 24, 14, 1.0f, Rgb565(250, 250, 250));
    c.Band(24, 4, 8, 14, 1.0f, Rgb565(250, 250, 250));
    return {Picture(c)};
}

// Frames that grow (and fade to grey): a puff or a flash.
std::vector<ResourcePicture> Growing(int frames, int size, uint16_t colour)
{
    std::vector<ResourcePicture> out;
    for (int f = 0; f < frames; ++f) {
        SampleCanvas c(size, size, kKey);
        const int d = 4 + (size - 4) * f / std::max(frames - 1, 1);
        c.FillEllipse((size - d) / 2, (size - d) / 2, d, d,
                      f + 1 == frames ? Rgb565(160, 160, 160) : colour);
        out.push_back(Picture(c));
    }
    return out;
}

// Stars circling a head: more of them for a higher band, four frames of their turn.
std::vector<ResourcePicture> Stars(int band)
{
    std::vector<ResourcePicture> frames;
    for (int f = 0; f < 4; ++f) {
        SampleCanvas c(32, 16, kKey);
        const int stars = band + 1;
        for (int s = 0; s < stars; ++s) {
            const double angle = (s * 2.0 * M_PI / stars) + f * M_PI / 8.0;
            const int x = 16 + static_cast<int>(12 * std::cos(angle));
            const int y = 8 + static_cast<int>(5 * std::sin(angle));
            c.FillRect(x - 1, y - 1, 3, 3, Rgb565(255, 240, 60));
        }
        frames.push_back(Picture(c));
    }
    return frames;
}

// Icon n: a disc in one of eight colours with n mod 5 + 1 bars on it; icon 30 a white disc
// (the mask of icons 26 to 29).
std::vector<ResourcePicture> ActionIcons()
{
    static constexpr uint16_t kColours[8] = {0xF800, 0x07E0, 0x001F, 0xFFE0,
                                             0xF81F, 0x07FF, 0xFC00, 0x8410};
    std::vector<ResourcePicture> icons;
    for (uint32_t n = 0; n < SampleOverlayPictures::kActionIconCount; ++n) {
        SampleCanvas c(20, 20, kKey);
        if (n == 30) {
            c.FillEllipse(0, 0, 20, 20, kWhite);
        } else {
            c.FillEllipse(0, 0, 20, 20, kColours[n % 8]);
            for (uint32_t bar = 0; bar <= n % 5; ++bar)
                c.FillRect(4 + static_cast<int>(bar) * 3, 6, 2, 8, kBlack);
        }
        icons.push_back(Picture(c));
    }
    return icons;
}

// A ring round the feet with a bright spot going round it.
std::vector<ResourcePicture> FocusRing()
{
    std::vector<ResourcePicture> frames;
    for (int f = 0; f < 8; ++f) {
        SampleCanvas c(40, 22, kKey);
        GroundRing(c, 3, Rgb565(240, 200, 40));
        const double angle = f * M_PI / 4.0;
        c.FillRect(20 + static_cast<int>(17 * std::cos(angle)) - 1,
                   11 + static_cast<int>(9 * std::sin(angle)) - 1, 3, 3, kWhite);
        frames.push_back(Picture(c));
    }
    return frames;
}

// Streaks of rain falling slanted, placed by a small generator of our own so that each of the
// five tiles differs.
std::vector<ResourcePicture> Rain()
{
    std::vector<ResourcePicture> tiles;
    uint32_t state = 12345;
    const auto next = [&state](uint32_t range) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % range;
    };
    for (int t = 0; t < 5; ++t) {
        SampleCanvas c(64, 64, kKey);
        for (int s = 0; s < 14; ++s) {
            const auto x = static_cast<float>(next(64));
            const auto y = static_cast<float>(next(64));
            c.Band(x, y, x - 3.0f, y + 9.0f, 0.5f, Rgb565(170, 180, 200));
        }
        tiles.push_back(Picture(c));
    }
    return tiles;
}

} // namespace

SampleOverlayPictures::BeaconCard SampleOverlayPictures::CountCard(int count)
{
    // One digit at double size fills the card left of the post; "9+" is two glyphs, so narrower.
    if (count >= 10) return {"9+", 1, 14, 1, 2};
    return {std::string(1, static_cast<char>('0' + count)), 1, 14, 2, 2};
}

const std::vector<uint32_t>& SampleOverlayPictures::Resources()
{
    static const std::vector<uint32_t> resources = {81,  83,  84,  85,  86,  87,  88,  89,  90,
                                                    91,  92,  93,  94,  97,  102, 103, 104, 105,
                                                    106, 109, 200, 219, 220, 222, 260};
    return resources;
}

std::vector<ResourcePicture> SampleOverlayPictures::Pictures(uint32_t resource)
{
    if (resource == kSelectionMark) return SelectionMark();
    if (resource == kBeaconMany) return Beacon(10);
    if (resource >= kBeaconFirstCount && resource < kBeaconFirstCount + 10)
        return Beacon(static_cast<int>(resource - kBeaconFirstCount));
    if (resource == kGroundMark) return GroundMark();
    if (resource == kShotMark) return Growing(6, 12, Rgb565(255, 250, 200));
    // Resources 106 down to 102 are the stun bands 1 to 5.
    if (resource >= 102 && resource <= kStunLowestBand)
        return Stars(static_cast<int>(kStunLowestBand - resource) + 1);
    if (resource == kActionIcons) return ActionIcons();
    // A cart's puff is blitted with its blue as inverted alpha: dark smoke shows strongest.
    if (resource == kCartPuff) return Growing(8, 16, Rgb565(50, 50, 55));
    if (resource == kHorsePuff) return Growing(6, 14, Rgb565(190, 160, 110));
    if (resource == kSpritePuff) return Growing(6, 12, Rgb565(210, 190, 150));
    if (resource == kFocusRing) return FocusRing();
    if (resource == kRain) return Rain();
    return {};
}

bool SampleOverlayPictures::AddAll(ResourceFileWriter& writer)
{
    for (uint32_t resource : Resources())
        if (!writer.AddPictures(resource, Pictures(resource))) return false;
    return true;
}
