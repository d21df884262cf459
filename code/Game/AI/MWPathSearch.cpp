/*
 * Finds a route for one footprint across the nodes of a single area: an A* search over nodes, then
 * a pass that turns the chain of nodes into corner points. SearchInto drives it in a fixed order:
 * SelectSearch, ResetSearch, SeedOnTrust, SearchGraph, then the parent links walked from the goal
 * back to the start. Sweeps cost most, so a seed is listed unswept and settled when the open list
 * or a link comes to it. A node's index means the same node in nodeTable, positions, m_nodeG,
 * m_seedState and the open list. Corner sets are masks of the bits 1, 2, 4 and 8.
 */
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

using MWPathCorners::FacingAt;

// The g of a node not reached: above any real cost, so the first link that arrives wins the
// comparison in SearchGraph.
constexpr float kNoCost = 1e10f;
// The f to match, and the starting bestF. MWPathOpenList keeps a constant of its own with the same
// value.
constexpr float kNoTotal = 2e10f;
// A corner walk never needs more steps each way than the node has corners.
constexpr int kMaxWalkSteps = 4;

float Distance(const VCGeoPoint2D& p, const VCGeoPoint2D& q) { return p.VectorFrom(q).Length(); }

// The square a coordinate falls in; coordinates far outside stay far outside without
// overflowing.
int SquareOf(float value, float origin, float size)
{
    // With origin 100 and size 128, a value of 300 gives 200 / 128, so square 1, and a value of 50
    // gives -1. The limits are applied while the number is still a float, since converting one too
    // large for an int is undefined.
    const float square = std::floor((value - origin) / size);
    return square < -1.0f ? -1 : square > 65536.0f ? 65536 : static_cast<int>(square);
}

// Takes exactly one corner bit. The step from 8 wraps to 1, where a plain shift would leave the
// four corner bits.
uint8_t StepClockwise(uint8_t corner)
{
    return corner == 8 ? 1 : static_cast<uint8_t>(corner << 1);
}
uint8_t StepAnticlockwise(uint8_t corner)
{
    return corner == 1 ? 8 : static_cast<uint8_t>(corner >> 1);
}
bool IsSingleCorner(uint8_t mask) { return mask == 1 || mask == 2 || mask == 4 || mask == 8; }
// 5 is corners 1 and 4, 10 is corners 2 and 8: two corners with a corner outside the set between
// them either way round.
bool IsDiagonalPair(uint8_t mask) { return mask == 5 || mask == 10; }

