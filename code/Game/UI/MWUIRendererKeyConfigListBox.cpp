/*
 * Draws a key-binding line as two cells, cut from the line's box at a fixed share of its width.
 * lineCounter gives the line's place and moves on with each call, font or not.
 */
#include "UI/MWUIRendererKeyConfigListBox.h"

#include "VCLIBNG/Text/VCFontRenderer.h"

MWUIRendererKeyConfigListBox::~MWUIRendererKeyConfigListBox() = default;

bool MWUIRendererKeyConfigListBox::DrawLine(const std::u16string& line, uint32_t itemFlags)
{
    const VCGeoBoundingBox2D lineBox = GetLineBox(lineCounter, itemFlags);
    const float split = lineBox.min.x + (lineBox.max.x - lineBox.min.x) * kLabelShare;
    const VCGeoBoundingBox2D labelBox(lineBox.min.x, lineBox.min.y, split, lineBox.max.y);
    const VCGeoBoundingBox2D keyBox(split, lineBox.min.y, lineBox.max.x, lineBox.max.y);
    // Only the first separator splits, so "Fire||" gives the label "Fire" and the key "|".
    const size_t bar = line.find(kSeparator);
    const std::u16string label = line.substr(0, bar);
    // The npos check matters: npos + 1 wraps to 0 and would repeat the whole line as the key.
    const std::u16string key = bar == std::u16string::npos ? u"" : line.substr(bar + 1);
    if (VCFontRenderer* font = LineFont(itemFlags)) {
        font->DrawTextInBox(label + u" : ", target, labelBox, 0, 0);
        font->DrawTextInBox(key, target, keyBox, 1, 0);
    }
    ++lineCounter;
    return box.ContainsBox(GetLineBox(lineCounter, itemFlags));
}
