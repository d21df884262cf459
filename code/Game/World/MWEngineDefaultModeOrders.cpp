// The default mode's orders: the click (act on an element, select a character, walk the
// selection there), the double click (the same at a run), the cancel (stop, put down, deselect),
// the click with nobody selected and the two selection rectangles.
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementTarget.h"
#include "Elements/MWSprite.h"
#include "Posse/GameInput.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "VCLIBNG/Geometry/VCGeoSegment2D.h"
#include "World/MWEngine.h"
#include "World/MWEngineShared.h"

#include <cstdint>

namespace {

// Action types: the element's default action, a selectable character.
constexpr int kDefaultActionType = 2;
constexpr int kSelectType = 8;
constexpr uint16_t kLineSelected = 0;
constexpr uint16_t kLineOrdered = 1;
constexpr uint8_t kNoVariant = 255;

constexpr uint32_t kMoveWalk = 3;
constexpr uint32_t kMoveRun = 5;
// Hollis's walk while he lays a gunpowder trail.
constexpr uint32_t kMoveLayingTrail = 64;

constexpr int32_t kCancelPriority = 8;
// Postures of a member at rest that a cancel puts down or leaves: carrying a person, carrying
// an object, working a gun.
constexpr int32_t kPostureCarryingPerson = 11;
constexpr int32_t kPostureCarryingObject = 12;
constexpr int32_t kPostureAtGun = 13;
// Fenwu in this action code calls her companion back on a cancel.
constexpr int32_t kCompanionSentAction = 1;

// Mouse flags of the drags, and how far a drag must go to be a rectangle.
constexpr uint16_t kLeftHeld = 0x40;
constexpr uint16_t kRightHeld = 0x80;
constexpr float kDragThreshold = 40.0f;
constexpr uint16_t kLeftBoxColour = 1847;
constexpr uint16_t kRightBoxColour = 883;

// The element's action for the member, with the command record when the element's kind takes
// one (it may plan the action or make the member run), else its plain action.
void PerformWithRecord(MWElement* element, GameInput& record, const VCGeoPoint2D& point,
                       MWElementActorPC* member)
{
    const uint32_t events = record.mouseEvents;
    if (auto* horse = dynamic_cast<MWElementActorHorse*>(element))
        horse->PerformAction(record, point, events, member);
    else if (auto* object = dynamic_cast<MWElementObject*>(element))
        object->PerformAction(record, point, events, member);
    else if (auto* npc = dynamic_cast<MWElementActorNPC*>(element))
        npc->PerformAction(record, point, events, member);
    else if (auto* target = dynamic_cast<MWElementTarget*>(element))
        target->PerformAction(record, point, events, member);
    else if (auto* mobile = dynamic_cast<MWElementMobile*>(element))
        mobile->PerformAction(record, point, events, member);
    else if (auto* character = dynamic_cast<MWElementActorPC*>(element))
        character->PerformAction(record, point, events, member);
    else
        element->PerformAction(0, point, events, member);
}

// The topmost posse member that answers to selection at the point. A click inside the frame of
// a selected member whose picture the test misses (a gap between the legs) still means him:
// a click on a member never walks him to his own place.
MWElementActorPC* SelectableAt(MWEngine& engine, const VCGeoPoint2D& point)
{
    for (size_t i = engine.elementList.size(); i-- > 0;) {
        auto* member = dynamic_cast<MWElementActorPC*>(engine.elementList[i]);
        if (member != nullptr && member->CanPerformAction(point, nullptr, kSelectType))
            return member;
    }
    for (size_t i = engine.elementList.size(); i-- > 0;) {
        auto* member = dynamic_cast<MWElementActorPC*>(engine.elementList[i]);
        if (member == nullptr || member->active == 0 || member->sprite == nullptr ||
            engine.selection.IndexOf(member, true) < 0)
            continue;
        const VCGeoBoundingBox2D& box = member->sprite->GetBoundingBox();
        if (point.x >= box.min.x && point.x <= box.max.x && point.y >= box.min.y &&
            point.y <= box.max.y)
            return member;
    }
    return nullptr;
}

// The clicked member joins the selection at its head, once, and answers; without the modifier
// it becomes the only one.
void JoinSelection(MWEngine& engine, const GameInput& record, MWElementActorPC* member)
{
    if (record.modifierHeld == 0) {
        engine.ApplyActionModeToSelection();
        engine.selection.RemoveAll();
    }
    if (engine.selection.IndexOf(member, true) < 0) engine.selection.AddHead(member);
    member->SayVoiceLine(kLineSelected, 0, kNoVariant);
}

// The default click's selection: one member brings back its own last mode; a group keeps the
// shooting stance in step.
void SelectClicked(MWEngine& engine, const GameInput& record, MWElementActorPC* member)
{
    JoinSelection(engine, record, member);
    if (engine.selection.GetCount() == 1) {
        engine.boxSelectedGroup = 0;
        engine.currentActionMode = member->rememberedActionMode;
    } else {
        engine.boxSelectedGroup = 1;
        engine.SyncShootingMode();
    }
}

// The walk of a click or a planned run: to the entrance's inner point when the hover found one,
// else to the point when its ground may be walked to.
void WalkSelection(MWEngine& engine, GameInput& record, const VCGeoPoint2D& point,
                   uint32_t moveCode)
{
    if (engine.selection.IsEmpty()) return;
    if (engine.pointerEntrance != nullptr)
        engine.MoveSelectionTo(record, engine.pointerEntryPoint, moveCode);
    else if (engine.walkTargetValid != 0 && engine.pickedSector >= 0)
        engine.MoveSelectionTo(record, point, moveCode);
}

// Hollis alone with gunpowder: a walk that lays the trail on, or the order to light a dot.
// True when the click was his.
bool HollisPowderClick(MWEngine& engine, GameInput& record, const VCGeoPoint2D& point, bool speak)
{
    MWHollis* hollis = MWEngineShared::HollisAlone(engine);
    if (hollis == nullptr) return false;
    if (hollis->layingPowder != 0) {
        if (engine.pickedSector < 0) return false;
        engine.MoveSelectionTo(record, point, kMoveLayingTrail);
        if (speak) hollis->SayVoiceLine(kLineOrdered, 0, kNoVariant);
        return true;
    }
    return engine.powderMarks.OrderIgnition(record, point, record.mouseEvents, hollis);
}

// A member's cancel: true when it did something.
bool CancelMember(MWEngine& engine, MWElementActorPC& member)
{
    auto* horse = dynamic_cast<MWElementActorHorse*>(member.horse);
    const bool moving = member.HasDestination() || (horse != nullptr && horse->HasDestination());
    if (moving) {
        member.CancelSequence(kCancelPriority);
        if (horse != nullptr) {
            horse->CancelSequence(kCancelPriority);
            horse->ReserveFor(nullptr);
        }
        return true;
    }
    if (horse != nullptr) {
        if (!horse->IsBusy()) return false;
        horse->ReserveFor(nullptr);
        return true;
    }
    int32_t command = 0;
    switch (member.sprite->posture) {
    case kPostureCarryingPerson: command = MWStepCommand::kPutBodyDown; break;
    case kPostureCarryingObject: command = MWStepCommand::kBrannockPutCarriedDown; break;
    case kPostureAtGun:
        if (member.kind == MWElementKind::kOlmedo) command = MWStepCommand::kLeaveMannedObject;
        break;
    default: break;
    }
    if (command == 0) return false;
    auto* step = new MWSequenceElement;
    step->SetCodes(1, command, &member, 0, 0, MWActionCode::kFromCommand, 0);
    engine.sequenceManager.AddSingleStep(step);
    return true;
}

// One engine.selection rectangle: started with the button down, shown once it is longer than the
// threshold, handed to the box engine.selection when the button comes up. True when a box was released.
bool TrackSelectionDrag(MWEngine& engine, GameInput& record, const VCGeoPoint2D& point, bool left)
{
    uint8_t& started = left ? engine.leftDragStarted : engine.rightDragStarted;
    const bool down = (record.mouseEvents & (left ? kLeftHeld : kRightHeld)) != 0;
    if (down && started == 0) {
        engine.dragStart = point;
        started = 1;
        return false;
    }
    if (started == 0) return false;
    const bool longEnough = point.VectorFrom(engine.dragStart).Length() > kDragThreshold;
    if (down) {
        if (!longEnough) return false;
        const VCGeoPoint2D from =
            PointTimesScalar(engine.dragStart.Minus(engine.cameraPosition), engine.zoom);
        const VCGeoPoint2D to = PointTimesScalar(point.Minus(engine.cameraPosition), engine.zoom);
        engine.SetMarkedBox(from, to, left ? kLeftBoxColour : kRightBoxColour);
        if (left && record.modifierHeld == 0) {
            engine.ApplyActionModeToSelection();
            engine.selection.RemoveAll();
        }
        return false;
    }
    started = 0;
    if (!longEnough) return false;
    const VCGeoBoundingBox2D box(VCGeoSegment2D(engine.dragStart, point));
    if (left) {
        record.planMode = 0;
        record.defaultModeHeld = 0;
        engine.AddMembersInBox(record, box);
    } else {
        engine.RemoveMembersInBox(record, box);
    }
    return true;
}

} // namespace

