// The hostile behaviour: the behaviour kind of every armed opponent (soldiers, bandits,
// guards). It holds the one set of fields that all of its operations share, answers whether it
// is busy, picks an idle activity at the end of a waypoint's commands, looks at a point, and
// admits a new reaction only when it outranks the one running; its event handler ranks each
// event and calls the reaction for it.
#pragma once

#include "AI/MWArtificialIntelligence.h"
#include "Common/MWRecordReader.h"
#include "Posse/MWPowderMark.h"
#include "VCLIBNG/Containers/CursorList.h"
#include "VCLIBNG/Geometry/MWVector3D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "VCLIBNG/Geometry/VCGeoVector2D.h"

#include <array>
#include <cstdint>
#include <vector>

class MWAmbushPoint;
class MWBehaviourRecord;
class MWCharacterProfile;
class MWElement;
class MWElementActor;
class MWElementActorNPC;
class MWSeekPoint;
class MWSectorSurround;
class MWCombatPoint;
class MWElementObject;
class MWRallyPoint;

class MWArtificialMalignity : public virtual MWArtificialIntelligence {
public:
    // States of the hostile behaviour besides the routine: alerted on the spot, searching
    // (going to look), looking at a place, engaged without a behaviour of its own.
    static constexpr int32_t kStateAlerted = 1;
    static constexpr int32_t kStateSearching = 3;
    static constexpr int32_t kStateLooking = 4;
    static constexpr int32_t kStateEngaged = 7;
    // The shots a full load gives before the NPC must reload.
    static constexpr int8_t kRoundsAtStart = 6;
    // The glance a refused reaction leaves, in ticks; LookAt looks as long.
    static constexpr uint32_t kGlanceTicks = 20;
    // The break counter that never runs out.
    static constexpr uint8_t kEndlessBreaks = 255;

    // The hostile NPC builds the shared behaviour base itself and passes false; an object made
    // on its own passes true. Either way: routine state, attitude 4, no operated object.
    explicit MWArtificialMalignity(bool mostDerived = true);
    // Deletes the own seek points and the route points; the lists free their nodes.
    ~MWArtificialMalignity() override;

    // ---------------------------------------------------------------------------------------
    // The operations, in slot order. Those marked so stand in until the hostile routine,
    // reactions and save record are built.
public:
    // Sends the NPC to check the next actor on its list, or back along its patrol way, to its
    // post or its return place; a stunned NPC is left alone.
    void ResumeRoutine() override;
    // Sets out to check the first actor of the list, taken off it; false when none waits.
    bool CheckNextActor();
    // The hostile record, after the base's, in the file's direction (see the save block).
    bool SerializeDerived(VCFile& file) override;
    // The hostile part of the level record, 8 bytes: character profile id, building rank, the
    // aim code (its low 7 bits 1, 2, 3 give attitude 1, 2, 4) and the blood alcohol byte (above
    // 100 counts as 100). The profile's attributes (0 raised to 1), trait 7, firearm and health
    // go to the NPC; a profile the catalogue lacks gives attributes 1, trait 0 and the
    // catalogue's first firearm. Answers the bytes read: 8, fewer when the record is cut short,
    // which then changes nothing.
    uint32_t LoadBehaviourFromLevel(VCFile& file) override;
    // The only way the state and behaviour change: releases what the old behaviour held (the
    // manned object, the seek point, the held combat point) and tells a freed prisoner's guard.
    void SetState(int32_t newState, int32_t newBehaviourCode) override;
    // Fresh gauges and lists, the place by the initial action moved clear of walls, the post,
    // the patrol way (or a gun within 30 to man), the ambush states, the script's start and a
    // full gun; a script whose filter refuses event 99 is reported.
    void StartLevelForNPC() override;
    // Every 16 ticks with the phase (a multiple of 16): the gauges, the reminder, comrades
    // waiting on each other; every 64 ticks the break permit; every 256 the alert, idle talk,
    // the memory's clean-up and the idle resume.
    void PeriodicUpdate(uint8_t phase) override;
    // State 1, 2 and 7 always; searching and looking by the behaviour code (see the .cpp).
    bool IsBusy() override;
    // Behaviour code 99 or 100.
    bool IsBehaviour99Or100() override;
    // Watches the ambush points the NPC stands in (vigilant or told to): a point newly seen
    // clear is looked at.
    void TickUpdate() override;
    // Adds to the tension, which never passes 100 and never falls by it.
    void RaiseTension(uint8_t amount) override;
    // The profile's voice set word; 0 without a profile.
    uint16_t GetVoiceSet() override;
    // Records the event, lets the base's front decide, keeps the history, classifies the
    // stimulus, adjusts tension and suspicion, and hands the event to its state's reactions.
    bool HandleEvent(const MWAIEvent& event) override;
    // At the end of a waypoint's commands: back to the post, a break, a siesta or a drunken
    // idle action; true when one started.
    bool PickIdleActivity() override;
    // Not when dead; states 1 to 5 and 7, and state 10 outside behaviours 175, 176 and 178.
    bool IsEngaged() override;
    // Not when dead; states 1, 2, 6 and 7.
    bool IsOnDuty() override;
    // The NPC stands within 20 of its operated object, its sprite can operate objects and the
    // object is free; under order 67 the object must also be active.
    bool IsAtUsableTarget() override;
    // Looks towards the point for a glance's length.
    void LookAt(const VCGeoPoint2D& point) override;
    // Flees from the place of danger: through a door, to the free hide point or the seek point
    // farthest from it, or into the open.
    void SeekHidingPlace(const MWLocation& location) override;
    // Waypoint commands 8 and 9: looks over at the comrade of the NPC list index (his visible
    // patrol way or his post) for rounds / 10 + 1 look rounds, or, with no rounds and a
    // waypoint, waits until he has reached that waypoint of his way (above 500 counted from the
    // NPC's own waypoint, 1000 being that one). A comrade already checked, out of sight, or an
    // index that names no NPC (reported) lets the waypoint's commands go on.
    void CheckFor(uint16_t guy, uint16_t rounds, uint16_t waypoint) override;

    // ---------------------------------------------------------------------------------------
    // Reaction admission: a new reaction may take the NPC off the one running when its stimulus
    // class is at least the current priority; otherwise never while searching or looking
    // (states 3, 4), and in any other state only when the NPC is inactive, inside a building
    // or has no base priority. An admitted reaction's class becomes the current priority.
public:
    bool AdmitReaction();
    // The admission, and on refusal a glance at the event's place.
    bool PassReactionGate(const MWLocation& eventPlace);

