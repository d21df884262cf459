// The behaviour's waypoint commands: the byte stream a waypoint gives a patrolling NPC, the
// arrival at a scripted waypoint, and the script's controls of the patrol, the post and the
// requested state.
#include "AI/MWArtificialIntelligence.h"

#include "AI/MWAIEvent.h"
#include "AI/MWCommandListChoice.h"
#include "AI/MWArtificialMalignity.h"
#include "AI/MWHikingGuide.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWWaypoint.h"
#include "Common/GameSettings.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "World/MWFastFindGrid.h"
#include "World/MWRallyPoint.h"

#include <iterator>

namespace {

constexpr const char* kWaypointsSource = "..\\code\\Game\\AI\\MWArtificialIntelligenceWaypoints";
constexpr const char* kCheckForCivilian = "Waypoint command 'CheckFor' is illegal for civilists";
constexpr const char* kWaypointPastWay =
    "Waypoint command 'GoTo' names waypoint %u of a way of %u waypoints.";
constexpr const char* kIllegalPath = "Assigned illegal path on point (%f,%f) !";

// The opcodes of a waypoint's command stream.
constexpr uint8_t kReverse = 0;
constexpr uint8_t kSkipWaypoint = 1;
constexpr uint8_t kJumpToWaypoint = 2;
constexpr uint8_t kStop = 3;
constexpr uint8_t kScriptState = 4;
constexpr uint8_t kTurnToPoint = 5;
constexpr uint8_t kLookAtPoint = 6;
constexpr uint8_t kWait = 7;
constexpr uint8_t kCheckFor = 8;
constexpr uint8_t kCheckForSynchronised = 9;
constexpr uint8_t kTurnToDirection = 10;

// The bytes of each opcode's arguments; opcodes past the table have none.
constexpr uint16_t kArgumentBytes[] = {0, 0, 2, 0, 1, 4, 4, 2, 4, 6, 2};

constexpr int32_t kAnimationDead = 14;
constexpr uint16_t kWaypointWalkFlag = 0x40;
constexpr uint32_t kLookTicks = 30;
constexpr uint32_t kOneWaypointWait = 100;
constexpr uint16_t kNoCheckValue = 0xFFFF;
constexpr uint8_t kLookTurning = 1;
constexpr uint32_t kVisionWalking = 1;
// The sine of 35 degrees: the post facing's x scale, as for every 16-way direction of the ground.
constexpr float kPostFacingFactor = 0.5735764f;
constexpr uint16_t kNoWayNoPost = 0xFFFF;
constexpr uint16_t kNoWayMarkedPost = 0xFFFE;
// A script that keeps the NPC at its waypoint sets this behaviour code from "ReachPoint".
constexpr int32_t kBehaviourHeldByScript = 149;
// What the requested states start.
constexpr int32_t kSingleStepIndex = 1;
constexpr int32_t kCommandAction = 1;
constexpr int32_t kActionScriptIdle = 63;
constexpr uint8_t kScriptIdleTiredness = 100;
constexpr int32_t kBehaviourScriptWatch = 6;
constexpr uint32_t kVisionScriptWatch = 13;
constexpr uint16_t kSearchRadius = 300;
constexpr uint16_t kSearchValue = 666;
constexpr int32_t kBehaviourScriptInvestigate = 79;
constexpr uint32_t kVisionAlert = 2;
constexpr uint8_t kScriptInvestigation = 7;
constexpr uint16_t kScriptInvestigationTicks = 60;
constexpr uint16_t kRallyCompanions = 2;
constexpr int32_t kBehaviourToRallyPoint = 208;
constexpr uint16_t kRallyWalkFlags = 0xC1;
constexpr uint8_t kScriptFlightLevel = 7;
constexpr int32_t kScriptFlightAlert = 2;
constexpr uint8_t kFullDaze = 100;
constexpr uint16_t kScriptDazeWord = 15;

} // namespace

