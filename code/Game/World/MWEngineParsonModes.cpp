// Parson's action modes: the heal (9), the second firearm (10), his personal object put down
// (11), the aimed throw of a flask (15) and the throw along the level's drift (18), their
// hovers and their orders built on the shared handler rules.
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Common/MWCursorIds.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "Posse/GameInput.h"
#include "Posse/MWParson.h"
#include "VCLIBNG/Cursor/VCMouseCursor.h"
#include "World/MWEngine.h"
#include "World/MWEngineModeShares.h"
#include "World/MWEngineShared.h"
#include "World/MWSector.h"

#include <cmath>

namespace {

// Turns hovers and clicks into orders for `parson`. The hover functions pick a cursor, while the
// execute functions build steps into an MWSequence and pass it on. Most of them split on
// `record.planMode`: a live order goes to HandOverOrder, `sequenceManager` or a shared helper,
// while a planned one is stored with SetPlannedAction and followed by ApplyPlanLock. The mode is
// held twice, in `record.actionMode` and in `currentActionMode`, so the functions that end a mode
// clear both.
constexpr uint16_t kDoubleClick = 0x08;
// The patients a heal looks for, while planning and otherwise; the shot's targets.
constexpr int kHealPlanType = 16;
constexpr int kHealType = 10;
constexpr int kShotType = 3;
// Cursors.
constexpr uint16_t kCursorHeal = MWCursorIds::kHeal;
constexpr uint16_t kCursorNoHeal = MWCursorIds::kNoHeal;
constexpr uint16_t kCursorShot = MWCursorIds::kParsonShot;
constexpr uint16_t kCursorNoShot = MWCursorIds::kNoParsonShot;
constexpr uint16_t kCursorPlace = MWCursorIds::kParsonPlace;
constexpr uint16_t kCursorNoPlace = MWCursorIds::kNoParsonPlace;
constexpr uint16_t kCursorThrow = MWCursorIds::kFlask;
constexpr uint16_t kCursorNoThrow = MWCursorIds::kNoFlask;
constexpr uint16_t kCursorDrift = MWCursorIds::kAct;
// Reach animations, markers.
constexpr uint32_t kHealAnimation = 111;
constexpr uint32_t kPlaceAnimation = 51;
constexpr uint16_t kMarkerHeal = 1;
constexpr uint16_t kMarkerShot = 26;
constexpr uint16_t kMarkerPlace = 9;
constexpr uint16_t kMarkerThrow = 11;
// The patient waits this long; the second firearm's shots are of this stance.
constexpr int32_t kPatientWait = 20;
constexpr uint16_t kSecondFirearmShot = 3;
constexpr int32_t kFiringAction = 55;
constexpr float kNoCursorDistance = 1000.0f;
constexpr uint32_t kPickAny = 8;
constexpr int32_t kStillAfterThrow = -100;
constexpr int32_t kCancelPriority = 8;

// Tests one bit only, so other mouse events set in the same record do not disturb the answer.
bool IsDouble(const GameInput& record) { return (record.mouseEvents & kDoubleClick) != 0; }

MWSequenceElement* CodeStep(uint16_t index, int32_t command, MWElement* actor)
{
    auto* step = new MWSequenceElement;
    step->SetCodes(index, command, actor, 0, 0, MWActionCode::kFromCommand, 0);
    return step;
}

// The index is fixed at 1. In the heal this step therefore shares its index with the patient's
// wait, and the stand-up step comes after it with 2.
MWSequenceElement* TargetStep(int32_t command, MWElement* actor, MWElement* target)
{
    auto* step = new MWSequenceElement;
    step->SetTargetParams3(1, command, actor, target, 0, 0, 0);
    return step;
}

// The shot of the second firearm at the element, else at the point.
MWSequenceElement* ShotStep(uint16_t index, MWParson* parson, MWElement* target,
                            const VCGeoPoint2D& point)
{
    auto* step = new MWSequenceElement;
    step->SetPointTargetParams4(index, MWStepCommand::kShoot, parson, point, target,
                                kSecondFirearmShot, 0, 0, 0);
    return step;
}

// Called once a live throw along the drift has been ordered. It hides the preview, freezes the
// still count and puts `stillPasses` a hundred below zero, so the preview state does not carry on
// from before the throw.
void EndThrowPass(MWEngine& engine)
{
    engine.previewShown = 0;
    engine.stillCountFrozen = 1;
    engine.stillPasses = kStillAfterThrow;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Mode 9: the heal

void MWEngine::HoverHealMode(GameInput& record, const VCGeoPoint2D& point)
{
    // While planning, the wider type is asked first and the ordinary one second; otherwise the
    // first half is skipped and only type 10 counts. The patient found is not kept, since the
    // hover needs just a yes or no.
    const bool found = (record.planMode != 0 && PickPosseMember(point, kHealPlanType)) ||
                       PickPosseMember(point, kHealType);
    cursorId = found ? kCursorHeal : kCursorNoHeal;
}

void MWEngine::ExecuteHealMode(GameInput& record, const VCGeoPoint2D& point)
{
    if (parson == nullptr) return;
    const bool planning = record.planMode != 0;
    // Outside planning a double click only changes his pace. It returns before a patient is looked
    // up, so no second heal is built.
    if (IsDouble(record) && !planning) {
        parson->SwitchToRunning();
        return;
    }
    // Only a planning double click gets here as a double. It takes the patient remembered by the
    // earlier click, so a small movement between the two clicks cannot change who is treated.
    MWElement* found = IsDouble(record) ? doubleClickTarget : nullptr;
    if (found == nullptr) {
        found = FindTopmostTarget(point, FirstSelected(), planning ? kHealPlanType : kHealType);
        // The search can return an element that is no player character. It is dropped before being
        // remembered, so `doubleClickTarget` never receives one here.
        if (found != nullptr && !MWElementKind::IsPlayerCharacter(found->kind)) found = nullptr;
        doubleClickTarget = found;
    }
    // The cast of a null pointer gives null, so the test below covers both "nothing found" and
    // "found, but not a human actor".
    auto* patient = dynamic_cast<MWElementActorHuman*>(found);
    MWElementActorPC* actor = FirstSelected();
    if (patient == nullptr || actor == nullptr) {
        doubleClickTarget = nullptr;
        return;
    }
    // A patient without health is refused only for a live order; a plan may still name him.
    if (!planning && patient->health < 1) return;
    // Treating himself needs no walk, no patient's wait and no marker, so the single step is
    // handed over at once.
    if (!planning && patient == parson) {
        HandOverOrder(MWSequence::WithStep(TargetStep(MWStepCommand::kParsonTreat, actor, parson)),
                      parson);
        return;
    }
    auto* action = new MWSequence;
    auto* wait = new MWSequenceElement;
    // The wait belongs to the patient, not to the healer, and is appended before the treatment so
    // that it comes first in the sequence.
    wait->SetCodes(1, MWStepCommand::kWait, patient, kPatientWait, 0, MWActionCode::kFromCommand,
                   0);
    wait->AppendTo(*action);
    TargetStep(MWStepCommand::kParsonTreat, actor, patient)->AppendTo(*action);
    // A stunned patient gets up after the heal.
    if (patient->stunned != 0) CodeStep(2, MWStepCommand::kStandUp, patient)->AppendTo(*action);
    // The first selected member is the actor and `parson` the owner of the order; the two are set
    // separately. The finished action travels inside the order, so all steps must be appended
    // before ApproachAndMark is called.
    ApproachOrder order;
    order.actor = actor;
    order.owner = parson;
    order.target = patient;
    order.action = action;
    order.animation = kHealAnimation;
    order.forceFar = true;
    MWEngineShared::ApproachAndMark(*this, record, order, kMarkerHeal);
}

void MWEngine::CancelParsonMode(GameInput& record, const VCGeoPoint2D&)
{
    // While planning, a running sequence is left alone and only the mode ends.
    if (record.planMode == 0 && parson != nullptr) parson->CancelSequence(kCancelPriority);
    record.actionMode = 0;
    currentActionMode = 0;
}

// ---------------------------------------------------------------------------------------------
// Mode 10: the second firearm

void MWEngine::EnterSecondFirearmMode(GameInput& record, const VCGeoPoint2D&)
{
    // Nothing is taken up while planning, because PlanSecondFirearmShot puts the take-up step into
    // the plan itself.
    if (record.planMode != 0 || parson == nullptr) return;
    HandOverOrder(MWSequence::WithStep(CodeStep(1, MWStepCommand::kParsonTakeUpFirearm, parson)),
                  parson);
}

void MWEngine::LeaveSecondFirearmMode(GameInput& record, const VCGeoPoint2D&)
{
    // The mode is cleared before the test for `parson`, so it ends even when he is absent.
    record.actionMode = 0;
    currentActionMode = 0;
    if (parson == nullptr) return;
    sequenceManager.AddSequence(
        MWSequence::WithStep(CodeStep(1, MWStepCommand::kParsonPutAwayFirearm, parson)));
}

void MWEngine::HoverSecondFirearmMode(GameInput& record, const VCGeoPoint2D& point)
{
    if (parson == nullptr) return;
    // While planning, neither range nor sight is tested: the shot cursor shows everywhere and
    // `cursorDistance` keeps its value.
    if (record.planMode != 0) {
        cursorId = kCursorShot;
        MWEngineShared::HighlightPickedNpc(*this, point, kShotType);
        return;
    }
    MWElement* target = FindTopmostTarget(point, FirstSelected(), kShotType);
    const float range = parson->GetSecondFirearmRange();
    MWVector3D at;
    grid.PickScreenPoint(at, point, kPickAny);
    // ShootSecondFirearm makes the same choice between element and ground point before it fires.
    // Change both together, or the cursor will promise shots that are not given.
    const bool sees = target != nullptr ? parson->HasLineOfSightToElement(target, range)
                                        : parson->HasLineOfSightToPoint(at, range);
    cursorId = sees ? kCursorShot : kCursorNoShot;
    // A person he sees is highlighted once the pointer rests on it.
    if (sees && mouseCursor != nullptr && mouseCursor->IsCursorStill())
        MWEngineShared::HighlightPerson(target);
    const VCGeoVector2D v = point.VectorFrom(parson->GetPosition());
    // The straight distance from his position to the pointer: an offset of 30 and 40 gives 50.
    // Without sight the fixed 1000 is stored instead.
    record.cursorDistance = sees ? std::sqrt(v.x * v.x + v.y * v.y) : kNoCursorDistance;
}

bool MWEngine::PlanSecondFirearmShot(GameInput& record, MWElement* target,
                                     const VCGeoPoint2D& point)
{
    auto* plan = new MWSequence;
    // Taking up the firearm has index 1 and the shot index 2, so the plan does not depend on the
    // firearm being in his hand already.
    CodeStep(1, MWStepCommand::kParsonTakeUpFirearm, parson)->AppendTo(*plan);
    ShotStep(2, parson, target, point)->AppendTo(*plan);
    PlanMarker marker;
    marker.picture = kMarkerShot;
    marker.over = target;
    grid.PickScreenPoint(marker.point, point, kPickAny);
    // If the plan is refused, the function leaves before the marker, the lock and the mode change,
    // so the pass stays in planning.
    if (!parson->SetPlannedAction(plan)) return false;
    AddPlanMarker(parson, marker);
    ApplyPlanLock(record, parson);
    LeaveSecondFirearmMode(record, point);
    // Planning ends last, after ApplyPlanLock and LeaveSecondFirearmMode have received the record
    // with the flag still set.
    record.planMode = 0;
    return true;
}

void MWEngine::ShootSecondFirearm(GameInput& record, const VCGeoPoint2D& point)
{
    if (parson == nullptr) return;
    const bool planning = record.planMode != 0;
    // These two conditions hold back live shots only: a shot can be planned with no rounds left or
    // during firing action 55.
    if (!planning && (parson->secondFirearmRounds == 0 || parson->actionCode == kFiringAction))
        return;
    // A moving pointer aims at the ground under it, even over a person.
    const bool moving = mouseCursor != nullptr && !mouseCursor->IsCursorStill();
    MWElement* target =
        !planning && moving ? nullptr : FindTopmostTarget(point, FirstSelected(), kShotType);
    if (planning) {
        PlanSecondFirearmShot(record, target, point);
        return;
    }
    const float range = parson->GetSecondFirearmRange();
    MWVector3D at;
    grid.PickScreenPoint(at, point, kPickAny);
    const bool sees = target != nullptr ? parson->HasLineOfSightToElement(target, range)
                                        : parson->HasLineOfSightToPoint(at, range);
    // Without sight the click has no effect. The live shot is a single step, since entering the
    // mode outside planning has already ordered the firearm taken up.
    if (sees) sequenceManager.AddSingleStep(ShotStep(1, parson, target, point));
}

void MWEngine::PlanSecondFirearmWhileHeld(GameInput& record, const VCGeoPoint2D& point)
{
    if (parson == nullptr) return;
    MWElement* target = FindTopmostTarget(point, FirstSelected(), kShotType);
    if (target == nullptr) {
        heldTarget = nullptr;
        return;
    }
    // Repeated calls over the same element plan only once. The element is remembered before
    // planning, so a refused plan is not tried again until the pointer leaves it or reaches
    // another.
    if (target == heldTarget) return;
    heldTarget = target;
    if (!PlanSecondFirearmShot(record, target, point)) return;
    // Both flags are raised only after a plan was accepted; a refused one leaves the coming click
    // to work as usual.
    swallowNextClick = 1;
    holdCommitted = 1;
}

// ---------------------------------------------------------------------------------------------
// Mode 11: the personal object put down

void MWEngine::HoverParsonPlaceMode(GameInput&, const VCGeoPoint2D& point)
{
    const MWSector* sector = MWEngineShared::PickPointerSector(*this, point);
    const bool door = sector != nullptr && (sector->kindBits & MWSector::kKindDoor) != 0;
    // Ground without a sector and door sectors both refuse the object.
    cursorId = sector == nullptr || door ? kCursorNoPlace : kCursorPlace;
}

void MWEngine::ExecuteParsonPlaceMode(GameInput& record, const VCGeoPoint2D& point)
{
    if (parson == nullptr) return;
    if (MWEngineShared::RunOnDoubleClick(record, *parson)) return;
    PlaceOrder order;
    order.owner = parson;
    order.command = MWStepCommand::kParsonSetObjectDown;
    order.marker = kMarkerPlace;
    // The stopping distance is measured from animation 51 of his sprite, so it follows the
    // animation if that is changed.
    order.stoppingDistance = parson->sprite->DistanceToHotPoint(kPlaceAnimation);
    // A double click that RunOnDoubleClick did not use up arrives here and makes him run to the
    // place.
    order.style = IsDouble(record) ? kRunStyle : kWalkStyle;
    order.groundMark = true;
    PlaceAtPoint(record, point, order);
}

// ---------------------------------------------------------------------------------------------
// Modes 15 and 18: the throws

namespace {

// The aimed throw: the shared point throw with his flasks.
MWEngineShared::PointThrowMode ParsonThrow(MWParson* parson)
{
    MWEngineShared::PointThrowMode mode;
    mode.thrower = parson;
    // The limit goes in as a square and must be compared with a squared distance: a reach of 100
    // would be held as 10000.
    mode.rangeSquared = MWParson::kThrowLimit;
    mode.command = MWStepCommand::kParsonThrow;
    mode.marker = kMarkerThrow;
    mode.cursorReady = kCursorThrow;
    mode.cursorRefused = kCursorNoThrow;
    return mode;
}

} // namespace

void MWEngine::HoverParsonThrowMode(GameInput& record, const VCGeoPoint2D& point)
{
    MWEngineShared::HoverPointThrow(*this, record, point, ParsonThrow(parson));
}

void MWEngine::ExecuteParsonThrowMode(GameInput& record, const VCGeoPoint2D& point)
{
    MWEngineShared::ExecutePointThrow(*this, record, point, ParsonThrow(parson));
}

void MWEngine::HoverLevelVectorMode(GameInput& record, const VCGeoPoint2D&)
{
    // While planning, the cursor is set without calling UpdateThrowPreview. Otherwise the preview
    // decides, and on a no `cursorId` keeps its earlier value.
    if (record.planMode != 0 || UpdateThrowPreview(lastWorldPoint, lastWorldPoint))
        cursorId = kCursorDrift;
}

void MWEngine::ExecuteLevelVectorMode(GameInput& record, const VCGeoPoint2D&)
{
    if (parson == nullptr) return;
    auto* step = new MWSequenceElement;
    // The step's point carries the level's drift vector, not a place on the map. The pointer has
    // no influence on this throw, which is why its parameter is unnamed.
    step->SetPointAction(1, MWStepCommand::kParsonThrowAlongLevel, parson,
                         VCGeoPoint2D(levelVector.x, levelVector.y), MWActionCode::kFromCommand,
                         nullptr, 0.0f, 0, 0);
    if (record.planMode == 0) {
        HandOverOrder(MWSequence::WithStep(step), parson);
        EndThrowPass(*this);
        return;
    }
    // The planned throw hides the preview but leaves the still counters alone; only the live
    // branch resets those through EndThrowPass.
    parson->SetPlannedAction(MWSequence::WithStep(step));
    ApplyPlanLock(record, parson);
    EndPlanning(record, parson, false);
    previewShown = 0;
}