    // ---------------------------------------------------------------------------------------
    // List operations.
public:
    // Takes every entry of the element off the known targets.
    void ForgetEnemy(MWElement* element);
    // The first route point, which the NPC sets off to, is deleted.
    void DeleteFirstRoutePoint() { DeleteHead(routePoints); }
    // Removes an actor's first entry from the checked actors; nothing when it is absent.
    void RemoveCheckedActor(MWElementActor* actor);
    // The first item of a list of owned objects, deleted with its node.
    template <class T>
    static void DeleteHead(CursorList<T*>& list)
    {
        if (list.IsEmpty()) return;
        delete *list.GetAt(0);
        list.RemoveHead();
    }
    // The last node of a list; its item is not the list's to delete.
    template <class T>
    static void RemoveTail(CursorList<T>& list)
    {
        if (!list.IsEmpty()) list.RemoveAt(static_cast<int32_t>(list.GetCount()) - 1);
    }
    // A list of owned lists: each list's owned items, each list, then the nodes.
    template <class T>
    static void DeleteListOfLists(CursorList<CursorList<T*>*>& lists)
    {
        const int32_t count = static_cast<int32_t>(lists.GetCount());
        for (int32_t i = 0; i < count; ++i) {
            CursorList<T*>* list = *lists.GetAt(i);
            if (list == nullptr) continue;
            list->DeleteAllPayloads();
            delete list;
        }
        lists.RemoveAll();
    }

    // ---------------------------------------------------------------------------------------
    // What other parts of the game tell the hostile behaviour.
public:
    // Leaving a building (0) makes the NPC count as outside and clears its building rank;
    // entering one (1) changes nothing.
    void OnBuildingTransition(uint8_t entered);
    // The NPC was knocked down and now lies (0 / 2); one that is not stunned gets up at once.
    void OnKnockedDown();

    // ---------------------------------------------------------------------------------------
    // The fields, in the order of the design. Each comment gives the older name the same field
    // goes by where the class's operations were first described.
public:
    // Facing on arrival at a search place (driftVector).
    VCGeoVector2D searchFacing;
    // A stimulus kept for later while guarding a prisoner, and its place.
    uint8_t stimulusNoticed = 0;
    MWLocation stimulusPlace;
    // The element the NPC last set out to look at (pendingActor); not owned.
    MWElement* lookedAtElement = nullptr;
    // The look-around loop's direction 0 to 15, and the went-to-look flag (pendingFlag, its
    // first and second byte).
    uint8_t lookDirection = 0;
    uint8_t wentToLook = 0;
    // Whether the last shot could reach its target, written by the human's shooting
    // (lastShotFlag).
    uint8_t unhurtTestFlag = 0;
    // The argument of the last combat entry (standFirm).
    uint8_t combatEntryFlag = 0;
    // The places still to walk in a group or comrade search, owned (pathPlaces).
    CursorList<MWLocation*> routePoints;
    // Ambush points watched (handlerListA); not owned.
    CursorList<MWAmbushPoint*> watchedAmbushPoints;
    // No second fall-back while set (fallBackTried).
    uint8_t combatDecisionFlag = 0;
    // Set when a prisoner or the NPC itself was noticed (sawActiveEnemy).
    uint8_t prisonerNoticeFlag = 0;
    // The priority of the reaction running (engagementRank), the one the NPC falls back to
    // (reservedWord) and the class of the event being handled (incomingRank).
    uint16_t currentPriority = 0;
    uint16_t basePriority = 0;
    uint16_t stimulusClass = 0;
    // Up to three points a check looks at (handlerPoints), how many are valid, the direction of
    // the last look and the look step (8192 over the look rounds).
    VCGeoPoint2D lookPoints[3];
    uint8_t lookPointCount = 0;
    uint8_t lastLookDirection = 0;
    uint16_t lookStep = 0;
    // NPCs already checked on (levelStartList); emptied at the level start.
    CursorList<MWElementActor*> checkedActors;
    // The next idle activity may be a break (breakDue); renewed every 64 ticks.
    uint8_t idleActionPermit = 1;
    // The waypoint at which the NPC waits for its patrol partner, 0xFFFF none (syncWaypoint).
    uint16_t synchWaypoint = 0;
    // The posse animal's last known place and its direction then.
    MWLocation animalPlace;
    uint16_t animalDirection = 0;
    // Bodies and comrades still to look at (handlerListB); the perception adds the bodies it
    // finds.
    CursorList<MWElementActor*> actorsToCheck;
    // A body was found (bodyFlag); ambush points are watched whatever attribute 2 says
    // (routineFlag); a thorough search is running.
    uint8_t bodySeen = 0;
    uint8_t ambushWatch = 0;
    uint8_t thoroughSearch = 0;
    // The gunpowder trail dot the NPC deals with (trailPoint); not owned.
    const MWPowderDot* powderDot = nullptr;
    // Phrase 13 was said on noticing a posse member (sawDisguise).
    uint8_t noticedPhrase = 0;
    uint32_t profileId = 0;
    // The profile's attributes 0 to 6 (0 health, 2 vigilance, 5 the tension's floor,
    // 6 accuracy), never 0, and its behaviour trait 7; null profile when the catalogue lacked
    // it.
    std::array<uint8_t, 7> attributes{1, 1, 1, 1, 1, 1, 1};
    uint8_t trait7 = 0;
    MWCharacterProfile* profile = nullptr;
    // Health at the last periodic update and at the level start (healthAtStart, its two
    // bytes).
    uint8_t healthSeen = 0;
    uint8_t healthAtStart = 0;
    // One level per kind of clue (counters).
    std::array<uint8_t, 8> suspicion{};
    // Stress (the villain's tiredness) and its smoothed follower (traitWord, its low and high
    // byte), and the tension, each 0 to 100: the smoothed stress above attribute 3 damps the
    // gaze's sweep, the tension hastens it.
    uint8_t stress = 0;
    uint8_t smoothedStress = 0;
    uint8_t tension = 0;
    // The comrades waiting at their synchronisation waypoint for this NPC, their patrol partner;
    // not owned. They take the design's spare actor list (handlerListC), which nothing else
    // fills; kept apart from the base's bodies to check, which the perception empties of the
    // living.
    CursorList<MWElementActor*> waitingComrades;
    // The posse members (and objects) the NPC knows of and may shoot at (knownEnemies); the
    // level start gives a menacer leader its prisoners.
    CursorList<MWElement*> knownTargets;
    // The last combat decision's word (lastCourage), 50 from the level start.
    uint16_t combatDecisionWord = 0;
    // The combat offset towards (positive) or away from the target (advance), and whether it
    // was forced to 10 (shortAdvance).
    int32_t combatOffset = 0;
    uint8_t combatOffsetFlag = 0;
    // One byte per posse member (reportedActors), sized at the level start.
    std::vector<uint8_t> perMemberBytes;
    // The special element's place is to be looked at (launchKnown).
    uint8_t specialPlaceFlag = 0;
    // The start delay kept with the route points (pathValue), and 25 times the rounds of
    // routes handed out before this NPC got its own.
    uint16_t routeStartDelay = 0;
    uint16_t routeRoundWord = 0;
    // The ring points of a building search (handlerPlaces).
    CursorList<MWLocation> groupRoutePoints;
    // The event handler's own vector.
    MWVector3D handlerVector;
    // Per ambush point of the level: 0 outside, 1 inside, 2 inside and looked at; valid while
    // set.
    uint8_t ambushStatesValid = 0;
    std::vector<uint32_t> ambushStates;
    // The NPC has taken its place to shoot from.
    uint8_t aimFlag = 0;
    // Shots left before reloading (roundsLeft); signed, as a count below 0 is tested.
    int8_t rounds = kRoundsAtStart;
    // Ride back to the return place when set; the place; the direction to face there, 666
    // none (turnDirection).
    uint8_t returnFlag = 0;
    MWLocation returnPlace;
    uint16_t returnDirection = 0;
    // Ticks before question 8 may lower the building rank again (waitCooldown); the building
    // rank from the level record, the lowest acting first (exitTurn); 1 once outside a
    // building (leftBuilding).
    uint16_t rankWait = 0;
    uint16_t buildingRank = 0;
    uint8_t outsideFlag = 0;
    // The seek points still to visit, in order (searchTour); entries may be null. The own seek
    // points, owned (ownedObjectA, ownedObjectB); the search centre (tourStart); the seek
    // point being visited.
    CursorList<MWSeekPoint*> seekPoints;
    MWSeekPoint* ownSeekPoint1 = nullptr;
    MWSeekPoint* ownSeekPoint2 = nullptr;
    MWLocation searchCentre;
    MWSeekPoint* currentSeekPoint = nullptr;
    // Directions still to look in at a reached seek point (routineList).
    CursorList<uint16_t> lookDirections;
    uint16_t searchFlags = 0;
    // A decision the combat decision carries out first when it is 3 to 10 (combatPlan).
    int32_t pendingCombatDecision = 0;
    // The reaction flags (reactionFlags, its five bytes): the pending decision's reset, the
    // animal is watched, an empty search ends with phrase 38, go to the stimulus's exact
    // place, the animal was seen in its action 74.
    uint8_t pendingDecisionReset = 1;
    uint8_t animalWatched = 0;
    uint8_t endOfSearchPhrase = 1;
    uint8_t exactPlace = 0;
    uint8_t animalAct = 0;

