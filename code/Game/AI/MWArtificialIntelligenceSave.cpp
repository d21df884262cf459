// The save records of one behaviour and of the behaviour code's shared state. Behaviour records
// name elements by their index in the world's element list; every count is checked against the
// bytes left before anything is allocated, and every index against what it indexes.
#include "AI/MWArtificialIntelligence.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWBehaviourRecord.h"
#include "AI/MWSpeechStimulus.h"
#include "AI/MWWaypoint.h"
#include "Common/MWRecordReader.h"
#include "Common/MWSaveRecord.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "Platform/ShellRandom.h"
#include "Posse/MWBrannock.h"
#include "VCLIBNG/File/VCFile.h"
#include "World/MWCombatPoint.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSeekPoint.h"
#include "World/MWSiestaPoint.h"

namespace {

constexpr const char* kSaveSource = "..\\code\\Game\\AI\\MWArtificialIntelligence";
// What a cursor that points nowhere is saved as.
constexpr uint16_t kNoCursor = 0xFFFF;

using Entries = MWBehaviourRecord::Entries;

// The base's record forms, reported under the base's source.
class BehaviourRecord : public MWBehaviourRecord {
public:
    explicit BehaviourRecord(VCFile& file) : MWBehaviourRecord(file, kSaveSource) {}
};

} // namespace

bool MWArtificialIntelligence::Serialize(VCFile& file)
{
    BehaviourRecord r(file);
    if (!SerializeStateAndWalk(r, file) || !SerializeCommandCursor(r) ||
        !SerializeKnowledge(r, file) || !SerializeTimersAndAlerts(r) ||
        !SerializePointsAndQueue(r) || !SerializeDoorAndScript(r, file))
        return false;
    if (!r.Marker()) return false;
    return SerializeDerived(file);
}

// The owner, the state, the interrupted context and the patrol walker.
bool MWArtificialIntelligence::SerializeStateAndWalk(MWBehaviourRecord& r, VCFile& file)
{
    const bool reading = r.Reading();
    MWElement* const self = owner;
    MWElement* savedOwner = self;
    if (!r.ElementIndex(savedOwner)) return false;
    // Another element's record would drive this behaviour's NPC from a stranger's place.
    if (reading && !r.Require(savedOwner == self)) return false;

    r.Field(state).Field(stateAtEventStart).Field(behaviourCode).Field(alertState);
    r.Field(timerBehaviour).Field(attitude).Field(bloodAlcohol).Field(initialAction);
    // As from the level record: above 100 a villain's accuracy would turn negative.
    bloodAlcohol = std::min(bloodAlcohol, kMaxBloodAlcohol);

    InterruptedContext& context = interruptedContext;
    r.Field(context.state).Field(context.behaviourCode);
    if (!r.Location(context.target)) return false;
    r.Field(context.flags).Field(context.arrivalDistance).Field(context.reactionTimerOn);
    r.Field(context.ticksLeft);
    if (!r.Ok()) return false;
    if (!context.vision.Serialize(file)) return r.Fail();
    if (!r.ElementRef(context.vision.trackedActor)) return false;

    r.Field(investigationKind).Field(keepVisionOnWalk).Field(hasWeaponAnimations);
    r.Field(goToByte3).Field(goToByte4).Field(arrivalDistance);
    if (!r.Ok()) return false;
    if (!patrolWalker.Serialize(file)) return r.Fail();
    return true;
}

// The waypoint command cursor, as an offset into the current waypoint's command bytes.
bool MWArtificialIntelligence::SerializeCommandCursor(MWBehaviourRecord& r)
{
    const bool reading = r.Reading();
    const MWHikingGuide::Way* way = patrolWalker.GetWay();
    const MWWaypoint* waypoint = way != nullptr && patrolWalker.current < way->size()
                                     ? (*way)[patrolWalker.current]
                                     : nullptr;
    const uint8_t* bytes = waypoint != nullptr ? waypoint->commands.get() : nullptr;
    const uint16_t length = bytes != nullptr ? waypoint->dataLength : 0;
    r.Field(hasPatrolPath);
    uint16_t offset = kNoCursor;
    if (hasPatrolPath != 0) {
        if (!reading && commandCursor != nullptr && bytes != nullptr && commandCursor >= bytes &&
            commandCursor <= bytes + length)
            offset = static_cast<uint16_t>(commandCursor - bytes);
        r.Field(offset);
    }
    r.Field(commandsLeft).Field(commandsRunning);
    if (!r.Ok()) return false;
    if (reading) {
        // The stream read on must lie inside the waypoint's bytes.
        if (hasPatrolPath != 0 && offset != kNoCursor) {
            if (!r.Require(bytes != nullptr && offset <= length && commandsLeft <= length - offset))
                return false;
            commandCursor = bytes + offset;
        } else {
            commandCursor = nullptr;
        }
    }
    return true;
}