// Entry point for a waypoint's commands. The cursor and the count of bytes left are members, so a
// stream that pauses can be taken up later by ExecuteWaypointCommands. If no list is chosen, the
// patrol restarts.
void MWArtificialIntelligence::RunWaypointCommandList(MWWaypoint* waypoint)
{
    MWCommandList list;
    if (ChooseCommandList(waypoint->commands.get(), waypoint->dataLength, patrolWalker, list) !=
        MWCommandListResult::Chosen) {
        RestartPatrol();
        return;
    }
    commandsLeft = list.length;
    commandCursor = list.commands;
    SetState(kStateRoutine, kBehaviourAtWaypoint);
    keepVisionOnWalk = 0;
    // Tells the end of the stream that no command has paused the NPC yet; the wait and check
    // commands clear it.
    waitPending = 1;
    ExecuteWaypointCommands(false);
}

// Runs commands until one pauses the NPC or the stream ends, in which case FinishWaypointStream
// picks what comes next. Leave the loop only by break, because a return would skip lowering the
// nesting depth.
void MWArtificialIntelligence::ExecuteWaypointCommands(bool keepIndex)
{
    // Each command that continues goes round the loop again, so a long stream neither deepens the
    // stack nor the nesting byte: the depth rises once for the whole run.
    ++gNestingDepth;
    bool keep = keepIndex;
    for (;;) {
        // Repeated on each round because a script state command may have changed the behaviour; a
        // state other than the routine is left as it is.
        if (state == kStateRoutine) SetState(kStateRoutine, kBehaviourAtWaypoint);
        countedMarker = 0;
        if (owner != nullptr && owner->sprite->posture == kAnimationDead) break;
        // commandsLeft counts bytes, not commands. keep is still true here only if the caller
        // asked for it and no command ran, or if the last command was a valid jump.
        if (commandsLeft < 1 || commandCursor == nullptr) {
            FinishWaypointStream(keep);
            break;
        }
        --commandsLeft;
        const uint8_t opcode = *commandCursor++;
        commandsRunning = 1;
        const uint16_t argumentBytes =
            opcode < std::size(kArgumentBytes) ? kArgumentBytes[opcode] : 0;
        // The check comes before the arguments are read, so nothing past the stream is touched.
        // For the bytes 7, 5 the wait needs two argument bytes but one is left, so the wait is
        // dropped.
        if (argumentBytes > commandsLeft) {
            // A command cut short by the stream's end ends the stream: the NPC walks on.
            commandsLeft = 0;
            keep = false;
            continue;
        }
        const uint8_t* arguments = commandCursor;
        commandCursor += argumentBytes;
        commandsLeft = static_cast<uint16_t>(commandsLeft - argumentBytes);
        keep = false;
        if (!RunWaypointCommand(opcode, arguments, keep)) break;
    }
    --gNestingDepth;
}

