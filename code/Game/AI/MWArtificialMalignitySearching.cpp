// The hostile behaviour while it goes to look (state 3): a timer behaviour waits, a walk
// follows, and its arrival (or failure) leads to a look-around, an action or a search around
// the place. Also the small phrases that state 3 and state 4 share.
#include "AI/MWArtificialMalignity.h"

#include "AI/MWArtificialMalignityElements.h"
#include "AI/MWStepCommands.h"

#include "AI/MWAIEvent.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWWaypoint.h"
#include "Common/GameSettings.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "Posse/MWPowderMark.h"
#include "World/MWEngine.h"
#include "World/MWRallyPoint.h"
#include "World/MWSeekPoint.h"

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

// State entered with behaviour 208 once DecideOnComradesPlace has found a rally point; from then
// on the handlers of state 3 no longer apply.
constexpr int32_t kPositioned = 6;
// State entered with behaviour 179 to shoot and 182 to man an object.
constexpr int32_t kCombat = 10;
// The step commands: look about, kneel at a body, check a body, mount, at an element.
constexpr int32_t kCommandLookAbout = 153;
constexpr int32_t kCommandCheck = 152;
constexpr int32_t kCommandMount = 51;
constexpr int32_t kCommandAtBody = 66;
constexpr int32_t kCommandPowderDot = 161;
// The animation of dying, and of operating a gun.
constexpr int32_t kAnimationDying = 14;
// Event handlings nested deeper than this only arm the timer instead of walking again.
constexpr uint8_t kWalkNesting = 10;
// The behaviour option of the game settings' first group.
constexpr size_t kBehaviourOption = 1;
// The isometric factor of 16-way directions.
constexpr float kIsoFactor = 0.5735765f;
// The breaks a body looked at adds to those due.
constexpr uint32_t kBreaksForABody = 8;

// The behaviour code of an NPC; -1 for anything else.
int32_t BehaviourOf(MWElement* element)
{
    // Anything that is not an NPC yields -1, so callers can compare the result with a behaviour
    // code without testing for null first.
    const MWElementActorNPC* npc = AsNPC(element);
    return npc != nullptr ? npc->behaviourCode : -1;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Phrases both states share.

void MWArtificialMalignity::ArmTimer(uint32_t ticks)
{
    // The clamp comes before the narrowing cast. A wait of 0 becomes 1 tick, so ArmTimer(0) still
    // leads to a timer event, and 70000 becomes 65535 instead of wrapping round to 4464.
    StartReactionTimer(static_cast<uint16_t>(std::clamp<uint32_t>(ticks, 1, 0xFFFF)));
}

void MWArtificialMalignity::Vision(uint32_t mode)
{
    if (owner != nullptr) owner->SetVisionMode(mode);
}

void MWArtificialMalignity::StepWith(int32_t command, uint16_t parameter)
{
    // Both guards stand before the allocation, so no step is created when there is no manager to
    // take it.
    if (stepManager == nullptr || owner == nullptr) return;
    auto* step = new MWSequenceElement;
    step->SetCodes(1, command, owner, parameter, 0, 185, 0);
    stepManager->AddSingleStep(step);
}

void MWArtificialMalignity::StepAt(int32_t command, MWElement* target)
{
    if (stepManager == nullptr || owner == nullptr) return;
    auto* step = new MWSequenceElement;
    step->SetTargetParams3(1, command, owner, target, 0, 0, 0);
    stepManager->AddSingleStep(step);
}

MWLocation MWArtificialMalignity::OwnPlace() const
{
    // Without an owner or sprite the default location is returned, so callers get a place in every
    // case and no sign of failure.
    MWLocation place;
    if (owner == nullptr || owner->sprite == nullptr) return place;
    owner->sprite->GetLocation(place);
    return place;
}

void MWArtificialMalignity::SearchHere(uint16_t radius, uint16_t flags, uint16_t direction)
{
    // The search is centred on where the NPC stands now, not on pointOfInterest. The walk to the
    // place therefore has to be over before this is called.
    StartSearch(OwnPlace(), radius, flags, direction);
}

void MWArtificialMalignity::FaceInterest(bool turn)
{
    // This reads pointOfInterest at the moment of the call, so a method that changes the place
    // must store it first, as ForgetPosseMember does.
    if (owner != nullptr) owner->FaceEventPoint(pointOfInterest, turn);
}

void MWArtificialMalignity::FaceOn(MWElement* element, bool turn)
{
    // A null element is simply ignored. Callers rely on this when they pass targetActor, the held
    // element or PosseAnimal() unchecked.
    if (owner != nullptr && element != nullptr) owner->FaceActor(element, turn);
}

void MWArtificialMalignity::GoNear(const MWLocation& place, uint16_t distance, uint16_t flags)
{
    // The distance comes before the flags, while GoTo takes the flags straight after the place.
    // Keep this in mind when changing one call into the other.
    GoToLocation(place, distance, flags);
}

// Walks a stretch of the given length along the line to the place, not all the way. From (0, 0)
// towards (300, 400) with distance 200 the length is 500, the scale 0.4 and the goal (120, 160).
void MWArtificialMalignity::GoTowardsPlace(const MWLocation& place, int16_t distance)
{
    if (owner == nullptr) return;
    const VCGeoPoint2D here = owner->sprite->GetPosition();
    const VCGeoVector2D towards = place.GetPoint().VectorFrom(here);
    const float length = towards.Length();
    // Within 19 units the walk counts as done and movementDone is set instead. This also keeps the
    // division below away from a zero length, and the negated test catches a length that is not a
    // number.
    if (!(length > 19.0f)) {
        movementDone = 1;
        return;
    }
    const float scale = static_cast<float>(distance) / length;
    // The copy keeps whatever else the location of the destination holds; just x and y are
    // replaced by the intermediate point.
    MWLocation step = place;
    step.x = here.x + towards.x * scale;
    step.y = here.y + towards.y * scale;
    GoTo(step, 0);
}

uint16_t MWArtificialMalignity::SearchFacingDirection() const
{
    // The mask keeps the result within 0 to 15. A zero vector has no direction, so the callers
    // test searchFacing for zero before they come here.
    return static_cast<uint16_t>(searchFacing.GetDirection16(kIsoFactor) & 15);
}

void MWArtificialMalignity::PruneAttention()
{
    // Runs from the back so that RemoveAt does not shift entries still to be visited. The signed
    // index matters too: an empty list starts at -1 and the loop is skipped.
    for (int32_t i = static_cast<int32_t>(attentionList.GetCount()) - 1; i >= 0; --i) {
        MWElement* element = *attentionList.GetAt(i);
        if (element == nullptr || element->active == 0) attentionList.RemoveAt(i);
    }
}

void MWArtificialMalignity::TrimAttention(float distance)
{
    if (owner == nullptr) return;
    const VCGeoPoint2D here = owner->sprite->GetPosition();
    for (int32_t i = static_cast<int32_t>(attentionList.GetCount()) - 1; i >= 0; --i) {
        MWElement* element = *attentionList.GetAt(i);
        // The comparison is strict, so an element exactly at the given distance stays.
        // LookAtHeldElement and WeighUpHeldElement pass the distance of the held element itself,
        // which therefore survives its own trim.
        if (element == nullptr || element->sprite == nullptr ||
            Chessboard(element->sprite->GetPosition(), here) > distance)
            attentionList.RemoveAt(i);
    }
}

// The global slot is read afresh on each call and may be null, so callers test the result or hand
// it to FaceOn, which does.
MWElement* MWArtificialMalignity::PosseAnimal() const { return gPosseItems[PosseItemFenwusAnimal]; }

MWLocation MWArtificialMalignity::GetRoutinePlace(MWElementActorNPC* comrade, int32_t& value,
                                                  int32_t& question)
{
    // Both outputs are reset before the early return, so a null comrade leaves 0 in them and a
    // default place as the result. DecideOnComradesPlace later uses the question as a disposition
    // number.
    value = 0;
    question = 0;
    MWLocation place;
    if (comrade == nullptr) return place;
    const MWHikingGuide::Way* way = comrade->patrolWalker.GetWay();
    // The index is checked against the size of the way before it is used; a comrade without a
    // path, or with a walker past its end, is looked for at its post.
    if (comrade->hasPatrolPath != 0 && way != nullptr &&
        comrade->patrolWalker.current < way->size())
        return (*way)[comrade->patrolWalker.current]->GetPlace();
    return comrade->postLocation;
}

void MWArtificialMalignity::RebuildGroupAround()
{
    CursorList<MWElementActor*>& group = groupLists[0];
    // The list is emptied and the target put at its head before the engine is asked for, so
    // without an engine the group consists of the target alone.
    group.RemoveAll();
    if (MWElementActor* target = AsActor(targetActor)) group.AddTail(target);
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr || owner == nullptr) return;
    const VCGeoPoint2D here = owner->sprite->GetPosition();
    // gAlertTimeBase serves as a distance limit in this method, measured with Chessboard.
    const auto half = static_cast<float>(gAlertTimeBase);
    // A copy: seeing may change the engine's list.
    const std::vector<MWElementActorNPC*> npcs = engine->npcList;
    for (MWElementActorNPC* npc : npcs) {
        if (npc == nullptr || npc == owner || npc->IsDying() || npc->state == 0) continue;
        // Range is tested before sight, so CanSeeActor is asked just for NPCs that are near
        // enough, alive and not in state 0.
        if (Chessboard(npc->sprite->GetPosition(), here) > half) continue;
        if (owner->CanSeeActor(npc)) group.AddTail(npc);
    }
}

