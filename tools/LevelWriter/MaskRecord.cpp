/*
 * Packs bitmap rows into counted runs, and writes a mask whose flags decide which optional parts
 * appear. The two steps are separate: Write takes data as it stands, so a caller encodes the rows
 * first.
 */
#include "LevelWriter/MaskRecord.h"

std::vector<uint8_t> MaskRecord::EncodeRows(const std::vector<std::vector<uint8_t>>& rows)
{
    std::vector<uint8_t> out;
    for (const std::vector<uint8_t>& row : rows) {
        std::vector<uint8_t> runs;
        size_t i = 0;
        while (i < row.size()) {
            size_t same = 1;
            while (i + same < row.size() && row[i + same] == row[i] && same < 0x7F) ++same;
            if (same >= 3) {
                // The high bit marks a repeat, leaving seven bits for the length: five bytes of
                // 0xFF become 0x85 0xFF.
                runs.push_back(static_cast<uint8_t>(0x80 | same));
                runs.push_back(row[i]);
                i += same;
                continue;
            }
            // A literal run up to the next repeat of three.
            size_t length = 0;
            while (i + length < row.size() && length < 0x7F) {
                const size_t at = i + length;
                if (at + 2 < row.size() && row[at] == row[at + 1] && row[at] == row[at + 2]) break;
                ++length;
            }
            // At least 1, since no triple starts at i, so the outer loop advances. The row 1 1 2 2
            // 2 gives 02 01 01, then 83 02.
            runs.push_back(static_cast<uint8_t>(length));
            runs.insert(runs.end(), row.begin() + static_cast<long>(i),
                        row.begin() + static_cast<long>(i + length));
            i += length;
        }
        // One byte holds this count, so a row's runs must fit in 255 bytes.
        out.push_back(static_cast<uint8_t>(runs.size()));
        out.insert(out.end(), runs.begin(), runs.end());
    }
    return out;
}

void MaskRecord::Write(LevelBytes& out) const
{
    out.U8(flags);
    const auto putProfile = [&](const std::vector<std::pair<uint16_t, uint16_t>>& profile) {
        out.U16(static_cast<uint16_t>(profile.size()));
        for (const auto& [px, py] : profile) out.U16(px).U16(py);
    };
    if ((flags & 0x1) != 0) putProfile(footProfile);
    if ((flags & 0x2) != 0) {
        putProfile(pointProfile);
        // Without flag 0x2, flag 0x10 writes nothing.
        if ((flags & 0x10) != 0) out.U16(obstacleIndex);
    }
    out.U16(x).U16(y).U16(width).U16(height);
    out.U16(static_cast<uint16_t>(data.size()));
    out.Append(data);
}
