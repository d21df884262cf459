#include "World/MWFastFindGrid.h"
#include "Elements/MWSprite.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "AI/MWArtificialIntelligence.h"
#include "AI/MWHorseParking.h"
#include "AI/MWParkingAttendant.h"
#include "AI/MWPathFinder.h"
#include "Common/MWRecordReader.h"
#include "Elements/MWElementActor.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWLocation.h"
#include "Platform/Shell.h"
#include "Posse/MWBrannock.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Geometry/MWVector3D.h"
#include "VCLIBNG/Geometry/VCGeoIntersection2D.h"
#include "World/ConnectionLink.h"
#include "World/LevelPolygonReader.h"
#include "World/MWAmbushPoint.h"
#include "World/MWConnection.h"
#include "World/MWCoverLine.h"
#include "World/MWElevationLine.h"
#include "World/MWEngine.h"
#include "World/MWHotCorner.h"
#include "World/MWLine.h"
#include "World/MWLineJump.h"
#include "World/MWLinePatch.h"
#include "World/MWLineScript.h"
#include "World/MWMask.h"
#include "World/MWPatch.h"
#include "World/MWPoint.h"
#include "World/MWPointScript.h"
#include "World/MWRallyPoint.h"
#include "World/MWRepulsiveLine.h"
#include "World/MWRepulsivePoint.h"
#include "World/MWSector.h"
#include "World/MWSectorAssociated.h"
#include "World/MWSectorBuilding.h"
#include "World/MWSectorDoor.h"
#include "World/MWSectorJump.h"
#include "World/MWSectorLift.h"
#include "World/MWSectorMaterial.h"
#include "World/MWSectorMotionArea.h"
#include "World/MWSectorPatch.h"
#include "World/MWSectorPlane.h"
#include "World/MWSectorRailroad.h"
#include "World/MWSectorScript.h"
#include "World/MWSectorShadow.h"
#include "World/MWSectorSurround.h"
#include "World/MWSeekPoint.h"
#include "World/MWSiestaPoint.h"
#include "World/MWSightObstacle.h"

namespace {

constexpr const char* kSourcePath = "..\\code\\Game\\MWFastFindGrid";
constexpr const char* kUnknownSector = "VERBOTEN : Serializing unknown sector.";

// A coordinate's cell: truncated to an integer, taken as a signed 16-bit value, shifted by 6.
// Coordinates beyond the 16-bit range saturate rather than wrap, so a box reaching past them
// still lands on the border cells; NaN counts as 0.
int CellCoordinate(float value)
{
    if (std::isnan(value)) return 0;
    const float truncated = std::trunc(value);
    const float limited = truncated < -32768.0f  ? -32768.0f
                          : truncated > 32767.0f ? 32767.0f
                                                 : truncated;
    return static_cast<int16_t>(limited) >> MWFastFindGrid::CellShift;
}

int ClampCell(int value, int count) { return value < 0 ? 0 : value >= count ? count - 1 : value; }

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
    std::vector<T*>().swap(list);
}

// Compaction: a build list becomes the compact list and gives its memory back.
template <typename Compact, typename T>
void MoveInto(Compact& compact, std::vector<T*>& build)
{
    compact.CopyFrom(build);
    Release(build);
}

bool TransferReference(VCFile& file, uint16_t& value)
{
    if (file.Serialize(&value, sizeof(value)) == VCFILE_NO_ERROR) return true;
    ReportMessage(0, kSourcePath, __LINE__, kGeoSerializeFailed, file.GetErrorText().c_str());
    return false;
}

// The index of a pointer in a table as a reference; none and foreign pointers give 0xFFFF.
template <typename T>
uint16_t IndexOf(const std::vector<T*>& table, const T* item)
{
    if (item == nullptr) return MWFastFindGrid::NoReference;
    const size_t limit = std::min<size_t>(table.size(), MWFastFindGrid::NoReference);
    for (size_t i = 0; i < limit; ++i)
        if (table[i] == item) return static_cast<uint16_t>(i);
    return MWFastFindGrid::NoReference;
}

// Writes the pointer's index, or reads one back; an index past the table or naming an empty
// entry answers false and leaves no object.
template <typename T>
bool SerializeTableRef(VCFile& file, const std::vector<T*>& table, T*& item)
{
    uint16_t value = 0;
    if (!file.IsReading()) {
        value = IndexOf(table, item);
        return TransferReference(file, value);
    }
    if (!TransferReference(file, value)) return false;
    item = nullptr;
    if (value == MWFastFindGrid::NoReference) return true;
    if (value >= table.size() || table[value] == nullptr) return false;
    item = table[value];
    return true;
}

// Inner radius and width of the repulsive lines and points made along sector outlines.
constexpr float kRepulsiveInner = 0.0f;
constexpr float kRepulsiveWidth = 5.0f;

// Calls edge(from, to) for each edge of the polygon, from the last vertex to vertex 0 first.
// Edges of no length are skipped: they have no direction to push along.
template <typename Edge>
void ForEachEdge(const MWSector& sector, Edge edge)
{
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
    const bool walkable = (sector.kindBits & MWSector::KindWalkable) != 0;
    for (int step = 1; step <= count; ++step) {
        const int i = step % count;
        const VCGeoPoint2D& previous = *sector.GetPoint((i + count - 1) % count);
        const VCGeoPoint2D& at = *sector.GetPoint(i);
        const VCGeoPoint2D& next = *sector.GetPoint((i + 1) % count);
        const VCGeoVector2D incoming = at.VectorFrom(previous);
        const VCGeoVector2D outgoing = next.VectorFrom(at);
        const float c = incoming.Cross(outgoing);
        if (walkable ? c < 0.0f : c > 0.0f) corner(at, incoming, outgoing);
    }
}

MWRepulsiveLine* MakeRepulsiveLine(const MWSector& sector, const VCGeoPoint2D& from,
                                   const VCGeoPoint2D& to)
{
    auto* line = new MWRepulsiveLine();
    line->SetRadii(kRepulsiveInner, kRepulsiveWidth);
    line->kindBits |= sector.kindBits & MWLine::KindSide;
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
    point->SetSector(incoming.Perpendicular(false), outgoing.Perpendicular(false));
    return point;
}

// The edge line of the first kind row the sector matches, or null when it matches none.
MWLine* MakeEdgeLine(MWSector& sector, const VCGeoPoint2D& from, const VCGeoPoint2D& to)
{
    const uint32_t kind = sector.kindBits;
    MWLine* line = nullptr;
    if ((kind & MWSector::KindRepulsiveEdges) != 0) {
        auto* repulsive = MakeRepulsiveLine(sector, from, to);
        repulsive->ownerId = sector.id;
        repulsive->ComputeNormals();
        return repulsive;
    }
    if ((kind & MWSector::KindPatch) != 0 && (kind & MWSector::KindMotionHunk) == 0) {
        auto* patchLine = new MWLinePatch(MWLinePatch::kEdgeKind);
        patchLine->kindBits |= kind & MWLine::KindSide;
        auto* patchSector = dynamic_cast<MWSectorPatch*>(&sector);
        patchLine->patch = patchSector != nullptr ? patchSector->patch : nullptr;
        line = patchLine;
    } else if ((kind & MWSector::KindMaterial) != 0) {
        line = new MWLine(MWLine::KindMaterialEdgeLine);
        line->link = &sector;
    } else if ((kind & MWSector::KindScript) != 0) {
        auto* scriptLine = new MWLineScript(MWLineScript::kEdgeKind);
        scriptLine->scriptSector = dynamic_cast<MWSectorScript*>(&sector);
        line = scriptLine;
    } else if ((kind & MWSector::KindRailroad) != 0) {
        line = new MWLine(MWLine::KindRailroadEdgeLine);
        line->link = &sector;
    } else {
        return nullptr;
    }
    line->enabled = sector.active;
    line->p0 = from;
    line->p1 = to;
    return line;
}

} // namespace

MWFastFindGrid* MWFastFindGrid::Instance = nullptr;

MWFastFindGrid::MWFastFindGrid() { Instance = this; }

MWFastFindGrid::~MWFastFindGrid()
{
    DestroyContents();
    ClearTacticalTables();
    if (Instance == this) Instance = nullptr;
}

void MWFastFindGrid::DestroyContents()
{
    delete groundObstacle;
    groundObstacle = nullptr;
    // The layer lists own points, lines, masks, obstacles and patches: the compact table after
    // finalisation, the build lists when the load stopped before it.
    for (GridLayer& layer : layerTable) {
        DeleteEach(layer.points);
        DeleteEach(layer.lines);
        DeleteEach(layer.masks);
        DeleteEach(layer.obstacles);
        DeleteEach(layer.patches);
        layer = GridLayer();
    }
    for (LayerBuild& layer : layerBuildLists) {
        DeleteEach(layer.points);
        DeleteEach(layer.lines);
        DeleteEach(layer.masks);
        DeleteEach(layer.obstacles);
        DeleteEach(layer.patches);
    }
    for (MWSector*& sector : sectorTable) {
        delete sector;
        sector = nullptr;
    }
    for (MWConnection*& connection : connectionTable) {
        delete connection;
        connection = nullptr;
    }
    ConnectionLink::DeleteAll();
    cellTable.clear();
    layerTable.clear();
    openList.RemoveAll();
    disabledObstacles.RemoveAll();
    Release(scriptObjectTable);
    Release(buildingTable);
    Release(patchTable);
    Release(connectionTable);
    Release(sectorTable);
    Release(sightObstacleTable);
    layerBuildLists.clear();
    cellBuildLists.clear();
}

bool MWFastFindGrid::SetSize(uint16_t columnCount, uint16_t rowCount)
{
    if (layersSet) return false;
    if (columnCount == 0 || rowCount == 0) return false;
    if (columnCount * CellSize > MaxLevelPixels + 1 || rowCount * CellSize > MaxLevelPixels + 1)
        return false;
    columns = columnCount;
    rows = rowCount;
    levelBox = VCGeoBoundingBox2D(0.0f, 0.0f, static_cast<float>(columns * CellSize - 1),
                                  static_cast<float>(rows * CellSize - 1));
    return true;
}

bool MWFastFindGrid::SetLayerCount(uint16_t layers)
{
    if (layersSet || columns == 0 || rows == 0) return false;
    const size_t slots = static_cast<size_t>(layers) + 1;
    const size_t cells = slots * rows * columns;
    if (cells * sizeof(CellBuild) > MaxCellBuildBytes) return false;
    layerCount = layers;
    layerBuildLists.resize(slots);
    cellBuildLists.resize(cells);
    layersSet = true;
    return true;
}

int MWFastFindGrid::GetCellIndex(const VCGeoPoint2D& point, uint16_t layer) const
{
    if (!layersSet || layer > layerCount) return -1;
    if (!(point.x >= 0.0f && point.y >= 0.0f && point.x < static_cast<float>(columns * CellSize) &&
          point.y < static_cast<float>(rows * CellSize)))
        return -1;
    const int cx = CellCoordinate(point.x);
    const int cy = CellCoordinate(point.y);
    return (layer * rows + cy) * columns + cx;
}

bool MWFastFindGrid::CanRegister(uint16_t layer) const
{
    return layersSet && !compacted && layer <= layerCount;
}

MWFastFindGrid::CellRange MWFastFindGrid::CellsOfBox(const VCGeoBoundingBox2D& box) const
{
    return CellRange{
        ClampCell(CellCoordinate(box.min.x), columns), ClampCell(CellCoordinate(box.min.y), rows),
        ClampCell(CellCoordinate(box.max.x), columns), ClampCell(CellCoordinate(box.max.y), rows)};
}

VCGeoBoundingBox2D MWFastFindGrid::CellBox(int cx, int cy)
{
    // One unit wider than the cell: objects on a border belong to both neighbours.
    return VCGeoBoundingBox2D(static_cast<float>(cx * CellSize), static_cast<float>(cy * CellSize),
                              static_cast<float>(cx * CellSize + CellSize),
                              static_cast<float>(cy * CellSize + CellSize));
}

size_t MWFastFindGrid::BuildIndex(uint16_t layer, int cx, int cy) const
{
    return (static_cast<size_t>(layer) * rows + static_cast<size_t>(cy)) * columns +
           static_cast<size_t>(cx);
}

template <typename T>
bool MWFastFindGrid::Append(T* object, uint16_t layer, bool layerList,
                            std::vector<T*> LayerBuild::*layerMember,
                            std::vector<T*> CellBuild::*cellMember,
                            const std::vector<size_t>& cells)
{
    std::vector<T*>& own = layerBuildLists[layer].*layerMember;
    // Refuse before appending anything, so that a refused object is in no list at all.
    if (layerList && own.size() >= MaxListEntries) return false;
    for (size_t cell : cells)
        if ((cellBuildLists[cell].*cellMember).size() >= MaxListEntries) return false;
    if (layerList) own.push_back(object);
    for (size_t cell : cells) (cellBuildLists[cell].*cellMember).push_back(object);
    return true;
}

template <typename Test>
std::vector<size_t> MWFastFindGrid::CellsMeeting(const VCGeoBoundingBox2D& box, uint16_t layer,
                                                 Test test) const
{
    std::vector<size_t> cells;
    if (!box.IsValid()) return cells;
    const CellRange range = CellsOfBox(box);
    for (int cy = range.minY; cy <= range.maxY; ++cy)
        for (int cx = range.minX; cx <= range.maxX; ++cx)
            if (test(CellBox(cx, cy))) cells.push_back(BuildIndex(layer, cx, cy));
    return cells;
}

bool MWFastFindGrid::RegisterPoint(MWPoint* point, uint16_t layer, bool layerList)
{
    if (point == nullptr || !CanRegister(layer)) return false;
    const int cx = ClampCell(CellCoordinate(point->x), columns);
    const int cy = ClampCell(CellCoordinate(point->y), rows);
    return Append(point, layer, layerList, &LayerBuild::points, &CellBuild::points,
                  {BuildIndex(layer, cx, cy)});
}

