// Sector lookups and the gathers of items near a point, a box or a segment.
#include "World/MWFastFindGrid.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "Common/MWRecordReader.h"
#include "Elements/MWElementActor.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Geometry/MWVector3D.h"
#include "VCLIBNG/Geometry/VCGeoIntersection2D.h"
#include "World/LevelPolygonReader.h"
#include "World/MWLine.h"
#include "World/MWMask.h"
#include "World/MWPoint.h"
#include "World/MWRepulsiveLine.h"
#include "World/MWRepulsivePoint.h"
#include "World/MWSector.h"
#include "World/MWSectorAssociated.h"
#include "World/MWSectorScript.h"
#include "World/MWSightObstacle.h"

namespace {

// What the gathers test of each kind of item: its kind bits and its enabled byte.
uint32_t KindOf(const MWPoint& item) { return item.kind; }
uint32_t KindOf(const MWLine& item) { return item.kindBits; }
uint32_t KindOf(const MWSector& item) { return item.kindBits; }
uint32_t KindOf(const MWSightObstacle& item) { return item.flags; }
uint32_t KindOf(const MWMask& item) { return item.flags; }
bool IsEnabled(const MWPoint& item) { return item.enabled != 0; }
bool IsEnabled(const MWLine& item) { return item.enabled != 0; }
bool IsEnabled(const MWSector& item) { return item.active != 0; }
bool IsEnabled(const MWSightObstacle& item) { return item.enabled != 0; }
bool IsEnabled(const MWMask& item) { return item.enabled != 0; }

// All bits of the mask must be set in the item, not just one of them: with mask 6 an item of kind
// 4 fails, since 4 & 6 is 4. A mask of 0 accepts any enabled item. A disabled item fails whatever
// the mask.
template <typename T>
bool Passes(const T& item, uint32_t mask)
{
    return IsEnabled(item) && (KindOf(item) & mask) == mask;
}

// The candidates of one gather, in the order met, appended to the caller's list at the end:
// each once, and none the list held on entry. Kept apart from the list so that the exact test
// runs once per candidate and the once-only check does not walk the list per item.
} // namespace

// A gather fills items from the cells, narrows them with Filter and ends with AppendTo, which
// alone touches the caller's list. Until then items may hold the same pointer several times,
// because an item can be listed in more than one of the cells walked.
template <typename T>
class MWFastFindGrid::GatherResult {
public:
    // Takes the item as it is, without the kind and enabled test of AddAll. The parts of mobiles
    // enter this way, so their callers decide beforehand whether they are wanted.
    void Add(T* item) { items.push_back(item); }
    void AddAll(const GridItemList<T>& cellList, uint32_t mask)
    {
        for (T* item : cellList)
            if (Passes(*item, mask)) items.push_back(item);
    }
    // Keeps the candidates for which keep(item) holds.
    template <typename Keep>
    void Filter(Keep keep)
    {
        items.erase(
            std::remove_if(items.begin(), items.end(), [&](T* item) { return !keep(item); }),
            items.end());
    }
    // Appends the candidates in the order met and leaves the entries already in the list where
    // they are. With B in the list and candidates A, B, A, C the list becomes B, A, C.
    template <typename U>
    void AppendTo(CursorList<U*>& list)
    {
        if (items.empty()) return;
        // A sorted copy of the list's pointers, so each candidate costs a binary search instead of
        // a walk. It is a snapshot from before the first append; repeats among the candidates
        // themselves are caught by appended.
        std::vector<const void*> held;
        const int32_t existing = static_cast<int32_t>(list.GetCount());
        held.reserve(static_cast<size_t>(existing) + items.size());
        for (int32_t i = 0; i < existing; ++i) held.push_back(*list.GetAt(i));
        std::sort(held.begin(), held.end());
        // A candidate met twice is appended at its first place only.
        std::vector<const void*> appended;
        for (T* item : items) {
            // The pointer is converted to U* before it loses its type, because the list holds U*
            // values. With a base class at another offset, the address of the T could differ from
            // the one stored and the comparison would miss it.
            const void* key = static_cast<U*>(item);
            if (std::binary_search(held.begin(), held.end(), key)) continue;
            // Up to 16 candidates are compared one by one with those already appended; above that,
            // appended is kept sorted for a binary search. The choice is made on items.size(),
            // which does not change in the loop, so the two ways never mix on one vector.
            if (items.size() <= kLinearLimit) {
                if (std::find(appended.begin(), appended.end(), key) != appended.end()) continue;
                appended.push_back(key);
            } else {
                const auto at = std::lower_bound(appended.begin(), appended.end(), key);
                if (at != appended.end() && *at == key) continue;
                appended.insert(at, key);
            }
            list.AddTail(static_cast<U*>(item));
        }
    }

