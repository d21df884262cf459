// The mobile's life outside the tick: its level record, the railroad a train lays, its sound
// sources and the buildings it carries.
#include "Elements/MWElementMobile.h"

#include <algorithm>
#include <cmath>

#include "AI/MWHikingGuide.h"
#include "AI/MWWaypoint.h"
#include "Common/MWRecordReader.h"
#include "Elements/MWElementFXMasked.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "Sound/MWSound.h"
#include "Sound/MWSoundSource.h"
#include "Sound/MWSoundSourceManager.h"
#include "World/MWConnection.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWHotCorner.h"
#include "World/MWLineDisplayOrder.h"
#include "World/MWRepulsiveLine.h"
#include "World/MWRepulsivePoint.h"
#include "World/MWSectorDoor.h"
#include "World/MWSectorRailroad.h"
#include "World/MWSightObstacle.h"

namespace {

constexpr const char* kMobileSource = "..\\code\\Game\\Elements\\MWElementMobile";
constexpr const char* kBadWaypoint =
    "VERBOTEN : Mobile element record names waypoint %u of way %u, which has none !";
constexpr const char* kBadPart = "VERBOTEN : Mobile element part %u could not be read !";
constexpr const char* kBadRecord = "VERBOTEN : Mobile element record is cut short !";
constexpr const char* kNoCrossing =
    "VERBOTEN : Mobile element track does not cross its outline twice !";
constexpr const char* kNoTrack = "VERBOTEN : Mobile element track has no length !";
constexpr const char* kLongWay =
    "VERBOTEN : Mobile element way %u has %u waypoints, more than a walker can step through !";
// The walker counts its waypoints in a byte.
constexpr size_t kMostWaypoints = 256;

// The radii of the repulsive lines and points of the footprint.
constexpr float kRepulsiveInner = 0.0f;
constexpr float kRepulsiveWidth = 15.0f;
// The margin of the railroad beyond the track's half-width.
constexpr float kRailroadMargin = 20.0f;
// Sound sources: engine and brake sounds, play kinds, ranges and the two level fields.
constexpr uint16_t kEngineSound = 117;
constexpr uint16_t kBrakeSound = 116;
constexpr uint8_t kPlayOnce = 0;
constexpr uint8_t kPlayWhileAudible = 1;
constexpr float kEngineRange = 800.0f;
constexpr float kBrakeRange = 640.0f;
constexpr uint8_t kSourceLevelLow = 120;
constexpr uint8_t kSourceLevelHigh = 255;
// The fill of a carried building's sector.
constexpr uint16_t kWaggonColour = 0x60D0;
constexpr uint32_t kWaggonAlpha = 0x60;

// Where the line through `at` along `d` crosses the segment a-b, as the parameter along d.
bool CrossTrack(const VCGeoPoint2D& at, const VCGeoVector2D& d, const VCGeoPoint2D& a,
                const VCGeoPoint2D& b, VCGeoPoint2D& out)
{
    // Solves at + t*d = a + u*edge for u, which runs from 0 at a to 1 at b; t is not limited, so
    // crossings behind `at` count too. With at (0, 0), d (10, 0), a (4, -2) and b (4, 6), the edge
    // is (0, 8), the denominator 80 and the cross of toA with d 20, so u is 0.25 and out is (4,
    // 0).
    const VCGeoVector2D edge = b.VectorFrom(a);
    const float denominator = d.Cross(edge);
    if (denominator == 0.0f) return false;
    const VCGeoVector2D toA = a.VectorFrom(at);
    const float u = toA.Cross(d) / denominator;
    if (u < 0.0f || u > 1.0f) return false;
    out = a.Plus(VectorTimesScalar(edge, u));
    return true;
}

} // namespace

uint32_t MWElementMobile::gEngineSoundCountdown = 0;

// outline and boundingBox are initialised through footprint, so footprint must be declared before
// them in the class: members are built in declaration order, whatever the order written here.
MWElementMobile::MWElementMobile()
    : footprint(std::make_unique<MWSector>(MWSector::kKindBlocking)), outline(*footprint),
      boundingBox(footprint->box)
{
    kind = MWElementKind::kMobile;
}