// ---------------------------------------------------------------------------------------------
// State 3.

void MWArtificialMalignity::ReactWhileSearching(const MWAIEvent& event)
{
    // The event says what happened and behaviourCode says what it means, so the handlers below
    // switch on the behaviour in turn. Code 4 is an arrival, 5 a failed walk, 6 the end of an
    // action and 8 the timer. Methods also post 4 or 8 themselves to take the matching branch
    // without a real walk or wait.
    switch (event.code) {
    case 4:
        // An awaited comrade reports in with its own arrival.
        if (event.element != nullptr && event.element != owner) {
            // Another actor's arrival concerns the search party and leaves this NPC's own walk
            // alone, hence the return before SearchingMoveEnded.
            RegroupSearchParty(event.element, true);
            return;
        }
        SearchingMoveEnded();
        break;
    case 5: SearchingMoveFailed(); break;
    case 6: SearchingActionEnded(); break;
    case 8: SearchingTimer(); break;
    default: SearchingOther(event); break;
    }
}

// The behaviour set when the walk began picks what follows it. For example the timer turns 13 into
// 12 and starts the walk, and the arrival in 12 then moves to state 4 with behaviour 89.
// Behaviours without a case stay as they are.
void MWArtificialMalignity::SearchingMoveEnded()
{
    switch (behaviourCode) {
    case 9: ArrivedAtActorToCheck(); break;
    case 10:
        SetState(kStateLooking, 85);
        StepWith(kCommandLookAbout, 50);
        investigationKind = 0;
        Vision(7);
        ArmTimer(30);
        break;
    case 12:
        SetState(kStateLooking, 89);
        investigationKind = 0;
        FaceInterest(true);
        Vision(9);
        ArmTimer(60);
        break;
    case 14: LookAlongSearchFacing(91, 10); break;
    case 15:
        // The chase renews itself on each arrival, and a stretch that ends at once would call back
        // in here ever deeper. Above a depth of 10 the timer takes over: after 10 ticks its own
        // case 15 starts the next stretch.
        if (gNestingDepth > kWalkNesting)
            ArmTimer(10);
        else if (targetActor != nullptr)
            GoTowardsPlace(PlaceOfElement(targetActor), 200);
        break;
    // Behaviours 16, 17 and 18 are the walks begun by timers 19, 20 and 21. They differ in how
    // wide the NPC searches after arriving: 300, 100 and 150.
    case 16: SearchHere(300, 2, kAnyDirection); break;
    case 17:
        Vision(0);
        SearchHere(100, 6, kAnyDirection);
        break;
    case 18: SearchHere(150, 6, kAnyDirection); break;
    case 23:
        SetState(kStateLooking, 92);
        StepWith(kCommandLookAbout, 50);
        investigationKind = 0;
        Vision(7);
        break;
    case 25:
        SetState(kStateLooking, 94);
        investigationKind = 0;
        FaceOn(targetActor, true);
        Vision(8);
        ArmTimer(50);
        break;
    case 26: ArrivedNearTarget(); break;
    case 27: LookAlongSearchFacing(102, 100); break;
    case 29:
        Say(15, 0);
        LookAtHeldElement();
        break;
    case 30:
    case 33: LookAtHeldElement(); break;
    case 32: ArrivedAtOptionPlace(); break;
    case 34: ArrivedAtBody(); break;
    case 36: CallComradeToRegroup(); break;
    case 44: StartGroupRoute(); break;
    case 46: WalkRouteOn(); break;
    case 47: TurnToInterestAtOnce(); break;
    case 49: SearchHere(300, 0, SearchFacingOrAny()); break;
    case 51:
        FaceInterest(true);
        investigationKind = 10;
        SetState(kStateLooking, 109);
        ArmTimer(20);
        break;
    case 52:
    case 64: ResumeRoutine(); break;
    case 54: ShootAtHollis(); break;
    case 55: ArrivedAtMannedObject(); break;
    case 56: KeepOnWatchingAnimal(); break;
    case 62: TakeComradesPlace(); break;
    case 63:
        SetState(kStateSearching, 64);
        ArmTimer(20);
        break;
    case 65:
        Vision(0);
        SearchHere(300, 2, kAnyDirection);
        break;
    case 66:
        FaceInterest(true);
        Vision(7);
        investigationKind = 0;
        SetState(kStateLooking, 115);
        ArmTimer(30);
        break;
    case 68: MountOwnHorse(); break;
    case 69: WalkMissingComradesWay(); break;
    case 70: LookAroundAtSeekPoint(); break;
    case 72: CloseOnWatchedAnimal(); break;
    case 73:
        // The behaviour is set before the step is handed over, because SearchingActionEnded
        // recognises the finished step by 74 and then stamps the dot out.
        SetState(kStateSearching, 74);
        StepToPowderDot();
        break;
    case 76:
        // The behaviour stays 76 during this look about, so when the 60 ticks are over the timer
        // goes on to WalkToNewestDot.
        StepWith(kCommandLookAbout, 50);
        investigationKind = 0;
        Vision(7);
        ArmTimer(60);
        break;
    case 77: SearchHere(400, 2, kAnyDirection); break;
    default: break;
    }
}

// Turned along the search facing (when there is one), the NPC looks about there.
void MWArtificialMalignity::LookAlongSearchFacing(int32_t behaviour, uint32_t ticks)
{
    // A zero vector stands for no facing; the NPC then looks out in the direction it already has.
    if (searchFacing.x != 0.0f || searchFacing.y != 0.0f) TurnTo(SearchFacingDirection(), false);
    Vision(2);
    SetState(kStateLooking, behaviour);
    ArmTimer(ticks);
}

// The search facing's direction, or any without one.
uint16_t MWArtificialMalignity::SearchFacingOrAny() const
{
    // Both components have to be zero to count as no facing; (0, 5) still gives a direction.
    if (searchFacing.x == 0.0f && searchFacing.y == 0.0f) return kAnyDirection;
    return SearchFacingDirection();
}