    std::vector<T*> items;

private:
    static constexpr size_t kLinearLimit = 16;
};

namespace {

bool SegmentMeetsBox(const VCGeoSegment2D& segment, const VCGeoBoundingBox2D& box)
{
    return segment.IntersectsBox(box);
}

// The box test comes first as a cheap rejection; the sector's own test runs just for points inside
// the box.
bool SectorContains(const MWSector& sector, const VCGeoPoint2D& point)
{
    return sector.box.Contains(point) && sector.Contains(point);
}

// The kinds that the first pass of a layer's sector test answers before any walkable area: a
// patch, a lift, a door and (our choice) a lift landing, which stands for its lift.
constexpr uint32_t kPriorityKinds =
    MWSector::kKindPatch | MWSector::kKindLift | MWSector::kKindDoor | MWSector::kKindLiftLanding;

} // namespace

// An id past the table gives null, and an entry of the table can be null as well, so the result
// has to be checked in both cases.
MWSector* MWFastFindGrid::GetSector(uint16_t id) const
{
    return id < m_sectorTable.size() ? m_sectorTable[id] : nullptr;
}

// Keeps the pointers, not copies of the lists: both vectors must outlive their use here or be
// replaced by another call. With null, the mobile gathers find nothing and
// RegisterActorsInScriptSectors does nothing.
void MWFastFindGrid::SetWorldLists(const std::vector<MWElementMobile*>* mobiles,
                                   const std::vector<MWElementActor*>* actors)
{
    m_worldMobiles = mobiles;
    m_worldActors = actors;
}

// Builds one byte per column and row, whose bits tell which layers have sectors in that cell.
// LayerAnswer trusts these bits and skips a cell whose bit is clear, so this must run again after
// sectors are put into cells that had none.
void MWFastFindGrid::BuildSectorOccupancy()
{
    const size_t plane = static_cast<size_t>(m_columns) * m_rows;
    m_sectorOccupancy.assign(plane, 0);
    // The cells of one layer lie together, so i splits into place and layer. With 10 columns and 8
    // rows the plane is 80, and cell 165 is place 5 on layer 2, setting bit value 4. Layers from 7
    // up share the top bit.
    for (size_t i = 0; i < m_cellTable.size(); ++i)
        if (m_cellTable[i].sectors.count != 0)
            m_sectorOccupancy[i % plane] |=
                static_cast<uint8_t>(1u << std::min<size_t>(i / plane, 7));
}

// Answers for one layer: the id of the sector found, kBlocked when a blocking sector holds the
// point, or kNothing. The plane is a cell index on layer 0, so a caller computes it once and
// reuses it for each layer. Before BuildSectorOccupancy has run the table is empty and the answer
// is kNothing.
int32_t MWFastFindGrid::LayerAnswer(const VCGeoPoint2D& point, int plane, uint16_t layer,
                                    MWSector*& sector) const
{
    if (plane < 0 || layer > m_layerCount || static_cast<size_t>(plane) >= m_sectorOccupancy.size())
        return kNothing;
    // For layers 7 and above the shared bit tells just that one of them has sectors here, so the
    // cell's own list still decides.
    if ((m_sectorOccupancy[static_cast<size_t>(plane)] & (1u << std::min<int>(layer, 7))) == 0)
        return kNothing;
    const GridCell& cell = m_cellTable[static_cast<size_t>(layer) * m_sectorOccupancy.size() +
                                       static_cast<size_t>(plane)];
    // One pass does the work of two: a patch, lift, door or landing holding the point answers at
    // once wherever it stands in the list; of the others, the walkable areas before the first
    // blocking sector count, the last of them answering.
    bool any = false;
    bool blocked = false;
    int32_t answer = kNothing;
    for (MWSector* candidate : cell.sectors) {
        // An inactive sector, or one without the motion bit, neither answers nor blocks.
        if (!Passes(*candidate, MWSector::kKindMotionHunk)) continue;
        any = true;
        if (!SectorContains(*candidate, point)) continue;
        if ((candidate->kindBits & kPriorityKinds) != 0) {
            sector = candidate;
            return candidate->id;
        }
        // The loop goes on after a blocking sector instead of returning, because a patch, lift,
        // door or landing later in the list still wins over it.
        if (blocked) continue;
        if ((candidate->kindBits & MWSector::kKindWalkable) == 0) {
            blocked = true;
            continue;
        }
        sector = candidate;
        answer = candidate->id;
    }
    if (!any) return kNothing;
    // A blocking sector outweighs the walkable areas met before it. If areas 4 and 7 and then a
    // blocking sector hold the point, the result is kBlocked although sector already points to 7,
    // so callers may rely on sector just when the answer is an id.
    return blocked ? kBlocked : answer;
}

