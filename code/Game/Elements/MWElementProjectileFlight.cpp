// Flight planning: the throw velocity, the simulated flight with its bounces and landing, the
// flying item's ground track, the hearing ring and a stone's resting point.
#include "Elements/MWElementProjectile.h"

#include "AI/MWArtificialIntelligence.h"
#include "AI/MWHorseParking.h"
#include "Elements/MWPositionInterface.h"
#include "Elements/MWSprite.h"
#include "World/MWFastFindGrid.h"
#include "World/MWHotCorner.h"
#include "World/MWSector.h"
#include "World/MWSectorMaterial.h"
#include "World/MWSightObstacle.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kGravityUnit = 8.01f;
constexpr uint32_t kWaterMaterial = 5;
// More throw steps than this never come from a real throw; the loop form would run forever
// for a gravity of 0.
constexpr float kMaxThrowSteps = 50.0f;
// A flying item's track ends here even when it never leaves the level (no drift).
constexpr size_t kMaxTrackPoints = 512;
constexpr float kTrackClimb = 16.0f;
constexpr float kTrackBreakHeight = 10.0f;
constexpr float kRestingReachSquared = 600.0f;
constexpr int32_t kSurfaceFloor = 1;
constexpr int32_t kSurfaceWall = 2;
constexpr float kSlopeStopSpeed = 5.0f;
constexpr int kRingPoints = 100;
constexpr float kRingStep = 0.06283186f;
constexpr float kRingWidth = 250.0f;
constexpr float kRingDepth = 143.0f;

float Length(const MWVector3D& v) { return std::sqrt(v.Dot(v)); }

MWVector3D Scaled(const MWVector3D& v, float factor)
{
    return {v.x * factor, v.y * factor, v.z * factor};
}

// The unit vector, or false for a vector without a direction.
bool Normalised(const MWVector3D& v, MWVector3D& out)
{
    const float length = Length(v);
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    out = Scaled(v, 1.0f / length);
    return true;
}

VCGeoPoint2D ScreenPoint(const MWVector3D& p) { return {p.x, p.y - p.z}; }

bool SectorContains(const MWSector& sector, const VCGeoPoint2D& point)
{
    return sector.box.Contains(point) && sector.Contains(point);
}

// The ticks of a step from p towards q that a hit cut short at c.
uint16_t CutTicks(const MWVector3D& p, const MWVector3D& q, const MWVector3D& c)
{
    const float full = Length(q.Minus(p));
    if (!(full > 0.0f)) return 1;
    const float ticks = std::floor(4.0f * Length(c.Minus(p)) / full + 0.5f);
    if (!(ticks > 0.0f)) return 0;
    return ticks >= 4.0f ? MWElementProjectile::kFullStepTicks : static_cast<uint16_t>(ticks);
}

// The sectors flagged 1 or 2 (motion areas) of the point's cell on the layer that contain it.
void GatherAreasAt(const MWFastFindGrid& grid, const VCGeoPoint2D& point, uint16_t layer,
                   uint32_t mask, CursorList<MWSector*>& out)
{
    if (!grid.IsInsideGrid(point)) return;
    CursorList<MWSector*> sectors;
    grid.GatherCellSectors(sectors, grid.GetCellIndex(point, layer), mask);
    for (int32_t i = 0; i < static_cast<int32_t>(sectors.GetCount()); ++i) {
        MWSector* sector = *sectors.GetAt(i);
        if ((sector->kindBits & (MWSector::kKindWalkable | MWSector::kKindRepulsiveEdges)) == 0)
            continue;
        if (SectorContains(*sector, point)) out.AddTail(sector);
    }
}

// The walkable area at the point: the areas flagged 2 are tested in order; a walkable one is
// the candidate, one that is not walkable (a hole, a wall's inside) means none.
MWSector* WalkableAreaAt(const MWFastFindGrid& grid, const VCGeoPoint2D& point, uint16_t layer)
{
    CursorList<MWSector*> areas;
    GatherAreasAt(grid, point, layer, MWSector::kKindRepulsiveEdges, areas);
    MWSector* candidate = nullptr;
    for (int32_t i = 0; i < static_cast<int32_t>(areas.GetCount()); ++i) {
        MWSector* area = *areas.GetAt(i);
        if ((area->kindBits & MWSector::kKindWalkable) == 0) return nullptr;
        candidate = area;
    }
    return candidate;
}