// The actor to check: too far, it goes back on the list; a body or a passive one is looked at.
void MWArtificialMalignity::ArrivedAtActorToCheck()
{
    MWElementActor* toCheck = AsActor(watchedActor);
    if (toCheck == nullptr || toCheck->sprite == nullptr || owner == nullptr) {
        ResumeRoutine();
        return;
    }
    const VCGeoPoint2D at = toCheck->sprite->GetPosition();
    const VCGeoPoint2D here = owner->sprite->GetPosition();
    // Height counts as much as ground distance. An actor 20 units away on the ground but 80 above
    // gives max(20, 80) = 80, which is over 60, so it goes back on the list and the NPC searches
    // round its own place.
    const float dz = std::fabs(toCheck->sprite->worldPoint.z - owner->sprite->worldPoint.z);
    if (std::max(Chessboard(at, here), dz) > 60.0f) {
        actorsToCheck.AddTail(toCheck);
        SearchHere(300, 2, kAnyDirection);
        return;
    }
    if (toCheck->IsDying()) {
        // Phrase 6 is spoken while bodySeen is still 0; once the flag is set, further bodies are
        // looked at without it.
        if (bodySeen == 0) Say(6, 0);
        bodySeen = 1;
        endOfSearchPhrase = 0;
        SetState(kStateLooking, 83);
    } else if (BehaviourOf(toCheck) == kBehaviourPassive) {
        Say(32, 0);
        SetState(kStateLooking, 84);
    } else {
        // An actor that is neither dying nor passive needs no look. The return keeps it from the
        // look about below, which the other two cases share.
        ResumeRoutine();
        return;
    }
    StepWith(kCommandLookAbout, 60);
    investigationKind = 0;
    Vision(7);
    ArmTimer(30);
}

// Walking to the target: close by, the NPC looks at it; otherwise it goes nearer.
void MWArtificialMalignity::ArrivedNearTarget()
{
    if (targetActor == nullptr || owner == nullptr) {
        ResumeRoutine();
        return;
    }
    const MWLocation at = PlaceOfElement(targetActor);
    // The target may have moved during the walk, so the distance is measured again. At 30 or more
    // the NPC walks on with behaviour 26 unchanged, and the next arrival ends up in this method
    // once more.
    const float distance = at.GetPoint().VectorFrom(owner->sprite->GetPosition()).Length();
    if (distance < 30.0f) {
        Say(26, 0);
        TurnTowards(at, false);
        FaceOn(targetActor, true);
        Vision(7);
        SetState(kStateLooking, 101);
        investigationKind = 0;
        ArmTimer(30);
    } else {
        GoNear(at, 15, 0);
    }
}

// The held element (29, 30, 33): the attention list trimmed to it, a look about there.
void MWArtificialMalignity::LookAtHeldElement()
{
    MWElement* held = threeElements[0];
    // Vanished elements are removed first, then those farther off than the held one. With the held
    // element at 120, an entry at 150 goes while entries at 120 and 90 stay.
    PruneAttention();
    if (behaviourCode == 33) Say(16, 0);
    if (held != nullptr && owner != nullptr && held->sprite != nullptr)
        TrimAttention(Chessboard(held->sprite->GetPosition(), owner->sprite->GetPosition()));
    FaceOn(held, true);
    Vision(7);
    StepWith(kCommandLookAbout, behaviourCode == 33 ? 10 : 30);
    investigationKind = 0;
    // SetState has to come after the tests for behaviour 33 above, since it replaces the behaviour
    // they read.
    SetState(kStateLooking, 103);
    ArmTimer(30);
}

// With the behaviour option on, a phrase and a look about; then the wait.
void MWArtificialMalignity::ArrivedAtOptionPlace()
{
    // The option decides just whether the NPC speaks and looks about; both ways end in behaviour
    // 108 with a timer of 30.
    if (GameSettings::Current().debugOptions[kBehaviourOption] != 0) {
        Say(52, 0);
        FaceInterest(true);
        Vision(7);
        StepWith(kCommandLookAbout, 30);
    }
    investigationKind = 0;
    SetState(kStateLooking, 108);
    ArmTimer(30);
}

// At a body: the breaks grow and the comrades looking at it are told.
void MWArtificialMalignity::ArrivedAtBody()
{
    // The held element is the body. Besides looking at it the NPC raises breakCounter by 8, at
    // most to one below kEndlessBreaks, so that a finite count cannot be mistaken for the endless
    // value.
    MWElement* held = threeElements[0];
    if (owner != nullptr) owner->SetLookState(1, false);
    Vision(7);
    Say(17, 0);
    StepAt(kCommandAtBody, held);
    // Endless breaks stay endless; a count never wraps to fewer.
    if (breakCounter != kEndlessBreaks)
        breakCounter = static_cast<uint8_t>(
            std::min<uint32_t>(breakCounter + kBreaksForABody, kEndlessBreaks - 1u));
    MWEngine* engine = MWEngine::Instance();
    if (engine != nullptr) {
        // Walks a copy, so that the loop stays valid if a comrade's handling of the report alters
        // the engine's list.
        const std::vector<MWElementActorNPC*> npcs = engine->npcList;
        for (MWElementActorNPC* npc : npcs) {
            if (npc == nullptr || npc == owner) continue;
            // Just the comrades at behaviour 34, on their way to a body, or at 105 get the report.
            // In state 3 event 24 makes the receiver resume its routine if it holds the same
            // element, so a comrade heading for another body carries on.
            if (npc->behaviourCode != 34 && npc->behaviourCode != 105) continue;
            MWAIEvent report;
            report.code = 24;
            report.element = held;
            npc->HandleEvent(report);
        }
    }
    Say(17, 0);
    SetState(kStateLooking, 106);
}

// The comrade regroups the search party round the NPC, or the routine resumes.
void MWArtificialMalignity::CallComradeToRegroup()
{
    SetState(kStateSearching, 37);
    // A missing comrade and one whose brain is of another class both end as null, since
    // dynamic_cast passes null through. Either way the routine resumes, as it does when the
    // regrouping is refused.
    auto* comrade = dynamic_cast<MWArtificialMalignity*>(AsNPC(threeElements[1]));
    if (comrade == nullptr || !comrade->RegroupSearchParty(owner, true)) ResumeRoutine();
}

// Group search around a building: the group route, the NPC's own route or the wait.
void MWArtificialMalignity::StartGroupRoute()
{
    // The group route is looked along from where the NPC stands and is left out for a mounted NPC.
    // Without it the NPC walks its own route, and with no route points either it waits
    // routeStartDelay ticks before it approaches the place of interest.
    if (routeFlag != 0 && !groupRoutePoints.IsEmpty() &&
        (owner == nullptr || owner->horse == nullptr)) {
        Say(30, 0);
        // Taken as a copy because the head of the list is removed before the method ends. The
        // remaining points follow one by one in LookAlongGroupRoute when the timer runs out.
        const MWLocation first = *groupRoutePoints.GetAt(0);
        TurnTowards(first, false);
        if (owner != nullptr) owner->FaceEventPoint(first, false);
        groupRoutePoints.RemoveHead();
        SetState(kStateSearching, 45);
        ArmTimer(30);
    } else if (routePoints.IsEmpty()) {
        SetState(kStateSearching, 47);
        TurnTowards(pointOfInterest, false);
        ArmTimer(routeStartDelay);
    } else {
        SetState(kStateSearching, 46);
        Vision(0);
        GoTo(**routePoints.GetAt(0), routeFlag != 0 ? 5 : 1);
        // The point leaves the list as the walk to it starts, so routePoints holds just what is
        // still ahead when WalkRouteOn is called on arrival.
        DeleteFirstRoutePoint();
    }
}

