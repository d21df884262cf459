// Text drawn with a small font of our own into draw-manager surfaces and read back:
// pen movement, clipping, both glyph blits, boxed text and measuring.
#include "VCLIBNG/Text/VCFontRenderer.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Font/VCFont.h"
#include "support/GLTestFixture.h"
#include "support/RecordBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Draws text with a four-glyph font, written to disk by WriteFontFile, into a 40 by 30 surface and
// compares the pixels that arrive. The fixture creates the draw manager first, then loads the font
// and fills the target with kBackground, a colour that no glyph uses. Each test builds its own
// renderer from the font, draws, and reads the target back through Pixels and Row. Widths,
// bearings and spacing are small enough that every expected column can be worked out by hand.
constexpr uint16_t kRed = 0xF800;
constexpr uint16_t kBlue = 0x001F;
constexpr uint16_t kWhite = 0xFFFF;
constexpr uint16_t kBackground = 0x0841;
constexpr uint16_t kSheetHeight = 5;

// x and width select a strip of columns in the glyph sheet. left and right are added before and
// after the strip when the pen moves; a negative left pulls the glyph back.
struct Glyph {
    char16_t code;
    uint32_t x, width;
    int32_t left, right;
    uint16_t colour;
};

// Glyphs: 'a' red 4 wide, 'b' white 3 wide with a left bearing of -1, 'c' blue 2 wide with
// a hole (alpha 0, colour red) in its middle row, ' ' an empty strip 2 wide.
const Glyph kGlyphs[] = {
    {u'a', 0, 4, 0, 1, kRed},
    {u'b', 4, 3, -1, 0, kWhite},
    {u'c', 7, 2, 0, 0, kBlue},
    {u' ', 9, 2, 0, 0, 0},
};
// The strips lie side by side without gaps, so the width is the sum 4 + 3 + 2 + 2. A change to a
// glyph's width also moves the x of those after it.
constexpr uint16_t kSheetWidth = 11;
constexpr int32_t kSpacing = 1;

std::string WriteFontFile()
{
    std::vector<uint16_t> colour(kSheetWidth * kSheetHeight, 0),
        alpha(kSheetWidth * kSheetHeight, 0);
    for (const Glyph& g : kGlyphs)
        for (uint32_t y = 0; y < kSheetHeight; ++y)
            for (uint32_t x = g.x; x < g.x + g.width; ++x) {
                // The hole keeps a visible colour, red, with alpha 0, so a blit that ignored
                // coverage would leave red pixels on the target.
                const bool hole = g.code == u'c' && y == 2;
                colour[y * kSheetWidth + x] = hole ? kRed : g.colour;
                alpha[y * kSheetWidth + x] = (hole || g.code == u' ') ? 0 : 0x001F;
            }
    Bytes b;
    std::string name = "renderer";
    // The name field is 52 bytes whatever the name's length, so the rest is padded with zeros.
    name.resize(52, '\0');
    b.Raw("VCFONT", 6).U32(0x200).Raw(name.data(), 52).U32(4).I32(kSpacing);
    for (const Glyph& g : kGlyphs) b.U16(g.code).U32(g.x).U32(g.width).I32(g.left).I32(g.right);
    // The colour sheet comes first and the alpha sheet second, each with its own header and 11 * 5
    // * 2 = 110 bytes of pixels.
    for (const auto* sheet : {&colour, &alpha}) {
        b.U16(kSheetWidth).U16(kSheetHeight).U32(0).U32(kSheetWidth * kSheetHeight * 2);
        b.Raw(sheet->data(), sheet->size() * 2);
    }
    return b.WriteTo("renderer_fixture.fnt");
}

class FontRendererTest : public GLTestFixture {
protected:
    // This static method hides the one in the base class, so the base version has to be called
    // here by hand. The search paths are shared by the whole program, so old entries are cleared
    // before the font is loaded by its bare file name.
    static void SetUpTestSuite()
    {
        GLTestFixture::SetUpTestSuite();
        ClearSearchPaths();
        AddSearchPath("");
    }

    void SetUp() override
    {
        draw = std::make_unique<VCDrawManager>();
        draw->Initialize(64, 32, 0);
        ASSERT_TRUE(font.Load(WriteFontFile()));
        target = draw->CreateSurface(40, 30, 0);
        draw->Fill(target, nullptr, kBackground, 0);
    }

    void TearDown() override { draw.reset(); }

    // The pixels are copied out while the surface is locked, because the view's pointer must not
    // be used after the release. The copy takes the rows as lying directly one after another.
    std::vector<uint16_t> Pixels()
    {
        VCViewport view;
        EXPECT_TRUE(draw->LockViewport(target, view, kVCLockRead));
        std::vector<uint16_t> out(view.pixels, view.pixels + view.width * view.height);
        draw->ReleaseViewport(view);
        return out;
    }