MWElementMobile::~MWElementMobile()
{
    // The sound system owns the sources and deletes them on removal; one that it no longer
    // lists went with its registry.
    MWEngine* engine = MWEngine::Instance();
    MWSound* sound = engine != nullptr ? engine->sound : nullptr;
    for (MWSoundSource* source : {engineSources[0], engineSources[1], brakeSource})
        if (source != nullptr && sound != nullptr && sound->sourceManager != nullptr &&
            sound->sourceManager->IndexOf(source) >= 0)
            sound->RemoveSoundSource(source);
    engineSources[0] = engineSources[1] = brakeSource = nullptr;
    lines.DeleteAll();
    points.DeleteAll();
    // The obstacles made by LoadSightObstacles end here. The parts are left alone because the
    // world's element list owns them; the railroad and its display lines are plain pointers that
    // this destructor does not delete either.
    for (MWSightObstacle* obstacle : sightObstacles) delete obstacle;
}

VCGeoPoint2D MWElementMobile::PointOf(const MWWaypoint& waypoint)
{
    return VCGeoPoint2D(static_cast<float>(waypoint.x), static_cast<float>(waypoint.y));
}

MWWaypoint* MWElementMobile::GetWalkerWaypoint() const
{
    const MWHikingGuide::Way* way = walker.GetWay();
    if (way == nullptr || walker.current >= way->size()) return nullptr;
    return (*way)[walker.current];
}

VCGeoPoint2D MWElementMobile::StartPoint() const
{
    const MWHikingGuide::Way* way = walker.GetWay();
    if (way == nullptr || m_startWaypoint >= way->size()) return VCGeoPoint2D();
    return PointOf(*(*way)[m_startWaypoint]);
}

// Uses only the straight line from the first to the last waypoint, so bends between them do not
// count. Without a way, or with an empty one, the answer is 0.
uint16_t MWElementMobile::GetWayDirection() const
{
    const MWHikingGuide::Way* way = walker.GetWay();
    if (way == nullptr || way->empty()) return 0;
    const VCGeoPoint2D first = PointOf(*way->front());
    const VCGeoPoint2D last = PointOf(*way->back());
    return static_cast<uint16_t>(
        VCGeoVector2D(last.x - first.x, last.y - first.y).GetDirection16(1.0f));
}

// The factor is the inverse of the speed because it scales frame durations: speed 2 gives 0.5 and
// speed 0.5 gives 2. Speed 0 takes kStillFactor, so nothing is divided by zero. Each part keeps
// its own copy, so this has to run again after the speed changes.
void MWElementMobile::SetPartsSpeedFactor()
{
    const float factor = speed != 0.0f ? 1.0f / speed : kStillFactor;
    for (MWElementFXMasked* part : parts) part->speedFactor = factor;
}

namespace {

// A record the mobile cannot take: reported with the line that found it.
bool RefuseMobileRecord(int line, const char* format, unsigned a = 0, unsigned b = 0)
{
    ReportMessage(1, kMobileSource, line, format, a, b);
    return false;
}

} // namespace

// Reads parts, sight obstacles, footprint and tail in the order they lie in the stream, then takes
// the way the tail named. The chain stops at the first failure and the answer is 0; what was read
// by then stays in the lists. Only after the whole record is accepted are the carried things moved
// from coordinates relative to the mobile to the start waypoint. On success the answer is the
// number of bytes read.
uint32_t MWElementMobile::LoadFromLevel(VCFile& file)
{
    const uint32_t start = file.Tell();
    uint16_t wayIndex = 0;
    uint16_t viewIndex = 0;
    if (!LoadParts(file) || !LoadSightObstacles(file) || !LoadFootprint(file) ||
        !LoadTail(file, wayIndex, viewIndex) || !TakeWay(wayIndex))
        return 0;
    const MWHikingGuide::Way* way = walker.GetWay();
    const MWWaypoint& first = *(*way)[m_startWaypoint];
    MWSightObstacle* viewArea = nullptr;
    // Index 0 stands for no view area, and an index beyond the grid's table is treated the same
    // way without refusing the record.
    if (viewIndex != 0 && grid != nullptr && viewIndex < grid->GetSightObstacleTable().size())
        viewArea = grid->GetSightObstacleTable()[viewIndex];
    PlaceAtStartWaypoint(first, viewArea);
    if (operable != 0) stopped = 1;
    // The first tick runs the start waypoint's commands and sets out for the next one.
    currentWaypoint = (*way)[m_startWaypoint];
    SetPartsSpeedFactor();
    return file.Tell() - start;
}

