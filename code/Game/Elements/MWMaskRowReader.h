// Reads the run-coded bit rows of a level mask byte by byte through MWMask::GetMaskByte, inside
// the mask's data only. Used by the sprite's masked drawing, one reader per mask and draw.
#pragma once

#include <cstdint>

class MWMask;

class MWMaskRowReader {
public:
    explicit MWMaskRowReader(const MWMask& mask);

    // The mask's box in whole pixels.
    int32_t GetLeft() const { return m_left; }
    int32_t GetTop() const { return m_top; }
    int32_t GetRight() const { return m_right; }
    int32_t GetBottom() const { return m_bottom; }
    // Columns from the left edge that a row can hide: its data bytes times 8.
    int32_t GetCoveredWidth() const { return m_coveredWidth; }

    // Moves forward to row `row` (counted from the box's top); false when the rows end in the
    // data before it or it lies below the box. Rows never go back.
    bool SeekRow(uint32_t row);
    // Fills out[0, count) with the current row's data bytes from `firstByte` on; bytes the row
    // does not reach (a short row, a run cut off by the row or the data) are 0.
    void ReadRowBytes(uint32_t firstByte, uint32_t count, uint8_t* out) const;

private:
    const MWMask& m_mask;
    int32_t m_left = 0;
    int32_t m_top = 0;
    int32_t m_right = 0;
    int32_t m_bottom = 0;
    int32_t m_coveredWidth = 0;
    uint32_t m_row = 0;
    int64_t m_rowStart = 0; // position of the current row's length byte
    bool m_valid = false;
};