int32_t MWFastFindGrid::FindSectorOnLayer(const VCGeoPoint2D& point, uint16_t layer,
                                          MWSector*& sector) const
{
    return LayerAnswer(point, GetCellIndex(point, 0), layer, sector);
}

// Exchanges a lift landing for the lift it belongs to; other answers, and the negative ones, pass
// through unchanged. It works on the sector and layer that the search has just set, so it has to
// come after them.
int32_t MWFastFindGrid::ApplyParentRule(int32_t answer, MWSector*& sector, int16_t& layer) const
{
    if (answer < 0 || sector == nullptr || (sector->kindBits & MWSector::kKindLiftLanding) == 0)
        return answer;
    const auto* landing = dynamic_cast<const MWSectorAssociated*>(sector);
    if (landing == nullptr || landing->parent == nullptr) return answer;
    sector = landing->parent;
    // Sector has already been replaced here. A parent that is not a lift therefore comes back in
    // sector while the answer and layer remain those of the landing.
    if ((sector->kindBits & MWSector::kKindLift) == 0) return answer;
    // The lift is reported on the top layer, whichever layer its landing was found on.
    layer = static_cast<int16_t>(m_layerCount - 1);
    return sector->id;
}

// Searches from the top layer down and stops at the first layer that has an answer, a block
// included, so a blocked layer hides the areas below it. Off the grid the result is kNothing;
// inside it, with no layer answering, it is kBlocked. Both set layer to -1, while a real block
// leaves its layer there.
int32_t MWFastFindGrid::FindSectorAt(const VCGeoPoint2D& point, MWSector*& sector,
                                     int16_t& layer) const
{
    const int plane = GetCellIndex(point, 0);
    if (plane < 0) {
        layer = -1;
        return kNothing;
    }
    for (int l = static_cast<int>(m_layerCount) - 1; l >= 0; --l) {
        const int32_t answer = LayerAnswer(point, plane, static_cast<uint16_t>(l), sector);
        if (answer == kNothing) continue;
        layer = static_cast<int16_t>(l);
        return ApplyParentRule(answer, sector, layer);
    }
    layer = -1;
    return kBlocked;
}

// Unlike FindSectorAt, this looks through blocked layers and through sectors that are not fit
// areas, until it finds an area with both bits of kArea or a landing with a lift. Layer is written
// on success alone, but sector can be changed by a search that fails.
int32_t MWFastFindGrid::FindWalkableSectorAt(const VCGeoPoint2D& point, MWSector*& sector,
                                             int16_t& layer) const
{
    const int plane = GetCellIndex(point, 0);
    if (plane < 0) return kNothing;
    constexpr uint32_t kArea = MWSector::kKindWalkable | MWSector::kKindRepulsiveEdges;
    for (int l = static_cast<int>(m_layerCount) - 1; l >= 0; --l) {
        const int32_t answer = LayerAnswer(point, plane, static_cast<uint16_t>(l), sector);
        if (answer < 0) continue;
        if ((sector->kindBits & kArea) == kArea) {
            layer = static_cast<int16_t>(l);
            return answer;
        }
        if ((sector->kindBits & MWSector::kKindLiftLanding) != 0) {
            int16_t found = static_cast<int16_t>(l);
            // The rule is applied to copies, because it can replace the sector even when the
            // parent is no lift. In that case the search goes on downwards and layer stays
            // untouched.
            MWSector* parent = sector;
            const int32_t lift = ApplyParentRule(answer, parent, found);
            if (parent != sector && (parent->kindBits & MWSector::kKindLift) != 0) {
                sector = parent;
                layer = found;
                return lift;
            }
        }
    }
    return kBlocked;
}

