// The civilian's reactions to alarming events: the front of its event handling, the event
// history, the dispatch by state and code, and the reaction procedures. Civilians never fight:
// they glance, look, run into buildings or away, hide, or tell a hostile NPC what they saw.
#include "AI/MWArtificialBonhomie.h"

#include <algorithm>
#include <cmath>

#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWWaypoint.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWPositionInterface.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "Posse/MWElementActorPC.h"
#include "World/MWConnection.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWRallyPoint.h"
#include "World/MWSector.h"
#include "World/MWSectorBuilding.h"
#include "World/MWSeekPoint.h"

namespace {

// States.
constexpr int32_t kStateIdle = 0;
constexpr int32_t kStateObject = 1;
constexpr int32_t kStateBody = 3;
constexpr int32_t kStateLooking = 4;
constexpr int32_t kStateTelling = 6;
constexpr int32_t kStateFleeing = 8;
constexpr int32_t kStatePrisoner = 9;

// Behaviour codes.
constexpr int32_t kGettingUp = 4;
constexpr int32_t kWalkingToBody = 9;
constexpr int32_t kLookingAtBody = 11;
constexpr int32_t kLookingAtPlace = 79;
constexpr int32_t kAtDeadBody = 83;
constexpr int32_t kAtPassiveBody = 84;
constexpr int32_t kAfterKnockDown = 176;
constexpr int32_t kHitByBlow = 197;
constexpr int32_t kGettingUpAfterBlow = 198;
constexpr int32_t kLookingAtObject = 199;
constexpr int32_t kFleeLeg200 = 200;
constexpr int32_t kIntoBuilding = 205;
constexpr int32_t kHiding = 206;
constexpr int32_t kFleeingInLegs = 207;
constexpr int32_t kToRallyPoint = 208;
constexpr int32_t kThroughRallyDoor = 209;
constexpr int32_t kToNPCInside = 210;
constexpr int32_t kToNPCMet = 211;
constexpr int32_t kBeforeTelling = 212;
constexpr int32_t kTelling = 213;
constexpr int32_t kToldInPassing = 214;

// Event codes beyond the base's names.
constexpr int32_t kBodySeen = 10;
constexpr int32_t kElementToCheck = 11;
constexpr int32_t kNPCMet = 12;
constexpr int32_t kSpottedTarget14 = 14;
constexpr int32_t kHitAndSurvived = 32;
constexpr int32_t kWitnessedAttack = 47;

// Attitudes.
constexpr int32_t kAttitudeReporter = 0;
// Becomes kAttitudeFrightened on the first person this civilian notices out in the open, so it
// lasts one noticing at most.
constexpr int32_t kAttitudeNervous = 1;
// Becomes kAttitudeFrightened when a posse noise is heard and the member who made it is in view.
constexpr int32_t kAttitudeWary = 3;
constexpr int32_t kAttitudeFrightened = 4;

// Phrases.
constexpr int32_t kPhraseBody = 5;
constexpr int32_t kPhraseDeadBody = 6;
constexpr int32_t kPhraseNoise = 7;
constexpr int32_t kPhraseFlee = 21;
constexpr int32_t kPhraseComeHere = 54;
constexpr int32_t kPhraseThere = 55;

// Vision modes.
constexpr uint32_t kVisionRoutine = 1;
constexpr uint32_t kVisionFlight = 2;
constexpr uint32_t kVisionFacing = 7;
constexpr uint32_t kVisionLooking = 8;
constexpr uint32_t kVisionStaring = 11;

// Stimulus types.
constexpr int32_t kStimulusPosseNoise0 = 0;
constexpr int32_t kStimulusPosseNoise1 = 1;
// ReactToStimulus tests the whole range from here to kStimulusAlarming5, so types 3 and 4 are
// alarming too, though they have no name here.
constexpr int32_t kStimulusAlarming2 = 2;
constexpr int32_t kStimulusAlarming5 = 5;
constexpr int32_t kStimulusGlance = 13;

constexpr uint16_t kObjectDynamite = 6;
constexpr uint8_t kFlightLevel = 8;
constexpr uint8_t kShortFlightLevel = 5;
constexpr int32_t kFlightAlert = 2;
constexpr uint16_t kRunFlags = 0x1;
constexpr uint16_t kTurnBackFlags = 0x44;
constexpr uint16_t kLegFlags = 0x15;
constexpr uint32_t kGlanceTicks = 20;
constexpr int32_t kReasonNoticed = 11;
constexpr int32_t kReasonFlight = 13;
// The single step that stands the NPC up.
constexpr int32_t kGetUpCommand = 65;
constexpr int32_t kGetUpAction = 185;
// Farther than this (largest coordinate) the body is not looked at.
constexpr float kBodyReach = 60.0f;
// Seek points farther than this (largest coordinate) are not named.
constexpr float kSeekReach = 800.0f;
// A dot product of two offsets grows quickly: two parallel offsets of 300 give 90000, which is
// held at this cap. Seek points that reach the cap tie, and the first one found stays chosen.
constexpr float kBestScoreCap = 65535.0f;
// Used both to scale the step into the building and, as its reciprocal, to shrink that step to one
// unit, so both uses must keep sharing this value.
constexpr float kDoorStepIn = 20.0f;

// Without a tick counter the time is 0, so callers can stamp an event without a check of their
// own.
uint32_t TickNow()
{
    const uint32_t* ticks = MWArtificialIntelligence::gTickCounter;
    return ticks != nullptr ? *ticks : 0;
}

MWLocation PlaceOf(MWElement* element)
{
    return MWArtificialIntelligence::GetElementLocation(element, false);
}

// The posse place of a player character; -1 for anything else.
int32_t PosseIndexOf(const MWElement* element)
{
    MWEngine* engine = MWEngine::Instance();
    // A null element must end here, or it could match a posse place that holds null.
    if (engine == nullptr || element == nullptr) return -1;
    for (uint32_t i = 0; i < engine->posseList.GetCount(); ++i)
        if (engine->GetPlayerCharacter(i) == element) return static_cast<int32_t>(i);
    return -1;
}

// Where a thrown object will land: a projectile's aim point; where it is for anything else.
VCGeoPoint2D LandingPoint(MWElement* element)
{
    const auto* projectile = dynamic_cast<const MWElementProjectile*>(element);
    if (projectile == nullptr) return element->sprite->GetPosition();
    MWVector3D aim;
    projectile->GetAimPoint(aim);
    return VCGeoPoint2D(aim.x, aim.y);
}

// The kind tag decides, and only then is the static cast valid. Null goes in and comes out as
// null, so callers test only the result.
MWElementActorNPC* AsNPC(MWElement* element)
{
    return element != nullptr && MWElementKind::IsNPC(element->kind)
               ? static_cast<MWElementActorNPC*>(element)
               : nullptr;
}

// The goal of the walks to a door in FleeFrom and HideInBuilding. Point, area and layer must all
// come from the same side, or the place would name a point in the wrong area.
MWLocation DoorSideB(const MWConnection& door)
{
    MWLocation place;
    place.x = door.pointB.x;
    place.y = door.pointB.y;
    place.area = door.sideB;
    place.layer = door.layerB;
    return place;
}

// Judges by the area the sprite stands in now, not by enteredSector, which the reaction procedures
// use to tell inside from outside.
bool InBuilding(const MWElementActorNPC& npc)
{
    const MWSector* area = npc.sprite->motionArea;
    return area != nullptr && (area->kindBits & MWSector::kKindBuilding) != 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The front and the dispatch.

bool MWArtificialBonhomie::HandleEvent(const MWAIEvent& event)
{
    // The handling may post further events to this NPC; the original stays as it came.
    const MWAIEvent copy = event;
    // A refused event leaves no trace in the history and gets no reaction, but FinishEvent still
    // has to run, as it does on the normal way out.
    if (!PreHandleEvent(copy)) {
        FinishEvent();
        return true;
    }
    // Recorded before the posture test, so the history also grows for an NPC that cannot react.
    RecordEventHistory(copy.code);
    // A sprite without the postures the reactions play cannot react at all.
    if (hasWeaponAnimations != 0) DispatchEvent(copy);
    FinishEvent();
    return true;
}

void MWArtificialBonhomie::RecordEventHistory(int32_t code)
{
    static constexpr uint16_t kCountLimit = 1000;
    // Only a repeat of the newest code raises a count. The sequence 0, 0, 3, 0 leaves three
    // entries, newest first: 0 once, 3 once, 0 twice.
    if (code != historyCodes[0]) {
        // Source and target overlap by one place to the right, so the copy must run from the back.
        // The fifth and oldest entry drops out, and codes and counts must shift together to stay
        // paired.
        std::copy_backward(historyCodes, historyCodes + 4, historyCodes + 5);
        std::copy_backward(historyCounts, historyCounts + 4, historyCounts + 5);
        historyCodes[0] = code;
        historyCounts[0] = 1;
    } else if (historyCounts[0] <= kCountLimit) {
        ++historyCounts[0];
    }
}

// The state decides first which events count, and a code that a state does not list is dropped.
// Most reactions end in SetState plus a timer or a walk, whose end comes back here as the next
// event and moves the chain on.
void MWArtificialBonhomie::DispatchEvent(const MWAIEvent& event)
{
    const int32_t code = event.code;
    switch (state) {
    case kStateIdle:
        // While getting up, everything but the timer is ignored, so that no reaction can start
        // before the NPC stands.
        if (behaviourCode == kGettingUp) {
            if (code != MWAIEvent::kReactionTimer) return;
            // Awareness gathered before the NPC went down is wiped, so that noticing starts again
            // from zero.
            std::fill(std::begin(awareness), std::end(awareness), 0);
            owner->SetVisionMode(kVisionFlight);
            SetState(kStateLooking, kLookingAtPlace);
            StartReactionTimer(60);
        } else if (code == MWAIEvent::kRecovered) {
            // The recovery chain: stun cleared, get-up step added, timer of 20, then the looking
            // state for 60, after which HandleStateLooking resumes the routine.
            owner->SetStunLevel(0, false);
            owner->SetVisionMode(kVisionFacing);
            AddGetUpStep();
            SetState(kStateIdle, kGettingUp);
            StartReactionTimer(20);
        }
        return;
    case kStateObject:
        if (code == kElementToCheck) ReactToObject(event.element);
        return;
    case kStateRoutine:
        switch (code) {
        case MWAIEvent::kNewlyNoticed:
        case MWAIEvent::kAwarenessReached2:
        case MWAIEvent::kStimulus:
        case kBodySeen:
        case kElementToCheck:
        case kNPCMet: React(event); return;
        case MWAIEvent::kForgotten: pointOfInterest = PlaceOf(event.element); return;
        case kHitAndSurvived: FleeToDoor(kFlightLevel, false, kFlightAlert); return;
        case kWitnessedAttack:
            FleeFromPoint(PlaceOf(event.element).GetPoint(), kFlightLevel, kFlightAlert);
            return;
        // Named only to be swallowed; without these two cases they would fall through to
        // HandleRoutineEvent.
        case MWAIEvent::kStepEnded:
        case kSpottedTarget14: return;
        default: HandleRoutineEvent(event); return;
        }
    // A further body seen is not listed here, so it cannot restart the look at the first one.
    case kStateBody:
        switch (code) {
        case MWAIEvent::kNewlyNoticed:
        case MWAIEvent::kAwarenessReached2:
        case MWAIEvent::kStimulus:
        case kElementToCheck:
        case kNPCMet: React(event); return;
        case MWAIEvent::kForgotten: pointOfInterest = PlaceOf(event.element); return;
        case MWAIEvent::kMovementFailed:
        case MWAIEvent::kWatchedActorChanged: ResumeRoutine(); return;
        case MWAIEvent::kMovementDone:
            if (behaviourCode == kWalkingToBody) ArriveNearBody();
            return;
        case MWAIEvent::kReactionTimer:
            // The timer matters only during the first look. In the walk that follows it is
            // ignored, and the end of the movement leads to ArriveNearBody.
            if (behaviourCode != kLookingAtBody) return;
            owner->SetVisionMode(kVisionLooking);
            SetState(kStateBody, kWalkingToBody);
            GoToLocation(pointOfInterest, 30, 0);
            return;
        default: return;
        }
    case kStateLooking: HandleStateLooking(event); return;
    case kStateTelling: HandleStateTelling(event); return;
    case kStateFleeing: HandleStateFleeing(event); return;
    // A prisoner mostly just turns its head, and turns back to the linked actor when what it
    // noticed is forgotten. Dynamite still makes it react, since ReactToObject does not depend on
    // the state.
    case kStatePrisoner:
        switch (code) {
        case MWAIEvent::kNewlyNoticed: owner->FaceActor(event.element, false); return;
        case MWAIEvent::kForgotten:
            pointOfInterest = PlaceOf(event.element);
            owner->FaceActor(owner->linkedActor, false);
            return;
        case kElementToCheck: ReactToObject(event.element); return;
        // Once the wait is over it runs from the actor it is linked to; with no linked actor there
        // is nothing to run from and it stays.
        case MWAIEvent::kWaitEnded:
            if (owner->linkedActor != nullptr)
                FleeFromPoint(PlaceOf(owner->linkedActor).GetPoint(), 10, 1);
            return;
        default: return;
        }
    default: return;
    }
}

void MWArtificialBonhomie::React(const MWAIEvent& event)
{
    switch (event.code) {
    case MWAIEvent::kNewlyNoticed: ReactToNewlyNoticed(event.element); return;
    case MWAIEvent::kAwarenessReached2: ReactToAwareness(event.element); return;
    case MWAIEvent::kStimulus: ReactToStimulus(event); return;
    case kBodySeen: ReactToBody(event.element); return;
    case kElementToCheck: ReactToObject(event.element); return;
    case kNPCMet: ReactToMeeting(AsNPC(event.element)); return;
    default: return;
    }
}

// Here the civilian stands and looks until its timer ends. Any reaction that comes first replaces
// the state, and with it what the timer would have led to.
void MWArtificialBonhomie::HandleStateLooking(const MWAIEvent& event)
{
    switch (event.code) {
    case MWAIEvent::kNewlyNoticed:
    case MWAIEvent::kAwarenessReached2:
    case MWAIEvent::kStimulus:
    case kBodySeen:
    case kElementToCheck:
    case kNPCMet: React(event); return;
    case MWAIEvent::kForgotten: pointOfInterest = PlaceOf(event.element); return;
    case kWitnessedAttack:
        FleeFromPoint(PlaceOf(event.element).GetPoint(), kFlightLevel, kFlightAlert);
        return;
    // The behaviour code set on arrival decides how the look ends: a dead body sends the civilian
    // to a door, a passive one or a mere place back to its routine.
    case MWAIEvent::kReactionTimer:
        if (behaviourCode == kLookingAtPlace || behaviourCode == kAtPassiveBody)
            ResumeRoutine();
        else if (behaviourCode == kAtDeadBody)
            FleeToDoor(kShortFlightLevel, false, kFlightAlert);
        return;
    default: return;
    }
}

// Covers three ways of telling: at a rally point, after walking up to an NPC it met, and in
// passing. The first two go through kBeforeTelling and kTelling and end in HideInBuilding; telling
// in passing ends in the routine.
void MWArtificialBonhomie::HandleStateTelling(const MWAIEvent& event)
{
    switch (event.code) {
    case MWAIEvent::kForgotten: pointOfInterest = PlaceOf(event.element); return;
    case MWAIEvent::kStimulus: ReactToStimulus(event); return;
    case kElementToCheck: ReactToObject(event.element); return;
    case kNPCMet: React(event); return;
    case MWAIEvent::kMovementDone:
        switch (behaviourCode) {
        // A rally point without a door has nobody inside to tell, so reaching it is the end of the
        // errand.
        case kToRallyPoint: ResumeRoutine(); return;
        case kThroughRallyDoor: GoInToTell(); return;
        // The NPC inside was already given the place in GoInToTell, so only the gesture remains
        // and the shortest timer is enough.
        case kToNPCInside:
            SetState(kStateTelling, kBeforeTelling);
            StartReactionTimer(1);
            return;
        // The NPC met was only called over so far; the place itself is handed to it here, on
        // arrival, before the pointing and the phrase.
        case kToNPCMet: {
            MWElementActorNPC* npc = AsNPC(threeElements[1]);
            owner->FaceActor(npc, true);
            owner->SetVisionMode(kVisionFacing);
            TellPlace(npc, pointOfInterest);
            SetState(kStateTelling, kBeforeTelling);
            StartReactionTimer(15);
            return;
        }
        default: return;
        }
    case MWAIEvent::kReactionTimer:
        if (behaviourCode == kBeforeTelling) {
            Say(kPhraseThere, 0);
            TurnAndUse(pointOfInterest);
            SetState(kStateTelling, kTelling);
            StartReactionTimer(20);
        } else if (behaviourCode == kTelling) {
            HideInBuilding();
        } else if (behaviourCode == kToldInPassing) {
            ResumeRoutine();
        }
        return;
    default: return;
    }
}

// Blows and knock-downs are handled first and return at once, so that no other event can pull an
// NPC lying on the ground into a run.
void MWArtificialBonhomie::HandleStateFleeing(const MWAIEvent& event)
{
    const int32_t code = event.code;
    if (behaviourCode == kHitByBlow) {
        if (code == MWAIEvent::kStepEnded) {
            // Stays down for a drawn time of 50 to 99, counted from the end of the fall and not
            // from the blow.
            StartReactionTimer(static_cast<uint16_t>(ShellRand() % 50 + 50));
        } else if (code == MWAIEvent::kReactionTimer) {
            SetState(kStateFleeing, kGettingUpAfterBlow);
            AddGetUpStep();
        }
        return;
    }
    if (behaviourCode == kAfterKnockDown) {
        if (code != MWAIEvent::kStepEnded) return;
        // Without a known attacker there is no point to run away from, so a door is the goal
        // instead.
        if (targetActor == nullptr)
            FleeToDoor(kShortFlightLevel, false, kFlightAlert);
        else
            FleeFromPoint(PlaceOf(targetActor).GetPoint(), kShortFlightLevel, kFlightAlert);
        return;
    }
    switch (code) {
    case MWAIEvent::kNewlyNoticed:
        // Out in the open a fleeing civilian has eyes for its way only.
        if (owner->enteredSector != nullptr) ReactToNewlyNoticed(event.element);
        return;
    case MWAIEvent::kForgotten: pointOfInterest = PlaceOf(event.element); return;
    case MWAIEvent::kStimulus: ReactToStimulus(event); return;
    case kNPCMet: React(event); return;
    // A failed leg counts as a finished one: the flight goes on with another leg instead of
    // stopping at an obstacle. The code is passed on because TakeNextFlightLeg notes which of the
    // two it was.
    case MWAIEvent::kMovementDone:
    case MWAIEvent::kMovementFailed:
        if (behaviourCode == kFleeLeg200 || behaviourCode == kIntoBuilding ||
            behaviourCode == kFleeingInLegs)
            TakeNextFlightLeg(code);
        return;
    case MWAIEvent::kReactionTimer:
        if (behaviourCode == kLookingAtObject) {
            FleeFromPoint(searchPoint, kFlightLevel, kFlightAlert);
        } else if (behaviourCode == kHiding) {
            ResumeRoutine();
        } else if (behaviourCode == kFleeingInLegs) {
            // A leg that takes too long ends the flight after the next one.
            flightLevel = 1;
            // Posted as if the leg had ended: TakeNextFlightLeg lowers the level from 1 to 0 and
            // starts one more leg, and the end of that leg finds 0 and hides.
            PostEvent(MWAIEvent::kMovementDone);
        }
        return;
    // Leaves exactly one more leg to run: a long flight is cut short, while one already on its
    // last leg gets another.
    case kBodySeen: flightLevel = 1; return;
    default: return;
    }
}

// Everything is tested again on arrival, since the body may have been carried off, got up or been
// forgotten during the walk. Any failed test simply returns the civilian to its routine.
void MWArtificialBonhomie::ArriveNearBody()
{
    MWElement* body = watchedActor;
    if (body == nullptr) {
        ResumeRoutine();
        return;
    }
    const MWVector3D& there = body->sprite->worldPoint;
    const MWVector3D& here = owner->sprite->worldPoint;
    // The largest single offset counts, not the true distance: offsets of 50, 55 and 10 give 55
    // and pass, while 61 on one axis alone fails. Exactly 60 still passes.
    const float reach = std::max({std::fabs(there.x - here.x), std::fabs(there.y - here.y),
                                  std::fabs(there.z - here.z)});
    if (reach > kBodyReach) {
        ResumeRoutine();
        return;
    }
    const bool dead = body->sprite->posture == MWPositionInterface::kPostureDead;
    const MWElementActorNPC* npc = AsNPC(body);
    const bool passive = npc != nullptr && npc->behaviourCode == kBehaviourPassive;
    if (!dead && !passive) {
        ResumeRoutine();
        return;
    }
    if (dead) Say(kPhraseDeadBody, 0);
    // Dead wins over passive when both hold. The choice matters when the timer ends, since
    // HandleStateLooking flees from the one and resumes after the other.
    SetState(kStateLooking, dead ? kAtDeadBody : kAtPassiveBody);
    owner->FaceActor(body, true);
    owner->SetVisionMode(kVisionFacing);
    StartReactionTimer(60);
}

void MWArtificialBonhomie::AddGetUpStep()
{
    // Tested before the step is created, so that nothing is allocated that no manager would take
    // over.
    if (stepManager == nullptr) return;
    auto* step = new MWSequenceElement;
    step->SetCodes(1, kGetUpCommand, owner, 0, 0, kGetUpAction, 0);
    stepManager->AddSingleStep(step);
}

// The other NPC handles the event inside this call, so its state may already have changed when the
// caller's next line runs.
void MWArtificialBonhomie::CallOver(MWElementActorNPC* npc)
{
    if (npc == nullptr) return;
    npc->HandleEvent(
        MWAIEvent::FromElement(MWAIEvent::kComeToMe, MWAIEvent::kSourceElement, owner));
}

// Sends the place together with the stamp and reason of this civilian's own interest, so
// interestReason must be current before the call. The place is copied into the event first, so it
// may refer to a member of either NPC.
void MWArtificialBonhomie::TellPlace(MWElementActorNPC* npc, const MWLocation& place)
{
    if (npc == nullptr) return;
    MWAIEvent told = MWAIEvent::FromElement(MWAIEvent::kToldPlace,
                                            MWAIEvent::kSourceLocationElementValue, owner);
    told.location = place;
    told.stamp = interestStamp;
    told.reason = interestReason;
    npc->HandleEvent(told);
}

// ---------------------------------------------------------------------------------------------
// Flight.

void MWArtificialBonhomie::TakeNextFlightLeg(int32_t code)
{
    // No legs left: the civilian hides where it stands, facing the danger if one is known and
    // otherwise a random direction, and goes back to its routine after a wait of 500 to 999.
    if (flightLevel == 0) {
        SetState(kStateFleeing, kHiding);
        if (useSearchPoint != 0) {
            TurnTowards(searchPoint, false);
        } else {
            VCGeoVector2D along;
            along.SetDirection16(ShellRand() & 15, 1.0f);
            TurnAlong(along, false);
        }
        owner->SetVisionMode(kVisionRoutine);
        SetAlertState(1, false);
        StartReactionTimer(static_cast<uint16_t>(ShellRand() % 500 + 500));
        return;
    }
    --flightLevel;
    const MWLocation here = PlaceOf(owner);
    int32_t direction = 0;
    if (useSearchPoint == 0) {
        direction = ShellRand() & 15;
    } else {
        // Headings are sixteenths of a full turn, so 4 is a quarter turn. This one points from the
        // danger towards the civilian and so leads away from it.
        int32_t away = here.GetPoint().VectorFrom(searchPoint).GetDirection16(1.0f);
        if (previousLegEnded != 0) {
            // Varies the heading by at most two steps to either side, so that the path wavers but
            // still leads away.
            direction = away + (ShellRand() % 5 - 2);
        } else {
            // A leg cut short: NPCs spread to either side by their index.
            away += (owner->npcIndex & 1) != 0 ? 4 : -4;
            direction = away + (ShellRand() % 7 - 3);
        }
    }
    // Brings a sum outside the range back onto the circle, negative ones too: 14 + 2 = 16 becomes
    // 0, and 2 - 4 - 3 = -5 becomes 11.
    direction &= 15;
    // Between 30 and 129 long. The step vector has length 1, so this is the straight distance to
    // the target.
    const float length = static_cast<float>(ShellRand() % 100 + 30);
    previousLegEnded = code == MWAIEvent::kMovementDone ? 1 : 0;
    VCGeoVector2D step;
    step.SetDirection16(direction, 1.0f);
    MWLocation target = here;
    target.x += step.x * length;
    target.y += step.y * length;
    GoTo(target, kLegFlags);
}

// Chooses between hiding, running from the threat and fetching help at a rally point. Callers must
// set pointOfInterest first, because GoInToTell later passes it on as the place to look at.
void MWArtificialBonhomie::FleeFrom(MWElement* threat, int32_t reason)
{
    interestReason = reason;
    bool atPlace = false;
    MWRallyPoint* rally = FindRallyPoint(atPlace, false, 1);
    owner->SetVisionMode(kVisionFlight);
    const MWLocation threatPlace = PlaceOf(threat);
    // A list gathered earlier, for instance when a reporter noticed someone, is used as it is;
    // only an empty one is filled.
    if (targetsInRange.IsEmpty())
        SetTargetsInRange(threatPlace, static_cast<int32_t>(TickNow()), reason, true);
    for (int32_t i = 0; i < static_cast<int32_t>(targetsInRange.GetCount()); ++i) {
        MWElementActorNPC* npc = AsNPC(*targetsInRange.GetAt(i));
        if (npc != nullptr && Sees(npc, threat)) {
            // Running to someone who already has the threat in view would only lead it on.
            targetsInRange.RemoveAll();
            HideInBuilding();
            return;
        }
    }
    // With no rally point to be had, plain flight from the threat is what remains.
    if (rally == nullptr) {
        FleeFromPoint(threatPlace.GetPoint(), kFlightLevel, kFlightAlert);
        return;
    }
    auto* door = static_cast<MWConnection*>(rally->data);
    // The rally point's data is its door. Without one the civilian only runs to the spot itself.
    if (door == nullptr) {
        SetState(kStateTelling, kToRallyPoint);
        GoTo(rally->location, kRunFlags);
        return;
    }
    SetState(kStateTelling, kThroughRallyDoor);
    // Kept for GoInToTell, which steps inside past this door and also hands it to the NPC it
    // tells.
    areaItem = door;
    GoTo(DoorSideB(*door), kRunFlags);
}

bool MWArtificialBonhomie::Sees(MWElementActorNPC* npc, MWElement* threat)
{
    if (threat == nullptr) return false;
    if (MWElementKind::IsActor(threat->kind))
        return npc->CanSeeActor(static_cast<MWElementActor*>(threat));
    MWVector3D body;
    npc->GetBodyPoint(body);
    const MWVector3D& point = threat->sprite->worldPoint;
    const float dx = point.x - body.x;
    const float dy = point.y - body.y;
    const float dz = point.z - body.z;
    const float range = static_cast<float>(npc->vision.effectiveRange);
    // Compares squares and so needs no root: offsets of 30, 40 and 0 give 2500, which a range of
    // 50 just reaches.
    if (dx * dx + dy * dy + dz * dz > range * range) return false;
    const MWFastFindGrid* grid = MWFastFindGrid::gInstance;
    // Without a grid no line can be checked, and the threat counts as unseen.
    return grid != nullptr && grid->IsLineClear3D(body, point, 1);
}

// Ends in the hiding behaviour either way: at once when there is no door, otherwise when the walk
// to the door ends.
void MWArtificialBonhomie::HideInBuilding()
{
    MWConnection* door = FindNearestDoor(nullptr);
    if (door != nullptr) {
        SetState(kStateFleeing, kIntoBuilding);
        owner->SetVisionMode(kVisionFlight);
        // With level 0, TakeNextFlightLeg starts no further leg when this walk ends or fails, but
        // goes straight to hiding.
        flightLevel = 0;
        GoTo(DoorSideB(*door), kRunFlags);
        return;
    }
    SetState(kStateFleeing, kHiding);
    owner->SetVisionMode(kVisionRoutine);
    SetAlertState(1, false);
    StartReactionTimer(static_cast<uint16_t>(ShellRand() % 500 + 500));
}

// Looks for someone on duty in the building, gives them the place of interest and steps in to meet
// them. If nobody is there, the civilian hides inside with its alert state back at 0.
void MWArtificialBonhomie::GoInToTell()
{
    targetsInRange.RemoveAll();
    // The walk can end without the civilian being inside; then it looks for a door to flee
    // through.
    if (!InBuilding(*owner)) {
        FleeToDoor(kShortFlightLevel, false, kFlightAlert);
        return;
    }
    threeElements[1] = nullptr;
    MWElementActorNPC* told = nullptr;
    if (auto* building = dynamic_cast<MWSectorBuilding*>(owner->sprite->motionArea)) {
        for (int32_t i = 0; i < static_cast<int32_t>(building->actorsInside.GetCount()); ++i) {
            MWElementActorNPC* npc = AsNPC(*building->actorsInside.GetAt(i));
            // The first one on duty in the building's list is taken, not the nearest. Civilians
            // answer IsOnDuty with false, so neither this NPC nor another civilian is chosen.
            if (npc != nullptr && npc->IsOnDuty()) {
                told = npc;
                break;
            }
        }
    }
    if (told == nullptr) {
        SetState(kStateFleeing, kHiding);
        SetAlertState(0, false);
        StartReactionTimer(static_cast<uint16_t>(ShellRand() % 500 + 500));
        return;
    }
    threeElements[1] = told;
    // Place and door must be handed over before CallOver, because the other NPC handles that event
    // at once and may need them.
    told->pointOfInterest = pointOfInterest;
    told->areaItem = areaItem;
    CallOver(told);
    SetState(kStateTelling, kToNPCInside);

    // A step inside, beyond the door's first side, where the NPC on duty can be told.
    const MWConnection* door = areaItem;
    if (door == nullptr) return;
    const VCGeoPoint2D a = door->pointA;
    const VCGeoVector2D inward = a.VectorFrom(door->pointB);
    // Scales the step so that its larger coordinate is 20: an inward vector of (30, -40) has 40 as
    // the larger one and becomes (15, -20).
    const float larger = inward.MaxNorm();
    // Both sides at one point give no direction to step in.
    const VCGeoVector2D v = larger > 0.0f ? ScalarTimesVector(kDoorStepIn / larger, inward)
                                          : VCGeoVector2D(0.0f, 0.0f);
    MWLocation target;
    target.area = door->sideA;
    target.layer = door->layerA;
    const VCGeoPoint2D stepped = a.Plus(v);
    const MWFastFindGrid* grid = MWFastFindGrid::gInstance;
    const bool reachable =
        grid != nullptr &&
        grid->IsPlaceReachable(a, stepped, door->layerA,
                               owner->sprite->GetCurrentPosturePosition());
    // If the full step is blocked, a twentieth of it is used, (0.75, -1) in that example, which
    // stays right beside the door point.
    const VCGeoPoint2D goal =
        reachable ? stepped : a.Plus(ScalarTimesVector(1.0f / kDoorStepIn, v));
    target.x = goal.x;
    target.y = goal.y;
    GoTo(target, 0);
}

// ---------------------------------------------------------------------------------------------
// The reaction procedures.

void MWArtificialBonhomie::ReactToNewlyNoticed(MWElement* element)
{
    // Things are not noticed this way; dynamite comes in as an element to check and is handled by
    // ReactToObject.
    if (element == nullptr || MWElementKind::IsObject(element->kind) ||
        MWElementKind::IsProjectile(element->kind))
        return;
    // Being found indoors frightens every attitude but the reporter's, even one that has no case
    // in the switch below.
    if (owner->enteredSector != nullptr && attitude != kAttitudeReporter) {
        FleeToDoor(kFlightLevel, false, kFlightAlert);
        return;
    }
    const MWLocation place = PlaceOf(element);
    switch (attitude) {
    case kAttitudeReporter:
        owner->AlertToEvent(place, kGlanceTicks);
        if (targetsInRange.IsEmpty())
            SetTargetsInRange(place, static_cast<int32_t>(TickNow()), kReasonNoticed, true);
        return;
    // Nothing to be seen happens yet; the changed attitude is what lets ReactToAwareness answer
    // with flight later on.
    case kAttitudeNervous: attitude = kAttitudeFrightened; return;
    case kAttitudeWary: {
        const MWHikingGuide::Way* way = patrolWalker.GetWay();
        if (behaviourCode == kBehaviourToWaypoint && alertState == 0 && way != nullptr &&
            !way->empty()) {
            // Turns back along its way, away from what it noticed.
            StopReaction();
            SetAlertState(1, false);
            // The direction has to be flipped before Advance, so that the step already goes the
            // new way, back to the waypoint it came from.
            patrolWalker.forward = patrolWalker.forward != 0 ? 0 : 1;
            patrolWalker.Advance();
            // The index is held to the last waypoint: with a way of 4, a current of 4 is read as
            // 3.
            GoToWaypoint((*way)[std::min<size_t>(patrolWalker.current, way->size() - 1)],
                         kTurnBackFlags);
            return;
        }
        const bool marked = MWElementKind::IsActor(element->kind) &&
                            static_cast<MWElementActor*>(element)->IsHeld();
        if (marked)
            FleeFromPoint(place.GetPoint(), kFlightLevel, kFlightAlert);
        else
            owner->AlertToEvent(place, kGlanceTicks);
        return;
    }
    case kAttitudeFrightened: {
        SetAlertState(1, false);
        StopReaction();
        const int32_t index = PosseIndexOf(element);
        // Only posse members have an awareness entry, so for anyone else the civilian just stops
        // and stays alert.
        if (index >= 0) SetPCAwareness(index, 2);
        return;
    }
    default: return;
    }
}

// Only the frightened attitude acts here; the nervous and the wary have to become frightened
// first.
void MWArtificialBonhomie::ReactToAwareness(MWElement* element)
{
    if (attitude != kAttitudeFrightened || element == nullptr) return;
    SetAlertState(1, false);
    StopReaction();
    pointOfInterest = PlaceOf(element);
    Say(kPhraseFlee, 0);
    FleeFrom(element, kReasonFlight);
}

// Posse noises are judged by attitude, and alarming ones make any attitude run, but indoors both
// are ignored. A type 13 stimulus works indoors as well, and since the telling and fleeing states
// pass stimuli here, it can break off either of them.
void MWArtificialBonhomie::ReactToStimulus(const MWAIEvent& event)
{
    const int32_t type = event.stimulusType;
    const MWLocation& place = event.location;
    const bool inside = owner->enteredSector != nullptr;
    if (type == kStimulusPosseNoise0 || type == kStimulusPosseNoise1) {
        if (inside) return;
        switch (attitude) {
        case kAttitudeReporter: owner->AlertToEvent(place, kGlanceTicks); return;
        case kAttitudeNervous:
            owner->AlertToEvent(place, kGlanceTicks);
            FleeFromPoint(place.GetPoint(), kFlightLevel, kFlightAlert);
            return;
        case kAttitudeWary:
        case kAttitudeFrightened: {
            // An index that names no posse member is a noise from nobody to be seen.
            MWEngine* engine = MWEngine::Instance();
            MWElementActor* member =
                engine != nullptr && event.index < engine->posseList.GetCount()
                    ? engine->GetPlayerCharacter(event.index)
                    : nullptr;
            // With the noisemaker in view there is someone to report, so FleeFrom may look for a
            // rally point. Unseen, there is only a place to run away from.
            if (member != nullptr && owner->CanSeeActor(member)) {
                if (attitude == kAttitudeWary) attitude = kAttitudeFrightened;
                SetAlertState(1, false);
                StopReaction();
                pointOfInterest = PlaceOf(member);
                FleeFrom(member, kReasonFlight);
            } else {
                StopReaction();
                owner->AlertToEvent(place, kGlanceTicks);
                FleeFromPoint(place.GetPoint(), kFlightLevel, kFlightAlert);
            }
            return;
        }
        default: return;
        }
    }
    if (type >= kStimulusAlarming2 && type <= kStimulusAlarming5) {
        if (inside) return;
        StopReaction();
        owner->AlertToEvent(place, kGlanceTicks);
        FleeFromPoint(place.GetPoint(), kFlightLevel, kFlightAlert);
        return;
    }
    if (type == kStimulusGlance) {
        StopReaction();
        Say(kPhraseNoise, 0);
        SetState(kStateLooking, kLookingAtPlace);
        SetAlertState(1, false);
        pointOfInterest = place;
        TurnTowards(pointOfInterest, false);
        owner->FaceEventPoint(pointOfInterest, false);
        owner->SetVisionMode(kVisionLooking);
        StartReactionTimer(60);
    }
}

// Starts a chain: stare for 40, walk to the place, then ArriveNearBody decides what the body is.
// The place walked to is the one recorded here, unless something forgotten meanwhile replaces it.
void MWArtificialBonhomie::ReactToBody(MWElement* body)
{
    if (body == nullptr) return;
    StopReaction();
    Say(kPhraseBody, 0);
    pointOfInterest = PlaceOf(body);
    SetState(kStateBody, kLookingAtBody);
    watchedActor = body;
    TurnTowards(pointOfInterest, false);
    owner->FaceEventPoint(pointOfInterest, false);
    owner->SetVisionMode(kVisionStaring);
    SetAlertState(1, false);
    StartReactionTimer(40);
}

void MWArtificialBonhomie::ReactToObject(MWElement* element)
{
    if (element == nullptr || !MWElementKind::IsObject(element->kind)) return;
    // Other objects are ignored before StopReaction is reached, so that they do not disturb what
    // the civilian is doing.
    if (static_cast<MWElementObject*>(element)->subtype != kObjectDynamite) return;
    StopReaction();
    TurnTowards(PlaceOf(element), false);
    owner->FaceActor(element, true);
    owner->SetVisionMode(kVisionStaring);
    // An alert state of 2 is kept, since setting 1 would lower it in the middle of a flight.
    if (alertState != 2) SetAlertState(1, false);
    // The civilian looks at the object where it is now, but when the timer of 15 ends it runs from
    // where the object will land.
    searchPoint = LandingPoint(element);
    threeElements[0] = element;
    SetState(kStateFleeing, kLookingAtObject);
    StartReactionTimer(15);
}

// What the other NPC is doing decides: one in state 1 or in its routine is called over and told
// face to face, one already looking about is told in passing. A reporter speaks only to the latter
// and names a seek point instead of its own place of interest.
void MWArtificialBonhomie::ReactToMeeting(MWElementActorNPC* npc)
{
    if (npc == nullptr) return;
    // The NPC to tell is kept after StopReaction, which forgets it.
    if (attitude != kAttitudeReporter) {
        switch (npc->state) {
        case 1:
        case kStateRoutine:
            targetsInRange.RemoveAll();
            Say(kPhraseComeHere, 0);
            CallOver(npc);
            owner->FaceActor(npc, false);
            owner->SetVisionMode(kVisionLooking);
            StopReaction();
            threeElements[1] = npc;
            SetState(kStateTelling, kToNPCMet);
            GoToLocation(PlaceOf(npc), 40, kRunFlags);
            return;
        case kStateBody:
        case kStateLooking:
        case 7:
            Say(kPhraseThere, 0);
            TellPlace(npc, pointOfInterest);
            StopReaction();
            threeElements[1] = npc;
            SetState(kStateTelling, kToldInPassing);
            TurnAndUse(pointOfInterest);
            StartReactionTimer(30);
            return;
        default: return;
        }
    }
    // One that is not already looking for something gets no word from a reporter.
    if (npc->state != kStateBody && npc->state != kStateLooking) return;

    // The seek point that lies most along the way from the place of interest past this
    // civilian, within reach of it.
    const VCGeoPoint2D here = owner->sprite->GetPosition();
    const VCGeoVector2D u = here.VectorFrom(pointOfInterest.GetPoint());
    const MWSeekPoint* best = nullptr;
    float bestScore = 0.0f;
    for (const MWSeekPoint* seek : MWSeekPoint::GlobalVector()) {
        if (seek == nullptr) continue;
        const VCGeoVector2D w = seek->location.GetPoint().VectorFrom(here);
        // Tested on the larger coordinate, so the reach is a square around the civilian: an offset
        // of (799, 799) still counts, and one of (800, 0) does not.
        if (!(w.MaxNorm() < kSeekReach)) continue;
        // Clamped rather than wrapped: a point behind is never better than none.
        const float score = std::clamp(std::trunc(u.Dot(w)), 0.0f, kBestScoreCap);
        // With the place of interest 100 to the west, a point 200 east and 50 north scores 100 *
        // 200 = 20000, and one to the west scores 0 and cannot win. The strict comparison keeps
        // the first of equal scores.
        if (score > bestScore) {
            bestScore = score;
            best = seek;
        }
    }
    // With no seek point ahead the reporter says nothing and carries on undisturbed, as
    // StopReaction has not run yet.
    if (best == nullptr) return;
    Say(kPhraseThere, 0);
    TellPlace(npc, best->location);
    StopReaction();
    threeElements[1] = npc;
    SetState(kStateTelling, kToldInPassing);
    TurnAndUse(best->location);
    StartReactionTimer(30);
}
