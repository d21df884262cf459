#include "AI/MWPathFinder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "Common/MWRecordReader.h"
#include "Common/MWSaveRecord.h"
#include "Elements/MWElementActor.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Geometry/VCGeoIntersection2D.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWLine.h"
#include "World/MWSectorMotionArea.h"

#include "AI/MWPathCorners.h"

namespace {

using MWPathCorners::CornerAt;
using MWPathCorners::Cross;
using MWPathCorners::FacesAt;
using MWPathCorners::FacingAt;

// Truncation towards zero taken as a signed 16-bit value, defined for every float: NaN gives
// 0 and values past the range saturate.
int TruncateToInt16(float value)
{
    if (!(value == value)) return 0;
    if (value >= 32767.0f) return 32767;
    if (value <= -32768.0f) return -32768;
    return static_cast<int16_t>(static_cast<int>(value));
}

// TruncateToInt16(std::floor(value)) without the library call: the sweeps make it for every
// row they walk.
int FloorToInt16(float value)
{
    if (!(value == value)) return 0;
    if (value >= 32767.0f) return 32767;
    if (value <= -32768.0f) return -32768;
    const int truncated = static_cast<int>(value);
    return static_cast<float>(truncated) > value ? truncated - 1 : truncated;
}
bool IsBlocking(const MWLine& line)
{
    return (line.kindBits & MWLine::kKindRepulsive) != 0 && line.enabled != 0;
}

// One side edge of a sweep with what the walk asks of it for every cell and line, worked out
// once per sweep. Each test gives the same answer as the general geometry call it stands for
// (same operations in the same order); the sweep makes them for every cell it reads.
} // namespace

struct MWPathFinder::SweepSide {
    VCGeoPoint2D p, q;
    float minX, minY, maxX, maxY;
    float dx, dy;
    float slope = 0.0f;
    bool sloped = false;

    explicit SweepSide(const VCGeoSegment2D& segment)
        : p(segment.p0), q(segment.p1), minX(std::min(p.x, q.x)), minY(std::min(p.y, q.y)),
          maxX(std::max(p.x, q.x)), maxY(std::max(p.y, q.y)), dx(q.x - p.x), dy(q.y - p.y)
    {}

    // Made before the first RowCells: most sweeps end before they walk any row.
    void PrepareRows()
    {
        if (p.y != q.y) {
            sloped = true;
            slope = (q.x - p.x) / (q.y - p.y);
        }
    }

    // The cells [first, last] of a row that the side may meet within the row's band, one cell
    // wider each way; false when the side stays out of the band.
    bool RowCells(float bandTop, int& first, int& last) const
    {
        const float top = std::max(bandTop, minY);
        const float bottom = std::min(bandTop + 64.0f, maxY);
        if (!(top <= bottom)) return false;
        float x0 = minX, x1 = maxX;
        if (sloped) {
            const float xa = p.x + (top - p.y) * slope, xb = p.x + (bottom - p.y) * slope;
            x0 = std::max(x0, std::min(xa, xb));
            x1 = std::min(x1, std::max(xa, xb));
        }
        first = FloorToInt16(x0 * 0.015625f) - 1;
        last = FloorToInt16(x1 * 0.015625f) + 1;
        return true;
    }

    // As the box's IntersectsSegment with this side.
    bool MeetsBox(float bx0, float by0, float bx1, float by1) const
    {
        if ((p.x < bx0 && q.x < bx0) || (p.x > bx1 && q.x > bx1) || (p.y < by0 && q.y < by0) ||
            (p.y > by1 && q.y > by1))
            return false;
        if ((bx0 <= p.x && p.x <= bx1 && by0 <= p.y && p.y <= by1) ||
            (bx0 <= q.x && q.x <= bx1 && by0 <= q.y && q.y <= by1))
            return true;
        if (p.x == q.x && (p.x < bx0 || p.x > bx1)) return false;
        if (p.y == q.y && (p.y < by0 || p.y > by1)) return false;
        const float c[4] = {
            dx * (by0 - p.y) - dy * (bx0 - p.x), dx * (by0 - p.y) - dy * (bx1 - p.x),
            dx * (by1 - p.y) - dy * (bx1 - p.x), dx * (by1 - p.y) - dy * (bx0 - p.x)};
        bool allPositive = true, allNegative = true;
        for (float v : c) {
            if (v == 0.0f) return true;
            allPositive = allPositive && v > 0.0f;
            allNegative = allNegative && v < 0.0f;
        }
        return !allPositive && !allNegative;
    }