// What a bounce left behind for the next step: the floor or a slope was hit, and the slope's
// normal.
struct Rebound {
    bool hitFloor = false;
    bool hitSlope = false;
    MWVector3D slopeNormal;

    // The velocity after meeting the surface: the floor damps and turns it up, a wall mirrors
    // it across, a slope mirrors it in three dimensions.
    static void Off(MWVector3D& v, Rebound& rebound, int32_t surface, const MWVector3D& normal,
                    const MWSightObstacle* obstacle,
                    const MWElementProjectile::LaunchParameters& parameters)
    {
        const float h = parameters.horizontal;
        const float w = parameters.vertical;
        const float rh = obstacle != nullptr ? obstacle->value1 : 1.0f;
        const float rw = obstacle != nullptr ? obstacle->value2 : 1.0f;
        // The normal in world proportions; the bounce goes back to screen proportions.
        const float depth = MWHorseParking::kGroundPerMapY;
        const float across = MWHotCorner::kIsometricX;
        MWVector3D n;
        if (surface == kSurfaceFloor) {
            v.x *= h;
            v.y *= h;
            v.z = -v.z * w;
            rebound.hitFloor = true;
        } else if (surface == kSurfaceWall) {
            if (Normalised(MWVector3D(depth * normal.x, normal.y, 0.0f), n)) {
                const float k = -2.0f * (n.x * v.x + n.y * v.y);
                v.x = (v.x + k * n.x) * rh * h;
                v.y = (v.y + k * n.y) * rh * h * across;
            }
        } else if (Normalised(MWVector3D(depth * normal.x, normal.y, depth * normal.z), n)) {
            const float k = -2.0f * n.Dot(v);
            v.x = (v.x + k * n.x) * rh * h;
            v.y = (v.y + k * n.y) * rh * h * across;
            v.z = (v.z + k * n.z) * rw * w;
            rebound.hitSlope = true;
            rebound.slopeNormal = normal;
        }
    }
};

} // namespace

MWVector3D& ComputeThrowVelocity(MWVector3D& velocity, const MWVector3D& delta, float apex,
                                 float gravityFactor, const MWElement* movingTarget)
{
    velocity = MWVector3D();
    if (!MWElementProjectile::IsFinite(delta)) return velocity;
    const float s = 2.0f * kGravityUnit * gravityFactor;
    // The smallest n with s (1 + 2 + ... + n) >= apex, from the quadratic; the checks below
    // settle the rounding of the root.
    float n = 0.0f;
    if (std::isfinite(s) && s > 0.0f && std::isfinite(apex) && apex > 0.0f) {
        const float bound = (std::sqrt(1.0f + 8.0f * apex / s) - 1.0f) * 0.5f;
        n = std::isfinite(bound) ? std::min(std::ceil(bound), kMaxThrowSteps) : kMaxThrowSteps;
        while (n > 1.0f && s * (n - 1.0f) * n * 0.5f >= apex) n -= 1.0f;
        while (n < kMaxThrowSteps && s * n * (n + 1.0f) * 0.5f < apex) n += 1.0f;
    }
    velocity = Scaled(delta, 0.5f / (2.0f * n + 1.0f));
    if (n > 0.0f) velocity.z += kGravityUnit * gravityFactor * 2.0f * n;
    if (movingTarget != nullptr && movingTarget->sprite != nullptr) {
        const MWVector3D lead = Scaled(movingTarget->sprite->worldMotionVector, 2.0f);
        if (MWElementProjectile::IsFinite(lead)) velocity = velocity.Plus(lead);
    }
    if (!MWElementProjectile::IsFinite(velocity)) velocity = MWVector3D();
    return velocity;
}