bool MWFastFindGrid::RegisterLine(MWLine* line, uint16_t layer, bool layerList)
{
    if (line == nullptr || !CanRegister(layer)) return false;
    const VCGeoSegment2D& segment = *line;
    const auto cells =
        CellsMeeting(VCGeoBoundingBox2D(segment), layer,
                     [&](const VCGeoBoundingBox2D& cell) { return segment.IntersectsBox(cell); });
    return Append(line, layer, layerList, &LayerBuild::lines, &CellBuild::lines, cells);
}

bool MWFastFindGrid::RegisterSector(MWSector* sector, uint16_t layer, bool layerList)
{
    if (sector == nullptr || !CanRegister(layer)) return false;
    const bool placed = sector->GetPointCount() > 0;
    std::vector<size_t> cells;
    if (placed)
        cells = CellsMeeting(sector->box, layer, [&](const VCGeoBoundingBox2D& cell) {
            return sector->IntersectsBox(cell);
        });
    if (placed &&
        !Append(sector, layer, layerList, &LayerBuild::sectors, &CellBuild::sectors, cells))
        return false;
    if (sectorTable.size() <= sector->id) sectorTable.resize(sector->id + 1u, nullptr);
    sectorTable[sector->id] = sector;
    return true;
}

bool MWFastFindGrid::RegisterSightObstacle(MWSightObstacle* obstacle, uint16_t /*layer*/,
                                           bool layerList)
{
    if (obstacle == nullptr || !CanRegister(0)) return false;
    const auto cells = CellsMeeting(obstacle->groundBox, 0, [&](const VCGeoBoundingBox2D& cell) {
        return obstacle->outline.IntersectsBox(cell);
    });
    return Append(obstacle, 0, layerList, &LayerBuild::obstacles, &CellBuild::obstacles, cells);
}

bool MWFastFindGrid::RegisterMask(MWMask* mask, uint16_t layer, bool layerList)
{
    if (mask == nullptr || !CanRegister(layer)) return false;
    const auto cells =
        CellsMeeting(mask->box, layer, [](const VCGeoBoundingBox2D&) { return true; });
    return Append(mask, layer, layerList, &LayerBuild::masks, &CellBuild::masks, cells);
}

bool MWFastFindGrid::MakeGroundObstacle()
{
    if (!sightObstacleTable.empty() || groundObstacle != nullptr) return false;
    auto* ground = new MWSightObstacle(MWSightObstacle::FlagHasArea);
    ground->layer = 0;
    ground->areaId = 0;
    // The plane z = 0 under the whole level.
    const MWVector3D a(0.0f, 0.0f, 0.0f);
    const MWVector3D b(10.0f, 0.0f, 0.0f);
    const MWVector3D c(0.0f, 10.0f, 0.0f);
    ground->topTriangle.SetVertices(a, b, c);
    ground->topTriangle.ComputePlane();
    ground->bottomTriangle.SetVertices(a, b, c);
    ground->bottomTriangle.ComputePlane();
    ground->groundBox = VCGeoBoundingBox2D(0.0f, 0.0f, 2000.0f, 2000.0f);
    ground->drawnTopBox = ground->groundBox;
    groundObstacle = ground;
    sightObstacleTable.push_back(ground);
    return true;
}

bool MWFastFindGrid::AddSectorEdgeLines(MWSector* sector, uint16_t layer, bool layerList)
{
    if (sector == nullptr || !CanRegister(layer)) return false;
    bool ok = true;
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
        points.AddTail(MakeRepulsivePoint(at, incoming, outgoing));
    });
}

MWSightObstacle* MWFastFindGrid::GetBuildObstacle(uint16_t index) const
{
    if (layerBuildLists.empty()) return nullptr;
    const auto& obstacles = layerBuildLists[0].obstacles;
    return index < obstacles.size() ? obstacles[index] : nullptr;
}

const GridLayer* MWFastFindGrid::GetLayer(uint16_t layer) const
{
    return layer < layerTable.size() ? &layerTable[layer] : nullptr;
}

const GridCell* MWFastFindGrid::GetCell(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < cellTable.size() ? &cellTable[index]
                                                                       : nullptr;
}

bool MWFastFindGrid::CompactTables()
{
    if (!layersSet || compacted) return false;
    cellTable.resize(cellBuildLists.size());
    for (size_t i = 0; i < cellBuildLists.size(); ++i) {
        CellBuild& build = cellBuildLists[i];
        GridCell& cell = cellTable[i];
        MoveInto(cell.points, build.points);
        MoveInto(cell.lines, build.lines);
        MoveInto(cell.sectors, build.sectors);
        MoveInto(cell.obstacles, build.obstacles);
        MoveInto(cell.masks, build.masks);
    }
    layerTable.resize(layerBuildLists.size());
    for (size_t i = 0; i < layerBuildLists.size(); ++i) {
        LayerBuild& build = layerBuildLists[i];
        GridLayer& layer = layerTable[i];
        MoveInto(layer.points, build.points);
        MoveInto(layer.lines, build.lines);
        MoveInto(layer.sectors, build.sectors);
        MoveInto(layer.obstacles, build.obstacles);
        MoveInto(layer.masks, build.masks);
        MoveInto(layer.patches, build.patches);
    }
    compacted = true;
    static std::atomic<uint32_t> gCompactionCount{0};
    compactSerial = ++gCompactionCount;
    BuildSectorOccupancy();
    return true;
}

void MWFastFindGrid::DisableSightObstacle(uint16_t index, uint32_t updates)
{
    if (layerTable.empty()) return;
    MWSightObstacle* obstacle = index >= 1 ? layerTable[0].obstacles.Get(index - 1) : nullptr;
    if (obstacle == nullptr) return;
    obstacle->enabled = 0;
    obstaclesChanged = 1;
    const int32_t count = static_cast<int32_t>(disabledObstacles.GetCount());
    for (int32_t i = 0; i < count; ++i) {
        DisabledObstacle* entry = disabledObstacles.GetAt(i);
        if (entry->obstacle == obstacle) {
            entry->countdown = updates;
            return;
        }
    }
    disabledObstacles.AddTail(DisabledObstacle{updates, obstacle});
}

bool MWFastFindGrid::UpdateDisabledObstacles()
{
    bool result = obstaclesChanged != 0;
    obstaclesChanged = 0;
    int32_t i = 0;
    while (i < static_cast<int32_t>(disabledObstacles.GetCount())) {
        DisabledObstacle* entry = disabledObstacles.GetAt(i);
        if (entry->countdown > 0) {
            --entry->countdown;
            ++i;
            continue;
        }
        entry->obstacle->enabled = 1;
        disabledObstacles.RemoveAt(i);
        result = true;
    }
    return result;
}

void MWFastFindGrid::PlacePointOnSurface(MWVector3D& out, const MWLocation& location) const
{
    float z = 0.0f;
    // Only a motion area (and its kinds) lists the obstacles standing on it.
    auto* area = dynamic_cast<MWSectorMotionArea*>(location.area);
    if (area != nullptr && (area->kindBits & MWSector::KindRepulsiveEdges) != 0) {
        if (const MWSightObstacle* obstacle = area->FindObstacleAt(location.GetPoint())) {
            const MWTriangle3D& top = obstacle->topTriangle;
            const float divisor = 1.0f - top.b;
            // A plane rising one to one with y is seen edge on: no point of it is drawn apart.
            if (divisor != 0.0f) z = (top.a * location.x + top.b * location.y + top.c) / divisor;
        }
    }
    out = MWVector3D(location.x, location.y + z, z);
}

bool MWFastFindGrid::GetHeightSlope(const MWVector3D& p, const MWVector3D& q, float& slope,
                                    float& intercept)
{
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
    const float dz = q.z - p.z;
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

void MWFastFindGrid::InsertOpenConnection(MWConnection* connection)
{
    if (openList.IsEmpty()) {
        openList.AddTail(connection);
        return;
    }
    const float key = connection->total;
    const int32_t count = static_cast<int32_t>(openList.GetCount());
    int32_t at = 0;
    while (at < count) {
        MWConnection* entry = *openList.GetAt(at);
        if (at > 0 && entry == connection) return;
        if (!(key > entry->total)) break;
        ++at;
    }
    if (at < count)
        openList.InsertAt(connection, at);
    else
        openList.AddTail(connection);
}

void MWFastFindGrid::ResetConnectionSearch()
{
    openList.RemoveAll();
    for (MWConnection* connection : connectionTable) {
        if (connection == nullptr) continue;
        connection->reached = 0;
        connection->predecessor = nullptr;
    }
}

bool MWFastFindGrid::SerializeSectorRef(VCFile& file, MWSector*& sector)
{
    uint16_t value = 0;
    if (!file.IsReading()) {
        value = sector != nullptr ? sector->id : NoReference;
        if (sector != nullptr && sector->id >= sectorTable.size())
            ReportMessage(0, kSourcePath, __LINE__, kUnknownSector);
        return TransferReference(file, value);
    }
    if (!TransferReference(file, value)) return false;
    sector = nullptr;
    if (value == NoReference) return true;
    if (value >= sectorTable.size()) {
        ReportMessage(0, kSourcePath, __LINE__, kUnknownSector);
        return false;
    }
    sector = sectorTable[value];
    return sector != nullptr;
}

bool MWFastFindGrid::SerializeDoorRef(VCFile& file, MWConnection*& connection)
{
    return SerializeTableRef(file, connectionTable, connection);
}

bool MWFastFindGrid::SerializePatchRef(VCFile& file, MWPatch*& patch)
{
    return SerializeTableRef(file, patchTable, patch);
}

bool MWFastFindGrid::SerializeSightObstacleRef(VCFile& file, MWSightObstacle*& obstacle)
{
    return SerializeTableRef(file, sightObstacleTable, obstacle);
}

bool MWFastFindGrid::SerializeObstacleNumberRef(VCFile& file, MWSightObstacle*& obstacle)
{
    static const GridItemList<MWSightObstacle> none;
    const GridItemList<MWSightObstacle>& list = layerTable.empty() ? none : layerTable[0].obstacles;
    uint16_t value = 0;
    if (!file.IsReading()) {
        value = NoReference;
        // An obstacle's number is its 1-based place in layer 0's list; one that is not there
        // (a carried obstacle, a foreign pointer) is written as none.
        if (obstacle != nullptr && obstacle->number >= 1 && obstacle->number <= list.count &&
            list.Get(static_cast<uint16_t>(obstacle->number - 1)) == obstacle)
            value = static_cast<uint16_t>(obstacle->number - 1);
        return TransferReference(file, value);
    }
    if (!TransferReference(file, value)) return false;
    obstacle = nullptr;
    if (value == NoReference) return true;
    obstacle = list.Get(value);
    return obstacle != nullptr;
}

// ---------------------------------------------------------------------------------------------
// The grid's part of a save

namespace {

constexpr uint16_t kSaveMarker = 0x7777;
// Versions of the save format that change this section.
constexpr uint32_t kPatchListOrderVersion = 295;
constexpr uint32_t kDisabledListVersion = 291;
constexpr uint32_t kNoDoorSectorsFirst = 256;
constexpr uint32_t kNoDoorSectorsLast = 264;

bool SaveMarker(VCFile& file)
{
    uint16_t marker = kSaveMarker;
    if (file.Serialize(&marker, 2) != VCFILE_NO_ERROR) {
        ReportMessage(0, kSourcePath, __LINE__, kGeoSerializeFailed, file.GetErrorText().c_str());
        return false;
    }
    if (marker == kSaveMarker) return true;
    // Reading on from a shifted place would load a damaged world.
    ReportMessage(0, kSourcePath, __LINE__, "Read error: File has shifted.");
    return false;
}

template <typename T>
bool SaveField(VCFile& file, T& value)
{
    T staged = value;
    if (file.Serialize(&staged, sizeof(T)) != VCFILE_NO_ERROR) {
        ReportMessage(0, kSourcePath, __LINE__, kGeoSerializeFailed, file.GetErrorText().c_str());
        return false;
    }
    value = staged;
    return true;
}

} // namespace

bool MWFastFindGrid::Serialize(VCFile& file)
{
    const bool reading = file.IsReading();
    const uint32_t version = file.version;
    if (!SaveMarker(file)) return false;

    if (reading)
        for (GridLayer& layer : layerTable)
            for (uint16_t i = layer.patches.count; i-- > 0;) layer.patches.Get(i)->Restore();
    const bool listOrder = version >= kPatchListOrderVersion;
    for (GridLayer& layer : layerTable) {
        const uint16_t n = layer.patches.count;
        for (uint16_t k = 0; k < n; ++k) {
            MWPatch* patch = layer.patches.Get(listOrder ? k : static_cast<uint16_t>(n - 1 - k));
            if (!patch->Serialize(file)) return false;
        }
    }

    if (!SaveMarker(file)) return false;
    for (MWConnection* connection : connectionTable)
        if (connection != nullptr && !connection->Serialize(file)) return false;

    if (!SaveMarker(file)) return false;
    for (MWObjectScript* object : scriptObjectTable) {
        if (object == nullptr || object->objectKind != MWObjectScript::ObjectSector) continue;
        auto* zone = dynamic_cast<MWSectorScript*>(object);
        if (zone != nullptr && !zone->Serialize(file)) return false;
    }

    if (!SaveMarker(file)) return false;
    const bool doorSectors = version < kNoDoorSectorsFirst || version > kNoDoorSectorsLast;
    for (MWSector* sector : sectorTable) {
        if (sector == nullptr) continue;
        bool ok = true;
        if ((sector->kindBits & MWSector::KindDoor) != 0) {
            if (doorSectors)
                if (auto* door = dynamic_cast<MWSectorDoor*>(sector)) ok = door->Serialize(file);
        } else if ((sector->kindBits & MWSector::KindBuilding) != 0) {
            if (auto* building = dynamic_cast<MWSectorBuilding*>(sector))
                ok = building->Serialize(file);
        } else if ((sector->kindBits & MWSector::KindRailroad) != 0) {
            if (auto* railroad = dynamic_cast<MWSectorRailroad*>(sector))
                ok = railroad->Serialize(file);
        } else if ((sector->kindBits & MWSector::KindLift) != 0) {
            if (auto* lift = dynamic_cast<MWSectorLift*>(sector)) ok = lift->Serialize(file);
        }
        if (!ok) return false;
    }

    if (version >= kDisabledListVersion) {
        uint8_t changed = obstaclesChanged;
        uint16_t count = static_cast<uint16_t>(disabledObstacles.GetCount());
        if (!SaveField(file, changed)) return false;
        if (reading) {
            obstaclesChanged = 1;
            for (uint32_t i = 0; i < disabledObstacles.GetCount(); ++i)
                disabledObstacles.GetAt(static_cast<int32_t>(i))->obstacle->enabled = 1;
            disabledObstacles.RemoveAll();
        }
        if (!SaveField(file, count)) return false;
        // Each entry is 6 bytes, and the marker follows.
        const uint32_t at = file.Tell();
        if (reading && uint64_t(count) * 6 + 2 > (file.GetSize() > at ? file.GetSize() - at : 0)) {
            ReportMessage(0, kSourcePath, __LINE__, kGeoSerializeFailed, "count past the end");
            return false;
        }
        for (uint16_t i = 0; i < count; ++i) {
            DisabledObstacle entry;
            if (!reading) entry = *disabledObstacles.GetAt(i);
            if (!SerializeObstacleNumberRef(file, entry.obstacle) ||
                !SaveField(file, entry.countdown))
                return false;
            if (!reading) continue;
            // An entry without its obstacle would be switched back on through a null pointer.
            if (entry.obstacle == nullptr) {
                ReportMessage(0, kSourcePath, __LINE__, kGeoSerializeFailed, "no obstacle");
                return false;
            }
            entry.obstacle->enabled = 0;
            disabledObstacles.AddTail(entry);
        }
    }
    return SaveMarker(file);
}

// ---------------------------------------------------------------------------------------------
// Geometry hunk readers, sector lookups and gathers.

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

template <typename T>
bool Passes(const T& item, uint32_t mask)
{
    return IsEnabled(item) && (KindOf(item) & mask) == mask;
}

// The candidates of one gather, in the order met, appended to the caller's list at the end:
// each once, and none the list held on entry. Kept apart from the list so that the exact test
// runs once per candidate and the once-only check does not walk the list per item.
} // namespace