bool MWElementMobile::LoadParts(VCFile& file)
{
    uint16_t partCount = 0;
    if (!MWRecordReader(file).Read(partCount)) return RefuseMobileRecord(__LINE__, kBadRecord);
    for (uint16_t i = 0; i < partCount; ++i) {
        uint16_t typeCode = 0;
        // The type code is read only to move past it: a part is an MWElementFXMasked whatever the
        // code says.
        if (!MWRecordReader(file).Read(typeCode)) return RefuseMobileRecord(__LINE__, kBadRecord);
        auto* part = new MWElementFXMasked;
        // The element list takes the part over even when its record fails.
        parts.push_back(part);
        part->owner = this;
        if (part->LoadFromLevel(file) == 0) return RefuseMobileRecord(__LINE__, kBadPart, i);
    }
    return true;
}

bool MWElementMobile::LoadSightObstacles(VCFile& file)
{
    uint16_t obstacleCount = 0;
    if (!MWRecordReader(file).Read(obstacleCount)) return RefuseMobileRecord(__LINE__, kBadRecord);
    for (uint16_t i = 0; i < obstacleCount; ++i) {
        auto* obstacle = new MWSightObstacle;
        // Listed before loading, so the destructor also frees an obstacle whose record fails.
        sightObstacles.push_back(obstacle);
        if (obstacle->LoadFromLevel(file) == MWSightObstacle::kLoadFailed)
            return RefuseMobileRecord(__LINE__, kBadRecord);
        bounds.IncludeBox(obstacle->groundBox);
    }
    return true;
}

// The outline, and the repulsive lines and corners that keep walkers off it.
bool MWElementMobile::LoadFootprint(VCFile& file)
{
    const uint32_t polygonAt = file.Tell();
    const uint32_t polygonBytes = footprint->LoadPolygon(file);
    // A polygon record is a 2-byte point count and 4 bytes per point, so 4 points take 18 bytes.
    // The answer must match both the points kept and the distance the file moved; otherwise the
    // fields that follow would be read from the wrong place.
    if (polygonBytes < 2 ||
        polygonBytes != 2u + 4u * static_cast<uint32_t>(footprint->GetPointCount()) ||
        file.Tell() != polygonAt + polygonBytes)
        return RefuseMobileRecord(__LINE__, kBadRecord);
    MWFastFindGrid::MakeRepulsiveEdgeLines(lines, *footprint);
    MWFastFindGrid::MakeRepulsiveCornerPoints(points, *footprint);
    for (uint32_t i = 0; i < lines.GetCount(); ++i)
        (*lines.GetAt(static_cast<int32_t>(i)))->SetRadii(kRepulsiveInner, kRepulsiveWidth);
    for (uint32_t i = 0; i < points.GetCount(); ++i)
        (*points.GetAt(static_cast<int32_t>(i)))->SetRadii(kRepulsiveInner, kRepulsiveWidth);
    return true;
}

// The sounds, the shake, the operating point, the way and the track.
bool MWElementMobile::LoadTail(VCFile& file, uint16_t& wayIndex, uint16_t& viewIndex)
{
    MWRecordReader tail(file);
    if (!tail.Read(hasSounds)) return RefuseMobileRecord(__LINE__, kBadRecord);
    if (hasSounds != 0) {
        int16_t a = 0, b = 0, c = 0;
        if (!tail.Read(a) || !tail.Read(b) || !tail.Read(c))
            return RefuseMobileRecord(__LINE__, kBadRecord);
        soundPoint[0] = a;
        // The height c is added to y and also kept on its own: b = 100 and c = 20 give y 120 and
        // height 20. The sum is made in int, so two large 16-bit values do not overflow.
        soundPoint[1] = static_cast<float>(b + c);
        soundPoint[2] = c;
    }
    if (!tail.Read(shake) || !tail.Read(operable)) return RefuseMobileRecord(__LINE__, kBadRecord);
    if (operable != 0) {
        int16_t x = 0, y = 0;
        if (!tail.Read(x) || !tail.Read(y)) return RefuseMobileRecord(__LINE__, kBadRecord);
        operatingPoint = VCGeoPoint2D(x, y);
    }
    if (!tail.Read(wayIndex) || !tail.Read(m_startWaypoint) || !tail.Read(referenceWaypoint) ||
        !tail.Read(moving))
        return RefuseMobileRecord(__LINE__, kBadRecord);
    if (moving != 0) {
        uint32_t halfWidth = 0;
        if (!tail.Read(halfWidth) || !tail.Read(displayOrder))
            return RefuseMobileRecord(__LINE__, kBadRecord);
        trackHalfWidth = static_cast<float>(halfWidth);
        // Stored from 0 but used from 1: BuildRailroadSectors subtracts twice this value, so a
        // stored 0 lowers the level by 2.
        ++displayOrder;
    }
    return tail.Read(viewIndex) || RefuseMobileRecord(__LINE__, kBadRecord);
}

