/*
 * Moves a walker's cursor back and forth along a way, saves it, and checks the way for walls. The
 * way is looked up in the guide through GetWay at each use, so the methods have to cope with no
 * way, an empty way and a current past its end. Advance is the one place that turns the direction
 * at the ends; GetNextWaypoint foretells its step without moving, and RejoinFrom uses both.
 * Serialize changes the cursor only after the loaded values have been checked against the guide.
 */
#include "AI/MWPath.h"

#include <algorithm>

#include "AI/MWWaypoint.h"
#include "Common/MWRecordReader.h"
#include "Common/MWSaveRecord.h"
#include "Elements/MWLocation.h"
#include "Elements/MWElement.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "Posse/MWBrannock.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"

namespace {

constexpr const char* kPathSource = "..\\code\\Game\\AI\\MWPath";
constexpr const char* kScriptFailed =
    "WARNING: Serialization of the script of the waypoint at (%d, %d) failed.";
constexpr const char* kBadWay = "the way index names no way";
constexpr const char* kBadWaypoint = "the waypoint index lies past the way";
constexpr const char* kCrossesWall =
    "Path intersects obstacle between waypoints (%u, %u) and (%u, %u).";
constexpr const char* kTooNearForRider =
    "Path too near to obstacle (for a rider) between waypoints (%u, %u) and (%u, %u).";
constexpr const char* kTooNear =
    "Path too near to obstacle between waypoints (%u, %u) and (%u, %u).";

VCGeoPoint2D PointOf(const MWWaypoint& waypoint)
{
    return VCGeoPoint2D(static_cast<float>(waypoint.x), static_cast<float>(waypoint.y));
}

void ReportSegment(const char* format, const MWWaypoint& a, const MWWaypoint& b)
{
    // The coordinates are signed 16-bit values shown as unsigned ones, so -1 is reported as 65535.
    ReportMessage(0, kPathSource, __LINE__, format, unsigned(uint16_t(a.x)),
                  unsigned(uint16_t(a.y)), unsigned(uint16_t(b.x)), unsigned(uint16_t(b.y)));
}

} // namespace

const MWHikingGuide::Way* MWPath::GetWay() const
{
    const MWHikingGuide* guide = MWHikingGuide::Instance();
    return guide != nullptr && wayIndex != kNoWay ? guide->GetWay(wayIndex) : nullptr;
}

void MWPath::SetWay(uint16_t index)
{
    // previous keeps its old value until the next move.
    wayIndex = index;
    if (index == kNoWay) return;
    current = 0;
    forward = 1;
}

uint32_t MWPath::ReadFromLevel(VCFile& file)
{
    MWRecordReader reader(file);
    reader.Read(wayIndex);
    return reader.Consumed();
}

void MWPath::SetWaypointIndex(uint8_t index)
{
    previous = current;
    current = index;
}

void MWPath::Advance()
{
    // Set even when no step follows, so on a way with fewer than two waypoints previous ends up
    // equal to current.
    previous = current;
    const MWHikingGuide::Way* way = GetWay();
    if (way == nullptr || way->size() < 2) return;
    const size_t last = way->size() - 1;
    if (forward != 0) {
        if (current < last) {
            ++current;
        } else {
            forward = 0;
            // The end is not visited twice: three waypoints are walked 0, 1, 2, 1, 0, 1. The size
            // check above makes sure that there is a waypoint to turn back to.
            --current;
        }
    } else if (current > 0) {
        --current;
    } else {
        forward = 1;
        current = 1;
    }
}

void MWPath::StepOpposite()
{
    // Advance does the step with the direction turned for the moment: between the ends, at 2 and
    // walking forward, current becomes 1, previous 2, and forward is 1 again.
    forward = forward != 0 ? 0 : 1;
    Advance();
    forward = forward != 0 ? 0 : 1;
}

MWWaypoint* MWPath::GetCurrentWaypoint() const
{
    const MWHikingGuide::Way* way = GetWay();
    if (way == nullptr || way->empty()) return nullptr;
    // The clamp lets a walker whose index lies past the way stand at its last waypoint.
    return (*way)[std::min<size_t>(current, way->size() - 1)];
}

MWWaypoint* MWPath::GetNextWaypoint() const
{
    const MWHikingGuide::Way* way = GetWay();
    if (way == nullptr || way->empty()) return nullptr;
    const size_t count = way->size();
    if (count == 1) return (*way)[0];
    // At the first waypoint the next is 1 in either direction, as Advance turns there. Taking this
    // case first also keeps the index below from going under 0.
    if (current == 0) return (*way)[1];
    // A current past the end (set by an owner's command) walks back from the last waypoint.
    if (current >= count) return (*way)[count - 1];
    if (forward != 0 && current < count - 1) return (*way)[current + 1u];
    // Reached when walking backward, or forward at the last waypoint: at 4 of five waypoints the
    // answer is 3, the same turn that Advance makes.
    return (*way)[current - 1u];
}

