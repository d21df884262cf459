// The hostile behaviour's reactions to what the NPC perceives: stimuli, elements noticed and
// identified, comrades' sighting reports, attacks, alarms, bodies, burning gunpowder trails and
// Opal's charm. Each ends in a state and behaviour, a look and a timer or a pause.
#include "AI/MWArtificialMalignity.h"

#include "AI/MWAIEvent.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "Elements/MWCharacterProfile.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "Posse/MWElementActorPC.h"
#include "World/MWEngine.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace {

// States the reactions test and take.
constexpr int32_t kReactAlerted = 1;
constexpr int32_t kReactRoutine = 2;
constexpr int32_t kReactSearching = 3;
constexpr int32_t kReactLooking = 4;
constexpr int32_t kReactGuarding = 5;
constexpr int32_t kReactFleeing = 8;
constexpr int32_t kReactCombat = 10;
// Phrases.
constexpr int32_t kPhraseSeenBody = 5;
constexpr int32_t kPhraseWhat = 7;
constexpr int32_t kPhraseLastEnemyGone = 12;
constexpr int32_t kPhraseDisguise = 13;
constexpr int32_t kPhraseOlmedo = 14;
constexpr int32_t kPhraseEnemy = 21;
constexpr int32_t kPhraseOpal = 25;
constexpr int32_t kPhraseAlarm = 47;
constexpr int32_t kPhraseTrail = 53;
// Vision modes.
constexpr uint32_t kVisionSearch = 2;
constexpr uint32_t kVisionReport = 4;
constexpr uint32_t kVisionMachineGunHit = 6;
constexpr uint32_t kVisionWatch = 8;
constexpr uint32_t kVisionLook = 9;
constexpr uint32_t kVisionFix = 11;
// Glances, in ticks.
constexpr uint32_t kShortGlance = 20;
constexpr uint32_t kLongGlance = 30;
// Above this blood alcohol, attribute or trait the NPC counts as drunk, as keen and so on.
constexpr uint8_t kHalf = 50;
// The counters at which a clue no longer draws the NPC.
constexpr uint8_t kSightClueLimit = 41;
constexpr uint8_t kHeardClueLimit = 90;
constexpr uint8_t kQuietLimit = 30;
// A place this far (largest coordinate difference) from the walk's goal is a new place.
constexpr float kNewPlaceDistance = 150.0f;
// Melee and shooting distances (squared) of an identified enemy.
constexpr float kAimedMeleeSquared = 2499.0f;
// Squared to match SquaredDistance, so 900 stands for 30 units. The test in EngageActor is strict:
// at exactly 30 units this limit no longer applies.
constexpr float kMeleeSquared = 900.0f;
// This is 80 units squared. It is one of three alternative grounds for shooting in EngageActor, so
// a more distant enemy can still be shot at.
constexpr float kShootSquared = 6400.0f;
// The third alert countdown at which an object target is no longer worth the chase.
constexpr uint16_t kObjectChaseWord = 8192;
// The step commands the reactions queue.
constexpr int32_t kCommandMelee = 44;
constexpr int32_t kCommandMachineGun = 61;
// Nearest member search start (largest coordinate difference, 16 bits).
constexpr uint16_t kChaseStart = 54321;
// The grouping box's height over its width.
constexpr float kGroupBoxFactor = 0.57357645f;

bool IsOneOf(int32_t value, std::initializer_list<int32_t> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// The kind test is what makes the static_cast valid. Null and non-actor elements both come back as
// null, so callers need just one check before they touch actor members.
MWElementActor* AsActor(MWElement* element)
{
    return element != nullptr && MWElementKind::IsActor(element->kind)
               ? static_cast<MWElementActor*>(element)
               : nullptr;
}

// A dynamic_cast of null yields null, so callers may pass an unset link such as linkedActor or
// callerForHelp without testing it first.
MWElementActorNPC* AsNPC(MWElement* element) { return dynamic_cast<MWElementActorNPC*>(element); }

// Returns 0 for null and for objects as well as for an actor whose action code is 0. A test for a
// non-zero action therefore also rules out everything that is not an actor.
int32_t ActionOf(MWElement* element)
{
    const MWElementActor* actor = AsActor(element);
    return actor != nullptr ? actor->GetActionCode() : 0;
}

// A captive: an actor marked by one of its captive bytes; objects never count.
bool IsCaptive(MWElement* element)
{
    const MWElementActor* actor = AsActor(element);
    return actor != nullptr && actor->IsHeld();
}

// Finds an element's place in the hostile posse by comparing pointers. The result is -1 for null,
// for a non-member and when there is no engine, so callers must test it before using it as an
// index into awareness or perMemberBytes.
int32_t HostilePosseIndex(const MWElement* element)
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr || element == nullptr) return -1;
    // The search stops at kPosseSize even if the posse list is longer, which keeps a found index
    // below that size.
    const uint32_t count =
        std::min<uint32_t>(engine->posseList.GetCount(), MWArtificialIntelligence::kPosseSize);
    for (uint32_t i = 0; i < count; ++i)
        if (engine->GetPlayerCharacter(i) == element) return static_cast<int32_t>(i);
    return -1;
}

// Drops the layer, so distances measured between these points ignore whether the two places lie on
// the same one.
VCGeoPoint2D PointOf(const MWLocation& location) { return {location.x, location.y}; }

uint32_t CurrentTick()
{
    MWEngine* engine = MWEngine::Instance();
    return engine != nullptr ? engine->tickCounter : 0;
}

// Without an NPC or a sprite the result is a default-constructed location, not an error, so a
// caller that must tell the two apart has to check beforehand.
MWLocation LocationOfNPC(const MWElementActorNPC* npc)
{
    MWLocation place;
    if (npc != nullptr && npc->sprite != nullptr) npc->sprite->GetLocation(place);
    return place;
}

