// The path finder: the level's path graph (read from the second half of the "MOVE" hunk), the
// clearance tests and the A* search over one area of the graph. One per mission, owned by the
// world object. Requests and the worker thread are still a stand-in: Update hands out results
// queued with Deliver.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "AI/MWPathCornerTable.h"
#include "AI/MWPathLink.h"
#include "AI/MWPathNode.h"
#include "AI/MWPathRequest.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "VCLIBNG/Geometry/VCGeoPolyLine2DList.h"
#include "VCLIBNG/Geometry/VCGeoSegment2D.h"

class VCDrawManager;
class VCFile;
class MWEngine;
class MWFastFindGrid;
class MWSectorMotionArea;

class MWPathFinder {
public:
    struct MotionAreaRecord;
    // What LoadGraph answers for a graph it refuses: never a payload length, so the level load
    // fails its length check.
    static constexpr uint32_t kGraphRefused = 0xFFFFFFFFu;
    // Corner bits of a node, clockwise on screen (y grows downwards).
    static constexpr uint8_t kCornerTopLeft = 1;
    static constexpr uint8_t kCornerTopRight = 2;
    static constexpr uint8_t kCornerBottomRight = 4;
    static constexpr uint8_t kCornerBottomLeft = 8;

    // Takes the global grid for the searches.
    MWPathFinder();
    ~MWPathFinder();
    MWPathFinder(const MWPathFinder&) = delete;
    MWPathFinder& operator=(const MWPathFinder&) = delete;

    // ---------------------------------------------------------------------------------------
    // Requests (stand-in until the worker exists).

    // A finished search: true with the request (the caller's from then on) and its points.
    bool Update(const VCGeoBoundingBox2D& viewBox, MWPathRequest*& request,
                std::vector<VCGeoPoint2D>& points);
    void SetDrawManager(VCDrawManager* manager) { drawManager = manager; }
    void Start() { running = true; }
    void Stop() { running = false; }
    // Queues a finished search (the finder owns the request until Update hands it over).
    void Deliver(MWPathRequest* request, std::vector<VCGeoPoint2D> points);

    // The requests and results in a save.
    bool Serialize(VCFile& file);

    VCGeoBoundingBox2D lastViewBox;
    VCDrawManager* drawManager = nullptr;
    bool running = false;

    // ---------------------------------------------------------------------------------------
    // The graph.

    // One group of nodes, allocated together.
    struct NodeGroup {
        std::vector<MWPathNode> nodes;
    };
    struct Area {
        std::vector<NodeGroup> groups;
        uint32_t nodeCount = 0;
    };
    struct Layer {
        std::vector<Area> areas;
    };
    struct AreaKey {
        uint16_t key = 0;
        uint16_t area = 0;
    };

    // Reads the graph half of the "MOVE" hunk from the file's position and links it; answers
    // the bytes read, or kGraphRefused (the finder left empty, a report made) for a graph that
    // is cut short or names anything it does not hold, or breaks the invariants the search
    // relies on.
    uint32_t LoadGraph(VCFile& file);
    // The area index of a motion-area sector id; 0, with a report, when no area has that key.
    uint16_t ConvertSector(uint16_t sectorId);
    // The world whose log the finder reports to once the graph is loaded.
    void SetLog(const MWEngine* engine) { log = engine; }
    // Debug overlays for one footprint class, drawn on surface 0.
    void DrawGraphLinks(const VCGeoBoundingBox2D& viewBox, float zoom, uint16_t footprint);
    void DrawGraphCorners(const VCGeoBoundingBox2D& viewBox, float zoom, uint16_t footprint);
    // The number of footprint classes.
    uint16_t GetPathBodyBoxCount() const { return static_cast<uint16_t>(footprints.size()); }
    // Empties the graph (not the motion-area tables).
    void ClearGraph();

    std::vector<VCGeoVector2D> footprints;
    std::vector<Layer> layers;
    std::vector<MWPathLink> links;
    std::vector<MWPathCornerTable> cornerTables;
    std::vector<AreaKey> areaTable;

    // ---------------------------------------------------------------------------------------
    // The search.

