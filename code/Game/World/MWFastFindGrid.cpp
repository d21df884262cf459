/*
 * Sorts a level's points, lines, sectors, sight obstacles and masks into square cells, layer by
 * layer, so that a lookup at a place need only read the lists of its cell. Building has a fixed
 * order: SetSize, then SetLayerCount, then the Register and Add calls, which fill growable build
 * lists, and last CompactTables, which moves them into compact tables and closes registration. The
 * layer lists and the sector and connection tables own their objects, while the cells merely point
 * to them. At run time the grid also counts down disabled obstacles and keeps the sorted open list
 * of the connection search.
 */
#include "World/MWFastFindGrid.h"
#include "Elements/MWSprite.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "Elements/MWLocation.h"
#include "Platform/Shell.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Geometry/MWVector3D.h"
#include "VCLIBNG/Geometry/VCGeoIntersection2D.h"
#include "World/ConnectionLink.h"
#include "World/MWConnection.h"
#include "World/MWLine.h"
#include "World/MWLinePatch.h"
#include "World/MWLineScript.h"
#include "World/MWMask.h"
#include "World/MWPatch.h"
#include "World/MWPoint.h"
#include "World/MWRepulsiveLine.h"
#include "World/MWRepulsivePoint.h"
#include "World/MWSector.h"
#include "World/MWSectorMotionArea.h"
#include "World/MWSectorPatch.h"
#include "World/MWSectorScript.h"
#include "World/MWSightObstacle.h"