// The way must hold the start and the reference waypoint and fit the walker's byte index.
bool MWElementMobile::TakeWay(uint16_t wayIndex)
{
    walker.SetWay(wayIndex);
    const MWHikingGuide::Way* way = walker.GetWay();
    if (way == nullptr || m_startWaypoint >= way->size())
        return RefuseMobileRecord(__LINE__, kBadWaypoint, m_startWaypoint, wayIndex);
    // Indices 0 to 255 fit the byte, so 256 waypoints pass and 257 are refused; a start index of
    // 256 would wrap to 0 in the cast below.
    if (way->size() > kMostWaypoints)
        return RefuseMobileRecord(__LINE__, kLongWay, wayIndex, static_cast<unsigned>(way->size()));
    // The marker for no reference passes unchecked; BuildRailroadSectors then uses the track end
    // b.
    if (referenceWaypoint != kNoReferenceWaypoint && referenceWaypoint >= way->size())
        return RefuseMobileRecord(__LINE__, kBadWaypoint, referenceWaypoint, wayIndex);
    walker.SetWaypointIndex(static_cast<uint8_t>(m_startWaypoint));
    walker.previous = walker.current;
    return true;
}

// The mobile and all it carries go to the start waypoint.
void MWElementMobile::PlaceAtStartWaypoint(const MWWaypoint& first, MWSightObstacle* viewArea)
{
    const VCGeoPoint2D at = PointOf(first);
    sprite->layer = first.layer;
    sprite->motionArea = first.sector;
    sprite->SetViewArea(viewArea);
    sprite->SetPosition(at);
    sprite->Update();
    // This is a shift, not a placement: a second call would add the waypoint's coordinates again.
    TranslateCarried(VCGeoVector2D(at.x, at.y));
    for (MWElementFXMasked* part : parts) {
        MWSprite& position = *part->sprite;
        part->SetPosture(MWPositionInterface::kPostureStanding);
        position.bounds = VCGeoBoundingBox2D(-50.0f, -50.0f, 50.0f, 50.0f);
        position.SetViewArea(viewArea);
        position.layer = first.layer;
        position.motionArea = first.sector;
        // The part's ground point is still relative to the mobile here: (10, -5) with the start at
        // (300, 200) becomes (310, 195).
        position.SetPosition(position.groundPoint.Plus(at));
        position.Update();
        position.SetDepthNear(nullptr, false);
        partOffsets.push_back(VCGeoPoint2D());
    }
}

// Adds v to what travels with the mobile. The sprite and the parts are not moved here, so the
// caller has to move them by the same amount. r3, backReference, path and the railroad stay put
// because they are tied to the track, not to the mobile's place on it.
void MWElementMobile::TranslateCarried(const VCGeoVector2D& v)
{
    if (bounds.IsValid()) bounds = bounds.Plus(v);
    operatingPoint = operatingPoint.Plus(v);
    r1 = r1.Plus(v);
    r2 = r2.Plus(v);
    footprint->Translate(v);
    if (footprint->box.IsValid()) footprint->box = footprint->box.Plus(v);
    for (MWSightObstacle* obstacle : sightObstacles) obstacle->Translate(v);
    for (uint32_t i = 0; i < lines.GetCount(); ++i) {
        MWRepulsiveLine* line = *lines.GetAt(static_cast<int32_t>(i));
        line->p0 = line->p0.Plus(v);
        line->p1 = line->p1.Plus(v);
    }
    for (uint32_t i = 0; i < points.GetCount(); ++i) {
        MWRepulsivePoint* point = *points.GetAt(static_cast<int32_t>(i));
        point->x += v.x;
        point->y += v.y;
    }
    soundPoint[0] += v.x;
    soundPoint[1] += v.y;
}

