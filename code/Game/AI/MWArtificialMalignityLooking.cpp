// The hostile behaviour while it looks about at a place (state 4): the look-around loop turns
// the NPC to the opposite of its last look while the look-around counter lasts, then the
// behaviour decides what comes next: a search, a closer look, an action or the routine.
#include "AI/MWArtificialMalignity.h"

#include "AI/MWArtificialMalignityElements.h"
#include "AI/MWStepCommands.h"

#include "AI/MWAIEvent.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "Elements/MWCharacterProfile.h"
#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "Posse/MWElementActorPC.h"
#include "World/MWConnection.h"
#include "World/MWEngine.h"
#include "World/MWSectorMotionArea.h"

#include <algorithm>
#include <cmath>

using malignity::AsActor;
using malignity::AsNPC;
using malignity::Chessboard;
using malignity::IsDyingElement;
using malignity::kAnimationOperate;
using malignity::kAnyDirection;
using malignity::PlaceOfElement;
using malignity::SpriteHas;

namespace {

constexpr int32_t kCommandCheck = 152;
constexpr int32_t kCommandRise = 151;
constexpr int32_t kCommandDrag = 163;
constexpr float kIsoFactor = 0.5735765f;
// The second suspicion word never passes this, and a draw below it plus this looks.
constexpr uint16_t kSuspicionFull = 8192;
constexpr uint16_t kLookBias = 2048;
// The view box's sideways factor.
constexpr float kViewBoxFactor = 0.57357645f;

// The unit vector of a 16-way direction, drawn isometrically as the sprites are.
VCGeoVector2D DirectionVector(uint16_t direction)
{
    const float angle = static_cast<float>(direction & 15) * 3.14159265f / 8.0f;
    return VCGeoVector2D(std::cos(angle), std::sin(angle) * kIsoFactor);
}

} // namespace

void MWArtificialMalignity::ReactWhileLooking(const MWAIEvent& event)
{
    switch (event.code) {
    case 5:
    case 8: LookingLoop(event.code); break;
    case 6: LookingActionEnded(); break;
    default: LookingOther(event); break;
    }
}

void MWArtificialMalignity::LookingLoop(int32_t code)
{
    if (investigationKind == 0) {
        LookingDecide(code);
        return;
    }
    --investigationKind;
    lookDirection = static_cast<uint8_t>((lookDirection - 8) & 15);
    uint32_t turnVision = 0;
    switch (behaviourCode) {
    case 78:
        investigationKind = 0;
        PostEvent(8);
        return;
    case 81: turnVision = 2; break;
    case 90: StepAlongSearchFacing(); return;
    case 91:
        if (searchFacing.x == 0.0f && searchFacing.y == 0.0f)
            SearchHere(300, 2, kAnyDirection);
        else
            SearchHere(300, 2, SearchFacingDirection());
        return;
    case 96: StepTowardsLook(); return;
    case 102:
        Vision(17);
        SearchHere(300, 4, kAnyDirection);
        return;
    case 109:
        if (IsDyingElement(gPosseItems[PosseItemHollis]))
            ResumeRoutine();
        else
            ArmTimer(20);
        return;
    case 116: LookAtRememberedPoint(); return;
    case 119: LookAroundInTurns(2, 120, 40); return;
    case 120: LookAroundInTurns(-4, 121, 40); return;
    case 121:
        LookBehind();
        FaceInterest(true);
        Vision(8);
        SetState(kStateLooking, 119);
        ArmTimer(60u + RandomReactionDelay(0, 20));
        return;
    default: break;
    }
    // The turn to the opposite look direction; an NPC already facing that way looks on at once.
    const bool facing = owner == nullptr || (owner->sprite->direction & 15) == lookDirection;
    if (!facing) {
        TurnTo(lookDirection, false);
        Vision(turnVision);
        ArmTimer(static_cast<uint32_t>(ShellRand() % 10 + 10));
    } else {
        PostEvent(8);
    }
}