// The next route point, the last one within the route-round word.
void MWArtificialMalignity::WalkRouteOn()
{
    // With three points at the start, StartGroupRoute walks to the first, this method goes exactly
    // to the second and to within routeRoundWord of the third. The arrival after that finds the
    // list empty and changes to the wait of behaviour 47.
    if (routePoints.GetCount() == 1) {
        GoNear(**routePoints.GetAt(0), routeRoundWord, 5);
        DeleteFirstRoutePoint();
    } else if (!routePoints.IsEmpty()) {
        GoTo(**routePoints.GetAt(0), 5);
        DeleteFirstRoutePoint();
    } else {
        SetState(kStateSearching, 47);
        TurnTowards(pointOfInterest, false);
        ArmTimer(routeStartDelay);
    }
}

// Turned at once towards the place of interest.
void MWArtificialMalignity::TurnToInterestAtOnce()
{
    if (owner != nullptr) {
        // Neither the behaviour nor the timer is touched, so a wait already running in 47 still
        // ends in ApproachInterestToSearch.
        const VCGeoVector2D towards =
            pointOfInterest.GetPoint().VectorFrom(owner->sprite->GetPosition());
        TurnTo(static_cast<uint16_t>(towards.GetDirection16(kIsoFactor) & 15), false);
    }
}

// Two or three shots at Hollis, the later ones beside the place of interest.
void MWArtificialMalignity::ShootAtHollis()
{
    MWElement* hollis = gPosseItems[PosseItemHollis];
    if (hollis == nullptr || IsDyingElement(hollis)) {
        ResumeRoutine();
        return;
    }
    SetState(kCombat, 179);
    if (stepManager == nullptr || owner == nullptr) return;
    auto* sequence = new MWSequence;
    auto* first = new MWSequenceElement;
    first->SetTargetParams3(1, MWStepCommand::kShoot, owner, hollis, 0, 0, 0);
    first->AppendTo(*sequence);
    // An odd random number gives three shots, an even one two.
    const int32_t shots = (ShellRand() & 1) != 0 ? 3 : 2;
    // Counting starts at 2 because the shot aimed at Hollis himself is number 1; the index also
    // becomes the number of the step in the sequence.
    for (int32_t index = 2; index <= shots; ++index) {
        VCGeoPoint2D near = pointOfInterest.GetPoint();
        // Moves the aim by -10 to 10 units on each axis. A random number of 25, for instance,
        // gives 25 % 21 - 10 = -6.
        near.x += static_cast<float>(ShellRand() % 21 - 10);
        near.y += static_cast<float>(ShellRand() % 21 - 10);
        auto* shot = new MWSequenceElement;
        shot->SetPointAction(static_cast<uint16_t>(index), MWStepCommand::kShoot, owner, near, 185,
                             nullptr, 0.0f, 0, 0);
        shot->AppendTo(*sequence);
    }
    stepManager->AddSequence(sequence);
}

// Walking to the manned object: check its user, man it, or give it up.
void MWArtificialMalignity::ArrivedAtMannedObject()
{
    MWElement* object = operatedObject;
    if (object == nullptr || owner == nullptr || object->sprite == nullptr) {
        ResumeRoutine();
        return;
    }
    const float distance =
        object->sprite->GetPosition().VectorFrom(owner->sprite->GetPosition()).Length();
    // Still 20 or more away, the NPC walks on with behaviour 55 unchanged, so the next arrival
    // repeats this check. The negated test sends a distance that is not a number the same way.
    if (!(distance < 20.0f)) {
        GoTo(PlaceOfElement(object), 1);
        return;
    }
    const MWElementObject* gunObject = MWElementObject::FromElement(object);
    MWElementActorNPC* user = gunObject != nullptr ? AsNPC(gunObject->user) : nullptr;
    // The object counts as taken by someone worth checking when another living NPC in state 0 is
    // its user and stands within 50 units of it. Otherwise the NPC tries to man the object itself.
    if (user != nullptr && user != owner && !user->IsDying() && user->state == 0 &&
        user->sprite->GetPosition().VectorFrom(object->sprite->GetPosition()).Length() < 50.0f) {
        watchedActor = user;
        StepAt(kCommandCheck, user);
        SetState(kStateLooking, 87);
    } else if (SpriteHas(owner, kAnimationOperate) && IsAtUsableTarget()) {
        owner->TakePlaceAt(object);
        SetAlertState(0, false);
        Vision(2);
        SetState(kCombat, 182);
        ArmTimer(30);
    } else {
        // Forgotten before the routine resumes, so that operatedObject no longer names an object
        // this NPC could not man.
        operatedObject = nullptr;
        ResumeRoutine();
    }
}

// The animal watched on while visible, else stared at.
void MWArtificialMalignity::KeepOnWatchingAnimal()
{
    // Reached in behaviour 56, through an arrival or the event 4 that FollowAnimal posts.
    // KeepAnimalInView does the same job for the timer, and both fall back to behaviour 113 for
    // 200 ticks when the animal is out of view.
    if (KeepWatchingAnimal()) {
        Vision(7);
        SetState(kStateLooking, 111);
        investigationKind = 0;
        ArmTimer(20);
    } else {
        FaceOn(PosseAnimal(), true);
        Vision(9);
        SetState(kStateLooking, 113);
        ArmTimer(200);
    }
}

// The own place of the comrade to check becomes the place of interest.
void MWArtificialMalignity::TakeComradesPlace()
{
    auto* comrade = AsNPC(threeElements[1]);
    if (comrade == nullptr) {
        ResumeRoutine();
        return;
    }
    // The call also fills routineValue and routineQuestion; the latter is tested in
    // DecideOnComradesPlace.
    pointOfInterest = GetRoutinePlace(comrade, routineValue, routineQuestion);
    SetState(kStateSearching, 59);
    // The decision is left to the timer: one tick later case 59 calls DecideOnComradesPlace with
    // the new place of interest.
    ArmTimer(1);
}

// The NPC's own horse is mounted when it is near and free.
void MWArtificialMalignity::MountOwnHorse()
{
    auto* horse = dynamic_cast<MWElementActorHorse*>(usedHorse);
    // All conditions are checked on arrival because the horse may have moved, been mounted or been
    // booked during the walk. Passing them does not yet mean the NPC is in the saddle:
    // SearchingActionEnded checks the rider when the step is over.
    if (horse != nullptr && owner != nullptr &&
        Chessboard(horse->sprite->GetPosition(), owner->sprite->GetPosition()) < 50.0f &&
        horse->IsUsable() && horse->rider == nullptr && !horse->IsBookedByOther(owner)) {
        if (stepManager != nullptr) {
            auto* step = new MWSequenceElement;
            step->SetTargetParams3(1, kCommandMount, owner, horse, horse->sprite->layer, 0, 0);
            stepManager->AddSingleStep(step);
        }
    } else {
        ResumeContext(goToFlags);
    }
}

// Walking a missing comrade's way: the next point, or a search at its end.
void MWArtificialMalignity::WalkMissingComradesWay()
{
    // On this route the point just reached is removed on arrival, unlike in WalkRouteOn, which
    // removes a point when setting out. The head of the list is thus the point being walked to.
    DeleteFirstRoutePoint();
    if (!routePoints.IsEmpty()) {
        GoTo(**routePoints.GetAt(0), 1);
    } else if (auto* comrade = AsNPC(threeElements[1]); comrade == nullptr) {
        ResumeRoutine();
    } else {
        // A comrade with a patrol path is searched for within 200 units, one without within 400.
        SearchHere(comrade->hasPatrolPath != 0 ? 200 : 400, 8, kAnyDirection);
    }
}