    // ---------------------------------------------------------------------------------------
    // The save record. Two bytes of the behaviour's state that only the hostile record keeps:
    // set when the routine was resumed, and the reference value the level start copies.
    // Loading checks every count against the bytes left before it allocates; a look-point count
    // above 3, a failed nested record or a wrong closing marker fails the load (what was read
    // keeps its new value); an ambush point, seek point or trail dot index past its list is
    // reported and read as none.
public:
    uint8_t patrolResumed = 0;
    int32_t levelStartReference = 0;
    // Codes of the seek-point part: the own seek points' index words, and none.
    static constexpr uint16_t kOwnSeekPoint1Code = 1111;
    static constexpr uint16_t kOwnSeekPoint2Code = 2222;
    static constexpr uint32_t kNoSeekPointCode = 6666;

private:
    // The seek points to visit, the current one, the look directions and the own seek points.
    bool SerializeSeekPoints(MWBehaviourRecord& record);

    // ---------------------------------------------------------------------------------------
    // What a comrade's report of a point of interest needs of the hostile behaviour: the fixed
    // questions the NPC's character answers, and the character values fed into the vote.
public:
    // Whether the NPC is disposed to the question (0 to 16). Drunk above 50, only questions
    // 3, 4 and 10 are answered yes; a non-personal question inside a building (or while
    // inactive) is answered by the building's rules; otherwise the profile, trait 7 and the
    // tension decide. Any other question is question 10 asked impersonally.
    bool TestDisposition(int32_t question, bool personal);
    // Adds one character value to the shared vote: the code's sign says for or against, its
    // magnitude picks the value (10 attribute 2, 20 attribute 1, 30 the suspicion sum, 40
    // attribute 6, 50 the stress over attribute 3, 60 attribute 4, 61 attribute 3, 70 the
    // tension, 80 and 82 blood alcohol, 81 a light drink's share, 100 the health percentage).
    // Any other magnitude adds nothing.
    void AddTraitVote(int8_t code, uint8_t weight);

    // ---------------------------------------------------------------------------------------
    // Patrol and search-tour aids.
public:
    // One step along the walker's way; then on past waypoints without commands that lie
    // nearer than the blood alcohol (larger coordinate difference), never past either end.
    // A way of fewer than two waypoints is left as it is.
    void SkipNearWaypoints(MWPath& walker);
    // At a hot corner with a target: turns three steps towards the target's side and looks
    // round. Otherwise faces the point of interest and looks behind.
    void LookBehind();
    // Puts the seek point where it lengthens the search tour least (straight distances from
    // the search centre on, a change of layer costing extra); null entries of the tour are
    // passed over, a null seek point is not taken.
    void InsertIntoSearchTour(MWSeekPoint* seekPoint);

    // ---------------------------------------------------------------------------------------
    // Reactions to stimuli and sightings.
public:
    // Event 3: a noise, a glimpse or speech (the event's place, type, index and flag byte).
    void OnStimulus(const MWAIEvent& event);
    // Event 0: an element newly noticed.
    void OnActorNoticed(MWElement* element);
    // Event 0 while guarding, surrendered or fighting: only the bookkeeping.
    void OnActorNoticedWhileBusy(MWElement* element);
    // Event 1: an element identified as an enemy.
    void EngageActor(MWElement* element);
    // Sets off after whoever holds the actor captive.
    void ChaseReportedActor(MWElement* actor);
    // Event 14: a comrade's report of a sighting at the place.
    void OnSightingReported(MWElement* reporter, const MWLocation& place);
    // Event 32: the element attacked the NPC.
    void OnAttacked(MWElement* element);
    // Event 22: a nearby villain raised the alarm.
    void OnVillainsAlerted();
    // Event 10: a body.
    void OnBodyFound(MWElement* element);
    // Event 31: a burning gunpowder trail.
    void OnPowderTrailSeen();
    // Event 35: Opal held the NPC's attention too long.
    void OnOpalAlarm(MWElement* element);

    // The hostile pause: inside a building bound / 2 + 10 per occupant ahead of the NPC;
    // otherwise a delay drawn up to the bound by the NPC's character, with secondDraw the
    // smaller of two such draws. Arms the reaction timer and interrupts the NPC's actions.
    void WaitReaction(uint16_t bound, uint8_t secondDraw);
    // A random delay of the distribution type between 0 and the bound.
    uint16_t RandomReactionDelay(int32_t type, uint16_t bound);
    // The route points become fresh copies of the list's places; the value is kept with them.
    void CopyLocationList(CursorList<MWLocation*>& list, uint16_t value);