    // As the line's Intersects with this side, given the products Straddles(p, q, a, b) makes
    // (the sweep has them already).
    bool MeetsSegment(const VCGeoPoint2D& a, const VCGeoPoint2D& b, float ca, float cb) const
    {
        return NearSegment(a, b) && Straddles(a, b, p, q) && StraddleSigns(ca, cb);
    }
    // False when the boxes of the side and the segment lie apart.
    bool NearSegment(const VCGeoPoint2D& a, const VCGeoPoint2D& b) const
    {
        const float lx0 = std::min(a.x, b.x), ly0 = std::min(a.y, b.y);
        const float lx1 = std::max(a.x, b.x), ly1 = std::max(a.y, b.y);
        return !((minX < lx0 && maxX < lx0) || (minX > lx1 && maxX > lx1) ||
                 (minY < ly0 && maxY < ly0) || (minY > ly1 && maxY > ly1));
    }

    static bool Straddles(const VCGeoPoint2D& l0, const VCGeoPoint2D& l1, const VCGeoPoint2D& s0,
                          const VCGeoPoint2D& s1)
    {
        const float ldx = l1.x - l0.x;
        const float ldy = l1.y - l0.y;
        const float c0 = ldx * (s0.y - l0.y) - ldy * (s0.x - l0.x);
        const float c1 = ldx * (s1.y - l0.y) - ldy * (s1.x - l0.x);
        return StraddleSigns(c0, c1);
    }
    static bool StraddleSigns(float c0, float c1)
    {
        return (c0 >= 0.0f && c1 <= 0.0f) || (c0 <= 0.0f && c1 >= 0.0f);
    }
};

VCGeoPoint2D MWPathFinder::CornerPoint(const MWPathNode& node, uint8_t corner,
                                       const VCGeoVector2D& half)
{
    return CornerAt(node.position, corner, half);
}

bool MWPathFinder::CornerFaces(const VCGeoPoint2D& point, const MWPathNode& node, uint8_t corner,
                               const VCGeoVector2D& half, int sense)
{
    return FacesAt(point, node.position, corner, half, sense);
}

uint8_t MWPathFinder::FacingCorners(const VCGeoPoint2D& point, const MWPathNode& node,
                                    const VCGeoVector2D& half)
{
    return FacingAt(point, node.position, half);
}

bool MWPathFinder::IsClearOfAreaEdges(const VCGeoPoint2D& a, const VCGeoPoint2D& b) const
{
    if (searchMotionArea == nullptr) return true;
    // The segment test of the leg against each edge, written out: the box of the leg is the
    // same for every edge.
    const float ax0 = std::min(a.x, b.x), ay0 = std::min(a.y, b.y);
    const float ax1 = std::max(a.x, b.x), ay1 = std::max(a.y, b.y);
    for (const AreaEdge& edge : m_areaEdges) {
        if ((edge.x0 < ax0 && edge.x1 < ax0) || (edge.x0 > ax1 && edge.x1 > ax1) ||
            (edge.y0 < ay0 && edge.y1 < ay0) || (edge.y0 > ay1 && edge.y1 > ay1))
            continue;
        if (SweepSide::Straddles(a, b, edge.p, edge.q) &&
            SweepSide::Straddles(edge.p, edge.q, a, b))
            return false;
    }
    return true;
}