// At a seek point: the directions ahead, shuffled, are looked along in turn.
void MWArtificialMalignity::LookAroundAtSeekPoint()
{
    // The directions of the seek point that lie ahead (all but the three behind), shuffled.
    CursorList<uint16_t> ahead;
    if (currentSeekPoint != nullptr && owner != nullptr) {
        const int32_t facing = owner->sprite->direction & 15;
        for (uint16_t direction : currentSeekPoint->directions) {
            // Brings the difference into -8 to 7, so directions on both sides of 0 compare
            // properly. Direction 1 with facing 15 gives ((1 - 15 + 8) & 15) - 8 = 2, two steps to
            // the side and not fourteen.
            const int32_t difference = ((direction - facing + 8) & 15) - 8;
            // Drops -8, -7 and 7, the three directions behind the NPC.
            if (difference < -6 || difference > 6) continue;
            // An empty list is handled apart because the random position is taken modulo the
            // count, which must not be 0.
            const auto count = static_cast<int32_t>(ahead.GetCount());
            if (count == 0)
                ahead.AddTail(direction);
            else
                ahead.InsertBefore(direction, ShellRand() % count);
        }
    }
    // Also reached without a seek point or an owner, as nothing is gathered then.
    if (ahead.IsEmpty()) {
        VisitNextSeekPoint();
        return;
    }
    // Old entries are cleared first. The first direction is used at once and the others are kept
    // for later: from 4, 9, 2 the NPC turns to 4 and stores 9 and 2.
    lookDirections.RemoveAll();
    for (int32_t i = 1; i < static_cast<int32_t>(ahead.GetCount()); ++i)
        lookDirections.AddTail(*ahead.GetAt(i));
    TurnTo(*ahead.GetAt(0), false);
    Vision(2);
    investigationKind = 0;
    SetState(kStateLooking, 78);
    ArmTimer(10);
}

// Watching the animal: close to it, stare; else the timer's reaction.
void MWArtificialMalignity::CloseOnWatchedAnimal()
{
    // Within 20 units the NPC stops and stares in state 4. Otherwise event 8 takes the timer's
    // path, where behaviour 72 goes on to FollowAnimal without waiting for the armed timer.
    if (animalWatched != 0 && PosseAnimal() != nullptr && owner != nullptr &&
        PosseAnimal()->sprite->GetPosition().VectorFrom(owner->sprite->GetPosition()).Length() <
            20.0f) {
        SetState(kStateLooking, 112);
        FaceOn(PosseAnimal(), true);
        Vision(11);
        PostEvent(6);
    } else {
        PostEvent(8);
    }
}

void MWArtificialMalignity::SearchingMoveFailed()
{
    switch (behaviourCode) {
    // A chase that cannot get through is content with coming within 1000 units of the target.
    case 15:
        if (targetActor != nullptr) GoNear(PlaceOfElement(targetActor), 1000, 0);
        break;
    // A place that cannot be reached does not end the search; the next seek point is tried.
    case 16:
    case 18:
    case 70: VisitNextSeekPoint(); break;
    case 26:
    case 27:
        // The target cannot be reached, so the NPC stops and looks at it from where it is. The
        // behaviour is tested before SetState replaces it: 27 looks for 100 ticks, 26 for 10.
        if (owner != nullptr) owner->InterruptActions();
        if (targetActor != nullptr && owner != nullptr)
            owner->FaceEventPoint(GetPlaceOf(targetActor), true);
        if (behaviourCode == 27) {
            Vision(8);
            SetState(kStateLooking, 102);
            ArmTimer(100);
        } else {
            SetState(kStateLooking, 97);
            ArmTimer(10);
        }
        break;
    // For 36 to 43 a failed walk counts as an arrival. Of these, just 36 has a case in
    // SearchingMoveEnded, so it still calls the comrade, while the others keep their behaviour.
    // The remaining behaviours give up and resume the routine.
    default:
        if (behaviourCode >= 36 && behaviourCode <= 43)
            PostEvent(4);
        else
            ResumeRoutine();
        break;
    }
}

// Just two behaviours wait for a step to end: 68 for mounting and 74 for the powder dot. The end
// of a look about in another behaviour changes nothing.
void MWArtificialMalignity::SearchingActionEnded()
{
    if (behaviourCode == 68) {
        auto* horse = dynamic_cast<MWElementActorHorse*>(usedHorse);
        // The end of the step does not prove success, so the rider is checked. If the NPC is not
        // mounted, the horse's place and direction are kept as the ones to return to before the
        // context resumes.
        if (horse != nullptr && horse->rider == owner) {
            if (owner != nullptr) owner->SetLookState(0, false);
            SetState(kStateRoutine, 144);
        } else {
            returnFlag = 1;
            if (horse != nullptr) {
                returnPlace = PlaceOfElement(horse);
                returnDirection = horse->sprite->direction;
            }
            ResumeContext(64);
        }
    } else if (behaviourCode == 74) {
        if (powderDot != nullptr) StampOutDot(powderDot->index);
        // The search starts whether or not there was a dot to stamp out.
        SearchHere(400, 0, kAnyDirection);
    }
}

// Timer behaviours mostly prepare a walk: they face, set the vision, set the walking behaviour and
// only then go. This order matters because the walk's outcome is read through behaviourCode. For
// example 50 becomes 51 before GoNear, and the arrival in 51 leads to behaviour 109.
void MWArtificialMalignity::SearchingTimer()
{
    MWElementActor* toCheck = AsActor(watchedActor);
    switch (behaviourCode) {
    case 11: CheckActorAgain(); break;
    case 13:
        FaceInterest(false);
        Vision(8);
        SetState(kStateSearching, 12);
        GoNear(pointOfInterest, 1, 0);
        break;
    case 15:
        FaceOn(targetActor, false);
        Vision(8);
        if (targetActor != nullptr) GoTowardsPlace(PlaceOfElement(targetActor), 200);
        break;
    case 18: PostEvent(4); break;
    case 19: SetOutToSearchInterest(); break;
    case 20:
        Vision(0);
        SetState(kStateSearching, 17);
        goOnFlag = 1;
        GoNear(pointOfInterest, 10, 0);
        break;
    case 21:
        Vision(0);
        SetState(kStateSearching, 18);
        goOnFlag = 1;
        GoTo(pointOfInterest, 0);
        // Limits the walk. If the NPC has not arrived after 200 ticks, the timer's case 18 posts
        // event 4 and the search of radius 150 starts from wherever it stands.
        ArmTimer(200);
        break;
    case 22:
        SetState(kStateSearching, 23);
        if (targetActor != nullptr) GoNear(PlaceOfElement(targetActor), 30, 0);
        break;
    case 24: ApproachTargetAlerted(); break;
    case 26: KeepNearTarget(); break;
    case 28: WeighUpHeldElement(); break;
    case 31: DecideToLookCloser(); break;
    case 35:
        SetState(kStateSearching, 36);
        if (targetActor != nullptr) GoNear(PlaceOfElement(targetActor), 0, 0);
        break;
    case 38:
        TurnTowards(pointOfInterest, false);
        FaceInterest(false);
        SetState(kStateSearching, 39);
        ArmTimer(30);
        break;
    case 39: LookAtActorToCheck(); break;
    case 40:
        // Part of a chain begun by FaceGroupMember: 45 ticks in 40, 30 in 41 and 5 in 42, so
        // PlanBuildingSearch runs about 80 ticks after the NPC faced its comrade.
        TurnTowards(pointOfInterest, false);
        FaceInterest(false);
        Vision(8);
        SetState(kStateSearching, 41);
        ArmTimer(30);
        break;
    case 41: TurnToGroup(); break;
    case 42: PlanBuildingSearch(); break;
    case 45: LookAlongGroupRoute(); break;
    case 47: ApproachInterestToSearch(); break;
    case 48: GoToNextSearchPlace(); break;
    case 50:
        FaceInterest(false);
        Vision(8);
        SetState(kStateSearching, 51);
        GoNear(pointOfInterest, 0, 0);
        break;
    case 53: GoToHollis(); break;
    case 56: KeepAnimalInView(); break;
    case 57:
        Say(35, 0);
        SetState(kStateSearching, 58);
        ArmTimer(10);
        break;
    case 58:
        // Looks again every 10 ticks for as long as the watched actor has behaviour 211; when it
        // changes, or the actor is gone, the routine resumes.
        if (toCheck != nullptr && BehaviourOf(toCheck) == 211)
            ArmTimer(10);
        else
            ResumeRoutine();
        break;
    case 59:
    case 60: DecideOnComradesPlace(); break;
    case 61: ResumeRoutine(); break;
    case 62:
        // The route object is not kept: the way back is the routine.
        ResumeRoutine();
        break;
    case 63: Say(35, 0); break;
    case 67: ShareOutHorses(); break;
    case 71:
    case 72: FollowAnimal(); break;
    case 75:
        // After coming within 30 units of the held element the NPC looks about in 76, and that
        // timer then leads on to the powder dots.
        SetState(kStateSearching, 76);
        if (threeElements[0] != nullptr) GoNear(PlaceOfElement(threeElements[0]), 30, 0);
        break;
    case 76: WalkToNewestDot(); break;
    default: break;
    }
}

