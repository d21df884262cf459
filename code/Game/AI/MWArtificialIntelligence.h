// The behaviour base of every NPC: a virtual base of the NPC and of the civilian and hostile
// behaviours. It keeps what both kinds share (state, behaviour code, alert state, timers,
// awareness of the posse, actor lists, its own event queue, the patrol walker), declares the
// operations through which the NPC, the level start, the script and the kinds talk to each
// other, and runs the common front and end of every event's handling: the script's veto, the
// queuing while locked or distracted and the few events the base handles itself.
// The behaviour never moves its NPC: it hands steps to the sequence manager.
#pragma once

#include <cstdint>
#include <vector>

#include "AI/MWAIEvent.h"
#include "AI/MWPath.h"
#include "Elements/MWLocation.h"
#include "Elements/MWVisionSettings.h"
#include "VCLIBNG/Containers/CursorList.h"
#include "VCLIBNG/Geometry/MWVector3D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "VCLIBNG/Geometry/VCGeoVector2D.h"

class MWArtificialMalignity;
class MWBehaviourRecord;
class MWElement;
class MWElementActor;
class MWCombatPoint;
class MWConnection;
class MWCoverLine;
class MWElementActorNPC;
class MWRallyPoint;
class MWSector;
class MWSeekPoint;
class MWSequence;
class MWSequenceManager;
class MWSiestaPoint;
class MWWaypoint;
class VCFile;

class MWArtificialIntelligence {
public:
    // Posse places the per-member fields keep.
    static constexpr int32_t kPosseSize = 6;
    // The routine state, and the behaviour codes the base relies on.
    static constexpr int32_t kStateRoutine = 2;
    static constexpr int32_t kStateGuarding = 5;
    static constexpr int32_t kStateAnyTarget = 11;
    static constexpr int32_t kBehaviourPassive = 2;
    static constexpr int32_t kBehaviourToWaypoint = 122;
    static constexpr int32_t kBehaviourAtWaypoint = 133;
    static constexpr int32_t kTimerBehaviourNone = 128;
    static constexpr int32_t kNoPhrase = 59;
    // Blood alcohol runs from 0 to 100; more would turn a villain's accuracy negative.
    static constexpr uint8_t kMaxBloodAlcohol = 100;
    // Nesting depths from which FinishEvent stops posting movement events.
    static constexpr uint8_t kDepthResumeInstead = 100;
    static constexpr uint8_t kDepthDoNothing = 110;

    MWArtificialIntelligence();
    MWArtificialIntelligence(const MWArtificialIntelligence&) = delete;
    MWArtificialIntelligence& operator=(const MWArtificialIntelligence&) = delete;

    // ---------------------------------------------------------------------------------------
    // The operations, in slot order.
public:
    // Back to the routine: the patrol path or the post.
    virtual void ResumeRoutine() {}
    // The kind's own save data.
    virtual bool SerializeDerived(VCFile& file) = 0;
    // The kind's part of the NPC's level record; answers the bytes read. The element's own
    // LoadFromLevel shares the object, hence the name.
    virtual uint32_t LoadBehaviourFromLevel(VCFile& file) = 0;
    virtual void SetState(int32_t newState, int32_t newBehaviourCode) = 0;
    virtual void StartLevelForNPC() {}
    // Every 16 ticks, with the NPC's phase.
    virtual void PeriodicUpdate(uint8_t phase) { (void)phase; }
    virtual bool IsBusy() { return false; }
    virtual bool IsBehaviour99Or100() { return false; }
    // Every tick.
    virtual void TickUpdate() {}
    virtual void RaiseTension(uint8_t amount) { (void)amount; }
    // The voice set for speech; 0 none.
    virtual uint16_t GetVoiceSet() { return 0; }
    virtual ~MWArtificialIntelligence();
    // The kinds call PreHandleEvent first and FinishEvent at the end.
    virtual bool HandleEvent(const MWAIEvent& event)
    {
        (void)event;
        return true;
    }
    virtual bool PickIdleActivity() { return false; }
    virtual bool IsEngaged() { return false; }
    virtual bool IsOnDuty() { return false; }
    virtual void SetCivilianFlag(bool flag) { (void)flag; }
    virtual bool IsAtUsableTarget() { return false; }
    virtual void LookAt(const VCGeoPoint2D& point) { (void)point; }
    virtual void SeekHidingPlace(const MWLocation& location) { (void)location; }
    // Waypoint commands 8 and 9.
    virtual void CheckFor(uint16_t a, uint16_t b, uint16_t c)
    {
        (void)a;
        (void)b;
        (void)c;
    }