    // The reactions' shared pieces.
    uint8_t BehaviourTrait(uint32_t index) const;
    bool OutdoorsAndActive() const;
    // Sober, outdoors and active and not easy-going: raises the alarm on its own.
    bool RaisesAlarm() const;
    // The first spare element joins the second attention list.
    void MoveSpareElement();
    // The posse member's reported byte.
    bool IsReported(MWElement* element) const;
    // The actor faces the NPC along its 16-way direction.
    bool FacesStraightAtMe(MWElement* element) const;
    void Glance(const MWLocation& place, uint32_t ticks);
    // One step of the command against the target, handed to the sequence manager.
    void QueueStep(int32_t command, MWElement* target);
    // The point of interest becomes the place; turn towards it and face it with the vision.
    void LookAtPlace(const MWLocation& place, uint32_t vision, bool turnFirst);
    // Faces the element turning the body, with the vision.
    void FaceElement(MWElement* element, uint32_t vision);
    bool HasLethalShotsNow();

private:
    // The stimulus by its type, once the gate is passed.
    void ReactByStimulusType(const MWAIEvent& event, uint16_t priorityBefore);
    void OnNPCSighted(const MWAIEvent& event, uint16_t priorityBefore);
    void OnComradeCall(const MWAIEvent& event, bool calm);
    // The NPC of the event's index in the engine's NPC table, or null.
    MWElementActorNPC* StimulusNPC(const MWAIEvent& event) const;
    void SearchTowardsStimulus(const MWAIEvent& event, bool calm);
    void InvestigateStimulus(const MWAIEvent& event);
    void WatchStimulusPlace(const MWAIEvent& event);
    void GlanceOrLookIntoNoise(const MWLocation& place, bool withPhrase);
    void LookIntoNoise(const MWLocation& place, bool withPhrase);
    void LookBehindAtPlace(const MWLocation& place, int32_t question);
    void OnPlayerNoise(const MWAIEvent& event);
    void SightingPath(const MWAIEvent& event, MWElementActorNPC* stimulusNPC,
                      uint16_t priorityBefore);
    void WatchNoticed(MWElement* element);
    void NoticeDisguise(MWElement* element);
    // The reaction the event's code calls for, whatever the state.
    void DispatchEvent(const MWAIEvent& event);

    // ---------------------------------------------------------------------------------------
    // Comrades, calls for help and search parties.
public:
    // Clears the group lists, calls every villain on duty within the radius that is next to
    // leave its building or sees this NPC (event 39), and awaits those that take it up.
    void CallForHelp(uint16_t radius);
    // Event 39: sets out towards the caller for help.
    void OnCalledForHelp();
    // Event 43: a comrade (or a civilian) greets the NPC.
    void OnHailed(MWElement* comrade);
    // Event 44: a place to look at, taken unless its stamp is older than the NPC's own.
    void OnToldOfPlace(const MWLocation& place, int32_t stamp, MWElement* comrade);
    // Event 46: a comrade points at a place.
    void OnShownPlace(MWElement* element, const MWLocation& place);
    // Event 12: greets a comrade in its routine (event 43) or tells a searching one where to
    // look (event 44).
    void OnComradeMet(MWElement* other);
    // An awaited comrade arrived (joining the squad or the reserve); once nobody is awaited the
    // most vigilant member leads the party (event 40). False outside the search behaviours and
    // when nobody is left.
    bool RegroupSearchParty(MWElement* actor, bool join);
    // The horses on the way of every comrade going for one, shared out among them (event 45).
    void ShareOutHorses();
    // Event 27: the patrol partner is seen; waits for it or walks on in step.
    void OnPartnerSeen(MWElement* actor);
    // Event 29: a stray horse seen, claimed by a sober NPC that does not call others.
    void OnStrayHorseSeen(MWElement* horse);
    // Event 37: takes the actor under guard.
    void StartGuarding(MWElement* actor);
    // Whether a call for help was taken up is the base's calledForHelp; the comrades waiting
    // for this NPC are waitingComrades.

    // ---------------------------------------------------------------------------------------
    // The combat planner.
public:
    // Weighs the squad against the known enemies and keeps or picks a plan, then carries it
    // out: 3 hide, 4 fight, 5 fall back, 6 combat point, 7 surrender, 8 hold at gunpoint,
    // 9 rally point (a stored 10 becomes 9 unless a comrade holds a combat point).
    void PlanCombat();
    // Shoots at the target actor, or with renew a fresh attack; a target gone, held, dead or
    // unseen, or no rounds left, ends in the assessment of the enemies.
    void AttackTarget(bool renew, bool standFirm);
    // Event 11: a bottle, cards, an explosive, dynamite, a snake or a machine gun.
    void OnObjectNoticed(MWElement* element);
    // The nearest of 2 × squad + 1 random spots around the place that is clear of comrades,
    // free for the NPC's body and reachable straight; false when none is.
    bool FindFiringSpot(const MWLocation& location, MWLocation& out);
    // Queues up to the shots (no more than the gun holds) at the point; an empty gun is left.
    // Without the gun animation or an operated object nothing is fired.
    void FireBurst(const VCGeoPoint2D& point, uint16_t shots);
    // The object becomes the operated one, leaves every NPC's attention and takes this NPC as
    // user; a former user is kept as the previous one.
    void TakeOverObject(MWElement* object);

    // The planner's own steps and arithmetic.
    // The squad as the planner rebuilt it: whether a comrade holds a combat point (it is in
    // state 6) and whether one operates a machine gun.
    struct SquadReview {
        bool comradeAtCombatPoint = false;
        bool comradeWithGun = false;
    };
    // The known enemies as the planner reviewed them: their strength (16-bit, from 1), whether
    // all are helpless, one is an object, one faces the NPC.
    struct EnemyReview {
        uint16_t strength = 1;
        bool allHelpless = true;
        bool objectEnemy = false;
        bool facesMe = false;
    };
    // Health × 100 / maximum below a maximum of 100, else the health; 8-bit both.
    static uint8_t HealthPercent(MWElementActorNPC& npc);
    // Members × 100 / (enemies + 1), wrapping at 16 bits as the design's words do; 0 when
    // the divisor wraps to 0.
    static uint16_t StrengthRatio(uint16_t members, uint16_t enemies);
    // 0 to 100: above a ratio of 100 slowly to 100 (30 more in a corner), below it down to 0
    // at 33.
    static uint16_t CourageForRatio(uint16_t ratio, bool corner);
    // The squad list anew: the NPC, then the engaged NPCs in the grouping box; their shared
    // targets join the known enemies.
    SquadReview RebuildSquad();
    // The planner's steps.
    void FaceCaptor();
    bool IsEnemyInViewOfCorner();
    void GoAfterEnemyOrHoldCorner(bool corner);
    uint16_t MemberStrength(const SquadReview& squad);
    bool KeepStoredPlan(int32_t& plan, const SquadReview& squad, MWCombatPoint*& cover);
    // Drops empty, captive and dead enemies, picks a harmless or fallen one as target, and
    // weighs the rest.
    EnemyReview ReviewEnemies();
    // A new plan when no stored plan holds; courage may be lowered by the NPC's wounds.
    int32_t ChoosePlan(uint16_t& courage, const EnemyReview& enemies, const SquadReview& squad,
                       MWCombatPoint*& cover, MWRallyPoint*& rally);
    bool WillFight(uint16_t& courage, const EnemyReview& enemies);
    int32_t ChooseFightingPlan(uint16_t courage, const EnemyReview& enemies,
                               const SquadReview& squad, MWCombatPoint*& cover,
                               MWRallyPoint*& rally);
    uint32_t CountMembersSeeingTarget();
    bool TriesFallingBack(uint32_t members);
    int32_t ChooseRetreatPlan(uint16_t courage, const EnemyReview& enemies);
    // Stores the plan and carries it out; the cover and rally point found while choosing are
    // used, else looked for again.
    void CarryOutPlan(int32_t plan, uint16_t courage, MWCombatPoint* cover, MWRallyPoint* rally);
    void Fight(uint16_t courage);
    void FallBack(const MWLocation& targetPlace);
    // Walks a fall-back route from its first place (go-to flags 0x41), which is then dropped.
    // The list is handed over; its places are the surround's and only copied.
    void WalkFallBackRoute(CursorList<MWLocation*>* route);
    void HoldEnemiesAtGunpoint();
    bool FallBackZoneHolds(MWElement* target);
    // The objects noticed, one reaction each.
    void NoticeDynamiteAtUsableTarget(MWElementObject* object, const MWLocation& place);
    void NoticeBottle(MWElementObject* object, const MWLocation& place);
    void NoticeExplosive(MWElementObject* object, const MWLocation& place);
    void NoticeDynamite(MWElementObject* object, const MWLocation& place);
    void NoticeSnake(MWElementObject* object, const MWLocation& place);
    uint16_t DynamiteSafeDistance() const;
    float AimAtDynamite(MWElementObject* object, const MWLocation& place);
    void TurnAndFace(MWElementObject* object, const MWLocation& place);
    void WatchDynamite(MWElementObject* object);
    void NoticeCards(MWElementObject* cards, MWElement* interest);
    void NoticeMachineGun(MWElementObject* gun, const MWLocation& place);
    // The nearest exit of the surround to the NPC and its marked place farthest from the
    // target; false when the surround names none.
    bool FindSurroundEnds(MWSectorSurround* surround, uint16_t& exit, uint16_t& mark);

