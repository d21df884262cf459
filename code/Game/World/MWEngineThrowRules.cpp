// The throw at a point that several characters' modes share: its hover (range, a still
// thrower, the preview, and for some throws a sector that can take the throw) and its click
// (queued with the mode kept, or planned with a marker).
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "Elements/MWSprite.h"
#include "Posse/GameInput.h"
#include "Posse/MWElementActorPC.h"
#include "World/MWEngine.h"
#include "World/MWSector.h"
#include "World/MWSectorLift.h"

namespace {

// What the throw's point under the pointer is picked on.
constexpr uint32_t kThrowPick = 8;
// After a throw the pointer must rest this long again before the preview returns.
constexpr int32_t kStillAfterPointThrow = -100;
// Lifts on their way between floors take no throw.
constexpr uint32_t kLiftRising = 2;
constexpr uint32_t kLiftSinking = 4;

} // namespace

MWSector* MWEngine::PickPointerSector(const VCGeoPoint2D& point)
{
    MWSector* sector = nullptr;
    int16_t layer = -1;
    const int32_t answer = grid.FindSectorAt(point, sector, layer);
    if (answer < 0) sector = nullptr;
    pickedSector = sector != nullptr ? answer : -1;
    pickedLayer = layer;
    return sector;
}

bool MWEngine::IsUsableThrowSector(const VCGeoPoint2D& point)
{
    const MWSector* sector = PickPointerSector(point);
    if (sector == nullptr || (sector->kindBits & MWSector::kKindDoor) != 0) return false;
    if ((sector->kindBits & MWSector::kKindLift) == 0) return true;
    const auto* lift = dynamic_cast<const MWSectorLift*>(sector);
    return lift == nullptr || (lift->liftType != kLiftRising && lift->liftType != kLiftSinking);
}

void MWEngine::HoverPointThrow(GameInput& record, const VCGeoPoint2D& point,
                               const PointThrow& thrower)
{
    MWElementActorPC* actor = thrower.thrower;
    if (actor == nullptr) return;
    const bool sectorGood = !thrower.needsUsableSector || IsUsableThrowSector(point);
    if (record.planMode != 0) {
        cursorId = sectorGood ? thrower.cursor : thrower.refusedCursor;
        return;
    }
    const bool still = actor->currentOrder == nullptr || actor->actionCode == 0;
    if (sectorGood && IsInThrowRange(actor, point, thrower.limitSquared) && still &&
        UpdateThrowPreview(point, point)) {
        cursorId = thrower.cursor;
        return;
    }
    previewShown = 0;
    cursorId = thrower.refusedCursor;
}

void MWEngine::ExecutePointThrow(GameInput& record, const VCGeoPoint2D& point,
                                 const PointThrow& thrower)
{
    MWElementActorPC* actor = thrower.thrower;
    if (actor == nullptr) return;
    const bool planning = record.planMode != 0;
    if (planning && thrower.needsUsableSector && !IsUsableThrowSector(point)) return;
    if (!planning && previewShown == 0) return;
    MWVector3D at;
    grid.PickScreenPoint(at, point, kThrowPick);
    if (!planning && !IsInThrowRange(actor, point, thrower.limitSquared)) return;
    auto* step = new MWSequenceElement;
    step->SetPointAction(1, thrower.command, actor, point, MWActionCode::kFromCommand, nullptr,
                         0.0f, 0, 0);
    step->point3D = at;
    previewShown = 0;
    stillCountFrozen = 1;
    if (!planning) {
        HandOverOrder(MWSequence::WithStep(step), actor);
        stillPasses = kStillAfterPointThrow;
        return;
    }
    PlanMarker marker;
    marker.picture = thrower.marker;
    marker.point = at;
    StorePlan(actor, MWSequence::WithStep(step), marker);
    if (thrower.locksPlanner) ApplyPlanLock(record, actor);
    EndPlanning(record, actor, false);
}
