// The save records of one behaviour and of the behaviour code's shared state. Behaviour records
// name elements by their index in the world's element list; every count is checked against the
// bytes left before anything is allocated, and every index against what it indexes.
#include "AI/MWArtificialIntelligence.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "AI/BroadcastEventToNPCs.h"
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
constexpr const char* kNestedFailed = "Serialization failed";

// An element index or a point index that names nothing.
constexpr uint16_t kNoElement = 54321;
constexpr uint32_t kNoPoint = 54321;
// Saves before this version carry no area with a stimulus.
constexpr uint32_t kFirstVersionWithStimulusArea = 266;
// What a cursor that points nowhere is saved as.
constexpr uint16_t kNoCursor = 0xFFFF;

// The fewest bytes an entry can take: a list entry is an index and its marker; an event its
// code, source kind, recipient and marker.
constexpr uint32_t kListEntryBytes = 4;
constexpr uint32_t kEventBytes = 14;

// What a list keeps of the elements it reads back.
enum class Entries {
    Humans,
    Actors,
    Objects
};

// The transfers of the behaviour's record forms, all through one record: the first failure is
// reported and every later transfer does nothing.
class BehaviourRecord {
public:
    explicit BehaviourRecord(VCFile& file) : m_file(file), m_record(file, kSaveSource) {}

    template <typename T>
    BehaviourRecord& Field(T& value)
    {
        m_record.Field(value);
        return *this;
    }
    bool Ok() const { return m_ok && m_record.Ok(); }
    bool Reading() const { return m_file.IsReading(); }
    VCFile& File() { return m_file; }
    // A nested record failed: reported once, and the rest is skipped.
    bool Fail()
    {
        if (m_ok) ReportMessage(0, kSaveSource, __LINE__, kNestedFailed);
        m_ok = false;
        return false;
    }
    bool Require(bool condition) { return condition || Fail(); }
    bool Marker() { return Ok() && (m_record.EndWithMarker() || Fail()); }

    // The element's 16-bit index in the world's element list, then the marker.
    bool ElementIndex(MWElement*& element)
    {
        if (!Ok()) return false;
        MWEngine* engine = MWEngine::Instance();
        uint16_t index = kNoElement;
        if (!Reading()) {
            if (engine != nullptr && element != nullptr)
                for (size_t i = 0; i < engine->elementList.size() && i < kNoElement; ++i)
                    if (engine->elementList[i] == element) {
                        index = static_cast<uint16_t>(i);
                        break;
                    }
            Field(index);
            return Marker();
        }
        Field(index);
        if (!Ok()) return false;
        MWElement* found = nullptr;
        if (index != kNoElement) {
            if (engine == nullptr || index >= engine->elementList.size()) return Fail();
            found = engine->elementList[index];
        }
        if (!Marker()) return false;
        element = found;
        return true;
    }

    // The world's element reference, by id.
    bool ElementRef(MWElement*& element)
    {
        if (!Ok()) return false;
        return SerializeElementRef(m_file, element) || Fail();
    }

    // An area through the grid; without a grid only none can be written or read.
    bool AreaRef(MWSector*& area)
    {
        if (!Ok()) return false;
        if (MWFastFindGrid* grid = MWFastFindGrid::gInstance)
            return grid->SerializeSectorRef(m_file, area) || Fail();
        uint16_t none = MWFastFindGrid::kNoReference;
        Field(none);
        if (!Ok() || !Require(none == MWFastFindGrid::kNoReference)) return false;
        area = nullptr;
        return true;
    }

    bool Location(MWLocation& location)
    {
        Field(location.x).Field(location.y).Field(location.layer);
        return AreaRef(location.area) && Marker();
    }