    // ---------------------------------------------------------------------------------------
    // The hold-up and the places of a building search and of a burning trail.
public:
    // Takes the weapon stance at the player character; one not held yet is told to raise his
    // hands (unless his order keeps them busy) and is marked held by this NPC. He becomes the
    // target and his sighting is relayed.
    void HoldAtGunpoint(MWElement* playerCharacter);
    // The first surround of the level whose polygon holds the point; null when none does.
    MWSectorSurround* FindSurroundAt(const VCGeoPoint2D& point);
    // The ring points walked from one index to the other (the shorter way round a closed
    // ring), checkpoints kept only at the ends, and the walk's length; indices past the ring
    // give an empty list. The caller owns the list, the surround its places.
    CursorList<MWLocation*>* BuildSurroundRoute(MWSectorSurround* surround, uint16_t from,
                                                uint16_t to, uint16_t& length);
    // The dot of the burning trail that is worth running to and reachable straight; null when
    // the trail is short, lies elsewhere or no dot qualifies.
    const MWPowderDot* FindPowderDotToStamp();

    // ---------------------------------------------------------------------------------------
    // The event dispatch: what the last event found, the stimulus class, the stress, the
    // reactions to full alarm and to Hollis's object, and the firing sequence.
public:
    // Above this nesting of event handlings an event only ends (the global byte would wrap).
    static constexpr uint8_t kNestingCap = 128;
    // The state and behaviour the last event found, and its code; written before the base's
    // front may refuse the event.
    int32_t stateAtLastEvent = 0;
    int32_t behaviourAtLastEvent = 0;
    int32_t lastEventCode = -1;
    // Whether the nesting cap was reported; once per run.
    static inline bool gNestingCapReported = false;

    // The class of an accepted event, which the reaction admission compares with the current
    // priority; codes without a class leave it as it was.
    void ClassifyStimulus(const MWAIEvent& event);
    // Event 36: at a usable manned object it mans it; near its target it grapples; otherwise
    // it enters combat.
    void ReactToFullAlarm();
    // The stress rises by the amount, damped by attribute 3, and never passes 100.
    void RaiseStress(uint8_t amount);
    // Reload when the rounds are short, then fire from the held combat point (stepping out of a
    // hot corner and back).
    void BuildFiringSequence();
    // Event 23: Hollis's object (the event's source) is looked at closely.
    void InvestigateHollisObject();
    // Raises the suspicion byte of the kind (0 to 7) by its step up to its cap.
    void AddSuspicion(uint8_t kind);

private:
    void RecordEventHistory(int32_t code);
    // Tension and suspicion by the type of a perceived stimulus.
    void AdjustForStimulus(const MWAIEvent& event);
    // A sighting relayed by a guard about a posse member this NPC already flagged.
    bool IsRelayOfFlaggedMember(const MWAIEvent& event) const;
    // The reactions of each state; a code the state does not list is ignored.
    bool HandleDownEvent(const MWAIEvent& event);
    void HandleAlertedEvent(const MWAIEvent& event);
    void HandleRoutineEvent(const MWAIEvent& event);
    void HandleSearchingEvent(const MWAIEvent& event);
    void HandleLookingEvent(const MWAIEvent& event);
    void HandleGuardingEvent(const MWAIEvent& event);
    void HandlePositionedEvent(const MWAIEvent& event);
    void HandleEngagedEvent(const MWAIEvent& event);
    void HandleFleeingEvent(const MWAIEvent& event);
    void HandlePrisonerEvent(const MWAIEvent& event);
    void HandleCombatEvent(const MWAIEvent& event);
    void HandleMannedWeaponEvent(const MWAIEvent& event);
    // The reactions shared by several states: the events this behaviour answers itself, the
    // rest to the reaction for the code.
    void React(const MWAIEvent& event);

    // ---------------------------------------------------------------------------------------
    // Return to the routine, the alarm spread among NPCs, giving up and combat entry.
public:
    // Event 14 with the seen element's place (for a human in a building, one of the building's
    // places for each receiver) to every other NPC outside buildings and not in state 0 that
    // is nearer than 150 (larger coordinate difference) or sees this NPC.
    void BroadcastSighting(MWElement* element);
    // Event 46 with the place to every other villain in state 1 or 2 within 100.
    void WarnVillainsAround(const MWLocation& place);
    // Stops everything the NPC does and puts it on alarm, state 10 / 185.
    void ResetToAlarm();
    // Event 26: leaves for the manned weapon's routine, 11 / 218.
    void GiveUp();
    // Interrupts, rebuilds the known targets, takes state 10 / 167 (a prisoner 9 / 217), keeps
    // the flag, faces the target and arms the reaction timer: 18 ticks, or 6 with the flag set
    // or as prisoner.
    void EnterCombat(uint8_t flag);
    // The known targets: the posse members the NPC is aware of, alive and not held up, and
    // objects.
    void RebuildKnownTargets();
    // One of the up to three nearest known targets at random (with flag 2 only those in the
    // manned object's arc); null with none.
    MWElement* PickTarget(uint8_t flags);
    // The index of the item nearest to the element (chessboard with flag 1; with flag 2 in the
    // manned object's arc, with 4 facing the NPC), 0xFFFF when none lies nearer than 54321.
    uint16_t FindNearestInList(CursorList<MWElement*>& list, MWElement* element, uint8_t flags);

private:
    // The known targets from the posse members up to the index.
    void CollectKnownTargets(int32_t lastIndex);

