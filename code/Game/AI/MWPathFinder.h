// The path finder: the level's path graph (read from the second half of the "MOVE" hunk), the
// clearance tests, the A* search over one area of the graph, and the requests that its worker
// thread searches one at a time. One per mission, owned by the world object.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "AI/MWPathChunkStore.h"
#include "AI/MWPathClassView.h"
#include "AI/MWPathCornerTable.h"
#include "AI/MWPathLink.h"
#include "AI/MWPathNode.h"
#include "AI/MWPathNodeState.h"
#include "AI/MWPathOpenList.h"
#include "AI/MWPathRequest.h"
#include "AI/MWPathSweepTable.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "VCLIBNG/Geometry/VCGeoPolyLine2DList.h"
#include "VCLIBNG/Geometry/VCGeoSegment2D.h"
#include "VCLIBNG/Threads/VCEvent.h"
#include "VCLIBNG/Threads/VCThread.h"

class VCDrawManager;
class VCFile;
class MWEngine;
class MWElement;
class MWElementActor;
class MWSequenceElement;
class MWFastFindGrid;
class MWLine;
class MWSectorMotionArea;

class MWPathFinder final : private MWPathOpenList::Seeds {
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
    // Requests and the worker thread.

    // Hand-over states of the worker.
    static constexpr uint8_t PF_STOPPED = 0;
    static constexpr uint8_t PF_IDLE = 1;
    static constexpr uint8_t PF_REQUEST_READY = 2;
    static constexpr uint8_t PF_RESULT_READY = 3;
    static constexpr uint8_t PF_SEARCHING = 4;

    // Takes the request (queued, or discarded when its requester cannot be pushed out of an
    // obstacle or is missing); true when queued.
    bool RequestPath(MWPathRequest* request);
    // Aborts the actor's request in the worker's hands and removes its first queued one.
    void CancelRequest(const MWElement* actor);
    // Lets go of the steps that go: their requests stay, pointing at no step (and are never
    // delivered).
    void ForgetSteps(const std::function<bool(const MWSequenceElement*)>& gone);
    // The actor's first request follows its new movement style.
    void RestyleToSneaking(const MWElementActor* actor);
    void RestyleToRunning(const MWElementActor* actor);
    void RestyleToWalking(const MWElementActor* actor);
    // Once per tick, main thread: collects a finished search (true with the request, the
    // caller's from then on, and its points; an aborted one hands the request out and answers
    // false) and hands the next request to the worker.
    bool Update(const VCGeoBoundingBox2D& viewBox, MWPathRequest*& request,
                std::vector<VCGeoPoint2D>& points);
    // Starts the worker (nothing when it runs); true.
    bool StartThread();
    // Stops the worker in whatever state and waits until it has left (nothing when stopped).
    void StopThread();
    // The worker thread's body.
    void WorkerLoop();
    // The requests and the abort byte in a save. Stops the worker for the transfer; a load
    // leaves it running, or stopped with the list empty when the load failed.
    bool Serialize(VCFile& file);
    // For tests and replays, never the game: no worker thread; Update runs the search of the
    // request it hands over at once, and the next Update collects it.
    void SetSynchronous(bool on) { m_synchronous = on; }
    uint8_t GetState() const { return m_state.load(std::memory_order_acquire); }
    // For tests: while held, the worker cannot store its next state.
    std::mutex& WorkerMutex() { return m_workerMutex; }
    const std::vector<MWPathRequest*>& Requests() const { return m_requests; }
    // For tests of the world's delivery: a finished search the next Update hands out ahead of
    // the worker's (the finder owns the request until then).
    void Deliver(MWPathRequest* request, std::vector<VCGeoPoint2D> points);

    void SetDrawManager(VCDrawManager* manager) { drawManager = manager; }
    // The world's names for starting and stopping the worker.
    void Start() { StartThread(); }
    void Stop() { StopThread(); }

    VCGeoBoundingBox2D lastViewBox;
    VCDrawManager* drawManager = nullptr;
    // Main thread: the worker is started.
    bool running = false;