// Finds the second answer from the top, the place underneath the uppermost one. If layers 3 and 1
// answer, layer 1 is returned; a block counts as an answer in either position.
int32_t MWFastFindGrid::FindSectorAtBelow(const VCGeoPoint2D& point, MWSector*& sector,
                                          int16_t& layer) const
{
    const int plane = GetCellIndex(point, 0);
    if (plane < 0) return kNothing;
    int32_t remembered = kNothing;
    for (int l = static_cast<int>(m_layerCount) - 1; l >= 0; --l) {
        const int32_t answer = LayerAnswer(point, plane, static_cast<uint16_t>(l), sector);
        if (answer == kNothing) continue;
        layer = static_cast<int16_t>(l);
        if (remembered == kNothing) {
            remembered = answer;
            continue;
        }
        return ApplyParentRule(answer, sector, layer);
    }
    // Just one layer answered, or none. Its answer is returned without the parent rule, and sector
    // and layer still belong to it, since LayerAnswer leaves sector alone when it returns
    // kNothing.
    return remembered;
}

// Layer is both input and output: the layer to start from, then the one the answer came from.
// Other layers are tried only when the given one is blocked; kNothing there ends the search at
// once.
int32_t MWFastFindGrid::FindSectorNear(const VCGeoPoint2D& point, MWSector*& sector,
                                       int16_t& layer) const
{
    if (layer < 0 || layer > static_cast<int>(m_layerCount) || GetCellIndex(point, 0) < 0)
        return kNothing;
    // The start is kept apart because tryLayer overwrites layer, and both loops count from the
    // original value.
    const uint16_t given = static_cast<uint16_t>(layer);
    const int32_t answer = FindSectorOnLayer(point, given, sector);
    // Sector id 0 is returned as it is, before the parent rule.
    if (answer == 0) return answer;
    if (answer != kBlocked) return ApplyParentRule(answer, sector, layer);
    auto tryLayer = [&](int l, int32_t& result) {
        const int32_t tried = FindSectorOnLayer(point, static_cast<uint16_t>(l), sector);
        // Anything but a block is accepted, so kNothing on a neighbouring layer also ends the
        // search and moves layer there.
        if (tried == kBlocked) return false;
        layer = static_cast<int16_t>(l);
        result = ApplyParentRule(tried, sector, layer);
        return true;
    };
    int32_t result = kBlocked;
    // The top layer holds the lifts and buildings: never a place to step aside to.
    for (int l = given + 1; l <= static_cast<int>(m_layerCount) - 2; ++l)
        if (tryLayer(l, result)) return result;
    // Higher layers are tried before lower ones. With 5 layers and a start on 2 the order is 3, 1,
    // 0; layer 4 is left out by the bound of the loop above.
    for (int l = static_cast<int>(given) - 1; l >= 0; --l)
        if (tryLayer(l, result)) return result;
    return kBlocked;
}

// ---- gathers

bool MWFastFindGrid::CellRangeOf(const VCGeoBoundingBox2D& box, uint16_t layer,
                                 CellRange& range) const
{
    // The gathers over boxes and segments find nothing in the cells until the grid is compacted.
    // An invalid box is refused before it is turned into cells.
    if (!m_compacted || layer > m_layerCount || !box.IsValid()) return false;
    range = CellsOfBox(box);
    return range.minX <= range.maxX && range.minY <= range.maxY;
}

