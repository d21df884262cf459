// The beacon's pictures carry the number of cones that take it in, so a player reads the count
// at the flag itself and not only on the strip's buttons.
#include "SampleData/SampleOverlayPictures.h"

#include "BootMenuAssets/PixelFont.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads the card's glyphs back out of the picture: every font pixel must be ink where the glyph
// is set and card where it is not.
bool CardReads(const ResourcePicture& picture, const SampleOverlayPictures::BeaconCard& card)
{
    // Left edge of the current glyph's cell. Only the glyph cells are compared, so the card's
    // margins may change without failing here.
    int x0 = card.x;
    for (char ch : card.text) {
        for (int gy = 0; gy < PixelFont::kGlyphHeight; ++gy)
            for (int gx = 0; gx < PixelFont::kGlyphWidth; ++gx)
                for (int sy = 0; sy < card.scaleY; ++sy)
                    for (int sx = 0; sx < card.scaleX; ++sx) {
                        // One font pixel becomes a block of scaleX by scaleY picture pixels: at
                        // scaleX 2, gx 3 covers x0 + 6 and x0 + 7.
                        const int x = x0 + gx * card.scaleX + sx;
                        const int y = card.y + gy * card.scaleY + sy;
                        // Checked before the index below is formed, so a card reaching over the
                        // picture's edge fails instead of reading outside the pixels.
                        if (x < 0 || y < 0 || x >= picture.width || y >= picture.height)
                            return false;
                        const uint16_t pixel =
                            picture.pixels[static_cast<size_t>(y) * picture.width + x];
                        const uint16_t want = PixelFont::IsSet(ch, gx, gy)
                                                  ? SampleOverlayPictures::kCountColour
                                                  : SampleOverlayPictures::kCardColour;
                        if (pixel != want) return false;
                    }
        x0 += PixelFont::kAdvance * card.scaleX;
    }
    return true;
}

} // namespace

TEST(SampleOverlayPicturesTest, TheBeaconShowsItsCountOnACardAtTheFlag)
{
    const struct {
        uint32_t resource;
        std::string text;
    } cases[] = {
        {SampleOverlayPictures::kBeaconFirstCount + 1, "1"},
        {SampleOverlayPictures::kBeaconFirstCount + 2, "2"},
        {SampleOverlayPictures::kBeaconFirstCount + 5, "5"},
        {SampleOverlayPictures::kBeaconFirstCount + 9, "9"},
        {SampleOverlayPictures::kBeaconMany, "9+"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The "9+" picture has no count of its own to subtract; 10 is the smallest count past the
        // single digits. For the others the offset is the count, so kBeaconFirstCount + 5 gives 5.
        const int count =
            c.resource == SampleOverlayPictures::kBeaconMany
                ? 10
                : static_cast<int>(c.resource - SampleOverlayPictures::kBeaconFirstCount);
        const SampleOverlayPictures::BeaconCard card = SampleOverlayPictures::CountCard(count);
        // CardReads takes its text from the card itself, so this comparison is what ties the
        // picture to the expected count.
        EXPECT_EQ(card.text, c.text);
        const std::vector<ResourcePicture> frames = SampleOverlayPictures::Pictures(c.resource);
        ASSERT_EQ(frames.size(), 2u);
        for (const ResourcePicture& frame : frames) EXPECT_TRUE(CardReads(frame, card));
    }
}

TEST(SampleOverlayPicturesTest, AnUncoveredBeaconHasNoCardAndEveryCountItsOwnPicture)
{
    // Offset zero is the beacon with no cones. The picture is copied because the returned vector
    // is gone after this statement.
    const ResourcePicture none =
        SampleOverlayPictures::Pictures(SampleOverlayPictures::kBeaconFirstCount)[0];
    for (uint16_t pixel : none.pixels) ASSERT_NE(pixel, SampleOverlayPictures::kCardColour);
    std::vector<std::vector<uint16_t>> seen;
    // The ids run from kBeaconMany through count nine, which needs kBeaconMany to lie below
    // kBeaconFirstCount + 10.
    for (uint32_t r = SampleOverlayPictures::kBeaconMany;
         r < SampleOverlayPictures::kBeaconFirstCount + 10; ++r) {
        const std::vector<uint16_t> pixels = SampleOverlayPictures::Pictures(r)[0].pixels;
        // First frames only, each against all earlier ones, so a duplicate is reported under the
        // later id.
        for (const auto& other : seen) EXPECT_NE(pixels, other) << "resource " << r;
        seen.push_back(pixels);
    }
}