    // ---------------------------------------------------------------------------------------
    // Hold-ups: one byte per posse number, set while this NPC holds that member up; a member
    // who breaks free clears its byte in every villain.
public:
    std::array<uint8_t, kPosseSize> heldPosseMembers{};

    // ---------------------------------------------------------------------------------------
    // Searching and looking: the reactions while the NPC goes to look (state 3) and while it
    // looks about at a place (state 4), the posse animal, prisoners and hiding.
public:
    void ReactWhileSearching(const MWAIEvent& event);
    void ReactWhileLooking(const MWAIEvent& event);
    // Counts one more look at the animal; false once it was watched, else true while the
    // count stays at most 20 (the animal in its action 74) or 5.
    bool KeepWatchingAnimal();
    // Event 30: the animal is watched and walked up to (3 / 71).
    void WatchAnimal();
    // Event 13's admission path: the animal is noticed, looked at, and followed or watched.
    void NoticeAnimal();
    // Event 25: the animal left the NPC's view.
    void ReactToAnimal();
    // Tells the prisoner's partner (event 38), or the NPC itself, that the prisoner was seen.
    void NotifyPrisonerOrSelf();
    // The comrade's own place: its current waypoint's place, or its post without a way. The
    // two values that come with it are 0 and question 0.
    static MWLocation GetRoutinePlace(MWElementActorNPC* comrade, int32_t& value,
                                      int32_t& question);
    // One step at the NPC's trail dot (command 161).
    void StepToPowderDot();
    // Hands the trail dot the NPC reached to the trail list, which stamps it out.
    void StampOutDot(uint32_t index);

    // The value and the question taken over from a comrade's routine. How often the animal was
    // looked at is the base's animalLookCount, the breaks a body adds its breakCounter.
    int32_t routineValue = 0;
    int32_t routineQuestion = 0;
    // Whether the far side outweighs the near one; how many looks a trailing check makes; the
    // watch flag of behaviour 101. Nothing reads them yet, and no save carries them. The go-on
    // flag is the base's goOnFlag.
    uint8_t farMajority = 0;
    uint8_t lookCount = 0;
    uint8_t watchFlag = 0;
    // Doors still to try towards a held element.
    uint8_t passageCounter = 0;

private:
    // State 3 by event; state 4's look-around loop and its other events.
    void SearchingMoveEnded();
    void SearchingMoveFailed();
    void SearchingActionEnded();
    void SearchingTimer();
    void SearchingOther(const MWAIEvent& event);
    // Event 4 in state 3: the cases that take more than a line, by what the NPC arrived for.
    void ArrivedAtActorToCheck();
    void ArrivedNearTarget();
    void LookAtHeldElement();
    void ArrivedAtOptionPlace();
    void ArrivedAtBody();
    void CallComradeToRegroup();
    void StartGroupRoute();
    void WalkRouteOn();
    void TurnToInterestAtOnce();
    void ShootAtHollis();
    void ArrivedAtMannedObject();
    void KeepOnWatchingAnimal();
    void TakeComradesPlace();
    void MountOwnHorse();
    void WalkMissingComradesWay();
    void LookAroundAtSeekPoint();
    void CloseOnWatchedAnimal();
    void LookAlongSearchFacing(int32_t behaviour, uint32_t ticks);
    // Event 8 in state 3: the cases that take more than a line.
    void CheckActorAgain();
    void SetOutToSearchInterest();
    void ApproachTargetAlerted();
    void KeepNearTarget();
    void WeighUpHeldElement();
    void DecideToLookCloser();
    void LookAtActorToCheck();
    void TurnToGroup();
    void LookAlongGroupRoute();
    void ApproachInterestToSearch();
    void GoToNextSearchPlace();
    void GoToHollis();
    void KeepAnimalInView();
    void DecideOnComradesPlace();
    void WalkToNewestDot();
    // The other events in state 3 that take more than a line.
    void ForgetPosseMember(const MWAIEvent& event);
    void KeepAfterTarget(const MWAIEvent& event);
    void FaceGroupMember();
    void AnswerReporter(const MWAIEvent& event);
    void BackToOwnHorse();
    uint16_t SearchFacingOrAny() const;
    void LookingLoop(int32_t code);
    // The look-around loop's own moves by behaviour code.
    void StepAlongSearchFacing();
    void StepTowardsLook();
    void LookAtRememberedPoint();
    void LookAroundInTurns(int32_t turn, int32_t next, uint32_t ticks);
    void LookAfterForgotten(MWElement* source);
    void CloseOnTargetAfterAlarm();
    void LookingDecide(int32_t code);
    // State 4's decisions that take more than a line.
    void LookInNextDirection();
    void ManObjectOrGoOn();
    void CheckFallenComrade();
    void TellUserOfObject();
    void FaceCheckedActor();
    void ApproachTargetIfBold();
    void CountPosseInView();
    void FaceWhoIsSeen();
    void LookForHeldElementOn();
    void GoToHeldElement();
    void GoToHollisObject();
    void FollowWatchedAnimal();
    void WatchAnimalOn();
    void GoOnAfterWait();
    void LookAtInterestAgain();
    void LookingActionEnded();
    void LookingOther(const MWAIEvent& event);
    // The shared phrases of both states.
    void ArmTimer(uint32_t ticks);
    void Vision(uint32_t mode);
    void StepWith(int32_t command, uint16_t parameter);
    void StepAt(int32_t command, MWElement* target);
    void SearchHere(uint16_t radius, uint16_t flags, uint16_t direction);
    void FaceInterest(bool turn);
    void FaceOn(MWElement* element, bool turn);
    void GoNear(const MWLocation& place, uint16_t distance, uint16_t flags);
    void GoTowardsPlace(const MWLocation& place, int16_t distance);
    MWLocation OwnPlace() const;
    // The attention list without inactive entries, and without those beyond the distance.
    void PruneAttention();
    void TrimAttention(float distance);
    // A direction 0 to 15 of the search facing vector.
    uint16_t SearchFacingDirection() const;
    // Behaviour 26's group list: the target and the NPCs around that are up and seen.
    void RebuildGroupAround();
    // Follows the animal (behaviours 71, 72).
    void FollowAnimal();
    MWElement* PosseAnimal() const;