template <typename T>
class MWFastFindGrid::GatherResult {
public:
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
    template <typename U>
    void AppendTo(CursorList<U*>& list)
    {
        if (items.empty()) return;
        std::vector<const void*> held;
        const int32_t existing = static_cast<int32_t>(list.GetCount());
        held.reserve(static_cast<size_t>(existing) + items.size());
        for (int32_t i = 0; i < existing; ++i) held.push_back(*list.GetAt(i));
        std::sort(held.begin(), held.end());
        // A candidate met twice is appended at its first place only.
        std::vector<const void*> appended;
        for (T* item : items) {
            const void* key = static_cast<U*>(item);
            if (std::binary_search(held.begin(), held.end(), key)) continue;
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

bool SectorContains(const MWSector& sector, const VCGeoPoint2D& point)
{
    return sector.box.Contains(point) && sector.Contains(point);
}

// The kinds that the first pass of a layer's sector test answers before any walkable area: a
// patch, a lift, a door and (our choice) a lift landing, which stands for its lift.
constexpr uint32_t kPriorityKinds =
    MWSector::KindPatch | MWSector::KindLift | MWSector::KindDoor | MWSector::KindLiftLanding;

} // namespace

MWSector* MWFastFindGrid::GetSector(uint16_t id) const
{
    return id < sectorTable.size() ? sectorTable[id] : nullptr;
}

void MWFastFindGrid::SetWorldLists(const std::vector<MWElementMobile*>* mobiles,
                                   const std::vector<MWElementActor*>* actors)
{
    worldMobiles = mobiles;
    worldActors = actors;
}

void MWFastFindGrid::BuildSectorOccupancy()
{
    const size_t plane = static_cast<size_t>(columns) * rows;
    sectorOccupancy.assign(plane, 0);
    for (size_t i = 0; i < cellTable.size(); ++i)
        if (cellTable[i].sectors.count != 0)
            sectorOccupancy[i % plane] |=
                static_cast<uint8_t>(1u << std::min<size_t>(i / plane, 7));
}

int32_t MWFastFindGrid::LayerAnswer(const VCGeoPoint2D& point, int plane, uint16_t layer,
                                    MWSector*& sector) const
{
    if (plane < 0 || layer > layerCount || static_cast<size_t>(plane) >= sectorOccupancy.size())
        return kNothing;
    if ((sectorOccupancy[static_cast<size_t>(plane)] & (1u << std::min<int>(layer, 7))) == 0)
        return kNothing;
    const GridCell& cell =
        cellTable[static_cast<size_t>(layer) * sectorOccupancy.size() + static_cast<size_t>(plane)];
    // One pass does the work of two: a patch, lift, door or landing holding the point answers at
    // once wherever it stands in the list; of the others, the walkable areas before the first
    // blocking sector count, the last of them answering.
    bool any = false;
    bool blocked = false;
    int32_t answer = kNothing;
    for (MWSector* candidate : cell.sectors) {
        if (!Passes(*candidate, MWSector::KindMotionHunk)) continue;
        any = true;
        if (!SectorContains(*candidate, point)) continue;
        if ((candidate->kindBits & kPriorityKinds) != 0) {
            sector = candidate;
            return candidate->id;
        }
        if (blocked) continue;
        if ((candidate->kindBits & MWSector::KindWalkable) == 0) {
            blocked = true;
            continue;
        }
        sector = candidate;
        answer = candidate->id;
    }
    if (!any) return kNothing;
    return blocked ? kBlocked : answer;
}

int32_t MWFastFindGrid::FindSectorOnLayer(const VCGeoPoint2D& point, uint16_t layer,
                                          MWSector*& sector) const
{
    return LayerAnswer(point, GetCellIndex(point, 0), layer, sector);
}

int32_t MWFastFindGrid::ApplyParentRule(int32_t answer, MWSector*& sector, int16_t& layer) const
{
    if (answer < 0 || sector == nullptr || (sector->kindBits & MWSector::KindLiftLanding) == 0)
        return answer;
    const auto* landing = dynamic_cast<const MWSectorAssociated*>(sector);
    if (landing == nullptr || landing->parent == nullptr) return answer;
    sector = landing->parent;
    if ((sector->kindBits & MWSector::KindLift) == 0) return answer;
    layer = static_cast<int16_t>(layerCount - 1);
    return sector->id;
}

int32_t MWFastFindGrid::FindSectorAt(const VCGeoPoint2D& point, MWSector*& sector,
                                     int16_t& layer) const
{
    const int plane = GetCellIndex(point, 0);
    if (plane < 0) {
        layer = -1;
        return kNothing;
    }
    for (int l = static_cast<int>(layerCount) - 1; l >= 0; --l) {
        const int32_t answer = LayerAnswer(point, plane, static_cast<uint16_t>(l), sector);
        if (answer == kNothing) continue;
        layer = static_cast<int16_t>(l);
        return ApplyParentRule(answer, sector, layer);
    }
    layer = -1;
    return kBlocked;
}

int32_t MWFastFindGrid::FindWalkableSectorAt(const VCGeoPoint2D& point, MWSector*& sector,
                                             int16_t& layer) const
{
    const int plane = GetCellIndex(point, 0);
    if (plane < 0) return kNothing;
    constexpr uint32_t kArea = MWSector::KindWalkable | MWSector::KindRepulsiveEdges;
    for (int l = static_cast<int>(layerCount) - 1; l >= 0; --l) {
        const int32_t answer = LayerAnswer(point, plane, static_cast<uint16_t>(l), sector);
        if (answer < 0) continue;
        if ((sector->kindBits & kArea) == kArea) {
            layer = static_cast<int16_t>(l);
            return answer;
        }
        if ((sector->kindBits & MWSector::KindLiftLanding) != 0) {
            int16_t found = static_cast<int16_t>(l);
            MWSector* parent = sector;
            const int32_t lift = ApplyParentRule(answer, parent, found);
            if (parent != sector && (parent->kindBits & MWSector::KindLift) != 0) {
                sector = parent;
                layer = found;
                return lift;
            }
        }
    }
    return kBlocked;
}

int32_t MWFastFindGrid::FindSectorAtBelow(const VCGeoPoint2D& point, MWSector*& sector,
                                          int16_t& layer) const
{
    const int plane = GetCellIndex(point, 0);
    if (plane < 0) return kNothing;
    int32_t remembered = kNothing;
    for (int l = static_cast<int>(layerCount) - 1; l >= 0; --l) {
        const int32_t answer = LayerAnswer(point, plane, static_cast<uint16_t>(l), sector);
        if (answer == kNothing) continue;
        layer = static_cast<int16_t>(l);
        if (remembered == kNothing) {
            remembered = answer;
            continue;
        }
        return ApplyParentRule(answer, sector, layer);
    }
    return remembered;
}

int32_t MWFastFindGrid::FindSectorNear(const VCGeoPoint2D& point, MWSector*& sector,
                                       int16_t& layer) const
{
    if (layer < 0 || layer > static_cast<int>(layerCount) || GetCellIndex(point, 0) < 0)
        return kNothing;
    const uint16_t given = static_cast<uint16_t>(layer);
    const int32_t answer = FindSectorOnLayer(point, given, sector);
    if (answer == 0) return answer;
    if (answer != kBlocked) return ApplyParentRule(answer, sector, layer);
    auto tryLayer = [&](int l, int32_t& result) {
        const int32_t tried = FindSectorOnLayer(point, static_cast<uint16_t>(l), sector);
        if (tried == kBlocked) return false;
        layer = static_cast<int16_t>(l);
        result = ApplyParentRule(tried, sector, layer);
        return true;
    };
    int32_t result = kBlocked;
    // The top layer holds the lifts and buildings: never a place to step aside to.
    for (int l = given + 1; l <= static_cast<int>(layerCount) - 2; ++l)
        if (tryLayer(l, result)) return result;
    for (int l = static_cast<int>(given) - 1; l >= 0; --l)
        if (tryLayer(l, result)) return result;
    return kBlocked;
}

// ---- gathers

bool MWFastFindGrid::CellRangeOf(const VCGeoBoundingBox2D& box, uint16_t layer,
                                 CellRange& range) const
{
    if (!compacted || layer > layerCount || !box.IsValid()) return false;
    range = CellsOfBox(box);
    return range.minX <= range.maxX && range.minY <= range.maxY;
}

template <typename T>
void MWFastFindGrid::CollectBox(GatherResult<T>& result, GridItemList<T> GridCell::*member,
                                uint16_t layer, const VCGeoBoundingBox2D& box, uint32_t mask) const
{
    CellRange range;
    if (!CellRangeOf(box, layer, range)) return;
    for (int cy = range.minY; cy <= range.maxY; ++cy)
        for (int cx = range.minX; cx <= range.maxX; ++cx)
            result.AddAll(cellTable[BuildIndex(layer, cx, cy)].*member, mask);
}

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
                result.AddAll(cellTable[BuildIndex(layer, cx, cy)].*member, mask);
}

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

void MWFastFindGrid::GatherPointsInBox(CursorList<MWPoint*>& list, uint16_t layer,
                                       const VCGeoBoundingBox2D& box, uint32_t mask) const
{
    GatherResult<MWPoint> result;
    CollectBox(result, &GridCell::points, layer, box, mask);
    if ((mask & MWLine::KindRepulsive) != 0)
        ForEachMobile(layer, [&](const MWElementMobile& mobile) {
            if (!mobile.boundingBox.IsValid() || !mobile.boundingBox.Intersects(box)) return;
            const int32_t n = static_cast<int32_t>(mobile.points.GetCount());
            auto& points = const_cast<CursorList<MWRepulsivePoint*>&>(mobile.points);
            for (int32_t i = 0; i < n; ++i) {
                MWRepulsivePoint* point = *points.GetAt(i);
                if (box.Contains(*point)) result.Add(point);
            }
        });
    result.AppendTo(list);
}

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
    if ((mask & (MWSightObstacle::FlagStopsShots | MWSightObstacle::FlagStopsSight)) != 0)
        CollectMobileObstacles(result, layer, [&](const VCGeoBoundingBox2D& bounds) {
            return bounds.Intersects(box);
        });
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
    if ((mask & (MWSightObstacle::FlagStopsShots | MWSightObstacle::FlagStopsSight)) != 0)
        CollectMobileObstacles(result, layer, [&](const VCGeoBoundingBox2D& bounds) {
            return SegmentMeetsBox(segment, bounds);
        });
    result.Filter([&](const MWSightObstacle* obstacle) {
        return obstacle->groundBox.IsValid() && SegmentMeetsBox(segment, obstacle->groundBox);
    });
    result.AppendTo(list);
}

void MWFastFindGrid::GatherMasksInBox(CursorList<MWMask*>& list, uint16_t layer,
                                      const VCGeoBoundingBox2D& box) const
{
    GatherResult<MWMask> result;
    CollectBox(result, &GridCell::masks, layer, box, MWMask::FlagBox);
    result.Filter([&](const MWMask* mask) { return mask->box.Intersects(box); });
    result.AppendTo(list);
}

