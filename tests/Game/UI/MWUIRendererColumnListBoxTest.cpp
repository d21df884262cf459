// Column lines of the load and save lists: texts split at "|" into columns, a column spanning
// the empty ones after it, boxes cut to the line, and alignments.
#include "UI/MWUIRendererColumnListBox.h"

#include <gtest/gtest.h>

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

} // namespace
