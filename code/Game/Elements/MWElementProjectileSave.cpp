// The projectile's save record: its flight state, the floor points under a stone and the planned
// path, a marker, then the object's record. Older saves lack the cruise height (before 293) and
// the floor points (before 289).
#include "Elements/MWElementProjectile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Common/MWSaveRecord.h"
#include "Elements/MWElementKind.h"
#include "Platform/Shell.h"
#include "VCLIBNG/File/VCFile.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"

namespace {

const char* const kProjectileSaveSource = "..\\code\\Game\\Elements\\MWElementProjectileSave";
constexpr const char* kReferenceFailed = "Serialization failed";
constexpr const char* kBadCount = "Read error: %u projectile entries cannot fit in the bytes left.";
constexpr const char* kNotFinite = "Read error: a projectile's coordinate is not a number.";

// Saves from this version to the next bound lack a part.
constexpr uint32_t kFirstVersion = 256;
constexpr uint32_t kLastWithoutCruiseHeight = 292;
constexpr uint32_t kLastWithoutFloorPoints = 288;
constexpr uint16_t kThrownWeapon = 8;

// Bytes of a saved floor point (point, obstacle reference) and path point (ticks, point).
constexpr uint32_t kFloorPointBytes = 14;
constexpr uint32_t kPathPointBytes = 14;

bool Lacks(uint32_t version, uint32_t lastWithout)
{
    return version >= kFirstVersion && version <= lastWithout;
}

// A count read from the file must leave room for its entries.
bool CountFits(VCFile& file, uint32_t count, uint32_t entryBytes)
{
    if (!file.IsReading() || count <= file.GetBytesLeft() / entryBytes) return true;
    ReportMessage(0, kProjectileSaveSource, __LINE__, kBadCount, static_cast<unsigned>(count));
    return false;
}

bool ReportNotFinite()
{
    ReportMessage(0, kProjectileSaveSource, __LINE__, kNotFinite);
    return false;
}

// References to grid objects go through the running grid; without one only none is possible.
bool SerializeSector(VCFile& file, MWSector*& sector)
{
    if (MWFastFindGrid* grid = MWFastFindGrid::gInstance)
        return grid->SerializeSectorRef(file, sector);
    uint16_t none = MWFastFindGrid::kNoReference;
    MWSaveRecord record(file, kProjectileSaveSource);
    record.Field(none);
    sector = nullptr;
    return record.Ok() && none == MWFastFindGrid::kNoReference;
}

bool SerializeObstacle(VCFile& file, MWSightObstacle*& obstacle)
{
    if (MWFastFindGrid* grid = MWFastFindGrid::gInstance)
        return grid->SerializeSightObstacleRef(file, obstacle);
    uint16_t none = MWFastFindGrid::kNoReference;
    MWSaveRecord record(file, kProjectileSaveSource);
    record.Field(none);
    obstacle = nullptr;
    return record.Ok() && none == MWFastFindGrid::kNoReference;
}

bool SerializePoint(MWSaveRecord& record, MWVector3D& point)
{
    MWVector3D staged = point;
    record.Field(staged.x).Field(staged.y).Field(staged.z);
    if (!record.Ok()) return false;
    if (!MWElementProjectile::IsFinite(staged)) return ReportNotFinite();
    point = staged;
    return true;
}

} // namespace

bool MWElementProjectile::SerializeFloorPoints(VCFile& file)
{
    MWSaveRecord record(file, kProjectileSaveSource);
    // Never more entries than the 16-bit count says: a longer list saves its first ones.
    auto count = static_cast<uint16_t>(std::min<size_t>(floorPoints.size(), kMaxFloorPoints));
    record.Field(count);
    if (!record.Ok() || !CountFits(file, count, kFloorPointBytes)) return false;
    if (file.IsReading()) {
        floorPoints.clear();
        floorPoints.resize(count);
    }
    for (size_t i = 0; i < count; ++i) {
        MWFlightFloorRecord& floor = floorPoints[i];
        if (!SerializePoint(record, floor.point)) return false;
        if (!SerializeObstacle(file, floor.obstacle)) {
            ReportMessage(0, kProjectileSaveSource, __LINE__, kReferenceFailed);
            return false;
        }
    }
    return true;
}

bool MWElementProjectile::SerializeFlightPath(VCFile& file)
{
    MWSaveRecord record(file, kProjectileSaveSource);
    auto count = static_cast<uint32_t>(flightPath.size());
    record.Field(count);
    if (!record.Ok() || !CountFits(file, count, kPathPointBytes)) return false;
    if (file.IsReading()) flightPath.assign(count, MWFlightPathPoint());
    for (MWFlightPathPoint& point : flightPath) {
        record.Field(point.ticks);
        if (!SerializePoint(record, point.point)) return false;
    }
    return record.Ok();
}

bool MWElementProjectile::Serialize(VCFile& file)
{
    const bool reading = file.IsReading();
    const uint32_t version = file.version;
    MWSaveRecord record(file, kProjectileSaveSource);
    if (!Lacks(version, kLastWithoutCruiseHeight)) {
        record.Field(cruiseHeight);
        if (!record.Ok()) return false;
        if (!std::isfinite(cruiseHeight)) return ReportNotFinite();
    }
    if (!Lacks(version, kLastWithoutFloorPoints) && !SerializeFloorPoints(file)) return false;

    record.Field(splash).Field(stepTicks).Field(fuse);
    // The target location as the 16 bytes of its place: x, y, an unused word where the area
    // was, the layer and two bytes of padding; the area follows as a reference.
    uint32_t unusedArea = 0;
    uint16_t padding = 0;
    record.Field(targetLocation.x).Field(targetLocation.y).Field(unusedArea);
    record.Field(targetLocation.layer).Field(padding);
    if (!record.Ok()) return false;
    if (!std::isfinite(targetLocation.x) || !std::isfinite(targetLocation.y))
        return ReportNotFinite();
    if (!SerializeSector(file, targetLocation.area)) {
        ReportMessage(0, kProjectileSaveSource, __LINE__, kReferenceFailed);
        return false;
    }
    record.Field(levelVector.x).Field(levelVector.y).Field(wobble.x).Field(wobble.y);
    record.Field(highlight).Field(direction);
    if (!record.Ok()) return false;
    if (!std::isfinite(levelVector.x) || !std::isfinite(levelVector.y) ||
        !std::isfinite(wobble.x) || !std::isfinite(wobble.y))
        return ReportNotFinite();
    if (!SerializePoint(record, startPoint)) return false;
    MWElement* savedTarget = target;
    if (!SerializeElementRef(file, savedTarget)) return false;
    target = savedTarget;
    if (!SerializeFlightPath(file)) return false;
    if (!record.EndWithMarker()) return false;
    if (!MWElementObject::Serialize(file)) return false;
    // A thrown weapon in flight whose target is gone would fly at nothing: it drops out.
    if (reading && subtype == kThrownWeapon && fuse != 0 && target == nullptr) active = 0;
    return true;
}
