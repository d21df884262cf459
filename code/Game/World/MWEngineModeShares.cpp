// The sector under the pointer of the placing modes, the highlight of the NPC under it and the
// aimed throw at a point.
#include "World/MWEngineModeShares.h"

#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActor.h"
#include "Elements/MWElementActorNPC.h"
#include "Posse/GameInput.h"
#include "Posse/MWElementActorPC.h"
#include "World/MWEngine.h"
#include "World/MWSector.h"
#include "World/MWSectorLift.h"

namespace {

// What the 3-D point under the pointer is picked on.
constexpr uint32_t kPickAny = 8;
// After a throw the pointer must rest this long again before the preview returns.
constexpr int32_t kStillAfterThrow = -100;
// Lift types that are on the move: nothing is put down on them.
constexpr uint32_t kLiftMovingA = 2;
constexpr uint32_t kLiftMovingB = 4;

constexpr uint16_t kDoubleClick = 0x08;

} // namespace

bool MWEngineShared::StandsStill(MWElementActor& actor) { return !actor.HasDestination(); }

// The request is refused for a non-zero planMode of any value, and a refusal leaves the actor
// untouched. The double click is tested as a bit, so mouseEvents 0x0C counts as well as 0x08.
bool MWEngineShared::RunOnDoubleClick(const GameInput& record, MWElementActorPC& actor)
{
    if ((record.mouseEvents & kDoubleClick) == 0 || record.planMode != 0) return false;
    actor.SwitchToRunning();
    return true;
}

MWSector* MWEngineShared::PickPointerSector(MWEngine& engine, const VCGeoPoint2D& point)
{
    MWSector* sector = nullptr;
    int16_t layer = -1;
    const int32_t answer = engine.grid.FindSectorAt(point, sector, layer);
    // A negative answer drops whatever pointer was filled in, so the null test below covers both
    // kinds of miss. Answer -1, or answer 12 with a null sector, both store -1 in pickedSector.
    if (answer < 0) sector = nullptr;
    engine.pickedSector = sector != nullptr ? answer : -1;
    engine.pickedLayer = layer;
    return sector;
}

bool MWEngineShared::PickUsableSector(MWEngine& engine, const VCGeoPoint2D& point)
{
    // The pick runs before any refusal, so pickedSector and pickedLayer change even when the
    // result is false: over a door they describe the door's sector.
    const MWSector* sector = PickPointerSector(engine, point);
    if (sector == nullptr || (sector->kindBits & MWSector::kKindDoor) != 0) return false;
    const auto* lift = dynamic_cast<const MWSectorLift*>(sector);
    return lift == nullptr || (lift->liftType != kLiftMovingA && lift->liftType != kLiftMovingB);
}

void MWEngineShared::HighlightPerson(MWElement* element)
{
    // The cast gives null for a null element as well as for one that is no NPC, so callers need no
    // check of their own.
    auto* npc = dynamic_cast<MWElementActorNPC*>(element);
    if (npc != nullptr && npc->IsHuman()) npc->RequestFlash();
}

bool MWEngineShared::HighlightPickedNpc(MWEngine& engine, const VCGeoPoint2D& point, int pickType)
{
    MWElement* picked = nullptr;
    if (!engine.PickNpc(point, pickType, &picked)) return false;
    if (auto* npc = dynamic_cast<MWElementActorNPC*>(picked)) npc->RequestFlash();
    return true;
}

void MWEngineShared::HoverPointThrow(MWEngine& engine, const GameInput& record,
                                     const VCGeoPoint2D& point, const PointThrowMode& mode)
{
    MWElementActorPC* thrower = mode.thrower;
    if (thrower == nullptr) return;
    // The sector is picked only for modes that need it; for the others pickedSector and
    // pickedLayer stay as they were.
    const bool sectorGood = !mode.needsUsableSector || PickUsableSector(engine, point);
    // While planning the sector alone decides. Range, stance and preview are not asked, and
    // previewShown keeps its value.
    if (record.planMode != 0) {
        engine.cursorId = sectorGood ? mode.cursorReady : mode.cursorRefused;
        return;
    }
    // The preview is updated last, so it is only worked out for a point that has passed the
    // sector, range and stance tests.
    if (sectorGood && engine.IsInThrowRange(thrower, point, mode.rangeSquared) &&
        StandsStill(*thrower) && engine.UpdateThrowPreview(point, point)) {
        engine.cursorId = mode.cursorReady;
        return;
    }
    engine.previewShown = 0;
    engine.cursorId = mode.cursorRefused;
}

void MWEngineShared::ExecutePointThrow(MWEngine& engine, GameInput& record,
                                       const VCGeoPoint2D& point, const PointThrowMode& mode)
{
    MWElementActorPC* thrower = mode.thrower;
    if (thrower == nullptr) return;
    const bool planning = record.planMode != 0;
    if (planning && mode.needsUsableSector && !PickUsableSector(engine, point)) return;
    // A direct throw relies on the hover's verdict: HoverPointThrow clears previewShown on a
    // refused sector, so the sector is not picked again here.
    if (!planning && engine.previewShown == 0) return;
    MWVector3D at;
    engine.grid.PickScreenPoint(at, point, kPickAny);
    // The range is measured afresh for the point of this click. Every refusal comes before the
    // step is allocated, so an early return leaves nothing to free.
    if (!planning && !engine.IsInThrowRange(thrower, point, mode.rangeSquared)) return;
    auto* step = new MWSequenceElement;
    step->SetPointAction(1, mode.command, thrower, point, MWActionCode::kFromCommand, nullptr, 0.0f,
                         0, 0);
    step->point3D = at;
    if (!planning) {
        engine.HandOverOrder(MWSequence::WithStep(step), thrower);
        engine.previewShown = 0;
        engine.stillCountFrozen = 1;
        // Only a direct throw sets the count back to -100; the planned branch freezes the count
        // but keeps its value.
        engine.stillPasses = kStillAfterThrow;
        return;
    }
    MWEngine::PlanMarker marker;
    marker.picture = mode.marker;
    marker.point = at;
    engine.StorePlan(record, thrower, MWSequence::WithStep(step), marker, mode.locksPlanner);
    engine.EndPlanning(record, thrower, false);
    engine.previewShown = 0;
    engine.stillCountFrozen = 1;
}