namespace {

// A coordinate's cell: truncated to an integer, taken as a signed 16-bit value, shifted by 6.
// Coordinates beyond the 16-bit range saturate rather than wrap, so a box reaching past them
// still lands on the border cells; NaN counts as 0.
int CellCoordinate(float value)
{
    // Tested first because converting NaN to an integer is undefined; so is converting a value out
    // of range, which is why the limits are applied before the cast.
    if (std::isnan(value)) return 0;
    const float truncated = std::trunc(value);
    const float limited = truncated < -32768.0f  ? -32768.0f
                          : truncated > 32767.0f ? 32767.0f
                                                 : truncated;
    // 130.7 becomes 130 and lies in cell 2. The shift rounds down, so -1 gives cell -1, which
    // ClampCell later brings to 0.
    return static_cast<int16_t>(limited) >> MWFastFindGrid::kCellShift;
}

// Needs a count of at least 1, which SetSize sees to. With 10 cells, -3 becomes 0 and 12 becomes
// 9.
int ClampCell(int value, int count) { return value < 0 ? 0 : value >= count ? count - 1 : value; }

// Leaves the deleted pointers in the compact list, so the caller must drop the list afterwards, as
// DestroyContents does by resetting the whole layer.
template <typename T>
void DeleteEach(const GridItemList<T>& list)
{
    for (T* item : list) delete item;
}

template <typename T>
void DeleteEach(std::vector<T*>& list)
{
    for (T* item : list) delete item;
    list.clear();
}

template <typename T>
void Release(std::vector<T*>& list)
{
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
    std::vector<T*>().swap(list);
}

// Compaction: a build list becomes the compact list and gives its memory back.
template <typename Compact, typename T>
void MoveInto(Compact& compact, std::vector<T*>& build)
{
    // The pointers must be copied before the build list is emptied. Afterwards one list alone
    // holds them, so DestroyContents deletes no object twice.
    compact.CopyFrom(build);
    Release(build);
}

// Inner radius and width of the repulsive lines and points made along sector outlines.
constexpr float kRepulsiveInner = 0.0f;
constexpr float kRepulsiveWidth = 5.0f;

// Calls edge(from, to) for each edge of the polygon, from the last vertex to vertex 0 first.
// Edges of no length are skipped: they have no direction to push along.
template <typename Edge>
void ForEachEdge(const MWSector& sector, Edge edge)
{
    // Vertex 0 is paired with the last vertex, which closes the outline. A polygon of two points
    // yields its edge twice, once in each direction; one of a single point yields none.
    const int count = sector.GetPointCount();
    for (int i = 0; i < count; ++i) {
        const VCGeoPoint2D& from = *sector.GetPoint(i == 0 ? count - 1 : i - 1);
        const VCGeoPoint2D& to = *sector.GetPoint(i);
        if (from != to) edge(from, to);
    }
}

// Calls corner(point, incoming, outgoing) at every convex corner, vertex 1 first and vertex 0
// last. The inside of a walkable sector is its free side, so its convex corners turn the other
// way. Polygons under three points have no corners.
template <typename Corner>
void ForEachConvexCorner(const MWSector& sector, Corner corner)
{
    const int count = sector.GetPointCount();
    if (count < 3) return;
    const bool walkable = (sector.kindBits & MWSector::kKindWalkable) != 0;
    // For 4 vertices the steps 1 to 4 visit 1, 2, 3 and 0. Adding count - 1 instead of taking away
    // 1 keeps the index of the previous vertex from going negative at vertex 0.
    for (int step = 1; step <= count; ++step) {
        const int i = step % count;
        const VCGeoPoint2D& previous = *sector.GetPoint((i + count - 1) % count);
        const VCGeoPoint2D& at = *sector.GetPoint(i);
        const VCGeoPoint2D& next = *sector.GetPoint((i + 1) % count);
        const VCGeoVector2D incoming = at.VectorFrom(previous);
        const VCGeoVector2D outgoing = next.VectorFrom(at);
        // The sign tells which way the outline turns. Zero means it runs straight on or a vertex
        // is repeated, and the strict comparisons below then make no corner.
        const float c = incoming.Cross(outgoing);
        if (walkable ? c < 0.0f : c > 0.0f) corner(at, incoming, outgoing);
    }
}

// Takes just the side bits of the sector's kind, and the sector's active state as it is now. The
// normals are left to the callers, who compute them once both end points are set.
MWRepulsiveLine* MakeRepulsiveLine(const MWSector& sector, const VCGeoPoint2D& from,
                                   const VCGeoPoint2D& to)
{
    auto* line = new MWRepulsiveLine();
    line->SetRadii(kRepulsiveInner, kRepulsiveWidth);
    line->kindBits |= sector.kindBits & MWLine::kKindSide;
    line->enabled = sector.active;
    line->p0 = from;
    line->p1 = to;
    return line;
}

MWRepulsivePoint* MakeRepulsivePoint(const VCGeoPoint2D& at, const VCGeoVector2D& incoming,
                                     const VCGeoVector2D& outgoing)
{
    auto* point = new MWRepulsivePoint();
    point->x = at.x;
    point->y = at.y;
    point->SetRadii(kRepulsiveInner, kRepulsiveWidth);
    // The corner point's sector is spanned by the perpendiculars of the two edges that meet here,
    // both taken to the same side.
    point->SetSector(incoming.Perpendicular(false), outgoing.Perpendicular(false));
    return point;
}

// The edge line of the first kind row the sector matches, or null when it matches none.
MWLine* MakeEdgeLine(MWSector& sector, const VCGeoPoint2D& from, const VCGeoPoint2D& to)
{
    const uint32_t kind = sector.kindBits;
    MWLine* line = nullptr;
    // This kind comes first, so a sector that also has patch or script bits still gets a repulsive
    // line. It returns early because MakeRepulsiveLine has already set the end points and the
    // enabled state.
    if ((kind & MWSector::kKindRepulsiveEdges) != 0) {
        auto* repulsive = MakeRepulsiveLine(sector, from, to);
        repulsive->ownerId = sector.id;
        repulsive->ComputeNormals();
        return repulsive;
    }
    // A patch sector that is also a motion hunk is passed over here, but can still match one of
    // the kinds below.
    if ((kind & MWSector::kKindPatch) != 0 && (kind & MWSector::kKindMotionHunk) == 0) {
        auto* patchLine = new MWLinePatch(MWLinePatch::kEdgeKind);
        patchLine->kindBits |= kind & MWLine::kKindSide;
        // The patch bit does not prove the type: if the cast fails, the line is made with no patch
        // but still links to the sector.
        auto* patchSector = dynamic_cast<MWSectorPatch*>(&sector);
        patchLine->patch = patchSector != nullptr ? patchSector->patch : nullptr;
        patchLine->link = &sector;
        line = patchLine;
    } else if ((kind & MWSector::kKindMaterial) != 0) {
        line = new MWLine(MWLine::kKindMaterialEdgeLine);
        line->link = &sector;
    } else if ((kind & MWSector::kKindScript) != 0) {
        auto* scriptLine = new MWLineScript(MWLineScript::kEdgeKind);
        scriptLine->scriptSector = dynamic_cast<MWSectorScript*>(&sector);
        line = scriptLine;
    } else if ((kind & MWSector::kKindRailroad) != 0) {
        line = new MWLine(MWLine::kKindRailroadEdgeLine);
        line->link = &sector;
    } else {
        // Null means that this kind of sector has no edge lines. AddSectorEdgeLines counts it as
        // success.
        return nullptr;
    }
    line->enabled = sector.active;
    line->p0 = from;
    line->p1 = to;
    return line;
}

} // namespace