// Leaves out the square root. Compare the result with squared limits or with another squared
// distance, not with plain ones such as kNewPlaceDistance.
float SquaredDistance(const VCGeoPoint2D& a, const VCGeoPoint2D& b)
{
    return a.VectorFrom(b).SquaredLength();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Small shared pieces.

uint8_t MWArtificialMalignity::BehaviourTrait(uint32_t index) const
{
    // An NPC without a profile reads as 0 in each trait, so tests of the form "above kHalf" fail
    // for it and it takes the more cautious branch.
    return profile != nullptr ? profile->GetBehaviourTrait(index) : 0;
}

bool MWArtificialMalignity::OutdoorsAndActive() const
{
    return owner != nullptr && owner->IsActiveOutsideBuilding();
}

// All three conditions must hold, and the limits are inclusive: a blood alcohol or trait7 of 50
// still passes, 51 does not. SightingPath, OnPlayerNoise and OnSightingReported use this to decide
// whether the NPC leaves its place to search.
bool MWArtificialMalignity::RaisesAlarm() const
{
    return bloodAlcohol <= kHalf && OutdoorsAndActive() && trait7 <= kHalf;
}

// Hands the spare element on to attentionList2 and clears the slot, so a second call before the
// slot is refilled adds nothing twice.
void MWArtificialMalignity::MoveSpareElement()
{
    if (threeElements[0] == nullptr) return;
    attentionList2.AddTail(threeElements[0]);
    threeElements[0] = nullptr;
}

// ChaseReportedActor sets the byte and grows perMemberBytes when needed. An index beyond the
// current size therefore means "not reported yet", and elements outside the posse are not reported
// either.
bool MWArtificialMalignity::IsReported(MWElement* element) const
{
    const int32_t index = HostilePosseIndex(element);
    return index >= 0 && static_cast<size_t>(index) < perMemberBytes.size() &&
           perMemberBytes[static_cast<size_t>(index)] != 0;
}

bool MWArtificialMalignity::FacesStraightAtMe(MWElement* element) const
{
    const MWElementActor* actor = AsActor(element);
    if (actor == nullptr || owner == nullptr) return false;
    // The vector runs from the actor to this NPC, because it is compared with the actor's own
    // facing. Swapping the two ends would test whether the actor looks away.
    const VCGeoVector2D towardsMe =
        owner->sprite->GetPosition().VectorFrom(actor->sprite->GetPosition());
    // The directions must be equal, so an actor turned one direction step to the side does not
    // count as facing the NPC.
    return actor->sprite->direction ==
           static_cast<uint16_t>(towardsMe.GetDirection16(kGroupBoxFactor));
}

// The lightest reaction: it sets no state, behaviour or reaction timer here, which is why the
// handlers use it when the NPC's present occupation must go on.
void MWArtificialMalignity::Glance(const MWLocation& place, uint32_t ticks)
{
    if (owner != nullptr) owner->AlertToEvent(place, ticks);
}

void MWArtificialMalignity::QueueStep(int32_t command, MWElement* target)
{
    // Both pointers are tested before the step is allocated, so no step is created without a
    // manager to take it over.
    if (stepManager == nullptr || owner == nullptr) return;
    auto* step = new MWSequenceElement;
    step->SetTargetParams3(0, command, owner, target, 0, 0, 0);
    stepManager->AddSingleStep(step);
}

// Stores the place as pointOfInterest, then faces and turns to it. The flag only chooses whether
// the turn is started before or after the facing and the vision mode.
void MWArtificialMalignity::LookAtPlace(const MWLocation& place, uint32_t vision, bool turnFirst)
{
    pointOfInterest = place;
    if (turnFirst) TurnTowards(place, false);
    if (owner != nullptr) {
        owner->FaceEventPoint(place, false);
        owner->SetVisionMode(vision);
    }
    if (!turnFirst) TurnTowards(place, false);
}

// The vision mode changes even when the element is null; only the facing is skipped. Callers may
// therefore pass a target that is not set.
void MWArtificialMalignity::FaceElement(MWElement* element, uint32_t vision)
{
    if (owner == nullptr) return;
    if (element != nullptr) owner->FaceActor(element, true);
    owner->SetVisionMode(vision);
}

// ---------------------------------------------------------------------------------------------
// Stimuli.

void MWArtificialMalignity::OnStimulus(const MWAIEvent& event)
{
    // In these three behaviours stimuli are dropped before the gate, so they change neither the
    // priority nor the spare element.
    if (behaviourCode >= 140 && behaviourCode <= 142) return;
    const int32_t type = event.stimulusType;
    // An NPC at a usable target stays there and at most glances. Types 7 and 16 to 18 are missing
    // from the list and get no answer at all. This branch returns before the reaction gate, so the
    // priority is left as it was.
    if (IsAtUsableTarget()) {
        if (IsOneOf(type, {0, 1, 2, 3, 4, 5, 8, 9, 10, 13, 14, 15, 20}))
            Glance(event.location, kShortGlance);
        return;
    }
    // Read before the gate so that SightingPath can tell whether the priority rose on the way.
    // Taken after the gate, the comparison there could not show a rise.
    const uint16_t priorityBefore = currentPriority;
    if (!PassReactionGate(event.location)) return;
    MoveSpareElement();
    ReactByStimulusType(event, priorityBefore);
}

void MWArtificialMalignity::ReactByStimulusType(const MWAIEvent& event, uint16_t priorityBefore)
{
    // Calm is worked out once, before a handler calls SetState, so that the handler judges the NPC
    // by the state in which the stimulus reached it.
    const bool calm = state == kReactAlerted || state == kReactRoutine;
    switch (event.stimulusType) {
    case 0:
    case 1:
    case 4:
    case 5: SightingPath(event, nullptr, priorityBefore); break;
    case 2: OnNPCSighted(event, priorityBefore); break;
    case 3: OnComradeCall(event, calm); break;
    // Type 9 adds tension in whatever state the NPC is, then falls through to the same look as
    // types 7 and 8, which happens only when the NPC is calm.
    case 9: RaiseTension(10); [[fallthrough]];
    case 7:
    case 8:
        if (calm) LookIntoNoise(event.location, true);
        break;
    case 10: OnPlayerNoise(event); break;
    case 13: SearchTowardsStimulus(event, calm); break;
    case 14: InvestigateStimulus(event); break;
    case 15: WatchStimulusPlace(event); break;
    // These noises also reach an NPC that is already searching or looking, but then earn just a
    // glance, so the running search keeps its place and timer.
    case 16:
    case 17:
    case 18:
        if (calm)
            GlanceOrLookIntoNoise(event.location, true);
        else if (state == kReactSearching || state == kReactLooking)
            Glance(event.location, kShortGlance);
        break;
    // Differs from types 16 to 18 in two ways: the NPC says nothing, and the glance extends to
    // states 5 and 6. From state 7 upwards the noise is ignored.
    case 20:
        if (calm)
            GlanceOrLookIntoNoise(event.location, false);
        else if (state >= kReactSearching && state <= 6)
            Glance(event.location, kShortGlance);
        break;
    default: break;
    }
}

// Another NPC seen: the sighting path, unless it is only chasing an object the base already
// chases.
void MWArtificialMalignity::OnNPCSighted(const MWAIEvent& event, uint16_t priorityBefore)
{
    MWElementActorNPC* stimulusNPC = StimulusNPC(event);
    // A stimulus that names no NPC is only looked at.
    if (stimulusNPC == nullptr) {
        Glance(event.location, kShortGlance);
        return;
    }
    // 13 is the behaviour OnSightingReported sets, so an NPC already answering a comrade's report
    // is not started again by the sight of another NPC.
    if (behaviourCode == 13) return;
    // Both parts are needed to drop the sighting: the other NPC's target is an object, and this
    // NPC's own third alert word holds the chase value. A sighted NPC that is after an actor goes
    // on to the sighting path.
    if (stimulusNPC->targetActor != nullptr &&
        MWElementKind::IsObject(stimulusNPC->targetActor->kind) &&
        alertWords[2] == kObjectChaseWord)
        return;
    SightingPath(event, stimulusNPC, priorityBefore);
}

// A comrade's call: the NPC only looks at the comrade, never goes to it.
void MWArtificialMalignity::OnComradeCall(const MWAIEvent& event, bool calm)
{
    MWElementActorNPC* stimulusNPC = StimulusNPC(event);
    if (stimulusNPC == nullptr) {
        Glance(event.location, kShortGlance);
        return;
    }
    // The comrade is remembered in any state; only the phrase depends on being calm. The glance
    // goes to where the comrade stands now, not to the location in the event.
    watchedActor = stimulusNPC;
    if (calm) Say(kPhraseAlarm, 0);
    Glance(GetElementLocation(stimulusNPC, false), kShortGlance);
}

// The event's index refers to the engine's NPC list. An index past its end gives null, as does a
// missing engine, and the callers answer null with a plain glance or by doing nothing special.
MWElementActorNPC* MWArtificialMalignity::StimulusNPC(const MWAIEvent& event) const
{
    MWEngine* engine = MWEngine::Instance();
    return engine != nullptr && event.index < engine->npcList.size() ? engine->npcList[event.index]
                                                                     : nullptr;
}

void MWArtificialMalignity::SearchTowardsStimulus(const MWAIEvent& event, bool calm)
{
    // Tension rises before the calm test, so an NPC that is busy gets tenser too, although it does
    // not change what it is doing.
    RaiseTension(25);
    if (!calm) return;
    StopReaction();
    Say(kPhraseWhat, 0);
    SetState(kReactSearching, 31);
    SetAlertState(1, false);
    LookAtPlace(event.location, kVisionLook, true);
    StartReactionTimer(10);
}

// A sober, bold NPC outdoors goes to see; any other stands and looks.
void MWArtificialMalignity::InvestigateStimulus(const MWAIEvent& event)
{
    RaiseTension(10);
    if (state == kReactSearching || state == kReactLooking) {
        Glance(event.location, kLongGlance);
        return;
    }
    // States 3 and 4 were answered with a glance above; 5 to 11 are left alone here, so combat and
    // flight are not interrupted. The tension added at the top stays in both cases.
    if (state >= 5 && state <= 11) return;
    StopReaction();
    Say(kPhraseWhat, 0);
    SetAlertState(1, false);
    // The trait must exceed 50. An NPC without a profile reads 0 here and so stays where it is,
    // looking for 60 ticks instead of going into a search.
    if (bloodAlcohol <= kHalf && OutdoorsAndActive() && BehaviourTrait(6) > kHalf) {
        SetState(kReactSearching, 20);
        LookAtPlace(event.location, kVisionLook, true);
        WaitReaction(20, 0);
    } else {
        SetState(kReactLooking, 79);
        investigationKind = 0;
        LookAtPlace(event.location, kVisionLook, true);
        StartReactionTimer(60);
    }
}

// Has no test of the present state, unlike InvestigateStimulus: once the gate is passed, whatever
// the NPC was doing is stopped and replaced by the watch.
void MWArtificialMalignity::WatchStimulusPlace(const MWAIEvent& event)
{
    StopReaction();
    SetAlertState(1, false);
    SetState(kReactLooking, 79);
    investigationKind = 5;
    LookAtPlace(event.location, kVisionWatch, true);
    StartReactionTimer(60);
}

// An NPC that has heard many quiet noises lately only glances; otherwise it looks into it.
void MWArtificialMalignity::GlanceOrLookIntoNoise(const MWLocation& place, bool withPhrase)
{
    // The limit is exclusive: at a counter of 30 the NPC still looks into the noise, at 31 it only
    // glances.
    if (suspicion[7] > kQuietLimit)
        Glance(place, kShortGlance);
    else
        LookIntoNoise(place, withPhrase);
}

// Leaves the alert state as it is, so a mere noise makes the NPC look without counting as an
// alarm. This is the difference from the otherwise similar WatchStimulusPlace.
void MWArtificialMalignity::LookIntoNoise(const MWLocation& place, bool withPhrase)
{
    StopReaction();
    if (withPhrase) Say(kPhraseWhat, 0);
    SetState(kReactLooking, 79);
    investigationKind = 0;
    LookAtPlace(place, kVisionLook, true);
    StartReactionTimer(20);
}

void MWArtificialMalignity::LookBehindAtPlace(const MWLocation& place, int32_t question)
{
    // Must come before LookBehind, which takes the sprite's new direction from pointOfInterest;
    // otherwise the NPC would turn towards the previous place of interest.
    pointOfInterest = place;
    SetTargetsInRange(pointOfInterest, static_cast<int32_t>(CurrentTick()), question, false);
    SetAlertState(1, false);
    LookBehind();
    investigationKind = 6;
    if (owner != nullptr) {
        owner->FaceEventPoint(pointOfInterest, false);
        owner->SetVisionMode(kVisionWatch);
    }
    SetState(kReactLooking, 119);
    StartReactionTimer(60);
}

void MWArtificialMalignity::OnPlayerNoise(const MWAIEvent& event)
{
    MWEngine* engine = MWEngine::Instance();
    // The index here refers to the posse list, not to the NPC list as in StimulusNPC. A member
    // that cannot be found is not an obstacle: the noise is then treated like that of anyone but
    // Opal.
    MWElement* member = engine != nullptr && event.index < engine->posseList.GetCount()
                            ? engine->GetPlayerCharacter(event.index)
                            : nullptr;
    const bool opal = member != nullptr && member->kind == MWElementKind::kOpal;
    // The two Opal tests and the attitude and counter tests come before StopReaction, so a noise
    // that is refused leaves the running reaction untouched.
    if (opal && member->IsOpalSpecialActive()) return;
    if (opal && alertWords[3] != 0) return;
    if (attitude != 2 && attitude != 4) return;
    if (suspicion[3] > kQuietLimit) return;
    StopReaction();
    Say(kPhraseWhat, 0);
    // An NPC already searching is only redirected: its alert state stays, and the timer of 1 lets
    // it act on the new place almost at once instead of waiting as a newly alarmed one does.
    if (state == kReactSearching) {
        SetState(kReactSearching, 21);
        pointOfInterest = event.location;
        if (owner != nullptr) {
            owner->FaceEventPoint(pointOfInterest, false);
            owner->SetVisionMode(kVisionSearch);
        }
        TurnTowards(pointOfInterest, false);
        StartReactionTimer(1);
    } else if (RaisesAlarm()) {
        SetAlertState(1, false);
        SetState(kReactSearching, 21);
        LookAtPlace(event.location, kVisionWatch, true);
        WaitReaction(20, 0);
    } else if (state == kReactAlerted || state == kReactRoutine) {
        LookBehindAtPlace(event.location, 9);
    }
}

// Common path for stimulus types 0, 1, 2, 4 and 5. It first drops worn-out clues, then either
// redirects a search under way or starts a new one, and otherwise lets a calm NPC look behind
// itself. Type 2 may bring the sighted NPC; for the others stimulusNPC is null.
void MWArtificialMalignity::SightingPath(const MWAIEvent& event, MWElementActorNPC* stimulusNPC,
                                         uint16_t priorityBefore)
{
    const int32_t type = event.stimulusType;
    // Attitude and place are set before the clue limits, so even a clue that is then dropped
    // leaves both changed.
    attitude = 4;
    pointOfInterest = event.location;
    const bool entered = owner != nullptr && owner->enteredSector != nullptr;
    // After entering a sector the clue limits do not apply. Otherwise types 0 to 2 are dropped
    // once suspicion[0] reaches 42, and types 4 and 5 once suspicion[1] reaches 91.
    if (!entered) {
        if (type <= 2 && suspicion[0] > kSightClueLimit) return;
        if ((type == 4 || type == 5) && suspicion[1] > kHeardClueLimit) return;
    }
    // An NPC already on its way changes course only for a good reason, so that a stream of stimuli
    // does not make it turn back and forth.
    if (state == kReactSearching && (moving != 0 || routeFlag != 0)) {
        const VCGeoPoint2D here = owner != nullptr ? owner->sprite->GetPosition() : VCGeoPoint2D{};
        const VCGeoPoint2D place = PointOf(event.location);
        const VCGeoPoint2D goal = PointOf(goToTarget);
        const bool rose = currentPriority > priorityBefore;
        // The new place must be nearer than the goal and also clearly apart from it. With the NPC
        // at (0,0) and the goal at (400,0), a stimulus at (300,0) is nearer but only 100 from the
        // goal and earns a glance; one at (200,0) is 200 away and redirects the walk.
        const bool nearer = SquaredDistance(place, here) < SquaredDistance(goal, here) &&
                            place.VectorFrom(goal).MaxNorm() > kNewPlaceDistance;
        if (!rose && !nearer) {
            Glance(event.location, kShortGlance);
            return;
        }
        SetState(kReactSearching, 19);
        // If the sighted NPC has a target and can see this one, the search goes to that target's
        // present position instead of the place named in the event.
        if (type == 2 && stimulusNPC != nullptr && stimulusNPC->targetActor != nullptr &&
            stimulusNPC->CanSeeActor(owner))
            pointOfInterest = GetElementLocation(stimulusNPC->targetActor, false);
        if (owner != nullptr) {
            owner->FaceEventPoint(pointOfInterest, false);
            owner->SetVisionMode(kVisionSearch);
        }
        // The turn and the timer come after StopReaction so that they belong to the new reaction
        // and not to the one being stopped.
        StopReaction();
        TurnTowards(pointOfInterest, false);
        StartReactionTimer(1);
        return;
    }
    bool raise = RaisesAlarm();
    // A sighting counts only when rankWait is back at 0, and then sets it to 20 again. With
    // buildingRank 2 the first two such sightings lower it to 1 and 0, and the third raises the
    // alarm. Until then a calm NPC looks behind itself.
    if (!raise && bloodAlcohol <= kHalf && !OutdoorsAndActive() && rankWait == 0) {
        // Inside, the villains go out one by one, the lowest rank first.
        rankWait = 20;
        if (buildingRank == 0)
            raise = true;
        else
            --buildingRank;
    }
    const bool calm = state == kReactAlerted || state == kReactRoutine;
    if (raise) {
        if (calm) Say(kPhraseAlarm, 0);
        SetAlertState(1, false);
        SetState(kReactSearching, 19);
        exactPlace = event.actorVisible;
        if (owner != nullptr) {
            owner->FaceEventPoint(pointOfInterest, false);
            owner->SetVisionMode(kVisionSearch);
        }
        StopReaction();
        TurnTowards(pointOfInterest, false);
        // Staggers those who react after entering a sector: occupant 0 waits 10, occupant 3 waits
        // 40, so they do not all set off together. Without an entered sector the wait is 10.
        StartReactionTimer(entered ? static_cast<uint16_t>(10 * (buildingOccupant + 1))
                                   : static_cast<uint16_t>(10));
    } else if (calm) {
        Say(kPhraseAlarm, 0);
        LookBehindAtPlace(event.location, 8);
    }
}

// ---------------------------------------------------------------------------------------------
// Elements noticed and identified.

void MWArtificialMalignity::OnActorNoticed(MWElement* element)
{
    // The priority is taken over directly, without the reaction gate, so a noticed element is
    // dealt with whatever the previous priority was.
    currentPriority = stimulusClass;
    MoveSpareElement();
    if (element == nullptr) return;
    const bool captive = IsCaptive(element);
    if (AsActor(element) != nullptr && !captive && ActionOf(element) != 0) prisonerNoticeFlag = 1;
    // A captive counts as news just once. After ChaseReportedActor has marked it, noticing it
    // again must not stop the reaction in progress, hence the return before StopReaction.
    if (captive && IsReported(element)) return;
    StopReaction();
    if (lookedAtElement == element) wentToLook = 0;
    // Attitude 2 turns to 4 when the element performs one of these actions while facing the NPC
    // exactly. It happens before the branches below, so the same sighting is already handled under
    // the new attitude.
    if (attitude == 2 && IsOneOf(ActionOf(element), {5, 35, 70, 196}) && FacesStraightAtMe(element))
        attitude = 4;

    const bool usable = IsAtUsableTarget();
    // The disguise branch needs a player character in action 84 and an NPC that is either drunk or
    // outdoors with attributes[2] below 90. A sober NPC indoors, or one with the attribute at 90,
    // handles the element like any other.
    const bool disguised = MWElementKind::IsPlayerCharacter(element->kind) &&
                           ActionOf(element) == 84 &&
                           (bloodAlcohol > kHalf || (OutdoorsAndActive() && attributes[2] < 90));
    const bool opal = element->kind == MWElementKind::kOpal;
    if (attitude == 1 || attitude == 2) {
        if (disguised && !usable) {
            NoticeDisguise(element);
        } else if (usable) {
            Glance(GetElementLocation(element, false), kLongGlance);
        } else if (bloodAlcohol <= kHalf &&
                   (!OutdoorsAndActive() || trait7 <= kHalf || inBuildingStart != 0)) {
            WatchNoticed(element);
        } else {
            Glance(GetElementLocation(element, false), kLongGlance);
            if (opal && ActionOf(element) == 74) SetAlertState(1, false);
        }
    } else if (attitude == 4) {
        uint16_t score = 0;
        if (disguised) {
            if (usable) Glance(GetElementLocation(element, false), kLongGlance);
            NoticeDisguise(element);
        } else if (opal && charmRated != 0 && owner != nullptr &&
                   owner->RateActorVisibility(static_cast<MWElementActor*>(element), &score,
                                              nullptr, 0) == 0) {
            if (usable)
                Glance(GetElementLocation(element, false), kLongGlance);
            else
                WatchNoticed(element);
        } else {
            SetAlertState(1, false);
            // Awareness is kept per posse member, so for an element outside the posse only the
            // alert state changes.
            const int32_t index = HostilePosseIndex(element);
            if (index >= 0) SetPCAwareness(index, 2);
        }
    }
}

void MWArtificialMalignity::WatchNoticed(MWElement* element)
{
    SetState(kReactSearching, 15);
    targetActor = element;
    SetAlertState(1, false);
    TurnTowards(GetElementLocation(element, false), false);
    FaceElement(element, kVisionWatch);
    WaitReaction(10, 1);
}

void MWArtificialMalignity::NoticeDisguise(MWElement* element)
{
    // Only the first sighting of the disguise counts.
    if (noticedPhrase != 0) return;
    noticedPhrase = 1;
    Say(kPhraseDisguise, 0);
    suspicion[6] = static_cast<uint8_t>(std::min(suspicion[6] + 20, 20));
    targetActor = element;
    if (bloodAlcohol <= kHalf && OutdoorsAndActive() && BehaviourTrait(5) > kHalf) {
        SetState(kReactSearching, 22);
        SetAlertState(1, false);
        WaitReaction(20, 0);
    } else {
        SetState(kReactLooking, 93);
        SetAlertState(1, false);
        investigationKind = 0;
        WaitReaction(200, 0);
    }
    TurnTowards(GetElementLocation(element, false), false);
    FaceElement(element, kVisionWatch);
    WaitReaction(20, 0);
}

// Only takes notes: it neither stops the reaction nor sets a state or timer, so the NPC finishes
// what it is doing while flags, awareness and known targets are already up to date for later.
void MWArtificialMalignity::OnActorNoticedWhileBusy(MWElement* element)
{
    if (element == nullptr) return;
    if (lookedAtElement == element) wentToLook = 0;
    if (AsActor(element) != nullptr && !IsCaptive(element) && ActionOf(element) != 0)
        prisonerNoticeFlag = 1;
    if (attitude != 4) return;
    const int32_t index = HostilePosseIndex(element);
    if (index >= 0) awareness[index] = 2;
    // The search beforehand keeps an element from being listed twice. Elements outside the posse
    // are listed too, although they have no awareness entry.
    if (knownTargets.IndexOf(element, true) < 0) knownTargets.AddTail(element);
}

// Answers an identified enemy. After the early refusals it raises tension and warns nearby
// villains, then picks one course: special behaviours go straight to combat, captives are passed
// on, a usable target is operated, and otherwise distance and tension choose between melee,
// shooting and a short wait.
void MWArtificialMalignity::EngageActor(MWElement* element)
{
    endOfSearchPhrase = 0;
    if (element == nullptr) return;
    // Kept because the SetState calls below overwrite it; the last branch needs to know whether
    // the NPC was already fighting.
    const int32_t stateBefore = state;
    if (!PassReactionGate(GetElementLocation(element, false))) return;
    const bool captive = IsCaptive(element);
    if (captive && IsReported(element)) return;
    // A busy NPC does not turn on Opal while the fourth alert word runs or she performs action 74.
    // It is merely alerted if it was not yet, and its occupation goes on because StopReaction
    // comes later.
    if (element->kind == MWElementKind::kOpal && (alertWords[3] != 0 || ActionOf(element) == 74) &&
        IsBusy()) {
        if (alertState == 0) SetAlertState(1, false);
        return;
    }
    StopReaction();
    if (attitude != 2 && attitude != 4) return;
    SetAlertState(2, false);
    if (element->kind == MWElementKind::kOlmedo && behaviourCode == 92)
        Say(kPhraseOlmedo, 0);
    else if (!captive)
        Say(kPhraseEnemy, 0);
    FaceElement(element, kVisionFix);
    RaiseTension(20);
    const int32_t action = ActionOf(element);
    const bool aiming = IsOneOf(action, {5, 35, 36, 70, 196}) && FacesStraightAtMe(element);
    // Raised before the choice of attack, so being aimed at already counts in the tension tests
    // for shooting below.
    if (aiming) RaiseTension(40);

    const MWLocation place = GetElementLocation(element, false);
    WarnVillainsAround(place);
    if (behaviourCode == 23 || behaviourCode == 92) {
        EnterCombat(1);
        return;
    }
    // ChaseReportedActor marks the captive as reported, so the next time the same one is
    // identified the early return above applies.
    if (captive) {
        ChaseReportedActor(element);
        return;
    }
    MWElementActor* actor = AsActor(element);
    if (IsAtUsableTarget()) {
        RebuildKnownTargets();
        targetActor = element;
        FaceElement(element, kVisionWatch);
        QueueStep(kCommandMachineGun, operatedObject);
        SetState(kReactCombat, 180);
        // Actions 5 and 19 are answered after a fixed 3 ticks. For the rest the votes just added
        // shape a random delay.
        if (actor != nullptr && (action == 5 || action == 19)) {
            StartReactionTimer(3);
        } else {
            AddTraitVote(50, 1);
            AddTraitVote(60, 1);
            AddTraitVote(-10, 3);
            // A negative draw is raised to 0 before the cast; -1 would otherwise become 65535 as
            // an unsigned timer.
            StartReactionTimer(static_cast<uint16_t>(std::max<int16_t>(RandomByVote(1, 0, 10), 0)));
        }
        return;
    }
    const float d2 =
        owner != nullptr ? SquaredDistance(PointOf(place), owner->sprite->GetPosition()) : 0.0f;
    // Melee reaches further against an enemy who is aiming: just under 50 units instead of 30. At
    // 40 units, 1600 squared, an aiming enemy is struck; one who is not aiming goes on to the next
    // test, where 1600 is below 6400 and allows a shot.
    if ((aiming && d2 <= kAimedMeleeSquared) || d2 < kMeleeSquared) {
        SetState(kReactCombat, 178);
        TurnTowards(place, false);
        targetActor = element;
        QueueStep(kCommandMelee, element);
    } else if ((HasLethalShotsNow() || tension > 84 || d2 < kShootSquared) && actor != nullptr &&
               action != 211 && action != 271) {
        SetState(kReactCombat, 153);
        TurnTowards(place, false);
        targetActor = element;
        BroadcastSighting(element);
        ShootAt(element, tension < 93 ? 1 : 2);
    } else {
        SetState(kReactCombat, 151);
        TurnTowards(place, false);
        targetActor = element;
        // An NPC that was already in combat goes on after 3 ticks, as it does against actions 5
        // and 19; one drawn in from another state waits first. An object target leads to the wait
        // even in mid-combat.
        if (actor != nullptr && (action == 5 || action == 19 || stateBefore == kReactCombat))
            StartReactionTimer(3);
        else
            WaitReaction(10, 1);
    }
}

bool MWArtificialMalignity::HasLethalShotsNow()
{
    return owner != nullptr && owner->HasLethalShots(false);
}

// Marks a captive as reported, then looks for the nearest NPC or element on the captor's side to
// watch. When nobody qualifies, or the NPC is at a usable target, watchedActor keeps its former
// value and the look below still follows.
void MWArtificialMalignity::ChaseReportedActor(MWElement* actor)
{
    if (actor == nullptr) return;
    const int32_t index = HostilePosseIndex(actor);
    // The mark is set before the gate, so the captive counts as reported even when the gate
    // refuses the reaction.
    if (index >= 0) {
        if (perMemberBytes.size() <= static_cast<size_t>(index))
            perMemberBytes.resize(static_cast<size_t>(index) + 1, 0);
        perMemberBytes[static_cast<size_t>(index)] = 1;
    }
    if (!PassReactionGate(GetElementLocation(actor, false))) return;
    if (!IsAtUsableTarget() && owner != nullptr) {
        // Only what exists is looked at: the captor, its caller for help and its squad.
        std::vector<MWElement*> candidates;
        MWElementActor* held = AsActor(actor);
        MWElement* captor = held != nullptr ? held->linkedActor : nullptr;
        if (MWElementActorNPC* captorNPC = AsNPC(captor)) {
            candidates.push_back(captorNPC);
            if (captorNPC->callerForHelp != nullptr) candidates.push_back(captorNPC->callerForHelp);
            // The squad may repeat someone already in the list. That does no harm to the choice,
            // since only a strictly nearer candidate replaces the one found so far.
            if (CursorList<MWElementActor*>* squad = captorNPC->GetSquadList()) {
                const int32_t count = static_cast<int32_t>(squad->GetCount());
                for (int32_t i = 0; i < count; ++i) candidates.push_back(*squad->GetAt(i));
            }
        } else if (captor != nullptr) {
            candidates.push_back(captor);
        }
        uint16_t best = kChaseStart;
        const VCGeoPoint2D here = owner->sprite->GetPosition();
        for (MWElement* candidate : candidates) {
            if (candidate == nullptr || candidate->sprite == nullptr) continue;
            const float d = candidate->sprite->GetPosition().VectorFrom(here).MaxNorm();
            // Capped before the cast because a float beyond 65535 does not fit 16 bits. A
            // candidate 70000 away becomes 65535, which is not below the start value of 54321, so
            // it is not chosen.
            const auto distance = static_cast<uint16_t>(std::min(d, 65535.0f));
            if (distance < best) {
                best = distance;
                watchedActor = candidate;
            }
        }
    }
    SetState(kReactLooking, 94);
    investigationKind = 0;
    FaceElement(targetActor, kVisionWatch);
    StartReactionTimer(50);
}

// ---------------------------------------------------------------------------------------------
// What comrades report and what happens to the NPC.

void MWArtificialMalignity::OnSightingReported(MWElement* reporter, const MWLocation& place)
{
    MWElementActorNPC* reporterNPC = AsNPC(reporter);
    if (reporterNPC != nullptr && MWElementKind::IsVillain(reporterNPC->kind)) {
        if (reporterNPC->IsAtUsableTarget()) return;
        // The reporter was alerted itself (its third alert word is full) and chases an object:
        // the alarm is passed on. This NPC's own word would refuse its own alarm.
        if (reporterNPC->targetActor != nullptr &&
            MWElementKind::IsObject(reporterNPC->targetActor->kind) &&
            reporterNPC->alertWords[2] == kObjectChaseWord) {
            HandleEvent(MWAIEvent::Bare(MWAIEvent::kComradeAlarm));
            return;
        }
    }
    // Taken over before the tests that follow, so the changed attitude remains even if the report
    // itself is then refused.
    if (attitude == 2 && reporterNPC != nullptr && reporterNPC->attitude == 4) attitude = 4;
    if (IsAtUsableTarget()) return;
    if (!PassReactionGate(place)) return;
    MoveSpareElement();
    if (state != kReactCombat && !RaisesAlarm()) return;
    if (attitude == 1) FleeFromPoint(PointOf(place), 5, 2);
    StopReaction();
    // A guarding reporter does not draw the NPC to the reported place. The links are followed from
    // its target to the captor and on to the captor's caller for help, and only if that caller is
    // guarding too is the captive chased. A gap anywhere in the chain ends the reaction.
    if (reporterNPC != nullptr && reporterNPC->state == kReactGuarding) {
        MWElementActor* target = AsActor(reporterNPC->targetActor);
        MWElementActorNPC* captor = target != nullptr ? AsNPC(target->linkedActor) : nullptr;
        MWElementActorNPC* caller = captor != nullptr ? AsNPC(captor->callerForHelp) : nullptr;
        if (caller != nullptr && caller->state == kReactGuarding) ChaseReportedActor(target);
        return;
    }
    watchedActor = reporter;
    SetState(kReactSearching, 13);
    pointOfInterest = place;
    TurnTowards(place, false);
    if (owner != nullptr) {
        owner->FaceEventPoint(place, true);
        owner->SetVisionMode(kVisionReport);
    }
    SetAlertState(1, false);
    WaitReaction(10, 0);
}

void MWArtificialMalignity::OnAttacked(MWElement* element)
{
    // Fenwu is the exception: an attack by him changes neither attitude nor tension and does not
    // set the alert state below. An attack without a known attacker counts as one by anybody else.
    const bool fenwu = element != nullptr && element->kind == MWElementKind::kFenwu;
    if (!fenwu) {
        attitude = 4;
        RaiseTension(100);
    }
    // 19 is also the behaviour set below, so repeated hits do not restart the search. Attitude and
    // tension have been updated by then.
    if (behaviourCode == 19) return;
    // An NPC at a usable target strikes back from there: it queues the operating step on
    // operatedObject and tells its comrades, instead of going into a search.
    if (IsAtUsableTarget()) {
        RebuildKnownTargets();
        targetActor = element;
        FaceElement(element, kVisionMachineGunHit);
        QueueStep(kCommandMachineGun, operatedObject);
        SetState(kReactCombat, 180);
        StartReactionTimer(5);
        BroadcastSighting(element);
        return;
    }
    if (!fenwu) SetAlertState(1, false);
    SetState(kReactSearching, 19);
    // Without an attacker the NPC's own position serves as the place to search.
    const MWLocation place =
        element != nullptr ? GetElementLocation(element, false) : LocationOfNPC(owner);
    pointOfInterest = place;
    if (owner != nullptr) {
        owner->FaceEventPoint(place, false);
        owner->SetVisionMode(kVisionSearch);
    }
    StopReaction();
    TurnTowards(place, false);
    StartReactionTimer(10);
}

void MWArtificialMalignity::OnVillainsAlerted()
{
    MWElement* alarm = gPosseItems[PosseItemParson];
    ForgetEnemy(alarm);
    // Tested after ForgetEnemy, so the phrase depends on what the list holds once that call is
    // done.
    if (knownTargets.IsEmpty()) Say(kPhraseLastEnemyGone, 0);
    // An existing target is kept; the element just forgotten is used only so that combat does not
    // begin without one.
    if (targetActor == nullptr) targetActor = alarm;
    EnterCombat(1);
}

void MWArtificialMalignity::OnBodyFound(MWElement* element)
{
    // Comes before the refusals, so a body makes the NPC tenser even when it does not otherwise
    // react.
    RaiseTension(25);
    if (IsOneOf(behaviourCode, {53, 54, 179}) || IsAtUsableTarget() || element == nullptr) return;
    const MWLocation place = GetElementLocation(element, false);
    if (!PassReactionGate(place)) return;
    MoveSpareElement();
    // In these behaviours a further body is put on the list and the current task goes on. 11 is
    // the behaviour set at the end of this method, so a second body found meanwhile waits its turn
    // instead of restarting the reaction.
    if (IsOneOf(behaviourCode, {9, 10, 11, 83, 85})) {
        if (MWElementActor* body = AsActor(element)) bodiesToCheck.AddTail(body);
        return;
    }
    Say(kPhraseSeenBody, 0);
    WarnVillainsAround(place);
    bodySeen = 0;
    StopReaction();
    watchedActor = element;
    attitude = 4;
    SetState(kReactSearching, 11);
    LookAtPlace(place, kVisionFix, true);
    SetAlertState(1, false);
    WaitReaction(80, 0);
}

void MWArtificialMalignity::OnPowderTrailSeen()
{
    // 73 is set below when the NPC goes for the trail, so seeing it again on the way neither rolls
    // anew nor starts the walk over.
    if (behaviourCode == 73 || behaviourCode == 74 || state == kReactFleeing) return;
    AddTraitVote(20, 1);
    // Courage alone is not enough: a won roll still needs a dot that can be stamped out. Either
    // failure leaves powderDot null and leads to the flight at the end.
    powderDot = RollByVote(0, 0, 50, 100, 100) ? FindPowderDotToStamp() : nullptr;
    if (powderDot != nullptr) {
        StopReaction();
        Say(kPhraseTrail, 0);
        if (owner != nullptr) {
            owner->FacePoint({powderDot->worldPosition.x, powderDot->worldPosition.y}, false);
            owner->SetVisionMode(kVisionFix);
        }
        // Alert state 2 is kept, since setting 1 would lower it.
        if (alertState != 2) SetAlertState(1, false);
        SetState(kReactSearching, 73);
        GoToLocation(powderDot->GetLocation(), 10, 1);
        return;
    }
    MWEngine* engine = MWEngine::Instance();
    const MWPowderDot* first = engine != nullptr ? engine->powderMarks.GetDotAt(0) : nullptr;
    // With no dot left there is nothing to flee from, and the NPC carries on as before.
    if (first == nullptr) return;
    FleeFromPoint(first->screenPoint, 3, 2);
}

void MWArtificialMalignity::OnOpalAlarm(MWElement* element)
{
    SetAlertState(5, false);
    currentPriority = stimulusClass;
    CursorList<MWElementActor*>& squad = groupLists[0];
    // The group is built afresh at each alarm, with this NPC at its head, so members of an earlier
    // group do not linger.
    squad.RemoveAll();
    if (owner != nullptr) {
        squad.AddTail(owner);
        MWEngine* engine = MWEngine::Instance();
        const VCGeoPoint2D here = owner->sprite->GetPosition();
        // The grouping box: the level's vision range across, whatever this NPC's own range.
        const auto halfWidth = static_cast<float>(gAlertTimeBase);
        // Makes the box flatter than it is wide: a half width of 400 gives a half height of about
        // 229, so an NPC 300 to the side may join while one 300 above or below may not.
        const float halfHeight = halfWidth * kGroupBoxFactor;
        // The loop runs over a copy of the list, so it is unaffected if the engine's own list
        // changes meanwhile.
        const std::vector<MWElementActorNPC*> npcs =
            engine != nullptr ? engine->npcList : std::vector<MWElementActorNPC*>{};
        for (MWElementActorNPC* npc : npcs) {
            if (npc == nullptr || npc == owner || npc->state == 0) continue;
            if (npc->sprite->posture == MWPositionInterface::kPostureDead) continue;
            const VCGeoVector2D d = npc->sprite->GetPosition().VectorFrom(here);
            if (std::abs(d.x) > halfWidth || std::abs(d.y) > halfHeight) continue;
            // The box narrows the choice first; of those inside it, only the ones this NPC can see
            // join the group.
            if (owner->CanSeeActor(npc)) squad.AddTail(npc);
        }
    }
    // Remembered because it matters twice: at a usable target the running reaction is not stopped,
    // and no timer is started at the end.
    const bool usable = IsAtUsableTarget();
    if (usable) {
        SetState(kReactLooking, 98);
    } else {
        StopReaction();
        SetState(kReactLooking, 97);
    }
    if (element != nullptr) TurnTowards(GetElementLocation(element, false), false);
    Say(kPhraseOpal, 0);
    FaceElement(element, kVisionFix);
    investigationKind = 0;
    targetActor = element;
    // The higher trait 1, the sooner the reaction ends: 100 gives 30, 50 gives 130 and 0 gives
    // 230, which is also the value for an NPC without a profile.
    if (!usable) StartReactionTimer(static_cast<uint16_t>(30 + 2 * (100 - BehaviourTrait(1))));
}