    // ---------------------------------------------------------------------------------------
    // The common handling of events.
public:
    // A bare event handed to HandleEvent at once.
    void PostEvent(int32_t code);
    // True lets the kind react; false: handled, queued or dropped here.
    bool PreHandleEvent(const MWAIEvent& event);
    // Ends the handling of one event: movement results become events 4 and 5.
    void FinishEvent();
    // Hands out the shared deferred queue within this tick's budget; once a tick by the first
    // NPC.
    static void DispatchDeferredEvents();
    // The shared queue is emptied when a world is made and destroyed.
    static void ClearDeferredEvents();
    // The script id of an internal event code: -1 never raised, -2 not known to scripts.
    static int32_t ScriptEventId(int32_t code);

    // Shared by every NPC: the deferred queue (each record names its recipient), how deeply
    // event handling is nested, and how many events passed the filters this tick.
    static CursorList<MWAIEvent> gDeferredEvents;
    static uint8_t gNestingDepth;
    static uint16_t gEventsThisTick;
    // The tick the counter belongs to.
    static uint32_t gLastCountedTick;
    // The state the outermost handling began with, which its state change report compares.
    static int32_t gOutermostStartState;

    // ---------------------------------------------------------------------------------------
    // Alert state, the level's alert maxima and the save records.
public:
    // Alert states 0 to 5; their level: 0 and 4 calm (0), 1, 3 and 5 level 1, 2 level 2.
    void SetAlertState(int32_t newState, bool atOnce);
    // In alert state 1 or 5 the fourth word is fitted to the second before both are stored.
    void SetAlertCountdowns(uint16_t second, uint16_t fourth);
    // One behaviour's save record, then the kind's own record.
    bool Serialize(VCFile& file);
    // The behaviour code's shared state in a save.
    static bool SerializeStatics(VCFile& file);
    static int32_t AlertLevel(int32_t alertState);
    // The highest alert level over all NPCs and over the villains; the music follows the
    // villains'.
    static int32_t gAlertMaximumAll;
    static int32_t gAlertMaximumVillains;
    static int32_t VillainsAlertMaximum() { return gAlertMaximumVillains; }
    // Where the statics' seed comes from when saving: the clock, unless a test installs its own.
    static uint32_t (*gSeedClock)();
    // Two vectors the statics carry along.
    static MWVector3D gStaticVectors[2];

    // ---------------------------------------------------------------------------------------
    // Awareness of the posse, sight and perception tests.
public:
    // Index: the posse index; the one past the posse answers Parson's posse item. Each rise
    // from 0 posts event 0, each change to 2 event 1, each drop to 0 event 2; 3 is final.
    void SetPCAwareness(int32_t index, int32_t level);
    // The level at which the NPC hears the member's noise; 0 none. A member heard for the
    // first time while unknown is a stimulus (event 3).
    void SetPCInSight(int32_t index, uint16_t level);
    // A known member becomes known for good (awareness 3).
    void OnPCEnteredBuilding(int32_t index);
    void ClearPCSightFlags();
    // Members whose awareness is the level (or, with otherThan, is not).
    uint8_t CountPCsWithAwareness(int32_t level, bool otherThan);
    // Past the posse, and when no member has the level: Parson's posse item.
    MWElement* GetPCByIndex(int32_t index);
    MWElement* GetPCWithAwareness(int32_t level, int32_t n);
    // Event 22 to every other villain within 500.
    void AlertVillainsInRange();
    bool IsNoticed(MWElement* element);
    // How a behaviour weighs an element it aims at: 2 an object, 0 a posse member, 1 anything
    // else.
    static int32_t GetTargetCategory(const MWElement& element);
    // A posse member's last known place; anything else's own place.
    MWLocation GetPlaceOf(MWElement* element);
    // With moveTarget, an actor in a doorway answers the side it is heading for.
    static MWLocation GetElementLocation(MWElement* element, bool moveTarget);
    // The location's point raised onto the plane of its area: (x, y + h, h).
    static MWVector3D GetElevatedPoint(const MWLocation& location);
    bool IsInPartnerChain(MWElement* element, uint16_t count);
    bool IsBehaviour129Or162To165();
    void LeaveBehaviour129();