MWFastFindGrid* MWFastFindGrid::gInstance = nullptr;

// The grid made last is the one reached through gInstance.
MWFastFindGrid::MWFastFindGrid() { gInstance = this; }

MWFastFindGrid::~MWFastFindGrid()
{
    DestroyContents();
    ClearTacticalTables();
    // A newer grid may have taken the place meanwhile, and it must stay reachable.
    if (gInstance == this) gInstance = nullptr;
}

// Safe order matters less between the lists than ownership: each object is deleted through its one
// owner, and tables that merely point to it just give back their memory.
void MWFastFindGrid::DestroyContents()
{
    // The ground obstacle is put in m_sightObstacleTable and in no layer list by
    // MakeGroundObstacle, so the loops below would not reach it.
    delete m_groundObstacle;
    m_groundObstacle = nullptr;
    // The layer lists own points, lines, masks, obstacles and patches: the compact table after
    // finalisation, the build lists when the load stopped before it.
    for (GridLayer& layer : m_layerTable) {
        // The layer's sectors are not deleted in this loop, because m_sectorTable owns them and
        // deletes them further down.
        DeleteEach(layer.points);
        DeleteEach(layer.lines);
        DeleteEach(layer.masks);
        DeleteEach(layer.obstacles);
        DeleteEach(layer.patches);
        layer = GridLayer();
    }
    for (LayerBuild& layer : m_layerBuildLists) {
        DeleteEach(layer.points);
        DeleteEach(layer.lines);
        DeleteEach(layer.masks);
        DeleteEach(layer.obstacles);
        DeleteEach(layer.patches);
    }
    // Goes by the table because it also holds the sectors without points, which are in no layer or
    // cell list. Unused ids hold null, which delete accepts.
    for (MWSector*& sector : m_sectorTable) {
        delete sector;
        sector = nullptr;
    }
    for (MWConnection*& connection : m_connectionTable) {
        delete connection;
        connection = nullptr;
    }
    ConnectionLink::DeleteAll();
    m_cellTable.clear();
    m_layerTable.clear();
    m_openList.RemoveAll();
    m_disabledObstacles.RemoveAll();
    Release(m_scriptObjectTable);
    Release(m_buildingTable);
    Release(m_patchTable);
    Release(m_connectionTable);
    Release(m_sectorTable);
    Release(m_sightObstacleTable);
    m_layerBuildLists.clear();
    m_cellBuildLists.clear();
}

bool MWFastFindGrid::SetSize(uint16_t columnCount, uint16_t rowCount)
{
    // The size is fixed once the layers are set, because the cell lists are allocated for it and
    // each cell index is computed from it.
    if (m_layersSet) return false;
    if (columnCount == 0 || rowCount == 0) return false;
    if (columnCount * kCellSize > kMaxLevelPixels + 1 || rowCount * kCellSize > kMaxLevelPixels + 1)
        return false;
    m_columns = columnCount;
    m_rows = rowCount;
    // The box ends on the last pixel: 10 columns of 64 give 0 to 639.
    m_levelBox = VCGeoBoundingBox2D(0.0f, 0.0f, static_cast<float>(m_columns * kCellSize - 1),
                                    static_cast<float>(m_rows * kCellSize - 1));
    return true;
}

bool MWFastFindGrid::SetLayerCount(uint16_t layers)
{
    // Works once, and only after SetSize. A refusal for size comes before any member changes, so a
    // smaller count can still be tried.
    if (m_layersSet || m_columns == 0 || m_rows == 0) return false;
    // One slot more than the count, so layer numbers 0 to layers are all valid, as CanRegister's
    // comparison allows. With 3 layers, 20 columns and 10 rows there are 4 * 10 * 20 = 800 cells.
    const size_t slots = static_cast<size_t>(layers) + 1;
    const size_t cells = slots * m_rows * m_columns;
    if (cells * sizeof(CellBuild) > kMaxCellBuildBytes) return false;
    m_layerCount = layers;
    m_layerBuildLists.resize(slots);
    m_cellBuildLists.resize(cells);
    m_layersSet = true;
    return true;
}