// What the NPC knows: its element lists, the posse's awareness and the reported bytes.
bool MWArtificialIntelligence::SerializeKnowledge(MWBehaviourRecord& r, VCFile& file)
{
    const bool reading = r.Reading();
    if (!r.ElementList(watchers, Entries::Humans) ||
        !r.ElementList(attentionList, Entries::Objects) ||
        !r.ElementList(targetsInRange, Entries::Humans) ||
        !r.ElementList(orderedElements, Entries::Objects))
        return false;

    for (int32_t i = 0; i < kPosseSize; ++i) {
        r.Field(awareness[i]);
        if (!r.Location(lastKnownPlaces[i])) return false;
        r.Field(perceived[i]);
    }
    if (reading) {
        // Parson's posse item is not the posse's: it starts afresh.
        awareness[kPosseSize] = 0;
        perceived[kPosseSize] = 0;
        lastKnownPlaces[kPosseSize] = MWLocation();
    }

    uint32_t reported = reportedBytes.GetCount();
    r.Field(reported);
    if (!r.Ok()) return false;
    if (reading) {
        if (!r.Require(reported <= MWRecordReader::BytesLeft(file))) return false;
        reportedBytes.RemoveAll();
        for (uint32_t i = 0; i < reported && r.Ok(); ++i) {
            uint8_t value = 0;
            r.Field(value);
            if (r.Ok()) reportedBytes.AddTail(value);
        }
    } else {
        for (uint32_t i = 0; i < reported; ++i) r.Field(*reportedBytes.GetAt(int32_t(i)));
    }
    return true;
}

// The elements it deals with, its timers, alert words and the many small flags.
bool MWArtificialIntelligence::SerializeTimersAndAlerts(MWBehaviourRecord& r)
{
    // Bytes the format keeps that nothing in play sets: written as 0, read and dropped.
    uint8_t noLook = 0, attentionMultiplier = 0, skipAnimals = 0;
    r.Field(heardCoveringNoise);
    if (!r.ElementIndex(targetActor) || !r.ElementIndex(watchedActor) ||
        !r.ElementIndex(attacker) || !r.ElementIndex(followedActor) || !r.ElementIndex(eventSource))
        return false;

    r.Field(reactionTimerOn).Field(reactionDeadline).Field(waypointWaitTimerOn);
    r.Field(waypointWaitDeadline).Field(glanceTimerOn).Field(glanceDeadline).Field(noLook);
    r.Field(distractionTimerOn).Field(distractionDeadline);

    r.Field(countedMarker);
    for (uint16_t& word : alertWords) r.Field(word);
    r.Field(sightingByte).Field(attentionLevel).Field(attentionMultiplier).Field(bestScore);
    for (int32_t& code : historyCodes) r.Field(code);
    for (uint16_t& count : historyCounts) r.Field(count);
    r.Field(callerForHelpByte);

    if (!r.ElementIndex(callerForHelp) || !r.Location(pointOfInterest) ||
        !r.Location(dismountPlace))
        return false;

    r.Field(seenAnimal).Field(searchPoint.x).Field(searchPoint.y);
    r.Field(flightLevel).Field(useSearchPoint);
    for (CursorList<MWElementActor*>& group : groupLists)
        if (!r.ElementList(group, Entries::Humans)) return false;

    r.Field(movementFailed).Field(movementDone).Field(trailSeen);
    if (!r.ElementIndex(usedHorse)) return false;

    r.Field(horseAssigned).Field(speakOnRide).Field(postFlag).Field(waitForAction);
    r.Field(trailReported).Field(routeFlag).Field(seesState3).Field(seesThroughOpal);
    r.Field(alarmReport).Field(animalRepeat).Field(rePlan).Field(orderDirection);
    r.Field(skipAnimals).Field(breakCounter).Field(daze).Field(spareWord2);
    if (!r.Ok()) return false;
    return true;
}