    // ---------------------------------------------------------------------------------------
    // The ordered elements: objects and projectiles by their chain keys, ascending; the order
    // direction picks the end they are taken from (0 the lowest key).
public:
    // Before the first entry whose key is not below; a newer entry goes before its equals.
    void AddOrdered(MWElement* element);
    void RemoveOrdered(MWElement* element);
    void RemoveInactiveOrdered();
    void RemoveOrderedKeyRange(float a, float b);
    void TrimOrdered(float key);
    MWElement* GetOrderedStart();
    MWElement* GetOrderedNeighbour(MWElement* element);

    // ---------------------------------------------------------------------------------------
    // Decision votes and the projectile chain, shared by every NPC.
public:
    // Threshold 0 is a plain vote; otherwise only the excess over the threshold counts.
    static void AddVote(bool inFavour, uint8_t value, uint8_t weight, uint8_t threshold);
    // 0 to 100; ends the vote, as every operation reading it does.
    static uint8_t VoteResult();
    static bool VoteAtLeast(uint8_t threshold);
    static bool ChanceByVote(int16_t a, int16_t b);
    static bool RollByVote(int16_t a0, int16_t a25, int16_t a50, int16_t a75, int16_t a100);
    static int16_t RandomByVote(int32_t form, int16_t a, int16_t b);
    struct VoteAccumulator {
        uint16_t sum = 0;
        uint8_t forThresholdCast = 0;
        uint8_t againstThresholdCast = 0;
        uint16_t weight = 0;
        int16_t thresholdSum = 0;
        uint16_t thresholdWeight = 0;
    };
    static VoteAccumulator gVote;
    // The cards lying on the ground, in route order; keys ascend along the list.
    static CursorList<MWElement*> gProjectileChain;
    // Into the gap of the shortest detour, with a key between its neighbours'.
    static void InsertIntoProjectileChain(MWElement* card);
    static void RemoveFromProjectileChain(MWElement* element);
    // The vote and the chain are emptied when a world is made and destroyed.
    static void ClearVotesAndChain();

    // ---------------------------------------------------------------------------------------
    // Go-to and turning: the walking and turning steps handed to the sequence manager.
public:
    // The general go-to; false only when the target is off the level, unreachable or has no
    // route, always with movement-failed set.
    bool GoTo(const MWLocation& target, uint16_t flags);
    // Within arrivalDistance of the target.
    bool GoToLocation(const MWLocation& target, uint16_t arrivalDistance, uint16_t flags);
    bool GoToWaypoint(const MWWaypoint* waypoint, uint16_t flags);
    // On along the patrol way.
    void RestartPatrol();
    // Towards the point (positive distance) or away from it (negative).
    void MoveRelative(const VCGeoPoint2D& point, int16_t distance, bool run);
    // Stays inside the band between the two distances around the place.
    void KeepDistance(const MWLocation& location, uint16_t minimum, uint16_t maximum);
    bool FindHorsesOnTheWay(const MWLocation& target, uint16_t flags);
    // Keeps the go-to while the NPC fetches a horse, and takes it up again.
    void SaveContext(const MWLocation& target, uint16_t flags);
    void ResumeContext(uint16_t flags);
    // To a 16-way direction.
    bool TurnTo(uint16_t direction, bool checkFront);
    bool TurnTowards(const MWLocation& location, bool checkFront);
    bool TurnTowards(const VCGeoPoint2D& point, bool checkFront);
    bool TurnAlong(const VCGeoVector2D& vector, bool checkFront);
    // Turns to the place and uses what stands there.
    void TurnAndUse(const MWLocation& location);
    void Dismount();

    // ---------------------------------------------------------------------------------------
    // Waypoint commands and the script's controls.
public:
    // Runs the current waypoint's command stream until a command waits, stops or ends it.
    void ExecuteWaypointCommands(bool keepIndex);
    // Chooses the waypoint's command list by its branch table and runs it (2 / 133); a table
    // that chooses nothing walks on along the way.
    void RunWaypointCommandList(MWWaypoint* waypoint);
    // The arrival at a waypoint whose data are a script; raising its event runs its machine.
    void ReachScriptedWaypoint(MWWaypoint* waypoint);
    // 0xFFFF: no way, the post is here; 0xFFFE: the same with the post flag; else a way index.
    bool SetPatrolPath(uint16_t wayIndex);
    bool SetPost(const MWLocation& location, uint16_t direction);
    // A state the script or a waypoint command asks for (0 to 11).
    void ApplyScriptState(int32_t requested, bool flag);