// Sorts the keys ascending. Keys whose low words come strictly descending (seeds are found in
// index order) are sorted by their high words alone, a byte at a time from the lowest, the
// input taken backwards: equal high words then keep their low words ascending, as a full sort
// leaves them.
void SortSeedKeys(std::vector<uint64_t>& keys, std::vector<uint64_t>& scratch)
{
    const size_t count = keys.size();
    bool descending = true;
    for (size_t i = 1; i < count; ++i)
        descending &= static_cast<uint32_t>(keys[i]) < static_cast<uint32_t>(keys[i - 1]);
    // Short lists gain nothing from counting bytes, and without descending low words the backwards
    // trick below would leave equal high words in the wrong order.
    if (count < 32 || !descending) {
        std::sort(keys.begin(), keys.end());
        return;
    }
    // One reading of the keys fills the counts for all four passes: moving keys about does not
    // change how often a byte value occurs.
    uint32_t counts[4][256] = {};
    for (const uint64_t key : keys)
        for (int pass = 0; pass < 4; ++pass) ++counts[pass][(key >> (32 + 8 * pass)) & 0xFF];
    std::reverse(keys.begin(), keys.end());
    scratch.resize(count);
    uint64_t* from = keys.data();
    uint64_t* to = scratch.data();
    for (int pass = 0; pass < 4; ++pass) {
        const int shift = 32 + 8 * pass;
        uint32_t* place = counts[pass];
        // A byte all keys share leaves the order as it is.
        if (place[(from[0] >> shift) & 0xFF] == count) continue;
        // Turns counts into the first output position of each byte value: counts 3, 0, 2 become 0,
        // 3, 3. Filling from there in input order keeps the pass stable, and each later pass
        // relies on that.
        uint32_t sum = 0;
        for (int digit = 0; digit < 256; ++digit) {
            const uint32_t here = place[digit];
            place[digit] = sum;
            sum += here;
        }
        for (size_t i = 0; i < count; ++i) to[place[(from[i] >> shift) & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    // Each pass that is not skipped swaps the buffers, so after an odd number of them the sorted
    // keys lie in scratch and have to be brought back.
    if (from != keys.data()) std::copy(from, from + count, keys.data());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The search.

bool MWPathFinder::SelectSearch(uint16_t layer, uint16_t area, uint16_t footprint)
{
    // The area is dropped before the checks, so a refused request leaves searchArea null, which
    // ResetSearch and both seeding methods take as nothing to do.
    ForgetBlockers();
    searchArea = nullptr;
    searchMotionArea = nullptr;
    m_areaEdges.clear();
    if (layer >= layers.size() || area >= layers[layer].areas.size()) return false;
    if (layer >= motionAreas.size() || area >= motionAreas[layer].size()) return false;
    if (footprint >= footprints.size()) return false;
    searchLayer = layer;
    searchArea = &layers[layer].areas[area];
    searchMotionArea = motionAreas[layer][area].get();
    if (searchMotionArea != nullptr)
        for (const VCGeoSegment2D& edge : searchMotionArea->segments) {
            const VCGeoPoint2D& p = edge.p0;
            const VCGeoPoint2D& q = edge.p1;
            // Each edge is kept with its bounding box, worked out once here for the whole search.
            // An area without a motion area has an empty edge list.
            m_areaEdges.push_back({p, q, std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x),
                                   std::max(p.y, q.y)});
        }
    searchFootprint = footprint;
    halfSize = footprints[footprint];
    PrepareClassView();
    return true;
}

// Makes the tables for the selected footprint on first use and keeps them with the area. Needs
// searchArea and searchFootprint set. Once a view is made, this returns at once, so later changes
// to the nodes are not picked up here.
void MWPathFinder::PrepareClassView()
{
    Area& area = *searchArea;
    // The resize may move the views, so the reference to one is taken only afterwards.
    if (area.classes.size() < footprints.size()) area.classes.resize(footprints.size());
    MWPathClassView& view = area.classes[searchFootprint];
    if (view.IsMade()) return;
    // The table lists nodes group by group, and that order has to agree with each node's index. It
    // holds pointers into the groups' own storage, so a group's nodes must not move while it is in
    // use.
    if (area.nodeTable.size() != area.nodeCount) {
        area.nodeTable.clear();
        area.nodeTable.reserve(area.nodeCount);
        for (NodeGroup& group : area.groups)
            for (MWPathNode& node : group.nodes) area.nodeTable.push_back(&node);
    }
    view.Make(area.nodeTable, searchFootprint);
    if (area.positions.size() != area.nodeTable.size()) area.FileNodes();
}

// May answer -1 or a column past the last one for a coordinate outside the grid; a caller with
// such a coordinate has to clamp the result, as SeedOnTrust does.
int MWPathFinder::Area::SquareColumn(float x) const { return SquareOf(x, squareX, squareSize); }

int MWPathFinder::Area::SquareRow(float y) const { return SquareOf(y, squareY, squareSize); }

// Sorts node indices into a grid of squares, stored flat: the nodes of square s are squareNodes
// from squareStart[s] up to, not including, squareStart[s + 1]. Within a square they stay in index
// order.
void MWPathFinder::Area::FileNodes()
{
    positions.clear();
    for (const MWPathNode* node : nodeTable) positions.push_back(node->position);
    // Zero columns mark the nodes as unfiled. The early returns below leave it so, and SeedOnTrust
    // then goes through all positions instead.
    squareColumns = squareRows = 0;
    squareStart.clear();
    squareNodes.clear();
    if (positions.empty()) return;
    float x0 = positions[0].x, y0 = positions[0].y, x1 = x0, y1 = y0;
    for (const VCGeoPoint2D& p : positions) {
        // Positions are read as 16-bit numbers; any other leaves the nodes unfiled.
        if (!(std::fabs(p.x) <= 32768.0f && std::fabs(p.y) <= 32768.0f)) return;
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    // Squares of 128 units, larger when the nodes spread over more than 256 of them.
    squareSize = std::max(128.0f, std::max(x1 - x0, y1 - y0) / 256.0f);
    squareX = x0, squareY = y0;
    squareColumns = SquareColumn(x1) + 1;
    squareRows = SquareRow(y1) + 1;
    // One element more than there are squares, and each node is counted one place late, so the
    // running sum gives starts directly: squares holding 2, 0 and 3 nodes give 0, 2, 2, 5.
    squareStart.assign(static_cast<size_t>(squareColumns) * squareRows + 1, 0);
    for (const VCGeoPoint2D& p : positions)
        ++squareStart[static_cast<size_t>(SquareRow(p.y)) * squareColumns + SquareColumn(p.x) + 1];
    for (size_t i = 1; i < squareStart.size(); ++i) squareStart[i] += squareStart[i - 1];
    squareNodes.resize(positions.size());
    // A working copy of the starts that moves on as nodes are placed; squareStart itself must keep
    // the beginnings.
    std::vector<uint32_t> fill(squareStart.begin(), squareStart.end() - 1);
    for (uint32_t index = 0; index < positions.size(); ++index) {
        const VCGeoPoint2D& p = positions[index];
        squareNodes[fill[static_cast<size_t>(SquareRow(p.y)) * squareColumns +
                         SquareColumn(p.x)]++] = index;
    }
}

// Searches into the member result, so each call overwrites the route of the one before.
bool MWPathFinder::FindPath(uint16_t layer, uint16_t sectorId, uint16_t footprint,
                            const VCGeoPoint2D& start, const VCGeoPoint2D& goal, uint8_t startMoved,
                            const std::atomic<uint8_t>* abort)
{
    return SearchInto({layer, sectorId, footprint, start, goal, startMoved}, abort, result);
}

// Returns true with the route in out. On failure out is empty, because it is cleared first and
// filled only once the whole route is built.
bool MWPathFinder::SearchInto(const SearchFields& fields, const std::atomic<uint8_t>* abort,
                              std::vector<VCGeoPoint2D>& out)
{
    const uint16_t layer = fields.layer, sectorId = fields.sectorId;
    const uint16_t footprint = fields.footprint;
    const VCGeoPoint2D start = fields.start, goal = fields.goal;
    const uint8_t startMoved = fields.startMoved;
    // Only the address is kept, so the caller's flag must last until the search returns. With none
    // given, the member abortFlag is watched.
    m_searchAbort = abort != nullptr ? abort : &abortFlag;
    out.clear();
    bestNode = nullptr;
    // A layer, area or class the graph does not hold has no route.
    if (!SelectSearch(layer, ConvertSector(sectorId), footprint)) return false;
    ResetSearch();
    if (!IsPlaceFree(goal)) return false;
    // A start that was pushed out of an obstacle and sees the goal needs no search. This route
    // holds the goal alone, while a searched one begins with the start.
    if (startMoved == 1 && IsClearOfAreaEdges(start, goal) && IsSweepClear(start, goal)) {
        out.push_back(goal);
        return true;
    }
    SeedOnTrust(start, goal);
    MWPathNode* best = SearchGraph(goal);
    bestNode = best;
    if (best == nullptr) return false;

    // Built from the goal backwards: route holds the points in reverse.
    route.clear();
    route.push_back(goal);
    // The corners of the current node from which the route goes on. Each link turns the set for
    // its target into the set for its origin, so the corner picked at one node limits the choice
    // at the node before it.
    uint8_t exits = State(*best).goalCorners;
    MWPathNode* node = best;
    MWPathLink* link = State(*best).parent;
    // Parents never form a cycle with costs that are not negative; bounded all the same.
    for (uint32_t steps = 0; link != nullptr; ++steps) {
        if (steps >= searchArea->nodeCount) return false;
        exits = AddLinkCorners(link, exits);
        if (exits == kWalkFailed) return false;
        node = link->origin;
        link = State(*node).parent;
    }
    // The seed may have been accepted on one swept corner. The rest must be swept now, before
    // AddSeedCorners picks among them, or the route could begin with a leg that is blocked.
    FinishStartCorners(node);
    if (!AddSeedCorners(node, State(*node).startCorners, exits)) return false;
    route.push_back(start);
    std::reverse(route.begin(), route.end());

    // Straightening: drop a middle point wherever the sweep past it is clear.
    if (route.size() > 3) {
        // a is the last point kept, b the one on trial and c the one after it. For S, P, Q, G with
        // S to Q clear, P is erased and i stays 2, which is now G, so S to G is tried next. If S
        // to Q is blocked, P is kept and becomes a.
        VCGeoPoint2D a = route[0], b = route[1];
        size_t i = 2;
        while (i < route.size()) {
            const VCGeoPoint2D c = route[i];
            // Draws both ends of the sweep in a little, by 0.05 for a leg of 1000, so that it does
            // not begin or end exactly on the route's points.
            const VCGeoPoint2D v = PointTimesScalar(c.Minus(a), 0.00005f);
            if (IsSweepClear(a.Plus(v), c.Minus(v))) {
                route.erase(route.begin() + static_cast<std::ptrdiff_t>(i - 1));
            } else {
                a = b;
                ++i;
            }
            b = c;
        }
    }
    out.assign(route.begin(), route.end());
    return true;
}

void MWPathFinder::ResetSearch()
{
    ForgetBlockers();
    m_open.ClearOpen();
    bestF = kNoTotal;
    bestNode = nullptr;
    if (searchArea == nullptr) return;
    // Every state of the area reads as reset once the serial has moved on.
    Area& area = *searchArea;
    if (area.searchStates.size() != area.nodeCount) area.searchStates.assign(area.nodeCount, {});
    // When the serial wraps to 0, states stamped long ago could match a coming serial and pass for
    // current, so they are all wiped and counting starts again at 1.
    if (++area.searchSerial == 0) {
        std::fill(area.searchStates.begin(), area.searchStates.end(), MWPathNodeState{});
        area.searchSerial = 1;
    }
    // Taken after the assignment above, which may move the states.
    m_states = area.searchStates.data();
    m_serial = area.searchSerial;
    m_open.ResetNodes(searchArea->nodeCount);
    m_nodeG.assign(searchArea->nodeCount, kNoCost);
    m_seedState.assign(searchArea->nodeCount, kSeedSettled);
    m_startUnchecked.assign(searchArea->nodeCount, 0);
}

// Seeds with every sweep done at once. Each node listed has its true start corners, so the seed
// states stay settled and no corner is left unchecked, just as ResetSearch made them.
void MWPathFinder::SeedSearch(const VCGeoPoint2D& start, const VCGeoPoint2D& goal)
{
    if (searchArea == nullptr) return;
    const VCGeoBoundingBox2D zone(std::min(start.x, goal.x) - 200, std::min(start.y, goal.y) - 200,
                                  std::max(start.x, goal.x) + 200, std::max(start.y, goal.y) + 200);
    for (NodeGroup& group : searchArea->groups)
        for (MWPathNode& node : group.nodes) {
            const uint8_t free = node.freeCorners[searchFootprint];
            if (free == 0 || !zone.Contains(node.position) || !IsOnOpenSide(start, node) ||
                !IsClearOfAreaEdges(start, node.position))
                continue;
            uint8_t seen = 0;
            for (uint8_t k = 1; k <= 8; k <<= 1) {
                if ((free & k) == 0) continue;
                if ((CornerFaces(start, node, k, halfSize, 1) ||
                     CornerFaces(start, node, k, halfSize, 0)) &&
                    IsSweepClear(start, CornerPoint(node, k, halfSize)))
                    seen |= k;
            }
            if (seen == 0) continue;
            MWPathNodeState& state = State(node);
            state.startCorners = seen;
            // Costs are measured between node positions, not between the corners the route will
            // touch, so f is an estimate of the final length.
            state.g = Distance(node.position, start);
            m_nodeG[node.index] = state.g;
            state.h = Distance(goal, node.position);
            state.parent = nullptr;
            state.visited = 1;
            state.f = state.g + state.h;
            InsertOpen(&node);
        }
}

// Lists as seeds the nodes whose corners face the start with no area edge between, leaving the
// sweeps to SettleSeed. A seed's startCorners, g and f are therefore provisional while its state
// is pending.
void MWPathFinder::SeedOnTrust(const VCGeoPoint2D& start, const VCGeoPoint2D& goal)
{
    if (searchArea == nullptr) return;
    m_searchStart = start;
    const VCGeoBoundingBox2D zone(std::min(start.x, goal.x) - 200, std::min(start.y, goal.y) - 200,
                                  std::max(start.x, goal.x) + 200, std::max(start.y, goal.y) + 200);
    std::vector<uint64_t>& seeds = m_seedKeys;
    seeds.clear();
    bool ordered = true;
    const MWPathClassView& view = searchArea->classes[searchFootprint];
    auto consider = [&](uint32_t index) {
        // The same tests as SeedSearch, the cheapest first.
        const uint8_t free = view.FreeCorners(index);
        if (free == 0) return;
        const VCGeoPoint2D& position = searchArea->positions[index];
        const uint8_t facing = free & FacingAt(start, position, halfSize);
        if (facing == 0) return;
        MWPathNode& node = *searchArea->nodeTable[index];
        if (!IsOnOpenSide(start, node) || !IsClearOfAreaEdges(start, node.position)) return;
        m_seedState[index] = kSeedPending;
        MWPathNodeState& state = State(node);
        state.startCorners = facing;
        state.g = Distance(node.position, start);
        m_nodeG[index] = state.g;
        state.h = Distance(goal, node.position);
        state.parent = nullptr;
        state.visited = 1;
        state.f = state.g + state.h;
        // Distances are never negative; a total that is not a number is not ordered.
        ordered = ordered && state.f >= 0.0f;
        uint32_t bits = 0;
        // Adding zero turns a negative zero into a plain one. The bits of floats that are not
        // negative sort as integers in the same order: 1.0 is 0x3F800000 and 2.0 is 0x40000000.
        const float positive = state.f + 0.0f;
        std::memcpy(&bits, &positive, sizeof bits);
        // Seeds are found in index order: the index turned round puts the later one first.
        seeds.push_back(uint64_t{bits} << 32 | (0xFFFFFFFFu - index));
    };
    // The nodes in the zone, in group order: found through the squares the zone meets, marked,
    // then taken in index order.
    const Area& area = *searchArea;
    const std::vector<VCGeoPoint2D>& positions = area.positions;
    const bool finiteZone = std::isfinite(zone.min.x) && std::isfinite(zone.min.y) &&
                            std::isfinite(zone.max.x) && std::isfinite(zone.max.y);
    if (area.squareColumns == 0 || !finiteZone) {
        for (uint32_t index = 0; index < positions.size(); ++index)
            if (zone.Contains(positions[index])) consider(index);
    } else {
        // One bit for each node: index 70 is bit 6 of word 1. Squares yield nodes out of index
        // order, and reading the bits back from the lowest restores it, which SortSeedKeys needs
        // for its quick way.
        m_zoneNodes.assign((positions.size() + 63) / 64, 0);
        // Clamped to the grid. A zone wholly outside it gives a first column or row past the last,
        // and the loops do nothing.
        const int x0 = std::max(area.SquareColumn(zone.min.x), 0);
        const int x1 = std::min(area.SquareColumn(zone.max.x), area.squareColumns - 1);
        const int y0 = std::max(area.SquareRow(zone.min.y), 0);
        const int y1 = std::min(area.SquareRow(zone.max.y), area.squareRows - 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const size_t square = static_cast<size_t>(y) * area.squareColumns + x;
                for (uint32_t k = area.squareStart[square]; k < area.squareStart[square + 1]; ++k) {
                    const uint32_t index = area.squareNodes[k];
                    // Squares at the rim reach beyond the zone, so each node is still tested by
                    // itself.
                    if (zone.Contains(positions[index]))
                        m_zoneNodes[index / 64] |= uint64_t{1} << (index % 64);
                }
            }
        for (size_t w = 0; w < m_zoneNodes.size(); ++w)
            for (uint64_t bits = m_zoneNodes[w]; bits != 0; bits &= bits - 1)
                consider(static_cast<uint32_t>(w * 64 + __builtin_ctzll(bits)));
    }
    ListSeeds(ordered);
}

void MWPathFinder::ListSeeds(bool ordered)
{
    std::vector<uint64_t>& seeds = m_seedKeys;
    if (!ordered) {
        // A total that is not a number has no place in the sort: the seeds are settled and
        // inserted one by one, as SeedSearch does.
        for (const uint64_t key : seeds) {
            MWPathNode* const node = SeedNode(key);
            SettleSeed(node);
            // A seed that failed its sweeps has lost all its start corners, and is not listed.
            if (State(*node).startCorners != 0) InsertOpen(node);
        }
        return;
    }
    // Inserting into the empty list one by one gives ascending f with the later seed first
    // among equals: the same order sorted at once.
    SortSeedKeys(seeds, m_seedScratch);
    for (const uint64_t key : seeds) {
        const MWPathNode* const node = SeedNode(key);
        m_open.AppendSeed(node->index, State(*node).f);
    }
}

// Sweeps the corners SettleSeed left open and strikes out those that do not see the start.
// Clearing the unchecked set afterwards means a second call sweeps nothing.
void MWPathFinder::FinishStartCorners(MWPathNode* node)
{
    uint8_t& unchecked = m_startUnchecked[node->index];
    MWPathNodeState& state = State(*node);
    for (uint8_t k = 1; k <= 8; k <<= 1)
        if ((unchecked & k) != 0 && !IsSweepClear(m_searchStart, CornerPoint(*node, k, halfSize)))
            state.startCorners &= static_cast<uint8_t>(~k);
    unchecked = 0;
}

// Decides whether a pending seed really sees the start; a seed already settled or withdrawn is
// left alone. Corners found blocked on the way are removed from startCorners.
void MWPathFinder::SettleSeed(MWPathNode* node)
{
    uint8_t& seed = m_seedState[node->index];
    if (seed != kSeedPending) return;
    MWPathNodeState& state = State(*node);
    // One corner that sees the start makes the seed; the corners after it are swept only if
    // the route comes to start there (FinishStartCorners).
    for (uint8_t k = 1; k <= 8; k <<= 1) {
        if ((state.startCorners & k) == 0) continue;
        if (!IsSweepClear(m_searchStart, CornerPoint(*node, k, halfSize))) {
            state.startCorners &= static_cast<uint8_t>(~k);
            continue;
        }
        // Marks the corners above k that are still unswept. With startCorners 14 and corner 2
        // clear, 2 * k - 1 is 3, so 12 remains: corners 4 and 8.
        m_startUnchecked[node->index] = static_cast<uint8_t>(state.startCorners & ~(2 * k - 1));
        seed = kSeedSettled;
        m_open.CountSettledSeed(node->index);
        return;
    }
    // Not a seed after all: as if never reached, and its entry as if never made.
    seed = kSeedWithdrawn;
    // With g back at kNoCost and visited at 0, a link can still reach the node as an ordinary one.
    // It then gets a fresh entry, while the old seed entry is passed over because the state stays
    // withdrawn.
    state.visited = 0;
    state.g = kNoCost;
    m_nodeG[node->index] = kNoCost;
    state.h = kNoCost;
    state.f = kNoTotal;
    state.parent = nullptr;
}

void MWPathFinder::InsertOpen(MWPathNode* node) { m_open.InsertOpen(node->index, State(*node).f); }

// Reads a node's state in any area, not just the one being searched. A state with an old serial is
// replaced by a fresh one on the way, so the reference returned is current.
MWPathNodeState& MWPathFinder::SearchState(Area& area, const MWPathNode& node)
{
    if (area.searchStates.size() != area.nodeCount) area.searchStates.assign(area.nodeCount, {});
    MWPathNodeState& state = area.searchStates[node.index];
    if (state.serial != area.searchSerial) state = MWPathNodeState{area.searchSerial};
    return state;
}

// Expands nodes in order of f and returns the best one that sees the goal, or null when there is
// none or the search is aborted. It does not stop at the first: it goes on until the list is empty
// or kCandidateLimit successive improvements have been found.
MWPathNode* MWPathFinder::SearchGraph(const VCGeoPoint2D& goal)
{
    int toFind = kCandidateLimit;
    for (;;) {
        // The list as SeedSearch would have left it begins with a true seed or a reached node.
        MWPathOpenList::OpenPlace head{};
        if (!m_open.FirstStanding(head)) break;
        // Looked at once for each node taken. Null is returned even if a candidate was found
        // already, so an aborted search gives no route.
        if (m_searchAbort != nullptr && m_searchAbort->load(std::memory_order_relaxed) != 0)
            return nullptr;
        MWPathNode* node = searchArea->nodeTable[m_open.TakeAt(head)];
        ++expansions;
        const MWPathClassView& view = searchArea->classes[searchFootprint];
        const uint8_t free = view.FreeCorners(node->index);
        // A diagonal pair of free corners is never the end of a route nor expanded.
        if (IsDiagonalPair(free)) continue;
        MWPathNodeState& state = State(*node);
        // Whether a node sees the goal does not depend on how it was reached, so a node listed
        // again at a lower cost reuses the answer and is not swept twice.
        if (state.goalTested == 0) {
            state.goalTested = 1;
            state.goalSeen = 0;
            if (IsClearOfAreaEdges(goal, node->position)) {
                const uint8_t facing = free & FacingAt(goal, node->position, halfSize);
                for (uint8_t k = 1; k <= 8; k <<= 1)
                    if ((facing & k) != 0 && IsSweepClear(goal, CornerPoint(*node, k, halfSize)))
                        state.goalSeen |= k;
            }
        }
        const uint8_t found = state.goalSeen;
        // Only a strictly smaller f counts as a new candidate. The node is expanded afterwards all
        // the same, since a way through it may yet be shorter.
        if (found != 0 && state.f < bestF) {
            bestF = state.f;
            state.goalCorners = found;
            bestNode = node;
            if (--toFind == 0) return bestNode;
        }
        const uint32_t linksEnd = view.LinksEnd(node->index);
        const float nodeCost = m_nodeG[node->index];
        for (uint32_t k = view.LinksBegin(node->index); k < linksEnd; ++k) {
            const MWPathClassView::ClassLink& open = view.Link(k);
            // Must come before the comparison of g. A pending seed's g is the straight distance to
            // the start, say 300; if a sweep would refuse that line, a real way costing 350
            // through this link would be turned down for it.
            if (m_seedState[open.target] == kSeedPending)
                SettleSeed(searchArea->nodeTable[open.target]);
            const float g = open.cost + nodeCost;
            // The targets' g read from the table: a node is touched only when it is reached.
            if (m_nodeG[open.target] > g && g < bestF) {
                MWPathNode* target = searchArea->nodeTable[open.target];
                MWPathNodeState& reached = State(*target);
                reached.parent = open.link;
                reached.g = g;
                m_nodeG[open.target] = g;
                // The distance to the goal stays the same for the whole search, so it is worked
                // out on the first visit only.
                if (reached.visited == 0) reached.h = Distance(goal, target->position);
                reached.visited = 1;
                reached.f = reached.h + g;
                InsertOpen(target);
            }
        }
    }
    return bestNode;
}

// Adds the points that lead round one node and returns the corner where the walk enters it, or 0
// when no walk exists. Because the route is built backwards, points go in from the exit to the
// entry. A single corner shared by both sets needs just one point.
uint8_t MWPathFinder::WalkCorners(const MWPathNode& node, uint8_t entries, uint8_t exits,
                                  bool linkWalk)
{
    const uint8_t common = entries & exits;
    if (IsSingleCorner(common)) {
        route.push_back(CornerPoint(node, common, halfSize));
        return common;
    }
    if (IsSingleCorner(exits)) return WalkFromExit(node, entries, exits, linkWalk);
    return WalkFromExits(node, entries, exits);
}

// Adds both ends and the corners between: from 1 to 4 gives 1, 2, 4 clockwise and 1, 8, 4
// anticlockwise.
void MWPathFinder::AddCornerWalk(const MWPathNode& node, uint8_t from, uint8_t to, bool clockwise)
{
    uint8_t corner = from;
    route.push_back(CornerPoint(node, corner, halfSize));
    for (int step = 0; step < kMaxWalkSteps && corner != to; ++step) {
        corner = clockwise ? StepClockwise(corner) : StepAnticlockwise(corner);
        route.push_back(CornerPoint(node, corner, halfSize));
    }
}

// Steps both ways round from the one exit at the same pace, so the first entry met is the nearest.
// A way dies at a corner that is not free. The exit itself is not an entry here, since WalkCorners
// has dealt with that case.
uint8_t MWPathFinder::WalkFromExit(const MWPathNode& node, uint8_t entries, uint8_t exit,
                                   bool linkWalk)
{
    const uint8_t free = node.freeCorners[searchFootprint];
    uint8_t cw = exit, acw = exit;
    bool cwAlive = true, acwAlive = true;
    for (int pass = 0; pass < kMaxWalkSteps && (cwAlive || acwAlive); ++pass) {
        uint8_t cwHit = 0, acwHit = 0;
        if (cwAlive) {
            cw = StepClockwise(cw);
            if ((free & cw) == 0)
                cwAlive = false;
            else if ((entries & cw) != 0)
                cwHit = cw;
        }
        if (acwAlive) {
            acw = StepAnticlockwise(acw);
            if ((free & acw) == 0)
                acwAlive = false;
            else if ((entries & acw) != 0)
                acwHit = acw;
        }
        if (cwHit == 0 && acwHit == 0) continue;
        bool clockwise = cwHit != 0;
        // Settles a tie. With exit 1, entries 2 and 8 and all corners free, a link's walk goes
        // anticlockwise to 8 and the start's walk clockwise to 2. When both ways meet at the
        // opposite corner, the walk is anticlockwise.
        if (cwHit != 0 && acwHit != 0) clockwise = !(linkWalk || cwHit == acwHit);
        const uint8_t entry = clockwise ? cwHit : acwHit;
        AddCornerWalk(node, exit, entry, clockwise);
        return entry;
    }
    return 0;
}

uint8_t MWPathFinder::WalkFromExits(const MWPathNode& node, uint8_t entries, uint8_t exits)
{
    // The walk passing the fewest free corners outside the entries.
    const uint8_t free = node.freeCorners[searchFootprint];
    bool haveBest = false;
    uint8_t bestFrom = 0, bestTo = 0;
    bool bestClockwise = true;
    int bestCount = 0;
    auto offer = [&](uint8_t from, uint8_t to, bool clockwise, int count) {
        // On equal counts the earlier offer stands: the lower exit first, and clockwise before
        // anticlockwise.
        if (haveBest && count >= bestCount) return;
        haveBest = true;
        bestFrom = from, bestTo = to, bestClockwise = clockwise, bestCount = count;
    };
    // One way round from s: false once the way ends (at a corner that is not free, or at an
    // entry, which is offered).
    auto stepWay = [&](uint8_t s, uint8_t& corner, bool clockwise, int& count, bool& ended) {
        corner = clockwise ? StepClockwise(corner) : StepAnticlockwise(corner);
        if ((free & corner) == 0) return false;
        if ((entries & corner) != 0) {
            offer(s, corner, clockwise, count);
            ended = true;
        } else {
            ++count;
        }
        return true;
    };
    // With all corners free, exits 1 and 2 and entry 8, exit 1 reaches 8 anticlockwise passing
    // nothing, count 0. Exit 2 passes one corner either way, count 1, so the walk from 1 to 8 is
    // kept.
    for (uint8_t s = 1; s <= 8; s <<= 1) {
        if ((exits & s) == 0) continue;
        uint8_t cw = s, acw = s;
        bool cwAlive = true, acwAlive = true;
        int cwCount = 0, acwCount = 0;
        for (int pass = 0; pass < kMaxWalkSteps && (cwAlive || acwAlive); ++pass) {
            bool ended = false;
            if (cwAlive) cwAlive = stepWay(s, cw, true, cwCount, ended);
            if (acwAlive) acwAlive = stepWay(s, acw, false, acwCount, ended);
            // An entry met is reported through ended, not through stepWay's result. Both ways get
            // their step in that pass before this exit is done with, so a tie between them is
            // still offered.
            if (ended) break;
        }
    }
    if (!haveBest) return 0;
    AddCornerWalk(node, bestFrom, bestTo, bestClockwise);
    return bestTo;
}

// Leads from the corners that see the start to the exits of the route's first node. An empty exit
// set adds no point and counts as success.
bool MWPathFinder::AddSeedCorners(MWPathNode* node, uint8_t entries, uint8_t exits)
{
    if (exits == 0) return true;
    return WalkCorners(*node, entries, exits, false) != 0;
}

// Adds the walk round the link's target and returns the corners of its origin that lead to the
// corner entered there. An empty exit set is passed on as it is; kWalkFailed means the link has no
// table for this footprint or no walk exists.
uint8_t MWPathFinder::AddLinkCorners(MWPathLink* link, uint8_t exits)
{
    if (exits == 0) return 0;
    const MWPathCornerTable* table = link->corners[searchFootprint];
    if (table == nullptr) return kWalkFailed;
    const uint8_t entry = WalkCorners(*link->target, table->arrivalCorners, exits, true);
    if (entry == 0) return kWalkFailed;
    uint8_t origins = 0;
    // The two lists run in parallel, one pair for each place. For entry 4 and the target-origin
    // pairs 4-1, 4-2 and 8-8, the result is 3: corners 1 and 2.
    for (size_t k = 0; k < table->targetCorners.size(); ++k)
        if (table->targetCorners[k] == entry) origins |= table->originCorners[k];
    // Only the four corner bits: never mistaken for a failed walk.
    return static_cast<uint8_t>(origins & 0x0F);
}

// A value with bits beyond the four corners counts as 0 and not by its low bits: 5 gives 2, while
// 16 and 21 give 0.
int MWPathFinder::CountCorners(uint8_t value)
{
    if (value >= 16) return 0;
    int count = 0;
    for (uint8_t bit = 1; bit <= 8; bit <<= 1)
        if ((value & bit) != 0) ++count;
    return count;
}
