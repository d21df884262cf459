// The level's geometry database: it owns the sectors, connections, lines, points, masks, patches
// and sight obstacles of one mission and indexes them in 64 x 64 cells per layer, so that the
// position, movement and sight queries only look at what lies near. One per mission, a member of
// the world object, reached through MWFastFindGrid::Instance.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VCLIBNG/Containers/CursorList.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoVector2D.h"
#include "World/DisabledObstacle.h"
#include "World/GridCell.h"
#include "World/GridLayer.h"
#include "World/MWSightRangeCache.h"

class VCFile;
class MWVector3D;
class MWLocation;
class MWPoint;
class MWLine;
class MWSector;
class MWSightObstacle;
class MWMask;
class MWPatch;
class MWConnection;
class MWSectorBuilding;
class MWObjectScript;
class MWRepulsiveLine;
class MWRepulsivePoint;
class MWPathFinder;
class MWElementActor;
class MWElementMobile;
class VCGeoSegment2D;
class MWElement;
class MWSectorMotionArea;

class MWFastFindGrid {
public:
    static constexpr int kCellSize = 64;
    static constexpr int kCellShift = 6;
    // The cell diagonal.
    static constexpr VCGeoVector2D kCellDiagonal{64.0f, 64.0f};
    // The longest compact list: counts are 16-bit.
    static constexpr size_t kMaxListEntries = 0xFFFF;
    // The largest level: cell coordinates are signed 16-bit values.
    static constexpr int kMaxLevelPixels = 32767;
    // The cell build lists of all layers together stay below this many bytes.
    static constexpr size_t kMaxCellBuildBytes = 64u * 1024u * 1024u;
    // The value every reference operation writes for no object.
    static constexpr uint16_t kNoReference = 0xFFFF;

    // The global grid pointer: the grid under construction or alive last.
    static MWFastFindGrid* gInstance;

    MWFastFindGrid();
    MWFastFindGrid(const MWFastFindGrid&) = delete;
    MWFastFindGrid& operator=(const MWFastFindGrid&) = delete;
    virtual ~MWFastFindGrid();

    // Construction and size. Both answer false, changing nothing, for a size the cell
    // coordinates cannot address (0 cells, or more than 32,767 pixels), for a second set-up once
    // the build lists exist, and (layers) before the size or when the lists would be too large.
    bool SetSize(uint16_t columnCount, uint16_t rowCount);
    bool SetLayerCount(uint16_t layers);

    // (layer * rows + cy) * columns + cx for a point inside the level box and a layer from 0 to
    // L; -1 for anything else.
    int GetCellIndex(const VCGeoPoint2D& point, uint16_t layer) const;

    // Registration while the level loads. The cells always receive the object, the layer list
    // when asked. False, registering nothing, before the layer count is set, after compaction,
    // on a layer past L or when a list would pass 65,535 entries: the reading hunk then fails.
    bool RegisterPoint(MWPoint* point, uint16_t layer, bool layerList);
    bool RegisterLine(MWLine* line, uint16_t layer, bool layerList);
    bool RegisterSector(MWSector* sector, uint16_t layer, bool layerList);
    // Always layer 0: obstacles are indexed by their ground footprint.
    bool RegisterSightObstacle(MWSightObstacle* obstacle, uint16_t layer, bool layerList);
    bool RegisterMask(MWMask* mask, uint16_t layer, bool layerList);
    // Makes the ground obstacle, entry 0 of the sight obstacle table; false when the table
    // already has entries.
    bool MakeGroundObstacle();

    // Derived geometry of a sector's outline: edge lines and repulsive corner points registered
    // on the layer, or (the Make forms) appended to a mobile element's own lists.
    bool AddSectorEdgeLines(MWSector* sector, uint16_t layer, bool layerList);
    bool AddSectorCornerPoints(MWSector* sector, uint16_t layer);
    static void MakeRepulsiveEdgeLines(CursorList<MWRepulsiveLine*>& lines, const MWSector& sector);
    static void MakeRepulsiveCornerPoints(CursorList<MWRepulsivePoint*>& points,
                                          const MWSector& sector);