// Returns true to go on with the stream and false to pause, leaving the cursor on the next
// command. Commands that end the stream set commandsLeft to 0 and still return true, so that the
// caller reaches FinishWaypointStream.
bool MWArtificialIntelligence::RunWaypointCommand(uint8_t opcode, const uint8_t* arguments,
                                                  bool& keepIndex)
{
    switch (opcode) {
    case kReverse: patrolWalker.forward = patrolWalker.forward != 0 ? 0 : 1; return true;
    case kSkipWaypoint:
        // This is the first of two steps: the end of the stream advances once more because
        // keepIndex is false. Walking forward from waypoint 3 in the middle of a way, the NPC goes
        // on to 5.
        patrolWalker.Advance();
        commandsLeft = 0;
        return true;
    case kJumpToWaypoint: {
        const uint16_t index = ReadWord(arguments);
        commandsLeft = 0;
        const MWHikingGuide::Way* way = patrolWalker.GetWay();
        const size_t count = way != nullptr ? way->size() : 0;
        if (index >= count) {
            // The stream ends; the walk goes on from where the walker stands.
            ReportMessage(0, kWaypointsSource, __LINE__, kWaypointPastWay, unsigned{index},
                          static_cast<unsigned>(count));
            return true;
        }
        patrolWalker.SetWaypointIndex(static_cast<uint8_t>(index & 0xFF));
        // Without this the end of the stream would advance past the waypoint just chosen.
        keepIndex = true;
        return true;
    }
    // Pauses without arming a timer or clearing commandsRunning; the rest of the stream stays
    // where it is.
    case kStop: return false;
    // The stream goes on even if the requested state took the NPC out of its routine.
    case kScriptState: ApplyScriptState(arguments[0], false); return true;
    case kTurnToPoint: {
        // Coordinates are stored as signed words, so 0xFFFF reads as -1 and not as 65535.
        const VCGeoPoint2D point(static_cast<int16_t>(ReadWord(arguments)),
                                 static_cast<int16_t>(ReadWord(arguments + 2)));
        TurnTowards(point, false);
        if (owner != nullptr) owner->SetLookState(kLookTurning, false);
        return true;
    }
    case kLookAtPoint: {
        MWLocation place;
        place.x = static_cast<int16_t>(ReadWord(arguments));
        place.y = static_cast<int16_t>(ReadWord(arguments + 2));
        int16_t layer = 0;
        // The stream gives only x and y; the grid supplies the area and layer. Without a grid the
        // area keeps its default and the layer is 0.
        if (const MWFastFindGrid* grid = MWFastFindGrid::gInstance)
            grid->FindWalkableSectorAt(place.GetPoint(), place.area, layer);
        place.layer = static_cast<uint16_t>(layer);
        if (owner != nullptr) owner->AlertToEvent(place, kLookTicks);
        return true;
    }
    case kWait:
        if (owner != nullptr) owner->StartAITimer(ReadWord(arguments), true);
        // The stream has now paused by itself, so a way of one waypoint needs no extra wait at its
        // end.
        waitPending = 0;
        return false;
    case kCheckFor:
    case kCheckForSynchronised: {
        // A civilian is only reported; the check below is still called for it.
        if (owner == nullptr || !MWElementKind::IsVillain(owner->kind))
            ReportMessage(0, kWaypointsSource, __LINE__, kCheckForCivilian);
        // The short form has 4 argument bytes and no third word, so reading one would run into the
        // next command.
        const uint16_t third = opcode == kCheckFor ? kNoCheckValue : ReadWord(arguments + 4);
        CheckFor(ReadWord(arguments), ReadWord(arguments + 2), third);
        waitPending = 0;
        return false;
    }
    case kTurnToDirection: TurnTo(ReadWord(arguments), false); return true;
    default:
        // An opcode past the table drops the rest of the stream.
        commandsLeft = 0;
        return true;
    }
}

// Decides what follows the last command: an idle activity if one starts, otherwise the walk to the
// next waypoint, or another round at the same one when the way has just one. keepIndex is true
// after a jump, which has already set the target.
void MWArtificialIntelligence::FinishWaypointStream(bool keepIndex)
{
    if (PickIdleActivity()) {
        StopReaction();
        return;
    }
    const MWHikingGuide::Way* way = patrolWalker.GetWay();
    // Checked before the way is indexed below. Leaving commandsRunning set or the timer running
    // here would make the NPC look busy with a stream that is over.
    if (way == nullptr || way->empty() || patrolWalker.current >= way->size()) {
        // Nothing to walk on to: the walk fails instead of reading a way that is not there.
        movementFailed = 1;
        commandsRunning = 0;
        if (owner != nullptr) owner->StopAITimer(true);
        return;
    }
    if (way->size() != 1) {
        if (!keepIndex) patrolWalker.Advance();
        SetState(kStateRoutine, kBehaviourToWaypoint);
        if (keepVisionOnWalk == 0 && owner != nullptr) owner->SetVisionMode(kVisionWalking);
        GoToWaypoint((*way)[patrolWalker.current], walkFlags | kWaypointWalkFlag);
        commandsRunning = 0;
        if (owner != nullptr) owner->StopAITimer(true);
        return;
    }
    // With a single waypoint there is nowhere to walk, so arrival is simulated: the state becomes
    // walking to the waypoint before the movement-done event is posted, and the event finds the
    // behaviour it belongs to.
    if (waitPending == 0) {
        if (owner != nullptr) owner->SetVisionMode(kVisionWalking);
        commandsRunning = 0;
        if (owner != nullptr) owner->StopAITimer(true);
        SetState(kStateRoutine, kBehaviourToWaypoint);
        PostEvent(MWAIEvent::kMovementDone);
        return;
    }
    SetState(kStateRoutine, kBehaviourAtWaypoint);
    // A stream that did not pause gets a wait of 100 first. Clearing the flag lets the next pass
    // through here take the simulated arrival instead of waiting again.
    waitPending = 0;
    if (owner != nullptr) owner->StartAITimer(kOneWaypointWait, true);
}

