// The level's tactical points and the searches over them and over the doors.
#include "AI/MWArtificialIntelligence.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "World/MWCombatPoint.h"
#include "World/MWConnection.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWRallyPoint.h"
#include "World/MWSectorMotionArea.h"
#include "World/MWSeekPoint.h"
#include "World/MWSiestaPoint.h"
#include "World/MWSightObstacle.h"

std::vector<MWCombatPoint*> MWArtificialIntelligence::gCombatPoints;
uint8_t MWArtificialIntelligence::gCombatPointsChanged = 0;

namespace {

// A cover must lie nearer than this to the NPC (larger coordinate difference).
constexpr float kCoverReach = 200.0f;
// A target that is not a human is looked from this high above its position.
constexpr float kEyeRaise = 32.0f;
// What the rally and door searches start from, and a rally circle refused as a place.
constexpr int32_t kNoCost = 65432;
// Costs of a place on another layer than the NPC's.
constexpr int32_t kRallyLayerCost = 300;
constexpr int32_t kDoorLayerCost = 100;
constexpr int64_t kSeekLayerCost = 1000;
// Companions count within this reach of a rally place without a door.
constexpr float kCompanionReach = 550.0f;
constexpr float kCompanionSquared = 302500.0f;
// While the search point is used, seek points this near it are not searched again.
constexpr float kSeekSkipReach = 120.0f;
// A building's door leads to a place this near its inner end.
constexpr float kDoorEndReach = 20.0f;
// The direction the searches ask a door to be passed in: from its first side to its second.
constexpr uint8_t kOutward = MWConnection::kDirectionAToB;

float LargerDifference(const VCGeoPoint2D& a, const VCGeoPoint2D& b)
{
    return a.VectorFrom(b).MaxNorm();
}

float SquaredDistance(const VCGeoPoint2D& a, const VCGeoPoint2D& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// A distance as the whole number the searches compare; clamped, so that a place far off the
// level cannot overflow the conversion.
int64_t Whole(float value)
{
    constexpr float kLimit = 1e15f;
    if (!(value > -kLimit)) return -static_cast<int64_t>(kLimit);
    if (!(value < kLimit)) return static_cast<int64_t>(kLimit);
    return static_cast<int64_t>(value);
}

bool IsLiveVillain(const MWElementActorNPC* npc)
{
    return npc != nullptr && MWElementKind::IsVillain(npc->kind) &&
           npc->sprite->posture != MWPositionInterface::kPostureDead;
}

} // namespace

void MWArtificialIntelligence::AddSeekPoint(const MWLocation& location, uint16_t direction)
{
    std::vector<MWSeekPoint*>& points = MWSeekPoint::GlobalVector();
    for (auto it = points.rbegin(); it != points.rend(); ++it)
        if ((*it)->MergeIfNear(location, direction)) return;
    auto* point = new MWSeekPoint(location, direction);
    point->index = static_cast<uint16_t>(points.size());
    points.push_back(point);
    MWSeekPoint::gVectorChanged = 1;
}

void MWArtificialIntelligence::ClearCombatPoints()
{
    for (MWCombatPoint* point : gCombatPoints) delete point;
    gCombatPoints.clear();
}

MWCombatPoint* MWArtificialIntelligence::FindFarthestFreeCombatPoint(const VCGeoPoint2D& point)
{
    MWCombatPoint* best = nullptr;
    float bestDistance = 0.0f;
    for (MWCombatPoint* candidate : gCombatPoints) {
        if (candidate == nullptr || candidate->IsHotCorner() || candidate->inUse != 0) continue;
        const float d = LargerDifference(candidate->GetLocation().GetPoint(), point);
        if (d > bestDistance) {
            bestDistance = d;
            best = candidate;
        }
    }
    return best;
}

MWCombatPoint* MWArtificialIntelligence::FindCoverFromTarget()
{
    const MWFastFindGrid* grid = MWFastFindGrid::gInstance;
    if (targetActor == nullptr || owner == nullptr || grid == nullptr) return nullptr;
    MWVector3D eye;
    if (const auto* human = dynamic_cast<const MWElementActorHuman*>(targetActor)) {
        human->GetBodyPoint(eye, MWElementActor::kCurrentPosture);
    } else {
        eye = targetActor->sprite->worldPoint;
        eye.z += kEyeRaise;
    }
    const VCGeoPoint2D e(eye.x, eye.y);
    const VCGeoPoint2D here = owner->sprite->groundPoint;
    const VCGeoVector2D fromEye = here.VectorFrom(e);
    MWCombatPoint* best = nullptr;
    float bestDistance = kCoverReach;
    for (MWCombatPoint* candidate : gCombatPoints) {
        if (candidate == nullptr || candidate->inUse != 0) continue;
        const VCGeoPoint2D c = candidate->GetLocation().GetPoint();
        const float d = LargerDifference(here, c);
        // Only a point on the NPC's side of the target, out of the target's sight, covers.
        if (d < bestDistance && fromEye.Dot(c.VectorFrom(e)) > 0.0f &&
            candidate->TestExposure(eye, *grid) == 0) {
            bestDistance = d;
            best = candidate;
        }
    }
    return best;
}

MWRallyPoint* MWArtificialIntelligence::FindRallyPoint(bool& atPlace, bool acceptAtPlace,
                                                       uint16_t minimumCompanions)
{
    atPlace = false;
    if (owner == nullptr) return nullptr;
    const MWLocation here = OwnLocation();
    const VCGeoPoint2D npcPoint = here.GetPoint();
    MWEngine* engine = MWEngine::Instance();
    CursorList<MWRallyPoint*>& rallies = MWRallyPoint::GlobalList();
    MWRallyPoint* best = nullptr;
    int32_t bestCost = kNoCost;
    const int32_t count = static_cast<int32_t>(rallies.GetCount());
    for (int32_t i = 0; i < count && !atPlace; ++i) {
        MWRallyPoint* rally = *rallies.GetAt(i);
        if (rally == nullptr) continue;
        const VCGeoPoint2D centre = rally->location.GetPoint();
        const uint16_t radius = static_cast<uint16_t>(rally->value);
        const int64_t d = Whole(std::sqrt(SquaredDistance(npcPoint, centre)));
        int32_t cost = static_cast<int32_t>(static_cast<uint16_t>(d)) - radius;
        VCGeoPoint2D candidate = npcPoint;
        if (cost < 1) {
            if (acceptAtPlace) {
                cost = 0;
                atPlace = true;
            } else {
                cost = kNoCost;
            }
        } else {
            // The point of the circle nearest the NPC.
            const float scale = static_cast<float>(radius) / static_cast<float>(d + 1);
            candidate = VCGeoPoint2D(centre.x + (npcPoint.x - centre.x) * scale,
                                     centre.y + (npcPoint.y - centre.y) * scale);
        }
        if (rally->location.layer != here.layer) cost += kRallyLayerCost;
        if (cost >= bestCost) continue;

        const auto* door = static_cast<const MWConnection*>(rally->data);
        if (door != nullptr && !door->CanPass(kOutward, owner)) continue;
        uint16_t companions = 0;
        if (engine != nullptr) {
            for (MWElementActorNPC* npc : engine->npcList) {
                if (companions >= minimumCompanions) break;
                if (npc == owner || !IsLiveVillain(npc)) continue;
                const VCGeoPoint2D at = npc->sprite->groundPoint;
                const bool near = door != nullptr
                                      ? npc->sprite->motionArea == door->sideB
                                      : LargerDifference(at, candidate) <= kCompanionReach &&
                                            SquaredDistance(at, candidate) <= kCompanionSquared;
                if (near) ++companions;
            }
        }
        if (companions >= minimumCompanions) {
            best = rally;
            bestCost = cost;
        }
    }
    atPlace = bestCost == 0;
    return best;
}

MWSiestaPoint* MWArtificialIntelligence::FindNearestSiestaPoint()
{
    if (owner == nullptr) return nullptr;
    const VCGeoPoint2D here = owner->sprite->groundPoint;
    CursorList<MWSiestaPoint*>& points = MWSiestaPoint::GlobalList();
    MWSiestaPoint* best = nullptr;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    const int32_t count = static_cast<int32_t>(points.GetCount());
    for (int32_t i = 0; i < count; ++i) {
        MWSiestaPoint* point = *points.GetAt(i);
        if (point == nullptr || point->occupied != 0) continue;
        const int64_t d = Whole(SquaredDistance(here, point->location.GetPoint()));
        if (d < bestDistance) {
            bestDistance = d;
            best = point;
        }
    }
    return best;
}

MWSeekPoint* MWArtificialIntelligence::FindNextSeekPoint()
{
    if (owner == nullptr) return nullptr;
    const MWLocation here = OwnLocation();
    MWSeekPoint* best = nullptr;
    int64_t bestScore = std::numeric_limits<int64_t>::max();
    for (MWSeekPoint* point : MWSeekPoint::GlobalVector()) {
        if (point == nullptr) continue;
        const VCGeoPoint2D at = point->location.GetPoint();
        if (useSearchPoint != 0 && LargerDifference(at, searchPoint) <= kSeekSkipReach) continue;
        int64_t score = Whole(SquaredDistance(here.GetPoint(), at));
        if (point->location.layer != here.layer) score += kSeekLayerCost;
        if (score < bestScore) {
            bestScore = score;
            best = point;
        }
    }
    return best;
}

MWConnection* MWArtificialIntelligence::FindNearestDoor(const VCGeoPoint2D* awayFrom)
{
    MWFastFindGrid* grid = MWFastFindGrid::gInstance;
    if (grid == nullptr || owner == nullptr) return nullptr;
    const VCGeoPoint2D here = owner->sprite->groundPoint;
    const uint16_t layer = owner->sprite->layer;
    MWConnection* best = nullptr;
    int32_t bestScore = kNoCost;
    for (MWConnection* door : grid->GetConnectionTable()) {
        if (door == nullptr || door->kind != MWConnection::kKindBuilding) continue;
        // Not back into the building the NPC has just come out of.
        if (owner->enteredSector != nullptr && door->sideB == owner->enteredSector) continue;
        if (!door->CanPass(kOutward, owner)) continue;
        const VCGeoVector2D v = door->pointA.VectorFrom(here);
        if (awayFrom != nullptr && !(v.Dot(awayFrom->VectorFrom(here)) < 0.0f)) continue;
        int32_t score = static_cast<uint16_t>(Whole(v.MaxNorm()));
        if (door->layerA != layer) score += kDoorLayerCost;
        if (score < bestScore) {
            bestScore = score;
            best = door;
        }
    }
    return best;
}

MWVector3D MWArtificialIntelligence::GetElevatedPoint(const MWLocation& location)
{
    float h = 0.0f;
    auto* area = dynamic_cast<MWSectorMotionArea*>(location.area);
    if (area != nullptr && (area->kindBits & MWSector::kKindRepulsiveEdges) != 0) {
        const MWSightObstacle* obstacle = nullptr;
        if ((area->kindBits & MWSector::kKindBuilding) != 0) {
            // Inside a building the height is that of the ground before the door.
            const int32_t count = static_cast<int32_t>(area->connections.GetCount());
            for (int32_t i = 0; i < count; ++i) {
                const MWConnection* door = *area->connections.GetAt(i);
                if (door == nullptr ||
                    LargerDifference(door->pointB, location.GetPoint()) > kDoorEndReach)
                    continue;
                if (door->sideA != nullptr) obstacle = door->sideA->FindObstacleAt(door->pointA);
                break;
            }
        } else {
            obstacle = area->FindObstacleAt(location.GetPoint());
        }
        if (obstacle != nullptr) {
            const MWTriangle3D& plane = obstacle->topTriangle;
            // A plane rising one to one with y is seen edge on: it lifts nothing.
            if (plane.b != 1.0f)
                h = (plane.a * location.x + plane.b * location.y + plane.c) / (1.0f - plane.b);
        }
    }
    return MWVector3D(location.x, location.y + h, h);
}
