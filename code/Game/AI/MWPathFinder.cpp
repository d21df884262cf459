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

namespace {

constexpr const char* kSourcePath = "..\\code\\Game\\AI\\MWPathFinder";
constexpr float kNoCost = 1e10f;
constexpr float kNoTotal = 2e10f;
// Smallest records of the graph half, to bound every count by the bytes left before the
// arrays are made.
constexpr uint32_t kFootprintBytes = 8;
constexpr uint32_t kNodeBytes = 16;
constexpr uint32_t kLinkBytes = 22;
constexpr uint16_t kLinkColour = 0x4BBA;
constexpr uint16_t kCornerColour = 0xFFFF;
// A corner walk never needs more steps each way than the node has corners.
constexpr int kMaxWalkSteps = 4;

float Cross(const VCGeoVector2D& a, const VCGeoVector2D& b) { return a.x * b.y - a.y * b.x; }

float Distance(const VCGeoPoint2D& p, const VCGeoPoint2D& q) { return p.VectorFrom(q).Length(); }

// Truncation towards zero taken as a signed 16-bit value, defined for every float: NaN gives
// 0 and values past the range saturate.
int TruncateToInt16(float value)
{
    if (!(value == value)) return 0;
    if (value >= 32767.0f) return 32767;
    if (value <= -32768.0f) return -32768;
    return static_cast<int16_t>(static_cast<int>(value));
}

// TruncateToInt16(std::floor(value)) without the library call: the sweeps make it for every
// row they walk.
int FloorToInt16(float value)
{
    if (!(value == value)) return 0;
    if (value >= 32767.0f) return 32767;
    if (value <= -32768.0f) return -32768;
    const int truncated = static_cast<int>(value);
    return static_cast<float>(truncated) > value ? truncated - 1 : truncated;
}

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
bool IsBlocking(const MWLine& line)
{
    return (line.kindBits & MWLine::KindRepulsive) != 0 && line.enabled != 0;
}
bool IsDiagonalPair(uint8_t mask) { return mask == 5 || mask == 10; }

// The graph half is parsed from one read of the bytes left in the payload: reading field by
// field through the file costs a call per value.
constexpr uint32_t kMaxGraphBytes = 64u * 1024u * 1024u;

class GraphBytes {
public:
    explicit GraphBytes(const std::vector<uint8_t>& bytes) : data(bytes) {}
    template <typename T>
    bool Read(T& value)
    {
        if (data.size() - used < sizeof(T)) return false;
        std::memcpy(&value, data.data() + used, sizeof(T));
        used += sizeof(T);
        return true;
    }
    uint32_t Left() const { return static_cast<uint32_t>(data.size() - used); }
    uint32_t Consumed() const { return static_cast<uint32_t>(used); }

private:
    const std::vector<uint8_t>& data;
    size_t used = 0;
};

// One side edge of a sweep with what the walk asks of it for every cell and line, worked out
// once per sweep. Each test gives the same answer as the general geometry call it stands for
// (same operations in the same order); the sweep makes them for every cell it reads.
struct SweepSide {
    VCGeoPoint2D p, q;
    float minX, minY, maxX, maxY;
    float dx, dy;
    float slope = 0.0f;
    bool sloped = false;

    explicit SweepSide(const VCGeoSegment2D& segment)
        : p(segment.p0), q(segment.p1), minX(std::min(p.x, q.x)), minY(std::min(p.y, q.y)),
          maxX(std::max(p.x, q.x)), maxY(std::max(p.y, q.y)), dx(q.x - p.x), dy(q.y - p.y)
    {}

    // Made before the first RowCells: most sweeps end before they walk any row.
    void PrepareRows()
    {
        if (p.y != q.y) {
            sloped = true;
            slope = (q.x - p.x) / (q.y - p.y);
        }
    }

    // The cells [first, last] of a row that the side may meet within the row's band, one cell
    // wider each way; false when the side stays out of the band.
    bool RowCells(float bandTop, int& first, int& last) const
    {
        const float top = std::max(bandTop, minY);
        const float bottom = std::min(bandTop + 64.0f, maxY);
        if (!(top <= bottom)) return false;
        float x0 = minX, x1 = maxX;
        if (sloped) {
            const float xa = p.x + (top - p.y) * slope, xb = p.x + (bottom - p.y) * slope;
            x0 = std::max(x0, std::min(xa, xb));
            x1 = std::min(x1, std::max(xa, xb));
        }
        first = FloorToInt16(x0 * 0.015625f) - 1;
        last = FloorToInt16(x1 * 0.015625f) + 1;
        return true;
    }

    // As the box's IntersectsSegment with this side.
    bool MeetsBox(float bx0, float by0, float bx1, float by1) const
    {
        if ((p.x < bx0 && q.x < bx0) || (p.x > bx1 && q.x > bx1) || (p.y < by0 && q.y < by0) ||
            (p.y > by1 && q.y > by1))
            return false;
        if ((bx0 <= p.x && p.x <= bx1 && by0 <= p.y && p.y <= by1) ||
            (bx0 <= q.x && q.x <= bx1 && by0 <= q.y && q.y <= by1))
            return true;
        if (p.x == q.x && (p.x < bx0 || p.x > bx1)) return false;
        if (p.y == q.y && (p.y < by0 || p.y > by1)) return false;
        const float c[4] = {
            dx * (by0 - p.y) - dy * (bx0 - p.x), dx * (by0 - p.y) - dy * (bx1 - p.x),
            dx * (by1 - p.y) - dy * (bx1 - p.x), dx * (by1 - p.y) - dy * (bx0 - p.x)};
        bool allPositive = true, allNegative = true;
        for (float v : c) {
            if (v == 0.0f) return true;
            allPositive = allPositive && v > 0.0f;
            allNegative = allNegative && v < 0.0f;
        }
        return !allPositive && !allNegative;
    }

    // As the line's Intersects with this side.
    bool MeetsSegment(const VCGeoSegment2D& line) const { return MeetsSegment(line.p0, line.p1); }
    bool MeetsSegment(const VCGeoPoint2D& a, const VCGeoPoint2D& b) const
    {
        const float lx0 = std::min(a.x, b.x), ly0 = std::min(a.y, b.y);
        const float lx1 = std::max(a.x, b.x), ly1 = std::max(a.y, b.y);
        if ((minX < lx0 && maxX < lx0) || (minX > lx1 && maxX > lx1) ||
            (minY < ly0 && maxY < ly0) || (minY > ly1 && maxY > ly1))
            return false;
        return Straddles(a, b, p, q) && Straddles(p, q, a, b);
    }

    static bool Straddles(const VCGeoPoint2D& l0, const VCGeoPoint2D& l1, const VCGeoPoint2D& s0,
                          const VCGeoPoint2D& s1)
    {
        const float ldx = l1.x - l0.x;
        const float ldy = l1.y - l0.y;
        const float c0 = ldx * (s0.y - l0.y) - ldy * (s0.x - l0.x);
        const float c1 = ldx * (s1.y - l0.y) - ldy * (s1.x - l0.x);
        return (c0 >= 0.0f && c1 <= 0.0f) || (c0 <= 0.0f && c1 >= 0.0f);
    }
};

} // namespace

MWPathFinder::MWPathFinder() : grid(MWFastFindGrid::Instance) {}

MWPathFinder::~MWPathFinder()
{
    // An engine destroyed without a stop (a mission left from its briefing) must neither hang
    // nor leave a thread running.
    StopThread();
    DeleteRequests();
    for (Delivered& entry : delivered) delete entry.request;
}

// ---------------------------------------------------------------------------------------------
// Requests and the worker thread.