// A short step roughly the way the search faces.
void MWArtificialMalignity::StepAlongSearchFacing()
{
    Vision(17);
    const int32_t direction = (SearchFacingDirection() + ShellRand() % 3 - 1) & 15;
    ArmTimer(static_cast<uint32_t>(ShellRand() % 10 + 10));
    if (owner == nullptr) return;
    const VCGeoVector2D step = DirectionVector(static_cast<uint16_t>(direction));
    MWLocation to = OwnPlace();
    to.x += step.x * 10.0f;
    to.y += step.y * 10.0f;
    GoTo(to, 84);
}

// A short step the way of the look.
void MWArtificialMalignity::StepTowardsLook()
{
    Vision(17);
    const VCGeoVector2D step = DirectionVector(lookDirection);
    MWLocation to = OwnPlace();
    to.x += step.x * 10.0f;
    to.y += step.y * 10.0f;
    GoTo(to, 21);
    ArmTimer(static_cast<uint32_t>(ShellRand() % 10 + 10));
}

// Now and then, the more often the more suspicious, a look at one of the remembered points
// not looked at last; the suspicion grows by its step.
void MWArtificialMalignity::LookAtRememberedPoint()
{
    const auto draw = static_cast<uint16_t>(ShellRand() & 0x1FFF);
    // Without a remembered point there is nothing to look at.
    if (draw < alertWords[1] + kLookBias && lookPointCount > 0 && owner != nullptr) {
        const VCGeoPoint2D point = lookPoints[ShellRand() % std::min<uint8_t>(lookPointCount, 3)];
        const auto direction = static_cast<uint8_t>(
            point.VectorFrom(owner->sprite->GetPosition()).GetDirection16(kIsoFactor) & 15);
        if (direction != lastLookDirection) {
            TurnTowards(point, false);
            MWLocation at = OwnPlace();
            at.x = point.x;
            at.y = point.y;
            owner->FaceEventPoint(at, false);
            lastLookDirection = direction;
        }
    }
    alertWords[1] =
        static_cast<uint16_t>(std::min<uint32_t>(alertWords[1] + lookStep, kSuspicionFull));
    ArmTimer(10);
}

// One turn of the look round: by the given steps of the 16 directions, then the next
// behaviour after a while.
void MWArtificialMalignity::LookAroundInTurns(int32_t turn, int32_t next, uint32_t ticks)
{
    if (owner != nullptr)
        TurnTo(static_cast<uint16_t>((owner->sprite->direction + turn) & 15), false);
    Vision(0);
    SetState(kStateLooking, next);
    ArmTimer(ticks + RandomReactionDelay(0, 20));
}

void MWArtificialMalignity::LookingDecide(int32_t code)
{
    switch (behaviourCode) {
    case 78: LookInNextDirection(); break;
    case 80: ManObjectOrGoOn(); break;
    case 83: SearchHere(300, 25, kAnyDirection); break;
    case 84: CheckFallenComrade(); break;
    case 87: TellUserOfObject(); break;
    case 94: FaceCheckedActor(); break;
    case 95:
        if (auto* npc = AsNPC(targetActor)) npc->Say(34, 0);
        ResumeRoutine();
        break;
    case 97: ApproachTargetIfBold(); break;
    case 99: CountPosseInView(); break;
    case 100: FaceWhoIsSeen(); break;
    case 101:
        if (code == 8) watchFlag = 1;
        break;
    case 103:
    case 104: LookForHeldElementOn(); break;
    case 105: GoToHeldElement(); break;
    case 108:
    case 115: SearchHere(200, 6, kAnyDirection); break;
    case 109: GoToHollisObject(); break;
    case 110: FollowWatchedAnimal(); break;
    case 111: WatchAnimalOn(); break;
    case 116: SearchForMissingComrade(); break;
    case 117: GoOnAfterWait(); break;
    case 118: LookAtInterestAgain(); break;
    default: ResumeRoutine(); break;
    }
}

