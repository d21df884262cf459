// Fenwu's action modes: the call at a point that the NPCs hear, the lumina dose and the peanut
// thrown at a point, and her companion sent to a target and called back.
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Common/MWCursorIds.h"
#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWSprite.h"
#include "Posse/GameInput.h"
#include "Posse/MWFenwu.h"
#include "UI/MWMinimap.h"
#include "World/MWEngine.h"
#include "World/MWEngineModeShares.h"

namespace {

constexpr int32_t kCallAtPoint = 134;
constexpr uint16_t kCursorFenwuCall = MWCursorIds::kAct;
constexpr uint16_t kCursorCompanionGoes = MWCursorIds::kCompanionGoes;
constexpr uint16_t kCursorCompanionCannot = MWCursorIds::kCompanionCannot;
constexpr int32_t kCallCompanion = 140;
constexpr int32_t kReceiveCompanion = 139;
// The companion's steps from this priority upward end when it is called back.
constexpr int32_t kCompanionCancelPriority = 8;
constexpr int32_t kLuminaThrow = 136;
constexpr int32_t kPeanutThrow = 137;
constexpr int32_t kSendCompanion = 138;
// The companion's action on a person, on anything else, and its reach towards a person.
constexpr int32_t kCompanionOnPerson = 148;
constexpr int32_t kCompanionOnThing = 147;
constexpr uint32_t kCompanionReach = 132;
constexpr uint16_t kCursorLumina = MWCursorIds::kLumina;
constexpr uint16_t kCursorNoLumina = MWCursorIds::kNoLumina;
constexpr uint16_t kCursorPeanut = MWCursorIds::kPeanut;
constexpr uint16_t kCursorNoPeanut = MWCursorIds::kNoPeanut;
constexpr uint16_t kMarkerLumina = 10;
constexpr uint16_t kMarkerPeanut = 40;
constexpr uint16_t kMarkerSending = 12;
// The same bit that the default mode reads as the left button held.
constexpr uint16_t kFenwuHeldButton = 0x40;
// The 3-D point a planned sending's marker stands at is picked on the ground.
constexpr uint32_t kFenwuGroundPick = 4;

// Describes either throw to the shared point-throw code. Hover and execute both build their
// description here, so the cursor shown and the order given use the same range and ground rule.
// fenwu is passed on untested and may be null.
MWEngineShared::PointThrowMode FenwuThrow(MWFenwu* fenwu, bool peanut)
{
    MWEngineShared::PointThrowMode thrown;
    thrown.thrower = fenwu;
    thrown.rangeSquared = peanut ? MWFenwu::kPeanutRangeSquared : MWFenwu::kLuminaRangeSquared;
    thrown.command = peanut ? kPeanutThrow : kLuminaThrow;
    thrown.marker = peanut ? kMarkerPeanut : kMarkerLumina;
    thrown.cursorReady = peanut ? kCursorPeanut : kCursorLumina;
    thrown.cursorRefused = peanut ? kCursorNoPeanut : kCursorNoLumina;
    // Peanuts must land where the companion can go; neither throw locks her plans.
    thrown.needsUsableSector = peanut;
    thrown.locksPlanner = false;
    return thrown;
}

// Returns a loose step: the caller must append it to a sequence or wrap it in one, which then
// holds it. The index is the step's place in that sequence.
MWSequenceElement* CompanionStep(uint16_t index, int32_t command, MWElement* actor,
                                 MWElement* target, int32_t style, float distance)
{
    auto* step = new MWSequenceElement;
    step->SetTargetAction(index, command, actor, target, style, distance);
    return step;
}

} // namespace

void MWEngine::HoverCallMode(GameInput&, const VCGeoPoint2D&) { cursorId = kCursorFenwuCall; }