    // ---------------------------------------------------------------------------------------
    // Speech, distraction and housekeeping.
public:
    // Flags: 1 speak inside an entered sector, 2 interrupt the phrase being spoken, 4 speak
    // even when the phrase was heard recently.
    void Say(int32_t phrase, uint16_t flags);
    // Remembers for lifetime ticks that this NPC said the phrase; hearingFlags say who counts
    // as having heard it.
    void EmitSpeechStimulus(int32_t phrase, uint16_t lifetime, uint16_t hearingFlags);
    bool WasPhraseHeard(int32_t phrase);
    void StartTimedDistraction(uint16_t ticks, bool withAction);
    void RenewTimedDistraction();
    void RenewDistractionAtStepEnd();
    // While a script or a cut-scene controls the NPC.
    void LockAI(bool keepEvents);
    void UnlockAI();
    // Ends a running waypoint stream.
    void StopReaction();
    void StartReactionTimer(uint16_t ticks);
    // Tells every other NPC that this one changed.
    void NotifyWatchersOfChange();
    void UnwatchActor(MWElementActor* actor);
    // Takes the element off both attention lists and stops tracking it.
    void ForgetActor(MWElement* element);

    // ---------------------------------------------------------------------------------------
    // Fields, in the order of the design; bytes without a known use keep their place.
public:
    struct InterruptedContext {
        int32_t state = 0;
        int32_t behaviourCode = 0;
        MWLocation target;
        uint16_t flags = 0;
        uint16_t arrivalDistance = 0;
        uint8_t reactionTimerOn = 0;
        uint16_t ticksLeft = 0;
        MWVisionSettings vision;
    };