    // A 32-bit count, the entries by element index, the marker. Humans and actors fail the
    // load on an entry of another kind; objects skip other entries.
    template <typename T>
    bool ElementList(CursorList<T*>& list, Entries entries)
    {
        uint32_t count = list.GetCount();
        Field(count);
        if (!Ok()) return false;
        if (!Reading()) {
            for (uint32_t i = 0; i < count; ++i) {
                MWElement* element = *list.GetAt(static_cast<int32_t>(i));
                if (!ElementIndex(element)) return false;
            }
            return Marker();
        }
        if (!Require(count <= MWRecordReader::BytesLeft(m_file) / kListEntryBytes)) return false;
        list.RemoveAll();
        for (uint32_t i = 0; i < count; ++i) {
            MWElement* element = nullptr;
            if (!ElementIndex(element)) return false;
            if (element == nullptr) continue;
            const uint32_t kind = element->kind;
            switch (entries) {
            case Entries::Humans:
                if (!Require(MWElementKind::IsHuman(kind))) return false;
                break;
            case Entries::Actors:
                if (!Require(MWElementKind::IsActor(kind))) return false;
                break;
            case Entries::Objects:
                if (!MWElementKind::IsObject(kind)) continue;
                break;
            }
            list.AddTail(static_cast<T*>(element));
        }
        return Marker();
    }

    // The location part of an event's payload: x, y, area, layer.
    bool EventPlace(MWLocation& location)
    {
        Field(location.x).Field(location.y);
        if (!AreaRef(location.area)) return false;
        Field(location.layer);
        return Ok();
    }

    // Code, source kind, recipient (an NPC or none), the payload by source kind, the marker.
    bool Event(MWAIEvent& event)
    {
        Field(event.code).Field(event.sourceKind);
        MWElement* recipient = event.recipient;
        if (!ElementRef(recipient)) return false;
        if (Reading()) {
            if (!Require(recipient == nullptr || MWElementKind::IsNPC(recipient->kind)))
                return false;
            event.recipient = static_cast<MWElementActorNPC*>(recipient);
        }
        switch (event.sourceKind) {
        case MWAIEvent::kSourceNone: break;
        case MWAIEvent::kSourceStimulus:
            if (!Stimulus(event)) return false;
            break;
        case MWAIEvent::kSourceLocation:
            if (!EventPlace(event.location)) return false;
            break;
        case MWAIEvent::kSourcePlayerCharacter:
        case MWAIEvent::kSourceElement:
        case MWAIEvent::kSourceElement6:
        case MWAIEvent::kSourceElement9:
            if (!ElementIndex(event.element)) return false;
            break;
        case MWAIEvent::kSourceLocationElementValue:
            if (!EventPlace(event.location) || !ElementIndex(event.element)) return false;
            Field(event.stamp).Field(event.reason);
            break;
        case MWAIEvent::kSourceElementAtLocation:
            if (!EventPlace(event.location) || !ElementIndex(event.element)) return false;
            break;
        case MWAIEvent::kSourceValue: Field(event.value); break;
        default: return Fail();
        }
        return Marker();
    }

    // A 32-bit count and the events; on reading the list is refilled.
    bool EventList(CursorList<MWAIEvent>& events)
    {
        uint32_t count = events.GetCount();
        Field(count);
        if (!Ok()) return false;
        if (!Reading()) {
            for (uint32_t i = 0; i < count; ++i)
                if (!Event(*events.GetAt(static_cast<int32_t>(i)))) return false;
            return true;
        }
        if (!Require(count <= MWRecordReader::BytesLeft(m_file) / kEventBytes)) return false;
        events.RemoveAll();
        for (uint32_t i = 0; i < count; ++i) {
            MWAIEvent event;
            if (!Event(event)) return false;
            events.AddTail(event);
        }
        return true;
    }