// Its siesta and combat points, its walk, its own event queue and its interest.
bool MWArtificialIntelligence::SerializePointsAndQueue(MWBehaviourRecord& r)
{
    CursorList<MWSiestaPoint*>& siestaPoints = MWSiestaPoint::GlobalList();
    if (!r.PointIndex(siestaPoint, siestaPoints, siestaPoints.GetCount()) ||
        !r.PointIndex(combatPoint, gCombatPoints, uint32_t(gCombatPoints.size())) ||
        !r.PointIndex(combatPoint2, gCombatPoints, uint32_t(gCombatPoints.size())))
        return false;
    if (!r.ElementIndex(operatedObject)) return false;

    r.Field(busyStep).Field(inBuildingStart).Field(combatPointStart);
    if (!r.Location(goToTarget)) return false;
    r.Field(goToDistance).Field(savedLookState).Field(calledForHelp).Field(goToFlags);
    r.Field(moving).Field(visionMode);
    r.Field(attentionDiverted).Field(charmedThisTick).Field(charmRated).Field(distractionFlags);
    r.Field(pauseByte);
    if (!r.Ok() || !r.EventList(eventQueue)) return false;

    r.Field(locked).Field(keepEventsWhileLocked).Field(operatingFlag);
    if (!r.Location(goToStart)) return false;
    for (int32_t& word : sixWords) r.Field(word);
    r.Field(goOnFlag).Field(animalLookCount).Field(noiseLevel).Field(buildingOccupant);
    r.Field(interestStamp).Field(interestReason);
    if (!r.Ok()) return false;
    return true;
}

// The door it stands at, its script binding and its last lists.
bool MWArtificialIntelligence::SerializeDoorAndScript(MWBehaviourRecord& r, VCFile& file)
{
    const bool reading = r.Reading();
    // The door: the grid's reference; without a grid only none.
    if (MWFastFindGrid* grid = MWFastFindGrid::gInstance) {
        if (!grid->SerializeDoorRef(file, areaItem)) return r.Fail();
    } else {
        uint16_t none = MWFastFindGrid::kNoReference;
        r.Field(none);
        if (!r.Ok() || !r.Require(none == MWFastFindGrid::kNoReference)) return false;
        areaItem = nullptr;
    }
    uint8_t bound = scriptBound;
    r.Field(bound);
    if (!r.Ok()) return false;
    // Only a machine that is bound has a script state to read after this record.
    if (reading &&
        !r.Require(bound == 0 || (owner != nullptr && owner->GetBoundClass() != nullptr)))
        return false;
    scriptBound = bound;

    if (!r.ElementList(horsesOnTheWay, Entries::Actors) ||
        !r.ElementList(attentionList2, Entries::Objects))
        return false;
    for (MWElement*& element : threeElements)
        if (!r.ElementRef(element)) return false;

    r.Field(refuseFailure).Field(waitPending);
    if (!r.ElementList(bodiesToCheck, Entries::Humans)) return false;
    r.Field(walkFlags).Field(buildingSearchFlag).Field(currentPhrase);
    return true;
}

bool MWArtificialIntelligence::SerializeStatics(VCFile& file)
{
    BehaviourRecord r(file);
    const bool reading = r.Reading();

    MWBroadcastEvent& noise = gCoveringNoise;
    if (!r.Location(noise.place)) return false;
    r.Field(noise.type).Field(noise.range).Field(noise.posseIndex);
    if (!r.Ok()) return false;

    // The level made the points: their saves follow the level's order without counts.
    for (MWSeekPoint* point : MWSeekPoint::GlobalVector())
        if (!point->Serialize(file)) return r.Fail();
    for (MWCombatPoint* point : gCombatPoints)
        if (!point->Serialize(file)) return r.Fail();
    CursorList<MWSiestaPoint*>& siestaPoints = MWSiestaPoint::GlobalList();
    for (uint32_t i = 0; i < siestaPoints.GetCount(); ++i)
        if (!(*siestaPoints.GetAt(static_cast<int32_t>(i)))->Serialize(file)) return r.Fail();

    r.Field(gAlertMaximumAll).Field(gAlertMaximumVillains);
    if (!r.ElementList(gProjectileChain, Entries::Objects)) return false;

    // The game saved and the game loaded from it go on with the same random sequence.
    uint32_t seed = reading ? 0 : gSeedClock();
    r.Field(seed);
    if (!r.Ok()) return false;
    ShellSeedRandom(seed);

    for (MWVector3D& vector : gStaticVectors) r.Field(vector.x).Field(vector.y).Field(vector.z);
    if (!r.Ok()) return false;
    if (reading) gDeferredEvents.RemoveAll();
    if (!r.EventList(gDeferredEvents)) return false;
    if (reading) MWSpeechStimulus::gRecords.RemoveAll();
    return r.Marker();
}