    // ---------------------------------------------------------------------------------------
    // The graph.

    // One group of nodes, allocated together (a run of the node store).
    struct NodeGroup {
        std::span<MWPathNode> nodes;
    };
    struct Area {
        std::vector<NodeGroup> groups;
        uint32_t nodeCount = 0;
        // Every node of the groups in order, made by the first search of the area; a node's
        // index is its place here.
        std::vector<MWPathNode*> nodeTable;
        // Per footprint class, made by the first search of the class in the area.
        std::vector<MWPathClassView> classes;
        // Made with the first class view: each node's position by index, and the nodes filed
        // by square (those of square s, ascending, from squareStart[s] to squareStart[s + 1]),
        // so that seeding reads only the squares its zone meets.
        std::vector<VCGeoPoint2D> positions;
        float squareX = 0, squareY = 0, squareSize = 128;
        int squareColumns = 0, squareRows = 0;
        std::vector<uint32_t> squareStart;
        std::vector<uint32_t> squareNodes;
        // Each node's state in the latest search of the area, by index: made by the first
        // search, then kept; a search moves the serial on instead of clearing them.
        std::vector<MWPathNodeState> searchStates;
        uint32_t searchSerial = 0;
        void FileNodes();
        int SquareColumn(float x) const;
        int SquareRow(float y) const;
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
    // Every node, group by group: the groups' node lists are views into it.
    MWPathChunkStore<MWPathNode> nodeStore;
    std::vector<MWPathLink> links;
    std::vector<MWPathCornerTable> cornerTables;
    // Every node's free-corner masks and links, and every link's corner tables, in link order:
    // the nodes' and links' own lists are views into these.
    MWPathChunkStore<uint8_t> freeCornerStore;
    MWPathChunkStore<MWPathLink*> nodeLinkStore;
    std::vector<MWPathCornerTable*> linkCornerStore;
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
    // The corners for which CornerFaces holds in either sense, as a mask.
    static uint8_t FacingCorners(const VCGeoPoint2D& point, const MWPathNode& node,
                                 const VCGeoVector2D& half);
    bool IsClearOfAreaEdges(const VCGeoPoint2D& a, const VCGeoPoint2D& b) const;
    bool IsPlaceFree(const VCGeoPoint2D& point) const;
    bool IsSweepClear(VCGeoPoint2D a, VCGeoPoint2D b) const;
    bool IsOnOpenSide(const VCGeoPoint2D& point, const MWPathNode& node) const;
    // A node's state in the latest search of its area (as reset when none has been made), for
    // tests and measurements: the node must be one of the area's.
    MWPathNodeState& SearchState(Area& area, const MWPathNode& node);

    // Sets the search's layer, area and footprint as FindPath does; false when any lies outside
    // the graph or the motion-area table. For the clearance tests on their own.
    bool SelectSearch(uint16_t layer, uint16_t area, uint16_t footprint);
    // Makes the searched area's view of the searched class if it is not made yet.
    void PrepareClassView();
    // The grid the tests read (the global one by default).
    void SetGrid(const MWFastFindGrid* searchGrid)
    {
        m_grid = searchGrid;
        ForgetBlockers();
        m_aheadValid = false;
    }