void MWFastFindGrid::GatherMasksCoveringFoot(CursorList<MWMask*>& list, uint16_t layer,
                                             const VCGeoBoundingBox2D& box,
                                             const VCGeoPoint2D& foot) const
{
    GatherResult<MWMask> result;
    CollectBox(result, &GridCell::masks, layer, box, MWMask::FlagFootProfile);
    result.Filter([&](const MWMask* mask) {
        return mask->box.Intersects(box) && mask->IsBehindFootProfile(foot);
    });
    result.AppendTo(list);
}

void MWFastFindGrid::GatherMasksCoveringPoint(CursorList<MWMask*>& list, uint16_t layer,
                                              const VCGeoBoundingBox2D& box,
                                              const MWVector3D& point) const
{
    GatherResult<MWMask> result;
    CollectBox(result, &GridCell::masks, layer, box, MWMask::FlagPointProfile);
    result.Filter(
        [&](const MWMask* mask) { return mask->box.Intersects(box) && mask->HidesPoint(point); });
    result.AppendTo(list);
}

template <typename Visit>
void MWFastFindGrid::ForEachMobile(uint16_t layer, Visit visit) const
{
    if (worldMobiles == nullptr) return;
    for (const MWElementMobile* mobile : *worldMobiles)
        if (mobile != nullptr && mobile->sprite->layer == layer) visit(*mobile);
}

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

bool MWFastFindGrid::GatherMobilePartsInBox(CursorList<MWElementMobile*>& mobiles,
                                            CursorList<MWPoint*>& points,
                                            CursorList<MWLine*>& lines, uint16_t layer,
                                            const VCGeoBoundingBox2D& box) const
{
    bool appended = false;
    if (worldMobiles == nullptr) return false;
    for (MWElementMobile* mobile : *worldMobiles) {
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
        if (taken) {
            mobiles.AddTail(mobile);
            appended = true;
        }
    }
    return appended;
}

void MWFastFindGrid::RegisterActorsInScriptSectors()
{
    if (worldActors == nullptr) return;
    for (MWElementActor* actor : *worldActors) {
        if (actor == nullptr) continue;
        const VCGeoPoint2D at = actor->sprite->groundPoint;
        const uint16_t layer = actor->sprite->layer;
        if (!levelBox.IsValid() || !levelBox.Contains(at)) continue;
        CursorList<MWSector*> zones;
        GatherCellSectors(zones, GetCellIndex(at, layer), MWSector::KindScript);
        const int32_t n = static_cast<int32_t>(zones.GetCount());
        for (int32_t i = 0; i < n; ++i) {
            auto* zone = dynamic_cast<MWSectorScript*>(*zones.GetAt(i));
            if (zone != nullptr && zone->Contains(at)) zone->actorsInside.AddTail(actor);
        }
    }
}

// ---- geometry hunk readers

namespace {

// Names of the hunks in the version report, and their versions.
constexpr uint32_t kMotionVersion = 1;
constexpr uint32_t kBuildingVersion = 4;
constexpr uint32_t kJumpVersion = 1;
constexpr uint32_t kLiftVersion = 2;
constexpr uint32_t kMaskVersion = 4;
constexpr uint32_t kMaterialVersion = 4;
constexpr uint32_t kSightVersion = 6;
constexpr uint32_t kScriptVersion = 1;
constexpr uint32_t kTacticalVersion = 2;
constexpr const char* kVersionFailed =
    "Version Check Failed on %s (file version %u, expected version %u).";
// The material code that makes a shadow zone.
constexpr uint8_t kShadowMaterial = 8;
// Record sizes the readers check before they make anything.
constexpr uint32_t kJumpVertexBytes = 10;
constexpr uint32_t kSegmentBytes = 8;
// The smallest door and lift records: a polygon of no point, no door picture.
constexpr uint32_t kConnectionBytes = 40;
constexpr uint32_t kLiftBytes = 37;
// Tactical record types.
enum TacticalType : uint8_t {
    kRally = 0,
    kSurround = 1,
    kCover = 2,
    kAmbush = 3,
    kSiesta = 4,
    kHotCorner = 5,
    kSeek = 6,
    kParking = 7,
};
constexpr uint16_t kCornerPoints = 3;
// Script object record types; any other value begins a zone's polygon.
constexpr uint16_t kScriptPointType = 1;
constexpr uint16_t kScriptLineType = 2;
constexpr uint32_t kScriptLineBytes = 13;

} // namespace

// One reader's own fields (version, counts): read through one record reader, so that the
// count of the hunk's own bytes comes with them, and added to the record readers' counts.
struct MWFastFindGrid::HunkReading {
    explicit HunkReading(VCFile& file) : file(file), reader(file) {}

    template <typename T>
    bool Read(T& value)
    {
        return reader.Read(value);
    }
    bool ReadVersion(uint32_t expected, const char* name)
    {
        if (!reader.Read(file.version)) return false;
        if (name != nullptr && file.version != expected)
            ReportMessage(0, kSourcePath, __LINE__, kVersionFailed, name, file.version, expected);
        return true;
    }
    // Adds a record reader's answer; false for a failed record.
    bool Count(uint32_t recordBytes)
    {
        if (recordBytes == kHunkFailed) return false;
        records += recordBytes;
        return true;
    }
    // A count of records, each at least `minimum` bytes, that the payload can hold.
    bool Fits(uint32_t count, uint32_t minimum) const
    {
        return uint64_t{count} * minimum <= MWRecordReader::BytesLeft(file);
    }
    uint32_t Total() const { return reader.Consumed() + records; }

    VCFile& file;
    MWRecordReader reader;
    uint32_t records = 0;
};

bool MWFastFindGrid::IsFreshSectorId(const MWSector& sector) const
{
    if (MWSector::IdsExhausted() || sector.id == NoReference) return false;
    return sector.id >= sectorTable.size() || sectorTable[sector.id] == nullptr;
}

bool MWFastFindGrid::AdoptSector(MWSector* sector, uint16_t layer)
{
    if (!IsFreshSectorId(*sector) || !RegisterSector(sector, layer, true)) {
        delete sector;
        return false;
    }
    return true;
}

bool MWFastFindGrid::AdoptSectorOnLayers(MWSector* sector, uint16_t first, uint16_t second)
{
    return AdoptSector(sector, first) && RegisterSector(sector, second, true);
}

bool MWFastFindGrid::KeepSector(MWSector* sector)
{
    if (!IsFreshSectorId(*sector)) {
        delete sector;
        return false;
    }
    if (sectorTable.size() <= sector->id) sectorTable.resize(sector->id + 1u, nullptr);
    sectorTable[sector->id] = sector;
    return true;
}

bool MWFastFindGrid::ReadPolygonRecord(MWSector& sector, HunkReading& reading)
{
    uint32_t bytes = 0;
    return ReadWholePolygon(sector, reading.file, bytes) && reading.Count(bytes);
}

uint32_t MWFastFindGrid::LoadMotionHunk(VCFile& file, MWPathFinder* pathFinder)
{
    HunkReading reading(file);
    uint16_t layers = 0;
    // The size comes from the background; the layers are set once.
    if (layersSet || !reading.ReadVersion(kMotionVersion, "Hunk motion") || !reading.Read(layers) ||
        !SetLayerCount(layers))
        return kHunkFailed;
    for (uint16_t layer = 0; layer < layers; ++layer) {
        std::vector<std::unique_ptr<MWPathFinder::MotionAreaRecord>>* records = nullptr;
        if (pathFinder != nullptr) {
            pathFinder->motionAreas.emplace_back();
            pathFinder->secondAreas.emplace_back();
            records = &pathFinder->motionAreas.back();
        }
        uint16_t unused = 0;
        uint16_t areaCount = 0;
        if (!reading.Read(unused) || !reading.Read(areaCount) || !reading.Fits(areaCount, 4))
            return kHunkFailed;
        const bool lastLayer = layer + 1 == layers;
        for (uint16_t i = 0; i < areaCount; ++i) {
            MWSectorMotionArea* area = lastLayer ? new MWSectorLift() : new MWSectorMotionArea();
            area->kindBits |= MWSector::KindMotionHunk;
            if (!ReadPolygonRecord(*area, reading)) {
                delete area;
                return kHunkFailed;
            }
            if (!AdoptSector(area, layer) || !AddSectorCornerPoints(area, layer) ||
                !AddSectorEdgeLines(area, layer, true))
                return kHunkFailed;
            uint16_t segmentCount = 0;
            if (!reading.Read(segmentCount) || !reading.Fits(segmentCount, kSegmentBytes))
                return kHunkFailed;
            auto record = std::make_unique<MWPathFinder::MotionAreaRecord>();
            record->area = area;
            // The segments come as one run of i16 x1, y1, x2, y2.
            std::vector<uint8_t> raw(size_t{segmentCount} * kSegmentBytes);
            if (!reading.reader.ReadBytes(raw.data(), static_cast<uint32_t>(raw.size())))
                return kHunkFailed;
            auto field = [&](size_t at) {
                return static_cast<float>(static_cast<int16_t>(raw[at] | raw[at + 1] << 8));
            };
            record->segments.reserve(segmentCount);
            for (size_t at = 0; at < raw.size(); at += kSegmentBytes)
                record->segments.emplace_back(VCGeoPoint2D(field(at), field(at + 2)),
                                              VCGeoPoint2D(field(at + 4), field(at + 6)));
            if (records != nullptr) records->push_back(std::move(record));
        }
        uint16_t sectorCount = 0;
        if (!reading.Read(sectorCount) || !reading.Fits(sectorCount, 2)) return kHunkFailed;
        for (uint16_t i = 0; i < sectorCount; ++i) {
            auto* sector = new MWSector(MWSector::KindBlocking);
            if (!ReadPolygonRecord(*sector, reading)) {
                delete sector;
                return kHunkFailed;
            }
            if (!AdoptSector(sector, layer) || !AddSectorCornerPoints(sector, layer) ||
                !AddSectorEdgeLines(sector, layer, true))
                return kHunkFailed;
        }
    }
    return reading.Total();
}

uint32_t MWFastFindGrid::LoadBuildingHunk(VCFile& file)
{
    HunkReading reading(file);
    uint16_t buildingCount = 0;
    if (!reading.ReadVersion(kBuildingVersion, "Hunk buildings") || !reading.Read(buildingCount) ||
        !reading.Fits(buildingCount, 6))
        return kHunkFailed;
    for (uint16_t i = 0; i < buildingCount; ++i) {
        // Buildings live on the last layer: a level without layers has none to put them on.
        if (!layersSet || layerCount == 0) return kHunkFailed;
        auto* building = new MWSectorBuilding();
        // A building has no polygon: it sits in the sector table only, which owns it from here
        // on, whatever its record holds.
        if (!AdoptSector(building, static_cast<uint16_t>(layerCount - 1))) return kHunkFailed;
        buildingTable.push_back(building);
        if (!reading.Count(building->Load(file, *this))) return kHunkFailed;
    }
    uint16_t connectionCount = 0;
    if (!reading.Read(connectionCount) || !reading.Fits(connectionCount, kConnectionBytes))
        return kHunkFailed;
    for (uint16_t i = 0; i < connectionCount; ++i) {
        auto* connection = new MWConnection();
        connectionTable.push_back(connection);
        if (!reading.Count(connection->Load(file, *this, nullptr))) return kHunkFailed;
        if (connection->kind != MWConnection::KindDefault &&
            connection->kind != MWConnection::KindGate)
            ReportMessage(0, kSourcePath, __LINE__,
                          "VERBOTEN : Non-building & non-lift doors must be of type DEFAULT or "
                          "GATE (%d,%d) !",
                          static_cast<int>(connection->middlePoint.x),
                          static_cast<int>(connection->middlePoint.y));
    }
    return reading.Total();
}

uint32_t MWFastFindGrid::LoadBondHunk(VCFile& file)
{
    HunkReading reading(file);
    uint16_t count = 0;
    if (!reading.ReadVersion(0, nullptr) || !reading.Read(count) || !reading.Fits(count, 14))
        return kHunkFailed;
    for (uint16_t i = 0; i < count; ++i) {
        auto* line = new MWElevationLine();
        uint16_t layer = 0;
        if (!reading.Count(line->Load(file, *this)) || !reading.Read(layer) ||
            !RegisterLine(line, layer, true)) {
            delete line;
            return kHunkFailed;
        }
    }
    return reading.Total();
}

uint32_t MWFastFindGrid::LoadJumpHunk(VCFile& file)
{
    struct Vertex {
        int16_t x, y, a, h, b;
    };
    HunkReading reading(file);
    uint16_t count = 0;
    if (!reading.ReadVersion(kJumpVersion, "Hunk jump stuff") || !reading.Read(count) ||
        !reading.Fits(count, 22))
        return kHunkFailed;
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t unused = 0;
        uint16_t areaId = 0;
        uint16_t vertexCount = 0;
        if (!reading.Read(unused) || !reading.Read(areaId) || !reading.Read(vertexCount))
            return kHunkFailed;
        MWSector* area = GetSector(areaId);
        // Vertex 0 is in the record even when the count is 0.
        const uint32_t stored = vertexCount == 0 ? 1u : vertexCount;
        if (area == nullptr || !reading.Fits(stored, kJumpVertexBytes)) return kHunkFailed;
        std::vector<Vertex> vertices(stored);
        for (Vertex& v : vertices)
            if (!reading.Read(v.x) || !reading.Read(v.y) || !reading.Read(v.a) ||
                !reading.Read(v.h) || !reading.Read(v.b))
                return kHunkFailed;
        uint16_t layer = 0;
        if (!reading.Read(layer) || !reading.Read(unused)) return kHunkFailed;
        auto* jump = new MWSectorJump();
        if (!ReadPolygonRecord(*jump, reading)) {
            delete jump;
            return kHunkFailed;
        }
        if (!AdoptSector(jump, layer)) return kHunkFailed;
        for (size_t k = 1; k < vertexCount; ++k) {
            const Vertex& p = vertices[k - 1];
            const Vertex& q = vertices[k];
            auto* line = new MWLineJump();
            line->p0 = VCGeoPoint2D(p.x, static_cast<float>(p.y + p.h));
            line->p1 = VCGeoPoint2D(q.x, static_cast<float>(q.y + q.h));
            line->b0 = p.b;
            line->h0 = p.h;
            line->a0 = p.a;
            line->b1 = q.b;
            line->h1 = q.h;
            line->a1 = q.a;
            line->jumpSector = jump;
            line->area = area;
            jump->AddLine(line);
        }
    }
    return reading.Total();
}

