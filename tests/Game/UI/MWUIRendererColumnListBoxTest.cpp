// Column lines of the load and save lists: texts split at "|" into columns, a column spanning
// the empty ones after it, boxes cut to the line, and alignments, on real surfaces too.
#include "UI/MWUIRendererColumnListBox.h"

#include "VCLIBNG/Text/VCFontRenderer.h"
#include "support/UI/RendererGLFixture.h"
#include "support/UI/SheetTestFont.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

namespace {

struct Span {
    float from;
    float to;
};

TEST(ColumnListBoxTest, ColumnsSpanTheirEmptyNeighboursWithinTheLine)
{
    MWUIRendererColumnListBox list;
    EXPECT_EQ(list.AddColumn(200, 0), 0u);
    EXPECT_EQ(list.AddColumn(100, MWUIRendererColumnListBox::kCentred), 1u);
    EXPECT_EQ(list.AddColumn(150, MWUIRendererColumnListBox::kRightAligned), 2u);
    const struct {
        const char* what;
        std::u16string line;
        float lineRight;
        std::vector<std::u16string> texts;
        std::vector<Span> boxes;
    } cases[] = {
        {"name over two columns, date in the last", u"Fort Mesa||Tuesday 12:40", 500,
         {u"Fort Mesa", u"", u"Tuesday 12:40"},
         {{10, 310}, {210, 310}, {310, 460}}},
        {"every column its own", u"a|b|c", 500, {u"a", u"b", u"c"},
         {{10, 210}, {210, 310}, {310, 460}}},
        {"a name alone spans the whole line", u"Only a name", 500, {u"Only a name", u"", u""},
         {{10, 460}, {210, 460}, {310, 460}}},
        {"parts beyond the columns are left out", u"a|b|c|d", 500, {u"a", u"b", u"c"},
         {{10, 210}, {210, 310}, {310, 460}}},
        {"cut to a narrow line; the last has no room", u"a||c", 300, {u"a", u"", u"c"},
         {{10, 300}, {210, 300}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(list.SplitColumns(c.line), c.texts);
        const VCGeoBoundingBox2D line(10.0f, 5.0f, c.lineRight, 20.0f);
        const std::vector<VCGeoBoundingBox2D> boxes = list.ColumnBoxes(line, c.texts);
        ASSERT_EQ(boxes.size(), c.boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].min.x, c.boxes[i].from) << i;
            EXPECT_EQ(boxes[i].max.x, c.boxes[i].to) << i;
            EXPECT_EQ(boxes[i].min.y, 5.0f);
            EXPECT_EQ(boxes[i].max.y, 20.0f);
        }
    }
}

constexpr uint16_t kInk = 0xF81F;
constexpr uint32_t kBar = 30;

class ColumnLinesTest : public RendererGLFixture {
protected:
    void SetUp() override
    {
        RendererGLFixture::SetUp();
        font = MakeSheetTestFont("columns", kInk);
        ASSERT_NE(font, nullptr);
        lines = std::make_unique<VCFontRenderer>(font.get(), 0);
        // Scroll-bar pieces 10 pixels wide: the lines end 10 pixels short of the box.
        ResourceFileWriter writer;
        std::vector<ResourcePicture> bar;
        for (int i = 0; i < 6; ++i) bar.push_back(ResourcePicture::Solid(10, 2, kWhite));
        writer.AddPictures(kBar, bar);
        Load(writer);
        list.resourceManager = resources.get();
        list.SetDrawTarget(target);
        list.SetBox(VCGeoBoundingBox2D(10.0f, 10.0f, 110.0f, 58.0f));
        list.SetResource(kBar);
        ASSERT_TRUE(list.SetFonts(lines.get(), lines.get(), lines.get()));
        list.AddColumn(40, 0);
        list.AddColumn(20, MWUIRendererColumnListBox::kCentred);
        list.AddColumn(30, MWUIRendererColumnListBox::kRightAligned);
    }
    void TearDown() override
    {
        lines.reset();
        RendererGLFixture::TearDown();
    }

    // The columns of the first line's middle row that hold ink.
    std::vector<int> InkColumns()
    {
        std::vector<int> xs;
        for (int x = 0; x < kTargetWidth; ++x)
            if (Pixel(x, 12) == kInk) xs.push_back(x);
        return xs;
    }
    static bool AnyIn(const std::vector<int>& xs, int from, int to)
    {
        for (int x : xs)
            if (x >= from && x < to) return true;
        return false;
    }

    std::unique_ptr<VCFont> font;
    std::unique_ptr<VCFontRenderer> lines;
    MWUIRendererColumnListBox list;
};

TEST_F(ColumnLinesTest, NameSpansTheEmptyColumnAndTheDateEndsTheLine)
{
    // A name of 10 characters (50 pixels) over a 40-pixel column with an empty one beside it.
    list.BeginLines();
    EXPECT_TRUE(list.DrawLine(u"abcdefghij||cd", 0));
    EXPECT_EQ(list.lineCounter, 1);
    std::vector<int> ink = InkColumns();
    ASSERT_FALSE(ink.empty());
    EXPECT_EQ(ink.front(), 10);
    EXPECT_TRUE(AnyIn(ink, 50, 60));  // the name's end, past its own column
    EXPECT_FALSE(AnyIn(ink, 60, 90)); // the date is right-aligned in the last column
    EXPECT_TRUE(AnyIn(ink, 95, 100));
    EXPECT_FALSE(AnyIn(ink, 100, kTargetWidth)); // nothing over the scroll bar's column

    // A text in the middle column is centred in it.
    ClearTarget();
    list.BeginLines();
    list.DrawLine(u"a|bc|d", 0);
    ink = InkColumns();
    EXPECT_TRUE(AnyIn(ink, 52, 68));
    EXPECT_FALSE(AnyIn(ink, 20, 52));
}

} // namespace
