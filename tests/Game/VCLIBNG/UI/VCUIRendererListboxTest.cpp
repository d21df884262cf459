// The list renderer with a font of our own and scroll-bar pictures built here: line boxes and
// the stop below the box, thumb sizes, the scroll bar's pieces (also in a box shorter than
// them), and its surfaces freed with it.
#include "VCLIBNG/UI/VCUIRendererListbox.h"
#include "VCLIBNG/Text/VCFontRenderer.h"
#include "support/DrawTestSupport.h"
#include "support/UI/RendererGLFixture.h"
#include "support/UI/SheetTestFont.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr uint32_t kBar = 30;
constexpr uint16_t kTrackTop = 0xF800, kTrackMiddle = 0x0400, kTrackBottom = 0x001F;
constexpr uint16_t kThumbTop = 0xFFFF, kThumbMiddle = 0x001F, kThumbBottom = 0xFFE0;
constexpr uint16_t kInk = 0xF81F;

class ListRendererTest : public RendererGLFixture {
protected:
    void SetUp() override
    {
        RendererGLFixture::SetUp();
        font = MakeSheetTestFont("lines", kInk);
        ASSERT_NE(font, nullptr);
        lines = std::make_unique<VCFontRenderer>(font.get(), 0);
        ResourceFileWriter writer;
        writer.AddPictures(kBar, {ResourcePicture::Solid(10, 4, kTrackTop),
                                  ResourcePicture::Solid(10, 1, kTrackMiddle),
                                  ResourcePicture::Solid(10, 4, kTrackBottom),
                                  ResourcePicture::Solid(8, 3, kThumbTop),
                                  ResourcePicture::Solid(8, 1, kThumbMiddle),
                                  ResourcePicture::Solid(8, 3, kThumbBottom)});
        Load(writer);
        list = std::make_unique<VCUIRendererListbox>();
        Place(*list, 48.0f); // 8 lines of 6 pixels
    }

    void TearDown() override
    {
        list.reset();
        lines.reset();
        RendererGLFixture::TearDown();
    }

    void Place(VCUIRendererListbox& renderer, float height)
    {
        renderer.resourceManager = resources.get();
        renderer.SetDrawTarget(target);
        renderer.SetBox(VCGeoBoundingBox2D(10.0f, 10.0f, 110.0f, 10.0f + height));
        renderer.SetResource(kBar);
        ASSERT_TRUE(renderer.SetFonts(lines.get(), lines.get(), lines.get()));
    }

    std::unique_ptr<VCFont> font;
    std::unique_ptr<VCFontRenderer> lines;
    std::unique_ptr<VCUIRendererListbox> list;
};

TEST_F(ListRendererTest, ThumbShowsTheVisibleShareOfTheItems)
{
    ASSERT_EQ(list->GetVisibleLineCount(), 8u);
    const struct {
        uint16_t first, count;
        float top, height;
        uint32_t pixelsPerItem;
    } cases[] = {
        {0, 3, 11.0f, 46.0f, 15}, // fewer items than lines: the whole track
        {0, 8, 11.0f, 46.0f, 5},  {0, 16, 11.0f, 23.0f, 2}, // half
        {8, 16, 34.0f, 23.0f, 2},                           // scrolled to the end
        {0, 0, 11.0f, 46.0f, 0},                            // an empty list has no pixels per item
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " of " << c.count);
        list->SetScroll(c.first, c.count);
        const VCGeoBoundingBox2D thumb = list->GetThumbBox();
        EXPECT_FLOAT_EQ(thumb.min.y, c.top);
        EXPECT_FLOAT_EQ(thumb.max.y - thumb.min.y, c.height);
        EXPECT_FLOAT_EQ(thumb.max.x, 109.0f);
        EXPECT_FLOAT_EQ(thumb.min.x, 101.0f); // as wide as the thumb pictures
        EXPECT_EQ(list->GetPixelsPerItem(), c.pixelsPerItem);
    }
}