bool MWPathFinder::IsPlaceFree(const VCGeoPoint2D& point) const
{
    // A point that is not a number, or infinitely far, stands nowhere in the grid.
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return false;
    const VCGeoVector2D inner(halfSize.x - 1, halfSize.y - 1);
    const VCGeoBoundingBox2D box(point.Minus(inner), point.Plus(inner));
    const int cx0 = TruncateToInt16(box.min.x) >> MWFastFindGrid::kCellShift;
    const int cy0 = TruncateToInt16(box.min.y) >> MWFastFindGrid::kCellShift;
    const int cx1 = TruncateToInt16(box.max.x) >> MWFastFindGrid::kCellShift;
    const int cy1 = TruncateToInt16(box.max.y) >> MWFastFindGrid::kCellShift;
    if (m_grid == nullptr || searchLayer >= m_grid->GetLayerCount()) return false;
    const int columns = m_grid->GetColumns();
    const int rows = m_grid->GetRows();
    if (cx0 < 0 || cy0 < 0 || cx1 >= columns || cy1 >= rows) return false;
    for (int cy = cy0; cy <= cy1; ++cy)
        for (int cx = cx0; cx <= cx1; ++cx) {
            const GridCell* cell = m_grid->GetCell((rows * searchLayer + cy) * columns + cx);
            if (cell == nullptr) continue;
            for (const MWLine* line : cell->lines)
                if (IsBlocking(*line) && line->IntersectsBox(box)) return false;
        }
    return true;
}

// The area a footprint sweeps from a to b (not the same point): its two side edges, its end
// edges and its box, with the tests the walk makes of every cell and line, worked out once per
// sweep.
struct MWPathFinder::SweepArea {
    // The rows are walked from the first point's end: a line near it blocks soonest.
    bool upwards;
    VCGeoPoint2D s0, s1, t0, t1, k0, k1;
    // The cells of the sweep box; cells outside the grid hold no lines and are not read.
    int cx0, cy0, cx1, cy1;
    VCGeoVector2D edgeS, edgeT, edgeB, edgeA;
    float kx0, ky0, kx1, ky1;

    SweepArea(VCGeoPoint2D a, VCGeoPoint2D b, VCGeoVector2D d, const VCGeoVector2D& half,
              int columns, int rows)
        : upwards(d.y < 0)
    {
        if (d.x < 0) {
            std::swap(a, b);
            d = d.Negated();
        }
        PlaceCorners(a, b, d, half.x - 1, half.y - 1);
        cx0 = std::max(0, TruncateToInt16(std::min(k0.x, k1.x) * 0.015625f));
        cy0 = std::max(0, TruncateToInt16(std::min(k0.y, k1.y) * 0.015625f));
        cx1 = std::min(columns - 1, TruncateToInt16(std::max(k0.x, k1.x) * 0.015625f));
        cy1 = std::min(rows - 1, TruncateToInt16(std::max(k0.y, k1.y) * 0.015625f));
        edgeS = s1.VectorFrom(s0), edgeT = t1.VectorFrom(t0);
        edgeB = t0.VectorFrom(s1), edgeA = s0.VectorFrom(t1);
        kx0 = std::min(k0.x, k1.x), ky0 = std::min(k0.y, k1.y);
        kx1 = std::max(k0.x, k1.x), ky1 = std::max(k0.y, k1.y);
    }