int MWFastFindGrid::GetCellIndex(const VCGeoPoint2D& point, uint16_t layer) const
{
    if (!m_layersSet || layer > m_layerCount) return -1;
    // Written as a negated test so that NaN, which fails each comparison, is refused as well.
    // Unlike registration, a point off the level is not clamped to a border cell.
    if (!(point.x >= 0.0f && point.y >= 0.0f &&
          point.x < static_cast<float>(m_columns * kCellSize) &&
          point.y < static_cast<float>(m_rows * kCellSize)))
        return -1;
    const int cx = CellCoordinate(point.x);
    const int cy = CellCoordinate(point.y);
    // Layers follow one another, rows within a layer, columns within a row. With 20 columns and 10
    // rows, the point (130, 70) on layer 1 is in column 2 and row 1: (1 * 10 + 1) * 20 + 2 = 222.
    return (layer * m_rows + cy) * m_columns + cx;
}

bool MWFastFindGrid::CanRegister(uint16_t layer) const
{
    // Closed again by CompactTables: an object added to the build lists after that would never get
    // into the tables that lookups read.
    return m_layersSet && !m_compacted && layer <= m_layerCount;
}

MWFastFindGrid::CellRange MWFastFindGrid::CellsOfBox(const VCGeoBoundingBox2D& box) const
{
    // Both ends are inclusive and clamped, so a box wholly off the level still yields border
    // cells; whether the object belongs there is left to the test in CellsMeeting.
    return CellRange{ClampCell(CellCoordinate(box.min.x), m_columns),
                     ClampCell(CellCoordinate(box.min.y), m_rows),
                     ClampCell(CellCoordinate(box.max.x), m_columns),
                     ClampCell(CellCoordinate(box.max.y), m_rows)};
}

VCGeoBoundingBox2D MWFastFindGrid::CellBox(int cx, int cy)
{
    // One unit wider than the cell: objects on a border belong to both neighbours.
    return VCGeoBoundingBox2D(static_cast<float>(cx * kCellSize),
                              static_cast<float>(cy * kCellSize),
                              static_cast<float>(cx * kCellSize + kCellSize),
                              static_cast<float>(cy * kCellSize + kCellSize));
}

size_t MWFastFindGrid::BuildIndex(uint16_t layer, int cx, int cy) const
{
    // Must number the cells as GetCellIndex does, since CompactTables keeps the order and lookups
    // use that index.
    return (static_cast<size_t>(layer) * m_rows + static_cast<size_t>(cy)) * m_columns +
           static_cast<size_t>(cx);
}

// The two member pointers choose the kind of list in the layer and in the cells. On false the
// caller still owns the object. An empty cell list is no failure: the object then goes into the
// layer list alone, if that was asked for.
template <typename T>
bool MWFastFindGrid::Append(T* object, uint16_t layer, bool layerList,
                            std::vector<T*> LayerBuild::*layerMember,
                            std::vector<T*> CellBuild::*cellMember,
                            const std::vector<size_t>& cells)
{
    std::vector<T*>& own = m_layerBuildLists[layer].*layerMember;
    // Refuse before appending anything, so that a refused object is in no list at all.
    if (layerList && own.size() >= kMaxListEntries) return false;
    for (size_t cell : cells)
        if ((m_cellBuildLists[cell].*cellMember).size() >= kMaxListEntries) return false;
    // For points, lines, masks and obstacles this list is what DestroyContents deletes from, so
    // layerList also decides whether the grid takes ownership.
    if (layerList) own.push_back(object);
    for (size_t cell : cells) (m_cellBuildLists[cell].*cellMember).push_back(object);
    return true;
}

template <typename Test>
std::vector<size_t> MWFastFindGrid::CellsMeeting(const VCGeoBoundingBox2D& box, uint16_t layer,
                                                 Test test) const
{
    std::vector<size_t> cells;
    if (!box.IsValid()) return cells;
    const CellRange range = CellsOfBox(box);
    // The box gives the candidate cells and the test picks those the shape really meets. An
    // invalid box has none and was turned away above.
    for (int cy = range.minY; cy <= range.maxY; ++cy)
        for (int cx = range.minX; cx <= range.maxX; ++cx)
            if (test(CellBox(cx, cy))) cells.push_back(BuildIndex(layer, cx, cy));
    return cells;
}