    MWElementActorNPC* owner = nullptr;
    int32_t state = 0;
    int32_t stateAtEventStart = 0;
    int32_t behaviourCode = 0;
    int32_t alertState = 0;
    int32_t timerBehaviour = kTimerBehaviourNone;
    int32_t attitude = 0;
    uint8_t bloodAlcohol = 0;
    int32_t initialAction = 0;
    InterruptedContext interruptedContext;
    // The hostile look-around counter: the look turns left before the NPC decides what comes
    // next (also the rounds of a check on a comrade and of a look round a corner).
    uint8_t investigationKind = 0;
    MWPath patrolWalker;
    uint8_t hasPatrolPath = 0;
    // The go-to bytes: the waypoint walk keeps the vision mode; the sprite has the weapon
    // postures' animations; the last two are GoToLocation's.
    uint8_t keepVisionOnWalk = 0;
    uint8_t hasWeaponAnimations = 0;
    uint8_t goToByte3 = 0;
    uint8_t goToByte4 = 0;
    uint16_t arrivalDistance = 0;
    const uint8_t* commandCursor = nullptr;
    uint16_t commandsLeft = 0;
    uint8_t commandsRunning = 0;
    // The global sequence manager (the element's own field has the plain name).
    MWSequenceManager* stepManager = nullptr;
    CursorList<MWElementActor*> watchers;
    CursorList<MWElement*> attentionList;
    CursorList<MWElement*> targetsInRange;
    CursorList<MWElement*> orderedElements;
    // One entry per posse place and one more, which answers Parson's posse item; saves carry
    // the posse's entries only.
    int32_t awareness[kPosseSize + 1] = {};
    uint8_t perceived[kPosseSize + 1] = {};
    MWLocation lastKnownPlaces[kPosseSize + 1];
    CursorList<uint8_t> reportedBytes;
    uint8_t heardCoveringNoise = 0;
    MWElement* targetActor = nullptr;
    // Also the hostile element to check: the actor the NPC goes to check or was hailed by.
    MWElement* watchedActor = nullptr;
    // The element that hit the NPC, and the actor the behaviour follows.
    MWElement* attacker = nullptr;
    MWElement* followedActor = nullptr;
    MWElement* eventSource = nullptr;
    uint8_t reactionTimerOn = 0;
    uint32_t reactionDeadline = 0;
    uint8_t waypointWaitTimerOn = 0;
    uint32_t waypointWaitDeadline = 0;
    uint8_t glanceTimerOn = 0;
    uint32_t glanceDeadline = 0;
    uint8_t distractionTimerOn = 0;
    uint32_t distractionDeadline = 0;
    uint16_t countedMarker = 0;
    // The alert countdowns, words 1 to 5.
    uint16_t alertWords[5] = {};
    uint8_t sightingByte = 0;
    uint8_t attentionLevel = 0;
    // The best sighting score of the last perception tick.
    uint16_t bestScore = 0;
    int32_t historyCodes[5] = {48, 48, 48, 48, 48};
    uint16_t historyCounts[5] = {1, 1, 1, 1, 1};
    uint8_t callerForHelpByte = 0;
    MWElement* callerForHelp = nullptr;
    MWLocation pointOfInterest;
    MWLocation dismountPlace;
    uint8_t seenAnimal = 0;
    VCGeoPoint2D searchPoint;
    uint8_t flightLevel = 0;
    uint8_t useSearchPoint = 0;
    CursorList<MWElementActor*> groupLists[3];
    uint8_t movementFailed = 0;
    uint8_t movementDone = 0;
    uint8_t trailSeen = 0;
    // The horse the NPC uses (the rider's horse is the human's field).
    MWElement* usedHorse = nullptr;
    uint8_t horseAssigned = 0;
    uint8_t speakOnRide = 1;
    uint8_t postFlag = 0;
    uint8_t waitForAction = 0;
    uint8_t trailReported = 0;
    uint8_t routeFlag = 0;
    // Perception: the NPC sees a member in animation state 3, sees through Opal's disguise,
    // the alarm is to be reported, the companion animal's repeat report, a new plan is due.
    uint8_t seesState3 = 0;
    uint8_t seesThroughOpal = 0;
    uint8_t alarmReport = 0;
    uint8_t animalRepeat = 0;
    uint8_t rePlan = 0;
    uint8_t orderDirection = 0;
    // The hostile breaks still due at the end of the waypoint commands, 255 endless; a body
    // looked at adds eight.
    uint8_t breakCounter = 0;
    uint8_t daze = 0;
    uint16_t spareWord2 = 0;
    MWSiestaPoint* siestaPoint = nullptr;
    MWCombatPoint* combatPoint = nullptr;
    MWCombatPoint* combatPoint2 = nullptr;
    MWElement* operatedObject = nullptr;
    uint8_t busyStep = 0;
    uint8_t inBuildingStart = 0;
    uint8_t combatPointStart = 0;
    MWLocation goToTarget;
    uint16_t goToDistance = 0;
    uint8_t savedLookState = 0;
    // Set once the hostile NPC took up a comrade's call for help; its combat plan reads it.
    uint8_t calledForHelp = 0;
    uint16_t goToFlags = 0;
    uint8_t moving = 0;
    int32_t visionMode = 0;
    // The two per-tick bytes, cleared by the NPC every tick.
    uint8_t attentionDiverted = 0;
    uint8_t charmedThisTick = 0;
    uint8_t charmRated = 0;
    // Bit 0: a timed distraction with an action runs; bit 1: the NPC pauses.
    uint8_t distractionFlags = 0;
    uint8_t pauseByte = 0;
    CursorList<MWAIEvent> eventQueue;
    uint8_t locked = 0;
    uint8_t keepEventsWhileLocked = 0;
    // Set while the hostile NPC operates its manned object at the mounted weapon.
    uint8_t operatingFlag = 0;
    MWLocation goToStart;
    int32_t sixWords[6] = {};
    // Set when the hostile NPC sets out for the place of interest or on along its flight.
    uint8_t goOnFlag = 0;
    // How often the hostile NPC looked at the posse animal.
    uint16_t animalLookCount = 0;
    uint16_t noiseLevel = 0;
    uint16_t buildingOccupant = 0;
    // The point of interest's stamp (a tick) and reason word, set by SetTargetsInRange.
    int32_t interestStamp = 0;
    int32_t interestReason = 10;
    // The door the NPC goes through or took from its area's connection list; saved by the
    // grid's door reference.
    MWConnection* areaItem = nullptr;
    uint8_t scriptBound = 0;
    // Set by the level script: the tequila gulps taken and whether the NPC rides.
    uint8_t tequilaGulps = 0;
    uint8_t riderFlag = 0;
    CursorList<MWElement*> horsesOnTheWay;
    CursorList<MWElement*> attentionList2;
    MWElement* threeElements[3] = {};
    uint8_t refuseFailure = 0;
    uint8_t waitPending = 0;
    // The bodies the NPC has yet to look at.
    CursorList<MWElementActor*> bodiesToCheck;
    uint16_t walkFlags = 0;
    // The hostile building-search byte: the search of a building runs, and a rally point out of
    // reach then means hiding.
    uint8_t buildingSearchFlag = 0;
    int32_t routineVisionMode = 0;
    int32_t currentPhrase = kNoPhrase;
    // Hostile links that no save carries: the object claimed while in behaviours 0 and 1 (a
    // horse's claim is let go with it), the actor led in behaviour 68, and the give-up byte,
    // cleared when the NPC gives up. Held elsewhere: the memory list is attentionList2, the
    // handled element threeElements[0], the comrade to mark checked threeElements[1], the
    // partner threeElements[2], the pending actors bodiesToCheck.
    MWElement* claimedObject = nullptr;
    MWElementActor* ledActor = nullptr;
    uint8_t giveUp = 0;

