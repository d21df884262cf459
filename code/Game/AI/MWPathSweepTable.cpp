/*
 * Flattens the repulsive lines of the grid's cells into one array and records per cell where its
 * lines start, the box around their ends and a bit telling whether it has any. One pass fills all
 * of these together, in cell order.
 */
#include "AI/MWPathSweepTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "World/GridCell.h"
#include "World/MWLine.h"

void MWPathSweepTable::Build(const MWFastFindGrid* grid)
{
    m_grid = grid;
    m_serial = grid->GetCompactSerial();
    const size_t cellCount = grid->GetCellCount();
    const size_t columns = grid->GetColumns();
    const size_t tableRows = columns == 0 ? 0 : cellCount / columns;
    m_rowWords = (columns + 63) / 64;
    // The extra entry lets the last cell's end be read as the start after it, as CellEnd does.
    m_cellStart.assign(cellCount + 1, 0);
    m_lines.clear();
    m_rowBits.assign(tableRows * m_rowWords, 0);
    constexpr float kFar = std::numeric_limits<float>::infinity();
    m_cellBoxes.assign(cellCount, Box{kFar, kFar, -kFar, -kFar});
    for (size_t i = 0; i < cellCount; ++i) {
        m_cellStart[i] = static_cast<uint32_t>(m_lines.size());
        const GridCell* cell = grid->GetCell(static_cast<int>(i));
        if (cell == nullptr) continue;
        for (const MWLine* line : cell->lines)
            if ((line->kindBits & MWLine::kKindRepulsive) != 0) {
                m_lines.push_back({line->p0, line->p1, line});
                Box& box = m_cellBoxes[i];
                for (const VCGeoPoint2D& end : {line->p0, line->p1}) {
                    // An end that is not a finite number is never beside anything.
                    if (!std::isfinite(end.x) || !std::isfinite(end.y)) {
                        // Later min and max calls cannot shrink an infinite box, so it keeps
                        // covering the whole plane.
                        box = {-kFar, -kFar, kFar, kFar};
                        continue;
                    }
                    box.x0 = std::min(box.x0, end.x), box.y0 = std::min(box.y0, end.y);
                    box.x1 = std::max(box.x1, end.x), box.y1 = std::max(box.y1, end.y);
                }
            }
        if (m_lines.size() > m_cellStart[i] && columns != 0) {
            const size_t row = i / columns, column = i % columns;
            // With 100 columns a row takes 2 words: cell 170 is row 1, column 70, so bit 6 of word
            // 3.
            m_rowBits[row * m_rowWords + column / 64] |= uint64_t{1} << (column % 64);
        }
    }
    m_cellStart[cellCount] = static_cast<uint32_t>(m_lines.size());
}