// The actor to check: after more than three checks a search round it, else one more look.
void MWArtificialMalignity::CheckActorAgain()
{
    MWElementActor* toCheck = AsActor(watchedActor);
    if (toCheck == nullptr) {
        ResumeRoutine();
        return;
    }
    // The count is stored on the actor checked, so NPCs checking the same actor share it. From 0,
    // four calls send an NPC to look and raise it to 4; the fifth starts the search instead.
    if (toCheck->checkedCount > 3) {
        StartSearch(PlaceOfElement(toCheck), 300, 24, kAnyDirection);
    } else {
        ++toCheck->checkedCount;
        Vision(9);
        SetState(kStateSearching, 9);
        // The walk goes to the place of interest, while ArrivedAtActorToCheck measures to the
        // actor itself and puts it back on the list if it is over 60 away.
        GoNear(pointOfInterest, 30, 1);
    }
}

// Off to the place of interest, exactly or near it, to search there.
void MWArtificialMalignity::SetOutToSearchInterest()
{
    Vision(0);
    SetState(kStateSearching, 16);
    goOnFlag = 1;
    // RandomReactionDelay supplies a distance in this call, not a time. Without an exact place the
    // NPC stops up to that far from the goal, so several searchers need not end on the same spot.
    if (exactPlace != 0)
        GoTo(pointOfInterest, 513);
    else
        GoNear(pointOfInterest, RandomReactionDelay(0, 100), 513);
}

// Alerted, the NPC faces the target and goes right up to it.
void MWArtificialMalignity::ApproachTargetAlerted()
{
    SetState(kStateSearching, 25);
    FaceOn(targetActor, false);
    Vision(8);
    SetAlertState(1, false);
    if (targetActor != nullptr) GoNear(PlaceOfElement(targetActor), 0, 0);
}

// Keeps near the target while it is seen, and the group round it up to date.
void MWArtificialMalignity::KeepNearTarget()
{
    if (targetActor == nullptr || owner == nullptr) {
        ResumeRoutine();
        return;
    }
    auto* target = AsActor(targetActor);
    // A new walk starts just when the NPC is not already under command 25, is more than 5 units
    // away and sees the target. In other cases whatever it is doing goes on undisturbed.
    if (owner->GetCurrentCommand() != 25 &&
        Chessboard(targetActor->sprite->GetPosition(), owner->sprite->GetPosition()) > 5.0f &&
        target != nullptr && owner->CanSeeActor(target))
        GoNear(PlaceOfElement(targetActor), 15, 0);
    RebuildGroupAround();
    // The behaviour stays 26, so the method repeats every 20 ticks until an arrival, a failure or
    // another event changes the behaviour.
    ArmTimer(20);
}

// The held element weighed up: near and far attention counted, then a closer look or the routine.
void MWArtificialMalignity::WeighUpHeldElement()
{
    MWElement* held = threeElements[0];
    if (held != nullptr && held->active != 0 && owner != nullptr && TestDisposition(0, true)) {
        PruneAttention();
        // The distance of the held element is the yardstick for both counts and for the trim
        // below.
        const float v = Chessboard(held->sprite->GetPosition(), owner->sprite->GetPosition());
        uint32_t nearCount = 0;
        uint32_t farCount = 0;
        const auto tally = [&](MWElement* element) {
            if (element == nullptr || element->sprite == nullptr) return;
            // Equal distance counts as far, so the held element adds to the far side if it is
            // listed. With it at 100 and others at 60 and 140, one is near and two are far.
            if (Chessboard(element->sprite->GetPosition(), owner->sprite->GetPosition()) < v)
                ++nearCount;
            else
                ++farCount;
        };
        for (int32_t i = 0; i < static_cast<int32_t>(attentionList.GetCount()); ++i)
            tally(*attentionList.GetAt(i));
        for (int32_t i = 0; i < static_cast<int32_t>(attentionList2.GetCount()); ++i) {
            MWElement* element = *attentionList2.GetAt(i);
            const MWElementObject* object = MWElementObject::FromElement(element);
            // The second list contributes just objects of subtype 4.
            if (object != nullptr && object->subtype == 4) tally(element);
        }
        // A tie, including no elements at all, counts as a far majority.
        farMajority = farCount >= nearCount ? 1 : 0;
        // The trim must follow the counting, since it removes the very elements that make up most
        // of the far count.
        TrimAttention(v);
        AddTraitVote(-10, 1);
        // The clamp keeps the result within 1 to 6, so the NPC looks at least once and the
        // narrowing cast loses nothing.
        lookCount = static_cast<uint8_t>(std::clamp<int16_t>(RandomByVote(3, 1, 6), 1, 6));
        SetState(kStateSearching, 29);
        Vision(0);
        GoNear(PlaceOfElement(held), 15, 0);
    } else {
        // The place is passed on even when the held element is no longer active; a missing element
        // has none to share.
        if (held != nullptr) ShareSearchPlace(PlaceOfElement(held), 0);
        attentionList.RemoveAll();
        ResumeRoutine();
    }
}

// A closer look at the place of interest, or a look about from here.
void MWArtificialMalignity::DecideToLookCloser()
{
    // The test decides between walking there, where behaviour 32 ends in ArrivedAtOptionPlace, and
    // staying. Staying moves to state 4 at once with the shortest timer and shares the place with
    // others.
    if (TestDisposition(1, true)) {
        FaceInterest(false);
        Vision(9);
        SetState(kStateSearching, 32);
        GoNear(pointOfInterest, 0, 0);
    } else {
        Vision(0);
        SetState(kStateLooking, 79);
        investigationKind = 2;
        ArmTimer(0);
        ShareSearchPlace(pointOfInterest, 0);
    }
}

// Faces the actor to check and turns towards it.
void MWArtificialMalignity::LookAtActorToCheck()
{
    MWElementActor* toCheck = AsActor(watchedActor);
    FaceOn(toCheck, true);
    Vision(7);
    // State 3 has no timer, arrival or action case for 37, so the NPC stands and waits. Event 41
    // can move it on by bringing the next behaviour in its value.
    SetState(kStateSearching, 37);
    if (toCheck != nullptr) TurnTowards(PlaceOfElement(toCheck), false);
}

// Turns to the first other member of the group.
void MWArtificialMalignity::TurnToGroup()
{
    // With nobody else in the group there is nobody to turn to.
    MWElementActor* first = nullptr;
    // The group list may contain the NPC itself, so the first member that is somebody else is
    // taken. With nobody found the NPC goes on to 42 all the same.
    CursorList<MWElementActor*>& group = groupLists[0];
    for (int32_t i = 0; i < static_cast<int32_t>(group.GetCount()); ++i) {
        MWElementActor* member = *group.GetAt(i);
        if (member != nullptr && member != owner) {
            first = member;
            break;
        }
    }
    if (first != nullptr) TurnTowards(PlaceOfElement(first), false);
    Vision(7);
    SetState(kStateSearching, 42);
    ArmTimer(5);
}