    // ---------------------------------------------------------------------------------------
    // The behaviour code's shared values.
public:
    // From the level's settings: the alert time base and the scale of every hearing range.
    static uint16_t gAlertTimeBase;
    static float gHearingCoefficient;
    // The world's tick counter, for the NPC timers; null when no world runs.
    static const uint32_t* gTickCounter;

    // ---------------------------------------------------------------------------------------
    // The level's tactical points, and the searches over them and over the doors.
public:
    // Offers a seek entry of the tactical hunk to the seek points from the last to the first;
    // the first within reach merges it, else it becomes a new seek point at the vector's end.
    static void AddSeekPoint(const MWLocation& location, uint16_t direction);
    // Hot corners and hide points, owned; the level start fills the vector.
    static std::vector<MWCombatPoint*> gCombatPoints;
    static uint8_t gCombatPointsChanged;
    // Frees the combat points: with the level's other tactical tables, and when a world is
    // made and destroyed.
    static void ClearCombatPoints();
    MWCombatPoint* FindFarthestFreeCombatPoint(const VCGeoPoint2D& point);
    MWCombatPoint* FindCoverFromTarget();
    // The rally point near enough with at least that many companions; atPlace tells whether
    // the NPC stands in its circle.
    MWRallyPoint* FindRallyPoint(bool& atPlace, bool acceptAtPlace, uint16_t minimumCompanions);
    MWSiestaPoint* FindNearestSiestaPoint();
    MWSeekPoint* FindNextSeekPoint();
    // A door the NPC can pass; with a point, one away from it.
    MWConnection* FindNearestDoor(const VCGeoPoint2D* awayFrom);

    // ---------------------------------------------------------------------------------------
    // Level start: the shared statics reset, the tactical points made, every NPC placed by its
    // initial action, the posse numbered and the prisoners paired with their guards.
public:
    // Once after the level is loaded, before the first tick.
    static void StartLevel();
    // Places the NPC by its initial action; true when it starts in its routine with the
    // reaction timer running.
    bool StartInitialAction();
    // Hide points every 10 units or less along the line, both ends included.
    static void CoverLineToHidePoints(const MWCoverLine& line);
    // Which posse item gPosseItems holds where.
    enum PosseItem : uint8_t {
        PosseItemParson,
        PosseItemBrannock,
        PosseItemHollis,
        PosseItemFenwusAnimal,
        PosseItemCount
    };
    // Two level-wide counts of the behaviour kinds.
    static uint16_t gLevelCounters[2];
    // Building areas in which NPCs stand at the start; emptied before the start ends.
    static CursorList<MWSector*> gBuildingAreas;
    // Actors to be held and the NPCs that hold them; prisoners no guard saw stay listed.
    static CursorList<MWElementActor*> gPrisoners;
    static CursorList<MWElementActorNPC*> gMenacers;
    // The elements the level links to Parson, Brannock and Hollis, and Fenwu's animal. Every
    // new behaviour clears them; the level start records them.
    static MWElement* gPosseItems[PosseItemCount];
    // Three bytes of the game settings, carried along.
    static uint8_t gSettingsBytes[3];

