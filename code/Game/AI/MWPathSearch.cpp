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

constexpr float kNoCost = 1e10f;
constexpr float kNoTotal = 2e10f;
// A corner walk never needs more steps each way than the node has corners.
constexpr int kMaxWalkSteps = 4;

float Distance(const VCGeoPoint2D& p, const VCGeoPoint2D& q) { return p.VectorFrom(q).Length(); }

// The square a coordinate falls in; coordinates far outside stay far outside without
// overflowing.
int SquareOf(float value, float origin, float size)
{
    const float square = std::floor((value - origin) / size);
    return square < -1.0f ? -1 : square > 65536.0f ? 65536 : static_cast<int>(square);
}

uint8_t StepClockwise(uint8_t corner)
{
    return corner == 8 ? 1 : static_cast<uint8_t>(corner << 1);
}
uint8_t StepAnticlockwise(uint8_t corner)
{
    return corner == 1 ? 8 : static_cast<uint8_t>(corner >> 1);
}
bool IsSingleCorner(uint8_t mask) { return mask == 1 || mask == 2 || mask == 4 || mask == 8; }
bool IsDiagonalPair(uint8_t mask) { return mask == 5 || mask == 10; }

} // namespace

// ---------------------------------------------------------------------------------------------
// The search.

bool MWPathFinder::SelectSearch(uint16_t layer, uint16_t area, uint16_t footprint)
{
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
            m_areaEdges.push_back({p, q, std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x),
                                   std::max(p.y, q.y)});
        }
    searchFootprint = footprint;
    halfSize = footprints[footprint];
    PrepareClassView();
    return true;
}

void MWPathFinder::PrepareClassView()
{
    Area& area = *searchArea;
    if (area.classes.size() < footprints.size()) area.classes.resize(footprints.size());
    Area::ClassView& view = area.classes[searchFootprint];
    if (!view.linkStart.empty()) return;
    size_t linkCount = 0;
    for (const MWPathNode* node : area.nodeTable) linkCount += node->links.size();
    view.freeCorners.reserve(area.nodeTable.size());
    view.linkStart.reserve(area.nodeTable.size() + 1);
    view.links.reserve(linkCount);
    for (const MWPathNode* node : area.nodeTable) {
        view.freeCorners.push_back(node->freeCorners[searchFootprint]);
        view.linkStart.push_back(static_cast<uint32_t>(view.links.size()));
        for (MWPathLink* link : node->links)
            if (link->corners[searchFootprint] != nullptr)
                view.links.push_back({link->target->index, link->cost, link});
    }
    view.linkStart.push_back(static_cast<uint32_t>(view.links.size()));
    if (area.positions.size() != area.nodeTable.size()) area.FileNodes();
}

int MWPathFinder::Area::SquareColumn(float x) const { return SquareOf(x, squareX, squareSize); }

int MWPathFinder::Area::SquareRow(float y) const { return SquareOf(y, squareY, squareSize); }

void MWPathFinder::Area::FileNodes()
{
    positions.clear();
    for (const MWPathNode* node : nodeTable) positions.push_back(node->position);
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
    squareStart.assign(static_cast<size_t>(squareColumns) * squareRows + 1, 0);
    for (const VCGeoPoint2D& p : positions)
        ++squareStart[static_cast<size_t>(SquareRow(p.y)) * squareColumns + SquareColumn(p.x) + 1];
    for (size_t i = 1; i < squareStart.size(); ++i) squareStart[i] += squareStart[i - 1];
    squareNodes.resize(positions.size());
    std::vector<uint32_t> fill(squareStart.begin(), squareStart.end() - 1);
    for (uint32_t index = 0; index < positions.size(); ++index) {
        const VCGeoPoint2D& p = positions[index];
        squareNodes[fill[static_cast<size_t>(SquareRow(p.y)) * squareColumns +
                         SquareColumn(p.x)]++] = index;
    }
}