    // Searches a route on the layer, in the area of the sector, for the footprint class, and
    // leaves it in `result` (start first). startMoved: the start was pushed out of an obstacle,
    // so a clear straight leg to the goal is the route. The abort byte (the finder's own when
    // none is given) stops the search before its next expansion.
    bool FindPath(uint16_t layer, uint16_t sectorId, uint16_t footprint, const VCGeoPoint2D& start,
                  const VCGeoPoint2D& goal, uint8_t startMoved,
                  const std::atomic<uint8_t>* abort = nullptr);
    void ResetSearch();
    void SeedSearch(const VCGeoPoint2D& start, const VCGeoPoint2D& goal);
    MWPathNode* SearchGraph(const VCGeoPoint2D& goal);
    void InsertOpen(MWPathNode* node);
    // False when the walk meets no entry corner (the route is then given up).
    bool AddSeedCorners(MWPathNode* node, uint8_t entries, uint8_t exits);
    // AddLinkCorners' answer when the walk meets no entry corner.
    static constexpr uint8_t kWalkFailed = 0xFF;
    // The exit corners for the link's origin node; kWalkFailed when the walk meets no entry
    // corner.
    uint8_t AddLinkCorners(MWPathLink* link, uint8_t exits);
    static int CountCorners(uint8_t value);

    // Clearance tests for the footprint, layer and area of the search in progress.
    static VCGeoPoint2D CornerPoint(const MWPathNode& node, uint8_t corner,
                                    const VCGeoVector2D& half);
    static bool CornerFaces(const VCGeoPoint2D& point, const MWPathNode& node, uint8_t corner,
                            const VCGeoVector2D& half, int sense);
    bool IsClearOfAreaEdges(const VCGeoPoint2D& a, const VCGeoPoint2D& b) const;
    bool IsPlaceFree(const VCGeoPoint2D& point) const;
    bool IsSweepClear(VCGeoPoint2D a, VCGeoPoint2D b) const;
    bool IsOnOpenSide(const VCGeoPoint2D& point, const MWPathNode& node) const;

    // Sets the search's layer, area and footprint as FindPath does; false when any lies outside
    // the graph or the motion-area table. For the clearance tests on their own.
    bool SelectSearch(uint16_t layer, uint16_t area, uint16_t footprint);
    // The grid the tests read (the global one by default).
    void SetGrid(const MWFastFindGrid* searchGrid) { grid = searchGrid; }

    // Working state of the search.
    uint16_t searchLayer = 0;
    Area* searchArea = nullptr;
    const MotionAreaRecord* searchMotionArea = nullptr;
    uint16_t searchFootprint = 0;
    VCGeoVector2D halfSize;
    float bestF = 2e10f;
    MWPathNode* bestNode = nullptr;
    uint16_t candidateLimit = 1;
    VCGeoPolyLine2DList result;
    // The route while it is built (goal first, each corner walk adding at its end) and
    // straightened.
    std::vector<VCGeoPoint2D> route;
    std::atomic<uint8_t> abortFlag{0};
    // Nodes taken off the open list over the finder's life (for measurements).
    uint64_t expansions = 0;

private:
    struct OpenEntry {
        MWPathNode* node;
        int32_t next;
    };
    // The open list: singly linked entries in a pool, ascending f.
    std::vector<OpenEntry> openPool;
    int32_t openHead = -1;
    MWPathNode* TakeOpen();
    // The corner walk shared by the two Add operations; the entry corner reached, 0 for none.
    uint8_t WalkCorners(const MWPathNode& node, uint8_t entries, uint8_t exits, bool linkWalk);
    bool ReadGraph(VCFile& file, uint32_t& consumed, const char*& fault);

    const MWFastFindGrid* grid = nullptr;
    const std::atomic<uint8_t>* searchAbort = nullptr;
    struct Result {
        MWPathRequest* request;
        std::vector<VCGeoPoint2D> points;
    };
    std::deque<Result> results;

    // ---------------------------------------------------------------------------------------
    // The motion half of the "MOVE" hunk, filled by the grid's reader.
public:
    // One motion area (or lift) of a layer with the boundary segments the hunk gives for it.
    // The area belongs to the grid.
    struct MotionAreaRecord {
        MWSectorMotionArea* area = nullptr;
        std::vector<VCGeoSegment2D> segments;
    };
    // Per layer, in hunk order: the area records, and a second list per layer that the graph
    // search fills. Owned by the finder.
    std::vector<std::vector<std::unique_ptr<MotionAreaRecord>>> motionAreas;
    std::vector<std::vector<MotionAreaRecord*>> secondAreas;
    const MWEngine* log = nullptr;

    // ---------------------------------------------------------------------------------------
    // What the steps need of the request list until the worker's request handling exists.
public:
    // Takes the requester's queued requests and results away; they are discarded.
    void CancelRequest(const MWElement* requester);
    // Lets go of the steps that go: their requests stay, pointing at no step.
    void ForgetSteps(const std::function<bool(const MWSequenceElement*)>& gone);
};