uint32_t MWFastFindGrid::LoadLiftHunk(VCFile& file)
{
    HunkReading reading(file);
    uint16_t count = 0;
    if (!reading.ReadVersion(kLiftVersion, "Hunk lifts") || !reading.Read(count) ||
        !reading.Fits(count, 2 + kLiftBytes))
        return kHunkFailed;
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t id = 0;
        if (!reading.Read(id)) return kHunkFailed;
        MWSector* sector = GetSector(id);
        if (sector == nullptr) return kHunkFailed;
        auto* lift = dynamic_cast<MWSectorLift*>(sector);
        if (lift == nullptr || (sector->kindBits & MWSector::KindLift) == 0) {
            // Reading lift data into another kind of sector would overwrite what it is.
            ReportMessage(0, kSourcePath, __LINE__, "Illegal lift sector : %d !\n", id);
            if (!reading.Count(MWSectorLift::SkipRecord(file))) return kHunkFailed;
            continue;
        }
        if (!reading.Count(lift->Load(file, *this))) return kHunkFailed;
    }
    return reading.Total();
}

uint32_t MWFastFindGrid::LoadMaskHunk(VCFile& file)
{
    HunkReading reading(file);
    uint16_t layers = 0;
    if (!reading.ReadVersion(kMaskVersion, "Hunk Mkpo") || !reading.Read(layers) ||
        !reading.Fits(layers, 2))
        return kHunkFailed;
    for (uint16_t layer = 0; layer < layers; ++layer) {
        uint16_t count = 0;
        if (!reading.Read(count) || !reading.Fits(count, 11)) return kHunkFailed;
        if (count > 0 && (!layersSet || layer > layerCount)) return kHunkFailed;
        for (uint16_t i = 0; i < count; ++i) {
            auto* mask = new MWMask();
            const int bytes = mask->LoadFromLevel(file, *this);
            if (bytes == MWMask::LoadFailed || !RegisterMask(mask, layer, true)) {
                delete mask;
                return kHunkFailed;
            }
            reading.Count(static_cast<uint32_t>(bytes));
            // A point-profile mask also hides what stands on the slot above the last layer.
            if ((mask->flags & MWMask::FlagPointProfile) != 0 &&
                !RegisterMask(mask, layerCount, false))
                return kHunkFailed;
        }
    }
    return reading.Total();
}

uint32_t MWFastFindGrid::LoadMaterialHunk(VCFile& file)
{
    HunkReading reading(file);
    uint16_t groupCount = 0;
    if (!reading.ReadVersion(kMaterialVersion, "Hunk material zones") ||
        !reading.Read(groupCount) || !reading.Fits(groupCount, 4))
        return kHunkFailed;
    for (uint16_t g = 0; g < groupCount; ++g) {
        uint16_t obstacleIndex = 0;
        uint16_t zoneCount = 0;
        if (!reading.Read(obstacleIndex) || !reading.Read(zoneCount) || !reading.Fits(zoneCount, 5))
            return kHunkFailed;
        MWSightObstacle* obstacle = nullptr;
        if (obstacleIndex != NoReference) {
            obstacle = GetBuildObstacle(obstacleIndex);
            if (obstacle == nullptr) return kHunkFailed;
        }
        for (uint16_t z = 0; z < zoneCount; ++z) {
            uint8_t material = 0;
            if (!reading.Read(material)) return kHunkFailed;
            if (material == kShadowMaterial) {
                uint16_t layer = 0;
                if (!reading.Read(layer)) return kHunkFailed;
                auto* shadow = new MWSectorShadow();
                shadow->layer = layer;
                if (!ReadPolygonRecord(*shadow, reading)) {
                    delete shadow;
                    return kHunkFailed;
                }
                if (!AdoptSector(shadow, layer)) return kHunkFailed;
                continue;
            }
            auto* zone = new MWSectorMaterial();
            uint32_t unused = 0;
            zone->materialCode = material;
            if (!reading.Read(zone->value1) || !reading.Read(zone->value2) ||
                !reading.Read(zone->value) || !reading.Read(unused) ||
                !ReadPolygonRecord(*zone, reading)) {
                delete zone;
                return kHunkFailed;
            }
            if (obstacle == nullptr) {
                if (!AdoptSector(zone, 0) || !AddSectorEdgeLines(zone, 0, true)) return kHunkFailed;
                continue;
            }
            if ((obstacle->flags & MWSightObstacle::FlagHasArea) == 0) {
                // Only the obstacle knows the zone; the sector table still owns it.
                if (!KeepSector(zone)) return kHunkFailed;
            } else if (!AdoptSector(zone, obstacle->layer) ||
                       !AddSectorEdgeLines(zone, obstacle->layer, true)) {
                return kHunkFailed;
            }
            obstacle->materialZones.AddTail(zone);
        }
    }
    return reading.Total();
}

uint32_t MWFastFindGrid::LoadSightHunk(VCFile& file)
{
    HunkReading reading(file);
    uint16_t count = 0;
    // Obstacles register on layer 0: the layers must exist, and the ground is made once.
    if (!reading.ReadVersion(kSightVersion, "Hunk sight obstacles") || !reading.Read(count) ||
        !CanRegister(0) || !MakeGroundObstacle())
        return kHunkFailed;
    for (uint16_t i = 0; i < count; ++i) {
        auto* obstacle = new MWSightObstacle();
        const int bytes = obstacle->LoadFromLevel(file);
        // Registered first: from then on the layer list owns it, whatever follows.
        if (bytes == MWSightObstacle::LoadFailed || !RegisterSightObstacle(obstacle, 0, true)) {
            delete obstacle;
            return kHunkFailed;
        }
        reading.Count(static_cast<uint32_t>(bytes));
        if ((obstacle->flags & MWSightObstacle::FlagHasArea) == 0) continue;
        MWSector* area = GetSector(obstacle->areaId);
        if (area == nullptr) return kHunkFailed;
        sightObstacleTable.push_back(obstacle);
        constexpr uint32_t kArea = MWSector::KindWalkable | MWSector::KindRepulsiveEdges;
        auto* motionArea = dynamic_cast<MWSectorMotionArea*>(area);
        if ((area->kindBits & kArea) == kArea && motionArea != nullptr)
            motionArea->obstacles.AddTail(obstacle);
        else
            ReportMessage(0, kSourcePath, __LINE__,
                          "Illegal sight obstacle/motion area association !\n");
        MWSectorPlane* top = obstacle->MakeTopSector();
        if (!AdoptSector(top, 0)) return kHunkFailed;
        obstacle->topSector = top;
    }
    return reading.Total();
}

uint32_t MWFastFindGrid::LoadScriptHunk(VCFile& file)
{
    HunkReading reading(file);
    uint16_t count = 0;
    if (!reading.ReadVersion(kScriptVersion, "Hunk script stuff") || !reading.Read(count) ||
        !reading.Fits(count, 2))
        return kHunkFailed;
    scriptObjectTable.assign(count, nullptr);
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t type = 0;
        if (!reading.Read(type)) return kHunkFailed;
        if (type == kScriptPointType) {
            auto* point = new MWPointScript();
            if (!reading.Count(point->Load(file, *this)) ||
                !RegisterPoint(point, point->layer, true)) {
                delete point;
                return kHunkFailed;
            }
            scriptObjectTable[i] = point;
        } else if (type == kScriptLineType) {
            auto* line = new MWLineScript();
            if (line->Load(file) != kScriptLineBytes || !reading.Count(kScriptLineBytes) ||
                !RegisterLine(line, line->layer, true)) {
                delete line;
                return kHunkFailed;
            }
            scriptObjectTable[i] = line;
        } else {
            // A zone has no type word: what was read is its polygon's point count, which the
            // zone reads again. Its two bytes are counted once.
            if (file.Seek(-2, 1) != VCFILE_NO_ERROR) return kHunkFailed;
            auto* zone = new MWSectorScript();
            const uint32_t bytes = zone->Load(file);
            if (bytes == kHunkFailed || bytes < 2) {
                delete zone;
                return kHunkFailed;
            }
            reading.records += bytes - 2;
            if (zone->hasScript == 0) zone->kindBits &= ~MWSector::KindEdgeLines;
            if (!AdoptSector(zone, zone->layer) || !AddSectorEdgeLines(zone, zone->layer, true))
                return kHunkFailed;
            scriptObjectTable[i] = zone;
        }
    }
    return reading.Total();
}

void MWFastFindGrid::ClearTacticalTables()
{
    MWSectorSurround::GlobalList().DeleteAll();
    MWRallyPoint::GlobalList().DeleteAll();
    MWSiestaPoint::GlobalList().DeleteAll();
    std::vector<MWSeekPoint*>& seekPoints = MWSeekPoint::GlobalVector();
    for (MWSeekPoint* point : seekPoints) delete point;
    seekPoints.clear();
    MWHotCorner::GlobalList().DeleteAll();
    MWCoverLine::GlobalList().DeleteAll();
    MWAmbushPoint::GlobalList().DeleteAll();
    if (MWParkingAttendant* attendant = MWParkingAttendant::Instance()) attendant->places.clear();
}

bool MWFastFindGrid::ReadLocation(HunkReading& reading, MWLocation& location, bool unsignedXY)
{
    uint16_t x = 0, y = 0, areaId = 0, layer = 0;
    if (!reading.Read(x) || !reading.Read(y) || !reading.Read(areaId) || !reading.Read(layer))
        return false;
    location.x = unsignedXY ? static_cast<float>(x) : static_cast<float>(static_cast<int16_t>(x));
    location.y = unsignedXY ? static_cast<float>(y) : static_cast<float>(static_cast<int16_t>(y));
    location.layer = layer;
    return ResolveArea(areaId, layer, location.area);
}

bool MWFastFindGrid::ResolveArea(uint16_t id, uint16_t layer, MWSector*& area) const
{
    area = nullptr;
    if (layer > layerCount) return false;
    if (id == NoReference) return true;
    area = GetSector(id);
    return area != nullptr;
}

uint32_t MWFastFindGrid::LoadTacticalHunk(VCFile& file)
{
    ClearTacticalTables();
    HunkReading reading(file);
    uint16_t count = 0;
    if (!reading.ReadVersion(kTacticalVersion, "Hunk tactical infos") || !reading.Read(count) ||
        !reading.Fits(count, 1))
        return kHunkFailed;
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t type = 0;
        if (!reading.Read(type)) return kHunkFailed;
        switch (type) {
        case kRally: {
            auto* point = new MWRallyPoint();
            MWRallyPoint::GlobalList().AddTail(point);
            if (!reading.Count(point->Load(file, *this))) return kHunkFailed;
            break;
        }
        case kSurround: {
            auto* path = new MWSectorSurround();
            if (!IsFreshSectorId(*path)) {
                delete path;
                return kHunkFailed;
            }
            MWSectorSurround::GlobalList().AddTail(path);
            if (!reading.Count(path->Load(file, *this))) return kHunkFailed;
            break;
        }
        case kCover: {
            auto* line = new MWCoverLine();
            MWCoverLine::GlobalList().AddTail(line);
            if (!reading.Count(line->Load(file, *this))) return kHunkFailed;
            break;
        }
        case kAmbush: {
            auto* point = new MWAmbushPoint();
            MWAmbushPoint::GlobalList().AddTail(point);
            if (!reading.Count(point->Load(file, *this))) return kHunkFailed;
            break;
        }
        case kSiesta: {
            auto* point = new MWSiestaPoint();
            MWSiestaPoint::GlobalList().AddTail(point);
            if (!reading.Count(point->Load(file, *this))) return kHunkFailed;
            break;
        }
        case kHotCorner: {
            uint16_t corners = 0;
            MWLocation points[kCornerPoints];
            if (!reading.Read(corners)) return kHunkFailed;
            for (MWLocation& point : points)
                if (!ReadLocation(reading, point, true)) return kHunkFailed;
            if (corners != kCornerPoints)
                ReportMessage(0, kSourcePath, __LINE__,
                              "VERBOTEN : Tactical corner points should have 3 points (%d,%d) !",
                              static_cast<int>(points[2].x), static_cast<int>(points[2].y));
            // Point 1 is the corner both arms share.
            auto* first = new MWHotCorner();
            first->Init(points[0], points[1]);
            MWHotCorner::GlobalList().AddTail(first);
            auto* second = new MWHotCorner();
            second->Init(points[2], points[1]);
            MWHotCorner::GlobalList().AddTail(second);
            break;
        }
        case kSeek: {
            MWLocation location;
            uint16_t direction = 0;
            if (!reading.Count(MWSeekPoint::LoadEntry(file, *this, location, direction)))
                return kHunkFailed;
            MWArtificialIntelligence::AddSeekPoint(location, direction);
            break;
        }
        case kParking: {
            uint16_t values[6] = {};
            for (uint16_t& value : values)
                if (!reading.Read(value)) return kHunkFailed;
            MWSector* area = nullptr;
            if (!ResolveArea(values[4], values[5], area)) return kHunkFailed;
            auto place = std::make_unique<MWHorseParking>();
            place->Init(values[0], values[1], values[2], values[3], values[4], values[5]);
            if (MWParkingAttendant* attendant = MWParkingAttendant::Instance())
                attendant->places.push_back(std::move(place));
            break;
        }
        default:
            // Nothing says how long an unknown record is: the rest cannot be read.
            return kHunkFailed;
        }
    }
    return reading.Total();
}