bool MWPathFinder::FindPath(uint16_t layer, uint16_t sectorId, uint16_t footprint,
                            const VCGeoPoint2D& start, const VCGeoPoint2D& goal, uint8_t startMoved,
                            const std::atomic<uint8_t>* abort)
{
    m_searchAbort = abort != nullptr ? abort : &abortFlag;
    result.Clear();
    bestNode = nullptr;
    // A layer, area or class the graph does not hold has no route.
    if (!SelectSearch(layer, ConvertSector(sectorId), footprint)) return false;
    ResetSearch();
    if (!IsPlaceFree(goal)) return false;
    if (startMoved == 1 && IsClearOfAreaEdges(start, goal) && IsSweepClear(start, goal)) {
        result.AddPoint(goal);
        return true;
    }
    SeedOnTrust(start, goal);
    MWPathNode* best = SearchGraph(goal);
    bestNode = best;
    if (best == nullptr) return false;

    // Built from the goal backwards: route holds the points in reverse.
    route.clear();
    route.push_back(goal);
    uint8_t exits = best->goalCorners;
    MWPathNode* node = best;
    MWPathLink* link = best->parent;
    // Parents never form a cycle with costs that are not negative; bounded all the same.
    for (uint32_t steps = 0; link != nullptr; ++steps) {
        if (steps >= searchArea->nodeCount) return false;
        exits = AddLinkCorners(link, exits);
        if (exits == kWalkFailed) return false;
        node = link->origin;
        link = node->parent;
    }
    FinishStartCorners(node);
    if (!AddSeedCorners(node, node->startCorners, exits)) return false;
    route.push_back(start);
    std::reverse(route.begin(), route.end());

    // Straightening: drop a middle point wherever the sweep past it is clear.
    if (route.size() > 3) {
        VCGeoPoint2D a = route[0], b = route[1];
        size_t i = 2;
        while (i < route.size()) {
            const VCGeoPoint2D c = route[i];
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
    for (const VCGeoPoint2D& point : route) result.AddPoint(point);
    return true;
}

void MWPathFinder::ResetSearch()
{
    ForgetBlockers();
    ClearOpen();
    bestF = kNoTotal;
    bestNode = nullptr;
    if (searchArea == nullptr) return;
    for (NodeGroup& group : searchArea->groups)
        for (MWPathNode& node : group.nodes) {
            node.visited = 0;
            node.g = kNoCost;
            node.h = kNoCost;
            node.f = kNoTotal;
            node.parent = nullptr;
            node.goalTested = 0;
        }
    m_openF.assign(searchArea->nodeCount, kNoTotal);
    m_nodeG.assign(searchArea->nodeCount, kNoCost);
    m_seedState.assign(searchArea->nodeCount, kSeedSettled);
    m_startUnchecked.assign(searchArea->nodeCount, 0);
    m_seedRank.assign(searchArea->nodeCount, kNoRank);
}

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
            node.startCorners = seen;
            node.g = Distance(node.position, start);
            m_nodeG[node.index] = node.g;
            node.h = Distance(goal, node.position);
            node.parent = nullptr;
            node.visited = 1;
            node.f = node.g + node.h;
            InsertOpen(&node);
        }
}

