#include "AI/MWPathFinder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "AI/MWPathGraphReader.h"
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

constexpr const char* kPathFinderSource = "..\\code\\Game\\AI\\MWPathFinder";
constexpr uint16_t kLinkColour = 0x4BBA;
constexpr uint16_t kCornerColour = 0xFFFF;

} // namespace

MWPathFinder::MWPathFinder() : m_grid(MWFastFindGrid::gInstance) {}

MWPathFinder::~MWPathFinder()
{
    // An engine destroyed without a stop (a mission left from its briefing) must neither hang
    // nor leave a thread running.
    StopThread();
    DeleteRequests();
    for (Delivered& entry : m_delivered) delete entry.request;
}

// ---------------------------------------------------------------------------------------------
// Requests and the worker thread.

bool MWPathFinder::RequestPath(MWPathRequest* request)
{
    if (request == nullptr) return false;
    // A request without its actor could never be delivered.
    if (request->actor == nullptr || m_grid == nullptr) {
        delete request;
        return false;
    }
    const MWPositionInterface& position = *request->actor->sprite;
    VCGeoBoundingBox2D box = position.GetBoundingBox();
    if (m_grid->IsBoxFree(box, request->layer)) {
        request->startMoved = 0;
    } else {
        request->startMoved = 1;
        if (!m_grid->PushBoxOutOfLines(box, request->layer)) {
            ReportMessage(0, kPathFinderSource, __LINE__,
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
    const size_t count = m_requests.size();
    if (count < 2) {
        m_requests.push_back(request);
        return true;
    }
    for (size_t i = count - 1; i >= 1; --i)
        if (m_requests[i]->priority <= request->priority) {
            m_requests.insert(m_requests.begin() + static_cast<std::ptrdiff_t>(i + 1), request);
            return true;
        }
    const uint8_t now = m_state.load(std::memory_order_acquire);
    const bool inHands = now == PF_REQUEST_READY || now == PF_RESULT_READY || now == PF_SEARCHING;
    m_requests.insert(m_requests.begin() + (inHands ? 1 : 0), request);
    return true;
}

void MWPathFinder::CancelRequest(const MWElement* actor)
{
    // Results queued for the world's delivery tests go with the requester too.
    for (auto it = m_delivered.begin(); it != m_delivered.end();) {
        if (it->request != nullptr && it->request->actor == actor) {
            delete it->request;
            it = m_delivered.erase(it);
        } else {
            ++it;
        }
    }
    if (m_requests.empty()) return;
    // The first stays in the list: its result is dropped when it is collected.
    if (m_requests.front()->actor == actor) m_abortByte.store(1, std::memory_order_relaxed);
    for (size_t i = 1; i < m_requests.size(); ++i)
        if (m_requests[i]->actor == actor) {
            delete m_requests[i];
            m_requests.erase(m_requests.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void MWPathFinder::Restyle(const MWElementActor* actor, int32_t familyCode, int32_t otherCode,
                           uint32_t posture)
{
    for (MWPathRequest* request : m_requests) {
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
    for (MWPathRequest* request : m_requests)
        if (request->step != nullptr && gone(request->step)) request->step = nullptr;
    for (Delivered& entry : m_delivered)
        if (entry.request != nullptr && entry.request->step != nullptr && gone(entry.request->step))
            entry.request->step = nullptr;
}

MWPathFinder::SearchFields MWPathFinder::FieldsOf(const MWPathRequest& request)
{
    return {request.layer, request.sectorId, request.footprint,
            request.start, request.goal,     request.startMoved};
}

uint32_t MWPathFinder::GridSerial() const
{
    return m_grid != nullptr ? m_grid->GetCompactSerial() : 0;
}

void MWPathFinder::HandOver()
{
    m_currentRequest = m_requests.front();
    m_handed = FieldsOf(*m_currentRequest);
    // A search ahead of anything but this request is of no use.
    if (!m_hasNext || !(m_nextHanded == m_handed)) m_aheadAbort.store(1);
    m_hasNext = m_requests.size() > 1;
    if (m_hasNext) m_nextHanded = FieldsOf(*m_requests[1]);
    // Published with the state: the worker sees the request once it sees 2.
    m_state.store(PF_REQUEST_READY, std::memory_order_release);
    if (m_synchronous)
        RunHandedSearch();
    else
        m_wakeUp.Set();
}

void MWPathFinder::RunHandedSearch()
{
    // The stop wins: 4 is stored only over 2, and 3 only over 4.
    {
        std::lock_guard<std::mutex> lock(m_workerMutex);
        uint8_t expected = PF_REQUEST_READY;
        if (!m_state.compare_exchange_strong(expected, PF_SEARCHING, std::memory_order_acq_rel))
            return;
    }
    // Taken while the main thread waits for this search: it writes them only at a hand-over.
    const bool hasNext = m_hasNext && !m_synchronous;
    const SearchFields next = m_nextHanded;
    // The same fields over the same grid give the same route: the one searched ahead.
    if (!m_synchronous && m_aheadValid && m_ahead == m_handed && m_aheadSerial == GridSerial())
        result.swap(m_aheadRoute);
    else
        SearchInto(m_handed, &m_abortByte, result);
    m_aheadValid = false;
    {
        std::lock_guard<std::mutex> lock(m_workerMutex);
        uint8_t expected = PF_SEARCHING;
        if (!m_state.compare_exchange_strong(expected, PF_RESULT_READY, std::memory_order_acq_rel))
            return;
    }
    if (hasNext) SearchAhead(next);
}

void MWPathFinder::SearchAhead(const SearchFields& next)
{
    m_aheadAbort.store(0);
    // Already handed over (this or another request) or stopped: nothing to win.
    const uint8_t now = m_state.load();
    if (now != PF_RESULT_READY && now != PF_IDLE) return;
    const uint32_t serial = GridSerial();
    SearchInto(next, &m_aheadAbort, m_aheadRoute);
    if (m_aheadAbort.load() != 0) return;
    m_ahead = next;
    m_aheadSerial = serial;
    m_aheadValid = true;
}

bool MWPathFinder::Update(const VCGeoBoundingBox2D& viewBox, MWPathRequest*& request,
                          std::vector<VCGeoPoint2D>& points)
{
    // Stored only when it changes: the line it shares with the graph's fields stays in the
    // worker's cache while the main thread polls.
    if (!(lastViewBox.min == viewBox.min && lastViewBox.max == viewBox.max)) lastViewBox = viewBox;
    if (!m_delivered.empty()) {
        request = m_delivered.front().request;
        points = std::move(m_delivered.front().points);
        m_delivered.pop_front();
        return true;
    }
    const uint8_t now = m_state.load(std::memory_order_acquire);
    if (now == PF_IDLE) {
        if (!m_requests.empty()) HandOver();
        return false;
    }
    if (now != PF_RESULT_READY) return false;
    // CopyResult: the route changes hands, and the caller's old buffer becomes the next one.
    points.swap(result);
    result.clear();
    m_state.store(PF_IDLE, std::memory_order_release);
    const bool aborted = m_abortByte.load(std::memory_order_relaxed) != 0;
    m_abortByte.store(0, std::memory_order_relaxed);
    request = m_requests.front();
    m_requests.erase(m_requests.begin());
    m_currentRequest = nullptr;
    if (!m_requests.empty()) HandOver();
    return !aborted;
}

void MWPathFinder::Deliver(MWPathRequest* request, std::vector<VCGeoPoint2D> points)
{
    m_delivered.push_back({request, std::move(points)});
}

bool MWPathFinder::StartThread()
{
    if (running) return true;
    // Requests may have changed while stopped (a load): nothing searched ahead is kept.
    m_aheadValid = false;
    m_hasNext = false;
    m_state.store(PF_IDLE, std::memory_order_release);
    if (!m_synchronous) m_worker.Attach(std::thread(&MWPathFinder::WorkerLoop, this));
    running = true;
    return true;
}

void MWPathFinder::StopThread()
{
    m_state.store(PF_STOPPED, std::memory_order_release);
    m_aheadAbort.store(1);
    // Set in every state, so that a worker about to wait leaves as well.
    m_wakeUp.Set();
    m_worker.Join();
    running = false;
}

void MWPathFinder::WorkerLoop()
{
    for (;;) {
        const uint8_t now = m_state.load(std::memory_order_acquire);
        if (now == PF_STOPPED) return;
        // While requests are queued the next is usually handed over during the search ahead,
        // so the worker goes on without sleeping.
        if (now == PF_REQUEST_READY) {
            RunHandedSearch();
            continue;
        }
        if (!m_wakeUp.Wait())
            ReportMessage(0, kPathFinderSource, __LINE__, "Pathfinder error : WaitForEvent failed");
    }
}

void MWPathFinder::DeleteRequests()
{
    for (MWPathRequest* request : m_requests) delete request;
    m_requests.clear();
    m_currentRequest = nullptr;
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
            m_abortByte.store(0, std::memory_order_relaxed);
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
    MWSaveRecord record(file, kPathFinderSource);
    uint8_t abortValue = m_abortByte.load(std::memory_order_relaxed);
    uint16_t count = static_cast<uint16_t>(std::min<size_t>(m_requests.size(), 0xFFFF));
    record.Field(abortValue).Field(count);
    if (!record.Ok()) return false;
    // Steps are found among the running world's sequences (none without a world).
    MWEngine* engine = MWEngine::Instance();
    const MWSequenceManager* steps = engine != nullptr ? &engine->sequenceManager : nullptr;
    if (file.IsReading()) {
        m_abortByte.store(abortValue, std::memory_order_relaxed);
        DeleteRequests();
        if (static_cast<uint64_t>(count) * kRequestBytes > MWRecordReader::BytesLeft(file)) {
            ReportMessage(0, kPathFinderSource, __LINE__, "Serialize failed reason is %s",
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
            request = m_requests[i];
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
        m_requests.push_back(loaded.release());
    }
    return record.EndWithMarker();
}

// ---------------------------------------------------------------------------------------------
// The graph.

void MWPathFinder::ClearGraph()
{
    footprints.clear();
    layers.clear();
    nodeStore.Clear();
    links.clear();
    cornerTables.clear();
    freeCornerStore.Clear();
    nodeLinkStore.Clear();
    linkCornerStore.clear();
    areaTable.clear();
    m_open.ClearOpen();
    searchArea = nullptr;
    searchMotionArea = nullptr;
    m_areaEdges.clear();
    bestNode = nullptr;
    m_aheadValid = false;
}

uint32_t MWPathFinder::LoadGraph(VCFile& file)
{
    ClearGraph();
    uint32_t consumed = 0;
    const char* fault = nullptr;
    if (!MWPathGraphReader(*this).Read(file, consumed, fault)) {
        ReportMessage(0, kPathFinderSource, __LINE__, "Path graph refused: %s", fault);
        ClearGraph();
        return kGraphRefused;
    }
    return consumed;
}

uint16_t MWPathFinder::ConvertSector(uint16_t sectorId)
{
    for (const AreaKey& entry : areaTable)
        if (entry.key == sectorId) return entry.area;
    ReportMessage(0, kPathFinderSource, __LINE__, "ConvertSector failed (sector %d)",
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
        drawManager->DrawLine(kVCScreenSurfaceId,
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
                            kVCScreenSurfaceId, PointTimesScalar(part->p0.Minus(viewBox.min), zoom),
                            PointTimesScalar(part->p1.Minus(viewBox.min), zoom), kCornerColour);
                    }
                }
}