// A coarse pass: it takes what is listed in the cells the box touches, so an item may lie outside
// the box itself or be collected more than once. Callers that need exact hits filter afterwards,
// and AppendTo removes the repeats. The member pointer selects which of the cell's lists is read.
template <typename T>
void MWFastFindGrid::CollectBox(GatherResult<T>& result, GridItemList<T> GridCell::*member,
                                uint16_t layer, const VCGeoBoundingBox2D& box, uint32_t mask) const
{
    CellRange range;
    if (!CellRangeOf(box, layer, range)) return;
    for (int cy = range.minY; cy <= range.maxY; ++cy)
        for (int cx = range.minX; cx <= range.maxX; ++cx)
            result.AddAll(m_cellTable[BuildIndex(layer, cx, cy)].*member, mask);
}

// Walks the cells under the segment's bounding box but reads just those the segment really meets.
// A diagonal whose box spans 5 by 5 cells thus skips the corners away from it instead of reading
// all 25 lists.
template <typename T>
void MWFastFindGrid::CollectSegment(GatherResult<T>& result, GridItemList<T> GridCell::*member,
                                    uint16_t layer, const VCGeoSegment2D& segment,
                                    uint32_t mask) const
{
    CellRange range;
    if (!CellRangeOf(VCGeoBoundingBox2D(segment), layer, range)) return;
    for (int cy = range.minY; cy <= range.maxY; ++cy)
        for (int cx = range.minX; cx <= range.maxX; ++cx)
            if (SegmentMeetsBox(segment, CellBox(cx, cy)))
                result.AddAll(m_cellTable[BuildIndex(layer, cx, cy)].*member, mask);
}

// The cell index already includes the layer, unlike the plane used by the sector lookups. An index
// without a cell leaves the list as it was. No exact test follows: what is listed in the cell
// counts as found.
template <typename T>
void MWFastFindGrid::GatherCell(CursorList<T*>& list, GridItemList<T> GridCell::*member,
                                int cellIndex, uint32_t mask) const
{
    const GridCell* cell = GetCell(cellIndex);
    if (cell == nullptr) return;
    GatherResult<T> result;
    result.AddAll(cell->*member, mask);
    result.AppendTo(list);
}

void MWFastFindGrid::GatherCellPoints(CursorList<MWPoint*>& list, int cellIndex,
                                      uint32_t mask) const
{
    GatherCell(list, &GridCell::points, cellIndex, mask);
}

void MWFastFindGrid::GatherCellLines(CursorList<MWLine*>& list, int cellIndex, uint32_t mask) const
{
    GatherCell(list, &GridCell::lines, cellIndex, mask);
}

void MWFastFindGrid::GatherCellSectors(CursorList<MWSector*>& list, int cellIndex,
                                       uint32_t mask) const
{
    GatherCell(list, &GridCell::sectors, cellIndex, mask);
}

void MWFastFindGrid::GatherCellSightObstacles(CursorList<MWSightObstacle*>& list, int cellIndex,
                                              uint32_t mask) const
{
    GatherCell(list, &GridCell::obstacles, cellIndex, mask);
}

void MWFastFindGrid::GatherCellMasks(CursorList<MWMask*>& list, int cellIndex, uint32_t mask) const
{
    GatherCell(list, &GridCell::masks, cellIndex, mask);
}

// Cells are larger than the overlap asked for, so each candidate line is tested against the box
// itself once the cells are read.
void MWFastFindGrid::GatherLinesInBox(CursorList<MWLine*>& list, uint16_t layer,
                                      const VCGeoBoundingBox2D& box, uint32_t mask) const
{
    GatherResult<MWLine> result;
    CollectBox(result, &GridCell::lines, layer, box, mask);
    result.Filter([&](const MWLine* line) { return SegmentMeetsBox(*line, box); });
    result.AppendTo(list);
}

void MWFastFindGrid::GatherLinesAlongSegment(CursorList<MWLine*>& list, uint16_t layer,
                                             const VCGeoSegment2D& segment, uint32_t mask) const
{
    GatherResult<MWLine> result;
    CollectSegment(result, &GridCell::lines, layer, segment, mask);
    result.Filter([&](const MWLine* line) { return segment.Intersects(*line); });
    result.AppendTo(list);
}