    // The first step of door validation: copies the build lists into the compact layer and cell
    // tables and empties them. Runs once; false when the layer count was never set.
    bool CompactTables();
    bool IsCompacted() const { return m_compacted; }
    // Different for every compaction in the program's life (0 before it): tables derived from
    // the compact ones can tell whether they were made from this grid as it stands.
    uint32_t GetCompactSerial() const { return m_compactSerial; }

    // Play-time obstacle switching. The index is 1-based into layer 0's obstacle list.
    void DisableSightObstacle(uint16_t index, uint32_t updates);
    bool UpdateDisabledObstacles();

    // The world point drawn at the location, standing on the top of the obstacle under it.
    void PlacePointOnSurface(MWVector3D& out, const MWLocation& location) const;
    // Height along the segment p-q as slope and intercept over x (true) or over y (false).
    static bool GetHeightSlope(const MWVector3D& p, const MWVector3D& q, float& slope,
                               float& intercept);

    // The door-route search's open list, ordered by total estimated cost.
    void InsertOpenConnection(MWConnection* connection);
    void ResetConnectionSearch();

    // References of saved objects to grid objects: a u16 index, 0xFFFF for none. Reading an
    // index past its table or to an empty entry answers false.
    bool SerializeSectorRef(VCFile& file, MWSector*& sector);
    bool SerializeDoorRef(VCFile& file, MWConnection*& connection);
    bool SerializePatchRef(VCFile& file, MWPatch*& patch);
    bool SerializeSightObstacleRef(VCFile& file, MWSightObstacle*& obstacle);
    bool SerializeObstacleNumberRef(VCFile& file, MWSightObstacle*& obstacle);

    // Read access for the readers and queries.
    const VCGeoBoundingBox2D& GetLevelBox() const { return m_levelBox; }
    uint16_t GetColumns() const { return m_columns; }
    uint16_t GetRows() const { return m_rows; }
    uint16_t GetLayerCount() const { return m_layerCount; }
    // Compact tables (empty before compaction); null past the table.
    const GridLayer* GetLayer(uint16_t layer) const;
    const GridCell* GetCell(int index) const;
    size_t GetCellCount() const { return m_cellTable.size(); }
    // Layer 0's obstacle build list in registration order, for the readers that name SGHT
    // obstacles by index; null past the list.
    MWSightObstacle* GetBuildObstacle(uint16_t index) const;

    std::vector<MWSightObstacle*>& GetSightObstacleTable() { return m_sightObstacleTable; }
    std::vector<MWSector*>& GetSectorTable() { return m_sectorTable; }
    std::vector<MWConnection*>& GetConnectionTable() { return m_connectionTable; }
    std::vector<MWPatch*>& GetPatchTable() { return m_patchTable; }
    std::vector<MWSectorBuilding*>& GetBuildingTable() { return m_buildingTable; }
    std::vector<MWObjectScript*>& GetScriptObjectTable() { return m_scriptObjectTable; }
    CursorList<DisabledObstacle>& GetDisabledObstacles() { return m_disabledObstacles; }
    CursorList<MWConnection*>& GetOpenList() { return m_openList; }
    uint8_t obstaclesChanged = 0;
    // The NPCs' effective sight ranges of the current tick.
    MWSightRangeCache sightRanges;

private:
    struct LayerBuild {
        std::vector<MWPoint*> points;
        std::vector<MWLine*> lines;
        std::vector<MWSector*> sectors;
        std::vector<MWSightObstacle*> obstacles;
        std::vector<MWMask*> masks;
        std::vector<MWPatch*> patches;
    };
    struct CellBuild {
        std::vector<MWPoint*> points;
        std::vector<MWLine*> lines;
        std::vector<MWSector*> sectors;
        std::vector<MWSightObstacle*> obstacles;
        std::vector<MWMask*> masks;
    };
    // A box's cells after the conversion to clamped cell coordinates.
    struct CellRange {
        int minX, minY, maxX, maxY;
    };