// ---------------------------------------------------------------------------------------------
// Sight and ray tests, movement tests, door routes and door validation

namespace {

MWFastFindGrid::ReportObserver gGridReportObserver = nullptr;

// Door reports are errors of the grid's own source path.
void ReportDoor(int line, const char* format, ...)
{
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    ReportMessage(0, kSourcePath, line, "%s", text);
    if (gGridReportObserver != nullptr) gGridReportObserver(text);
}

// Blocking lines: walls and the repulsive edges of motion-layer polygons.
constexpr uint32_t kWallMask = MWLine::KindRepulsive;
// Passes of a push before it gives up on a box caught between walls.
constexpr int kPushPasses = 50;
// A corner this close in front of a wall is still pushed clear of it.
constexpr float kPushMargin = -0.1f;
// The first leg out of a building costs this much, wherever its door is.
constexpr float kBuildingStartCost = 100.0f;
// Height searches: the ceiling search starts above every height.
constexpr float kNoCeiling = 1e15f;

const char* const kDoorInUpright = "Door invalid (IN, UPRIGHT) (%f,%f) !";
const char* const kDoorOutUpright = "Door invalid (OUT, UPRIGHT) (%f,%f) !";
const char* const kDoorInLying = "Door invalid (IN, LYING) (%f,%f) Try : (%f,%f) !";
const char* const kDoorOutLying = "Door invalid (OUT, LYING) (%f,%f) Try : (%f,%f) !";
const char* const kDoorInBuilding = "Door invalid (GATE/DEFAULT member of building) (%f,%f) !";

float Distance(const VCGeoPoint2D& a, const VCGeoPoint2D& b) { return a.VectorFrom(b).Length(); }

VCGeoPoint2D MapPoint(const MWVector3D& p) { return {p.x, p.y}; }

bool IsBuilding(const MWSector* sector)
{
    return sector != nullptr && (sector->kindBits & MWSector::KindBuilding) != 0;
}

// A relative box placed at a point; an empty box stays empty.
VCGeoBoundingBox2D PlaceBox(const VCGeoBoundingBox2D& box, const VCGeoPoint2D& at)
{
    if (!box.IsValid()) return box;
    return box.Plus(at);
}

bool IsFinite(const VCGeoBoundingBox2D& box)
{
    return std::isfinite(box.min.x) && std::isfinite(box.min.y) && std::isfinite(box.max.x) &&
           std::isfinite(box.max.y);
}

// Whether the map point lies in the obstacle's footprint: its box first, then its outline.
bool InFootprint(const MWSightObstacle& obstacle, const VCGeoPoint2D& point)
{
    return obstacle.groundBox.Contains(point) && obstacle.outline.Contains(point);
}

float TopAt(const MWSightObstacle& obstacle, const VCGeoPoint2D& point)
{
    return obstacle.topTriangle.HeightAt(point.x, point.y);
}

float BottomAt(const MWSightObstacle& obstacle, const VCGeoPoint2D& point)
{
    return obstacle.bottomTriangle.HeightAt(point.x, point.y);
}

// Calls edge(index, from, to) for each outline edge, from the last corner to corner 0 first;
// stops when it answers true.
template <typename Edge>
bool AnyOutlineEdge(const MWSightObstacle& obstacle, Edge edge)
{
    const VCGeoPolygon2DArray& outline = obstacle.outline;
    const int count = outline.GetPointCount();
    for (int i = 0; i < count; ++i) {
        const VCGeoPoint2D& from = *outline.GetPoint(i == 0 ? count - 1 : i - 1);
        const VCGeoPoint2D& to = *outline.GetPoint(i);
        if (edge(from, to)) return true;
    }
    return false;
}

// The map point at fraction t of the way from a to b.
VCGeoPoint2D Along(const MWVector3D& a, const MWVector3D& b, float t)
{
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

// The height of the line A-B over a map point, from its slope along the axis that
// GetHeightSlope chose; computed on first use only.
class LineHeight {
public:
    LineHeight(const MWVector3D& a, const MWVector3D& b) : a(a), b(b) {}
    float At(const VCGeoPoint2D& point)
    {
        if (!known) {
            alongX = MWFastFindGrid::GetHeightSlope(a, b, slope, intercept);
            known = true;
        }
        return slope * (alongX ? point.x : point.y) + intercept;
    }

private:
    const MWVector3D& a;
    const MWVector3D& b;
    bool known = false;
    bool alongX = false;
    float slope = 0.0f;
    float intercept = 0.0f;
};

// Whether the obstacle stops the line A-B.
bool BlocksLine(const MWSightObstacle& obstacle, const MWVector3D& a, const MWVector3D& b,
                const VCGeoSegment2D& segment, LineHeight& height)
{
    const VCGeoPoint2D mapA = MapPoint(a);
    const VCGeoPoint2D mapB = MapPoint(b);
    const float hA = a.z - TopAt(obstacle, mapA);
    const float hB = b.z - TopAt(obstacle, mapB);
    const bool aboveA = hA > 0.0f;
    const bool aboveB = hB > 0.0f;
    if (aboveA && aboveB) return false;

    if (obstacle.onGround != 0) {
        const bool crossed =
            AnyOutlineEdge(obstacle, [&](const VCGeoPoint2D& from, const VCGeoPoint2D& to) {
                const VCGeoSegment2D edge(from, to);
                if (!segment.Intersects(edge)) return false;
                if (!aboveA && !aboveB) return true;
                const VCGeoIntersection2D cut = segment.Intersection(edge);
                if (cut.GetKind() != VCGeoIntersection2D::KindPoint) return false;
                const auto& at = *static_cast<const VCGeoPoint2D*>(cut.GetObject());
                return TopAt(obstacle, at) >= height.At(at);
            });
        if (crossed) return true;
        if (aboveA != aboveB) {
            const VCGeoPoint2D at = Along(a, b, hA / (hA - hB));
            if (InFootprint(obstacle, at)) return true;
        }
        return false;
    }

    const float lA = a.z - BottomAt(obstacle, mapA);
    const float lB = b.z - BottomAt(obstacle, mapB);
    const bool belowA = lA < 0.0f;
    const bool belowB = lB < 0.0f;
    if (belowA && belowB) return false;
    const bool between = !aboveA && !aboveB && !belowA && !belowB;
    const bool crossed =
        AnyOutlineEdge(obstacle, [&](const VCGeoPoint2D& from, const VCGeoPoint2D& to) {
            const VCGeoSegment2D edge(from, to);
            if (!segment.Intersects(edge)) return false;
            if (between) return true;
            const VCGeoIntersection2D cut = segment.Intersection(edge);
            if (cut.GetKind() != VCGeoIntersection2D::KindPoint) return false;
            const auto& at = *static_cast<const VCGeoPoint2D*>(cut.GetObject());
            const float z = height.At(at);
            return BottomAt(obstacle, at) <= z && z <= TopAt(obstacle, at);
        });
    if (crossed) return true;
    if (aboveA != aboveB && InFootprint(obstacle, Along(a, b, hA / (hA - hB)))) return true;
    if (belowA != belowB && InFootprint(obstacle, Along(a, b, lA / (lA - lB)))) return true;
    return false;
}

// Where a ray meets a surface.
struct RayHit {
    MWVector3D point;
    MWSightObstacle* obstacle = nullptr;
    int32_t surfaceKind = 1;
    MWVector3D normal{0.0f, 0.0f, 1.0f};
};

// The ray's height along its main axis, z = m * coordinate + n.
struct RayLine {
    bool alongX = true;
    float m = 0.0f;
    float n = 0.0f;

    float HeightAt(const VCGeoPoint2D& point) const { return m * (alongX ? point.x : point.y) + n; }

    // Where the ray reaches height 0; a ray that keeps one height never does, and its ground
    // point is the start's.
    MWVector3D GroundPoint(const MWVector3D& start, const MWVector3D& end) const
    {
        if (m == 0.0f) return {start.x, start.y, 0.0f};
        const float main = -n / m;
        const float dx = end.x - start.x;
        const float dy = end.y - start.y;
        if (alongX) return {main, start.y + (main - start.x) * (dy / dx), 0.0f};
        return {start.x + (main - start.y) * (dx / dy), main, 0.0f};
    }
};

// A group of obstacles whose boxes overlap, tested together in ray order.
struct RayCluster {
    VCGeoBoundingBox2D box;
    std::vector<MWSightObstacle*> obstacles;
};

enum class RayDirection {
    PlusX,
    MinusX,
    PlusY,
    MinusY
};

// Whether two clusters must swap so that the one met first by the ray comes first.
bool ComesAfter(const RayCluster& first, const RayCluster& second, RayDirection direction)
{
    switch (direction) {
    case RayDirection::PlusX: return first.box.min.x > second.box.max.x;
    case RayDirection::MinusX: return second.box.max.x > first.box.min.x;
    case RayDirection::PlusY: return first.box.min.y > second.box.max.y;
    case RayDirection::MinusY: return second.box.max.y > first.box.min.y;
    }
    return false;
}

MWVector3D EdgeNormal(const VCGeoPoint2D& p0, const VCGeoPoint2D& p1)
{
    const float length = Distance(p0, p1);
    if (length == 0.0f) return {0.0f, 0.0f, 0.0f};
    return {(p1.y - p0.y) / length, (p0.x - p1.x) / length, 0.0f};
}

// Collects the hits of the ray S-E on one obstacle.
void CollectRayHits(MWSightObstacle& obstacle, const MWVector3D& s, const MWVector3D& e,
                    const VCGeoSegment2D& segment, const RayLine& ray, std::vector<RayHit>& hits)
{
    const VCGeoPoint2D mapS = MapPoint(s);
    const VCGeoPoint2D mapE = MapPoint(e);
    const float hA = s.z - TopAt(obstacle, mapS);
    const float hB = e.z - TopAt(obstacle, mapE);
    const float lA = s.z - BottomAt(obstacle, mapS);
    const float lB = e.z - BottomAt(obstacle, mapE);
    if ((hA > 0.0f && hB > 0.0f) || (lA < 0.0f && lB < 0.0f)) return;

    const VCGeoVector2D d = segment.GetVector();
    AnyOutlineEdge(obstacle, [&](const VCGeoPoint2D& from, const VCGeoPoint2D& to) {
        const VCGeoSegment2D edge(from, to);
        // Only an edge the ray enters through counts.
        if (!segment.Intersects(edge) || edge.GetVector().Cross(d) <= 0.0f) return false;
        const VCGeoIntersection2D cut = segment.Intersection(edge);
        if (cut.GetKind() != VCGeoIntersection2D::KindPoint) return false;
        const auto& at = *static_cast<const VCGeoPoint2D*>(cut.GetObject());
        const float z = ray.HeightAt(at);
        if (BottomAt(obstacle, at) <= z && z <= TopAt(obstacle, at))
            hits.push_back({MWVector3D(at.x, at.y, z), &obstacle, 2, EdgeNormal(from, to)});
        return false;
    });
    if (hA > 0.0f && hB <= 0.0f) {
        const VCGeoPoint2D at = Along(s, e, hA / (hA - hB));
        if (InFootprint(obstacle, at))
            hits.push_back({MWVector3D(at.x, at.y, TopAt(obstacle, at)), &obstacle, 3,
                            obstacle.topTriangle.GetNormal()});
    }
    if (obstacle.onGround == 0 && lA < 0.0f && lB >= 0.0f) {
        const VCGeoPoint2D at = Along(s, e, lA / (lA - lB));
        if (InFootprint(obstacle, at))
            hits.push_back({MWVector3D(at.x, at.y, BottomAt(obstacle, at)), &obstacle, 4,
                            obstacle.bottomTriangle.GetNormal()});
    }
}

float SquaredDistance(const MWVector3D& a, const MWVector3D& b)
{
    const MWVector3D v = b.Minus(a);
    return v.Dot(v);
}

// Whether a map point lies outside the level for the height searches: its coordinates,
// truncated to signed 16-bit values, must be from 0 to below the level's size.
bool OutsideForHeights(const VCGeoPoint2D& point, int columns, int rows)
{
    auto truncated = [](float value) -> int {
        if (std::isnan(value)) return -1;
        const float t = std::trunc(value);
        return t < -32768.0f ? -32768 : t > 32767.0f ? 32767 : static_cast<int16_t>(t);
    };
    const int x = truncated(point.x);
    const int y = truncated(point.y);
    return x < 0 || y < 0 || x >= columns * MWFastFindGrid::CellSize ||
           y >= rows * MWFastFindGrid::CellSize;
}

} // namespace

void MWFastFindGrid::SetReportObserver(ReportObserver observer) { gGridReportObserver = observer; }

// ---- Door validation

void MWFastFindGrid::ValidateDoors()
{
    const MWEngine* engine = MWEngine::Instance();
    const MWElement* brannock = engine != nullptr ? engine->brannock : nullptr;
    ValidateDoors(engine != nullptr && engine->maskFlag != 0, brannock);
}

void MWFastFindGrid::ValidateDoors(bool maskFlag, const MWElement* brannock)
{
    // Pairing twice would link every pair twice.
    if (doorsValidated) return;
    doorsValidated = true;
    CompactTables();

    const size_t count = connectionTable.size();
    for (size_t i = 0; i < count; ++i)
        for (size_t j = i + 1; j < count; ++j)
            if (connectionTable[i] != nullptr) connectionTable[i]->LinkTo(connectionTable[j]);

    if (maskFlag)
        for (MWSector* sector : sectorTable)
            if (sector != nullptr && (sector->kindBits & MWSector::KindShadow) != 0)
                if (auto* shadow = dynamic_cast<MWSectorShadow*>(sector))
                    shadow->ComputeCentre(*this);

    // The checks measure Brannock's body: without him there is nothing to measure.
    if (brannock == nullptr) return;
    const VCGeoBoundingBox2D standing = brannock->sprite->GetPostureRect(0);
    const VCGeoBoundingBox2D lying =
        brannock->sprite->GetPostureRect(MWPositionInterface::kPostureLying);
    for (const MWConnection* connection : connectionTable) {
        if (connection == nullptr) continue;
        switch (connection->kind) {
        case MWConnection::KindBuilding:
        case MWConnection::KindBuildingNoCivilians:
        case MWConnection::KindLiftGate4:
        case MWConnection::KindLiftGate5:
            if (!IsBuilding(connection->sideB) &&
                !IsBoxFree(PlaceBox(standing, connection->pointB), connection->layerB))
                ReportDoor(__LINE__, kDoorInUpright, double(connection->pointB.x),
                           double(connection->pointB.y));
            if (!IsBuilding(connection->sideA) &&
                !IsBoxFree(PlaceBox(standing, connection->pointA), connection->layerA))
                ReportDoor(__LINE__, kDoorOutUpright, double(connection->pointA.x),
                           double(connection->pointA.y));
            break;
        case MWConnection::KindDefault:
        case MWConnection::KindGate:
            CheckDoorSide(*connection, true, standing, lying);
            CheckDoorSide(*connection, false, standing, lying);
            break;
        default: break;
        }
    }
}

void MWFastFindGrid::CheckDoorSide(const MWConnection& connection, bool inSide,
                                   const VCGeoBoundingBox2D& standing,
                                   const VCGeoBoundingBox2D& lying)
{
    const MWSectorMotionArea* side = inSide ? connection.sideB : connection.sideA;
    const VCGeoPoint2D& point = inSide ? connection.pointB : connection.pointA;
    const uint16_t layer = inSide ? connection.layerB : connection.layerA;
    if (IsBuilding(side)) {
        ReportDoor(__LINE__, kDoorInBuilding, double(point.x), double(point.y));
        return;
    }
    if (!IsBoxFree(PlaceBox(standing, point), layer))
        ReportDoor(__LINE__, inSide ? kDoorInUpright : kDoorOutUpright, double(point.x),
                   double(point.y));
    VCGeoBoundingBox2D body = PlaceBox(lying, point);
    if (IsBoxFree(body, layer)) return;
    // Only a place the push finds is worth suggesting.
    if (!PushBoxOutOfLines(body, layer)) return;
    const VCGeoPoint2D suggested = body.GetCenter();
    ReportDoor(__LINE__, inSide ? kDoorInLying : kDoorOutLying, double(point.x), double(point.y),
               double(suggested.x), double(suggested.y));
}

// ---- Sight and ray tests

bool MWFastFindGrid::IsLineClear3D(const MWVector3D& a, const MWVector3D& b,
                                   uint8_t sightFlag) const
{
    if ((a.z > 0.0f && b.z < 0.0f) || (a.z < 0.0f && b.z > 0.0f)) return false;
    const VCGeoSegment2D segment(MapPoint(a), MapPoint(b));
    CursorList<MWSightObstacle*> obstacles;
    GatherSightObstaclesAlongSegment(obstacles, 0, segment,
                                     sightFlag != 0 ? MWSightObstacle::FlagStopsSight
                                                    : MWSightObstacle::FlagStopsShots);
    LineHeight height(a, b);
    const int32_t count = static_cast<int32_t>(obstacles.GetCount());
    for (int32_t i = 0; i < count; ++i) {
        const MWSightObstacle& obstacle = **obstacles.GetAt(i);
        if (!obstacle.groundBox.IntersectsSegment(segment)) continue;
        if (BlocksLine(obstacle, a, b, segment, height)) return false;
    }
    return true;
}

bool MWFastFindGrid::TraceRay(const MWVector3D& start, const MWVector3D& end, MWVector3D& hit,
                              MWSightObstacle*& obstacle, uint32_t kindMask) const
{
    return Trace(start, end, hit, obstacle, kindMask, nullptr, nullptr);
}

bool MWFastFindGrid::TraceRayWithNormal(const MWVector3D& start, const MWVector3D& end,
                                        MWVector3D& hit, MWVector3D& normal, int32_t& surfaceKind,
                                        MWSightObstacle*& obstacle) const
{
    return Trace(start, end, hit, obstacle, MWSightObstacle::FlagStopsShots, &normal, &surfaceKind);
}

bool MWFastFindGrid::Trace(const MWVector3D& start, const MWVector3D& end, MWVector3D& hit,
                           MWSightObstacle*& obstacle, uint32_t kindMask, MWVector3D* normal,
                           int32_t* surfaceKind) const
{
    auto report = [&](const RayHit& chosen) {
        hit = chosen.point;
        obstacle = chosen.obstacle;
        if (normal != nullptr) *normal = chosen.normal;
        if (surfaceKind != nullptr) *surfaceKind = chosen.surfaceKind;
        return false;
    };

    if (start.x == end.x && start.y == end.y) {
        const bool clear = start.z > end.z ? FindFloorBelow(start, end.z, hit, obstacle)
                                           : FindCeilingAbove(start, end.z, hit, obstacle);
        if (!clear) {
            if (normal != nullptr)
                *normal = obstacle != nullptr ? obstacle->topTriangle.GetNormal()
                                              : MWVector3D(0.0f, 0.0f, 1.0f);
            if (surfaceKind != nullptr) *surfaceKind = 1;
        }
        return clear;
    }

    const VCGeoSegment2D segment(MapPoint(start), MapPoint(end));
    CursorList<MWSightObstacle*> gathered;
    GatherSightObstaclesAlongSegment(gathered, 0, segment, kindMask);
    if (gathered.IsEmpty() && start.z >= 0.0f && end.z >= 0.0f) return true;

    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    RayLine ray;
    RayDirection direction;
    if (std::fabs(dx) > std::fabs(dy)) {
        ray.alongX = true;
        direction = dx <= 0.0f ? RayDirection::MinusX : RayDirection::PlusX;
        ray.m = (end.z - start.z) / dx;
        ray.n = start.z - start.x * ray.m;
    } else {
        ray.alongX = false;
        direction = dy > 0.0f ? RayDirection::PlusY : RayDirection::MinusY;
        ray.m = (end.z - start.z) / dy;
        ray.n = start.z - start.y * ray.m;
    }
    const RayHit ground{ray.GroundPoint(start, end), nullptr, 1, MWVector3D(0.0f, 0.0f, 1.0f)};
    if (gathered.IsEmpty()) return report(ground);

    std::vector<RayCluster> clusters;
    const int32_t count = static_cast<int32_t>(gathered.GetCount());
    for (int32_t i = 0; i < count; ++i) {
        MWSightObstacle* candidate = *gathered.GetAt(i);
        if (!candidate->groundBox.IntersectsSegment(segment)) continue;
        RayCluster* joined = nullptr;
        for (RayCluster& cluster : clusters)
            if (cluster.box.Intersects(candidate->groundBox)) {
                joined = &cluster;
                break;
            }
        if (joined == nullptr) {
            clusters.push_back({candidate->groundBox, {}});
            joined = &clusters.back();
        } else {
            joined->box.IncludeBox(candidate->groundBox);
        }
        joined->obstacles.push_back(candidate);
    }
    for (size_t pass = clusters.size(); pass > 1; --pass) {
        bool swapped = false;
        for (size_t i = 0; i + 1 < pass; ++i)
            if (ComesAfter(clusters[i], clusters[i + 1], direction)) {
                std::swap(clusters[i], clusters[i + 1]);
                swapped = true;
            }
        if (!swapped) break;
    }

    std::vector<RayHit> hits;
    for (const RayCluster& cluster : clusters) {
        for (MWSightObstacle* candidate : cluster.obstacles)
            CollectRayHits(*candidate, start, end, segment, ray, hits);
        if (!hits.empty()) break;
    }
    if ((start.z >= 0.0f && end.z < 0.0f) || (start.z < 0.0f && end.z >= 0.0f))
        hits.push_back(ground);
    if (hits.empty()) return true;
    // The nearest hit, whatever its distance; the earliest among equals.
    const RayHit* nearest = &hits.front();
    float best = SquaredDistance(start, nearest->point);
    for (const RayHit& candidate : hits) {
        const float distance = SquaredDistance(start, candidate.point);
        if (distance < best) {
            best = distance;
            nearest = &candidate;
        }
    }
    return report(*nearest);
}

bool MWFastFindGrid::FindFloorBelow(const MWVector3D& p, float minimum, MWVector3D& out,
                                    MWSightObstacle*& obstacle) const
{
    obstacle = nullptr;
    if (minimum >= p.z) {
        out = MWVector3D(p.x, p.y, minimum);
        return false;
    }
    const VCGeoPoint2D at = MapPoint(p);
    if (OutsideForHeights(at, columns, rows)) {
        out = MWVector3D(p.x, p.y, 0.0f);
        return false;
    }
    CursorList<MWSightObstacle*> cell;
    GatherCellSightObstacles(cell, GetCellIndex(at, 0), MWSightObstacle::FlagStopsShots);
    float best = 0.0f;
    const int32_t count = static_cast<int32_t>(cell.GetCount());
    for (int32_t i = 0; i < count; ++i) {
        MWSightObstacle* candidate = *cell.GetAt(i);
        if (!InFootprint(*candidate, at)) continue;
        const float g = TopAt(*candidate, at);
        if (best < g && minimum <= g && g <= p.z) {
            best = g;
            obstacle = candidate;
        }
    }
    if (obstacle != nullptr) {
        out = MWVector3D(p.x, p.y, best);
        return false;
    }
    if (minimum <= 0.0f) {
        out = MWVector3D(p.x, p.y, 0.0f);
        return false;
    }
    return true;
}

bool MWFastFindGrid::FindCeilingAbove(const MWVector3D& p, float maximum, MWVector3D& out,
                                      MWSightObstacle*& obstacle) const
{
    obstacle = nullptr;
    if (maximum <= p.z) {
        out = MWVector3D(p.x, p.y, maximum);
        return false;
    }
    const VCGeoPoint2D at = MapPoint(p);
    if (OutsideForHeights(at, columns, rows)) {
        out = MWVector3D(p.x, p.y, 0.0f);
        return false;
    }
    CursorList<MWSightObstacle*> cell;
    GatherCellSightObstacles(cell, GetCellIndex(at, 0), MWSightObstacle::FlagStopsShots);
    if (cell.IsEmpty()) return true;
    float best = kNoCeiling;
    const int32_t count = static_cast<int32_t>(cell.GetCount());
    for (int32_t i = 0; i < count; ++i) {
        MWSightObstacle* candidate = *cell.GetAt(i);
        if (!InFootprint(*candidate, at)) continue;
        const float e = BottomAt(*candidate, at);
        if (e < best && p.z <= e && e <= maximum) {
            best = e;
            obstacle = candidate;
        }
    }
    if (obstacle != nullptr) {
        out = MWVector3D(p.x, p.y, best);
        return false;
    }
    if (maximum > 0.0f) return true;
    out = MWVector3D(p.x, p.y, 0.0f);
    return false;
}

bool MWFastFindGrid::PickScreenPoint(MWVector3D& out, const VCGeoPoint2D& screen,
                                     uint32_t kindMask) const
{
    const float height = static_cast<float>(rows * CellSize);
    const MWVector3D top(screen.x, height, height - screen.y);
    const MWVector3D ground(screen.x, screen.y, 0.0f);
    MWSightObstacle* obstacle = nullptr;
    const bool clear = TraceRay(top, ground, out, obstacle, kindMask);
    if (clear) out = ground;
    return clear;
}

// ---- Movement tests

bool MWFastFindGrid::IsBoxFree(const VCGeoBoundingBox2D& box, uint16_t layer) const
{
    if (!box.Intersects(levelBox)) return false;
    CursorList<MWLine*> walls;
    GatherLinesInBox(walls, layer, box, kWallMask);
    return walls.IsEmpty();
}

bool MWFastFindGrid::IsSegmentFree(const VCGeoPoint2D& p0, const VCGeoPoint2D& p1,
                                   uint16_t layer) const
{
    const VCGeoSegment2D segment(p0, p1);
    CursorList<MWLine*> walls;
    GatherLinesInBox(walls, layer, VCGeoBoundingBox2D(segment), kWallMask);
    const int32_t count = static_cast<int32_t>(walls.GetCount());
    for (int32_t i = 0; i < count; ++i)
        if ((*walls.GetAt(i))->Intersects(segment)) return false;
    return true;
}

bool MWFastFindGrid::CanMoveStraight(const VCGeoPoint2D& start, const VCGeoPoint2D& goal,
                                     uint16_t layer, const VCGeoPoint2D& halfExtents) const
{
    return SweepBox(start, goal, layer, halfExtents, false);
}

bool MWFastFindGrid::CanMoveStraightAmongMobiles(const VCGeoPoint2D& start,
                                                 const VCGeoPoint2D& goal, uint16_t layer,
                                                 const VCGeoPoint2D& halfExtents) const
{
    return SweepBox(start, goal, layer, halfExtents, true);
}

bool MWFastFindGrid::SweepBox(const VCGeoPoint2D& a, const VCGeoPoint2D& b, uint16_t layer,
                              const VCGeoPoint2D& halfExtents, bool withMobiles) const
{
    if (a == b) return true;
    // The body is tested one unit smaller on each side.
    const float hx = halfExtents.x - 1.0f;
    const float hy = halfExtents.y - 1.0f;
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    auto at = [&](const VCGeoPoint2D& p, float sx, float sy) {
        return VCGeoPoint2D(p.x + sx * hx, p.y + sy * hy);
    };
    auto boxOf = [](const VCGeoPoint2D& p, const VCGeoPoint2D& q) {
        return VCGeoBoundingBox2D(std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x),
                                  std::max(p.y, q.y));
    };
    VCGeoSegment2D s1, s2;
    VCGeoBoundingBox2D query;
    if (dy == 0.0f) {
        // A horizontal move sweeps a rectangle shifted one unit towards -x.
        if (dx > 0.0f) {
            s1 = {{a.x - hx - 1.0f, a.y - hy}, {b.x + hx - 1.0f, b.y - hy}};
            s2 = {{b.x + hx - 1.0f, b.y + hy}, {a.x - hx - 1.0f, a.y + hy}};
        } else {
            s1 = {{b.x - hx - 1.0f, b.y - hy}, {a.x + hx - 1.0f, a.y - hy}};
            s2 = {{a.x + hx - 1.0f, a.y + hy}, {b.x - hx - 1.0f, b.y + hy}};
        }
        query = boxOf(s1.p0, s2.p0);
    } else if (dx == 0.0f) {
        if (dy > 0.0f) {
            s1 = {at(a, 1, -1), at(b, 1, 1)};
            s2 = {at(b, -1, 1), at(a, -1, -1)};
            query = boxOf(at(a, -1, -1), at(b, 1, 1));
        } else {
            s1 = {at(a, -1, 1), at(b, -1, -1)};
            s2 = {at(b, 1, -1), at(a, 1, 1)};
            query = boxOf(at(a, 1, 1), at(b, -1, -1));
        }
    } else if (dx > 0.0f) {
        if (dy > 0.0f) {
            s1 = {at(a, 1, -1), at(b, 1, -1)};
            s2 = {at(b, -1, 1), at(a, -1, 1)};
            query = boxOf(at(a, -1, -1), at(b, 1, 1));
        } else {
            s1 = {at(a, -1, -1), at(b, -1, -1)};
            s2 = {at(b, 1, 1), at(a, 1, 1)};
            query = boxOf(at(a, -1, 1), at(b, 1, -1));
        }
    } else {
        if (dy < 0.0f) {
            s1 = {at(b, 1, -1), at(a, 1, -1)};
            s2 = {at(a, -1, 1), at(b, -1, 1)};
            query = boxOf(at(b, -1, -1), at(a, 1, 1));
        } else {
            s1 = {at(b, -1, -1), at(a, -1, -1)};
            s2 = {at(a, 1, 1), at(b, 1, 1)};
            query = boxOf(at(b, -1, 1), at(a, 1, -1));
        }
    }