    // The side edges s0-s1 and t0-t1 and the box corners k0, k1, for d.x never negative.
    void PlaceCorners(const VCGeoPoint2D& a, const VCGeoPoint2D& b, const VCGeoVector2D& d,
                      float ex, float ey)
    {
        if (d.x == 0 && d.y > 0) {
            s0 = {a.x + ex, a.y - ey}, s1 = {b.x + ex, b.y + ey};
            t0 = {b.x - ex, b.y + ey}, t1 = {a.x - ex, a.y - ey};
            k0 = {a.x - ex, a.y - ey}, k1 = {b.x + ex, b.y + ey};
        } else if (d.x == 0) {
            s0 = {a.x - ex, a.y + ey}, s1 = {b.x - ex, b.y - ey};
            t0 = {b.x + ex, b.y - ey}, t1 = {a.x + ex, a.y + ey};
            k0 = {a.x + ex, a.y + ey}, k1 = {b.x - ex, b.y - ey};
        } else if (d.y > 0) {
            s0 = {a.x + ex, a.y - ey}, s1 = {b.x + ex, b.y - ey};
            t0 = {b.x - ex, b.y + ey}, t1 = {a.x - ex, a.y + ey};
            k0 = {a.x - ex, a.y - ey}, k1 = {b.x + ex, b.y + ey};
        } else if (d.y < 0) {
            s0 = {a.x - ex, a.y - ey}, s1 = {b.x - ex, b.y - ey};
            t0 = {b.x + ex, b.y + ey}, t1 = {a.x + ex, a.y + ey};
            k0 = {a.x - ex, a.y + ey}, k1 = {b.x + ex, b.y - ey};
        } else {
            // Horizontal: one unit further back at a, one unit short at b.
            s0 = {a.x - ex - 1, a.y - ey}, s1 = {b.x + ex - 1, b.y - ey};
            t0 = {b.x + ex - 1, b.y + ey}, t1 = {a.x - ex - 1, a.y + ey};
            k0 = {a.x - ex - 1, a.y - ey}, k1 = {b.x + ex - 1, b.y + ey};
        }
    }

    // A line crossing a side, or lying wholly inside the swept area (its first end inside),
    // blocks when it is enabled: the answer does not depend on the order or on a line being
    // met twice. The side of each edge an end lies on is worked out once: these are the
    // products the crossing tests make (a side whose line the segment's ends do not straddle
    // is not met) and the first two of the inside test.
    bool CrossesOrInside(const SweepSide& sideS, const SweepSide& sideT, const VCGeoPoint2D& p,
                         const VCGeoPoint2D& q) const
    {
        const float sp = Cross(edgeS, p.VectorFrom(s0)), sq = Cross(edgeS, q.VectorFrom(s0));
        const float tp = Cross(edgeT, p.VectorFrom(t0)), tq = Cross(edgeT, q.VectorFrom(t0));
        // Both ends strictly on one side: the side is not met (the crossing test says so too).
        // Written without branches, as the outcome is hard to predict.
        const bool besideS = ((sp > 0.0f) & (sq > 0.0f)) | ((sp < 0.0f) & (sq < 0.0f));
        const bool besideT = ((tp > 0.0f) & (tq > 0.0f)) | ((tp < 0.0f) & (tq < 0.0f));
        const bool inward = (sp > 0.0f) & (tp > 0.0f);
        if ((besideS & besideT & !inward)) return false;
        // sp, sq and tp, tq are the products each side's own straddle test would make.
        if (!besideS && sideS.MeetsSegment(p, q, sp, sq)) return true;
        if (!besideT && sideT.MeetsSegment(p, q, tp, tq)) return true;
        return inward && Cross(edgeB, p.VectorFrom(s1)) > 0 && Cross(edgeA, p.VectorFrom(t1)) > 0;
    }

    // A line clear of the sweep box can neither cross a side nor lie inside.
    bool Outside(const VCGeoPoint2D& p, const VCGeoPoint2D& q) const
    {
        return ((p.x < kx0) & (q.x < kx0)) | ((p.x > kx1) & (q.x > kx1)) |
               ((p.y < ky0) & (q.y < ky0)) | ((p.y > ky1) & (q.y > ky1));
    }

    static bool SideMeetsCell(const SweepSide& sideS, const SweepSide& sideT, int cx, int cy)
    {
        const float x0 = cx * 64.0f, y0 = cy * 64.0f, x1 = cx * 64.0f + 64, y1 = cy * 64.0f + 64;
        return sideS.MeetsBox(x0, y0, x1, y1) || sideT.MeetsBox(x0, y0, x1, y1);
    }