bool MWElementProjectile::GetLaunchParameters(uint16_t subtype, LaunchParameters& out)
{
    switch (subtype) {
    case 4: out = {kFlying, -1.602f, false, 0.0f, 0.0f}; return true;
    case 6: out = {100, -4.005f, true, 0.8f, 0.4f}; return true;
    case 9: out = {kFlying, -8.01f, false, 0.0f, 0.0f}; return true;
    case 13: out = {kFlying, -3.204f, false, 0.0f, 0.0f}; return true;
    case 14: out = {kFlying, -8.01f, false, 0.0f, 0.0f}; return true;
    case 15: out = {kFlying, -9.612f, true, 0.5f, 0.2f}; return true;
    default: out = LaunchParameters(); return false;
    }
}

bool MWElementProjectile::IsOnWater(const MWVector3D& point, const MWSightObstacle* obstacle)
{
    if (obstacle != nullptr) {
        const VCGeoPoint2D screen = ScreenPoint(point);
        const bool water = obstacle->kindValue == kWaterMaterial;
        // The list has no read-only access; nothing here changes it.
        auto& zones = const_cast<CursorList<MWSectorMaterial*>&>(obstacle->materialZones);
        for (int32_t i = 0; i < static_cast<int32_t>(zones.GetCount()); ++i) {
            const MWSectorMaterial* zone = *zones.GetAt(i);
            if (zone == nullptr || !SectorContains(*zone, screen)) continue;
            // A zone of a water obstacle is dry land on it; a water zone wets any other.
            if (water) return false;
            if (zone->materialCode == kWaterMaterial) return true;
        }
        return water;
    }
    const MWFastFindGrid* grid = MWFastFindGrid::gInstance;
    const VCGeoPoint2D at(point.x, point.y);
    if (grid == nullptr || !grid->IsInsideGrid(at)) return false;
    CursorList<MWSector*> zones;
    grid->GatherCellSectors(zones, grid->GetCellIndex(at, 0), MWSector::kKindMaterial);
    for (int32_t i = 0; i < static_cast<int32_t>(zones.GetCount()); ++i) {
        const MWSector* zone = *zones.GetAt(i);
        if (static_cast<const MWSectorMaterial*>(zone)->materialCode == kWaterMaterial &&
            SectorContains(*zone, at))
            return true;
    }
    return false;
}

void MWElementProjectile::Launch(const MWVector3D& start, const MWVector3D& velocity)
{
    startPoint = start;
    direction = static_cast<uint16_t>(
        VCGeoVector2D(velocity.x, velocity.y).GetDirection16(MWHotCorner::kIsometricX) & 0xFF);
    LaunchParameters parameters;
    GetLaunchParameters(subtype, parameters);
    fuse = parameters.fuse;
    stepTicks = 0;
    splash = 0;

    // A flying projectile belongs to no layer.
    sprite->worldPoint = start;
    sprite->validFlags = MWPositionInterface::kWorldValid;
    sprite->Update();
    sprite->layer = kNoLayer;
    sprite->motionArea = nullptr;
    flightPath.clear();

    const MWFastFindGrid* grid = FlightGrid();
    if (!IsFinite(start) || !IsFinite(velocity)) return;
    if (parameters.bounces)
        FlyBouncing(start, velocity, parameters, grid);
    else
        FlyStraight(start, velocity, parameters.gravity, grid);
}

// Without bounces the flight ends where it first meets the ground, an obstacle or water.
void MWElementProjectile::FlyStraight(MWVector3D p, MWVector3D v, float g,
                                      const MWFastFindGrid* grid)
{
    for (int step = 0; step < kMaxSimulationSteps; ++step) {
        if (p.z < 0.0f && v.z + g <= 0.0f) return;
        const MWVector3D q = p.Plus(Scaled(v, 2.0f));
        MWVector3D c;
        MWSightObstacle* obstacle = nullptr;
        if (grid == nullptr ||
            grid->TraceRay(p, q, c, obstacle, MWSightObstacle::kFlagStopsShots)) {
            flightPath.emplace_back(q, kFullStepTicks);
            p = q;
            v.z += g;
            continue;
        }
        flightPath.emplace_back(c, std::max<uint16_t>(CutTicks(p, q, c), 1));
        if (IsOnWater(c, obstacle)) {
            splash = 1;
            return;
        }
        if (obstacle == nullptr) {
            flightPath.back().point.z = 0.0f;
            CursorList<MWSector*> areas;
            GatherAreasAt(*grid, VCGeoPoint2D(c.x, c.y), 0, 0, areas);
            for (int32_t i = 0; i < static_cast<int32_t>(areas.GetCount()); ++i) {
                sprite->layer = 0;
                sprite->motionArea = *areas.GetAt(i);
            }
        } else if ((obstacle->flags & MWSightObstacle::kFlagHasArea) != 0) {
            sprite->layer = obstacle->layer;
            sprite->motionArea = grid->GetSector(obstacle->areaId);
        }
        return;
    }
}