// Lays the track sector of a moving mobile and hands it out with its two display lines; the out
// pointers stay null unless the result is Built. It has to run after LoadFromLevel, because the
// track ends are measured from the placed outline and ground point. The refusals all come before
// the first allocation, so a failed call leaves no sector behind.
MWElementMobile::RailroadResult MWElementMobile::BuildRailroadSectors(uint32_t trainCount,
                                                                      MWSector*& sector,
                                                                      MWLine*& first,
                                                                      MWLine*& second)
{
    sector = nullptr;
    first = second = nullptr;
    if (moving == 0) return RailroadResult::NotATrain;
    const MWHikingGuide::Way* way = walker.GetWay();
    if (way == nullptr || way->empty()) {
        ReportMessage(1, kMobileSource, __LINE__, "%s", kNoTrack);
        return RailroadResult::Failed;
    }
    VCGeoPoint2D a = PointOf(*way->front());
    VCGeoPoint2D b = PointOf(*way->back());
    const VCGeoVector2D track = b.VectorFrom(a);
    if (track.x == 0.0f && track.y == 0.0f) {
        ReportMessage(1, kMobileSource, __LINE__, "%s", kNoTrack);
        return RailroadResult::Failed;
    }
    if (!FindTrackEnds(track)) {
        ReportMessage(1, kMobileSource, __LINE__, "%s", kNoCrossing);
        return RailroadResult::Failed;
    }
    // From here a is the left end and b the right; a vertical track keeps its order. The path, the
    // sector corners, the display lines and the default reference b all follow this order.
    if (b.x < a.x) std::swap(a, b);
    path = {a, b};
    MWSectorRailroad* rail = MakeRailroad(a, b);

    const VCGeoPoint2D anchor = sprite->groundPoint;
    VCGeoPoint2D reference = b;
    if (referenceWaypoint != kNoReferenceWaypoint && referenceWaypoint < way->size())
        reference = PointOf(*(*way)[referenceWaypoint]);
    // Where r2 will lie when the mobile's ground point is at the reference. With the anchor (100,
    // 50), r2 (160, 50) and the reference (900, 50) the limit is (960, 50); an r1 of (40, 50) puts
    // backReference at (840, 50).
    rail->limitPoint = reference.Plus(r2.VectorFrom(anchor));
    r3 = rail->limitPoint;
    backReference = reference.Plus(r1.VectorFrom(anchor));

    // Signed, since it can fall below zero. With trainCount 3, display order 1 gives lines at
    // level 1 and sprites at 2, while order 2 gives lines at -1 and sprites at 0. The step of 2
    // leaves room for a train's sprites between its own lines and those of the next order.
    const int32_t level = static_cast<int32_t>(trainCount) - 2 * static_cast<int32_t>(displayOrder);
    sprite->displayLayer = level + 1;
    for (MWElementFXMasked* part : parts) part->sprite->displayLayer = level + 1;
    AddTrackDisplayLines(*rail, a, b, level);
    railroad = rail;
    sector = rail;
    first = frontLine;
    second = backLine;
    return RailroadResult::Built;
}

// The first two crossings of the track line with the outline, from the closing edge on: the one
// ahead along the track is r2, the other r1. False when the line misses the outline.
bool MWElementMobile::FindTrackEnds(const VCGeoVector2D& track)
{
    const VCGeoPoint2D anchor = sprite->groundPoint;
    const int n = footprint->GetPointCount();
    VCGeoPoint2D crossings[2];
    int found = 0;
    for (int i = 0; i < n && found < 2; ++i) {
        // The previous corner, wrapping round: with 4 corners, i = 0 takes the edge 3-0, then come
        // 0-1, 1-2 and 2-3. Adding n keeps the index from going negative, and with no corners the
        // loop body does not run, so there is no remainder by 0.
        const VCGeoPoint2D& from = *footprint->GetPoint((i + n - 1) % n);
        const VCGeoPoint2D& to = *footprint->GetPoint(i);
        VCGeoPoint2D crossing;
        if (CrossTrack(anchor, track, from, to, crossing)) crossings[found++] = crossing;
    }
    if (found < 2) return false;
    const float along0 = crossings[0].x * track.x;
    const float along1 = crossings[1].x * track.x;
    const bool secondAhead = along1 >= along0;
    r2 = secondAhead ? crossings[1] : crossings[0];
    r1 = secondAhead ? crossings[0] : crossings[1];
    return true;
}