    // Working state of the search.
    uint16_t searchLayer = 0;
    Area* searchArea = nullptr;
    const MotionAreaRecord* searchMotionArea = nullptr;
    uint16_t searchFootprint = 0;
    VCGeoVector2D halfSize;
    float bestF = 2e10f;
    MWPathNode* bestNode = nullptr;
    // The search ends at the first node that reaches the goal.
    static constexpr uint16_t kCandidateLimit = 1;
    // The route found (start first), empty when none; Update hands it to the caller whole.
    std::vector<VCGeoPoint2D> result;
    // The route while it is built (goal first, each corner walk adding at its end) and
    // straightened.
    std::vector<VCGeoPoint2D> route;
    std::atomic<uint8_t> abortFlag{0};
    // Nodes taken off the open list over the finder's life (for measurements).
    uint64_t expansions = 0;

private:
    // The searched area's node states and its current search serial.
    MWPathNodeState* m_states = nullptr;
    uint32_t m_serial = 0;
    // The node's state in the search in progress (reset on first use in the search).
    MWPathNodeState& State(const MWPathNode& node)
    {
        MWPathNodeState& state = m_states[node.index];
        if (state.serial != m_serial) state = MWPathNodeState{m_serial};
        return state;
    }
    // Seed states, per node index, as the open list reads them.
    static constexpr uint8_t kSeedSettled = MWPathOpenList::kSeedSettled;
    static constexpr uint8_t kSeedPending = MWPathOpenList::kSeedPending;
    static constexpr uint8_t kSeedWithdrawn = MWPathOpenList::kSeedWithdrawn;
    std::vector<uint8_t> m_seedState;
    // Per node index of the searched area: its g, as the nodes hold it.
    std::vector<float> m_nodeG;
    MWPathOpenList m_open{m_seedState, *this};
    void SettlePendingSeed(uint32_t index) override { SettleSeed(searchArea->nodeTable[index]); }
    // Per node index: start corners of a settled seed not yet swept (its first clear corner
    // settled it).
    std::vector<uint8_t> m_startUnchecked;
    // Sweeps the seed's remaining start corners: its startCorners are then exact.
    void FinishStartCorners(MWPathNode* node);
    // Seeding that leaves the sweeps of each node that passes the cheap tests until the search
    // first needs the node (taken off the list, relaxed, or compared in an insertion): the list
    // and the routes are those of SeedSearch.
    void SeedOnTrust(const VCGeoPoint2D& start, const VCGeoPoint2D& goal);
    // Puts the seeds found into the empty open list; ordered: every seed's f is a number.
    void ListSeeds(bool ordered);
    // The seeds of the latest search, kept to spare an allocation per search: f's bits above
    // the node index turned round. With f never negative, ascending keys are ascending f with
    // the later seed first.
    std::vector<uint64_t> m_seedKeys;
    std::vector<uint64_t> m_seedScratch;
    MWPathNode* SeedNode(uint64_t key) const
    {
        return searchArea->nodeTable[0xFFFFFFFFu - static_cast<uint32_t>(key)];
    }
    // Seeding's mark per node index of the searched area: in the zone.
    std::vector<uint64_t> m_zoneNodes;
    // Makes a node seeded on trust a true seed, or takes it back out of the search.
    void SettleSeed(MWPathNode* node);
    bool IsSeedPending(const MWPathNode* node) const
    {
        return m_seedState[node->index] == kSeedPending;
    }
    VCGeoPoint2D m_searchStart;
    // The searched motion area's edges with their boxes, made when the search is selected.
    struct AreaEdge {
        VCGeoPoint2D p, q;
        float x0, y0, x1, y1;
    };
    std::vector<AreaEdge> m_areaEdges;
    // The corner walk shared by the two Add operations; the entry corner reached, 0 for none.
    uint8_t WalkCorners(const MWPathNode& node, uint8_t entries, uint8_t exits, bool linkWalk);
    // The corners from `from` to `to`, both included, added to the route.
    void AddCornerWalk(const MWPathNode& node, uint8_t from, uint8_t to, bool clockwise);
    // The walks from one exit corner (both ways at once, the nearer entry taken) and from
    // several (the walk passing the fewest free corners outside the entries).
    uint8_t WalkFromExit(const MWPathNode& node, uint8_t entries, uint8_t exit, bool linkWalk);
    uint8_t WalkFromExits(const MWPathNode& node, uint8_t entries, uint8_t exits);