// Raises the waypoint's script event for this NPC and then lets its queue go on. With the script
// options at 0, or no waypoint, neither happens.
void MWArtificialIntelligence::ReachScriptedWaypoint(MWWaypoint* waypoint)
{
    if (GameSettings::Current().scriptOptions == 0 || waypoint == nullptr) return;
    waypoint->RaiseReachPoint(owner);
    // The script may have taken the NPC over; otherwise its queue goes on.
    if (behaviourCode != kBehaviourHeldByScript) PostEvent(MWAIEvent::kWorkOffQueue);
}

// ---------------------------------------------------------------------------------------------
// The script's controls.

bool MWArtificialIntelligence::SetPatrolPath(uint16_t wayIndex)
{
    // Done before the index is checked, so even a refused way interrupts the current reaction and
    // marks a hostile NPC as outside.
    StopReaction();
    MarkLeftBuilding();
    // The two highest index values are not ways. Both make the NPC's present place and facing its
    // post, and differ only in postFlag: 0 for 0xFFFF, 1 for 0xFFFE.
    if (wayIndex == kNoWayNoPost || wayIndex == kNoWayMarkedPost) {
        patrolWalker.SetWay(MWPath::kNoWay);
        hasPatrolPath = 0;
        if (owner != nullptr) {
            owner->postLocation = OwnLocation();
            owner->postFacing.SetDirection16(owner->sprite->direction, kPostFacingFactor);
        }
        postFlag = wayIndex == kNoWayMarkedPost ? 1 : 0;
        inBuildingStart = 0;
        combatPointStart = 0;
    } else {
        const MWHikingGuide* guide = MWHikingGuide::Instance();
        if (guide == nullptr || wayIndex >= guide->ways.size()) {
            const MWLocation at = OwnLocation();
            ReportMessage(0, kWaypointsSource, __LINE__, kIllegalPath, double{at.x}, double{at.y});
            // The former way and post stay in force, and no resume event is posted.
            return false;
        }
        // Marked only now: a refused index must not leave the resume and the save reading a way
        // that is not there.
        hasPatrolPath = 1;
        patrolWalker.SetWay(wayIndex);
        postFlag = 0;
    }
    ResumeAfterScriptControl();
    return true;
}

// Replaces any patrol way by a post at the given place. It clears the same start flags as
// SetPatrolPath does without a way, so that no earlier start place competes with the post.
bool MWArtificialIntelligence::SetPost(const MWLocation& location, uint16_t direction)
{
    StopReaction();
    MarkLeftBuilding();
    patrolWalker.SetWay(MWPath::kNoWay);
    if (owner != nullptr) {
        owner->postLocation = location;
        owner->postFacing.SetDirection16(direction, kPostFacingFactor);
    }
    inBuildingStart = 0;
    combatPointStart = 0;
    hasPatrolPath = 0;
    postFlag = 0;
    ResumeAfterScriptControl();
    return true;
}