bool MWFastFindGrid::RegisterPoint(MWPoint* point, uint16_t layer, bool layerList)
{
    if (point == nullptr || !CanRegister(layer)) return false;
    // A point goes into exactly one cell, even on a border, and one off the level into the nearest
    // border cell.
    const int cx = ClampCell(CellCoordinate(point->x), m_columns);
    const int cy = ClampCell(CellCoordinate(point->y), m_rows);
    return Append(point, layer, layerList, &LayerBuild::points, &CellBuild::points,
                  {BuildIndex(layer, cx, cy)});
}

bool MWFastFindGrid::RegisterLine(MWLine* line, uint16_t layer, bool layerList)
{
    if (line == nullptr || !CanRegister(layer)) return false;
    // The line is used as its segment. A slanting line's box covers cells that the line never
    // crosses, and the exact test leaves those out.
    const VCGeoSegment2D& segment = *line;
    const auto cells =
        CellsMeeting(VCGeoBoundingBox2D(segment), layer,
                     [&](const VCGeoBoundingBox2D& cell) { return segment.IntersectsBox(cell); });
    return Append(line, layer, layerList, &LayerBuild::lines, &CellBuild::lines, cells);
}

bool MWFastFindGrid::RegisterSector(MWSector* sector, uint16_t layer, bool layerList)
{
    if (sector == nullptr || !CanRegister(layer)) return false;
    // A sector without points has no outline to place, so it enters the id table alone.
    const bool placed = sector->GetPointCount() > 0;
    std::vector<size_t> cells;
    if (placed)
        cells = CellsMeeting(sector->box, layer, [&](const VCGeoBoundingBox2D& cell) {
            return sector->IntersectsBox(cell);
        });
    if (placed &&
        !Append(sector, layer, layerList, &LayerBuild::sectors, &CellBuild::sectors, cells))
        return false;
    // The table is indexed by id and grows as needed, with null for ids not seen: id 7 in an empty
    // table makes 8 entries. Ids must be unique, since the table owns one sector for each. Refused
    // sectors never get here and stay with the caller.
    if (m_sectorTable.size() <= sector->id) m_sectorTable.resize(sector->id + 1u, nullptr);
    m_sectorTable[sector->id] = sector;
    return true;
}

bool MWFastFindGrid::RegisterSightObstacle(MWSightObstacle* obstacle, uint16_t /*layer*/,
                                           bool layerList)
{
    // Sight obstacles all go on layer 0, whichever layer is passed; GetBuildObstacle and
    // DisableSightObstacle look for them there.
    if (obstacle == nullptr || !CanRegister(0)) return false;
    const auto cells = CellsMeeting(obstacle->groundBox, 0, [&](const VCGeoBoundingBox2D& cell) {
        return obstacle->outline.IntersectsBox(cell);
    });
    return Append(obstacle, 0, layerList, &LayerBuild::obstacles, &CellBuild::obstacles, cells);
}

bool MWFastFindGrid::RegisterMask(MWMask* mask, uint16_t layer, bool layerList)
{
    if (mask == nullptr || !CanRegister(layer)) return false;
    // Masks go by their box alone, so the test takes each cell that the box covers.
    const auto cells =
        CellsMeeting(mask->box, layer, [](const VCGeoBoundingBox2D&) { return true; });
    return Append(mask, layer, layerList, &LayerBuild::masks, &CellBuild::masks, cells);
}

bool MWFastFindGrid::MakeGroundObstacle()
{
    // The ground has to be entry 0 of the obstacle table, so it is refused once the table holds
    // anything.
    if (!m_sightObstacleTable.empty() || m_groundObstacle != nullptr) return false;
    auto* ground = new MWSightObstacle(MWSightObstacle::kFlagHasArea);
    ground->layer = 0;
    ground->areaId = 0;
    // The plane z = 0 under the whole level.
    const MWVector3D a(0.0f, 0.0f, 0.0f);
    const MWVector3D b(10.0f, 0.0f, 0.0f);
    const MWVector3D c(0.0f, 10.0f, 0.0f);
    // Top and bottom are the same plane, so the ground has no thickness. The three corners just
    // need to be off one line to fix the plane; their distance of 10 does not bound it.
    ground->topTriangle.SetVertices(a, b, c);
    ground->topTriangle.ComputePlane();
    ground->bottomTriangle.SetVertices(a, b, c);
    ground->bottomTriangle.ComputePlane();
    ground->groundBox = VCGeoBoundingBox2D(0.0f, 0.0f, 2000.0f, 2000.0f);
    ground->drawnTopBox = ground->groundBox;
    m_groundObstacle = ground;
    m_sightObstacleTable.push_back(ground);
    return true;
}

