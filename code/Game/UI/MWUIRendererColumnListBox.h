// List lines in columns: a line's text is split at every "|" into its columns' texts, each drawn
// in its column's box with the column's alignment. A column whose following neighbours are empty
// spans over them, so a long name can use the room of an empty column beside it. The load and
// save lists use it.
#pragma once

#include "VCLIBNG/UI/VCUIRendererListbox.h"

#include <cstdint>
#include <string>
#include <vector>

class MWUIRendererColumnListBox : public VCUIRendererListbox {
public:
    static constexpr char16_t kSeparator = u'|';
    static constexpr uint32_t kCentred = 1;
    static constexpr uint32_t kRightAligned = 2;

    struct Column {
        uint32_t width = 0; // pixels
        uint32_t alignment = 0;
    };

    MWUIRendererColumnListBox() = default;
    ~MWUIRendererColumnListBox() override;

    // The index of the new column.
    uint32_t AddColumn(uint32_t width, uint32_t alignment);
    // Draws the line's columns and answers whether the next line still fits in the box.
    bool DrawLine(const std::u16string& line, uint32_t itemFlags);

    // The texts of the columns of a line: one per column, empty past the line's last part.
    std::vector<std::u16string> SplitColumns(const std::u16string& line) const;
    // The columns' boxes in a line box, cut to it; the columns from the first that has no room
    // left are missing.
    std::vector<VCGeoBoundingBox2D> ColumnBoxes(const VCGeoBoundingBox2D& lineBox,
                                                const std::vector<std::u16string>& texts) const;

    std::vector<Column> columns;
};