    bool CanRegister(uint16_t layer) const;
    CellRange CellsOfBox(const VCGeoBoundingBox2D& box) const;
    static VCGeoBoundingBox2D CellBox(int cx, int cy);
    size_t BuildIndex(uint16_t layer, int cx, int cy) const;
    // Appends to the layer list (when asked) and to the given cells, or to nothing when any of
    // them is full.
    template <typename T>
    bool Append(T* object, uint16_t layer, bool layerList, std::vector<T*> LayerBuild::*layerMember,
                std::vector<T*> CellBuild::*cellMember, const std::vector<size_t>& cells);
    // The build indexes of the box's cells (clamped, row-major) that pass the finer test.
    template <typename Test>
    std::vector<size_t> CellsMeeting(const VCGeoBoundingBox2D& box, uint16_t layer,
                                     Test test) const;
    void DestroyContents();

    VCGeoBoundingBox2D m_levelBox;
    uint16_t m_columns = 0;
    uint16_t m_rows = 0;
    uint16_t m_layerCount = 0;
    bool m_layersSet = false;
    bool m_compacted = false;
    uint32_t m_compactSerial = 0;
    // Owned directly; also entry 0 of the sight obstacle table.
    MWSightObstacle* m_groundObstacle = nullptr;
    std::vector<LayerBuild> m_layerBuildLists;
    std::vector<CellBuild> m_cellBuildLists;
    std::vector<GridLayer> m_layerTable;
    std::vector<GridCell> m_cellTable;
    std::vector<MWSightObstacle*> m_sightObstacleTable;
    std::vector<MWSector*> m_sectorTable;
    std::vector<MWConnection*> m_connectionTable;
    std::vector<MWPatch*> m_patchTable;
    std::vector<MWSectorBuilding*> m_buildingTable;
    std::vector<MWObjectScript*> m_scriptObjectTable;
    CursorList<DisabledObstacle> m_disabledObstacles;
    CursorList<MWConnection*> m_openList;

public:
    // The grid's part of a save: what play changes of the level geometry (patches, doors,
    // script sectors, buildings, railroads, lifts, door sectors, disabled obstacles), in the
    // file's direction and by the save's version (the file's version word). Reading first puts
    // every patch back as the level made it. False on the first transfer that fails, on a
    // shifted marker and on a reference the tables cannot resolve.
    bool Serialize(VCFile& file);
    // ---------------------------------------------------------------------------------------
    // Geometry hunk readers, sector lookups and gathers.
public:
    // What a geometry hunk reader answers when its hunk cannot be read: never a payload's
    // length, so the level load fails on it.
    static constexpr uint32_t kHunkFailed = 0xFFFFFFFFu;
    // Lookup answers besides a sector id.
    static constexpr int32_t kBlocked = -1;
    static constexpr int32_t kNothing = -2;

    // The ten geometry hunk readers. Each is given the level file at the start of the payload
    // and answers the bytes it consumed, or kHunkFailed when a count, id, index or layer of the
    // hunk names nothing that exists (or a hunk it needs was not read yet). No read passes the
    // payload's end (MWRecordReader::Limit), so a hunk that says more than it holds fails too.
    // The motion reader fills the path finder's two per-layer tables; the finder reads the rest
    // of the hunk itself.
    uint32_t LoadMotionHunk(VCFile& file, MWPathFinder* pathFinder);
    uint32_t LoadBuildingHunk(VCFile& file);
    uint32_t LoadBondHunk(VCFile& file);
    uint32_t LoadJumpHunk(VCFile& file);
    uint32_t LoadLiftHunk(VCFile& file);
    uint32_t LoadMaskHunk(VCFile& file);
    uint32_t LoadMaterialHunk(VCFile& file);
    uint32_t LoadSightHunk(VCFile& file);
    uint32_t LoadScriptHunk(VCFile& file);
    uint32_t LoadTacticalHunk(VCFile& file);
    // Empties the behaviour code's tactical tables (surround paths, rally, siesta, seek points,
    // hot corners, combat points, cover lines, ambush points) and the horse parkings, destroying
    // their entries.
    // The tactical reader starts with it, and the grid's destruction ends with it, so that no
    // table outlives the sectors its entries name.
    static void ClearTacticalTables();