    bool HasCell(int cx, int cy) const { return cx >= cx0 && cx <= cx1 && cy >= cy0 && cy <= cy1; }
};

namespace {

// Bits first..last (cell columns) that fall in word w.
uint64_t WordMask(int first, int last, int w)
{
    const int lo = std::max(first - w * 64, 0), hi = std::min(last - w * 64, 63);
    if (lo > hi) return 0;
    return (~uint64_t{0} >> (63 - (hi - lo))) << lo;
}

} // namespace

bool MWPathFinder::IsSweepClear(VCGeoPoint2D a, VCGeoPoint2D b) const
{
    const VCGeoVector2D d = b.VectorFrom(a);
    if (d.x == 0 && d.y == 0) return true;
    if (m_grid == nullptr || searchLayer >= m_grid->GetLayerCount()) return true;
    const int columns = m_grid->GetColumns();
    const SweepArea area(a, b, d, halfSize, columns, m_grid->GetRows());
    SweepSide sideS(VCGeoSegment2D(area.s0, area.s1)), sideT(VCGeoSegment2D(area.t0, area.t1));
    Blocker* const blockers = BlockersFrom(a);
    if (MeetsRecentBlocker(area, sideS, sideT, blockers)) return false;
    if (m_grid->GetCellCount() == 0 || columns == 0) return true;
    m_sweepTable.Prepare(m_grid);
    sideS.PrepareRows();
    sideT.PrepareRows();
    return !MeetsTableLine(area, sideS, sideT, blockers);
}

MWPathFinder::Blocker* MWPathFinder::BlockersFrom(const VCGeoPoint2D& origin) const
{
    // Sweeps from one point (the start while seeds are settled, the goal while nodes are
    // tested) keep their own lines.
    BlockerSet* set = &m_blockerSets[0];
    for (BlockerSet& candidate : m_blockerSets)
        if (candidate.used && candidate.origin.x == origin.x && candidate.origin.y == origin.y) {
            set = &candidate;
            break;
        }
    if (!(set->used && set->origin.x == origin.x && set->origin.y == origin.y)) {
        // The set used least recently starts over for this point.
        for (BlockerSet& candidate : m_blockerSets)
            if (candidate.stamp < set->stamp) set = &candidate;
        *set = {};
        set->used = true;
        set->origin = origin;
    }
    set->stamp = ++m_blockerStamp;
    return set->blockers;
}

bool MWPathFinder::MeetsRecentBlocker(const SweepArea& area, const SweepSide& sideS,
                                      const SweepSide& sideT, Blocker* blockers) const
{
    // Lines that blocked recent sweeps of this search are tried first, each only where the walk
    // would meet it (its cell among those the walk reads): the answer stays the walk's.
    for (int n = 0; n < kBlockerCount; ++n) {
        const Blocker& blocker = blockers[n];
        if (blocker.line == nullptr || blocker.layer != searchLayer) continue;
        if (area.Outside(blocker.p0, blocker.p1)) continue;
        const int cx = blocker.column, cy = blocker.row;
        if (!area.HasCell(cx, cy)) continue;
        if (!area.CrossesOrInside(sideS, sideT, blocker.p0, blocker.p1) ||
            blocker.line->enabled == 0)
            continue;
        if (SweepArea::SideMeetsCell(sideS, sideT, cx, cy)) {
            // Kept in the order last met: the next sweep from here tries it first.
            std::rotate(blockers, blockers + n, blockers + n + 1);
            return true;
        }
    }
    return false;
}