    // Columns of row y that are not background, as a string of '.' and '#'.
    std::string Row(const std::vector<uint16_t>& p, int y, int from = 0, int to = 16)
    {
        // The row length of 40 is the width of the target made in SetUp; both have to change
        // together.
        std::string s;
        for (int x = from; x < to; ++x)
            s += p[static_cast<size_t>(y) * 40 + x] == kBackground ? '.' : '#';
        return s;
    }

    std::unique_ptr<VCDrawManager> draw;
    VCFont font;
    VCSurfaceId target = 0;
};

TEST_F(FontRendererTest, DrawCharMovesThePenAndClips)
{
    VCFontRenderer renderer(&font, 0);
    const VCGeoBoundingBox2D all(0, 0, 40, 30);
    VCGeoPoint2D pen(2, 1);
    EXPECT_TRUE(renderer.DrawChar(u'a', target, pen, all));
    // The pen moves by left bearing, width, right bearing and spacing: 2 + 0 + 4 + 1 + 1 = 8. The
    // 'b' then starts one pixel back, at 7, and leaves the pen at 11.
    EXPECT_EQ(pen, VCGeoPoint2D(2 + 0 + 4 + 1 + kSpacing, 1));
    EXPECT_TRUE(renderer.DrawChar(u'b', target, pen, all));
    EXPECT_EQ(pen, VCGeoPoint2D(8 - 1 + 3 + 0 + kSpacing, 1));
    // A missing glyph leaves the pen; one wholly outside the clip moves it by its left bearing.
    EXPECT_FALSE(renderer.DrawChar(u'z', target, pen, all));
    EXPECT_EQ(pen.x, 11.0f);
    VCGeoPoint2D outside(30, 1);
    EXPECT_FALSE(renderer.DrawChar(u'b', target, outside, VCGeoBoundingBox2D(0, 0, 10, 10)));
    EXPECT_EQ(outside.x, 29.0f);

    const auto p = Pixels();
    // 'a' covers columns 2 to 5 and 'b' columns 7 to 9. Both are five rows high from row 1, so
    // rows 0 and 6 stay clear.
    EXPECT_EQ(Row(p, 1), "..####.###......");
    EXPECT_EQ(p[1 * 40 + 2], kRed);
    EXPECT_EQ(p[1 * 40 + 7], kWhite);
    EXPECT_EQ(Row(p, 0), "................");
    EXPECT_EQ(Row(p, 6), "................");
}

TEST_F(FontRendererTest, PartlyClippedGlyphShrinksItsSource)
{
    VCFontRenderer renderer(&font, 0);
    VCGeoPoint2D pen(0, 0);
    // The glyph would cover columns 0 to 3 and rows 0 to 4. The clip leaves columns 2 and 3 of
    // rows 1 and 2, as its right and bottom edges are not part of it.
    EXPECT_TRUE(renderer.DrawChar(u'a', target, pen, VCGeoBoundingBox2D(2, 1, 40, 3)));
    const auto p = Pixels();
    EXPECT_EQ(Row(p, 0), "................");
    EXPECT_EQ(Row(p, 1), "..##............");
    EXPECT_EQ(Row(p, 2), "..##............");
    EXPECT_EQ(Row(p, 3), "................");
}

TEST_F(FontRendererTest, AlphaAndColourKeyModesSkipUncoveredPixels)
{
    for (uint32_t flags : {0u, VCFontRenderer::kFlagColorKey}) {
        // The target is filled again so that the second mode cannot pass on pixels left by the
        // first.
        draw->Fill(target, nullptr, kBackground, 0);
        VCFontRenderer renderer(&font, flags);
        EXPECT_TRUE(renderer.DrawText(u"c c", target, VCGeoPoint2D(0, 0)));
        const auto p = Pixels();
        // 'c' takes columns 0 and 1, and the pen goes to 3. The space moves it by 2 + 1 to 6,
        // where the second 'c' starts.
        EXPECT_EQ(Row(p, 1), "##....##........") << flags;
        EXPECT_EQ(Row(p, 2), "................") << flags; // the hole never shows
        EXPECT_EQ(p[1 * 40 + 6], kBlue) << flags;
        // The hole is red in the font file, not the key colour 0x07E0, so it can vanish in this
        // mode only if the alpha sheet decides which pixels are left out.
        if (flags) {
            EXPECT_EQ(draw->GetColorKey(renderer.GetColorSurface()), 0x07E0);
        }
    }
}