void MWEngine::ExecuteCallMode(GameInput& record, const VCGeoPoint2D& point)
{
    // Without Fenwu no step is made, yet planning is still ended below.
    if (fenwu != nullptr) {
        auto* step = new MWSequenceElement;
        step->SetPointAction(1, kCallAtPoint, fenwu, point, MWActionCode::kFromCommand, nullptr,
                             0.0f, 0, 0);
        // The call needs no word of hers.
        if (record.planMode != 0) {
            // A planned call waits with her as a sequence of one step; an immediate one goes
            // straight to the manager.
            fenwu->SetPlannedAction(MWSequence::WithStep(step));
            ApplyPlanLock(record, fenwu);
        } else {
            sequenceManager.AddSingleStep(step);
        }
    }
    EndPlanning(record, nullptr, false);
}

void MWEngine::HoverFenwuThrowMode(GameInput& record, const VCGeoPoint2D& point)
{
    MWEngineShared::HoverPointThrow(*this, record, point, FenwuThrow(fenwu, false));
}

void MWEngine::ExecuteFenwuThrowMode(GameInput& record, const VCGeoPoint2D& point)
{
    MWEngineShared::ExecutePointThrow(*this, record, point, FenwuThrow(fenwu, false));
}

void MWEngine::HoverPeanutThrowMode(GameInput& record, const VCGeoPoint2D& point)
{
    MWEngineShared::HoverPointThrow(*this, record, point, FenwuThrow(fenwu, true));
}

void MWEngine::ExecutePeanutThrowMode(GameInput& record, const VCGeoPoint2D& point)
{
    MWEngineShared::ExecutePointThrow(*this, record, point, FenwuThrow(fenwu, true));
}

void MWEngine::HoverCompanionMode(GameInput&, const VCGeoPoint2D& point)
{
    // She can send only a companion that is with her, so no target is looked for otherwise.
    if (fenwu == nullptr || fenwu->companionPresent == 0) {
        cursorId = kCursorCompanionCannot;
        return;
    }
    const bool found = PickElementType12(point);
    // The minimap shows the pointer point while a target is under it.
    if (MWMinimap* minimap = MWMinimap::Instance()) minimap->orderFlag = found ? 1 : 0;
    cursorId = found ? kCursorCompanionGoes : kCursorCompanionCannot;
}

// Builds one sequence in three parts: Fenwu calls, the companion walks to her, she receives it.
// The default mode calls this too, when she is selected alone and her companion is out.
void MWEngine::RecallCompanion(GameInput& record, const VCGeoPoint2D&)
{
    MWElementActorAnimal* companion = fenwu != nullptr ? fenwu->companion : nullptr;
    // With no companion, or with it already at her side, there is nothing to call back, and the
    // mode simply ends.
    if (fenwu == nullptr || fenwu->companionPresent != 0 || companion == nullptr) {
        record.actionMode = 0;
        currentActionMode = 0;
        return;
    }
    companion->recalled = 1;
    // The companion's errand is ended before the way back is built, so that the two do not
    // compete.
    companion->CancelSequence(kCompanionCancelPriority);
    auto* sequence = new MWSequence;
    auto* call = new MWSequenceElement;
    call->SetTargetAction(1, kCallCompanion, fenwu, nullptr, MWActionCode::kFromCommand, 0.0f);
    call->AppendTo(*sequence);
    // The call took index 1, so the walk starts at 2. BuildGoTo gets the counter by address and
    // moves it on: if the walk uses 2 and 3, the receiving step becomes 4.
    uint16_t counter = 2;
    const VCGeoPoint2D attach = fenwu->GetAttachPoint();
    const VCGeoPoint2D& own = fenwu->sprite->groundPoint;
    // The companion stops as far from her as her attach point lies from her ground point: an
    // offset of (3, 4) gives a stop of 5.
    const float stop = VCGeoVector2D(attach.x - own.x, attach.y - own.y).Length();
    const bool route = sequence->BuildGoTo(
        &counter, companion, kWalkStyle, companion->GetPosition(), companion->sprite->motionArea,
        companion->sprite->GetLayer(), fenwu->GetPosition(), fenwu->sprite->motionArea,
        fenwu->sprite->GetLayer(), nullptr, stop, 0, 0);
    // She receives it only when a way was found; otherwise the sequence holds no more than the
    // call.
    if (route) {
        auto* receive = new MWSequenceElement;
        receive->SetTargetAction(counter, kReceiveCompanion, fenwu, nullptr,
                                 MWActionCode::kFromCommand, 0.0f);
        receive->AppendTo(*sequence);
    }
    // No word of hers when it comes; line 5 and the mode stays when it cannot.
    if (!HandOverOrder(sequence, route ? nullptr : fenwu, route)) return;
    // The mode is kept in both the record and the engine, and both must be cleared for it to end.
    record.actionMode = 0;
    currentActionMode = 0;
}