const MWWaypoint* MWPath::RejoinFrom(const VCGeoPoint2D& here, float near)
{
    const MWHikingGuide::Way* way = GetWay();
    if (way == nullptr || way->empty()) return nullptr;
    size_t nearest = 0;
    float best = 0.0f;
    // The cursor holds its index in 8 bits, so a waypoint past 255 could not be made current.
    for (size_t i = 0; i < way->size() && i <= 0xFF; ++i) {
        const float distance = (*way)[i]->GetPlace().GetPoint().VectorFrom(here).MaxNorm();
        // Between equally near waypoints the lower index wins, because only a smaller distance
        // replaces the best.
        if (i == 0 || distance < best) {
            best = distance;
            nearest = i;
        }
    }
    // The direction is left as it was, and it decides which waypoint counts as the next one below.
    SetWaypointIndex(static_cast<uint8_t>(nearest));
    const VCGeoPoint2D point = (*way)[nearest]->GetPlace().GetPoint();
    const VCGeoVector2D toWaypoint = point.VectorFrom(here);
    bool passed = false;
    if (const MWWaypoint* next = GetNextWaypoint())
        passed = toWaypoint.Dot(next->GetPlace().GetPoint().VectorFrom(point)) < 0;
    if (toWaypoint.MaxNorm() < near || passed) Advance();
    return (*way)[std::min<size_t>(current, way->size() - 1)];
}

bool MWPath::AllowsDirection(uint8_t restriction) const
{
    // Only the opposite restriction blocks; a value other than 1 or 2 applies in both directions.
    return forward != 0 ? restriction != kOnlyBackward : restriction != kOnlyForward;
}

bool MWPath::Serialize(VCFile& file)
{
    // In these versions the scripts stand before the cursor's fields, so they must be gone through
    // first to reach the fields at the right place in the file.
    if (file.version >= kFirstVersionWithScripts && file.version <= kLastVersionWithScripts)
        if (const MWHikingGuide::Way* way = GetWay())
            for (MWWaypoint* waypoint : *way)
                if (waypoint->hasScript == 1 && !waypoint->SerializeScriptState(file)) {
                    ReportMessage(1, kPathSource, __LINE__, kScriptFailed, int(waypoint->x),
                                  int(waypoint->y));
                    return false;
                }
    // An index that names no way is written as kNoWay, since loading would refuse it. When
    // reading, the record overwrites these copies, and a failed load leaves the cursor untouched.
    uint16_t savedIndex = GetWay() != nullptr ? wayIndex : kNoWay;
    uint8_t savedCurrent = current;
    uint8_t savedPrevious = previous;
    uint8_t savedForward = forward;
    MWSaveRecord record(file, kPathSource);
    record.Field(savedCurrent).Field(savedPrevious).Field(savedForward).Field(savedIndex);
    if (!record.Ok()) return false;
    if (!file.IsReading()) return true;
    // What the guide cannot hold is refused rather than walked.
    const MWHikingGuide* guide = MWHikingGuide::Instance();
    const MWHikingGuide::Way* way =
        guide != nullptr && savedIndex != kNoWay ? guide->GetWay(savedIndex) : nullptr;
    if (savedIndex != kNoWay && way == nullptr) {
        ReportMessage(0, kPathSource, __LINE__, kGeoSerializeFailed, kBadWay);
        return false;
    }
    // An empty way takes any current, as the lookups answer null on it. previous is not checked
    // because no method here uses it as an index.
    if (way != nullptr && !way->empty() && savedCurrent >= way->size()) {
        ReportMessage(0, kPathSource, __LINE__, kGeoSerializeFailed, kBadWaypoint);
        return false;
    }
    current = savedCurrent;
    previous = savedPrevious;
    forward = savedForward;
    wayIndex = savedIndex;
    return true;
}

bool MWPath::CheckWay(const MWElement& walker) const
{
    const MWHikingGuide::Way* way = GetWay();
    if (way == nullptr || way->size() < 2) return true;
    MWEngine* engine = MWEngine::Instance();
    const MWFastFindGrid* grid = MWFastFindGrid::gInstance;
    // Without a grid nothing can be tested, and the way counts as clear.
    if (grid == nullptr) return true;
    const VCGeoBoundingBox2D body = walker.sprite->GetCurrentPosturePosition();
    bool clear = true;
    for (size_t i = 0; i + 1 < way->size(); ++i) {
        const MWWaypoint& a = *(*way)[i];
        const MWWaypoint& b = *(*way)[i + 1];
        // The grid tests take a single layer, so a segment that changes layer or sector is passed
        // over and does not make the answer false.
        if (a.layer != b.layer || a.sector != b.sector) continue;
        const VCGeoPoint2D from = PointOf(a);
        const VCGeoPoint2D to = PointOf(b);
        if (!grid->IsSegmentFree(from, to, a.layer)) {
            ReportSegment(kCrossesWall, a, b);
            if (engine != nullptr) engine->BuildPathOutline(*way, static_cast<uint16_t>(i));
            clear = false;
            // A segment through a wall is reported once; going on to the body test could report it
            // again.
            continue;
        }
        // The line itself is free here, so this asks whether the walker's body, as wide as in its
        // current posture, fits along it.
        if (grid->IsPlaceReachable(from, to, a.layer, body)) continue;
        if (engine != nullptr) engine->BuildPathOutline(*way, static_cast<uint16_t>(i));
        // A horse may be too wide where its rider alone would pass; a level without the rider
        // gets the plain message.
        const MWBrannock* rider = engine != nullptr ? engine->brannock : nullptr;
        const bool riderPasses =
            walker.kind == MWElementKind::kHorse && rider != nullptr &&
            grid->IsPlaceReachable(from, to, a.layer, rider->sprite->GetCurrentPosturePosition());
        ReportSegment(riderPasses ? kTooNearForRider : kTooNear, a, b);
        clear = false;
    }
    return clear;
}
