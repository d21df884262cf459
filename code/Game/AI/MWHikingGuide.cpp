/*
 * Reads the level's patrol ways from a counted hunk and owns them until they are replaced.
 * ReadWaysHunk drops the old ways and calls ReadWay once per way; both add up the bytes taken and
 * pass a failure straight up. The ways point to their waypoints with plain pointers, so ClearWays
 * and the failure path of ReadWay delete them by hand. MoveWaypointsThroughPassages then edits the
 * loaded waypoints in place, and needs the grid to exist by that time.
 */
#include "AI/MWHikingGuide.h"

#include <cmath>

#include "AI/MWWaypoint.h"
#include "Common/MWRecordReader.h"
#include "Platform/Shell.h"
#include "VCLIBNG/File/VCFile.h"
#include "World/MWConnection.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSectorMotionArea.h"

namespace {

constexpr const char* kHikingGuideSource = "..\\code\\Game\\AI\\MWHikingGuide";
constexpr const char* kVersionFailed =
    "Version Check Failed on %s (file version %u, expected version %u).";
// Max-norm distance from a door's first side within which a waypoint goes through it.
constexpr float kPassageReach = 5.0f;

MWHikingGuide* gGuide = nullptr;

} // namespace

MWHikingGuide::MWHikingGuide() { gGuide = this; }

MWHikingGuide::~MWHikingGuide()
{
    ClearWays();
    // A guide made later has already replaced this one in gGuide; the test keeps it published when
    // the older one dies.
    if (gGuide == this) gGuide = nullptr;
}

MWHikingGuide* MWHikingGuide::Instance() { return gGuide; }

const MWHikingGuide::Way* MWHikingGuide::GetWay(uint16_t index) const
{
    return index < ways.size() ? ways[index].get() : nullptr;
}

void MWHikingGuide::ClearWays()
{
    // The list frees only the vectors of pointers, so the waypoints have to go first.
    for (const auto& way : ways)
        for (MWWaypoint* waypoint : *way) delete waypoint;
    ways.clear();
}

uint32_t MWHikingGuide::ReadWaysHunk(VCFile& file)
{
    MWRecordReader reader(file);
    if (!reader.Read(file.version)) return kHunkFailed;
    if (file.version != kVersion)
        ReportMessage(1, kHikingGuideSource, __LINE__, kVersionFailed, "Hunk Ways", file.version,
                      kVersion);
    // Comes after the version read: a hunk that fails there leaves the old ways in place, while a
    // later failure leaves the ways read so far.
    ClearWays();
    uint16_t wayCount = 0;
    if (!reader.Read(wayCount)) return kHunkFailed;
    // Every way takes at least its count: more ways than that cannot be in the payload.
    if (uint64_t(wayCount) * kWayBytes > MWRecordReader::BytesLeft(file)) return kHunkFailed;
    ways.reserve(wayCount);
    // Starts with the version and the count; each ReadWay counts its own bytes with a reader of
    // its own, so they are added here.
    uint32_t consumed = reader.Consumed();
    for (uint16_t i = 0; i < wayCount; ++i) {
        const uint32_t bytes = ReadWay(file);
        if (bytes == kHunkFailed) return kHunkFailed;
        consumed += bytes;
    }
    return consumed;
}

uint32_t MWHikingGuide::ReadWay(VCFile& file)
{
    MWRecordReader reader(file);
    uint16_t waypointCount = 0;
    if (!reader.Read(waypointCount)) return kHunkFailed;
    // The product is made in 64 bits so that it cannot wrap, and the check comes before the
    // reserve, so a wrong count allocates nothing.
    if (uint64_t(waypointCount) * MWWaypoint::kRecordBytes > MWRecordReader::BytesLeft(file))
        return kHunkFailed;
    auto way = std::make_unique<Way>();
    way->reserve(waypointCount);
    uint32_t consumed = reader.Consumed();
    bool failed = false;
    for (uint16_t i = 0; i < waypointCount && !failed; ++i) {
        auto waypoint = std::make_unique<MWWaypoint>();
        const uint32_t bytes = waypoint->ReadFromLevel(file);
        if (bytes == MWWaypoint::kReadFailed) {
            failed = true;
            break;
        }
        // Until here the unique_ptr would free a waypoint that failed to read; from here the way's
        // plain pointer is the only owner.
        way->push_back(waypoint.release());
        consumed += bytes;
    }
    if (failed) {
        for (MWWaypoint* waypoint : *way) delete waypoint;
        return kHunkFailed;
    }
    ways.push_back(std::move(way));
    return consumed;
}

void MWHikingGuide::MoveWaypointsThroughPassages()
{
    MWFastFindGrid* grid = MWFastFindGrid::gInstance;
    if (grid == nullptr) return;
    const std::vector<MWConnection*>& connections = grid->GetConnectionTable();
    for (const auto& way : ways)
        for (MWWaypoint* waypoint : *way)
            for (const MWConnection* connection : connections) {
                // The table may hold empty slots, and only building doors carry a waypoint across.
                if (connection == nullptr || connection->kind != MWConnection::kKindBuilding)
                    continue;
                const float dx = std::fabs(connection->pointA.x - float(waypoint->x));
                const float dy = std::fabs(connection->pointA.y - float(waypoint->y));
                // With dx 4 and dy 5 the larger is 5, which still counts as at the door; dy 5.5
                // does not.
                if (std::fmax(dx, dy) > kPassageReach) continue;
                // The fraction is cut off, so 812.7 becomes 812. Sector and layer must change with
                // the point, or the waypoint would lie in the wrong place's grid.
                waypoint->x = static_cast<int16_t>(static_cast<int32_t>(connection->pointB.x));
                waypoint->y = static_cast<int16_t>(static_cast<int32_t>(connection->pointB.y));
                waypoint->sector = connection->sideB;
                waypoint->layer = connection->layerB;
                // One door per waypoint: going on could match the far side with a later door and
                // carry the waypoint further.
                break;
            }
}

bool MWHikingGuide::SerializeWaypointScripts(VCFile& file)
{
    bool allDone = true;
    for (const auto& way : ways)
        for (MWWaypoint* waypoint : *way)
            if (!waypoint->SerializeScriptState(file)) allDone = false;
    return allDone;
}