// The next of the look directions, or the next seek point when none is left.
void MWArtificialMalignity::LookInNextDirection()
{
    if (lookDirections.IsEmpty()) {
        VisitNextSeekPoint();
        return;
    }
    const uint16_t direction = *lookDirections.GetAt(0);
    lookDirections.RemoveHead();
    TurnTo(direction, false);
    Vision(2);
    SetState(kStateLooking, 78);
    investigationKind = 0;
    ArmTimer(80);
}

// To the manned object when the NPC can man it, on to the place of interest after the animal, else the routine.
void MWArtificialMalignity::ManObjectOrGoOn()
{
    if (operatedObject != nullptr && SpriteHas(owner, kAnimationOperate)) {
        MWElement* object = operatedObject;
        FaceOn(object, true);
        Vision(8);
        SetState(kStateSearching, 55);
        threeElements[0] = object;
        MWLocation behind = PlaceOfElement(object);
        const VCGeoVector2D facing = object->GetReferencePoint();
        behind.x -= 15.0f * facing.x;
        behind.y -= 15.0f * facing.y;
        pointOfInterest = behind;
        GoTo(behind, 1);
    } else if (animalAct != 0) {
        Say(44, 0);
        searchFacing = VCGeoVector2D();
        lookedAtElement = nullptr;
        SetState(kStateSearching, 14);
        Vision(2);
        GoTo(pointOfInterest, TestDisposition(15, true) ? 1 : 0);
    } else {
        ResumeRoutine();
    }
}

// The comrade checked: dragged when lying, looked over when down, or a search after a body.
void MWArtificialMalignity::CheckFallenComrade()
{
    MWElementActor* toCheck = AsActor(watchedActor);
    auto* npc = AsNPC(toCheck);
    if (npc == nullptr) {
        ResumeRoutine();
        return;
    }
    if (npc->state != 0) {
        if (bodySeen == 0)
            ResumeRoutine();
        else
            SearchHere(300, 25, kAnyDirection);
    } else if (npc->sprite->posture == 6) {
        StepAt(kCommandDrag, npc);
        SetState(kStateLooking, 88);
    } else {
        StepAt(kCommandCheck, npc);
        SetState(kStateLooking, 86);
    }
}

// The user of the manned object is told of it; the NPC resumes.
void MWArtificialMalignity::TellUserOfObject()
{
    MWElementActor* toCheck = AsActor(watchedActor);
    if (auto* npc = AsNPC(toCheck)) {
        MWAIEvent told;
        told.code = 11;
        told.element = operatedObject;
        npc->HandleEvent(told);
    }
    operatedObject = nullptr;
    ResumeRoutine();
}

// Close to the checked actor: a word and a look; else after the target.
void MWArtificialMalignity::FaceCheckedActor()
{
    MWElementActor* toCheck = AsActor(watchedActor);
    if (toCheck == nullptr || owner == nullptr) {
        ResumeRoutine();
        return;
    }
    const VCGeoPoint2D at = toCheck->sprite->GetPosition();
    const VCGeoPoint2D here = owner->sprite->GetPosition();
    if (Chessboard(at, here) <= 40.0f) {
        Say(33, 0);
        FaceOn(toCheck, true);
        if (at.VectorFrom(here).SquaredLength() < 14400.0f) Vision(7);
        SetState(kStateLooking, 95);
        ArmTimer(50);
    } else {
        SetState(kStateSearching, 25);
        FaceOn(targetActor, false);
        Vision(8);
        SetAlertState(1, false);
        if (targetActor != nullptr) GoNear(PlaceOfElement(targetActor), 0, 0);
    }
}

// A bold NPC walks up to the target; another one waits on.
void MWArtificialMalignity::ApproachTargetIfBold()
{
    if (TestDisposition(2, true)) {
        FaceOn(targetActor, false);
        Vision(8);
        SetState(kStateSearching, 26);
        if (targetActor != nullptr) GoNear(PlaceOfElement(targetActor), 0, 0);
    } else {
        ArmTimer(230);
    }
}