// A bouncing flight goes on from every surface it meets until it lies still on the ground or
// on a slope, splashes, or runs out of steps.
void MWElementProjectile::FlyBouncing(MWVector3D p, MWVector3D v,
                                      const LaunchParameters& parameters,
                                      const MWFastFindGrid* grid)
{
    const float g = parameters.gravity;
    Rebound rebound;
    MWSightObstacle* lastObstacle = nullptr;
    bool stopped = false;
    for (int step = 0; step < kMaxSimulationSteps; ++step) {
        if ((rebound.hitFloor || p.z < 0.0f) && v.z + g <= 0.0f) {
            stopped = true;
            break;
        }
        if (rebound.hitSlope &&
            (v.Dot(rebound.slopeNormal) < 0.0f || Length(v) < kSlopeStopSpeed)) {
            stopped = true;
            break;
        }
        rebound.hitFloor = false;
        rebound.hitSlope = false;
        const MWVector3D q = p.Plus(Scaled(v, 2.0f));
        MWVector3D c;
        MWVector3D normal;
        int32_t surface = 0;
        MWSightObstacle* obstacle = nullptr;
        if (grid == nullptr || grid->TraceBounce(p, q, c, normal, surface, obstacle)) {
            flightPath.emplace_back(q, kFullStepTicks);
            p = q;
            v.z += g;
            continue;
        }
        flightPath.emplace_back(c, CutTicks(p, q, c));
        p = c;
        lastObstacle = obstacle;
        if (IsOnWater(c, obstacle)) {
            splash = 1;
            return;
        }
        Rebound::Off(v, rebound, surface, normal, obstacle, parameters);
    }
    if (!stopped || grid == nullptr) return;
    ComeToRest(*grid, lastObstacle, p);
}

// Where the flight came to rest: the ground, or an obstacle whose top can be walked on.
void MWElementProjectile::ComeToRest(const MWFastFindGrid& grid,
                                     const MWSightObstacle* lastObstacle, const MWVector3D& p)
{
    uint16_t layer = 0;
    if (lastObstacle != nullptr) {
        if ((lastObstacle->flags & MWSightObstacle::kFlagHasArea) == 0) return;
        layer = lastObstacle->layer;
    }
    const MWVector3D last = flightPath.empty() ? p : flightPath.back().point;
    if (MWSector* area = WalkableAreaAt(grid, ScreenPoint(last), layer)) {
        sprite->layer = layer;
        sprite->motionArea = area;
    }
}

void MWElementProjectile::PlanFlightToPoint(const VCGeoPoint2D& point)
{
    ClearFlightPath();
    targetLocation.x = point.x;
    targetLocation.y = point.y;
    // A point that is not a number plans no flight.
    const MWVector3D end(point.x, point.y, 0.0f);
    if (!IsFinite(end)) return;
    startPoint = sprite->worldPoint;
    flightPath.emplace_back(end, kFullStepTicks);
}