    // ---------------------------------------------------------------------------------------
    // Flight and investigation.
public:
    bool FleeToDoor(uint8_t level, bool useSearchPoint, int32_t alert);
    bool FleeFromPoint(const VCGeoPoint2D& point, uint8_t level, int32_t alert);
    void SetTargetsInRange(const MWLocation& place, int32_t stamp, int32_t reason, bool all);
    bool PlaceOnReachableSpot(MWLocation& place);

private:
    // The engine's tick now; 0 without a world.
    static uint32_t Now();
    // The element an event came from, by its source kind; set is false for kinds that leave
    // the event source as it was.
    static MWElement* ResolveSource(const MWAIEvent& event, bool& set);
    // Code 33: the own queue into HandleEvent; see PreHandleEvent.
    bool WorkOffQueue();
    // Events 4 and 5 from FinishEvent, bounded by the nesting depth.
    void PostMovementEvent(int32_t code);
    // Whether the script has taken the event (only an answer of 0 from a run refuses it).
    bool ScriptRefuses(int32_t scriptId);
    // PreHandleEvent's filters after the script's: the noise of a stimulus, the events held
    // back (locked, distracted, held or stunned), the tick's count, the stale and the dead,
    // and the last filter by code.
    bool TakeStimulusNoise(const MWAIEvent& event, MWElement* source);
    bool HoldsEventBack(const MWAIEvent& event);
    void CountEventForBudget();
    bool IsStaleOrDeadEvent(const MWAIEvent& event);
    bool PassesByCode(const MWAIEvent& event);
    // The level start's initial actions that take more than a line, and their first timer.
    void ArmStartTimer();
    void StartAtCombatPoint();
    void StartOnHorse();
    void StartStunned();
    void StartDead();
    // The sections of the save record, in their order in the file.
    bool SerializeStateAndWalk(MWBehaviourRecord& r, VCFile& file);
    bool SerializeCommandCursor(MWBehaviourRecord& r);
    bool SerializeKnowledge(MWBehaviourRecord& r, VCFile& file);
    bool SerializeTimersAndAlerts(MWBehaviourRecord& r);
    bool SerializePointsAndQueue(MWBehaviourRecord& r);
    bool SerializeDoorAndScript(MWBehaviourRecord& r, VCFile& file);
    void ReportStateChange();

    // GoTo's steps: done already, reachable, the rider's steps, the walk.
    bool IsGoToDoneAlready(const MWLocation& target, const MWLocation& here, uint16_t flags,
                           float& finalDistance);
    bool IsGoToTargetReachable(const MWLocation& target, const MWLocation& here,
                               uint16_t flags) const;
    void AppendRideOffSteps(MWSequence& sequence, uint16_t& index, uint16_t flags);
    bool AppendWalkSteps(MWSequence& sequence, uint16_t& index, const MWLocation& here,
                         const MWLocation& target, int32_t style, float finalDistance,
                         uint16_t flags);

    // ---------------------------------------------------------------------------------------
    // Speech, distraction and housekeeping: helpers.
private:
    // Renews a running distraction while the NPC is still diverted and composed; otherwise
    // ends its action bit and answers false.
    bool RenewDistraction();
    // Whether the NPC is a villain; false without one.
    bool OwnerIsVillain() const;

    // ---------------------------------------------------------------------------------------
    // The waypoint commands' and the script controls' own helpers.
private:
    // One command of the stream with its arguments (all present); false when the stream
    // pauses. keepIndex is set when the walk on must not advance the walker.
    bool RunWaypointCommand(uint8_t opcode, const uint8_t* arguments, bool& keepIndex);
    // The stream is used up: an idle activity, the walk to the next waypoint, or the arrival
    // on a way of one waypoint.
    void FinishWaypointStream(bool keepIndex);
    // The NPC's place now; the origin without an NPC.
    MWLocation OwnLocation() const;
    // The hostile behaviour of a villain; null for any other NPC.
    MWArtificialMalignity* Hostile();
    // A script's new patrol or post: a villain counts as out of its start building, and the
    // routine resumes when it runs and nothing holds the behaviour.
    void MarkLeftBuilding();
    void ResumeAfterScriptControl();
};