// The posse members seen in front make the group; one of them, or the place, is faced.
void MWArtificialMalignity::CountPosseInView()
{
    CursorList<MWElementActor*>& group = groupLists[0];
    group.RemoveAll();
    MWEngine* engine = MWEngine::Instance();
    if (engine != nullptr && owner != nullptr) {
        const VCGeoVector2D facing = DirectionVector(owner->sprite->direction);
        const VCGeoPoint2D here = owner->sprite->GetPosition();
        const uint32_t count = engine->posseList.GetCount();
        for (uint32_t i = 0; i < count; ++i) {
            MWElementActor* member = AsActor(engine->GetPlayerCharacter(i));
            if (member == nullptr || member->IsDying()) continue;
            const VCGeoVector2D to = member->sprite->GetPosition().VectorFrom(here);
            // In front, within the view box's sideways spread.
            const float ahead = to.x * facing.x + to.y * facing.y;
            const float side = std::fabs(to.x * facing.y - to.y * facing.x);
            if (!(ahead > 0.0f) || side > ahead * kViewBoxFactor) continue;
            if (owner->CanSeeActor(member)) group.AddTail(member);
        }
    }
    SetState(kStateLooking, 100);
    if (group.GetCount() > 1) {
        SetAlertState(1, false);
        alertWords[1] = 0;
        FaceOn(*group.GetAt(ShellRand() % static_cast<int32_t>(group.GetCount())), true);
        Vision(11);
    } else {
        FaceInterest(true);
        Vision(8);
    }
    ArmTimer(6);
}

// The one group member, or the target while seen, is faced; else the routine.
void MWArtificialMalignity::FaceWhoIsSeen()
{
    CursorList<MWElementActor*>& group = groupLists[0];
    auto* target = AsActor(targetActor);
    if (group.GetCount() == 1) {
        FaceOn(*group.GetAt(0), false);
        Vision(8);
        SetState(kStateSearching, 26);
    } else if (target != nullptr && owner != nullptr && owner->CanSeeActor(target)) {
        FaceOn(target, true);
        Vision(8);
        SetState(kStateLooking, 97);
        ArmTimer(static_cast<uint32_t>((100 - BehaviourTrait(1)) * 2 + 30));
    } else {
        ResumeRoutine();
    }
}

// The held element forgotten: through the nearest door, on to the next in the attention list, or a wait.
void MWArtificialMalignity::LookForHeldElementOn()
{
    MWElement* held = threeElements[0];
    if (held != nullptr) ForgetActor(held);
    bool stayed = true;
    if (passageCounter > 0) {
        --passageCounter;
        // The passage towards the held element: the door nearest to the NPC.
        MWConnection* door = held != nullptr ? FindNearestDoor(nullptr) : nullptr;
        if (door != nullptr) {
            MWLocation passage;
            passage.x = door->pointA.x;
            passage.y = door->pointA.y;
            passage.area = door->sideA;
            passage.layer = door->layerA;
            SetState(kStateSearching, 30);
            Vision(1);
            GoNear(passage, 15, 0);
            stayed = false;
        } else if (behaviourCode == 104) {
            SearchHere(200, 6, kAnyDirection);
            stayed = false;
        } else {
            Say(16, 0);
        }
    } else {
        MWElement* next = attentionList.IsEmpty() ? nullptr : *attentionList.GetAt(0);
        if (next != nullptr) {
            threeElements[0] = next;
            Vision(0);
            SetState(kStateSearching, 33);
            GoNear(PlaceOfElement(next), 15, 0);
            stayed = false;
        } else if (behaviourCode == 104) {
            ResumeRoutine();
            stayed = false;
        } else {
            Say(16, 0);
        }
    }
    if (stayed && state == kStateLooking) {
        SetState(kStateLooking, 104);
        investigationKind = 4;
        Vision(0);
        ArmTimer(10);
    }
}

// A bold NPC goes to the held element; another one resumes.
void MWArtificialMalignity::GoToHeldElement()
{
    if (TestDisposition(3, true) && threeElements[0] != nullptr) {
        MWElement* held = threeElements[0];
        SetState(kStateSearching, 34);
        FaceOn(held, true);
        Vision(9);
        GoNear(PlaceOfElement(held), 15, 0);
    } else {
        ResumeRoutine();
    }
}