// Joins points listed in the cells with those carried by mobiles. The cell points are taken by
// cell, without a test against the box, while the carried ones must lie inside it.
void MWFastFindGrid::GatherPointsInBox(CursorList<MWPoint*>& list, uint16_t layer,
                                       const VCGeoBoundingBox2D& box, uint32_t mask) const
{
    GatherResult<MWPoint> result;
    CollectBox(result, &GridCell::points, layer, box, mask);
    // Mobiles are not searched through the cells but through the world list. Their points are
    // added when the mask asks for repulsive items; the other bits of the mask are not tested on
    // them.
    if ((mask & MWLine::kKindRepulsive) != 0)
        ForEachMobile(layer, [&](const MWElementMobile& mobile) {
            if (!mobile.boundingBox.IsValid() || !mobile.boundingBox.Intersects(box)) return;
            const int32_t n = static_cast<int32_t>(mobile.points.GetCount());
            // The visitor receives a const mobile; the cast below is there to call GetAt, and the
            // loop changes no entry.
            auto& points = const_cast<CursorList<MWRepulsivePoint*>&>(mobile.points);
            for (int32_t i = 0; i < n; ++i) {
                MWRepulsivePoint* point = *points.GetAt(i);
                if (box.Contains(*point)) result.Add(point);
            }
        });
    result.AppendTo(list);
}

// Works at the precision of the cells: a sector that shares a cell with the box is returned even
// if it does not reach the box.
void MWFastFindGrid::GatherSectorsInBox(CursorList<MWSector*>& list, uint16_t layer,
                                        const VCGeoBoundingBox2D& box, uint32_t mask) const
{
    GatherResult<MWSector> result;
    CollectBox(result, &GridCell::sectors, layer, box, mask);
    result.AppendTo(list);
}

void MWFastFindGrid::GatherSightObstaclesInBox(CursorList<MWSightObstacle*>& list, uint16_t layer,
                                               const VCGeoBoundingBox2D& box, uint32_t mask) const
{
    GatherResult<MWSightObstacle> result;
    CollectBox(result, &GridCell::obstacles, layer, box, mask);
    // Either of the two bits is enough to bring in the obstacles carried by mobiles, whereas
    // obstacles from the cells must have all bits of the mask.
    if ((mask & (MWSightObstacle::kFlagStopsShots | MWSightObstacle::kFlagStopsSight)) != 0)
        CollectMobileObstacles(result, layer, [&](const VCGeoBoundingBox2D& bounds) {
            return bounds.Intersects(box);
        });
    // Runs over cell and mobile obstacles alike. An obstacle with an invalid ground box is dropped
    // here, as it has no extent to compare.
    result.Filter([&](const MWSightObstacle* obstacle) {
        return obstacle->groundBox.IsValid() && obstacle->groundBox.Intersects(box);
    });
    result.AppendTo(list);
}

void MWFastFindGrid::GatherSightObstaclesAlongSegment(CursorList<MWSightObstacle*>& list,
                                                      uint16_t layer, const VCGeoSegment2D& segment,
                                                      uint32_t mask) const
{
    GatherResult<MWSightObstacle> result;
    CollectSegment(result, &GridCell::obstacles, layer, segment, mask);
    if ((mask & (MWSightObstacle::kFlagStopsShots | MWSightObstacle::kFlagStopsSight)) != 0)
        CollectMobileObstacles(result, layer, [&](const VCGeoBoundingBox2D& bounds) {
            return SegmentMeetsBox(segment, bounds);
        });
    // The same filter as for a box, but against the segment: passing through a cell that lists an
    // obstacle does not mean touching its ground box.
    result.Filter([&](const MWSightObstacle* obstacle) {
        return obstacle->groundBox.IsValid() && SegmentMeetsBox(segment, obstacle->groundBox);
    });
    result.AppendTo(list);
}

void MWFastFindGrid::GatherMasksInBox(CursorList<MWMask*>& list, uint16_t layer,
                                      const VCGeoBoundingBox2D& box) const
{
    GatherResult<MWMask> result;
    CollectBox(result, &GridCell::masks, layer, box, MWMask::kFlagBox);
    result.Filter([&](const MWMask* mask) { return mask->box.Intersects(box); });
    result.AppendTo(list);
}