bool MWFastFindGrid::AddSectorEdgeLines(MWSector* sector, uint16_t layer, bool layerList)
{
    if (sector == nullptr || !CanRegister(layer)) return false;
    bool ok = true;
    // ForEachEdge cannot be stopped, so after a refusal the flag turns the remaining calls into
    // nothing. The refused line is in no list and is deleted here, while lines taken before it
    // stay registered.
    ForEachEdge(*sector, [&](const VCGeoPoint2D& from, const VCGeoPoint2D& to) {
        if (!ok) return;
        MWLine* line = MakeEdgeLine(*sector, from, to);
        if (line == nullptr) return;
        if (!RegisterLine(line, layer, layerList)) {
            delete line;
            ok = false;
        }
    });
    return ok;
}

bool MWFastFindGrid::AddSectorCornerPoints(MWSector* sector, uint16_t layer)
{
    if (sector == nullptr || !CanRegister(layer)) return false;
    bool ok = true;
    // Works like AddSectorEdgeLines, but the points always go into the layer list, so the grid
    // owns those it takes.
    ForEachConvexCorner(*sector, [&](const VCGeoPoint2D& at, const VCGeoVector2D& incoming,
                                     const VCGeoVector2D& outgoing) {
        if (!ok) return;
        MWRepulsivePoint* point = MakeRepulsivePoint(at, incoming, outgoing);
        if (!RegisterPoint(point, layer, true)) {
            delete point;
            ok = false;
        }
    });
    return ok;
}

void MWFastFindGrid::MakeRepulsiveEdgeLines(CursorList<MWRepulsiveLine*>& lines,
                                            const MWSector& sector)
{
    // The lines are added to the caller's list and not registered, so the grid never deletes them.
    // The sector's kind is not asked, and ownerId is left as the constructor set it.
    ForEachEdge(sector, [&](const VCGeoPoint2D& from, const VCGeoPoint2D& to) {
        MWRepulsiveLine* line = MakeRepulsiveLine(sector, from, to);
        line->ComputeNormals();
        lines.AddTail(line);
    });
}

void MWFastFindGrid::MakeRepulsiveCornerPoints(CursorList<MWRepulsivePoint*>& points,
                                               const MWSector& sector)
{
    ForEachConvexCorner(sector, [&](const VCGeoPoint2D& at, const VCGeoVector2D& incoming,
                                    const VCGeoVector2D& outgoing) {
        // These points too go to the caller's list and stay out of the grid. SetSector has already
        // been called, so no further step is needed.
        points.AddTail(MakeRepulsivePoint(at, incoming, outgoing));
    });
}

MWSightObstacle* MWFastFindGrid::GetBuildObstacle(uint16_t index) const
{
    // Useful while building: CompactTables empties the list, and each index then gives null.
    if (m_layerBuildLists.empty()) return nullptr;
    const auto& obstacles = m_layerBuildLists[0].obstacles;
    return index < obstacles.size() ? obstacles[index] : nullptr;
}

const GridLayer* MWFastFindGrid::GetLayer(uint16_t layer) const
{
    // Null until CompactTables has filled the table, and for layers past the last.
    return layer < m_layerTable.size() ? &m_layerTable[layer] : nullptr;
}

const GridCell* MWFastFindGrid::GetCell(int index) const
{
    // Accepts the -1 of GetCellIndex, so a lookup off the level ends in null without a test of its
    // own.
    return index >= 0 && static_cast<size_t>(index) < m_cellTable.size() ? &m_cellTable[index]
                                                                         : nullptr;
}