    const MWFastFindGrid* m_grid = nullptr;
    // Lines that blocked the latest sweeps of the search, with the cell they were met in.
    struct Blocker {
        VCGeoPoint2D p0, p1;
        const MWLine* line;
        uint16_t layer;
        int column;
        int row;
    };
    // The grid's repulsive lines per cell for the sweeps.
    mutable MWPathSweepTable m_sweepTable;
    // One side edge of a sweep, and the area a sweep covers.
    struct SweepSide;
    struct SweepArea;
    static constexpr int kBlockerCount = 8;
    struct BlockerSet {
        bool used = false;
        VCGeoPoint2D origin;
        uint64_t stamp = 0;
        Blocker blockers[kBlockerCount] = {};
    };
    static constexpr int kBlockerSets = 3;
    mutable BlockerSet m_blockerSets[kBlockerSets];
    mutable uint64_t m_blockerStamp = 0;
    void ForgetBlockers()
    {
        for (BlockerSet& set : m_blockerSets) set = {};
        m_blockerStamp = 0;
    }
    // The blockers kept for sweeps from the point (a set made anew when none is).
    Blocker* BlockersFrom(const VCGeoPoint2D& origin) const;
    // True when a kept blocker blocks the sweep (it then moves to the front).
    bool MeetsRecentBlocker(const SweepArea& area, const SweepSide& sideS, const SweepSide& sideT,
                            Blocker* blockers) const;
    // True when a line of the sweep table blocks the sweep (it is then kept first).
    bool MeetsTableLine(const SweepArea& area, const SweepSide& sideS, const SweepSide& sideT,
                        Blocker* blockers) const;
    bool CellBlocks(const SweepArea& area, const SweepSide& sideS, const SweepSide& sideT,
                    size_t index, int cx, int cy, Blocker* blockers) const;
    const std::atomic<uint8_t>* m_searchAbort = nullptr;

    // What the worker searches, copied from the request when it is handed over: the main
    // thread may restyle the request while the worker searches.
    struct SearchFields {
        uint16_t layer = 0;
        uint16_t sectorId = 0;
        uint16_t footprint = 0;
        VCGeoPoint2D start;
        VCGeoPoint2D goal;
        uint8_t startMoved = 0;
        bool operator==(const SearchFields&) const = default;
    };
    static SearchFields FieldsOf(const MWPathRequest& request);
    // FindPath leaving its route in `out` instead of `result`.
    bool SearchInto(const SearchFields& fields, const std::atomic<uint8_t>* abort,
                    std::vector<VCGeoPoint2D>& out);
    void HandOver();
    void RunHandedSearch();
    void Restyle(const MWElementActor* actor, int32_t familyCode, int32_t otherCode,
                 uint32_t posture);
    bool TransferRequests(VCFile& file);
    void DeleteRequests();

    // Service order; the first is the one in the worker's hands in states 2, 3 and 4.
    std::vector<MWPathRequest*> m_requests;
    std::atomic<uint8_t> m_state{PF_STOPPED};
    std::atomic<uint8_t> m_abortByte{0};
    MWPathRequest* m_currentRequest = nullptr;
    SearchFields m_handed;
    // The request queued behind the handed one, copied at the hand-over: the worker searches it
    // while the result waits to be collected, and answers at once when it is handed over next
    // unchanged and the grid is the same compaction.
    SearchFields m_nextHanded;
    bool m_hasNext = false;
    // The worker's own: what it searched ahead, the route found, the grid's compaction then.
    SearchFields m_ahead;
    bool m_aheadValid = false;
    uint32_t m_aheadSerial = 0;
    std::vector<VCGeoPoint2D> m_aheadRoute;
    // Stops a search ahead that will not be used (another request handed over, or a stop).
    std::atomic<uint8_t> m_aheadAbort{0};
    void SearchAhead(const SearchFields& next);
    uint32_t GridSerial() const;
    VCEvent m_wakeUp{kWakeUpEventName};
    // Held by the worker around its own stores of the state.
    std::mutex m_workerMutex;
    VCThread m_worker;
    bool m_synchronous = false;
    struct Delivered {
        MWPathRequest* request;
        std::vector<VCGeoPoint2D> points;
    };
    std::deque<Delivered> m_delivered;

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
};