// The group route looked along point by point, then the NPC's own route or the wait.
void MWArtificialMalignity::LookAlongGroupRoute()
{
    // One point is handled per timer event. With three group points StartGroupRoute shows the
    // first, two calls here show the others at 30 ticks each, and the next call sets out.
    if (!groupRoutePoints.IsEmpty()) {
        const MWLocation first = *groupRoutePoints.GetAt(0);
        TurnTowards(first, false);
        if (owner != nullptr) owner->FaceEventPoint(first, false);
        groupRoutePoints.RemoveHead();
        ArmTimer(30);
    } else if (!routePoints.IsEmpty()) {
        SetState(kStateSearching, 46);
        Vision(0);
        // The same choice by routeFlag as in StartGroupRoute, with 64 added to both flag values:
        // 69 for 5 and 65 for 1.
        GoTo(**routePoints.GetAt(0), routeFlag != 0 ? 69 : 65);
        DeleteFirstRoutePoint();
    } else {
        SetState(kStateSearching, 47);
        TurnTowards(pointOfInterest, false);
        ArmTimer(routeStartDelay);
    }
}

// Faces Hollis and goes to him, unless he is already close.
void MWArtificialMalignity::GoToHollis()
{
    MWElement* hollis = gPosseItems[PosseItemHollis];
    if (hollis == nullptr || hollis->active == 0 || IsDyingElement(hollis) || owner == nullptr) {
        ResumeRoutine();
        return;
    }
    const MWLocation at = PlaceOfElement(hollis);
    owner->FaceEventPoint(at, false);
    Vision(8);
    // Set before the distance test because both ways end in an arrival in 54, which leads to
    // ShootAtHollis. Within 60 units event 4 stands in for the walk.
    SetState(kStateSearching, 54);
    if (Chessboard(at.GetPoint(), owner->sprite->GetPosition()) > 60.0f)
        GoNear(at, 1, 0);
    else
        PostEvent(4);
}

// The animal watched on while visible, else stared at.
void MWArtificialMalignity::KeepAnimalInView()
{
    uint16_t score = 0;
    MWElement* animal = PosseAnimal();
    // RateAnimalVisibility wants a place for a score, but just its yes or no is used. While it
    // says yes, behaviour 56 repeats every 20 ticks.
    if (animal != nullptr && owner != nullptr && owner->RateAnimalVisibility(animal, &score)) {
        ArmTimer(20);
    } else {
        // Current actions are stopped before the NPC turns to stare, so that a walk does not go on
        // during the 200 ticks.
        if (owner != nullptr) owner->InterruptActions();
        FaceOn(animal, true);
        Vision(9);
        SetState(kStateLooking, 113);
        ArmTimer(200);
    }
}

// To a rally point or the comrade's place, or a look from here shared with the others.
void MWArtificialMalignity::DecideOnComradesPlace()
{
    // The NPC goes if disposition 10 fails and the comrade's question succeeds; the second test is
    // not made when the first already decides. Every other outcome stays and shares the place.
    if (!TestDisposition(10, true) && TestDisposition(routineQuestion, true)) {
        bool atPlace = false;
        MWRallyPoint* rally = FindRallyPoint(atPlace, true, 2);
        SetAlertState(1, false);
        Vision(2);
        if (rally != nullptr) {
            // With a rally point the NPC leaves state 3 altogether; without one it walks to the
            // comrade's place, where behaviour 14 looks along the search facing.
            SetState(kPositioned, 208);
            GoTo(rally->location, 0);
        } else {
            SetState(kStateSearching, 14);
            GoTo(pointOfInterest, TestDisposition(15, true) ? 1 : 0);
        }
    } else {
        TurnTowards(pointOfInterest, false);
        SetAlertState(1, false);
        Vision(9);
        SetState(kStateSearching, 61);
        ArmTimer(50);
        ShareSearchPlace(pointOfInterest, 0);
    }
}

// Near the place of interest, to search round it along no facing.
void MWArtificialMalignity::ApproachInterestToSearch()
{
    SetState(kStateSearching, 49);
    // Cleared before the walk, so that the arrival in 49 does not search along the facing of an
    // earlier sighting.
    searchFacing = VCGeoVector2D();
    Vision(2);
    GoNear(pointOfInterest, 80, 0);
}

// The next search place taken off the list and walked to; without one, the place of interest.
void MWArtificialMalignity::GoToNextSearchPlace()
{
    if (routePoints.IsEmpty()) {
        ApproachInterestToSearch();
        return;
    }
    SetState(kStateSearching, 44);
    Vision(0);
    // Copied because the entry is deleted before the walk starts. The arrival in 44 leads to
    // StartGroupRoute, which then works with the points left in the list.
    const MWLocation first = **routePoints.GetAt(0);
    DeleteFirstRoutePoint();
    if (routeFlag != 0)
        GoTo(first, 577);
    else
        GoNear(first, 50, 577);
}

// The newest powder dot becomes the NPC's goal.
void MWArtificialMalignity::WalkToNewestDot()
{
    MWPowderMark* marks = MWPowderMark::GetInstance();
    // The last index is taken as the newest dot, and the count is tested first so that an empty
    // list is never indexed with 0 - 1.
    const MWPowderDot* newest = marks != nullptr && marks->GetDotCount() > 0
                                    ? marks->GetDotAt(marks->GetDotCount() - 1)
                                    : nullptr;
    // Without a dot there is nothing to walk to.
    if (newest == nullptr) {
        ResumeRoutine();
        return;
    }
    Vision(0);
    // Arriving in 77 starts a search of radius 400 round the dot; stepping on it belongs to
    // behaviours 73 and 74.
    SetState(kStateSearching, 77);
    powderDot = newest;
    GoNear(newest->GetLocation(), 10, 1);
}

// Called by the timer in 71 and 72. It compares the animal's place with the one last remembered: a
// clear move is followed, a visible animal that stays is watched, and one that is neither seen nor
// moving is given up. Stress of 75 or more ends it beforehand.
void MWArtificialMalignity::FollowAnimal()
{
    if (stress > 74) {
        ResumeRoutine();
        return;
    }
    MWElement* animal = PosseAnimal();
    if (animal == nullptr || owner == nullptr) {
        ResumeRoutine();
        return;
    }
    uint16_t score = 0;
    const bool visible = owner->RateAnimalVisibility(animal, &score);
    const MWLocation now = PlaceOfElement(animal);
    const float moved = Chessboard(now.GetPoint(), animalPlace.GetPoint());
    // An unseen animal must move farther to be noticed: a move of 12 is followed when it is
    // visible, but lies under the 25 needed when it is not.
    if (moved > (visible ? 5.0f : 25.0f)) {
        // The remembered place changes just when the NPC reacts, so small moves add up. A visible
        // animal moving 3 units per check is left at 3 and followed at 6.
        animalPlace = now;
        animalDirection = animal->sprite->direction;
        if (visible) {
            GoNear(now, 20, 0);
            FaceOn(animal, true);
        } else {
            // An animal out of sight is not approached to 20 units like a visible one: the NPC
            // goes to its place and faces the point instead of the animal.
            GoTo(now, 1);
            owner->FaceEventPoint(now, false);
        }
        Vision(8);
        if (animalAct != 0) Say(10, 0);
        SetState(kStateSearching, 72);
        ArmTimer(10);
        return;
    }
    if (visible && animalWatched == 0) {
        // The posted arrival is read with behaviour 56 and so reaches KeepOnWatchingAnimal; the
        // behaviour has to be set first.
        SetState(kStateSearching, 56);
        PostEvent(4);
        return;
    }
    if (visible) {
        SetState(kStateSearching, 72);
        ArmTimer(10);
        return;
    }
    ResumeRoutine();
}