// To Hollis's object while Hollis lives; else the routine.
void MWArtificialMalignity::GoToHollisObject()
{
    if (IsDyingElement(gPosseItems[PosseItemHollis]) || threeElements[0] == nullptr) {
        ResumeRoutine();
    } else {
        SetState(kStateSearching, 52);
        investigationKind = 3;
        GoNear(PlaceOfElement(threeElements[0]), 10, 0);
    }
}

// A curious NPC follows the animal while it is seen; else it waits on.
void MWArtificialMalignity::FollowWatchedAnimal()
{
    MWElement* animal = PosseAnimal();
    uint16_t score = 0;
    if (animal != nullptr && KeepWatchingAnimal() && TestDisposition(7, true) && owner != nullptr &&
        owner->RateAnimalVisibility(animal, &score)) {
        SetState(kStateSearching, 56);
        FaceOn(animal, false);
        GoNear(PlaceOfElement(animal), 40, 128);
        ArmTimer(20);
    } else {
        investigationKind = 0;
        ArmTimer(20);
    }
}

// The animal watched on, stared at, or looked for.
void MWArtificialMalignity::WatchAnimalOn()
{
    MWElement* animal = PosseAnimal();
    uint16_t score = 0;
    if (animal == nullptr) {
        ResumeRoutine();
    } else if (owner != nullptr && owner->RateAnimalVisibility(animal, &score)) {
        if (KeepWatchingAnimal()) {
            investigationKind = 0;
            ArmTimer(20);
        } else {
            SetState(kStateLooking, 112);
            FaceOn(animal, true);
            Vision(11);
            PostEvent(6);
        }
    } else {
        FaceOn(animal, true);
        Vision(8);
        SetState(kStateLooking, 113);
        ArmTimer(200);
    }
}

// The waypoint's commands go on after a wait; else the routine.
void MWArtificialMalignity::GoOnAfterWait()
{
    if (waitPending != 0) {
        SetState(kStateRoutine, 133);
        Vision(0);
        ExecuteWaypointCommands(false);
    } else {
        ResumeRoutine();
    }
}

// Turned to the place of interest, the NPC looks about there.
void MWArtificialMalignity::LookAtInterestAgain()
{
    SetState(kStateLooking, 79);
    investigationKind = 0;
    TurnTowards(pointOfInterest, false);
    FaceInterest(false);
    Vision(9);
    ArmTimer(60);
}

void MWArtificialMalignity::LookingActionEnded()
{
    auto* toCheck = AsNPC(watchedActor);
    switch (behaviourCode) {
    case 86:
    case 87: {
        if (toCheck != nullptr) {
            MWAIEvent told;
            told.code = 15;
            toCheck->HandleEvent(told);
        }
        if (behaviourCode == 87) {
            investigationKind = 0;
            ArmTimer(30);
        } else if (bodySeen != 0) {
            SearchHere(300, 25, kAnyDirection);
        } else {
            ResumeRoutine();
        }
        break;
    }
    case 88:
        if (bodySeen == 0)
            ResumeRoutine();
        else
            SearchHere(300, 25, kAnyDirection);
        break;
    case 106:
        StepWith(kCommandRise, 0);
        if (breakCounter != kEndlessBreaks && breakCounter > 0) --breakCounter;
        if (owner != nullptr) owner->SetLookState(0, false);
        SetState(kStateLooking, 107);
        break;
    case 107:
        bloodAlcohol = static_cast<uint8_t>(std::min<uint32_t>(
            bloodAlcohol + static_cast<uint32_t>(static_cast<float>(BehaviourTrait(0)) * 0.2f),
            kMaxBloodAlcohol));
        Vision(1);
        ResumeRoutine();
        break;
    case 112: {
        MWElement* animal = PosseAnimal();
        uint16_t score = 0;
        const bool visible =
            animal != nullptr && owner != nullptr && owner->RateAnimalVisibility(animal, &score);
        if (animal != nullptr && rounds > 0 && (visible || animalWatched != 0)) {
            if (stepManager != nullptr && owner != nullptr) {
                auto* step = new MWSequenceElement;
                step->SetPointAction(1, MWStepCommand::kShoot, owner, animal->sprite->GetPosition(),
                                     185, nullptr, 0.0f, 0, 0);
                stepManager->AddSingleStep(step);
            }
            --rounds;
            if (rounds < 4)
                if (auto* fleeing = dynamic_cast<MWElementActorAnimal*>(animal))
                    fleeing->Flee(false);
        } else if (animal != nullptr) {
            FaceOn(animal, true);
            Vision(8);
            SetState(kStateLooking, 113);
            ArmTimer(200);
        } else {
            ResumeRoutine();
        }
        break;
    }
    default: ResumeRoutine(); break;
    }
}