TEST_F(ListRendererTest, LinesStopAtTheOneEndingAtTheBottom)
{
    // Left of the 10-pixel track; indented lines start 20 pixels in.
    const VCGeoBoundingBox2D indented = list->GetLineBox(2, VCUIRendererListbox::kIndented);
    EXPECT_EQ(indented.min, VCGeoPoint2D(30.0f, 22.0f));
    EXPECT_EQ(indented.max, VCGeoPoint2D(100.0f, 28.0f));

    list->BeginLines();
    int drawn = 0;
    while (list->DrawLine(u"ab", 0) && drawn < 20) ++drawn;
    EXPECT_EQ(drawn, 7); // the 8th line's answer stops the loop: a 9th would end below
    EXPECT_EQ(list->lineCounter, 8);
    EXPECT_EQ(Pixel(10, 10 + 7 * 6), kInk);

    // A style without a font draws nothing, but the line still counts.
    list->BeginLines();
    ClearTarget();
    EXPECT_TRUE(list->DrawLine(u"ab", 0x30));
    EXPECT_EQ(list->lineCounter, 1);
    EXPECT_EQ(Pixel(10, 10), kBackground);
}

TEST_F(ListRendererTest, ScrollBarIsBuiltFromItsPieces)
{
    EXPECT_EQ(list->GetScrollBarBox().max, VCGeoPoint2D(0.0f, 0.0f)); // no track yet
    list->SetScroll(0, 16);
    list->DrawScrollBar();
    const VCGeoBoundingBox2D bar = list->GetScrollBarBox();
    EXPECT_EQ(bar.min, VCGeoPoint2D(100.0f, 10.0f));
    EXPECT_EQ(bar.max, VCGeoPoint2D(110.0f, 58.0f));

    const struct {
        int x, y;
        uint16_t colour;
    } track[] = {{100, 10, kTrackTop},    {100, 13, kTrackTop},    {100, 14, kTrackMiddle},
                 {109, 53, kTrackMiddle}, {100, 54, kTrackBottom}, {100, 57, kTrackBottom},
                 {100, 58, kBackground}};
    for (const auto& p : track) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(Pixel(p.x, p.y), p.colour);
    }
    // The thumb (rows 11 to 33): its blue middle, the thumb colour, at 20 percent.
    const uint16_t seeThrough = Mix565(kThumbMiddle, kTrackMiddle, 52.0f / 256.0f);
    const struct {
        int y;
        uint16_t colour;
    } thumb[] = {{11, kThumbTop},  {13, kThumbTop},    {14, seeThrough},
                 {30, seeThrough}, {31, kThumbBottom}, {33, kThumbBottom}};
    for (const auto& p : thumb) {
        SCOPED_TRACE(p.y);
        EXPECT_TRUE(Near565(Pixel(105, p.y), p.colour));
    }
    EXPECT_EQ(Pixel(105, 34), kTrackMiddle);
    EXPECT_EQ(list->thumbBuiltHeight, 23);
}

TEST_F(ListRendererTest, ShortScrollBarDrawsItsEndsOverlapping)
{
    VCUIRendererListbox shorter;
    Place(shorter, 6.0f); // shorter than its two 4-pixel ends
    shorter.SetScroll(0, 0);
    shorter.DrawScrollBar();
    EXPECT_EQ(Pixel(100, 10), kTrackTop);
    EXPECT_EQ(Pixel(100, 13), kTrackTop);
    EXPECT_EQ(Pixel(100, 14), kTrackBottom);
    EXPECT_EQ(Pixel(100, 15), kTrackBottom);
    EXPECT_EQ(Pixel(100, 16), kBackground);
}

TEST_F(ListRendererTest, AnEmptyListInABoxOfNoWholeLineHasTheWholeTrackForItsThumb)
{
    VCUIRendererListbox tiny;
    Place(tiny, 4.0f); // less than one 6-pixel line: no line shows
    ASSERT_EQ(tiny.GetVisibleLineCount(), 0u);
    tiny.SetScroll(0, 0);
    const VCGeoBoundingBox2D thumb = tiny.GetThumbBox();
    EXPECT_FLOAT_EQ(thumb.min.y, 11.0f);
    EXPECT_FLOAT_EQ(thumb.max.y - thumb.min.y, 2.0f);
    EXPECT_EQ(tiny.GetPixelsPerItem(), 0u);
}

TEST_F(ListRendererTest, ScrollBarSurfacesGoWithTheRenderer)
{
    list->SetScroll(2, 16);
    list->DrawScrollBar();
    list->SetScroll(0, 40);
    list->DrawScrollBar(); // a thumb of another height
    const VCSurfaceId thumb = list->thumbSurface, track = list->trackSurface;
    ASSERT_NE(draw->FindSurface(thumb), nullptr);
    ASSERT_NE(draw->FindSurface(track), nullptr);
    list.reset();
    EXPECT_EQ(draw->FindSurface(thumb), nullptr);
    EXPECT_EQ(draw->FindSurface(track), nullptr);
}

} // namespace