    CursorList<MWLine*> walls;
    GatherLinesInBox(walls, layer, query, kWallMask);
    if (withMobiles) GatherMobileLinesInBox(walls, layer, query);
    if (walls.IsEmpty()) return true;
    const int32_t count = static_cast<int32_t>(walls.GetCount());
    for (int32_t i = 0; i < count; ++i) {
        const MWLine& wall = **walls.GetAt(i);
        if (wall.Intersects(s1) || wall.Intersects(s2)) return false;
    }
    // A wall wholly inside the swept quadrilateral: its first end lies on the inner side of
    // all four edges.
    const VCGeoPoint2D corners[4] = {s1.p0, s1.p1, s2.p0, s2.p1};
    for (int32_t i = 0; i < count; ++i) {
        const VCGeoPoint2D& p0 = (*walls.GetAt(i))->p0;
        bool inside = true;
        for (int k = 0; k < 4 && inside; ++k) {
            const VCGeoPoint2D& from = corners[k];
            const VCGeoPoint2D& to = corners[(k + 1) % 4];
            inside = to.VectorFrom(from).Cross(p0.VectorFrom(from)) > 0.0f;
        }
        if (inside) return false;
    }
    return true;
}

bool MWFastFindGrid::IsPlaceReachable(const VCGeoPoint2D& start, const VCGeoPoint2D& goal,
                                      uint16_t layer, const VCGeoBoundingBox2D& bodyBox) const
{
    if (!IsBoxFree(PlaceBox(bodyBox, goal), layer)) return false;
    return CanMoveStraight(start, goal, layer, bodyBox.max);
}