    // The sector registered under an id, or null for an id the table does not hold.
    MWSector* GetSector(uint16_t id) const;
    // The lists of the running world that some gathers and the script-sector registration read;
    // the world object hands them over (none: those parts gather nothing).
    void SetWorldLists(const std::vector<MWElementMobile*>* mobiles,
                       const std::vector<MWElementActor*>* actors);
    const std::vector<MWElementActor*>* GetWorldActors() const { return m_worldActors; }

    // Sector lookups at a map point. Each answers a sector id, kBlocked (-1: the point lies in a
    // non-walkable sector of the layer that answered) or kNothing (-2). Ids run to 65,534, so
    // the answer is wider than the 16 bits a layer needs. A point outside the level box or a
    // layer past L answers kNothing and reads no cell.
    int32_t FindSectorOnLayer(const VCGeoPoint2D& point, uint16_t layer, MWSector*& sector) const;
    // First layer from the top that answers; kBlocked with layer -1 when none does.
    int32_t FindSectorAt(const VCGeoPoint2D& point, MWSector*& sector, int16_t& layer) const;
    // First walkable area from the top; kBlocked (layer untouched) when none.
    int32_t FindWalkableSectorAt(const VCGeoPoint2D& point, MWSector*& sector,
                                 int16_t& layer) const;
    // The second layer from the top that answers, else the first; kNothing when none does.
    int32_t FindSectorAtBelow(const VCGeoPoint2D& point, MWSector*& sector, int16_t& layer) const;
    // The given layer's answer; when it is blocked, the nearest other layer (never the top one)
    // that is not.
    int32_t FindSectorNear(const VCGeoPoint2D& point, MWSector*& sector, int16_t& layer) const;

    // Gathers: they append to the caller's list, each item once and never an item the list held
    // already; an item must hold the kind mask in full (kind AND mask == mask) and be enabled.
    // Cell gathers take a cell index (GetCellIndex); an index outside the table gathers nothing.
    void GatherCellPoints(CursorList<MWPoint*>& list, int cellIndex, uint32_t mask) const;
    void GatherCellLines(CursorList<MWLine*>& list, int cellIndex, uint32_t mask) const;
    void GatherCellSectors(CursorList<MWSector*>& list, int cellIndex, uint32_t mask) const;
    void GatherCellSightObstacles(CursorList<MWSightObstacle*>& list, int cellIndex,
                                  uint32_t mask) const;
    void GatherCellMasks(CursorList<MWMask*>& list, int cellIndex, uint32_t mask) const;
    // Box and segment gathers visit the clamped cells of the box (a box beyond the level still
    // gathers its border cells) on the layer; a layer past L gathers nothing.
    void GatherLinesInBox(CursorList<MWLine*>& list, uint16_t layer, const VCGeoBoundingBox2D& box,
                          uint32_t mask) const;
    void GatherLinesAlongSegment(CursorList<MWLine*>& list, uint16_t layer,
                                 const VCGeoSegment2D& segment, uint32_t mask) const;
    // No exact test; with mask bit 0x2 also the mobiles' repulsive points inside the box.
    void GatherPointsInBox(CursorList<MWPoint*>& list, uint16_t layer,
                           const VCGeoBoundingBox2D& box, uint32_t mask) const;
    void GatherSectorsInBox(CursorList<MWSector*>& list, uint16_t layer,
                            const VCGeoBoundingBox2D& box, uint32_t mask) const;
    // With mask bit 0x1 or 0x2 also the mobiles' obstacles.
    void GatherSightObstaclesInBox(CursorList<MWSightObstacle*>& list, uint16_t layer,
                                   const VCGeoBoundingBox2D& box, uint32_t mask) const;
    void GatherSightObstaclesAlongSegment(CursorList<MWSightObstacle*>& list, uint16_t layer,
                                          const VCGeoSegment2D& segment, uint32_t mask) const;
    void GatherMasksInBox(CursorList<MWMask*>& list, uint16_t layer,
                          const VCGeoBoundingBox2D& box) const;
    void GatherMasksCoveringFoot(CursorList<MWMask*>& list, uint16_t layer,
                                 const VCGeoBoundingBox2D& box, const VCGeoPoint2D& foot) const;
    void GatherMasksCoveringPoint(CursorList<MWMask*>& list, uint16_t layer,
                                  const VCGeoBoundingBox2D& box, const MWVector3D& point) const;
    // The parts of the mobiles on the layer whose box meets the box (or segment).
    void GatherMobileLinesInBox(CursorList<MWLine*>& list, uint16_t layer,
                                const VCGeoBoundingBox2D& box) const;
    void GatherMobileLinesInsideBox(CursorList<MWLine*>& list, uint16_t layer,
                                    const VCGeoBoundingBox2D& box) const;
    void GatherMobileSightObstaclesInBox(CursorList<MWSightObstacle*>& list, uint16_t layer,
                                         const VCGeoBoundingBox2D& box) const;
    void GatherMobileSightObstaclesAlongSegment(CursorList<MWSightObstacle*>& list, uint16_t layer,
                                                const VCGeoSegment2D& segment) const;
    // Lines meeting the box and points inside it, without the once-only check; each mobile
    // that gave a part is appended once per call. True when a mobile was appended.
    bool GatherMobilePartsInBox(CursorList<MWElementMobile*>& mobiles, CursorList<MWPoint*>& points,
                                CursorList<MWLine*>& lines, uint16_t layer,
                                const VCGeoBoundingBox2D& box) const;

