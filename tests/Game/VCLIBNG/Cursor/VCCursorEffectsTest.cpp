// The cursor's pixel effects on plain RGB565 buffers, no surfaces needed.
#include "VCLIBNG/Cursor/VCCursorEffects.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Packs 5-bit red, 6-bit green and 5-bit blue. Nothing is masked, so red and blue must stay within
// 0 to 31 and green within 0 to 63, or a channel spills into its neighbour.
constexpr uint16_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

// Owns the pixels that its areas point into, so it must outlive them.
struct Store {
    Store(int32_t w, int32_t h, uint16_t fill)
        : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill)
    {}
    // The right and bottom edges are exclusive. The rectangle is passed on unclipped, which lets a
    // test hand over one that reaches past the store.
    VCPixelArea Area(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        return {pixels.data(), width, height, width, x1, y1, x2, y2};
    }
    VCPixelArea All() { return Area(0, 0, width, height); }
    uint16_t& At(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * width + x]; }
    int32_t width, height;
    std::vector<uint16_t> pixels;
};

TEST(CursorEffectsTest, FiveTapSums)
{
    struct Case {
        const char* what;
        uint16_t p[5];
        uint16_t k[5];
        uint16_t expected;
    };
    const uint16_t x = Rgb(19, 38, 19);
    // Each channel is the weighted sum divided by the sum of the weights. In the sharp case the
    // weights add up to 19, so red 19 gives 19 * 15 / 19 = 15. Green 62 with five equal weights
    // gives 62 / 5, cut to 12.
    const Case cases[] = {
        {"flat area stays", {x, x, x, x, x}, {2, 3, 8, 3, 2}, x},
        {"sharp centre spreads", {0, 0, x, 0, 0}, {1, 1, 15, 1, 1}, Rgb(15, 30, 15)},
        {"odd green is kept", {0, 0, Rgb(0, 62, 0), 0, 0}, {1, 1, 1, 1, 1}, Rgb(0, 12, 0)},
        {"weights summing to zero keep the centre", {0, 0, x, 0, 0}, {0, 0, 0, 0, 0}, x},
        {"16-bit weight sum wrapping to zero keeps the centre",
         {x, 0, x, 0, 0},
         {0x8000, 0, 0x8000, 0, 0},
         x},
    };
    for (const Case& c : cases) EXPECT_EQ(VCCursorEffects::Tap5(c.p, c.k), c.expected) << c.what;
}

TEST(CursorEffectsTest, ModulateBySource)
{
    // The product lands in the second area: red 12 * 8 / 4 = 24, green 24 * 16 / 8 = 48, blue 4 *
    // 8 / 4 = 8.
    Store frame(2, 1, 0), under(2, 1, Rgb(12, 24, 4));
    frame.At(0, 0) = Rgb(8, 16, 8);
    frame.At(1, 0) = Rgb(8, 4, 8); // green 4 is not above 5: a hole
    VCCursorEffects::ModulateBySource(frame.All(), under.All());
    EXPECT_EQ(under.At(0, 0), Rgb(24, 48, 8));
    EXPECT_EQ(under.At(1, 0), VCCursorEffects::kColorKey);

    // Green tops out at 62 rather than 63.
    Store bright(1, 1, 0xFFFF), dest(1, 1, 0xFFFF);
    VCCursorEffects::ModulateBySource(bright.All(), dest.All());
    EXPECT_EQ(dest.At(0, 0), Rgb(31, 62, 31)); // clamped
}

TEST(CursorEffectsTest, ShadeKeyPixels)
{
    struct Case {
        uint16_t percent;
        uint16_t shade;
    };
    // The full shade is (31, 60, 19). At 50 percent it is halved and cut to (15, 30, 9), and 250
    // percent gives the same as 100.
    for (const Case c : {Case{0, 0}, Case{50, Rgb(15, 30, 9)}, Case{100, Rgb(31, 60, 19)},
                         Case{250, Rgb(31, 60, 19)}}) {
        Store s(2, 1, VCCursorEffects::kPureBlue);
        // One step off pure blue, so it must stay as it is: only the exact key is shaded.
        s.At(1, 0) = Rgb(0, 0, 30);
        VCCursorEffects::ShadeKeyPixels(s.All(), c.percent);
        EXPECT_EQ(s.At(0, 0), c.shade) << c.percent;
        EXPECT_EQ(s.At(1, 0), Rgb(0, 0, 30)) << c.percent;
    }
}

TEST(CursorEffectsTest, ZoomMakesBlocksAndStaysInside)
{
    Store src(4, 4, 0);
    src.At(1, 1) = 7;
    src.At(2, 1) = 9;
    // The odd fill proves that the zeros expected in the lower rows were really written.
    Store dst(4, 4, 0xAAAA);
    VCCursorEffects::Zoom2x(src.Area(1, 1, 4, 4), dst.All());
    EXPECT_EQ(dst.pixels, (std::vector<uint16_t>{7, 7, 9, 9, 7, 7, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0}));

    // Rectangles reaching past the store are clipped to it.
    Store small(3, 3, 1), big(5, 5, 2);
    VCCursorEffects::Zoom2x(small.Area(-4, -4, 60, 60), big.Area(0, 0, 100, 100));
    // The temporary array lives until the end of this statement, so the kernel pointer stays valid
    // for the whole call.
    VCCursorEffects::Blur5(small.Area(0, 0, 60, 60), big.Area(0, 0, 100, 100),
                           std::array<uint16_t, 5>{1, 1, 1, 1, 1}.data());
    EXPECT_EQ(big.At(4, 4), 2);
}

TEST(CursorEffectsTest, BlursKeepFlatAreasAndTheirBorders)
{
    const uint16_t k[5] = {2, 3, 8, 3, 2};
    const uint16_t grey = Rgb(10, 20, 10);
    Store src(8, 8, grey);
    src.At(4, 4) = Rgb(31, 62, 31);
    const uint16_t fill = 0x1234;
    // Neither 0 nor the fill equals the grey, so a pixel that a pass skipped can be told from a
    // blurred one.
    Store rows(8, 8, 0), cols(8, 8, 0), both(8, 8, fill);
    VCCursorEffects::BlurRows(src.All(), rows.All(), k);
    VCCursorEffects::BlurColumns(src.All(), cols.All(), k);
    VCCursorEffects::Blur5(src.All(), both.All(), k);
    // Rows leave 2 columns untouched at each side, columns 2 rows at the top and bottom.
    EXPECT_EQ(rows.At(1, 4), 0);
    EXPECT_EQ(rows.At(2, 0), grey);
    EXPECT_EQ(cols.At(0, 1), 0);
    EXPECT_EQ(cols.At(0, 2), grey);
    // The bright pixel spreads along the pass's direction only.
    EXPECT_NE(rows.At(3, 4), grey);
    EXPECT_EQ(rows.At(4, 3), grey);
    EXPECT_NE(cols.At(4, 3), grey);
    EXPECT_EQ(cols.At(3, 4), grey);
    // Blur5 spreads both ways inside its shrunk rectangle and never writes its border; its
    // last row gets the row pass only.
    EXPECT_NE(both.At(4, 3), both.At(4, 2));
    EXPECT_NE(both.At(3, 4), grey);
    EXPECT_EQ(both.At(1, 4), fill);
    EXPECT_EQ(both.At(4, 6), fill);
    // Row 5 of the source is all grey, so the row pass leaves grey here. A column pass would have
    // mixed in the bright row above.
    EXPECT_EQ(both.At(4, 5), rows.At(4, 5));
}

} // namespace