// Builds two sequences: the sending, in which Fenwu gives the word and the companion approaches,
// and the action it performs once there. They are either started now or stored with Fenwu as a
// plan.
void MWEngine::SendCompanionMode(GameInput& record, const VCGeoPoint2D& point)
{
    MWElementActorAnimal* companion = fenwu != nullptr ? fenwu->companion : nullptr;
    MWElement* target = nullptr;
    // The order of these tests matters: a companion that is not null proves that fenwu is not
    // null, so companionPresent can be read.
    if (companion == nullptr || fenwu->companionPresent == 0 ||
        !PickElementType12(point, &target) || target == nullptr) {
        // Forgets the target of an unfinished hold, so that it cannot count towards the next one.
        heldTarget = nullptr;
        return;
    }
    const bool planning = record.planMode != 0;
    // While the button is held, TrackHeldTarget decides when the order may go ahead; a call
    // without the held flag goes straight on.
    if ((record.mouseEvents & kFenwuHeldButton) != 0 && !TrackHeldTarget(target, planning, false))
        return;
    // A person is gone for from the reach of the companion's attack; anything else up to it.
    const bool person = dynamic_cast<MWElementActorHuman*>(target) != nullptr;
    const float stop = person ? companion->sprite->DistanceToHotPoint(kCompanionReach) : 0.0f;
    auto* sending = new MWSequence;
    auto* send = new MWSequenceElement;
    send->SetPointAction(1, kSendCompanion, fenwu, point, MWActionCode::kFromCommand, target, 0.0f,
                         0, 0);
    send->AppendTo(*sending);
    // Index 2 places the approach after Fenwu's own step.
    CompanionStep(2, MWStepCommand::kApproach, companion, target, kWalkStyle, stop)
        ->AppendTo(*sending);
    // The numbering starts again at 1 because this is a sequence of its own, not a continuation of
    // the sending.
    MWSequence* action =
        MWSequence::WithStep(CompanionStep(1, person ? kCompanionOnPerson : kCompanionOnThing,
                                           companion, target, MWActionCode::kFromCommand, 0.0f));
    if (!planning) {
        // Recorded before the sending is handed over, so the companion already has its action when
        // it sets off.
        companion->SetRecordedSequence(action);
        HandOverOrder(sending, fenwu);
        return;
    }
    // Both parts are stored with Fenwu, the companion's action as the joint one, and nothing
    // starts yet.
    fenwu->SetPlannedJointAction(action);
    fenwu->SetPlannedAction(sending);
    PlanMarker marker;
    marker.picture = kMarkerSending;
    if (person) {
        // Over a person the marker is tied to the element itself; for anything else it stands at a
        // fixed ground point, drawn on the target's layer.
        marker.over = target;
    } else {
        grid.PickScreenPoint(marker.point, point, kFenwuGroundPick);
        marker.layer = target->sprite->GetLayer();
    }
    AddPlanMarker(fenwu, marker);
    // The lock is applied once the plan and its marker are in place, and only then is planning
    // ended.
    ApplyPlanLock(record, fenwu);
    EndPlanning(record, nullptr, false);
}