// The box narrows the choice to masks near the figure, and the foot point then decides whether the
// figure stands behind the mask's profile. The box test comes first so that the profile is
// examined for overlapping masks alone.
void MWFastFindGrid::GatherMasksCoveringFoot(CursorList<MWMask*>& list, uint16_t layer,
                                             const VCGeoBoundingBox2D& box,
                                             const VCGeoPoint2D& foot) const
{
    GatherResult<MWMask> result;
    CollectBox(result, &GridCell::masks, layer, box, MWMask::kFlagFootProfile);
    result.Filter([&](const MWMask* mask) {
        return mask->box.Intersects(box) && mask->IsBehindFootProfile(foot);
    });
    result.AppendTo(list);
}

// Has the same shape as GatherMasksCoveringFoot, but for a point in space and masks with a point
// profile.
void MWFastFindGrid::GatherMasksCoveringPoint(CursorList<MWMask*>& list, uint16_t layer,
                                              const VCGeoBoundingBox2D& box,
                                              const MWVector3D& point) const
{
    GatherResult<MWMask> result;
    CollectBox(result, &GridCell::masks, layer, box, MWMask::kFlagPointProfile);
    result.Filter(
        [&](const MWMask* mask) { return mask->box.Intersects(box) && mask->HidesPoint(point); });
    result.AppendTo(list);
}

// Visits the mobiles of one layer by walking the whole world list, so the cost grows with the
// number of mobiles and not with the size of the area. Null entries are skipped, but a mobile in
// the list must have a sprite.
template <typename Visit>
void MWFastFindGrid::ForEachMobile(uint16_t layer, Visit visit) const
{
    if (m_worldMobiles == nullptr) return;
    for (const MWElementMobile* mobile : *m_worldMobiles)
        if (mobile != nullptr && mobile->sprite->layer == layer) visit(*mobile);
}

// Applies the same test twice: to the mobile as a whole, then to the ground box of each obstacle
// it carries. An obstacle reaching outside its mobile's bounding box can be missed, because the
// first test may already reject the mobile.
template <typename Meets>
void MWFastFindGrid::CollectMobileObstacles(GatherResult<MWSightObstacle>& result, uint16_t layer,
                                            Meets meets) const
{
    ForEachMobile(layer, [&](const MWElementMobile& mobile) {
        if (!mobile.boundingBox.IsValid() || !meets(mobile.boundingBox)) return;
        for (MWSightObstacle* obstacle : mobile.sightObstacles)
            if (obstacle != nullptr && obstacle->groundBox.IsValid() && meets(obstacle->groundBox))
                result.Add(obstacle);
    });
}

// Selects mobiles by the box of their footprint, not by the bounding box that the other mobile
// gathers use. A line counts as soon as it meets the box.
void MWFastFindGrid::GatherMobileLinesInBox(CursorList<MWLine*>& list, uint16_t layer,
                                            const VCGeoBoundingBox2D& box) const
{
    GatherResult<MWLine> result;
    ForEachMobile(layer, [&](const MWElementMobile& mobile) {
        if (!mobile.footprint->box.IsValid() || !mobile.footprint->box.Intersects(box)) return;
        auto& lines = const_cast<CursorList<MWRepulsiveLine*>&>(mobile.lines);
        const int32_t n = static_cast<int32_t>(lines.GetCount());
        for (int32_t i = 0; i < n; ++i) {
            MWRepulsiveLine* line = *lines.GetAt(i);
            if (SegmentMeetsBox(*line, box)) result.Add(line);
        }
    });
    result.AppendTo(list);
}

// Stricter than GatherMobileLinesInBox: both ends must lie in the box. A line that crosses the box
// with an end outside is left out.
void MWFastFindGrid::GatherMobileLinesInsideBox(CursorList<MWLine*>& list, uint16_t layer,
                                                const VCGeoBoundingBox2D& box) const
{
    GatherResult<MWLine> result;
    ForEachMobile(layer, [&](const MWElementMobile& mobile) {
        if (!mobile.boundingBox.IsValid() || !mobile.boundingBox.Intersects(box)) return;
        auto& lines = const_cast<CursorList<MWRepulsiveLine*>&>(mobile.lines);
        const int32_t n = static_cast<int32_t>(lines.GetCount());
        for (int32_t i = 0; i < n; ++i) {
            MWRepulsiveLine* line = *lines.GetAt(i);
            if (box.Contains(line->p0) && box.Contains(line->p1)) result.Add(line);
        }
    });
    result.AppendTo(list);
}