// Takes the events that are not about the NPC's own walk, action or timer. What has no special
// answer in state 3 goes on to DispatchEvent.
void MWArtificialMalignity::SearchingOther(const MWAIEvent& event)
{
    // An NPC on its way to man an object is not to be distracted, so several events below are
    // dropped in behaviour 55.
    const bool manning = behaviourCode == 55;
    switch (event.code) {
    case 0:
    case 11:
    case 39:
        if (!manning) DispatchEvent(event);
        break;
    case 2: ForgetPosseMember(event); break;
    case 13:
        // An NPC already following the animal keeps facing it; one busy with something else just
        // glances that way.
        if (behaviourCode == 71 || behaviourCode == 72)
            FaceOn(PosseAnimal(), true);
        else if (PosseAnimal() != nullptr)
            Glance(PlaceOfElement(PosseAnimal()), 20);
        break;
    case 14:
        if (behaviourCode == 13) break;
        if (behaviourCode == 12) {
            FaceInterest(false);
            Vision(9);
            break;
        }
        DispatchEvent(event);
        break;
    case 20: ResumeRoutine(); break;
    case 22:
        // The event matters just while the NPC chases the parson in behaviour 15; otherwise it is
        // dropped.
        if (behaviourCode == 15 && targetActor != nullptr &&
            targetActor == gPosseItems[PosseItemParson])
            DispatchEvent(event);
        break;
    case 23:
        if (!manning) InvestigateHollisObject();
        break;
    case 24:
        // Sent by ArrivedAtBody of a comrade who got to the element first, which leaves this NPC
        // nothing to do there.
        if (event.element != nullptr && event.element == threeElements[0]) ResumeRoutine();
        break;
    case 25: ReactToAnimal(); break;
    case 26: GiveUp(); break;
    case 35: KeepAfterTarget(event); break;
    case 36:
        if (!manning) ReactToFullAlarm();
        break;
    case 40: FaceGroupMember(); break;
    case 41:
        if (manning) break;
        // The value is the next behaviour, and 0 keeps the present one. The timer then acts on it
        // after 30 ticks.
        if (event.value != 0) SetState(kStateSearching, event.value);
        ArmTimer(30);
        break;
    case 42:
        if (!manning) ResumeRoutine();
        break;
    case 44: AnswerReporter(event); break;
    case 45: BackToOwnHorse(); break;
    default: DispatchEvent(event); break;
    }
}

// A posse member forgotten: after another one still known, or to where the source was last seen.
void MWArtificialMalignity::ForgetPosseMember(const MWAIEvent& event)
{
    // Members at awareness 1 come first. The place of the source is looked at just when nobody is
    // at 1 or 2; with someone at 2 the NPC goes to that member.
    if (CountPCsWithAwareness(1, false) > 0) {
        MWElement* member = GetPCWithAwareness(1, 0);
        if (member != nullptr) GoTo(GetPlaceOf(member), 0);
    } else if (CountPCsWithAwareness(2, false) == 0) {
        MWElement* source = event.element;
        if (source == nullptr) return;
        pointOfInterest = GetPlaceOf(source);
        // Stored for the arrival: behaviours 14 and 27 both end in LookAlongSearchFacing, which
        // turns the NPC along this vector.
        searchFacing = source->GetReferencePoint();
        lookedAtElement = source;
        FaceInterest(true);
        SetState(kStateSearching, behaviourCode == 26 ? 27 : 14);
        GoTo(pointOfInterest, TestDisposition(15, true) ? 1 : 0);
        wentToLook = 1;
    } else {
        MWElement* member = GetPCWithAwareness(2, 0);
        if (member != nullptr) GoTo(GetPlaceOf(member), 0);
    }
}

// Behaviours 26 and 27 keep after the target; the others react as in the routine.
void MWArtificialMalignity::KeepAfterTarget(const MWAIEvent& event)
{
    if (behaviourCode == 26 || behaviourCode == 27) {
        // Behaviour 27 falls back to 26, so the timer armed below brings the NPC into
        // KeepNearTarget and its check every 20 ticks.
        SetState(kStateSearching, 26);
        FaceOn(targetActor, false);
        if (targetActor != nullptr) GoNear(PlaceOfElement(targetActor), 15, 0);
        ArmTimer(20);
    } else {
        DispatchEvent(event);
    }
}

// Faces one of the others of the group, chosen at random, for a while.
void MWArtificialMalignity::FaceGroupMember()
{
    SetState(kStateSearching, 40);
    // Only the others of the group can be faced; with none the NPC faces nobody.
    std::vector<MWElementActor*> others;
    CursorList<MWElementActor*>& group = groupLists[0];
    for (int32_t i = 0; i < static_cast<int32_t>(group.GetCount()); ++i) {
        MWElementActor* member = *group.GetAt(i);
        if (member != nullptr && member != owner) others.push_back(member);
    }
    if (!others.empty()) {
        Vision(7);
        // The random number is made unsigned before the modulo to match the size; the test for an
        // empty list keeps the divisor from being 0.
        FaceOn(others[static_cast<size_t>(ShellRand()) % others.size()], true);
    }
    // Armed even when nobody was faced, so that the chain through 40, 41 and 42 goes on for an NPC
    // alone.
    ArmTimer(45);
}

// Behaviours 57, 58 and 64 answer the reporter; the others react as in the routine.
void MWArtificialMalignity::AnswerReporter(const MWAIEvent& event)
{
    // The NPC walking to its manned object answers nobody.
    if (behaviourCode == 55) return;
    if (behaviourCode == 57 || behaviourCode == 58 || behaviourCode == 64) {
        FaceOn(event.element, true);
        Vision(7);
        Say(56, 0);
        // The answer moves one behaviour on, such as 57 to 58, where the timer then waits on the
        // watched actor.
        SetState(kStateSearching, behaviourCode + 1);
        ArmTimer(30);
    } else {
        DispatchEvent(event);
    }
}

// The NPC goes back to its horse's attach point, or resumes without one.
void MWArtificialMalignity::BackToOwnHorse()
{
    auto* horse = dynamic_cast<MWElementActorHorse*>(usedHorse);
    if (horse != nullptr) {
        // The NPC gives up its own claim as rider first, since MountOwnHorse accepts just a horse
        // without a rider. Another rider is left in place.
        if (horse->rider == owner) horse->rider = nullptr;
        MWLocation at = PlaceOfElement(horse);
        const int32_t animation = horse->sprite->currentAnimation;
        // Without a current animation there is no hot point to ask for, and the place of the horse
        // itself is the goal.
        if (animation >= 0)
            at = [&] {
                MWLocation attach = at;
                // The hot point is an offset from the horse's position. A horse at (400, 300) with
                // a hot point of (-12, 8) gives the goal (388, 308), while the rest of the
                // location stays that of the horse.
                const VCGeoPoint2D hot = horse->sprite->GetRowHotPoint(
                    static_cast<uint32_t>(animation), horse->sprite->direction);
                attach.x = horse->sprite->GetPosition().x + hot.x;
                attach.y = horse->sprite->GetPosition().y + hot.y;
                return attach;
            }();
        goToTarget = at;
        // On arrival behaviour 68 leads to MountOwnHorse, which checks distance, use and booking
        // once more.
        SetState(kStateSearching, 68);
        GoTo(at, 1);
    } else {
        ResumeContext(goToFlags);
    }
}

// ---------------------------------------------------------------------------------------------
// The trail dot the NPC runs to.

void MWArtificialMalignity::StepToPowderDot()
{
    if (stepManager == nullptr || owner == nullptr || powderDot == nullptr) return;
    auto* step = new MWSequenceElement;
    // The step aims at the dot's position on the ground, so no target element is given. Its end
    // comes back as event 6 and is handled in SearchingActionEnded.
    step->SetTargetLocation(1, kCommandPowderDot, owner, nullptr, powderDot->worldPosition);
    stepManager->AddSingleStep(step);
}

void MWArtificialMalignity::StampOutDot(uint32_t index)
{
    MWPowderMark* marks = MWPowderMark::GetInstance();
    if (marks == nullptr) return;
    // A dot the list no longer holds is stamped out already: the trails ignore it.
    marks->StampOut(index);
}