    // ---------------------------------------------------------------------------------------
    // The quiet states: down (0), alerted on the routine (1) and the routine itself (2), with
    // the routine's step machine that picks what comes after a walk, a step or a wait.
public:
    // State 0. False only for the events the NPC lying there declines (see the .cpp).
    void ReactWhileDown(const MWAIEvent& event);
    static bool IsDeclinedWhileDown(int32_t behaviour, int32_t code);
    // State 1.
    void ReactWhileAlerted(const MWAIEvent& event);
    // The news both routine states answer alike; false when the event is not news.
    bool ReactOnDuty(const MWAIEvent& event);
    // State 2: a resting NPC first leaves its rest, then the event's reaction or the step
    // machine.
    void ReactWhileRoutine(const MWAIEvent& event);

private:
    void RoutineStepEnded();
    void RoutineTimer();
    void RunRoutineStep(int32_t code);
    // At a waypoint (122, 127): wakes the comrades waiting for it, then runs a command list of
    // the waypoint or walks on.
    void ChooseAtWaypoint();
    // The routine's steps by behaviour code.
    void ArriveAtPost();
    void ComeBackToWay(bool mounted);
    void RideBack();
    void MountUsedHorse();
    // The way's current waypoint; null without a way, on an empty one or past its end.
    MWWaypoint* CurrentWaypoint() const;
    // One step of the command for the NPC itself (or the actor given), parameter as given.
    void GiveOneStep(int32_t command, int32_t parameter = 0);

    // ---------------------------------------------------------------------------------------
    // Level start, the regular updates and the waypoint checks of comrades. The idle-talk
    // countdown is the base's bloodAlcohol, the reminder level and countdown its daze and
    // spareWord2, the idle word its countedMarker.
public:
    // The waypoint the comrade must reach: up to 500 as given, above it counted from this NPC's
    // own current waypoint (1000 being that one).
    uint16_t ResolveSynchWaypoint(uint16_t waypoint) const;
    // One byte per horse of the level, cleared at the level start.
    std::vector<uint8_t> horseBytes;

private:
    // Pushes the NPC's body out of the walls; reported and left in place when it cannot be.
    void MoveClearOfWalls();
    // The level start's steps.
    void ResetGaugesForLevel();
    void ResetPerMemberLists();
    void TakeUpPatrolOrPost(bool startsRoutine);
    void WarnOfScriptBlockingAllEvents();
    // The first free gun within reach on the NPC's area and layer, when its sprite can man one.
    void ManNearbyGun();
    // The stress and tension steps of the periodic update.
    void UpdateStressAndTension();
    // The reminder countdown and level: events 15 and 26.
    void UpdateReminder();
    // The periodic update's steps.
    void EaseGauges();
    void CheckPartnerAndHeldObject();
    void BreakWaitingCircle();
    void TalkIdly();
    void ForgetOldEvents();
    void ResumeWhenIdle();
    // State 2 / 133 and the waypoint's remaining commands.
    void GoOnWithWaypointCommands();
    void LookOverAtComrade(MWElementActorNPC& other, uint16_t rounds, uint16_t waypoint);
    bool FindVisibleWaypoints(const MWHikingGuide::Way& way, VCGeoPoint2D& least,
                              VCGeoPoint2D& middle, VCGeoPoint2D& most);
    VCGeoPoint2D SeeComradesPost(const MWElementActorNPC& other, uint16_t waypoint);
    void WaitForComrade(MWElementActorNPC& other, uint16_t waypoint);

    // ---------------------------------------------------------------------------------------
    // Searching: the seek points of a search and the walk from one to the next, the group
    // search round a building, the missing comrade's way and the look round a corner.
public:
    // The search flags: own seek point 2 here, own seek point 1 here, brisk walks, a thorough
    // search, keep the checked actor; and the facing that prefers no seek point.
    static constexpr uint16_t kSearchOwnPointHere = 1;
    static constexpr uint16_t kSearchOwnPointFirst = 2;
    static constexpr uint16_t kSearchWalkBriskly = 4;
    static constexpr uint16_t kSearchThorough = 8;
    static constexpr uint16_t kSearchKeepCheckedActor = 16;
    static constexpr uint16_t kAnyFacing = 666;
    // Checks the next actor on the list, or chooses the seek points round the centre (facing
    // 666 for any; the flags above) and sets out to look at them.
    void StartSearch(const MWLocation& centre, uint16_t radius, uint16_t flags, uint16_t facing);
    // Sees every search as it starts (the tests' window on it); null in the game.
    using SearchObserver = void (*)(MWArtificialMalignity& npc, const MWLocation& centre,
                                    uint16_t radius, uint16_t flags, uint16_t facing);
    static SearchObserver gSearchObserver;

private:
    // The steps of a search: its size from the horses and searchers about, the weight its
    // seek points must reach, and the NPC's own seek points.
    uint16_t SearchSize(uint32_t within);
    double SearchTarget(uint16_t size);
    void AddOwnSeekPoints(uint16_t flags, MWSeekPoint* extra);

public:
    // The next seek point worth a look; an empty list ends the search at a rally point or in
    // the routine.
    void VisitNextSeekPoint();
    // Shares the checkpoints of the building round the place of interest out among the search
    // group, or sends the group round the place itself.
    void PlanBuildingSearch();
    uint16_t NearestRingPoint(MWSectorSurround& surround);
    std::vector<uint16_t> PickCheckpoints(const MWSectorSurround& surround, size_t members);
    void SearchRoundThePlace(const std::vector<MWElementActor*>& group);
    void SearchRoundTheBuilding(MWSectorSurround& surround, uint16_t start,
                                const std::vector<uint16_t>& checkpoints,
                                const std::vector<MWElementActor*>& group);
    // No other member of the search group stands within 10 (larger coordinate difference).
    bool IsPlaceFreeOfGroup(const MWLocation& location);
    // Walks the way of the comrade who did not show, from the waypoint nearest to this NPC.
    void SearchForMissingComrade();
    // Looks round the corner or behind, towards the place of interest.
    void LookAroundCorner();
    // The search size the last search over the seek points worked out.
    uint16_t lastSearchSize = 0;

    // ---------------------------------------------------------------------------------------
    // Shots, manned objects and the building's exit order.
public:
    // Shoots the count of shots at the target (3 to 14 bursts from an operated object): an
    // object where it stands, anyone else directly or, by the miss percentage, at a point
    // beside them. Each call tells the comrades, uses a round unless the object fires, adds
    // stress and eases the tension down to attribute 5.
    void ShootAt(MWElement* target, uint16_t count);
    // Fires at the posse member standing at the place (or the place itself): from a hot corner
    // a step out, up to four shots and a step back; elsewhere one shot, turned at once.
    void FireFromCover(const MWLocation& place);
    // A burst of up to the count at the target, no more than the object holds; an empty
    // object is left (and combat entered outside the mounted weapon's state).
    void FireMannedObjectAtElement(MWElement* target, uint16_t count);
    // Can operate objects, is in an operating behaviour and stands at a usable manned object.
    bool IsOperatingMannedObject();
    // Inside a building: true with the outside flag or rank 0, else when no villain inside
    // (outside flag clear) has a lower rank. Outside a building false.
    bool IsFirstInBuilding();

private:
    // One round fewer; below -128 the count wraps as its byte does.
    void UseRound();