bool MWFastFindGrid::CompactTables()
{
    // Can succeed just once. Lists are moved one at a time and each build list is freed straight
    // away, so the two forms never both hold all the entries.
    if (!m_layersSet || m_compacted) return false;
    m_cellTable.resize(m_cellBuildLists.size());
    for (size_t i = 0; i < m_cellBuildLists.size(); ++i) {
        CellBuild& build = m_cellBuildLists[i];
        GridCell& cell = m_cellTable[i];
        MoveInto(cell.points, build.points);
        MoveInto(cell.lines, build.lines);
        MoveInto(cell.sectors, build.sectors);
        MoveInto(cell.obstacles, build.obstacles);
        MoveInto(cell.masks, build.masks);
    }
    m_layerTable.resize(m_layerBuildLists.size());
    for (size_t i = 0; i < m_layerBuildLists.size(); ++i) {
        LayerBuild& build = m_layerBuildLists[i];
        GridLayer& layer = m_layerTable[i];
        MoveInto(layer.points, build.points);
        MoveInto(layer.lines, build.lines);
        MoveInto(layer.sectors, build.sectors);
        MoveInto(layer.obstacles, build.obstacles);
        MoveInto(layer.masks, build.masks);
        MoveInto(layer.patches, build.patches);
    }
    m_compacted = true;
    static std::atomic<uint32_t> gCompactionCount{0};
    // The count is shared by all grids, so each compaction gets a number of its own, starting at
    // 1. The occupancy is built last, when the tables are full.
    m_compactSerial = ++gCompactionCount;
    BuildSectorOccupancy();
    return true;
}

void MWFastFindGrid::DisableSightObstacle(uint16_t index, uint32_t updates)
{
    if (m_layerTable.empty()) return;
    // Numbers start at 1 here: index 1 is the first obstacle of layer 0, and index 0 is ignored.
    MWSightObstacle* obstacle = index >= 1 ? m_layerTable[0].obstacles.Get(index - 1) : nullptr;
    if (obstacle == nullptr) return;
    obstacle->enabled = 0;
    obstaclesChanged = 1;
    const int32_t count = static_cast<int32_t>(m_disabledObstacles.GetCount());
    for (int32_t i = 0; i < count; ++i) {
        DisabledObstacle* entry = m_disabledObstacles.GetAt(i);
        // A second call for the same obstacle restarts its countdown. With two entries, the
        // shorter one would enable it again too early.
        if (entry->obstacle == obstacle) {
            entry->countdown = updates;
            return;
        }
    }
    m_disabledObstacles.AddTail(DisabledObstacle{updates, obstacle});
}

bool MWFastFindGrid::UpdateDisabledObstacles()
{
    // True when an obstacle was disabled since the last call or is enabled again in this one, so
    // the caller learns of both changes once.
    bool result = obstaclesChanged != 0;
    obstaclesChanged = 0;
    int32_t i = 0;
    while (i < static_cast<int32_t>(m_disabledObstacles.GetCount())) {
        DisabledObstacle* entry = m_disabledObstacles.GetAt(i);
        // With a countdown of 2, two calls bring it to 0 and the third enables the obstacle. The
        // index stays put after a removal, because the next entry has moved into its place.
        if (entry->countdown > 0) {
            --entry->countdown;
            ++i;
            continue;
        }
        entry->obstacle->enabled = 1;
        m_disabledObstacles.RemoveAt(i);
        result = true;
    }
    return result;
}

void MWFastFindGrid::PlacePointOnSurface(MWVector3D& out, const MWLocation& location) const
{
    float z = 0.0f;
    // Only a motion area (and its kinds) lists the obstacles standing on it.
    auto* area = dynamic_cast<MWSectorMotionArea*>(location.area);
    if (area != nullptr && (area->kindBits & MWSector::kKindRepulsiveEdges) != 0) {
        if (const MWSightObstacle* obstacle = area->FindObstacleAt(location.GetPoint())) {
            const MWTriangle3D& top = obstacle->topTriangle;
            // The surface point is drawn z further along y, so z = a * x + b * (y + z) + c, solved
            // for z. With a = 0, b = 0.5, c = 10 and y = 100, z = 60 / 0.5 = 120; the check is 0.5
            // * 220 + 10 = 120.
            const float divisor = 1.0f - top.b;
            // A plane rising one to one with y is seen edge on: no point of it is drawn apart.
            if (divisor != 0.0f) z = (top.a * location.x + top.b * location.y + top.c) / divisor;
        }
    }
    // Taking z from y gives back the location's own y. Without an obstacle z is 0 and the point is
    // unchanged.
    out = MWVector3D(location.x, location.y + z, z);
}