void MWElementProjectile::SimulateFlightPath(const MWVector3D& start)
{
    startPoint = start;
    ClearFlightPath();
    const MWFastFindGrid* grid = FlightGrid();
    if (grid == nullptr || !IsFinite(start)) return;
    MWVector3D floor;
    MWSightObstacle* floorObstacle = nullptr;
    grid->FindFloorBelow(start, -1.0f, floor, floorObstacle);
    flightPath.emplace_back(floor, kFullStepTicks);

    const float h = cruiseHeight;
    const VCGeoBoundingBox2D& box = grid->GetLevelBox();
    MWVector3D at = start;
    while (flightPath.size() < kMaxTrackPoints && box.Contains(VCGeoPoint2D(at.x, at.y))) {
        const MWVector3D previous = at;
        if (at.z < h) at.z += (h - at.z + 1.0f) * kTrackClimb / h;
        if (1.5f * at.z > h) {
            at.x += 2.0f * levelVector.x;
            at.y += 2.0f * levelVector.y;
        }
        if (!IsFinite(at)) return;
        MWVector3D hit;
        MWSightObstacle* hitObstacle = nullptr;
        // Standing still crosses nothing (a trace of no length would report a hit).
        const bool moved = at.x != previous.x || at.y != previous.y || at.z != previous.z;
        const bool clear = !moved || grid->TraceRay(previous, at, hit, hitObstacle,
                                                    MWSightObstacle::kFlagStopsShots);
        MWVector3D below;
        MWSightObstacle* belowObstacle = nullptr;
        grid->FindFloorBelow(clear ? at : hit, -1.0f, below, belowObstacle);
        const bool sameFloor = belowObstacle == floorObstacle;
        if (!clear) {
            flightPath.emplace_back(below, sameFloor ? kFullStepTicks : 0);
            return;
        }
        // A jump in the floor breaks the dotted line.
        const bool joined = sameFloor || std::fabs(below.z - floor.z) < kTrackBreakHeight;
        flightPath.emplace_back(below, joined ? kFullStepTicks : 0);
        floor = below;
        floorObstacle = belowObstacle;
    }
}

void MWElementProjectile::BuildHearingRing(const MWVector3D& centre)
{
    ClearFlightPath();
    const float k = MWArtificialIntelligence::gHearingCoefficient;
    const float r = kRingWidth * k;
    startPoint = MWVector3D(centre.x + r, centre.y, 0.0f);
    for (int i = 1; i < kRingPoints; ++i) {
        const float angle = static_cast<float>(i) * kRingStep;
        flightPath.emplace_back(MWVector3D(centre.x + r * std::cos(angle),
                                           centre.y + kRingDepth * k * std::sin(angle), 0.0f),
                                0);
    }
    flightPath.emplace_back(startPoint, 0);
}

void MWElementProjectile::FindRestingPoint()
{
    const MWFastFindGrid* grid = FlightGrid();
    MWVector3D aim;
    GetAimPoint(aim);
    for (size_t i = floorPoints.size(); grid != nullptr && i-- > 0;) {
        const MWFlightFloorRecord& record = floorPoints[i];
        const MWVector3D offset = record.point.Minus(aim);
        if (!(offset.Dot(offset) <= kRestingReachSquared)) break;
        const uint16_t layer = record.obstacle != nullptr ? record.obstacle->layer : 0;
        const VCGeoPoint2D screen = ScreenPoint(record.point);
        MWSector* area = WalkableAreaAt(*grid, screen, layer);
        if (area == nullptr) continue;
        VCGeoBoundingBox2D box = sprite->GetCurrentPosturePosition();
        if (!box.IsValid()) box = VCGeoBoundingBox2D(VCGeoPoint2D(0, 0), VCGeoPoint2D(0, 0));
        box = box.Plus(screen);
        if (!grid->PushBoxOutOfLines(box, layer)) continue;
        sprite->layer = layer;
        sprite->motionArea = area;
        const VCGeoPoint2D centre((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f);
        const float z = record.point.z;
        flightPath.emplace_back(MWVector3D(centre.x, centre.y + z, z), kFullStepTicks);
        break;
    }
    floorPoints.clear();
}

void MWElementProjectile::RecordFloorPoint(const MWVector3D& point, MWSightObstacle* obstacle)
{
    if (obstacle != nullptr && (obstacle->flags & MWSightObstacle::kFlagHasArea) == 0) return;
    // A frame drawn again (a paused game still draws) finds the same floor: keep it once.
    if (!floorPoints.empty()) {
        const MWFlightFloorRecord& last = floorPoints.back();
        if (last.obstacle == obstacle && last.point.x == point.x && last.point.y == point.y &&
            last.point.z == point.z)
            return;
    }
    // The save record counts them in 16 bits.
    if (floorPoints.size() >= kMaxFloorPoints) return;
    floorPoints.push_back({point, obstacle});
}