    // After the load: every actor joins the actor list of each script zone it stands in, without
    // events. Actors outside the level box or on a layer past L join none.
    void RegisterActorsInScriptSectors();

private:
    // The readers' shared steps.
    struct HunkReading;
    // A new sector's id must be fresh: false for the id that means none, an id the table
    // already holds (the counter wrapped) or any id once the counter ran out.
    bool IsFreshSectorId(const MWSector& sector) const;
    // Puts a sector that no query may find into the sector table, which owns it.
    bool KeepSector(MWSector* sector);
    // A sector's polygon record, whole: false (counting nothing) when it was cut short.
    static bool ReadPolygonRecord(MWSector& sector, HunkReading& reading);
    // x, y, area id, layer of a tactical record; false for an area or layer that names nothing.
    bool ReadLocation(HunkReading& reading, MWLocation& location, bool unsignedXY);

public:
    // An area reference of a level record: 0xFFFF is none; false for an id the sector table
    // does not hold or a layer past L.
    bool ResolveArea(uint16_t id, uint16_t layer, MWSector*& area) const;
    // Registers a new sector made by a level record with the layer list; a sector with a stale
    // id or one the grid refuses is deleted, and the answer is false.
    bool AdoptSector(MWSector* sector, uint16_t layer);
    // Registers a new sector (a lift landing) on two layers with the layer list; a sector that
    // cannot be registered at all is deleted. False on any refusal.
    bool AdoptSectorOnLayers(MWSector* sector, uint16_t first, uint16_t second);

private:
    // A found lift landing answers for its parent lift (on the top layer).
    int32_t ApplyParentRule(int32_t answer, MWSector*& sector, int16_t& layer) const;
    // The candidates of one gather before they reach the caller's list.
    template <typename T>
    class GatherResult;
    // The clamped cells of a box on a layer; false when there is nothing to visit.
    bool CellRangeOf(const VCGeoBoundingBox2D& box, uint16_t layer, CellRange& range) const;
    template <typename T>
    void GatherCell(CursorList<T*>& list, GridItemList<T> GridCell::*member, int cellIndex,
                    uint32_t mask) const;
    template <typename T>
    void CollectBox(GatherResult<T>& result, GridItemList<T> GridCell::*member, uint16_t layer,
                    const VCGeoBoundingBox2D& box, uint32_t mask) const;
    template <typename T>
    void CollectSegment(GatherResult<T>& result, GridItemList<T> GridCell::*member, uint16_t layer,
                        const VCGeoSegment2D& segment, uint32_t mask) const;
    template <typename Visit>
    void ForEachMobile(uint16_t layer, Visit visit) const;
    template <typename Meets>
    void CollectMobileObstacles(GatherResult<MWSightObstacle>& result, uint16_t layer,
                                Meets meets) const;

