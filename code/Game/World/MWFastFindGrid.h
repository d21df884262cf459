// The level's geometry database: it owns the sectors, connections, lines, points, masks, patches
// and sight obstacles of one mission and indexes them in 64 x 64 cells per layer, so that the
// position, movement and sight queries only look at what lies near. One per mission, a member of
// the world object, reached through MWFastFindGrid::Instance.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "VCLIBNG/Containers/CursorList.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoVector2D.h"
#include "World/DisabledObstacle.h"
#include "World/GridCell.h"
#include "World/GridLayer.h"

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

class MWFastFindGrid {
public:
    static constexpr int CellSize = 64;
    static constexpr int CellShift = 6;
    // The cell diagonal.
    static constexpr VCGeoVector2D CellDiagonal{64.0f, 64.0f};
    // The longest compact list: counts are 16-bit.
    static constexpr size_t MaxListEntries = 0xFFFF;
    // The largest level: cell coordinates are signed 16-bit values.
    static constexpr int MaxLevelPixels = 32767;
    // The cell build lists of all layers together stay below this many bytes.
    static constexpr size_t MaxCellBuildBytes = 64u * 1024u * 1024u;
    // The value every reference operation writes for no object.
    static constexpr uint16_t NoReference = 0xFFFF;

    // The global grid pointer: the grid under construction or alive last.
    static MWFastFindGrid* Instance;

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
    bool IsCompacted() const { return compacted; }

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
    const VCGeoBoundingBox2D& GetLevelBox() const { return levelBox; }
    uint16_t GetColumns() const { return columns; }
    uint16_t GetRows() const { return rows; }
    uint16_t GetLayerCount() const { return layerCount; }
    // Compact tables (empty before compaction); null past the table.
    const GridLayer* GetLayer(uint16_t layer) const;
    const GridCell* GetCell(int index) const;
    size_t GetCellCount() const { return cellTable.size(); }
    // Layer 0's obstacle build list in registration order, for the readers that name SGHT
    // obstacles by index; null past the list.
    MWSightObstacle* GetBuildObstacle(uint16_t index) const;

    std::vector<MWSightObstacle*>& GetSightObstacleTable() { return sightObstacleTable; }
    std::vector<MWSector*>& GetSectorTable() { return sectorTable; }
    std::vector<MWConnection*>& GetConnectionTable() { return connectionTable; }
    std::vector<MWPatch*>& GetPatchTable() { return patchTable; }
    std::vector<MWSectorBuilding*>& GetBuildingTable() { return buildingTable; }
    std::vector<MWObjectScript*>& GetScriptObjectTable() { return scriptObjectTable; }
    CursorList<DisabledObstacle>& GetDisabledObstacles() { return disabledObstacles; }
    CursorList<MWConnection*>& GetOpenList() { return openList; }
    uint8_t obstaclesChanged = 0;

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

    VCGeoBoundingBox2D levelBox;
    uint16_t columns = 0;
    uint16_t rows = 0;
    uint16_t layerCount = 0;
    bool layersSet = false;
    bool compacted = false;
    // Owned directly; also entry 0 of the sight obstacle table.
    MWSightObstacle* groundObstacle = nullptr;
    std::vector<LayerBuild> layerBuildLists;
    std::vector<CellBuild> cellBuildLists;
    std::vector<GridLayer> layerTable;
    std::vector<GridCell> cellTable;
    std::vector<MWSightObstacle*> sightObstacleTable;
    std::vector<MWSector*> sectorTable;
    std::vector<MWConnection*> connectionTable;
    std::vector<MWPatch*> patchTable;
    std::vector<MWSectorBuilding*> buildingTable;
    std::vector<MWObjectScript*> scriptObjectTable;
    CursorList<DisabledObstacle> disabledObstacles;
    CursorList<MWConnection*> openList;

public:
    // The grid's part of a save: what play changes of the level geometry (patches, doors,
    // script sectors, buildings, railroads, lifts, door sectors, disabled obstacles), in the
    // file's direction and by the save's version (the file's version word). Reading first puts
    // every patch back as the level made it. False on the first transfer that fails, on a
    // shifted marker and on a reference the tables cannot resolve.
    bool Serialize(VCFile& file);
};