bool MWPathFinder::RequestPath(MWPathRequest* request)
{
    if (request == nullptr) return false;
    // A request without its actor could never be delivered.
    if (request->actor == nullptr || grid == nullptr) {
        delete request;
        return false;
    }
    const MWPositionInterface& position = *request->actor->sprite;
    VCGeoBoundingBox2D box = position.GetBoundingBox();
    if (grid->IsBoxFree(box, request->layer)) {
        request->startMoved = 0;
    } else {
        request->startMoved = 1;
        if (!grid->PushBoxOutOfLines(box, request->layer)) {
            ReportMessage(0, kSourcePath, __LINE__,
                          "UNERHÖRT : Path request impossible, character cannot be "
                          "extracted from its obstacle (%f,%f) !",
                          static_cast<double>(position.GetPosition().x),
                          static_cast<double>(position.GetPosition().y));
            delete request;
            return false;
        }
        request->start = box.GetCenter();
    }
    // Walking back from the last request to the second: behind the first of equal or smaller
    // priority value. The first request is never compared.
    const size_t count = requests.size();
    if (count < 2) {
        requests.push_back(request);
        return true;
    }
    for (size_t i = count - 1; i >= 1; --i)
        if (requests[i]->priority <= request->priority) {
            requests.insert(requests.begin() + static_cast<std::ptrdiff_t>(i + 1), request);
            return true;
        }
    const uint8_t now = state.load(std::memory_order_acquire);
    const bool inHands = now == PF_REQUEST_READY || now == PF_RESULT_READY || now == PF_SEARCHING;
    requests.insert(requests.begin() + (inHands ? 1 : 0), request);
    return true;
}