void MWEngine::ClickDefaultMode(GameInput& record, const VCGeoPoint2D& point)
{
    if (freeClickAllowed == 0) return;
    if (HollisPowderClick(*this, record, point, true)) return;

    MWElementActorPC* first = FirstSelected();
    if (first != nullptr) {
        for (size_t i = elementList.size(); i-- > 0;) {
            MWElement* element = elementList[i];
            if (element == nullptr || !element->CanPerformAction(point, first, kDefaultActionType))
                continue;
            // A horse carries one rider: it takes an order only from a member alone.
            if (dynamic_cast<MWElementActorHorse*>(element) != nullptr && selection.GetCount() != 1)
                continue;
            record.actionMode = 0;
            savedActionMode = 0;
            for (uint32_t m = 0; m < selection.GetCount(); ++m)
                PerformWithRecord(element, record, point, *selection.GetAt(int32_t(m)));
            return;
        }
    }
    if (MWElementActorPC* member = SelectableAt(*this, point)) {
        record.planMode = 0;
        SelectClicked(*this, record, member);
        return;
    }
    WalkSelection(*this, record, point, kMoveWalk);
}

void MWEngine::DoubleClickDefaultMode(GameInput& record, const VCGeoPoint2D& point)
{
    if (HollisPowderClick(*this, record, point, false)) return;
    MWElementActorPC* first = FirstSelected();
    bool acted = false;
    // Every element that answers, in list order; an action may add elements to the list.
    for (size_t i = 0; first != nullptr && i < elementList.size(); ++i) {
        MWElement* element = elementList[i];
        if (element == nullptr || !element->CanPerformAction(point, first, kDefaultActionType))
            continue;
        PerformWithRecord(element, record, point, first);
        acted = true;
    }
    if (acted) return;
    if (record.planMode != 0) {
        WalkSelection(*this, record, point, kMoveRun);
        return;
    }
    if (walkTargetValid == 0 || pickedSector < 0) return;
    for (uint32_t i = 0; i < selection.GetCount(); ++i)
        (*selection.GetAt(int32_t(i)))->SwitchToRunning();
}