// The railroad sector: the track from a to b widened by the train's half width and the margin,
// its side taken in screen form.
MWSectorRailroad* MWElementMobile::MakeRailroad(const VCGeoPoint2D& a, const VCGeoPoint2D& b)
{
    auto* rail = new MWSectorRailroad;
    rail->train = this;
    rail->trackDirection = b.VectorFrom(a).Normalized();
    VCGeoVector2D cross = rail->trackDirection.Perpendicular(true);
    cross.y *= MWHotCorner::kIsometricX;
    // Scaling y alone changed the vector's length; without this the half-width below would come
    // out longer or shorter than given.
    cross.Normalize();
    rail->sideVector = cross;
    const VCGeoVector2D wide = VectorTimesScalar(cross, trackHalfWidth + kRailroadMargin);
    // The corners go round the rectangle, so neighbours in the list share an edge; in another
    // order the outline could cross itself.
    for (const VCGeoPoint2D& corner : {a.Plus(wide), a.Minus(wide), b.Minus(wide), b.Plus(wide)}) {
        rail->AddPoint(corner);
        rail->box.IncludePoint(corner);
    }
    rail->GetShapeClass();
    return rail;
}

// The lines in front of and behind the train that order its drawing against the rest.
void MWElementMobile::AddTrackDisplayLines(MWSectorRailroad& rail, const VCGeoPoint2D& a,
                                           const VCGeoPoint2D& b, int32_t level)
{
    // The half-width without the railroad margin, so both lines lie inside the sector. It needs
    // sideVector, which MakeRailroad has set.
    const VCGeoVector2D side = VectorTimesScalar(rail.sideVector, trackHalfWidth);
    auto* front = new MWLineDisplayOrder;
    front->p0 = a.Plus(side);
    front->p1 = b.Plus(side);
    front->level = level;
    front->front = 1;
    front->owner = this;
    auto* back = new MWLineDisplayOrder;
    back->p0 = a.Minus(side);
    back->p1 = b.Minus(side);
    back->level = level;
    back->front = 0;
    back->owner = this;
    rail.frontLine = frontLine = front;
    rail.backLine = backLine = back;
}

// Meant to run once per mobile: a second call would overwrite the pointers while the first sources
// stay registered, and the destructor removes only those it still points to. Nothing is made
// without sounds in the record or without a sound system.
void MWElementMobile::CreateSoundSources()
{
    if (hasSounds == 0) return;
    MWEngine* engine = MWEngine::Instance();
    MWSound* sound = engine != nullptr ? engine->sound : nullptr;
    if (sound == nullptr) return;
    const auto make = [&](uint16_t soundId, uint8_t playKind, float range) {
        auto* source = new MWSoundSource(soundId, playKind);
        // The source gets a single point at the default position; soundPoint is not applied here.
        source->points.push_back(VCGeoPoint2D());
        source->outerRadius = static_cast<uint16_t>(range);
        source->innerLevel = kSourceLevelHigh;
        source->outerLevel = kSourceLevelLow;
        sound->AddSoundSource(source);
        return source;
    };
    engineSources[0] = make(kEngineSound, kPlayOnce, kEngineRange);
    engineSources[1] = make(kEngineSound, kPlayOnce, kEngineRange);
    brakeSource = make(kBrakeSound, kPlayWhileAudible, kBrakeRange);
}

void MWElementMobile::AddWaggonBuilding(MWConnection* item)
{
    if (item == nullptr) return;
    waggonBuildings.AddTail(item);
    item->wagonDoor = 1;
}

void MWElementMobile::RefreshWaggonBuildings()
{
    for (uint32_t i = 0; i < waggonBuildings.GetCount(); ++i) {
        MWConnection* item = *waggonBuildings.GetAt(static_cast<int32_t>(i));
        if (item->refreshRequest == 0) continue;
        if (item->doorPolygon != nullptr)
            item->doorPolygon->DrawFilled(kWaggonColour, kWaggonAlpha, 1);
        // Cleared even when there is no polygon to fill, so a request is handled once and not
        // taken up again on the next call.
        item->refreshRequest = 0;
    }
}
