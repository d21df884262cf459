/*
 * Draws one list line as several aligned cells. DrawLine splits the text with SplitColumns, passes
 * the parts to ColumnBoxes, which needs to know the empty ones, and draws each part in the box of
 * the same index. lineCounter picks the line's place and moves on by one with each call.
 */
#include "UI/MWUIRendererColumnListBox.h"

#include "VCLIBNG/Text/VCFontRenderer.h"

#include <algorithm>

MWUIRendererColumnListBox::~MWUIRendererColumnListBox() = default;

uint32_t MWUIRendererColumnListBox::AddColumn(uint32_t width, uint32_t alignment)
{
    columns.push_back({width, alignment});
    return static_cast<uint32_t>(columns.size() - 1);
}

std::vector<std::u16string>
MWUIRendererColumnListBox::SplitColumns(const std::u16string& line) const
{
    std::vector<std::u16string> texts(columns.size());
    size_t start = 0;
    // Parts beyond the last column are dropped. A line ending in a separator leaves start equal to
    // the size, which substr accepts and turns into an empty text.
    for (size_t column = 0; column < texts.size() && start <= line.size(); ++column) {
        const size_t end = std::min(line.find(kSeparator, start), line.size());
        texts[column] = line.substr(start, end - start);
        start = end + 1;
    }
    return texts;
}

std::vector<VCGeoBoundingBox2D>
MWUIRendererColumnListBox::ColumnBoxes(const VCGeoBoundingBox2D& lineBox,
                                       const std::vector<std::u16string>& texts) const
{
    std::vector<VCGeoBoundingBox2D> boxes;
    float x = 0.0f;
    for (size_t column = 0; column < columns.size(); ++column) {
        float width = static_cast<float>(columns[column].width);
        // Widens the cell over the empty columns directly after it, up to the next one with text.
        // With widths 100, 50 and 80 and texts "A", "" and "B", the first cell is 150 wide.
        for (size_t next = column + 1;
             next < columns.size() && (next >= texts.size() || texts[next].empty()); ++next)
            width += static_cast<float>(columns[next].width);
        VCGeoBoundingBox2D cell(lineBox.min.x + x, lineBox.min.y, lineBox.min.x + x + width,
                                lineBox.max.y);
        cell.max.x = std::min(cell.max.x, lineBox.max.x);
        // Later columns start no further left, so none of them would have room either.
        if (!(cell.max.x > cell.min.x)) break;
        boxes.push_back(cell);
        // Moves by the column's own width, not the widened one, so every column keeps its place.
        // In the example above the cells start at 0, 100 and 150.
        x += static_cast<float>(columns[column].width);
    }
    return boxes;
}

bool MWUIRendererColumnListBox::DrawLine(const std::u16string& line, uint32_t itemFlags)
{
    const VCGeoBoundingBox2D lineBox = GetLineBox(lineCounter, itemFlags);
    if (VCFontRenderer* font = LineFont(itemFlags)) {
        const std::vector<std::u16string> texts = SplitColumns(line);
        const std::vector<VCGeoBoundingBox2D> boxes = ColumnBoxes(lineBox, texts);
        for (size_t column = 0; column < boxes.size(); ++column) {
            const uint32_t alignment = columns[column].alignment;
            const uint16_t mode = alignment == kCentred ? 1 : alignment == kRightAligned ? 3 : 0;
            font->DrawTextInBox(texts[column], target, boxes[column], mode, 0);
        }
    }
    // Counted even without a font, so the following lines keep their places.
    ++lineCounter;
    return box.ContainsBox(GetLineBox(lineCounter, itemFlags));
}