    // ---------------------------------------------------------------------------------------
    // Guarding a prisoner, going to a rally point, engaged, fleeing or hiding, held prisoner
    // and at the mounted weapon.
public:
    // Set on arrival at a rally point; nothing reads it yet, and no save carries it. The
    // operating flag, the building-search byte and the go-on flag of the flight are the base's
    // operatingFlag, buildingSearchFlag and goOnFlag.
    uint8_t arrivedFlag = 0;
    // Towards the place by the distance (away when negative, running with run), or, within 19
    // of it, the move counts as done at once.
    void GoTowards(const MWLocation& place, int16_t distance, bool run);
    // The next point of a flee way; no flee ways are kept, so there is none.
    bool NextFleePoint(MWLocation& place);

private:
    void ReactWhileGuarding(const MWAIEvent& event);
    // Guarding: watching the prisoner (189), holding it (190 to 196), and their shared steps.
    void GuardWatchingPrisoner(const MWAIEvent& event);
    void GuardHoldingPrisoner(const MWAIEvent& event);
    void GuardMoveDone();
    void GuardTimer();
    void ForgetGuardNoise();
    void WarnGuardGroup(bool onlyFree);
    bool IsPrisonerFar(MWElement* prisoner) const;
    void ReactWhilePositioned(const MWAIEvent& event);
    void ReactWhileEngaged(const MWAIEvent& event);
    void ReactWhileFleeing(const MWAIEvent& event);
    void ReactWhilePrisoner(const MWAIEvent& event);
    void ReactAtMannedWeapon(const MWAIEvent& event);
    // The reactions a rally and the engaged state share.
    void ReactLikeEngaged(const MWAIEvent& event);
    // The flight's end of a move (done or failed), its legs and its timer.
    void FleeingMoveEnded(int32_t code);
    void FleeLeg(bool moveDone);
    void FleeingTimer();
    // The held thrown item flies back from the NPC's hand.
    void ThrowHeldElement();
    // Away from the flee-from point by the distance; the direction is divided by its larger
    // side, or by its length.
    void MoveAwayFromFleePoint(float distance, bool byLargerSide);
    // The posse members the NPC sees; with livingOnly none that is dying.
    std::vector<MWElement*> VisiblePosse(bool livingOnly);
    // A gunner without a target shoots at whom it sees, strolls, rests or fires into nowhere.
    void WanderAtWeapon();
    // At the mounted weapon, by behaviour code.
    void StandDownFromWeapon();
    void GiveUpWeapon();
    void TakeUpWeapon();
    void ShootFromWeapon();
    void FireAtPosseInArc();
    void RecoverAtWeapon();
    // One step of the command (action 185), or one at the target, as a sequence of its own.
    void SingleStep(int32_t command);
    void SingleStepAt(int32_t command, MWElement* target);

    // ---------------------------------------------------------------------------------------
    // The fight (state 10): each fighting behaviour reacts to its own few events; any other
    // event, and any behaviour outside 151 to 188, only ends.
public:
    void ReactInCombat(const MWAIEvent& event);
    // Behaviours 152 and 154 on events 6 and 8: reload when empty, press the attack (154),
    // else close in, wait while hurt, move to another firing point or take cover.
    void TakeCombatTurn();
    // The combat turn's moves.
    void EndCombatRounds();
    void HoldStillAWhile();
    bool TryCloseIn(const MWLocation& here, const MWLocation& there);
    void MoveWhileAiming(const MWLocation& here, const MWLocation& there);
    void MoveToFiringSpot(const MWLocation& here);
    // Behaviour 162 on event 8: fires a little beyond the target's known place, then ducks at
    // a hot corner or with 4 or no rounds left.
    void ShootFromCombatPoint();
    // Makes the place the comrades' shared point of interest while the NPC is alerted,
    // searching, looking or fighting (states 1 to 4 and 10).
    void ShareSearchPlace(const MWLocation& place, uint16_t flags);

private:
    // One handler per fighting behaviour (or range of them), named by what the NPC is doing.
    void ReactFirstSighting(const MWAIEvent& event);
    void ReactFightingTarget(const MWAIEvent& event);
    void ReactBeforeEngaging(const MWAIEvent& event);
    void ReactReloading(const MWAIEvent& event);
    void ReactMovingToFire(const MWAIEvent& event);
    void ReactClosingIn(const MWAIEvent& event);
    void ReactLookingBehind(const MWAIEvent& event);
    void ReactAtCombatPoint(const MWAIEvent& event);
    void ReactAfterGoingToLook(const MWAIEvent& event);
    void ReactFacingTarget(const MWAIEvent& event);
    void ReactTurningToFight(const MWAIEvent& event);
    void ReactWatchingStimulus(const MWAIEvent& event);
    void ReactBeforeJoining(const MWAIEvent& event);
    void ReactWatchingPlace(const MWAIEvent& event);
    void ReactAfterNonLethalBlow(const MWAIEvent& event);
    void ReactAfterBlow(const MWAIEvent& event);
    void ReactFacingAfterBlow(const MWAIEvent& event);
    void ReactStrikingBack(const MWAIEvent& event);
    void ReactChoosingMannedTarget(const MWAIEvent& event);
    void ReactFiringMannedObject(const MWAIEvent& event);
    void ReactMannedWithoutTarget(const MWAIEvent& event);
    void ReactCheckingOperator(const MWAIEvent& event);
    void ReactShootingOperator(const MWAIEvent& event);
    void ReactSentBackToAlarm(const MWAIEvent& event);
    void ReactStartingRoute(const MWAIEvent& event);
    void ReactWalkingRoute(const MWAIEvent& event);
    // The reactions that close most behaviours' lists (events 11, 26, 37), and those the
    // watchers of a place share (events 0, 1, 3).
    void EndReactions(const MWAIEvent& event);
    void ReactAsWatcher(const MWAIEvent& event);
    // Events 0, 2 and 3 of behaviours 152 to 159; false for the others.
    bool ReactWhileFighting(const MWAIEvent& event, bool turnFirst);
    // The shared reactions of the fight.
    bool WentToLookAt(MWElement* source);
    void TakeSourceFacing(MWElement* source);
    void JoinKnownTargets(MWElement* source);
    void FaceStimulus(const MWAIEvent& event, bool turnFirst);
    void ReactToStimulusByType(const MWAIEvent& event);
    void ReenterCombat();
    void ShootOrResume();
    void CheckSpecialElement(MWElement* source);
    // 4673 after a mounted player character, else 1 or 0 by the character.
    uint16_t ApproachFlags();
    int8_t MagazineSize() const;
    // Off to the first route point, which is dropped; false when none is left.
    bool WalkToNextRoutePoint();
    void ReturnToCombatPoint();
    void ReloadAtCombatPoint();
    void BackToMannedObject();
    // Event 8 of behaviours 172, 173, 174 and 179.
    void WatchedPlaceTimer();
};