// Serves both the script and the waypoint command, which passes flag false. The cases that need
// the hostile behaviour do nothing for a civilian, and numbers without a case are ignored.
void MWArtificialIntelligence::ApplyScriptState(int32_t requested, bool flag)
{
    MWArtificialMalignity* hostile = Hostile();
    switch (requested) {
    case 0:
        SetState(0, 0);
        if (stepManager != nullptr && owner != nullptr) {
            auto* step = new MWSequenceElement;
            step->SetCodes(kSingleStepIndex, kCommandAction, owner, 0, 0, kActionScriptIdle, 0);
            // The step is handed to the manager and not deleted here.
            stepManager->AddSingleStep(step);
        }
        if (owner != nullptr) {
            owner->ClearLookState();
            owner->SetTiredness(kScriptIdleTiredness);
        }
        break;
    case 1:
        SetState(1, kBehaviourScriptWatch);
        if (owner != nullptr) owner->SetVisionMode(kVisionScriptWatch);
        break;
    case 2:
        // With the flag the NPC is put at its waypoint directly; without it the event handler
        // works out how to return to the routine.
        if (flag)
            SetState(kStateRoutine, kBehaviourAtWaypoint);
        else
            PostEvent(MWAIEvent::kResumeRoutine);
        break;
    case 3:
        // The search is the hostile behaviour's; a civilian has none.
        if (hostile != nullptr) hostile->StartSearch(OwnLocation(), kSearchRadius, 0, kSearchValue);
        break;
    case 4:
        SetState(4, kBehaviourScriptInvestigate);
        if (owner != nullptr) owner->SetVisionMode(kVisionAlert);
        investigationKind = kScriptInvestigation;
        StartReactionTimer(kScriptInvestigationTicks);
        break;
    case 6: {
        if (hostile == nullptr) break;
        bool atPlace = false;
        const MWRallyPoint* rally = FindRallyPoint(atPlace, true, kRallyCompanions);
        if (rally == nullptr) {
            // Without a rally point the NPC hides from its own position instead.
            SeekHidingPlace(OwnLocation());
            break;
        }
        pointOfInterest = OwnLocation();
        if (owner != nullptr) owner->SetVisionMode(kVisionAlert);
        buildingSearchFlag = 0;
        SetState(6, kBehaviourToRallyPoint);
        GoToLocation(rally->location, static_cast<uint16_t>(rally->value), kRallyWalkFlags);
        break;
    }
    // Not limited to hostile NPCs, unlike states 3, 6 and 11.
    case 8: FleeToDoor(kScriptFlightLevel, false, kScriptFlightAlert); break;
    case 11:
        if (hostile == nullptr) break;
        daze = kFullDaze;
        PostEvent(MWAIEvent::kScriptState11);
        // Written after the event is posted, so this value replaces whatever the posting may have
        // stored there.
        spareWord2 = kScriptDazeWord;
        break;
    default: break;
    }
}

// Without an owner this is a default location; with one, its sprite must exist, as it is read
// unchecked.
MWLocation MWArtificialIntelligence::OwnLocation() const
{
    MWLocation location;
    if (owner == nullptr) return location;
    location.x = owner->sprite->groundPoint.x;
    location.y = owner->sprite->groundPoint.y;
    location.area = owner->sprite->motionArea;
    location.layer = owner->sprite->layer;
    return location;
}

// The hostile class derives virtually from this one, so a static_cast down to it is not allowed
// and dynamic_cast is needed. Callers must expect null, for civilians and for a behaviour without
// an owner.
MWArtificialMalignity* MWArtificialIntelligence::Hostile()
{
    return owner != nullptr && MWElementKind::IsVillain(owner->kind)
               ? dynamic_cast<MWArtificialMalignity*>(this)
               : nullptr;
}

// Sets only the outside flag; the building rank is kept, whereas OnBuildingTransition clears it
// too.
void MWArtificialIntelligence::MarkLeftBuilding()
{
    if (MWArtificialMalignity* hostile = Hostile()) hostile->outsideFlag = 1;
}

// Only an unlocked NPC that is alerted or in its routine is sent on at once. In other states the
// new way or post is already stored, and the running behaviour is not disturbed.
void MWArtificialIntelligence::ResumeAfterScriptControl()
{
    if (locked == 0 && (state == 1 || state == kStateRoutine)) PostEvent(MWAIEvent::kResumeRoutine);
}