bool MWFastFindGrid::PushBoxOutOfLines(VCGeoBoundingBox2D& box, uint16_t layer) const
{
    return PushBox(box, layer, nullptr);
}

bool MWFastFindGrid::PushBoxOutOfLinesFacing(VCGeoBoundingBox2D& box, const VCGeoPoint2D& reference,
                                             uint16_t layer) const
{
    return PushBox(box, layer, &reference);
}

bool MWFastFindGrid::PushBox(VCGeoBoundingBox2D& box, uint16_t layer,
                             const VCGeoPoint2D* reference) const
{
    // A box without extent or with coordinates beyond the floats has nowhere to go.
    if (!box.IsValid() || !IsFinite(box)) return false;
    if (reference == nullptr && !box.Intersects(levelBox)) {
        auto back = [](float low, float high, float levelHigh) {
            if (high < 0.0f) return -low;
            if (low > levelHigh) return -(high - levelHigh);
            return 0.0f;
        };
        box.AddInPlace(VCGeoPoint2D(back(box.min.x, box.max.x, levelBox.max.x),
                                    back(box.min.y, box.max.y, levelBox.max.y)));
    }
    for (int pass = 0; pass < kPushPasses; ++pass) {
        CursorList<MWLine*> walls;
        if (reference != nullptr)
            GatherLinesAlongSegment(walls, layer, VCGeoSegment2D(box.GetCenter(), *reference),
                                    kWallMask);
        GatherLinesInBox(walls, layer, box, kWallMask);
        if (walls.IsEmpty()) return true;
        const int32_t count = static_cast<int32_t>(walls.GetCount());
        for (int32_t i = 0; i < count; ++i) {
            // Only the repulsive kinds know their free side.
            const auto* wall = dynamic_cast<const MWRepulsiveLine*>(*walls.GetAt(i));
            if (wall == nullptr) continue;
            const VCGeoVector2D& n = wall->normal;
            const VCGeoPoint2D side = reference != nullptr ? *reference : box.GetCenter();
            if (!(n.Dot(side.VectorFrom(wall->p0)) > 0.0f)) continue;
            for (int corner = 0; corner < 4; ++corner) {
                const VCGeoPoint2D c = corner == 0   ? box.min
                                       : corner == 1 ? box.max
                                       : corner == 2 ? VCGeoPoint2D(box.max.x, box.min.y)
                                                     : VCGeoPoint2D(box.min.x, box.max.y);
                const float g = n.Dot(wall->p0.VectorFrom(c));
                if (!(g > kPushMargin)) continue;
                const VCGeoPoint2D move(n.x * (g + 1.0f), n.y * (g + 1.0f));
                if (std::isfinite(move.x) && std::isfinite(move.y)) box.AddInPlace(move);
            }
        }
    }
    return false;
}

// ---- Door routes

void MWFastFindGrid::SeedDoorSearch(const MWElement* actor, const VCGeoPoint2D& start,
                                    MWSectorMotionArea* startArea, const VCGeoPoint2D& target)
{
    ResetConnectionSearch();
    if (startArea == nullptr) return;
    const bool fromBuilding = IsBuilding(startArea);
    const int32_t count = static_cast<int32_t>(
        std::min(startArea->connections.GetCount(), startArea->sides.GetCount()));
    for (int32_t i = 0; i < count; ++i) {
        MWConnection* connection = *startArea->connections.GetAt(i);
        const uint8_t side = *startArea->sides.GetAt(i);
        if (connection == nullptr || !connection->CanPass(side, actor)) continue;
        const bool aToB = side == MWConnection::DirectionAToB;
        connection->reached = 1;
        connection->predecessor = nullptr;
        connection->searchDirection = side;
        connection->costSoFar =
            fromBuilding ? kBuildingStartCost
                         : Distance(start, aToB ? connection->pointA : connection->pointB);
        connection->estimate = Distance(aToB ? connection->pointB : connection->pointA, target);
        connection->total = connection->costSoFar + connection->estimate;
        InsertOpenConnection(connection);
    }
}

MWConnection* MWFastFindGrid::SearchDoorRoute(const MWElement* actor, const VCGeoPoint2D& target,
                                              const MWSectorMotionArea* goalArea,
                                              const MWConnection* goalConnection)
{
    while (!openList.IsEmpty()) {
        MWConnection* c = *openList.GetAt(0);
        openList.RemoveAt(0);
        const bool aToB = c->searchDirection == MWConnection::DirectionAToB;
        const MWSectorMotionArea* exitSide = aToB ? c->sideB : c->sideA;
        if (goalConnection != nullptr ? c == goalConnection : exitSide == goalArea) return c;

        CursorList<ConnectionLink*>& links = aToB ? c->linksB : c->linksA;
        const int32_t count = static_cast<int32_t>(links.GetCount());
        for (int32_t i = 0; i < count; ++i) {
            ConnectionLink* link = *links.GetAt(i);
            if (link == c->predecessor) continue;
            MWConnection* n = link->neighbour == c ? link->owner : link->neighbour;
            if (n == nullptr) continue;
            const float g = c->costSoFar + link->cost;
            if (n->reached != 0 && n->costSoFar <= g) continue;
            n->predecessor = link;
            n->costSoFar = g;
            n->searchDirection =
                exitSide == n->sideB ? MWConnection::DirectionBToA : MWConnection::DirectionAToB;
            // The estimate is taken once per search: a cheaper arrival from the other side
            // keeps it.
            if (n->reached == 0) {
                const bool nAToB = n->searchDirection == MWConnection::DirectionAToB;
                n->estimate = Distance(nAToB ? n->pointB : n->pointA, target);
            }
            n->reached = 1;
            n->total = n->estimate + g;
            if (n->CanPass(n->searchDirection, actor)) InsertOpenConnection(n);
        }
    }
    return nullptr;
}

MWConnection* MWFastFindGrid::SearchDoorRouteToPoint(const MWElement* actor,
                                                     const VCGeoPoint2D& goal,
                                                     MWSectorMotionArea* goalArea)
{
    return SearchDoorRoute(actor, goal, goalArea, nullptr);
}

MWConnection* MWFastFindGrid::SearchDoorRouteToConnection(const MWElement* actor,
                                                          MWConnection* goalConnection)
{
    if (goalConnection == nullptr) return nullptr;
    return SearchDoorRoute(actor, goalConnection->middlePoint, nullptr, goalConnection);
}

bool MWFastFindGrid::AppendDoorRoute(CursorList<MWConnection*>& route, MWConnection* last) const
{
    if (last == nullptr) return false;
    // Every connection appears once on a route; the bound only guards against a broken chain.
    size_t steps = connectionTable.size();
    for (MWConnection* r = last; r != nullptr;) {
        route.AddTail(r);
        const ConnectionLink* link = r->predecessor;
        if (link == nullptr || steps-- == 0) break;
        r = link->neighbour == r ? link->owner : link->neighbour;
    }
    return true;
}

bool MWFastFindGrid::FindDoorRouteToPoint(CursorList<MWConnection*>& route, const MWElement* actor,
                                          const VCGeoPoint2D& start, MWSectorMotionArea* startArea,
                                          const VCGeoPoint2D& goal, MWSectorMotionArea* goalArea)
{
    SeedDoorSearch(actor, start, startArea, goal);
    return AppendDoorRoute(route, SearchDoorRouteToPoint(actor, goal, goalArea));
}

bool MWFastFindGrid::FindDoorRouteToConnection(CursorList<MWConnection*>& route,
                                               const MWElement* actor, const VCGeoPoint2D& start,
                                               MWSectorMotionArea* startArea,
                                               MWConnection* goalConnection)
{
    if (goalConnection == nullptr) return false;
    SeedDoorSearch(actor, start, startArea, goalConnection->middlePoint);
    return AppendDoorRoute(route, SearchDoorRouteToConnection(actor, goalConnection));
}

// ---------------------------------------------------------------------------------------------
// Picture patches

bool MWFastFindGrid::RegisterPatch(MWPatch* patch, uint16_t layer, bool layerList)
{
    if (patch == nullptr || !CanRegister(layer)) return false;
    if (layerList) {
        auto& patches = layerBuildLists[layer].patches;
        if (patches.size() >= MaxListEntries) return false;
        patches.push_back(patch);
    }
    patchTable.push_back(patch);

    auto registerList = [&](CursorList<MWSector*>& sectors) {
        uint16_t wallLayer = 0;
        for (uint32_t i = 0; i < sectors.GetCount(); ++i) {
            MWSector* sector = *sectors.GetAt(static_cast<int32_t>(i));
            const bool wall = (sector->kindBits & MWSector::KindRepulsiveEdges) != 0 &&
                              (sector->kindBits & MWSector::KindMotionHunk) != 0;
            const uint16_t on = wall ? wallLayer++ : layer;
            if (!RegisterSector(sector, on, true)) return false;
            patch->HandOver(sector);
        }
        return true;
    };
    if (!registerList(patch->sectorsReleased) || !registerList(patch->sectorsApplied)) return false;
    if (MWSector* presence = patch->presencePolygon) {
        if (!RegisterSector(presence, layer, true)) return false;
        patch->HandOver(presence);
        if ((presence->kindBits & MWSector::KindEdgeLines) != 0 &&
            !AddSectorEdgeLines(presence, layer, true))
            return false;
    }
    return true;
}

MWMask* MWFastFindGrid::GetBuildMask(uint16_t layer, uint16_t index) const
{
    if (layer >= layerBuildLists.size()) return nullptr;
    const auto& masks = layerBuildLists[layer].masks;
    return index < masks.size() ? masks[index] : nullptr;
}