void MWPathFinder::CancelRequest(const MWElement* actor)
{
    // Results queued for the world's delivery tests go with the requester too.
    for (auto it = delivered.begin(); it != delivered.end();) {
        if (it->request != nullptr && it->request->actor == actor) {
            delete it->request;
            it = delivered.erase(it);
        } else {
            ++it;
        }
    }
    if (requests.empty()) return;
    // The first stays in the list: its result is dropped when it is collected.
    if (requests.front()->actor == actor) abortByte.store(1, std::memory_order_relaxed);
    for (size_t i = 1; i < requests.size(); ++i)
        if (requests[i]->actor == actor) {
            delete requests[i];
            requests.erase(requests.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void MWPathFinder::Restyle(const MWElementActor* actor, int32_t familyCode, int32_t otherCode,
                           uint32_t posture)
{
    for (MWPathRequest* request : requests) {
        if (request->actor != actor) continue;
        const bool family = request->actionCode >= 195 && request->actionCode <= 197;
        request->actionCode = family ? familyCode : otherCode;
        // The worker searches its own copy: a request in its hands keeps the footprint the
        // search started with.
        request->footprint = actor->sprite->GetPathBoxIndex(static_cast<int32_t>(posture));
        return;
    }
}

void MWPathFinder::RestyleToSneaking(const MWElementActor* actor) { Restyle(actor, 197, 9, 2); }

void MWPathFinder::RestyleToRunning(const MWElementActor* actor) { Restyle(actor, 196, 5, 0); }

void MWPathFinder::RestyleToWalking(const MWElementActor* actor) { Restyle(actor, 195, 3, 0); }

void MWPathFinder::ForgetSteps(const std::function<bool(const MWSequenceElement*)>& gone)
{
    for (MWPathRequest* request : requests)
        if (request->step != nullptr && gone(request->step)) request->step = nullptr;
    for (Delivered& entry : delivered)
        if (entry.request != nullptr && entry.request->step != nullptr && gone(entry.request->step))
            entry.request->step = nullptr;
}

void MWPathFinder::HandOver()
{
    currentRequest = requests.front();
    handed = {currentRequest->layer, currentRequest->sectorId, currentRequest->footprint,
              currentRequest->start, currentRequest->goal,     currentRequest->startMoved};
    // Published with the state: the worker sees the request once it sees 2.
    state.store(PF_REQUEST_READY, std::memory_order_release);
    if (synchronous)
        RunHandedSearch();
    else
        wakeUp.Set();
}

void MWPathFinder::RunHandedSearch()
{
    // The stop wins: 4 is stored only over 2, and 3 only over 4.
    {
        std::lock_guard<std::mutex> lock(workerMutex);
        uint8_t expected = PF_REQUEST_READY;
        if (!state.compare_exchange_strong(expected, PF_SEARCHING, std::memory_order_acq_rel))
            return;
    }
    FindPath(handed.layer, handed.sectorId, handed.footprint, handed.start, handed.goal,
             handed.startMoved, &abortByte);
    std::lock_guard<std::mutex> lock(workerMutex);
    uint8_t expected = PF_SEARCHING;
    state.compare_exchange_strong(expected, PF_RESULT_READY, std::memory_order_acq_rel);
}

bool MWPathFinder::Update(const VCGeoBoundingBox2D& viewBox, MWPathRequest*& request,
                          std::vector<VCGeoPoint2D>& points)
{
    lastViewBox = viewBox;
    if (!delivered.empty()) {
        request = delivered.front().request;
        points = std::move(delivered.front().points);
        delivered.pop_front();
        return true;
    }
    const uint8_t now = state.load(std::memory_order_acquire);
    if (now == PF_IDLE) {
        if (!requests.empty()) HandOver();
        return false;
    }
    if (now != PF_RESULT_READY) return false;
    // CopyResult.
    points.clear();
    for (int i = 0; i < result.GetPointCount(); ++i) points.push_back(*result.GetPoint(i));
    state.store(PF_IDLE, std::memory_order_release);
    const bool aborted = abortByte.load(std::memory_order_relaxed) != 0;
    abortByte.store(0, std::memory_order_relaxed);
    request = requests.front();
    requests.erase(requests.begin());
    currentRequest = nullptr;
    if (!requests.empty()) HandOver();
    return !aborted;
}

void MWPathFinder::Deliver(MWPathRequest* request, std::vector<VCGeoPoint2D> points)
{
    delivered.push_back({request, std::move(points)});
}

bool MWPathFinder::StartThread()
{
    if (running) return true;
    state.store(PF_IDLE, std::memory_order_release);
    if (!synchronous) worker.Attach(std::thread(&MWPathFinder::WorkerLoop, this));
    running = true;
    return true;
}

void MWPathFinder::StopThread()
{
    state.store(PF_STOPPED, std::memory_order_release);
    // Set in every state, so that a worker about to wait leaves as well.
    wakeUp.Set();
    worker.Join();
    running = false;
}

void MWPathFinder::WorkerLoop()
{
    for (;;) {
        const uint8_t now = state.load(std::memory_order_acquire);
        if (now == PF_STOPPED) return;
        if (now == PF_REQUEST_READY) {
            RunHandedSearch();
            continue;
        }
        if (!wakeUp.Wait())
            ReportMessage(0, kSourcePath, __LINE__, "Pathfinder error : WaitForEvent failed");
    }
}

void MWPathFinder::DeleteRequests()
{
    for (MWPathRequest* request : requests) delete request;
    requests.clear();
    currentRequest = nullptr;
}

bool MWPathFinder::Serialize(VCFile& file)
{
    // No list is read while the worker runs: it is stopped for the transfer, and a running
    // search is searched again afterwards.
    const bool wasRunning = running;
    StopThread();
    const bool reading = file.IsReading();
    const bool ok = TransferRequests(file);
    if (reading) {
        // A failed load leaves the worker stopped and nothing queued.
        if (!ok) {
            DeleteRequests();
            abortByte.store(0, std::memory_order_relaxed);
            return false;
        }
        StartThread();
    } else if (wasRunning) {
        StartThread();
    }
    return ok;
}

bool MWPathFinder::TransferRequests(VCFile& file)
{
    // abort byte, count, then per request the fields below and three references.
    constexpr uint32_t kRequestBytes = 4 + 1 + 1 + 4 + 1 + 2 + 2 + 2 + 2 + 16 + 4 + 4 + 4;
    MWSaveRecord record(file, kSourcePath);
    uint8_t abortValue = abortByte.load(std::memory_order_relaxed);
    uint16_t count = static_cast<uint16_t>(std::min<size_t>(requests.size(), 0xFFFF));
    record.Field(abortValue).Field(count);
    if (!record.Ok()) return false;
    // Steps are found among the running world's sequences (none without a world).
    MWEngine* engine = MWEngine::Instance();
    const MWSequenceManager* steps = engine != nullptr ? &engine->sequenceManager : nullptr;
    if (file.IsReading()) {
        abortByte.store(abortValue, std::memory_order_relaxed);
        DeleteRequests();
        if (static_cast<uint64_t>(count) * kRequestBytes > MWRecordReader::BytesLeft(file)) {
            ReportMessage(0, kSourcePath, __LINE__, "Serialize failed reason is %s",
                          "more path requests than the file holds");
            return false;
        }
    }
    for (uint16_t i = 0; i < count; ++i) {
        std::unique_ptr<MWPathRequest> loaded;
        MWPathRequest* request = nullptr;
        if (file.IsReading()) {
            loaded = std::make_unique<MWPathRequest>();
            request = loaded.get();
        } else {
            request = requests[i];
        }
        record.Field(request->actionCode)
            .Field(request->flag)
            .Field(request->startMoved)
            .Field(request->parameter)
            .Field(request->priority)
            .Field(request->sectorId)
            .Field(request->footprint)
            .Field(request->layer)
            .Field(request->spare)
            .Field(request->start.x)
            .Field(request->start.y)
            .Field(request->goal.x)
            .Field(request->goal.y);
        if (!record.Ok()) return false;
        MWElement* actor = request->actor;
        if (!SerializeElementRef(file, actor) || !SerializeElementRef(file, request->target))
            return false;
        // The step by its serial number (-1 for none), resolved at once; one that no held step
        // has leaves the request without a step.
        int32_t serial = request->step != nullptr ? request->step->serial : -1;
        record.Field(serial);
        if (!record.Ok()) return false;
        if (!file.IsReading()) continue;
        request->step = nullptr;
        if (steps != nullptr && serial != -1)
            for (const auto& sequence : steps->sequences)
                for (const auto& held : sequence->elements)
                    if (held->serial == serial) request->step = held.get();
        request->actor = dynamic_cast<MWElementActor*>(actor);
        // A request whose step or requester is gone could never be delivered.
        if (request->actor == nullptr || request->step == nullptr) continue;
        requests.push_back(loaded.release());
    }
    return record.EndWithMarker();
}

// ---------------------------------------------------------------------------------------------
// The graph.

void MWPathFinder::ClearGraph()
{
    footprints.clear();
    layers.clear();
    links.clear();
    cornerTables.clear();
    areaTable.clear();
    ClearOpen();
    searchArea = nullptr;
    searchMotionArea = nullptr;
    areaEdges.clear();
    bestNode = nullptr;
}

uint32_t MWPathFinder::LoadGraph(VCFile& file)
{
    ClearGraph();
    uint32_t consumed = 0;
    const char* fault = nullptr;
    if (!ReadGraph(file, consumed, fault)) {
        ReportMessage(0, kSourcePath, __LINE__, "Path graph refused: %s", fault);
        ClearGraph();
        return kGraphRefused;
    }
    return consumed;
}

bool MWPathFinder::ReadGraph(VCFile& file, uint32_t& consumed, const char*& fault)
{
    const uint32_t start = file.Tell();
    std::vector<uint8_t> bytes(std::min(MWRecordReader::BytesLeft(file), kMaxGraphBytes));
    if (!bytes.empty() &&
        file.Serialize(bytes.data(), static_cast<uint32_t>(bytes.size())) != VCFILE_NO_ERROR) {
        fault = "cut short";
        return false;
    }
    GraphBytes reader(bytes);
    // A count is believed only when the bytes left can hold that many of its smallest records.
    auto fits = [&](uint32_t count, uint32_t size) {
        return static_cast<uint64_t>(count) * size <= reader.Left();
    };
    auto cut = [&]() {
        fault = "cut short";
        return false;
    };
    uint16_t footprintCount = 0;
    if (!reader.Read(footprintCount)) return cut();
    if (!fits(footprintCount, kFootprintBytes)) return cut();
    footprints.resize(footprintCount);
    for (VCGeoVector2D& half : footprints) {
        if (!reader.Read(half.x) || !reader.Read(half.y)) return cut();
        if (!std::isfinite(half.x) || !std::isfinite(half.y) || half.x < 0 || half.y < 0) {
            fault = "footprint size";
            return false;
        }
    }

    // Link indices of the nodes, in node order, until the links are read.
    std::vector<uint16_t> nodeLinkIndices;
    uint16_t layerCount = 0;
    if (!reader.Read(layerCount)) return cut();
    if (!fits(layerCount, 2)) return cut();
    layers.resize(layerCount);
    for (Layer& layer : layers) {
        uint16_t areaCount = 0;
        if (!reader.Read(areaCount)) return cut();
        if (!fits(areaCount, 2)) return cut();
        layer.areas.resize(areaCount);
        for (Area& area : layer.areas) {
            uint16_t groupCount = 0;
            if (!reader.Read(groupCount)) return cut();
            if (!fits(groupCount, 2)) return cut();
            area.groups.resize(groupCount);
            for (NodeGroup& group : area.groups) {
                uint16_t nodeCount = 0;
                if (!reader.Read(nodeCount)) return cut();
                if (!fits(nodeCount, kNodeBytes)) return cut();
                group.nodes.resize(nodeCount);
                area.nodeCount += nodeCount;
                for (MWPathNode& node : group.nodes) {
                    uint16_t classCount = 0;
                    if (!reader.Read(classCount)) return cut();
                    if (!fits(classCount, 1)) return cut();
                    if (classCount < footprintCount) {
                        fault = "node with fewer free-corner masks than footprints";
                        return false;
                    }
                    node.freeCorners.resize(classCount);
                    for (uint8_t& mask : node.freeCorners)
                        if (!reader.Read(mask)) return cut();
                    int16_t raw[6] = {};
                    for (int16_t& value : raw)
                        if (!reader.Read(value)) return cut();
                    node.position = VCGeoPoint2D(raw[0], raw[1]);
                    node.firstEdge = VCGeoVector2D(raw[2], raw[3]);
                    node.secondEdge = VCGeoVector2D(raw[4], raw[5]);
                    uint16_t linkCount = 0;
                    if (!reader.Read(linkCount)) return cut();
                    if (!fits(linkCount, 2)) return cut();
                    node.links.resize(linkCount, nullptr);
                    for (uint16_t i = 0; i < linkCount; ++i) {
                        uint16_t index = 0;
                        if (!reader.Read(index)) return cut();
                        nodeLinkIndices.push_back(index);
                    }
                }
            }
        }
    }

    auto resolve = [&](const uint16_t(&ref)[4], uint16_t& layer, uint16_t& area) -> MWPathNode* {
        if (ref[0] >= layers.size()) return nullptr;
        const Layer& l = layers[ref[0]];
        if (ref[1] >= l.areas.size()) return nullptr;
        const Area& a = l.areas[ref[1]];
        if (ref[2] >= a.groups.size()) return nullptr;
        const NodeGroup& g = a.groups[ref[2]];
        if (ref[3] >= g.nodes.size()) return nullptr;
        layer = ref[0];
        area = ref[1];
        return const_cast<MWPathNode*>(&g.nodes[ref[3]]);
    };
    // Corner-table indices of the links, in link order, until the tables are read.
    std::vector<uint16_t> linkTableIndices;
    uint16_t linkCount = 0;
    if (!reader.Read(linkCount)) return cut();
    if (!fits(linkCount, kLinkBytes)) return cut();
    links.resize(linkCount);
    for (MWPathLink& link : links) {
        uint16_t target[4] = {}, origin[4] = {};
        for (uint16_t& value : target)
            if (!reader.Read(value)) return cut();
        for (uint16_t& value : origin)
            if (!reader.Read(value)) return cut();
        uint16_t targetLayer = 0, targetArea = 0, originLayer = 0, originArea = 0;
        link.target = resolve(target, targetLayer, targetArea);
        link.origin = resolve(origin, originLayer, originArea);
        if (link.target == nullptr || link.origin == nullptr) {
            fault = "link naming a node that does not exist";
            return false;
        }
        if (targetLayer != originLayer || targetArea != originArea) {
            fault = "link joining two areas";
            return false;
        }
        if (!reader.Read(link.cost)) return cut();
        // A negative cost could make a cycle along which the search never ends.
        if (!std::isfinite(link.cost) || link.cost < 0) {
            fault = "link cost negative or not finite";
            return false;
        }
        uint16_t classCount = 0;
        if (!reader.Read(classCount)) return cut();
        if (!fits(classCount, 2)) return cut();
        if (classCount < footprintCount) {
            fault = "link with fewer corner tables than footprints";
            return false;
        }
        link.corners.resize(classCount, nullptr);
        for (uint16_t i = 0; i < classCount; ++i) {
            uint16_t index = 0;
            if (!reader.Read(index)) return cut();
            linkTableIndices.push_back(index);
        }
    }

    uint16_t tableCount = 0;
    if (!reader.Read(tableCount)) return cut();
    if (!fits(tableCount, 1)) return cut();
    cornerTables.resize(tableCount);
    for (MWPathCornerTable& table : cornerTables) {
        if (!reader.Read(table.usable)) return cut();
        if (table.usable == MWPathCornerTable::kClosed) continue;
        uint16_t originCount = 0, targetCount = 0;
        if (!reader.Read(table.arrivalCorners) || !reader.Read(originCount)) return cut();
        if (!fits(originCount, 1)) return cut();
        table.originCorners.resize(originCount);
        for (uint8_t& corner : table.originCorners)
            if (!reader.Read(corner)) return cut();
        if (!reader.Read(targetCount)) return cut();
        if (!fits(targetCount, 1)) return cut();
        table.targetCorners.resize(targetCount);
        for (uint8_t& corner : table.targetCorners)
            if (!reader.Read(corner)) return cut();
        if (originCount != targetCount) {
            fault = "corner table with lists of different lengths";
            return false;
        }
    }
    consumed = reader.Consumed();
    // The file stays where the graph ends.
    if (file.Seek(static_cast<int32_t>(start + consumed), 0) != VCFILE_NO_ERROR) {
        fault = "cut short";
        return false;
    }

    // Linking: corner tables of the links, then the links of the nodes.
    size_t next = 0;
    for (MWPathLink& link : links)
        for (MWPathCornerTable*& table : link.corners) {
            const uint16_t index = linkTableIndices[next++];
            if (index >= cornerTables.size()) {
                fault = "corner-table index past the tables";
                return false;
            }
            MWPathCornerTable& named = cornerTables[index];
            table = named.usable == MWPathCornerTable::kClosed ? nullptr : &named;
        }
    next = 0;
    for (Layer& layer : layers)
        for (Area& area : layer.areas)
            for (NodeGroup& group : area.groups)
                for (MWPathNode& node : group.nodes)
                    for (MWPathLink*& link : node.links) {
                        const uint16_t index = nodeLinkIndices[next++];
                        if (index >= links.size()) {
                            fault = "link index past the links";
                            return false;
                        }
                        link = &links[index];
                        if (link->origin != &node) {
                            fault = "node listing a link it is not the origin of";
                            return false;
                        }
                    }

    for (Layer& layer : layers)
        for (Area& area : layer.areas) {
            area.nodeTable.clear();
            area.nodeTable.reserve(area.nodeCount);
            for (NodeGroup& group : area.groups)
                for (MWPathNode& node : group.nodes) {
                    node.index = static_cast<uint32_t>(area.nodeTable.size());
                    area.nodeTable.push_back(&node);
                }
            // The class views are made by the first search of each class.
            area.classes.assign(footprints.size(), {});
        }

    // Area keys: the number of node groups in all areas before, over all layers.
    uint32_t groupsBefore = 0;
    for (const Layer& layer : layers)
        for (size_t a = 0; a < layer.areas.size(); ++a) {
            areaTable.push_back({static_cast<uint16_t>(groupsBefore), static_cast<uint16_t>(a)});
            groupsBefore += static_cast<uint32_t>(layer.areas[a].groups.size());
        }
    for (auto& records : motionAreas)
        for (auto& record : records)
            if (record && record->area != nullptr)
                record->area->pathArea = ConvertSector(record->area->id);
    return true;
}

uint16_t MWPathFinder::ConvertSector(uint16_t sectorId)
{
    for (const AreaKey& entry : areaTable)
        if (entry.key == sectorId) return entry.area;
    ReportMessage(0, kSourcePath, __LINE__, "ConvertSector failed (sector %d)",
                  static_cast<int>(sectorId));
    return 0;
}

void MWPathFinder::DrawGraphLinks(const VCGeoBoundingBox2D& viewBox, float zoom, uint16_t footprint)
{
    if (drawManager == nullptr || footprint >= footprints.size()) return;
    const VCGeoVector2D half = footprints[footprint];
    auto draw = [&](const VCGeoSegment2D& segment) {
        const VCGeoIntersection2D clipped = viewBox.ClipSegment(segment);
        if (clipped.GetKind() != VCGeoIntersection2D::KindSegment) return;
        const auto* part = static_cast<const VCGeoSegment2D*>(clipped.GetObject());
        drawManager->DrawLine(VCScreenSurfaceId,
                              PointTimesScalar(part->p0.Minus(viewBox.min), zoom),
                              PointTimesScalar(part->p1.Minus(viewBox.min), zoom), kLinkColour);
    };
    for (const Layer& layer : layers)
        for (const Area& area : layer.areas)
            for (const NodeGroup& group : area.groups)
                for (const MWPathNode& node : group.nodes)
                    for (const MWPathLink* link : node.links) {
                        const MWPathCornerTable* table = link->corners[footprint];
                        if (table == nullptr) continue;
                        for (size_t k = 0; k < table->originCorners.size(); ++k)
                            draw(VCGeoSegment2D(
                                CornerPoint(*link->origin, table->originCorners[k], half),
                                CornerPoint(*link->target, table->targetCorners[k], half)));
                    }
}

void MWPathFinder::DrawGraphCorners(const VCGeoBoundingBox2D& viewBox, float zoom,
                                    uint16_t footprint)
{
    if (drawManager == nullptr || footprint >= footprints.size()) return;
    static constexpr uint8_t kBits[4] = {1, 2, 8, 4};
    static constexpr VCGeoPoint2D kTicks[4] = {{-10, -10}, {10, -10}, {-10, 10}, {10, 10}};
    for (const Layer& layer : layers)
        for (const Area& area : layer.areas)
            for (const NodeGroup& group : area.groups)
                for (const MWPathNode& node : group.nodes) {
                    if (!viewBox.Contains(node.position)) continue;
                    for (int i = 0; i < 4; ++i) {
                        if ((node.freeCorners[footprint] & kBits[i]) == 0) continue;
                        const VCGeoIntersection2D clipped = viewBox.ClipSegment(
                            VCGeoSegment2D(node.position, node.position.Plus(kTicks[i])));
                        if (clipped.GetKind() != VCGeoIntersection2D::KindSegment) continue;
                        const auto* part = static_cast<const VCGeoSegment2D*>(clipped.GetObject());
                        drawManager->DrawLine(
                            VCScreenSurfaceId, PointTimesScalar(part->p0.Minus(viewBox.min), zoom),
                            PointTimesScalar(part->p1.Minus(viewBox.min), zoom), kCornerColour);
                    }
                }
}

// ---------------------------------------------------------------------------------------------
// Clearance tests.

namespace {

// The corner point and facing test of a node at `p`: seeding reads positions from a compact
// table before it touches the node.
VCGeoPoint2D CornerAt(const VCGeoPoint2D& p, uint8_t corner, const VCGeoVector2D& half)
{
    switch (corner) {
    case 1: return {p.x - half.x, p.y - half.y};
    case 2: return {p.x + half.x, p.y - half.y};
    case 4: return {p.x + half.x, p.y + half.y};
    case 8: return {p.x - half.x, p.y + half.y};
    default: return {0.0f, 0.0f};
    }
}

bool FacesAt(const VCGeoPoint2D& point, const VCGeoPoint2D& position, uint8_t corner,
             const VCGeoVector2D& half, int sense)
{
    // d1, d2 per corner for sense 1; sense 0 turns both round.
    VCGeoVector2D d1, d2;
    switch (corner) {
    case 1: d1 = {-1, 0}, d2 = {0, 1}; break;
    case 2: d1 = {0, -1}, d2 = {-1, 0}; break;
    case 4: d1 = {1, 0}, d2 = {0, -1}; break;
    case 8: d1 = {0, 1}, d2 = {1, 0}; break;
    default: return false;
    }
    const VCGeoVector2D v = point.VectorFrom(CornerAt(position, corner, half));
    if (sense == 1) return Cross(d1, v) < 0 && Cross(d2, v) >= 0;
    return Cross(d1.Negated(), v) <= 0 && Cross(d2.Negated(), v) > 0;
}

// FacesAt for the four corners at once, either sense, as a mask: with every value finite the
// products reduce to the signs of the point's offsets from the corner.
uint8_t FacingBySigns(const VCGeoPoint2D& point, const VCGeoPoint2D& p, const VCGeoVector2D& half)
{
    const VCGeoVector2D v1 = point.VectorFrom(CornerAt(p, 1, half));
    const VCGeoVector2D v2 = point.VectorFrom(CornerAt(p, 2, half));
    const VCGeoVector2D v4 = point.VectorFrom(CornerAt(p, 4, half));
    const VCGeoVector2D v8 = point.VectorFrom(CornerAt(p, 8, half));
    const bool c1 = ((v1.y > 0) & (v1.x <= 0)) | ((v1.y <= 0) & (v1.x > 0));
    const bool c2 = ((v2.x < 0) & (v2.y <= 0)) | ((v2.x >= 0) & (v2.y > 0));
    const bool c4 = ((v4.y < 0) & (v4.x >= 0)) | ((v4.y >= 0) & (v4.x < 0));
    const bool c8 = ((v8.x > 0) & (v8.y >= 0)) | ((v8.x <= 0) & (v8.y < 0));
    return static_cast<uint8_t>(c1 | c2 << 1 | c4 << 2 | c8 << 3);
}

// The corners of a node at `position` for which FacesAt holds in either sense.
uint8_t FacingAt(const VCGeoPoint2D& point, const VCGeoPoint2D& position, const VCGeoVector2D& half)
{
    const bool finite = std::isfinite(point.x) && std::isfinite(point.y) &&
                        std::isfinite(position.x) && std::isfinite(position.y) &&
                        std::isfinite(half.x) && std::isfinite(half.y);
    if (finite) return FacingBySigns(point, position, half);
    uint8_t facing = 0;
    for (uint8_t k = 1; k <= 8; k <<= 1)
        if (FacesAt(point, position, k, half, 1) || FacesAt(point, position, k, half, 0))
            facing |= k;
    return facing;
}

} // namespace

VCGeoPoint2D MWPathFinder::CornerPoint(const MWPathNode& node, uint8_t corner,
                                       const VCGeoVector2D& half)
{
    return CornerAt(node.position, corner, half);
}

bool MWPathFinder::CornerFaces(const VCGeoPoint2D& point, const MWPathNode& node, uint8_t corner,
                               const VCGeoVector2D& half, int sense)
{
    return FacesAt(point, node.position, corner, half, sense);
}

uint8_t MWPathFinder::FacingCorners(const VCGeoPoint2D& point, const MWPathNode& node,
                                    const VCGeoVector2D& half)
{
    return FacingAt(point, node.position, half);
}

bool MWPathFinder::IsClearOfAreaEdges(const VCGeoPoint2D& a, const VCGeoPoint2D& b) const
{
    if (searchMotionArea == nullptr) return true;
    // The segment test of the leg against each edge, written out: the box of the leg is the
    // same for every edge.
    const float ax0 = std::min(a.x, b.x), ay0 = std::min(a.y, b.y);
    const float ax1 = std::max(a.x, b.x), ay1 = std::max(a.y, b.y);
    for (const AreaEdge& edge : areaEdges) {
        if ((edge.x0 < ax0 && edge.x1 < ax0) || (edge.x0 > ax1 && edge.x1 > ax1) ||
            (edge.y0 < ay0 && edge.y1 < ay0) || (edge.y0 > ay1 && edge.y1 > ay1))
            continue;
        if (SweepSide::Straddles(a, b, edge.p, edge.q) &&
            SweepSide::Straddles(edge.p, edge.q, a, b))
            return false;
    }
    return true;
}

bool MWPathFinder::IsPlaceFree(const VCGeoPoint2D& point) const
{
    // A point that is not a number, or infinitely far, stands nowhere in the grid.
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return false;
    const VCGeoVector2D inner(halfSize.x - 1, halfSize.y - 1);
    const VCGeoBoundingBox2D box(point.Minus(inner), point.Plus(inner));
    const int cx0 = TruncateToInt16(box.min.x) >> MWFastFindGrid::CellShift;
    const int cy0 = TruncateToInt16(box.min.y) >> MWFastFindGrid::CellShift;
    const int cx1 = TruncateToInt16(box.max.x) >> MWFastFindGrid::CellShift;
    const int cy1 = TruncateToInt16(box.max.y) >> MWFastFindGrid::CellShift;
    if (grid == nullptr || searchLayer >= grid->GetLayerCount()) return false;
    const int columns = grid->GetColumns();
    const int rows = grid->GetRows();
    if (cx0 < 0 || cy0 < 0 || cx1 >= columns || cy1 >= rows) return false;
    for (int cy = cy0; cy <= cy1; ++cy)
        for (int cx = cx0; cx <= cx1; ++cx) {
            const GridCell* cell = grid->GetCell((rows * searchLayer + cy) * columns + cx);
            if (cell == nullptr) continue;
            for (const MWLine* line : cell->lines)
                if (IsBlocking(*line) && line->IntersectsBox(box)) return false;
        }
    return true;
}

bool MWPathFinder::IsSweepClear(VCGeoPoint2D a, VCGeoPoint2D b) const
{
    VCGeoVector2D d = b.VectorFrom(a);
    const VCGeoPoint2D origin = a;
    if (d.x == 0 && d.y == 0) return true;
    // The rows are walked from the first point's end: a line near it blocks soonest.
    const bool upwards = d.y < 0;
    if (d.x < 0) {
        std::swap(a, b);
        d = d.Negated();
    }
    const float ex = halfSize.x - 1;
    const float ey = halfSize.y - 1;
    VCGeoPoint2D s0, s1, t0, t1, k0, k1;
    if (d.x == 0 && d.y > 0) {
        s0 = {a.x + ex, a.y - ey}, s1 = {b.x + ex, b.y + ey};
        t0 = {b.x - ex, b.y + ey}, t1 = {a.x - ex, a.y - ey};
        k0 = {a.x - ex, a.y - ey}, k1 = {b.x + ex, b.y + ey};
    } else if (d.x == 0) {
        s0 = {a.x - ex, a.y + ey}, s1 = {b.x - ex, b.y - ey};
        t0 = {b.x + ex, b.y - ey}, t1 = {a.x + ex, a.y + ey};
        k0 = {a.x + ex, a.y + ey}, k1 = {b.x - ex, b.y - ey};
    } else if (d.y > 0) {
        s0 = {a.x + ex, a.y - ey}, s1 = {b.x + ex, b.y - ey};
        t0 = {b.x - ex, b.y + ey}, t1 = {a.x - ex, a.y + ey};
        k0 = {a.x - ex, a.y - ey}, k1 = {b.x + ex, b.y + ey};
    } else if (d.y < 0) {
        s0 = {a.x - ex, a.y - ey}, s1 = {b.x - ex, b.y - ey};
        t0 = {b.x + ex, b.y + ey}, t1 = {a.x + ex, a.y + ey};
        k0 = {a.x - ex, a.y + ey}, k1 = {b.x + ex, b.y - ey};
    } else {
        // Horizontal: one unit further back at a, one unit short at b.
        s0 = {a.x - ex - 1, a.y - ey}, s1 = {b.x + ex - 1, b.y - ey};
        t0 = {b.x + ex - 1, b.y + ey}, t1 = {a.x - ex - 1, a.y + ey};
        k0 = {a.x - ex - 1, a.y - ey}, k1 = {b.x + ex - 1, b.y + ey};
    }
    if (grid == nullptr || searchLayer >= grid->GetLayerCount()) return true;
    SweepSide sideS(VCGeoSegment2D(s0, s1)), sideT(VCGeoSegment2D(t0, t1));
    // The cells of the sweep box; cells outside the grid hold no lines and are not read.
    const int columns = grid->GetColumns();
    const int rows = grid->GetRows();
    const int cx0 = std::max(0, TruncateToInt16(std::min(k0.x, k1.x) * 0.015625f));
    const int cy0 = std::max(0, TruncateToInt16(std::min(k0.y, k1.y) * 0.015625f));
    const int cx1 = std::min(columns - 1, TruncateToInt16(std::max(k0.x, k1.x) * 0.015625f));
    const int cy1 = std::min(rows - 1, TruncateToInt16(std::max(k0.y, k1.y) * 0.015625f));
    const size_t cellCount = grid->GetCellCount();
    const VCGeoVector2D edgeS = s1.VectorFrom(s0), edgeT = t1.VectorFrom(t0);
    const VCGeoVector2D edgeB = t0.VectorFrom(s1), edgeA = s0.VectorFrom(t1);
    // A line crossing a side, or lying wholly inside the swept area (its first end inside),
    // blocks when it is enabled: the answer does not depend on the order or on a line being
    // met twice. The side of each edge an end lies on is worked out once: these are the
    // products the crossing tests make (a side whose line the segment's ends do not straddle
    // is not met) and the first two of the inside test.
    auto crossesOrInside = [&](const VCGeoPoint2D& p, const VCGeoPoint2D& q) {
        const float sp = Cross(edgeS, p.VectorFrom(s0)), sq = Cross(edgeS, q.VectorFrom(s0));
        const float tp = Cross(edgeT, p.VectorFrom(t0)), tq = Cross(edgeT, q.VectorFrom(t0));
        // Both ends strictly on one side: the side is not met (the crossing test says so too).
        // Written without branches, as the outcome is hard to predict.
        const bool besideS = ((sp > 0.0f) & (sq > 0.0f)) | ((sp < 0.0f) & (sq < 0.0f));
        const bool besideT = ((tp > 0.0f) & (tq > 0.0f)) | ((tp < 0.0f) & (tq < 0.0f));
        const bool inward = (sp > 0.0f) & (tp > 0.0f);
        if ((besideS & besideT & !inward)) return false;
        if (!besideS && sideS.MeetsSegment(p, q)) return true;
        if (!besideT && sideT.MeetsSegment(p, q)) return true;
        return inward && Cross(edgeB, p.VectorFrom(s1)) > 0 && Cross(edgeA, p.VectorFrom(t1)) > 0;
    };
    auto meetsSide = [&](int cx, int cy) {
        const float x0 = cx * 64.0f, y0 = cy * 64.0f, x1 = cx * 64.0f + 64, y1 = cy * 64.0f + 64;
        return sideS.MeetsBox(x0, y0, x1, y1) || sideT.MeetsBox(x0, y0, x1, y1);
    };
    // Lines that blocked recent sweeps of this search are tried first, each only where the walk
    // below would meet it (its cell among those the walk reads): the answer stays the walk's.
    // A line clear of the sweep box can neither cross a side nor lie inside.
    const float kx0 = std::min(k0.x, k1.x), ky0 = std::min(k0.y, k1.y);
    const float kx1 = std::max(k0.x, k1.x), ky1 = std::max(k0.y, k1.y);
    auto outside = [&](const VCGeoPoint2D& p, const VCGeoPoint2D& q) {
        return ((p.x < kx0) & (q.x < kx0)) | ((p.x > kx1) & (q.x > kx1)) |
               ((p.y < ky0) & (q.y < ky0)) | ((p.y > ky1) & (q.y > ky1));
    };
    // Sweeps from one point (the start while seeds are settled, the goal while nodes are
    // tested) keep their own lines.
    BlockerSet* set = &blockerSets[0];
    for (BlockerSet& candidate : blockerSets)
        if (candidate.used && candidate.origin.x == origin.x && candidate.origin.y == origin.y) {
            set = &candidate;
            break;
        }
    if (!(set->used && set->origin.x == origin.x && set->origin.y == origin.y)) {
        // The set used least recently starts over for this point.
        for (BlockerSet& candidate : blockerSets)
            if (candidate.stamp < set->stamp) set = &candidate;
        *set = {};
        set->used = true;
        set->origin = origin;
    }
    set->stamp = ++blockerStamp;
    Blocker* const blockers = set->blockers;
    for (int n = 0; n < kBlockerCount; ++n) {
        const Blocker& blocker = blockers[n];
        if (blocker.line == nullptr || blocker.layer != searchLayer) continue;
        if (outside(blocker.p0, blocker.p1)) continue;
        const int cx = blocker.column, cy = blocker.row;
        if (cx < cx0 || cx > cx1 || cy < cy0 || cy > cy1) continue;
        if (!crossesOrInside(blocker.p0, blocker.p1) || blocker.line->enabled == 0) continue;
        if (meetsSide(cx, cy)) {
            // Kept in the order last met: the next sweep from here tries it first.
            std::rotate(blockers, blockers + n, blockers + n + 1);
            return false;
        }
    }
    if (cellCount == 0 || columns == 0) return true;
    PrepareSweepTable();
    sideS.PrepareRows();
    sideT.PrepareRows();
    const size_t tableRows = cellCount / static_cast<size_t>(columns);
    // The table's copy of the end points is read; the enabled byte last, as it is the one
    // read through the line.
    auto tableBlocks = [&](const SweepLine& entry) {
        return !outside(entry.p0, entry.p1) && crossesOrInside(entry.p0, entry.p1) &&
               entry.line->enabled != 0;
    };
    // Bits first..last (cell columns) that fall in word w.
    auto wordMask = [](int first, int last, int w) -> uint64_t {
        const int lo = std::max(first - w * 64, 0), hi = std::min(last - w * 64, 63);
        if (lo > hi) return 0;
        return (~uint64_t{0} >> (63 - (hi - lo))) << lo;
    };
    const int firstWord = cx0 / 64, lastWord = cx1 / 64;
    // Most grids are one word wide.
    const uint64_t boxMask = wordMask(cx0, cx1, firstWord);
    for (int step = 0; step <= cy1 - cy0; ++step) {
        const int cy = upwards ? cy1 - step : cy0 + step;
        const size_t row = static_cast<size_t>(rows) * searchLayer + static_cast<size_t>(cy);
        if (row >= tableRows) continue;
        const uint64_t* bits = sweepRowBits.data() + row * sweepRowWords;
        // A row with no lines across the sweep box is passed without placing the sides.
        uint64_t any = bits[firstWord] & boxMask;
        for (int w = firstWord + 1; w <= lastWord && any == 0; ++w)
            any = bits[w] & wordMask(cx0, cx1, w);
        if (any == 0) continue;
        // Only the cells along the two side edges can meet them.
        int sFirst = 0, sLast = -1, tFirst = 0, tLast = -1;
        if (!sideS.RowCells(cy * 64.0f, sFirst, sLast)) sLast = sFirst - 1;
        if (!sideT.RowCells(cy * 64.0f, tFirst, tLast)) tLast = tFirst - 1;
        sFirst = std::max(sFirst, cx0), sLast = std::min(sLast, cx1);
        tFirst = std::max(tFirst, cx0), tLast = std::min(tLast, cx1);
        for (int w = firstWord; w <= lastWord; ++w) {
            uint64_t mask = bits[w] & (wordMask(sFirst, sLast, w) | wordMask(tFirst, tLast, w));
            while (mask != 0) {
                const int cx = w * 64 + __builtin_ctzll(mask);
                mask &= mask - 1;
                const size_t index = row * columns + static_cast<size_t>(cx);
                // A cell whose lines all lie beside the sweep box holds no blocker.
                const SweepBox& cellBox = sweepCellBoxes[index];
                if ((cellBox.x1 < kx0) | (cellBox.x0 > kx1) | (cellBox.y1 < ky0) |
                    (cellBox.y0 > ky1))
                    continue;
                // The cell's lines are read only when it meets a side: tested the other way
                // round, as a line that blocks is rare and the side test is the dearer one.
                for (uint32_t k = sweepCellStart[index]; k < sweepCellStart[index + 1]; ++k)
                    if (tableBlocks(sweepLines[k])) {
                        if (!meetsSide(cx, cy)) break;
                        std::move_backward(blockers, blockers + kBlockerCount - 1,
                                           blockers + kBlockerCount);
                        const SweepLine& entry = sweepLines[k];
                        blockers[0] = {entry.p0, entry.p1, entry.line, searchLayer, cx, cy};
                        return false;
                    }
            }
        }
    }
    return true;
}

void MWPathFinder::PrepareSweepTable() const
{
    if (sweepGrid == grid && sweepSerial == grid->GetCompactSerial()) return;
    sweepGrid = grid;
    sweepSerial = grid->GetCompactSerial();
    const size_t cellCount = grid->GetCellCount();
    const size_t columns = grid->GetColumns();
    const size_t tableRows = columns == 0 ? 0 : cellCount / columns;
    sweepRowWords = (columns + 63) / 64;
    sweepCellStart.assign(cellCount + 1, 0);
    sweepLines.clear();
    sweepRowBits.assign(tableRows * sweepRowWords, 0);
    constexpr float kFar = std::numeric_limits<float>::infinity();
    sweepCellBoxes.assign(cellCount, SweepBox{kFar, kFar, -kFar, -kFar});
    for (size_t i = 0; i < cellCount; ++i) {
        sweepCellStart[i] = static_cast<uint32_t>(sweepLines.size());
        const GridCell* cell = grid->GetCell(static_cast<int>(i));
        if (cell == nullptr) continue;
        for (const MWLine* line : cell->lines)
            if ((line->kindBits & MWLine::KindRepulsive) != 0) {
                sweepLines.push_back({line->p0, line->p1, line});
                SweepBox& box = sweepCellBoxes[i];
                for (const VCGeoPoint2D& end : {line->p0, line->p1}) {
                    // An end that is not a finite number is never beside anything.
                    if (!std::isfinite(end.x) || !std::isfinite(end.y)) {
                        box = {-kFar, -kFar, kFar, kFar};
                        continue;
                    }
                    box.x0 = std::min(box.x0, end.x), box.y0 = std::min(box.y0, end.y);
                    box.x1 = std::max(box.x1, end.x), box.y1 = std::max(box.y1, end.y);
                }
            }
        if (sweepLines.size() > sweepCellStart[i] && columns != 0) {
            const size_t row = i / columns, column = i % columns;
            sweepRowBits[row * sweepRowWords + column / 64] |= uint64_t{1} << (column % 64);
        }
    }
    sweepCellStart[cellCount] = static_cast<uint32_t>(sweepLines.size());
}

bool MWPathFinder::IsOnOpenSide(const VCGeoPoint2D& point, const MWPathNode& node) const
{
    const float w = halfSize.x, h = halfSize.y;
    const VCGeoPoint2D corners[4] = {{point.x - w, point.y - h},
                                     {point.x + w, point.y - h},
                                     {point.x + w, point.y + h},
                                     {point.x - w, point.y + h}};
    for (const VCGeoPoint2D& corner : corners) {
        const VCGeoVector2D u = corner.VectorFrom(node.position);
        if (Cross(node.secondEdge, u) > 0 || Cross(node.firstEdge, u) > 0) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// The search.

bool MWPathFinder::SelectSearch(uint16_t layer, uint16_t area, uint16_t footprint)
{
    ForgetBlockers();
    searchArea = nullptr;
    searchMotionArea = nullptr;
    areaEdges.clear();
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
            areaEdges.push_back({p, q, std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x),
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
    searchAbort = abort != nullptr ? abort : &abortFlag;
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
    openF.assign(searchArea->nodeCount, kNoTotal);
    nodeG.assign(searchArea->nodeCount, kNoCost);
    seedState.assign(searchArea->nodeCount, kSeedSettled);
    startUnchecked.assign(searchArea->nodeCount, 0);
    seedRank.assign(searchArea->nodeCount, kNoRank);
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
            nodeG[node.index] = node.g;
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
    searchStart = start;
    const VCGeoBoundingBox2D zone(std::min(start.x, goal.x) - 200, std::min(start.y, goal.y) - 200,
                                  std::max(start.x, goal.x) + 200, std::max(start.y, goal.y) + 200);
    std::vector<uint64_t>& seeds = seedKeys;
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
        seedState[index] = kSeedPending;
        node.startCorners = facing;
        node.g = Distance(node.position, start);
        nodeG[index] = node.g;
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
        zoneNodes.assign((positions.size() + 63) / 64, 0);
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
                        zoneNodes[index / 64] |= uint64_t{1} << (index % 64);
                }
            }
        for (size_t w = 0; w < zoneNodes.size(); ++w)
            for (uint64_t bits = zoneNodes[w]; bits != 0; bits &= bits - 1)
                consider(static_cast<uint32_t>(w * 64 + __builtin_ctzll(bits)));
    }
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
        openF[node->index] = node->f;
        seedRank[node->index] = rank++;
        AppendOpen(node->index | kSeedEntry);
    }
}

void MWPathFinder::FinishStartCorners(MWPathNode* node)
{
    uint8_t& unchecked = startUnchecked[node->index];
    for (uint8_t k = 1; k <= 8; k <<= 1)
        if ((unchecked & k) != 0 && !IsSweepClear(searchStart, CornerPoint(*node, k, halfSize)))
            node->startCorners &= static_cast<uint8_t>(~k);
    unchecked = 0;
}

void MWPathFinder::SettleSeed(MWPathNode* node)
{
    uint8_t& seed = seedState[node->index];
    if (seed != kSeedPending) return;
    // One corner that sees the start makes the seed; the corners after it are swept only if
    // the route comes to start there (FinishStartCorners).
    for (uint8_t k = 1; k <= 8; k <<= 1) {
        if ((node->startCorners & k) == 0) continue;
        if (!IsSweepClear(searchStart, CornerPoint(*node, k, halfSize))) {
            node->startCorners &= static_cast<uint8_t>(~k);
            continue;
        }
        startUnchecked[node->index] = static_cast<uint8_t>(node->startCorners & ~(2 * k - 1));
        seed = kSeedSettled;
        CountSettledSeed(node->index);
        return;
    }
    // Not a seed after all: as if never reached, and its entry as if never made.
    seed = kSeedWithdrawn;
    node->visited = 0;
    node->g = kNoCost;
    nodeG[node->index] = kNoCost;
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
        if (searchAbort != nullptr && searchAbort->load(std::memory_order_relaxed) != 0)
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
        const float nodeCost = nodeG[node->index];
        for (uint32_t k = view.linkStart[node->index]; k < linksEnd; ++k) {
            const Area::ClassLink& open = view.links[k];
            if (seedState[open.target] == kSeedPending)
                SettleSeed(searchArea->nodeTable[open.target]);
            const float g = open.cost + nodeCost;
            // The targets' g read from the table: a node is touched only when it is reached.
            if (nodeG[open.target] > g && g < bestF) {
                MWPathNode* target = searchArea->nodeTable[open.target];
                target->parent = open.link;
                target->g = g;
                nodeG[open.target] = g;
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
    openBlocksUsed = 0;
    openOrder.clear();
    openBounds.clear();
    openFirst = 0;
}

uint32_t MWPathFinder::NewBlock()
{
    if (openBlocksUsed == openBlocks.size()) openBlocks.emplace_back();
    OpenBlock& block = openBlocks[openBlocksUsed];
    block.begin = block.end = 0;
    block.standing = 0;
    block.firstRank = kNoRank;
    block.lastRank = 0;
    return static_cast<uint32_t>(openBlocksUsed++);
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
        if (seedState[index] == kSeedSettled) ++block.standing;
        block.firstRank = std::min(block.firstRank, seedRank[index]);
        block.lastRank = std::max(block.lastRank, seedRank[index]);
    }
}

void MWPathFinder::CountSettledSeed(uint32_t index)
{
    const uint32_t rank = seedRank[index];
    for (size_t b = openFirst; b < openOrder.size(); ++b) {
        OpenBlock& block = openBlocks[openOrder[b]];
        if (block.firstRank <= rank && rank <= block.lastRank) {
            ++block.standing;
            return;
        }
    }
}

void MWPathFinder::AppendOpen(uint32_t item)
{
    if (openOrder.size() == openFirst || openBlocks[openOrder.back()].end == kBlockCapacity) {
        openOrder.push_back(NewBlock());
        openBounds.push_back(-kNoTotal);
    }
    OpenBlock& block = openBlocks[openOrder.back()];
    const uint32_t index = item & ~kSeedEntry;
    block.keys[block.end] = openF[index];
    block.items[block.end++] = item;
    openBounds.back() = std::max(openBounds.back(), openF[index]);
    if ((item & kSeedEntry) == 0) {
        ++block.standing;
    } else {
        block.firstRank = std::min(block.firstRank, seedRank[index]);
        block.lastRank = std::max(block.lastRank, seedRank[index]);
    }
}

void MWPathFinder::InsertOpenAt(OpenPlace place, uint32_t item)
{
    const float f = openF[item & ~kSeedEntry];
    OpenBlock* block = &openBlocks[openOrder[place.block]];
    // Only nodes reached by a link are inserted here: plain entries, all standing.
    if (place.slot == block->begin && block->begin > 0) {
        block->items[--block->begin] = item;
        block->keys[block->begin] = f;
        openBounds[place.block] = std::max(openBounds[place.block], f);
        ++block->standing;
        return;
    }
    if (block->end - block->begin == kBlockCapacity) {
        // Full: the second half moves to a new block after it.
        const uint32_t fresh = NewBlock();
        block = &openBlocks[openOrder[place.block]];
        OpenBlock& second = openBlocks[fresh];
        const uint32_t middle = block->begin + kBlockCapacity / 2;
        second.end = block->end - middle;
        std::memcpy(second.items, block->items + middle, second.end * sizeof(uint32_t));
        std::memcpy(second.keys, block->keys + middle, second.end * sizeof(float));

        block->end = middle;
        RecountBlock(*block);
        RecountBlock(second);
        openOrder.insert(openOrder.begin() + static_cast<std::ptrdiff_t>(place.block + 1), fresh);
        openBounds.insert(openBounds.begin() + static_cast<std::ptrdiff_t>(place.block + 1),
                          openBounds[place.block]);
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
    openBounds[place.block] = std::max(openBounds[place.block], f);
    ++block->standing;
}

bool MWPathFinder::FirstStanding(OpenPlace& place)
{
    for (size_t b = openFirst; b < openOrder.size(); ++b) {
        const OpenBlock& block = openBlocks[openOrder[b]];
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
    openF[self] = f;
    // A total that is not a number stops the walk only at the node itself (not first).
    const bool number = f == f;
    // The walk passes every entry whose f is smaller; the first entry with f as large or
    // larger takes the node before it, unless it is the node itself past the first entry.
    size_t first = openFirst;
    if (number) {
        // Runs of blocks whose bounds are all below f are passed eight at a time.
        constexpr size_t kRun = 8;
        for (; first + kRun <= openBounds.size(); first += kRun) {
            bool stop = false;
            for (size_t k = 0; k < kRun; ++k) stop |= !(openBounds[first + k] < f);
            if (stop) break;
        }
    }
    for (size_t b = first; b < openOrder.size(); ++b) {
        if (number && openBounds[b] < f) continue;
        OpenBlock& block = openBlocks[openOrder[b]];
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
                const uint8_t seed = seedState[index];
                if (seed == kSeedWithdrawn) continue;
                if (seed == kSeedPending) {
                    const float key = openF[index];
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
                    if (seedState[index] == kSeedWithdrawn) continue;
                    InsertOpenAt({b, i}, self);
                    return;
                }
            }
            const float key = openF[index];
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
        openBounds[b] = bound;
    }
    AppendOpen(self);
}

bool MWPathFinder::MustSettleBefore(size_t block, uint32_t slot, uint32_t self, float f)
{
    // The next entry that stands and is not pending: blocks without one are passed whole.
    for (size_t b = block; b < openOrder.size(); ++b) {
        const OpenBlock& here = openBlocks[openOrder[b]];
        if (b != block && here.standing == 0) continue;
        for (uint32_t i = b == block ? slot + 1 : here.begin; i < here.end; ++i) {
            const uint32_t item = here.items[i];
            if (IsWithdrawn(item) || IsPending(item)) continue;
            const uint32_t index = item & ~kSeedEntry;
            return index == self || !(openF[index] >= f);
        }
    }
    return false;
}

MWPathNode* MWPathFinder::TakeOpen()
{
    OpenPlace head{};
    if (!FirstStanding(head)) return nullptr;
    OpenBlock& block = openBlocks[openOrder[head.block]];
    const uint32_t item = block.items[head.slot];
    openFirst = head.block;
    block.begin = head.slot + 1;
    --block.standing;
    if (block.begin == block.end) ++openFirst;
    return searchArea->nodeTable[item & ~kSeedEntry];
}

uint8_t MWPathFinder::WalkCorners(const MWPathNode& node, uint8_t entries, uint8_t exits,
                                  bool linkWalk)
{
    const uint8_t free = node.freeCorners[searchFootprint];
    const uint8_t common = entries & exits;
    auto add = [&](uint8_t corner) { route.push_back(CornerPoint(node, corner, halfSize)); };
    if (IsSingleCorner(common)) {
        add(common);
        return common;
    }
    // From the exit corner to the entry corner, each at the front of the route.
    auto addWalk = [&](uint8_t from, uint8_t to, bool clockwise) {
        uint8_t corner = from;
        add(corner);
        for (int step = 0; step < kMaxWalkSteps && corner != to; ++step) {
            corner = clockwise ? StepClockwise(corner) : StepAnticlockwise(corner);
            add(corner);
        }
    };
    if (IsSingleCorner(exits)) {
        uint8_t cw = exits, acw = exits;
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
            addWalk(exits, entry, clockwise);
            return entry;
        }
        return 0;
    }
    // Several exit corners: the walk passing the fewest free corners outside the entries.
    bool haveBest = false;
    uint8_t bestFrom = 0, bestTo = 0;
    bool bestClockwise = true;
    int bestCount = 0;
    auto offer = [&](uint8_t from, uint8_t to, bool clockwise, int count) {
        if (haveBest && count >= bestCount) return;
        haveBest = true;
        bestFrom = from, bestTo = to, bestClockwise = clockwise, bestCount = count;
    };
    for (uint8_t s = 1; s <= 8; s <<= 1) {
        if ((exits & s) == 0) continue;
        uint8_t cw = s, acw = s;
        bool cwAlive = true, acwAlive = true;
        int cwCount = 0, acwCount = 0;
        for (int pass = 0; pass < kMaxWalkSteps && (cwAlive || acwAlive); ++pass) {
            bool ended = false;
            if (cwAlive) {
                cw = StepClockwise(cw);
                if ((free & cw) == 0) {
                    cwAlive = false;
                } else if ((entries & cw) != 0) {
                    offer(s, cw, true, cwCount);
                    ended = true;
                } else {
                    ++cwCount;
                }
            }
            if (acwAlive) {
                acw = StepAnticlockwise(acw);
                if ((free & acw) == 0) {
                    acwAlive = false;
                } else if ((entries & acw) != 0) {
                    offer(s, acw, false, acwCount);
                    ended = true;
                } else {
                    ++acwCount;
                }
            }
            if (ended) break;
        }
    }
    if (!haveBest) return 0;
    addWalk(bestFrom, bestTo, bestClockwise);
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