void MWArtificialMalignity::LookingOther(const MWAIEvent& event)
{
    const int32_t b = behaviourCode;
    switch (event.code) {
    case 0:
        if ((b == 97 || b == 99 || b == 100) && event.element == targetActor) break;
        DispatchEvent(event);
        break;
    case 1:
        if (b >= 97 && b <= 100 && event.element == targetActor) break;
        DispatchEvent(event);
        break;
    case 2:
        if (event.element != nullptr) LookAfterForgotten(event.element);
        break;
    case 3:
        if (b == 80 && event.stimulusType == 4)
            ArmTimer(30);
        else
            DispatchEvent(event);
        break;
    case 4:
        if (b == 114) {
            SetState(kStateLooking, 91);
            ArmTimer(static_cast<uint32_t>(10 + ShellRand() % 10));
        }
        break;
    case 13:
        if (PosseAnimal() != nullptr) Glance(PlaceOfElement(PosseAnimal()), 20);
        break;
    case 20: ResumeRoutine(); break;
    case 23: InvestigateHollisObject(); break;
    case 24:
        if (event.element != nullptr && event.element == threeElements[0]) ResumeRoutine();
        break;
    case 25: ReactToAnimal(); break;
    case 26: GiveUp(); break;
    case 30:
        if (b == 82 || b == 92 || b == 93 || (b >= 103 && b <= 105) || b == 108 ||
            (b >= 110 && b <= 113) || b == 117 || b == 118)
            WatchAnimal();
        break;
    case 35:
        if (b >= 97 && b <= 101) break;
        if (b == 102)
            CloseOnTargetAfterAlarm();
        else
            DispatchEvent(event);
        break;
    case 36: ReactToFullAlarm(); break;
    default: DispatchEvent(event); break;
    }
}

// An element the NPC lost from sight while looking at it: it goes to look where it was, or
// gives up.
void MWArtificialMalignity::LookAfterForgotten(MWElement* source)
{
    const int32_t b = behaviourCode;
    if (b == 92 || b == 93) {
        pointOfInterest = GetElementLocation(source, true);
        searchFacing = source->GetReferencePoint();
        lookedAtElement = source;
        SetState(kStateSearching, 14);
        GoTo(pointOfInterest, 0);
        wentToLook = 1;
    } else if (b == 97) {
        if (TestDisposition(2, true)) {
            pointOfInterest = PlaceOfElement(source);
            SetState(kStateSearching, 27);
            GoTo(pointOfInterest, 0);
            wentToLook = 1;
        } else {
            ResumeRoutine();
        }
    } else if (b == 98) {
        ResumeRoutine();
    } else if (b == 101) {
        pointOfInterest = GetPlaceOf(source);
        searchFacing = source->GetReferencePoint();
        targetActor = source;
        lookedAtElement = source;
        FaceInterest(true);
        Vision(8);
        SetState(kStateSearching, 27);
        GoTo(pointOfInterest, 0);
    }
}

void MWArtificialMalignity::CloseOnTargetAfterAlarm()
{
    SetState(kStateSearching, 26);
    FaceOn(targetActor, false);
    if (targetActor != nullptr) GoNear(PlaceOfElement(targetActor), 0, 0);
}