TEST_F(FontRendererTest, NegativeBearingStartsLeftOfThePoint)
{
    VCFontRenderer renderer(&font, 0);
    EXPECT_TRUE(renderer.DrawText(u"b", target, VCGeoPoint2D(5, 0)));
    EXPECT_EQ(Row(Pixels(), 0), "....###.........");
}

TEST_F(FontRendererTest, Measure)
{
    VCFontRenderer renderer(&font, 0);
    struct Case {
        std::u16string text;
        int32_t width;
    };
    // Spacing counts for every character, the last included. 'a' gives 1 + 0 + 4 + 1 = 6, and 'b'
    // gives 1 - 1 + 3 + 0 = 3, so "ab" is 9.
    const Case cases[] = {
        {u"", 0},
        {u"a", kSpacing + 5},
        {u"ab", kSpacing + 5 + kSpacing + 2},
        {u"a?", kSpacing + 5 + kSpacing}, // a missing glyph counts the spacing alone
        {u" ", kSpacing + 2},
    };
    for (const Case& c : cases) EXPECT_EQ(renderer.MeasureText(c.text), c.width);
}

TEST_F(FontRendererTest, BoxedTextLinesAndOverlap)
{
    VCFontRenderer renderer(&font, 0);
    const VCGeoBoundingBox2D box(1, 2, 39, 29);
    EXPECT_EQ(renderer.DrawTextInBox(u"a a", target, box, 0, 0), 1);
    EXPECT_EQ(renderer.DrawTextInBox(u"  \n\t ", target, box, 0, 0), 0);
    // The first call drew into the same box, so its pixels have to go before the rows are checked.
    draw->Fill(target, nullptr, kBackground, 0);
    EXPECT_EQ(renderer.DrawTextInBox(u"a\nc", target, box, 0, 1), 2);
    const auto p = Pixels();
    // The second line starts at y1 + sheet height - overlap = 2 + 5 - 1, over the first
    // line's last row.
    EXPECT_EQ(p[5 * 40 + 1], kRed);
    EXPECT_EQ(p[6 * 40 + 1], kBlue);
    EXPECT_EQ(p[6 * 40 + 3], kRed);
    EXPECT_EQ(p[8 * 40 + 1], kBackground); // the hole of 'c' shows what lies beneath
    EXPECT_EQ(Row(p, 10, 0, 8), ".##.....");
    EXPECT_EQ(Row(p, 11, 0, 8), "........");
    // The carriage return is the first separator of the run and the line feed after it is dropped,
    // so both words share one line.
    EXPECT_EQ(renderer.DrawTextInBox(u"a\r\nc", target, box, 0, 0), 1);
}

TEST_F(FontRendererTest, CentredWordWiderThanTheBoxIsNotDrawn)
{
    VCFontRenderer renderer(&font, 0);
    // Four times 'a' measures 24 pixels in a box of 10. The line is still counted in the result,
    // but its position falls outside the box and no pixel is drawn.
    EXPECT_EQ(renderer.DrawTextInBox(u"aaaa", target, VCGeoBoundingBox2D(0, 0, 10, 10), 1, 0), 1);
    EXPECT_EQ(renderer.DrawTextInBox(u"aaaa", target, VCGeoBoundingBox2D(0, 0, 10, 10), 3, 0), 1);
    for (uint16_t v : Pixels()) ASSERT_EQ(v, kBackground);
    // Right alignment of a word that fits puts it against the right edge.
    EXPECT_EQ(renderer.DrawTextInBox(u"c", target, VCGeoBoundingBox2D(0, 0, 10, 10), 3, 0), 1);
    // 'c' measures 3 pixels with its spacing, so it starts at 10 - 3 = 7 and column 9 stays empty.
    EXPECT_EQ(Row(Pixels(), 0, 0, 10), ".......##.");
}

TEST_F(FontRendererTest, ReleaseSurfaces)
{
    VCFontRenderer renderer(&font, 0);
    const VCSurfaceId colour = renderer.GetColorSurface();
    EXPECT_NE(draw->GetSurfaceWidth(colour), 0);
    EXPECT_TRUE(renderer.ReleaseSurfaces());
    EXPECT_EQ(draw->GetSurfaceWidth(colour), 0);
    // A second release has nothing left to delete and still succeeds; drawing afterwards fails
    // instead of using the deleted surface.
    EXPECT_TRUE(renderer.ReleaseSurfaces());
    VCGeoPoint2D pen;
    EXPECT_FALSE(renderer.DrawChar(u'a', target, pen, VCGeoBoundingBox2D(0, 0, 40, 30)));
}

} // namespace
