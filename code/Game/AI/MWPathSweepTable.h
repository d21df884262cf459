// The grid's repulsive lines per cell with their end points, and per row of cells a bit per
// column holding any: the path finder's sweeps read these instead of every line the cells list.
// Made from the grid's compact tables, again whenever the grid is another compaction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "World/MWFastFindGrid.h"

class MWLine;

class MWPathSweepTable {
public:
    struct Line {
        VCGeoPoint2D p0, p1;
        const MWLine* line;
    };
    // The box of a cell's table lines' end points (empty when none, the whole plane when an end
    // is not finite).
    struct Box {
        float x0, y0, x1, y1;
    };

    // Makes the table for the grid unless it is made for this compaction of it already.
    void Prepare(const MWFastFindGrid* grid)
    {
        if (m_grid == grid && m_serial == grid->GetCompactSerial()) return;
        Build(grid);
    }
    // The bits of a row of cells (one word per 64 columns).
    const uint64_t* RowBits(size_t row) const { return m_rowBits.data() + row * m_rowWords; }
    const Box& CellBox(size_t cell) const { return m_cellBoxes[cell]; }
    // The cell's lines are those from CellBegin to CellEnd.
    uint32_t CellBegin(size_t cell) const { return m_cellStart[cell]; }
    uint32_t CellEnd(size_t cell) const { return m_cellStart[cell + 1]; }
    const Line& LineAt(uint32_t k) const { return m_lines[k]; }

private:
    void Build(const MWFastFindGrid* grid);

    uint32_t m_serial = 0;
    const MWFastFindGrid* m_grid = nullptr;
    std::vector<uint32_t> m_cellStart;
    std::vector<Line> m_lines;
    std::vector<uint64_t> m_rowBits;
    std::vector<Box> m_cellBoxes;
    size_t m_rowWords = 0;
};
