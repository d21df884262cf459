// The mask raster, and the edges and events that the column sweep consumes: the clipped cone's
// boundary, the shadows, the plane sectors that enclose a surface and the alpha gradient.
#include "View/MWShadowPolygon.h"

#include "Elements/MWMaskRowReader.h"
#include "World/MWFastFindGrid.h"
#include "World/MWMask.h"
#include "World/MWSectorPlane.h"
#include "World/MWSightObstacle.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// 16.16 rows of a view coordinate beyond this would overflow.
constexpr int32_t kRowLimit = 32767;

// Clamps instead of wrapping, so an extreme slope or row keeps its sign.
int32_t SaturateToInt(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Rise per column in 16.16, cut towards zero: 1 row over 4 columns is 65536 / 4 = 16384. The two
// columns must differ, which is why the edge builders drop edges with x0 == x1 first.
int32_t SlopeOf(int32_t y0, int32_t y1, int32_t x0, int32_t x1)
{
    return SaturateToInt((static_cast<int64_t>(y1) - y0) * 65536 / (static_cast<int64_t>(x1) - x0));
}

// The value at column `column` of a 16.16 quantity that is `start` at column x0.
int32_t AdvancedTo(int32_t start, int32_t slope, int32_t x0, int32_t column)
{
    // The start is in whole rows and the slope in 16.16. From row 10 at column 4 with slope 32768,
    // column 8 gives 655360 + 4 * 32768 = 786432, which is row 12.
    return SaturateToInt(static_cast<int64_t>(start) * 65536 +
                         (static_cast<int64_t>(column) - x0) * slope);
}

bool MaskBit(const uint8_t* bytes, uint32_t bit)
{
    // The leftmost pixel is the highest bit of its byte: bit 10 is in byte 1, shifted down by 5.
    return ((bytes[bit >> 3] >> (7 - (bit & 7))) & 1) != 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The mask raster.

void MWShadowPolygon::RasterizeMasks()
{
    m_masksDrawn = false;
    if (!surfacesBox.IsValid() || !surfacesBox.Intersects(viewBox) || raster == nullptr) return;
    // Takes in the partly covered pixels at the far side: a box from 10.4 to 20.2 becomes 10 to
    // 21.
    const VCGeoBoundingBox2D snapped(std::trunc(surfacesBox.min.x), std::trunc(surfacesBox.min.y),
                                     std::trunc(surfacesBox.max.x) + 1.0f,
                                     std::trunc(surfacesBox.max.y) + 1.0f);
    const VCGeoBoundingBox2D r = snapped.Intersection(viewBox);
    if (!r.IsValid()) return;
    const VCGeoBoundingBox2D local = r.Minus(viewBox.min);
    // Below zoom 1 a raster cell stands for two view pixels each way, so the cleared rectangle is
    // halved to match DrawMaskIntoRasterHalf.
    const int32_t shift = zoom < 1.0f ? 1 : 0;
    ClearRasterRect(VCGeoBoundingBox2D(static_cast<float>(ToInt(local.min.x) >> shift),
                                       static_cast<float>(ToInt(local.min.y) >> shift),
                                       static_cast<float>(ToInt(local.max.x) >> shift),
                                       static_cast<float>(ToInt(local.max.y) >> shift)));
    // Comes after the clearing, so without a grid the rectangle is left cleared.
    if (grid == nullptr) return;
    // Surfaces are sorted by layer, so comparing with the previous one is enough to draw each
    // layer once; -1 equals no layer. Higher layers come later and overwrite lower ones where
    // masks overlap.
    int32_t previous = -1;
    for (const auto& surface : surfaces) {
        const uint16_t layer = surface->Layer();
        if (layer == previous) continue;
        previous = layer;
        CursorList<MWMask*> masks;
        grid->GatherMasksInBox(masks, layer, r);
        for (int32_t i = 0; i < static_cast<int32_t>(masks.GetCount()); ++i) {
            MWMask* mask = *masks.GetAt(i);
            const VCGeoBoundingBox2D& s = mask->box;
            if (!s.IsValid() || !s.Intersects(r)) continue;
            VCGeoBoundingBox2D clip = s.Intersection(r);
            // How far into the mask the visible part begins: a mask starting at 90 clipped at 100
            // gives 10. This must be taken before clip is moved to view coordinates, because the
            // mask's box is not moved.
            const auto columnOffset = static_cast<uint16_t>(ToInt(clip.min.x - s.min.x));
            const auto rowOffset = static_cast<uint16_t>(ToInt(clip.min.y - s.min.y));
            clip.SubtractInPlace(viewBox.min);
            if (zoom < 1.0f)
                DrawMaskIntoRasterHalf(*mask, clip, columnOffset, rowOffset, layer);
            else
                DrawMaskIntoRaster(*mask, clip, columnOffset, rowOffset, layer);
        }
    }
}

void MWShadowPolygon::DrawMaskIntoRaster(const MWMask& mask, const VCGeoBoundingBox2D& clip,
                                         uint16_t columnOffset, uint16_t rowOffset, uint16_t layer)
{
    DrawMaskCells(mask, clip, columnOffset, rowOffset, layer, 1);
}

void MWShadowPolygon::DrawMaskIntoRasterHalf(const MWMask& mask, const VCGeoBoundingBox2D& clip,
                                             uint16_t columnOffset, uint16_t rowOffset,
                                             uint16_t layer)
{
    DrawMaskCells(mask, clip, columnOffset, rowOffset, layer, 2);
}

// Copies the set bits of the clipped part into the raster as the layer's number and leaves cells
// under clear bits alone, so masks can be laid over one another. With every at 2 it samples every
// second row and column.
void MWShadowPolygon::DrawMaskCells(const MWMask& mask, const VCGeoBoundingBox2D& clip,
                                    uint16_t columnOffset, uint16_t rowOffset, uint16_t layer,
                                    int32_t every)
{
    const int32_t left = ToInt(clip.min.x);
    const int32_t top = ToInt(clip.min.y);
    const int32_t columns = ToInt(clip.max.x - clip.min.x);
    const int32_t rows = ToInt(clip.max.y - clip.min.y);
    if (columns <= 0 || rows <= 0) return;
    MWMaskRowReader reader(mask);
    // Rows are read from a whole byte on, and bitBase is the rest. An offset of 10 gives byte 1
    // and bit 2; 20 columns then need (2 + 20 + 7) / 8 = 3 bytes.
    const auto firstByte = static_cast<uint32_t>(columnOffset) / 8;
    const uint32_t bitBase = columnOffset % 8;
    std::vector<uint8_t> bytes((bitBase + static_cast<uint32_t>(columns) + 7) / 8);
    const uint32_t covered = static_cast<uint32_t>(std::max(0, reader.GetCoveredWidth()));
    // At half size only the even view rows and columns are sampled, each at half its place.
    const int32_t skipRow = every > 1 ? (top & 1) : 0;
    // With an odd left or top the walk starts one further on, so that it lands on even view
    // positions: left 7 starts at i = 1, view column 8, cell 4.
    const int32_t skipColumn = every > 1 ? (left & 1) : 0;
    for (int32_t j = skipRow; j < rows; j += every) {
        const int32_t cellRow = (top + j) / every;
        if (cellRow < 0 || cellRow >= rasterHeight) continue;
        // A row that cannot be reached ends the whole mask, not just this row.
        if (!reader.SeekRow(static_cast<uint32_t>(rowOffset) + static_cast<uint32_t>(j))) return;
        reader.ReadRowBytes(firstByte, static_cast<uint32_t>(bytes.size()), bytes.data());
        uint8_t* line = raster.get() + static_cast<size_t>(cellRow) * rasterPitch;
        for (int32_t i = skipColumn; i < columns; i += every) {
            const int32_t cellColumn = (left + i) / every;
            if (cellColumn < 0 || cellColumn >= rasterPitch) continue;
            // Columns only grow from here, so the first one past the covered width ends the row.
            if (columnOffset + static_cast<uint32_t>(i) >= covered) break;
            if (MaskBit(bytes.data(), bitBase + static_cast<uint32_t>(i))) {
                line[cellColumn] = static_cast<uint8_t>(layer);
                m_masksDrawn = true;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Edges and events.

void MWShadowPolygon::BuildConeEdges()
{
    MWdrawSurface& surface = *currentSurface;
    const VCGeoPoint2D origin = viewBox.min;
    const auto view = [&origin](const VCGeoPoint2D& p) { return p.Minus(origin); };
    const int n = surface.clippedPolygon.GetPointCount();
    if (n >= 3) {
        // Starting from the last point closes the polygon without a special case.
        VCGeoPoint2D previous = *surface.clippedPolygon.GetPoint(n - 1);
        for (int i = 0; i < n; ++i) {
            const VCGeoPoint2D p = *surface.clippedPolygon.GetPoint(i);
            AddBoundaryEdge(view(previous), view(p));
            previous = p;
        }
    }
    AddEnclosures(surface);
    // The alpha at the eye falls with the share of the range the surface's plane leaves over. With
    // baseAlpha 100, a plain radius of 400 and a range of 500 it is 80, or kMinAlpha if that is
    // more. The radius before the light factor is used, so darkness shortens the cone without
    // dimming its start.
    const float plain = surface.plainRadius;
    int32_t a = baseAlpha;
    if (range > plain)
        a = std::max(kMinAlpha, ToInt(static_cast<float>(baseAlpha) * plain / range));
    const int m = surface.conePolygon.GetPointCount();
    if (m >= 3) {
        const auto q = [&](int i) { return view(*surface.conePolygon.GetPoint(i)); };
        // The two sides ramp between the eye's alpha and kMinAlpha, and the arc stays at kMinAlpha
        // throughout. The unclipped cone is used, so the ramp does not depend on where the view
        // cuts it.
        AddGradientEdge(q(m - 1), kMinAlpha, q(0), a);
        AddGradientEdge(q(0), a, q(1), kMinAlpha);
        for (int i = 2; i < m; ++i) AddGradientEdge(q(i - 1), kMinAlpha, q(i), kMinAlpha);
    }
    // Edges that have already begun at the first column were appended in the order they were
    // built, so they are put in row order here.
    SortActiveEdges();
}

// On the ground, every plane sector in the surface's box adds its edges. On an obstacle's top, the
// top's own sector is added in reverse, followed by other planes that may cover it.
void MWShadowPolygon::AddEnclosures(const MWdrawSurface& surface)
{
    if (grid == nullptr) return;
    CursorList<MWSector*> found;
    grid->GatherSectorsInBox(found, 0, surface.screenBox, MWSector::kKindPlane);
    if (surface.obstacle == nullptr) {
        for (int32_t i = 0; i < static_cast<int32_t>(found.GetCount()); ++i)
            AddSectorEdges(**found.GetAt(i), false, false);
        return;
    }
    const MWSectorPlane* own = surface.obstacle->topSector;
    // Walking the outline backwards flips each edge's direction compared with the covering
    // sectors. With the eye height above zero the outline is entered for mode 0 too.
    if (own != nullptr) AddSectorEdges(*own, true, eyeHeight > 0.0f);
    const uint16_t layer = surface.Layer();
    for (int32_t i = 0; i < static_cast<int32_t>(found.GetCount()); ++i) {
        MWSector* sector = *found.GetAt(i);
        const auto* plane = dynamic_cast<const MWSectorPlane*>(sector);
        if (plane == nullptr || plane == own || plane->obstacle == nullptr) continue;
        const uint16_t other = plane->obstacle->layer;
        // Planes on the same layer or above count, except those on the last layer. With 4 layers
        // and a surface on layer 1, planes on layers 1 and 2 are added and those on layer 3 are
        // not.
        if (other >= layer && other + 1 != grid->GetLayerCount())
            AddSectorEdges(*sector, false, false);
    }
}

void MWShadowPolygon::AddSectorEdges(const MWSector& sector, bool reverse, bool bothModes)
{
    const int n = sector.GetPointCount();
    if (n < 3) return;
    const auto view = [&](int i) { return sector.GetPoint(i)->Minus(viewBox.min); };
    for (int k = 0; k < n; ++k) {
        // In order from the last point round, or backwards from point 0.
        const int from = reverse ? (n - k) % n : (k + n - 1) % n;
        const int to = reverse ? n - 1 - k : k;
        AddShadowEdge(view(from), view(to), 1);
        if (bothModes) AddShadowEdge(view(from), view(to), 0);
    }
}

// Expects x0 < x1. The starting row and the alpha values are left at zero for the caller to fill
// in.
MWShadowPolygon::MWdrawIterator* MWShadowPolygon::NewEdge(uint8_t direction, uint8_t boundary,
                                                          uint8_t mode, int32_t x0, int32_t y0,
                                                          int32_t x1, int32_t y1)
{
    MWdrawIterator* edge = edgePool->Allocate();
    *edge =
        MWdrawIterator{direction, boundary, mode, x0, y0, x1, y1, 0, SlopeOf(y0, y1, x0, x1), 0, 0};
    edges.push_back(edge);
    return edge;
}

// Counter events carry a null edge, since they change a count and not the list of active edges.
void MWShadowPolygon::AddEvent(int32_t kind, int32_t action, uint8_t mode, MWdrawIterator* edge,
                               int32_t column)
{
    MWdrawEvent* event = eventPool->Allocate();
    *event = MWdrawEvent{mode, kind, action, edge, column};
    InsertEvent(event);
}

// Direction is 1 for an edge that runs left to right; the ends are then swapped if needed so that
// x0 is the left one.
void MWShadowPolygon::AddBoundaryEdge(const VCGeoPoint2D& p, const VCGeoPoint2D& q)
{
    const uint8_t direction = p.x <= q.x ? 1 : 0;
    const VCGeoPoint2D& l = direction != 0 ? p : q;
    const VCGeoPoint2D& r = direction != 0 ? q : p;
    const int32_t x0 = ToInt(l.x), y0 = ToInt(l.y), x1 = ToInt(r.x), y1 = ToInt(r.y);
    if (x0 == x1) return;
    MWdrawIterator* edge = NewEdge(direction, 1, 1, x0, y0, x1, y1);
    if (x0 > firstColumn) {
        edge->row = AdvancedTo(y0, edge->slope, x0, x0);
        AddEvent(kEventActive, kActionInsert, 1, edge, x0);
    } else {
        // An edge that starts at or before the first column is moved forward to it. From (2,0) to
        // (10,8) with first column 6, the slope is 65536 and the row starts at 4.0.
        edge->row = AdvancedTo(y0, edge->slope, x0, firstColumn);
        activeEdges.push_back(edge);
    }
    if (x1 <= lastColumn) AddEvent(kEventActive, kActionRemove, 1, edge, x1);
}

void MWShadowPolygon::AddShadowEdge(const VCGeoPoint2D& p, const VCGeoPoint2D& q, int32_t mode)
{
    AddShadowEdgePiece(p, q, mode, 0);
}

// Sorts an edge into one of four cases: dropped when it cannot affect the rectangle, split when
// its rows are too large, entered as a real edge, or reduced to a counter change when it lies
// above.
void MWShadowPolygon::AddShadowEdgePiece(const VCGeoPoint2D& p, const VCGeoPoint2D& q, int32_t mode,
                                         int32_t depth)
{
    // The opposite convention to AddBoundaryEdge: here 1 means the edge runs from right to left.
    const uint8_t direction = p.x > q.x ? 1 : 0;
    const VCGeoPoint2D& l = direction != 0 ? q : p;
    const VCGeoPoint2D& r = direction != 0 ? p : q;
    const int32_t x0 = ToInt(l.x), y0 = ToInt(l.y), x1 = ToInt(r.x), y1 = ToInt(r.y);
    if (x0 > lastColumn || x1 < firstColumn || x0 == x1 || (y0 > bottomRow && y1 > bottomRow))
        return;
    const auto m = static_cast<uint8_t>(mode);
    if (y0 > topRow || y1 > topRow) {
        const bool steep = std::abs(static_cast<int64_t>(y1) - y0) > kRowLimit ||
                           std::abs(y0) > kRowLimit || std::abs(y1) > kRowLimit;
        if (steep) {
            // The depth limit ends the recursion; a piece still too steep after four cuts is left
            // out.
            if (depth < 4) SplitSteepEdge(p, q, mode, depth);
            return;
        }
        MWdrawIterator* edge = NewEdge(direction, 0, m, x0, y0, x1, y1);
        if (x0 > firstColumn) {
            edge->row = AdvancedTo(y0, edge->slope, x0, x0);
            AddEvent(kEventActive, kActionInsert, m, edge, x0);
        } else {
            edge->row = AdvancedTo(y0, edge->slope, x0, firstColumn);
            activeEdges.push_back(edge);
        }
        if (x1 < lastColumn) AddEvent(kEventActive, kActionRemove, m, edge, x1);
        return;
    }
    // Wholly above the rectangle: it only changes the counter over the columns it spans.
    const int32_t entering = direction != 0 ? kActionRemove : kActionInsert;
    // An edge running left to right raises the counter where it begins and lowers it where it
    // ends; spanning columns 5 to 12, it adds an insert at 5 and a remove at 12. One running right
    // to left does the reverse.
    const int32_t leaving = direction != 0 ? kActionInsert : kActionRemove;
    if (x0 > firstColumn)
        AddEvent(kEventCounter, entering, m, nullptr, x0);
    else
        counters[m & 1] = static_cast<int16_t>(counters[m & 1] + (direction != 0 ? -1 : 1));
    if (x1 <= lastColumn) AddEvent(kEventCounter, leaving, m, nullptr, x1);
}

// Pieces keep the order from p to q, so they inherit the edge's direction, and each goes back
// through AddShadowEdgePiece in case it needs another cut.
void MWShadowPolygon::SplitSteepEdge(const VCGeoPoint2D& p, const VCGeoPoint2D& q, int32_t mode,
                                     int32_t depth)
{
    // The edge is cut where it crosses row 0 or the view's last row, so that its 16.16 rows
    // cannot overflow; what lies above row 0 runs along it, what lies below the view is dropped.
    const float lastRow = std::trunc(viewBox.max.y - viewBox.min.y);
    const auto crossAt = [&](float row) {
        return VCGeoPoint2D(p.x + (q.x - p.x) * (row - p.y) / (q.y - p.y), row);
    };
    // With a last row of 1000, (0,-60000) to (100,40000) crosses row 0 at x = 60. That gives a
    // flat piece from (0,0) to (60,0), which preserves the columns covered from above, and a rest
    // that the next round cuts at (61,1000).
    if (p.y < 0.0f) {
        const VCGeoPoint2D x = crossAt(0.0f);
        AddShadowEdgePiece(VCGeoPoint2D(p.x, 0.0f), x, mode, depth + 1);
        AddShadowEdgePiece(x, q, mode, depth + 1);
    } else if (p.y > lastRow) {
        AddShadowEdgePiece(crossAt(lastRow), q, mode, depth + 1);
    } else if (q.y < 0.0f) {
        const VCGeoPoint2D x = crossAt(0.0f);
        AddShadowEdgePiece(p, x, mode, depth + 1);
        AddShadowEdgePiece(x, VCGeoPoint2D(q.x, 0.0f), mode, depth + 1);
    } else if (q.y > lastRow) {
        AddShadowEdgePiece(p, crossAt(lastRow), mode, depth + 1);
    }
}

// The alphas are swapped together with the ends, so a0 belongs to the left one. No event marks the
// end of a gradient edge.
void MWShadowPolygon::AddGradientEdge(const VCGeoPoint2D& p, int32_t alphaP, const VCGeoPoint2D& q,
                                      int32_t alphaQ)
{
    const uint8_t direction = p.x <= q.x ? 1 : 0;
    const VCGeoPoint2D& l = direction != 0 ? p : q;
    const VCGeoPoint2D& r = direction != 0 ? q : p;
    const int32_t a0 = direction != 0 ? alphaP : alphaQ;
    const int32_t a1 = direction != 0 ? alphaQ : alphaP;
    const int32_t x0 = ToInt(l.x), y0 = ToInt(l.y), x1 = ToInt(r.x), y1 = ToInt(r.y);
    if (x0 == x1 || x0 > lastColumn || x1 <= firstColumn) return;
    MWdrawIterator* edge = NewEdge(direction, 0, 0, x0, y0, x1, y1);
    edge->alphaSlope = SlopeOf(a0, a1, x0, x1);
    const int32_t action = direction != 0 ? kActionInsert : kActionRemove;
    // Row and alpha are both advanced to the column where the edge comes into use. Alpha 80
    // falling to 16 over columns 0 to 64 loses 1 per column, so with first column 10 it starts at
    // 70.
    const int32_t at = std::max(x0, firstColumn);
    edge->row = AdvancedTo(y0, edge->slope, x0, at);
    edge->alpha = AdvancedTo(a0, edge->alphaSlope, x0, at);
    if (x0 > firstColumn)
        AddEvent(kEventAlpha, action, 0, edge, x0);
    else
        (direction != 0 ? topAlphaEdge : bottomAlphaEdge) = edge;
}

// Keeps the events not yet consumed in column order; those before m_nextEvent are left alone. A
// new event goes ahead of waiting ones in the same column, so the last one added there comes
// first.
void MWShadowPolygon::InsertEvent(MWdrawEvent* event)
{
    const auto at = std::lower_bound(
        events.begin() + static_cast<std::ptrdiff_t>(m_nextEvent), events.end(), event->column,
        [](const MWdrawEvent* e, int32_t column) { return e->column < column; });
    events.insert(at, event);
}

// Expects the list to be in order already. Edges go by row, then by slope, so that of two meeting
// in one row the one that rises above the other comes first; a full tie goes behind.
void MWShadowPolygon::InsertActiveEdge(MWdrawIterator* edge)
{
    const auto at = std::find_if(activeEdges.begin(), activeEdges.end(), [edge](const auto* e) {
        return e->row > edge->row || (e->row == edge->row && e->slope > edge->slope);
    });
    activeEdges.insert(at, edge);
}

void MWShadowPolygon::RemoveActiveEdge(MWdrawIterator* edge)
{
    // Looks for the edge itself, not its row, and an edge that is not in the list is ignored.
    const auto at = std::find(activeEdges.begin(), activeEdges.end(), edge);
    if (at != activeEdges.end()) activeEdges.erase(at);
}

void MWShadowPolygon::SortActiveEdges()
{
    // Decides whether two neighbours must change places: smaller row first, then mode 0 ahead of
    // the other mode, then the smaller slope within one mode. Full ties return false, so they keep
    // their order and the passes come to an end.
    const auto before = [](const MWdrawIterator* later, const MWdrawIterator* earlier) {
        if (later->row != earlier->row) return later->row < earlier->row;
        if (earlier->mode != 0 && later->mode == 0) return true;
        return later->mode == earlier->mode && later->slope < earlier->slope;
    };
    const size_t n = activeEdges.size();
    for (size_t pass = 0; pass + 1 < n; ++pass) {
        bool swapped = false;
        for (size_t i = 0; i + 1 < n; ++i)
            if (before(activeEdges[i + 1], activeEdges[i])) {
                std::swap(activeEdges[i], activeEdges[i + 1]);
                swapped = true;
            }
        if (!swapped) break;
    }
}