void MWEngine::CancelDefaultMode(GameInput& record, const VCGeoPoint2D& point)
{
    if (record.planMode != 0) {
        record.planMode = 0;
        for (uint32_t i = 0; i < selection.GetCount(); ++i)
            ApplyPlanLock(record, *selection.GetAt(int32_t(i)));
        return;
    }
    if (MWHollis* hollis = MWEngineShared::HollisAlone(*this);
        hollis != nullptr && hollis->layingPowder != 0) {
        hollis->CancelSequence(kCancelPriority);
        hollis->layingPowder = 0;
        // He turns about, away from the trail he laid.
        const auto about = static_cast<uint16_t>((hollis->sprite->direction + 8) % 16);
        hollis->sprite->direction = about;
        hollis->sprite->targetDirection = about;
        return;
    }
    MWElementActorPC* first = FirstSelected();
    if (selection.GetCount() == 1 && first != nullptr && first->kind == MWElementKind::kFenwu &&
        first->GetActionCode() == kCompanionSentAction) {
        RecallCompanion(record, point);
        return;
    }
    bool acted = false;
    for (uint32_t i = 0; i < selection.GetCount(); ++i)
        if (CancelMember(*this, **selection.GetAt(int32_t(i)))) acted = true;
    if (acted) return;
    ApplyActionModeToSelection();
    selection.RemoveAll();
}

void MWEngine::ClickToSelect(GameInput& record, const VCGeoPoint2D& point)
{
    // Joins and answers; the member's own mode comes back only with the default click.
    if (MWElementActorPC* member = SelectableAt(*this, point)) JoinSelection(*this, record, member);
}

bool MWEngine::TrackLeftDrag(GameInput& record, const VCGeoPoint2D& point)
{
    return TrackSelectionDrag(*this, record, point, true);
}

bool MWEngine::TrackRightDrag(GameInput& record, const VCGeoPoint2D& point)
{
    return TrackSelectionDrag(*this, record, point, false);
}