bool MWPathFinder::MeetsTableLine(const SweepArea& area, const SweepSide& sideS,
                                  const SweepSide& sideT, Blocker* blockers) const
{
    const int columns = m_grid->GetColumns();
    const int rows = m_grid->GetRows();
    const size_t tableRows = m_grid->GetCellCount() / static_cast<size_t>(columns);
    const int firstWord = area.cx0 / 64, lastWord = area.cx1 / 64;
    // Most grids are one word wide.
    const uint64_t boxMask = WordMask(area.cx0, area.cx1, firstWord);
    for (int step = 0; step <= area.cy1 - area.cy0; ++step) {
        const int cy = area.upwards ? area.cy1 - step : area.cy0 + step;
        const size_t row = static_cast<size_t>(rows) * searchLayer + static_cast<size_t>(cy);
        if (row >= tableRows) continue;
        const uint64_t* bits = m_sweepTable.RowBits(row);
        // A row with no lines across the sweep box is passed without placing the sides.
        uint64_t any = bits[firstWord] & boxMask;
        for (int w = firstWord + 1; w <= lastWord && any == 0; ++w)
            any = bits[w] & WordMask(area.cx0, area.cx1, w);
        if (any == 0) continue;
        // Only the cells along the two side edges can meet them.
        int sFirst = 0, sLast = -1, tFirst = 0, tLast = -1;
        if (!sideS.RowCells(cy * 64.0f, sFirst, sLast)) sLast = sFirst - 1;
        if (!sideT.RowCells(cy * 64.0f, tFirst, tLast)) tLast = tFirst - 1;
        sFirst = std::max(sFirst, area.cx0), sLast = std::min(sLast, area.cx1);
        tFirst = std::max(tFirst, area.cx0), tLast = std::min(tLast, area.cx1);
        for (int w = firstWord; w <= lastWord; ++w) {
            uint64_t mask = bits[w] & (WordMask(sFirst, sLast, w) | WordMask(tFirst, tLast, w));
            while (mask != 0) {
                const int cx = w * 64 + __builtin_ctzll(mask);
                mask &= mask - 1;
                const size_t index = row * columns + static_cast<size_t>(cx);
                if (CellBlocks(area, sideS, sideT, index, cx, cy, blockers)) return true;
            }
        }
    }
    return false;
}

bool MWPathFinder::CellBlocks(const SweepArea& area, const SweepSide& sideS, const SweepSide& sideT,
                              size_t index, int cx, int cy, Blocker* blockers) const
{
    // A cell whose lines all lie beside the sweep box holds no blocker.
    const MWPathSweepTable::Box& cellBox = m_sweepTable.CellBox(index);
    if ((cellBox.x1 < area.kx0) | (cellBox.x0 > area.kx1) | (cellBox.y1 < area.ky0) |
        (cellBox.y0 > area.ky1))
        return false;
    // The cell's lines are read only when it meets a side: tested the other way round, as a
    // line that blocks is rare and the side test is the dearer one. The table's copy of the end
    // points is read; the enabled byte last, as it is the one read through the line.
    for (uint32_t k = m_sweepTable.CellBegin(index); k < m_sweepTable.CellEnd(index); ++k) {
        const MWPathSweepTable::Line& entry = m_sweepTable.LineAt(k);
        if (area.Outside(entry.p0, entry.p1) ||
            !area.CrossesOrInside(sideS, sideT, entry.p0, entry.p1) || entry.line->enabled == 0)
            continue;
        if (!SweepArea::SideMeetsCell(sideS, sideT, cx, cy)) return false;
        std::move_backward(blockers, blockers + kBlockerCount - 1, blockers + kBlockerCount);
        blockers[0] = {entry.p0, entry.p1, entry.line, searchLayer, cx, cy};
        return true;
    }
    return false;
}

bool MWPathFinder::IsOnOpenSide(const VCGeoPoint2D& point, const MWPathNode& node) const
{
    const float w = halfSize.x, h = halfSize.y;
    const VCGeoPoint2D corners[4] = {{point.x - w, point.y - h},
                                     {point.x + w, point.y - h},
                                     {point.x + w, point.y + h},
                                     {point.x - w, point.y + h}};
    for (const VCGeoPoint2D& corner : corners) {
        const VCGeoVector2D u = corner.VectorFrom(node.position);
        if (Cross(node.secondEdge, u) > 0 || Cross(node.firstEdge, u) > 0) return true;
    }
    return false;
}
