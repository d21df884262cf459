/*
 * Walks the run-coded rows of a mask, where a length byte stands before each row's data. The
 * constructor fixes the box in whole pixels and decides whether there is anything to read, SeekRow
 * moves the row start from one length byte to the next, and ReadRowBytes decodes from that start
 * without moving it. A caller seeks to a row first and can then read several byte ranges of it.
 */
#include "Elements/MWMaskRowReader.h"

#include "World/MWMask.h"

#include <algorithm>
#include <cstring>

namespace {

// Box corners of a hostile mask may lie anywhere: keep the conversion defined.
int32_t ToPixel(float value) { return static_cast<int32_t>(std::clamp(value, -1.0e9f, 1.0e9f)); }

} // namespace

MWMaskRowReader::MWMaskRowReader(const MWMask& mask) : m_mask(mask)
{
    m_left = ToPixel(mask.box.min.x);
    m_top = ToPixel(mask.box.min.y);
    m_right = ToPixel(mask.box.max.x);
    m_bottom = ToPixel(mask.box.max.y);
    // Rounds the width down to whole data bytes: 21 pixels give 16 covered columns, an inverted
    // box gives 0.
    m_coveredWidth = static_cast<int32_t>(std::max<int64_t>(0, int64_t(m_right) - m_left) / 8 * 8);
    m_valid = mask.box.IsValid() && mask.dataSize > 0 && m_bottom > m_top;
}

bool MWMaskRowReader::SeekRow(uint32_t row)
{
    if (!m_valid || row < m_row || int64_t(row) >= int64_t(m_bottom) - m_top) return false;
    while (m_row < row) {
        // Skips the length byte and the bytes it counts: a row at 10 with length 4 puts the next
        // one at 15.
        m_rowStart += 1 + int64_t(m_mask.GetMaskByte(static_cast<int>(m_rowStart)));
        ++m_row;
        if (m_rowStart >= m_mask.dataSize) {
            m_valid = false;
            return false;
        }
    }
    return true;
}

void MWMaskRowReader::ReadRowBytes(uint32_t firstByte, uint32_t count, uint8_t* out) const
{
    std::memset(out, 0, count);
    if (!m_valid) return;
    const int64_t dataEnd = m_mask.dataSize;
    // The row ends at its length or at the data's end, whichever comes first.
    const int64_t rowEnd = std::min(
        dataEnd, m_rowStart + 1 + int64_t(m_mask.GetMaskByte(static_cast<int>(m_rowStart))));
    const uint32_t rowBytes = static_cast<uint32_t>(m_coveredWidth / 8);
    const uint32_t wantedEnd = std::min(firstByte + count, rowBytes);
    int64_t at = m_rowStart + 1;
    uint32_t decoded = 0;
    const auto byteAt = [this](int64_t position) {
        return m_mask.GetMaskByte(static_cast<int>(position));
    };
    while (at < rowEnd && decoded < wantedEnd) {
        const uint8_t control = byteAt(at++);
        // The low seven bits are the run length, the top bit the kind: 0x83 repeats the next byte
        // three times, 0x03 copies the next three bytes.
        const uint32_t runLength = control & 0x7Fu;
        const bool repeated = (control & 0x80u) != 0;
        if (repeated && at >= rowEnd) return;
        const uint8_t repeatedByte = repeated ? byteAt(at++) : 0;
        for (uint32_t i = 0; i < runLength && decoded < wantedEnd; ++i, ++decoded) {
            uint8_t value = repeatedByte;
            if (!repeated) {
                if (at >= rowEnd) return;
                value = byteAt(at++);
            }
            if (decoded >= firstByte) out[decoded - firstByte] = value;
        }
    }
}