bool MWFastFindGrid::GetHeightSlope(const MWVector3D& p, const MWVector3D& q, float& slope,
                                    float& intercept)
{
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
    const float dz = q.z - p.z;
    // The height is taken over the axis on which the segment is longer, which keeps the divisor
    // from being the small one. The answer tells which: true for x, false for y. From (0, 0, 10)
    // to (100, 20, 60) the slope is 0.5 and the intercept 10, so the height at x = 50 is 35.
    if (std::fabs(dx) > std::fabs(dy)) {
        slope = dz / dx;
        intercept = p.z - p.x * slope;
        return true;
    }
    // A vertical segment has no slope over the ground: its height is taken as p's.
    slope = dy != 0.0f ? dz / dy : 0.0f;
    intercept = p.z - p.y * slope;
    return false;
}

// Keeps the open list in rising order of total, so the cheapest connection is at the head. The
// total must be set before the call and must not change while the connection is listed, or the
// order breaks.
void MWFastFindGrid::InsertOpenConnection(MWConnection* connection)
{
    if (m_openList.IsEmpty()) {
        m_openList.AddTail(connection);
        return;
    }
    const float key = connection->total;
    const int32_t count = static_cast<int32_t>(m_openList.GetCount());
    int32_t at = 0;
    while (at < count) {
        MWConnection* entry = *m_openList.GetAt(at);
        if (at > 0 && entry == connection) return;
        // Stops at the first total that is not smaller, so a newcomer goes ahead of its equals: 5
        // put into 3, 5, 8 lands at index 1.
        if (!(key > entry->total)) break;
        ++at;
    }
    if (at < count)
        m_openList.InsertAt(connection, at);
    else
        m_openList.AddTail(connection);
}

void MWFastFindGrid::ResetConnectionSearch()
{
    // Forgets what the last search left behind. The totals are not reset, so a search must write
    // one before it inserts a connection.
    m_openList.RemoveAll();
    for (MWConnection* connection : m_connectionTable) {
        if (connection == nullptr) continue;
        connection->reached = 0;
        connection->predecessor = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Picture patches

bool MWFastFindGrid::RegisterPatch(MWPatch* patch, uint16_t layer, bool layerList)
{
    if (patch == nullptr || !CanRegister(layer)) return false;
    if (layerList) {
        auto& patches = m_layerBuildLists[layer].patches;
        if (patches.size() >= kMaxListEntries) return false;
        patches.push_back(patch);
    }
    // The patch enters this table even when it is kept out of the layer list.
    m_patchTable.push_back(patch);

    auto registerList = [&](CursorList<MWSector*>& sectors) {
        // Starts again at 0 for each of the two lists. Wall sectors take layers 0, 1, 2 in their
        // order and the others the patch's layer: wall, other, wall on layer 2 go to layers 0, 2
        // and 1.
        uint16_t wallLayer = 0;
        for (uint32_t i = 0; i < sectors.GetCount(); ++i) {
            MWSector* sector = *sectors.GetAt(static_cast<int32_t>(i));
            const bool wall = (sector->kindBits & MWSector::kKindRepulsiveEdges) != 0 &&
                              (sector->kindBits & MWSector::kKindMotionHunk) != 0;
            const uint16_t on = wall ? wallLayer++ : layer;
            if (!RegisterSector(sector, on, true)) return false;
            // Done after registration has succeeded: the sector table owns the sector from then
            // on, while a refused one is not handed over.
            patch->HandOver(sector);
        }
        return true;
    };
    if (!registerList(patch->sectorsReleased) || !registerList(patch->sectorsApplied)) return false;
    if (MWSector* presence = patch->presencePolygon) {
        if (!RegisterSector(presence, layer, true)) return false;
        patch->HandOver(presence);
        // The edge lines come after the sector is registered and handed over, because they point
        // back to it.
        if ((presence->kindBits & MWSector::kKindEdgeLines) != 0 &&
            !AddSectorEdgeLines(presence, layer, true))
            return false;
    }
    return true;
}

MWMask* MWFastFindGrid::GetBuildMask(uint16_t layer, uint16_t index) const
{
    // Like GetBuildObstacle, this reads the build lists and gives null once they are compacted.
    if (layer >= m_layerBuildLists.size()) return nullptr;
    const auto& masks = m_layerBuildLists[layer].masks;
    return index < masks.size() ? masks[index] : nullptr;
}