    // A tactical point in use as its 32-bit index in its level list.
    template <typename T, typename List>
    bool PointIndex(T*& point, List& list, uint32_t count)
    {
        uint32_t index = kNoPoint;
        if (!Reading()) {
            for (uint32_t i = 0; i < count && point != nullptr; ++i)
                if (At(list, i) == point) {
                    index = i;
                    break;
                }
            Field(index);
            return Ok();
        }
        Field(index);
        if (!Ok()) return false;
        if (index == kNoPoint) {
            point = nullptr;
            return true;
        }
        if (!Require(index < count)) return false;
        point = At(list, index);
        return true;
    }

private:
    template <typename T>
    static T* At(std::vector<T*>& list, uint32_t i)
    {
        return list[i];
    }
    template <typename T>
    static T* At(CursorList<T*>& list, uint32_t i)
    {
        return *list.GetAt(static_cast<int32_t>(i));
    }

    // The payload's 16 raw bytes (the place with the area's slot and the padding as zeros),
    // the area by reference, then type, range, intensity and index. Older saves carry no area:
    // theirs is the area Brannock stands in, when he is in the level.
    bool Stimulus(MWAIEvent& event)
    {
        MWLocation& place = event.location;
        uint32_t areaSlot = 0;
        uint16_t padding = 0;
        Field(place.x).Field(place.y).Field(areaSlot).Field(place.layer).Field(padding);
        if (!Ok()) return false;
        if (!Reading() || m_file.version >= kFirstVersionWithStimulusArea) {
            if (!AreaRef(place.area)) return false;
        } else {
            const MWEngine* engine = MWEngine::Instance();
            const MWBrannock* brannock = engine != nullptr ? engine->brannock : nullptr;
            place.area = brannock != nullptr ? brannock->sprite->motionArea : nullptr;
        }
        Field(event.stimulusType).Field(event.range).Field(event.intensity).Field(event.index);
        return Ok();
    }

    VCFile& m_file;
    MWSaveRecord m_record;
    bool m_ok = true;
};

} // namespace

bool MWArtificialIntelligence::Serialize(VCFile& file)
{
    BehaviourRecord r(file);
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

    // The cursor, as an offset into the current waypoint's command bytes.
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

    r.Field(heardCoveringNoise);
    if (!r.ElementIndex(targetActor) || !r.ElementIndex(watchedActor) ||
        !r.ElementIndex(attacker) || !r.ElementIndex(followedActor) || !r.ElementIndex(eventSource))
        return false;

    r.Field(reactionTimerOn).Field(reactionDeadline).Field(waypointWaitTimerOn);
    r.Field(waypointWaitDeadline).Field(glanceTimerOn).Field(glanceDeadline).Field(spareByte2);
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

    CursorList<MWSiestaPoint*>& siestaPoints = MWSiestaPoint::GlobalList();
    if (!r.PointIndex(siestaPoint, siestaPoints, siestaPoints.GetCount()) ||
        !r.PointIndex(combatPoint, gCombatPoints, uint32_t(gCombatPoints.size())) ||
        !r.PointIndex(combatPoint2, gCombatPoints, uint32_t(gCombatPoints.size())))
        return false;
    if (!r.ElementIndex(operatedObject)) return false;

    r.Field(busyStep).Field(inBuildingStart).Field(combatPointStart);
    if (!r.Location(goToTarget)) return false;
    r.Field(goToDistance).Field(savedLookState).Field(spareByte11).Field(goToFlags);
    r.Field(moving).Field(visionMode);
    r.Field(attentionDiverted).Field(charmedThisTick).Field(charmRated).Field(distractionFlags);
    r.Field(pauseByte);
    if (!r.Ok() || !r.EventList(eventQueue)) return false;

    r.Field(locked).Field(keepEventsWhileLocked).Field(spareByte12);
    if (!r.Location(goToStart)) return false;
    for (int32_t& word : sixWords) r.Field(word);
    r.Field(spareByte13).Field(spareWord3).Field(noiseLevel).Field(buildingOccupant);
    r.Field(interestStamp).Field(interestReason);
    if (!r.Ok()) return false;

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
    r.Field(walkFlags).Field(spareByte14).Field(currentPhrase);
    if (!r.Marker()) return false;
    return SerializeDerived(file);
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