void MWFastFindGrid::GatherMobileSightObstaclesInBox(CursorList<MWSightObstacle*>& list,
                                                     uint16_t layer,
                                                     const VCGeoBoundingBox2D& box) const
{
    GatherResult<MWSightObstacle> result;
    CollectMobileObstacles(
        result, layer, [&](const VCGeoBoundingBox2D& bounds) { return bounds.Intersects(box); });
    result.AppendTo(list);
}

void MWFastFindGrid::GatherMobileSightObstaclesAlongSegment(CursorList<MWSightObstacle*>& list,
                                                            uint16_t layer,
                                                            const VCGeoSegment2D& segment) const
{
    GatherResult<MWSightObstacle> result;
    CollectMobileObstacles(result, layer, [&](const VCGeoBoundingBox2D& bounds) {
        return SegmentMeetsBox(segment, bounds);
    });
    result.AppendTo(list);
}

// Collects lines and points in one walk and appends straight to the three lists, without the
// once-only check of GatherResult; what the lists held before can appear again. Returns whether a
// mobile was added.
bool MWFastFindGrid::GatherMobilePartsInBox(CursorList<MWElementMobile*>& mobiles,
                                            CursorList<MWPoint*>& points,
                                            CursorList<MWLine*>& lines, uint16_t layer,
                                            const VCGeoBoundingBox2D& box) const
{
    bool appended = false;
    if (m_worldMobiles == nullptr) return false;
    for (MWElementMobile* mobile : *m_worldMobiles) {
        if (mobile == nullptr || mobile->sprite->layer != layer) continue;
        if (!mobile->boundingBox.IsValid() || !mobile->boundingBox.Intersects(box)) continue;
        bool taken = false;
        const int32_t lineCount = static_cast<int32_t>(mobile->lines.GetCount());
        for (int32_t i = 0; i < lineCount; ++i) {
            MWRepulsiveLine* line = *mobile->lines.GetAt(i);
            if (!SegmentMeetsBox(*line, box)) continue;
            lines.AddTail(line);
            taken = true;
        }
        const int32_t pointCount = static_cast<int32_t>(mobile->points.GetCount());
        for (int32_t i = 0; i < pointCount; ++i) {
            MWRepulsivePoint* point = *mobile->points.GetAt(i);
            if (!box.Contains(*point)) continue;
            points.AddTail(point);
            taken = true;
        }
        // A mobile is listed once, after its parts, and just if one of them was taken. Overlapping
        // the box with its bounding box alone is not enough.
        if (taken) {
            mobiles.AddTail(mobile);
            appended = true;
        }
    }
    return appended;
}

// Enters each actor into the script zones it stands in. The lists actorsInside are not emptied
// here, so a second run appends the same actors again.
void MWFastFindGrid::RegisterActorsInScriptSectors()
{
    if (m_worldActors == nullptr) return;
    for (MWElementActor* actor : *m_worldActors) {
        if (actor == nullptr) continue;
        const VCGeoPoint2D at = actor->sprite->groundPoint;
        const uint16_t layer = actor->sprite->layer;
        // Actors outside the level are passed over before a cell is looked up for them.
        if (!m_levelBox.IsValid() || !m_levelBox.Contains(at)) continue;
        CursorList<MWSector*> zones;
        // Candidates come from the one cell under the actor on its own layer, so a zone must be
        // listed in each cell it covers. Zones that are not active are filtered out and receive no
        // actors.
        GatherCellSectors(zones, GetCellIndex(at, layer), MWSector::kKindScript);
        const int32_t n = static_cast<int32_t>(zones.GetCount());
        for (int32_t i = 0; i < n; ++i) {
            auto* zone = dynamic_cast<MWSectorScript*>(*zones.GetAt(i));
            // Being listed in the cell is not enough; the zone's outline has to contain the ground
            // point.
            if (zone != nullptr && zone->Contains(at)) zone->actorsInside.AddTail(actor);
        }
    }
}