    // Per (column, row): bit l set when layer l's cell lists any sector (bit 7 for layer 7 and
    // above). Built at compaction; the point lookups skip empty cells without touching them.
    void BuildSectorOccupancy();
    // The sector test of one layer at the point, whose cell on layer 0 is `plane`.
    int32_t LayerAnswer(const VCGeoPoint2D& point, int plane, uint16_t layer,
                        MWSector*& sector) const;

    const std::vector<MWElementMobile*>* m_worldMobiles = nullptr;
    const std::vector<MWElementActor*>* m_worldActors = nullptr;
    std::vector<uint8_t> m_sectorOccupancy;

    // ---- Sight and ray tests, movement tests, door routes and door validation.
public:
    // Door reports go to the shell's sink, and to this observer when one is set.
    using ReportObserver = void (*)(const std::string& text);
    static void SetReportObserver(ReportObserver observer);

    // The finalisation after the last hunk: compaction, pairing of the connections, shadow
    // centres (when the level's mask flag is set) and door checks with Brannock's standing and
    // lying boxes. The first form takes both from the running world. Runs once per grid.
    void ValidateDoors();
    void ValidateDoors(bool maskFlag, const MWElement* brannock);

    // Whether the straight line A-B in space meets no sight obstacle (sight flag set) or no
    // obstacle that stops shots (clear).
    bool IsLineClear3D(const MWVector3D& a, const MWVector3D& b, uint8_t sightFlag) const;
    // True when the ray is clear; false on a hit, with its point and obstacle (null: ground).
    bool TraceRay(const MWVector3D& start, const MWVector3D& end, MWVector3D& hit,
                  MWSightObstacle*& obstacle, uint32_t kindMask) const;
    // As TraceRay for obstacles that stop shots, with the surface kind (1 floor or ground,
    // 2 outline edge, 3 top, 4 underside) and unit normal of the hit.
    bool TraceRayWithNormal(const MWVector3D& start, const MWVector3D& end, MWVector3D& hit,
                            MWVector3D& normal, int32_t& surfaceKind,
                            MWSightObstacle*& obstacle) const;
    // As TraceRayWithNormal with the surface kind that a bounce needs: 1 floor, ground or flat
    // top; 2 outline edge (a wall, 2D normal); 3 sloped top or underside (3D normal).
    bool TraceBounce(const MWVector3D& start, const MWVector3D& end, MWVector3D& hit,
                     MWVector3D& normal, int32_t& surfaceKind, MWSightObstacle*& obstacle) const;
    // Whether the integer parts of the point lie within the grid's columns and rows.
    bool IsInsideGrid(const VCGeoPoint2D& point) const;
    // True when nothing lies between P and the height limit; otherwise the floor (ceiling) found.
    bool FindFloorBelow(const MWVector3D& p, float minimum, MWVector3D& out,
                        MWSightObstacle*& obstacle) const;
    bool FindCeilingAbove(const MWVector3D& p, float maximum, MWVector3D& out,
                          MWSightObstacle*& obstacle) const;
    // The world point drawn at the screen point: the first surface hit from the top of the
    // level down to the ground. The point is always written and good either way (the hit, or the
    // ground point when the ray is clear); the answer only says whether the ray met nothing.
    bool PickScreenPoint(MWVector3D& out, const VCGeoPoint2D& screen, uint32_t kindMask) const;