void MWPathFinder::SeedOnTrust(const VCGeoPoint2D& start, const VCGeoPoint2D& goal)
{
    if (searchArea == nullptr) return;
    m_searchStart = start;
    const VCGeoBoundingBox2D zone(std::min(start.x, goal.x) - 200, std::min(start.y, goal.y) - 200,
                                  std::max(start.x, goal.x) + 200, std::max(start.y, goal.y) + 200);
    std::vector<uint64_t>& seeds = m_seedKeys;
    seeds.clear();
    bool ordered = true;
    const std::vector<uint8_t>& freeTable = searchArea->classes[searchFootprint].freeCorners;
    auto consider = [&](uint32_t index) {
        // The same tests as SeedSearch, the cheapest first.
        const uint8_t free = freeTable[index];
        if (free == 0) return;
        const VCGeoPoint2D& position = searchArea->positions[index];
        const uint8_t facing = free & FacingAt(start, position, halfSize);
        if (facing == 0) return;
        MWPathNode& node = *searchArea->nodeTable[index];
        if (!IsOnOpenSide(start, node) || !IsClearOfAreaEdges(start, node.position)) return;
        m_seedState[index] = kSeedPending;
        node.startCorners = facing;
        node.g = Distance(node.position, start);
        m_nodeG[index] = node.g;
        node.h = Distance(goal, node.position);
        node.parent = nullptr;
        node.visited = 1;
        node.f = node.g + node.h;
        // Distances are never negative; a total that is not a number is not ordered.
        ordered = ordered && node.f >= 0.0f;
        uint32_t bits = 0;
        const float positive = node.f + 0.0f;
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
        m_zoneNodes.assign((positions.size() + 63) / 64, 0);
        const int x0 = std::max(area.SquareColumn(zone.min.x), 0);
        const int x1 = std::min(area.SquareColumn(zone.max.x), area.squareColumns - 1);
        const int y0 = std::max(area.SquareRow(zone.min.y), 0);
        const int y1 = std::min(area.SquareRow(zone.max.y), area.squareRows - 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const size_t square = static_cast<size_t>(y) * area.squareColumns + x;
                for (uint32_t k = area.squareStart[square]; k < area.squareStart[square + 1]; ++k) {
                    const uint32_t index = area.squareNodes[k];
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
            if (node->startCorners != 0) InsertOpen(node);
        }
        return;
    }
    // Inserting into the empty list one by one gives ascending f with the later seed first
    // among equals: the same order sorted at once.
    std::sort(seeds.begin(), seeds.end());
    uint32_t rank = 0;
    for (const uint64_t key : seeds) {
        const MWPathNode* const node = SeedNode(key);
        m_openF[node->index] = node->f;
        m_seedRank[node->index] = rank++;
        AppendOpen(node->index | kSeedEntry);
    }
}

void MWPathFinder::FinishStartCorners(MWPathNode* node)
{
    uint8_t& unchecked = m_startUnchecked[node->index];
    for (uint8_t k = 1; k <= 8; k <<= 1)
        if ((unchecked & k) != 0 && !IsSweepClear(m_searchStart, CornerPoint(*node, k, halfSize)))
            node->startCorners &= static_cast<uint8_t>(~k);
    unchecked = 0;
}

void MWPathFinder::SettleSeed(MWPathNode* node)
{
    uint8_t& seed = m_seedState[node->index];
    if (seed != kSeedPending) return;
    // One corner that sees the start makes the seed; the corners after it are swept only if
    // the route comes to start there (FinishStartCorners).
    for (uint8_t k = 1; k <= 8; k <<= 1) {
        if ((node->startCorners & k) == 0) continue;
        if (!IsSweepClear(m_searchStart, CornerPoint(*node, k, halfSize))) {
            node->startCorners &= static_cast<uint8_t>(~k);
            continue;
        }
        m_startUnchecked[node->index] = static_cast<uint8_t>(node->startCorners & ~(2 * k - 1));
        seed = kSeedSettled;
        CountSettledSeed(node->index);
        return;
    }
    // Not a seed after all: as if never reached, and its entry as if never made.
    seed = kSeedWithdrawn;
    node->visited = 0;
    node->g = kNoCost;
    m_nodeG[node->index] = kNoCost;
    node->h = kNoCost;
    node->f = kNoTotal;
    node->parent = nullptr;
}

MWPathNode* MWPathFinder::SearchGraph(const VCGeoPoint2D& goal)
{
    int toFind = candidateLimit;
    for (;;) {
        // The list as SeedSearch would have left it begins with a true seed or a reached node.
        OpenPlace head{};
        if (!FirstStanding(head)) break;
        if (m_searchAbort != nullptr && m_searchAbort->load(std::memory_order_relaxed) != 0)
            return nullptr;
        MWPathNode* node = TakeOpen();
        ++expansions;
        const uint8_t free = searchArea->classes[searchFootprint].freeCorners[node->index];
        // A diagonal pair of free corners is never the end of a route nor expanded.
        if (IsDiagonalPair(free)) continue;
        if (node->goalTested == 0) {
            node->goalTested = 1;
            node->goalSeen = 0;
            if (IsClearOfAreaEdges(goal, node->position))
                for (uint8_t k = 1; k <= 8; k <<= 1) {
                    if ((free & k) == 0) continue;
                    if ((CornerFaces(goal, *node, k, halfSize, 1) ||
                         CornerFaces(goal, *node, k, halfSize, 0)) &&
                        IsSweepClear(goal, CornerPoint(*node, k, halfSize)))
                        node->goalSeen |= k;
                }
        }
        const uint8_t found = node->goalSeen;
        if (found != 0 && node->f < bestF) {
            bestF = node->f;
            node->goalCorners = found;
            bestNode = node;
            if (--toFind == 0) return bestNode;
        }
        const Area::ClassView& view = searchArea->classes[searchFootprint];
        const uint32_t linksEnd = view.linkStart[node->index + 1];
        const float nodeCost = m_nodeG[node->index];
        for (uint32_t k = view.linkStart[node->index]; k < linksEnd; ++k) {
            const Area::ClassLink& open = view.links[k];
            if (m_seedState[open.target] == kSeedPending)
                SettleSeed(searchArea->nodeTable[open.target]);
            const float g = open.cost + nodeCost;
            // The targets' g read from the table: a node is touched only when it is reached.
            if (m_nodeG[open.target] > g && g < bestF) {
                MWPathNode* target = searchArea->nodeTable[open.target];
                target->parent = open.link;
                target->g = g;
                m_nodeG[open.target] = g;
                if (target->visited == 0) target->h = Distance(goal, target->position);
                target->visited = 1;
                target->f = target->h + g;
                InsertOpen(target);
            }
        }
    }
    return bestNode;
}

void MWPathFinder::ClearOpen()
{
    m_openBlocksUsed = 0;
    m_openOrder.clear();
    m_openBounds.clear();
    m_openFirst = 0;
}

uint32_t MWPathFinder::NewBlock()
{
    if (m_openBlocksUsed == m_openBlocks.size()) m_openBlocks.emplace_back();
    OpenBlock& block = m_openBlocks[m_openBlocksUsed];
    block.begin = block.end = 0;
    block.standing = 0;
    block.firstRank = kNoRank;
    block.lastRank = 0;
    return static_cast<uint32_t>(m_openBlocksUsed++);
}

void MWPathFinder::RecountBlock(OpenBlock& block)
{
    block.standing = 0;
    block.firstRank = kNoRank;
    block.lastRank = 0;
    for (uint32_t i = block.begin; i < block.end; ++i) {
        const uint32_t item = block.items[i];
        const uint32_t index = item & ~kSeedEntry;
        if ((item & kSeedEntry) == 0) {
            ++block.standing;
            continue;
        }
        if (m_seedState[index] == kSeedSettled) ++block.standing;
        block.firstRank = std::min(block.firstRank, m_seedRank[index]);
        block.lastRank = std::max(block.lastRank, m_seedRank[index]);
    }
}

void MWPathFinder::CountSettledSeed(uint32_t index)
{
    const uint32_t rank = m_seedRank[index];
    for (size_t b = m_openFirst; b < m_openOrder.size(); ++b) {
        OpenBlock& block = m_openBlocks[m_openOrder[b]];
        if (block.firstRank <= rank && rank <= block.lastRank) {
            ++block.standing;
            return;
        }
    }
}

void MWPathFinder::AppendOpen(uint32_t item)
{
    if (m_openOrder.size() == m_openFirst ||
        m_openBlocks[m_openOrder.back()].end == kBlockCapacity) {
        m_openOrder.push_back(NewBlock());
        m_openBounds.push_back(-kNoTotal);
    }
    OpenBlock& block = m_openBlocks[m_openOrder.back()];
    const uint32_t index = item & ~kSeedEntry;
    block.keys[block.end] = m_openF[index];
    block.items[block.end++] = item;
    m_openBounds.back() = std::max(m_openBounds.back(), m_openF[index]);
    if ((item & kSeedEntry) == 0) {
        ++block.standing;
    } else {
        block.firstRank = std::min(block.firstRank, m_seedRank[index]);
        block.lastRank = std::max(block.lastRank, m_seedRank[index]);
    }
}

void MWPathFinder::InsertOpenAt(OpenPlace place, uint32_t item)
{
    const float f = m_openF[item & ~kSeedEntry];
    OpenBlock* block = &m_openBlocks[m_openOrder[place.block]];
    // Only nodes reached by a link are inserted here: plain entries, all standing.
    if (place.slot == block->begin && block->begin > 0) {
        block->items[--block->begin] = item;
        block->keys[block->begin] = f;
        m_openBounds[place.block] = std::max(m_openBounds[place.block], f);
        ++block->standing;
        return;
    }
    if (block->end - block->begin == kBlockCapacity) {
        // Full: the second half moves to a new block after it.
        const uint32_t fresh = NewBlock();
        block = &m_openBlocks[m_openOrder[place.block]];
        OpenBlock& second = m_openBlocks[fresh];
        const uint32_t middle = block->begin + kBlockCapacity / 2;
        second.end = block->end - middle;
        std::memcpy(second.items, block->items + middle, second.end * sizeof(uint32_t));
        std::memcpy(second.keys, block->keys + middle, second.end * sizeof(float));

        block->end = middle;
        RecountBlock(*block);
        RecountBlock(second);
        m_openOrder.insert(m_openOrder.begin() + static_cast<std::ptrdiff_t>(place.block + 1),
                           fresh);
        m_openBounds.insert(m_openBounds.begin() + static_cast<std::ptrdiff_t>(place.block + 1),
                            m_openBounds[place.block]);
        if (place.slot >= middle) {
            place.block += 1;
            place.slot -= middle;
            block = &second;
        }
    } else if (block->end == kBlockCapacity) {
        // Room only at the front: the entries move down to it.
        const uint32_t shift = block->begin;
        std::memmove(block->items, block->items + shift, (block->end - shift) * sizeof(uint32_t));
        std::memmove(block->keys, block->keys + shift, (block->end - shift) * sizeof(float));
        block->begin = 0;
        block->end -= shift;
        place.slot -= shift;
    }
    std::memmove(block->items + place.slot + 1, block->items + place.slot,
                 (block->end - place.slot) * sizeof(uint32_t));
    std::memmove(block->keys + place.slot + 1, block->keys + place.slot,
                 (block->end - place.slot) * sizeof(float));
    block->items[place.slot] = item;
    block->keys[place.slot] = f;
    ++block->end;
    m_openBounds[place.block] = std::max(m_openBounds[place.block], f);
    ++block->standing;
}

bool MWPathFinder::FirstStanding(OpenPlace& place)
{
    for (size_t b = m_openFirst; b < m_openOrder.size(); ++b) {
        const OpenBlock& block = m_openBlocks[m_openOrder[b]];
        for (uint32_t i = block.begin; i < block.end; ++i) {
            const uint32_t item = block.items[i];
            if (IsPending(item)) SettleSeed(searchArea->nodeTable[item & ~kSeedEntry]);
            if (IsWithdrawn(item)) continue;
            place = {b, i};
            return true;
        }
    }
    return false;
}

void MWPathFinder::InsertOpen(MWPathNode* node)
{
    const uint32_t self = node->index;
    const float f = node->f;
    m_openF[self] = f;
    // A total that is not a number stops the walk only at the node itself (not first).
    const bool number = f == f;
    // The walk passes every entry whose f is smaller; the first entry with f as large or
    // larger takes the node before it, unless it is the node itself past the first entry.
    size_t first = m_openFirst;
    if (number) {
        // Runs of blocks whose bounds are all below f are passed eight at a time.
        constexpr size_t kRun = 8;
        for (; first + kRun <= m_openBounds.size(); first += kRun) {
            bool stop = false;
            for (size_t k = 0; k < kRun; ++k) stop |= !(m_openBounds[first + k] < f);
            if (stop) break;
        }
    }
    for (size_t b = first; b < m_openOrder.size(); ++b) {
        if (number && m_openBounds[b] < f) continue;
        OpenBlock& block = m_openBlocks[m_openOrder[b]];
        float bound = -kNoTotal;
        for (uint32_t i = block.begin; i < block.end; ++i) {
            // An entry's f only drops while it is listed: one listed below f is passed on the
            // f it was listed with, whatever it is (the node itself is listed at f or above).
            if (number && block.keys[i] < f) {
                bound = std::max(bound, block.keys[i]);
                continue;
            }
            const uint32_t item = block.items[i];
            const uint32_t index = item & ~kSeedEntry;
            if ((item & kSeedEntry) != 0) {
                const uint8_t seed = m_seedState[index];
                if (seed == kSeedWithdrawn) continue;
                if (seed == kSeedPending) {
                    const float key = m_openF[index];
                    if (!(key >= f)) {
                        bound = std::max(bound, key);
                        continue;
                    }
                    // Ending the walk at a seed not yet settled is ending it where the settled
                    // list would, unless the next entry that stands would let the walk go on or
                    // is the node itself: then the seed is settled first.
                    if (!MustSettleBefore(b, i, self, f)) {
                        InsertOpenAt({b, i}, self);
                        return;
                    }
                    SettleSeed(searchArea->nodeTable[index]);
                    if (m_seedState[index] == kSeedWithdrawn) continue;
                    InsertOpenAt({b, i}, self);
                    return;
                }
            }
            const float key = m_openF[index];
            if (index == self) {
                OpenPlace first{};
                FirstStanding(first);
                const bool atFront = first.block == b && first.slot == i;
                if (!atFront) return;
                if (number) {
                    InsertOpenAt({b, i}, self);
                    return;
                }
                continue;
            }
            if (key >= f) {
                InsertOpenAt({b, i}, self);
                return;
            }
            bound = std::max(bound, key);
        }
        // Every entry passed: the block's bound is now as tight as the listed f allow.
        m_openBounds[b] = bound;
    }
    AppendOpen(self);
}

bool MWPathFinder::MustSettleBefore(size_t block, uint32_t slot, uint32_t self, float f)
{
    // The next entry that stands and is not pending: blocks without one are passed whole.
    for (size_t b = block; b < m_openOrder.size(); ++b) {
        const OpenBlock& here = m_openBlocks[m_openOrder[b]];
        if (b != block && here.standing == 0) continue;
        for (uint32_t i = b == block ? slot + 1 : here.begin; i < here.end; ++i) {
            const uint32_t item = here.items[i];
            if (IsWithdrawn(item) || IsPending(item)) continue;
            const uint32_t index = item & ~kSeedEntry;
            return index == self || !(m_openF[index] >= f);
        }
    }
    return false;
}

MWPathNode* MWPathFinder::TakeOpen()
{
    OpenPlace head{};
    if (!FirstStanding(head)) return nullptr;
    OpenBlock& block = m_openBlocks[m_openOrder[head.block]];
    const uint32_t item = block.items[head.slot];
    m_openFirst = head.block;
    block.begin = head.slot + 1;
    --block.standing;
    if (block.begin == block.end) ++m_openFirst;
    return searchArea->nodeTable[item & ~kSeedEntry];
}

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

void MWPathFinder::AddCornerWalk(const MWPathNode& node, uint8_t from, uint8_t to, bool clockwise)
{
    uint8_t corner = from;
    route.push_back(CornerPoint(node, corner, halfSize));
    for (int step = 0; step < kMaxWalkSteps && corner != to; ++step) {
        corner = clockwise ? StepClockwise(corner) : StepAnticlockwise(corner);
        route.push_back(CornerPoint(node, corner, halfSize));
    }
}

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
    for (uint8_t s = 1; s <= 8; s <<= 1) {
        if ((exits & s) == 0) continue;
        uint8_t cw = s, acw = s;
        bool cwAlive = true, acwAlive = true;
        int cwCount = 0, acwCount = 0;
        for (int pass = 0; pass < kMaxWalkSteps && (cwAlive || acwAlive); ++pass) {
            bool ended = false;
            if (cwAlive) cwAlive = stepWay(s, cw, true, cwCount, ended);
            if (acwAlive) acwAlive = stepWay(s, acw, false, acwCount, ended);
            if (ended) break;
        }
    }
    if (!haveBest) return 0;
    AddCornerWalk(node, bestFrom, bestTo, bestClockwise);
    return bestTo;
}

bool MWPathFinder::AddSeedCorners(MWPathNode* node, uint8_t entries, uint8_t exits)
{
    if (exits == 0) return true;
    return WalkCorners(*node, entries, exits, false) != 0;
}

uint8_t MWPathFinder::AddLinkCorners(MWPathLink* link, uint8_t exits)
{
    if (exits == 0) return 0;
    const MWPathCornerTable* table = link->corners[searchFootprint];
    if (table == nullptr) return kWalkFailed;
    const uint8_t entry = WalkCorners(*link->target, table->arrivalCorners, exits, true);
    if (entry == 0) return kWalkFailed;
    uint8_t origins = 0;
    for (size_t k = 0; k < table->targetCorners.size(); ++k)
        if (table->targetCorners[k] == entry) origins |= table->originCorners[k];
    // Only the four corner bits: never mistaken for a failed walk.
    return static_cast<uint8_t>(origins & 0x0F);
}

int MWPathFinder::CountCorners(uint8_t value)
{
    if (value >= 16) return 0;
    int count = 0;
    for (uint8_t bit = 1; bit <= 8; bit <<= 1)
        if ((value & bit) != 0) ++count;
    return count;
}