    // Movement tests against the walls (lines of kind 0x2) of one layer.
    bool IsBoxFree(const VCGeoBoundingBox2D& box, uint16_t layer) const;
    bool IsSegmentFree(const VCGeoPoint2D& p0, const VCGeoPoint2D& p1, uint16_t layer) const;
    bool CanMoveStraight(const VCGeoPoint2D& start, const VCGeoPoint2D& goal, uint16_t layer,
                         const VCGeoPoint2D& halfExtents) const;
    bool CanMoveStraightAmongMobiles(const VCGeoPoint2D& start, const VCGeoPoint2D& goal,
                                     uint16_t layer, const VCGeoPoint2D& halfExtents) const;
    bool IsPlaceReachable(const VCGeoPoint2D& start, const VCGeoPoint2D& goal, uint16_t layer,
                          const VCGeoBoundingBox2D& bodyBox) const;
    // Move the box out of the walls; true when it ends free.
    bool PushBoxOutOfLines(VCGeoBoundingBox2D& box, uint16_t layer) const;
    bool PushBoxOutOfLinesFacing(VCGeoBoundingBox2D& box, const VCGeoPoint2D& reference,
                                 uint16_t layer) const;

    // Door routes: the chain of connections from the start area to the goal, appended to the
    // route goal first.
    bool FindDoorRouteToPoint(CursorList<MWConnection*>& route, const MWElement* actor,
                              const VCGeoPoint2D& start, MWSectorMotionArea* startArea,
                              const VCGeoPoint2D& goal, MWSectorMotionArea* goalArea);
    bool FindDoorRouteToConnection(CursorList<MWConnection*>& route, const MWElement* actor,
                                   const VCGeoPoint2D& start, MWSectorMotionArea* startArea,
                                   MWConnection* goalConnection);
    MWConnection* SearchDoorRouteToPoint(const MWElement* actor, const VCGeoPoint2D& goal,
                                         MWSectorMotionArea* goalArea);
    MWConnection* SearchDoorRouteToConnection(const MWElement* actor, MWConnection* goalConnection);

private:
    // Seeds the open list with the start area's passable connections; h is measured to target.
    void SeedDoorSearch(const MWElement* actor, const VCGeoPoint2D& start,
                        MWSectorMotionArea* startArea, const VCGeoPoint2D& target);
    // The search loop; the goal is an area or a connection.
    MWConnection* SearchDoorRoute(const MWElement* actor, const VCGeoPoint2D& target,
                                  const MWSectorMotionArea* goalArea,
                                  const MWConnection* goalConnection);
    bool AppendDoorRoute(CursorList<MWConnection*>& route, MWConnection* last) const;
    // Both movement tests of a straight move, with or without the mobiles' lines.
    bool SweepBox(const VCGeoPoint2D& start, const VCGeoPoint2D& goal, uint16_t layer,
                  const VCGeoPoint2D& halfExtents, bool withMobiles) const;
    bool PushBox(VCGeoBoundingBox2D& box, uint16_t layer, const VCGeoPoint2D* reference) const;
    // The ray trace behind TraceRay and TraceRayWithNormal.
    bool Trace(const MWVector3D& start, const MWVector3D& end, MWVector3D& hit,
               MWSightObstacle*& obstacle, uint32_t kindMask, MWVector3D* normal,
               int32_t* surfaceKind) const;
    void CheckDoorSide(const MWConnection& connection, bool inSide,
                       const VCGeoBoundingBox2D& standing, const VCGeoBoundingBox2D& lying);

    bool m_doorsValidated = false;

    // ---------------------------------------------------------------------------------------
    // Picture patches.
public:
    // Registers the patch (table, and the layer's patch list when asked; the
    // layer list owns it from then on) and its sectors: the wall copies of each state on layers
    // 0, 1, 2 ..., the others on the patch's layer, then the presence polygon with, for a
    // reacting patch, its edge lines. False when the layer is not there or a list is full.
    bool RegisterPatch(MWPatch* patch, uint16_t layer, bool layerList);
    // A mask of a layer's build list by its place in it; null past the list.
    MWMask* GetBuildMask(uint16_t layer, uint16_t index) const;

    // ---------------------------------------------------------------------------------------
    // The frame pass: answers and clears whether mask sectors changed since the last call.
    // Nothing raises it yet.
public:
    bool PollMaskChanges()
    {
        const bool changed = maskChanged != 0;
        maskChanged = 0;
        return changed;
    }
    uint8_t maskChanged = 0;
};
