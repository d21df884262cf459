// The behaviour's save record and the behaviour code's shared state in a save: their byte
// layout, a round trip of a behaviour in the middle of an alarm, the random sequence a load goes
// on with, stimulus events of older saves, and hostile records that must answer false.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWArtificialIntelligence.h"
#include "AI/MWHikingGuide.h"
#include "AI/MWSpeechStimulus.h"
#include "AI/MWWaypoint.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementObject.h"
#include "Platform/ShellRandom.h"
#include "Posse/MWBrannock.h"
#include "World/MWHidePoint.h"
#include "World/MWSectorMotionArea.h"
#include "World/MWSeekPoint.h"
#include "World/MWSiestaPoint.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"

using namespace actortest;

namespace {

using AI = MWArtificialIntelligence;
using NPC = RecordingNPC<>;
using Villain = RecordingNPC<MWElementActorNPCVillain>;
using ByteList = std::vector<uint8_t>;

// Closes an element index, a location, a list of elements and a whole record in the expected
// layouts. The shifted-marker cases change a single one and expect the load to answer false.
constexpr uint16_t kMarker = 0x7777;
// Saved in place of an index where the pointer is null: 16 bits wide for elements, 32 bits for the
// siesta and combat points. IndexOf answers it too for an element outside the world's list.
constexpr uint16_t kNoIndex = 54321;
constexpr uint32_t kSeed = 0xC0FFEE;

// Replaces AI::gSeedClock during the tests. The seed written into the shared state comes from that
// clock, so a fixed answer makes the bytes predictable and lets two saves of the same state
// compare equal.
uint32_t FixedClock() { return kSeed; }

// The four bytes of an element's id, for patching an event's recipient: a recipient is saved by
// id, while most other element references in these layouts are saved by index.
ByteList Id(const MWElement* element)
{
    ByteList bytes(4);
    std::memcpy(bytes.data(), &element->id, 4);
    return bytes;
}

// Little-endian bytes with named places, for the layouts the tests expect and patch.
class Layout {
public:
    // Appends the value's bytes as they lie in memory, so the expected layouts match on a
    // little-endian host. The width comes from T alone; the named methods below fix it, so that a
    // plain literal such as 3 cannot slip in with the wrong size.
    template <typename T>
    Layout& Put(T value)
    {
        const auto* b = reinterpret_cast<const uint8_t*>(&value);
        data.insert(data.end(), b, b + sizeof(T));
        return *this;
    }
    Layout& U8(uint8_t v) { return Put(v); }
    Layout& U16(uint16_t v) { return Put(v); }
    Layout& U32(uint32_t v) { return Put(v); }
    Layout& I32(int32_t v) { return Put(v); }
    Layout& F32(float v) { return Put(v); }
    Layout& Raw(const ByteList& bytes)
    {
        data.insert(data.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // Notes the offset at which the next field will start and adds no bytes. The hostile cases
    // find their patch position by this name; using a name twice would keep the later offset only.
    Layout& Mark(const std::string& name)
    {
        at[name] = data.size();
        return *this;
    }
    // An element index and its marker.
    Layout& Index(uint16_t index) { return U16(index).U16(kMarker); }
    // A location without an area, and its marker.
    Layout& Location(float x, float y, uint16_t layer)
    {
        // Fourteen bytes: x and y take 0 to 7, the layer 8 and 9, the area 10 and 11 with 0xFFFF
        // for none, the marker 12 and 13. The "shifted place marker" case relies on that 12.
        return F32(x).F32(y).U16(layer).U16(0xFFFF).U16(kMarker);
    }
    // The name marks the 32-bit count, so a patch at offset 0 changes how many entries the load
    // believes in.
    Layout& EmptyList(const std::string& name) { return Mark(name).U32(0).U16(kMarker); }

    ByteList data;
    // Offsets into data by name. They stay right only while data is extended at its end, as the
    // methods here do.
    std::map<std::string, size_t> at;
};

// Gives each test a world from ActorFixture and empty shared state. That state is static and
// outlives a test, so it is cleared on both sides of each one; otherwise a point or an event left
// over would change the bytes of the next save.
class BehaviourSaveTest : public ActorFixture {
protected:
    void SetUp() override
    {
        ActorFixture::SetUp();
        // Kept so that TearDown can put the real clock back; the replacement is static as well.
        m_clock = AI::gSeedClock;
        AI::gSeedClock = FixedClock;
        ClearStatics();
    }
    void TearDown() override
    {
        // The shared lists are emptied while the world still stands, since they point to its
        // elements. The guide is released last, after the base's teardown, because an NPC's
        // commandCursor may point into the command bytes it owns.
        ClearStatics();
        AI::gSeedClock = m_clock;
        ActorFixture::TearDown();
        m_guide.reset();
    }
    static void ClearStatics()
    {
        AI::gDeferredEvents.RemoveAll();
        // The chain holds pointers to cards that belong to the world's element list, so its
        // entries are removed without being deleted. The combat, siesta and seek points below are
        // deleted along with their entries.
        AI::gProjectileChain.RemoveAll();
        AI::gAlertMaximumAll = 0;
        AI::gAlertMaximumVillains = 0;
        for (MWCombatPoint* point : AI::gCombatPoints) delete point;
        AI::gCombatPoints.clear();
        MWSiestaPoint::GlobalList().DeleteAll();
        for (MWSeekPoint* point : MWSeekPoint::GlobalVector()) delete point;
        MWSeekPoint::GlobalVector().clear();
        MWSpeechStimulus::gRecords.RemoveAll();
        gCoveringNoise = MWBroadcastEvent();
        // The six numbers that the shared-state layout test expects. They must be set again for
        // each test because a load overwrites them: the older-stimulus test leaves 1 to 6 here.
        AI::gStaticVectors[0] = MWVector3D(180.0f, -180.0f, 0.0f);
        AI::gStaticVectors[1] = MWVector3D(104.0f, 104.0f, -208.0f);
    }

    // Elements of the world with ids of their own (1000 + their index).
    template <class T>
    T* Make()
    {
        // NewActor has already added the element to the world's list, so its index is the size
        // less one: the element in slot 3 gets the id 1003. Index and id thus differ, and a save
        // that writes one where the other belongs is noticed.
        T* element = NewActor<T>();
        element->id = 1000 + static_cast<uint32_t>(engine->elementList.size() - 1);
        return element;
    }
    MWElementObject* Card()
    {
        auto* card = new MWElementObject;
        // Taken before the push, when the size is still the index the card will get; this gives
        // the same 1000 + index as Make.
        card->id = 1000 + static_cast<uint32_t>(engine->elementList.size());
        engine->elementList.push_back(card);
        return card;
    }
    uint16_t IndexOf(const MWElement* element) const
    {
        for (size_t i = 0; i < engine->elementList.size(); ++i)
            if (engine->elementList[i] == element) return static_cast<uint16_t>(i);
        return kNoIndex;
    }

    // The qualified call runs the behaviour's own Serialize even where a derived class overrides
    // it, so the bytes are the behaviour's record and not that of the whole actor.
    static ByteList SaveOf(AI& behaviour, uint32_t version = seqtest::kCurrentVersion)
    {
        return Save([&](VCFile& file) { return behaviour.AI::Serialize(file); }, version);
    }
    static bool LoadInto(AI& behaviour, const ByteList& bytes,
                         uint32_t version = seqtest::kCurrentVersion)
    {
        return Load(
            bytes, [&](VCFile& file) { return behaviour.AI::Serialize(file); }, version);
    }
    // Needs no behaviour, as Serialize does not run on an object here. A save also takes a seed
    // from AI::gSeedClock and writes it into the record.
    static ByteList SaveStatics(uint32_t version = seqtest::kCurrentVersion)
    {
        return Save([](VCFile& file) { return AI::SerializeStatics(file); }, version);
    }
    static bool LoadStatics(const ByteList& bytes, uint32_t version = seqtest::kCurrentVersion)
    {
        return Load(
            bytes, [](VCFile& file) { return AI::SerializeStatics(file); }, version);
    }

    // A way of two waypoints; the second carries the command bytes 1 to 5.
    void MakeWay()
    {
        // Way 0 gets waypoints at (100, 100) and (150, 100). A test that wants command bytes
        // selects SetWay(0) and then SetWaypointIndex(1), since the first waypoint is given none.
        m_guide = std::make_unique<MWHikingGuide>();
        auto way = std::make_unique<MWHikingGuide::Way>();
        for (int i = 0; i < 2; ++i) {
            auto* waypoint = new MWWaypoint;
            waypoint->x = static_cast<int16_t>(100 + 50 * i);
            waypoint->y = 100;
            way->push_back(waypoint);
        }
        MWWaypoint& second = *(*way)[1];
        // The length against which a loaded cursor is checked: its offset plus the bytes left may
        // reach 5 but not pass it.
        second.dataLength = 5;
        second.commands = std::make_unique<uint8_t[]>(5);
        for (uint8_t i = 0; i < 5; ++i) second.commands[i] = static_cast<uint8_t>(i + 1);
        m_guide->ways.push_back(std::move(way));
    }
    // Points into the guide's own array, so MakeWay must have run before, and the pointer is good
    // only while m_guide lives.
    const uint8_t* Commands() const { return (*m_guide->ways[0])[1]->commands.get(); }

    // The layout of a plain NPC's record with a few distinct values, as Plain() sets them.
    Layout PlainLayout(NPC& npc)
    {
        // Most of this is written as constants, so a change in the order or width of a field shows
        // up as different bytes. Only the two indices of the NPC and the bytes of its vision are
        // taken from the object, so Plain must have run on it first.
        Layout l;
        l.Mark("owner").Index(IndexOf(&npc));
        // The values Plain sets, in saved order: state 3, stateAtEventStart 2, behaviourCode 77,
        // alertState 1, then after the 128 attitude 2, bloodAlcohol 5 in a single byte and
        // initialAction 9.
        l.I32(3).I32(2).I32(77).I32(1).I32(128).I32(2).U8(5).I32(9);
        l.I32(0).I32(0).Mark("context place").Location(0, 0, 0).U16(0).U16(0).U8(0).U16(0);
        // The vision writes itself, so a change inside its own record does not break this layout;
        // only its place between the neighbours is tested here.
        l.Raw(Save([&](VCFile& file) { return npc.interruptedContext.vision.Serialize(file); }));
        l.U32(0xFFFFFFFF);
        l.U8(0).U8(0).U8(1).U8(0).U8(0).U16(40);
        l.U8(0).U8(0).U8(1).U16(0xFFFF);
        // A flag byte, the command cursor as a 16-bit offset into the current waypoint's bytes,
        // and one byte for how many are left. A pointer could not survive a save, so the load
        // rebuilds it from the way and this offset.
        l.Mark("has patrol path").U8(0).U16(0).U8(0);
        l.EmptyList("watchers").EmptyList("attention").EmptyList("targets").EmptyList("ordered");
        for (int i = 0; i < AI::kPosseSize; ++i) {
            // Nineteen bytes for each posse slot: awareness 4, last known place 14, perceived 1.
            // Only slot 2 differs from a fresh NPC, with 3, (10, 20) on layer 1, and 1, which
            // shows that the three values are saved slot by slot and not as three separate arrays.
            l.I32(i == 2 ? 3 : 0);
            if (i == 2)
                l.Location(10, 20, 1);
            else
                l.Location(0, 0, 0);
            l.U8(i == 2 ? 1 : 0);
        }
        // The byte list is its count and then its bytes, here 2, 7 and 9. Unlike the lists of
        // elements it has no marker behind it.
        l.Mark("reported").U32(2).U8(7).U8(9);
        l.U8(0).Mark("target actor").Index(IndexOf(&npc));
        l.Index(kNoIndex).Index(kNoIndex).Index(kNoIndex).Index(kNoIndex);
        // The first pair is the reaction timer: its flag 1 and its deadline 500.
        l.U8(1).U32(500).U8(0).U32(0).U8(0).U32(0).U8(0).U8(0).U32(0);
        // The 1 to 5 are alertWords as Plain fills them; the 0 before them is a field of its own.
        l.U16(0).U16(1).U16(2).U16(3).U16(4).U16(5).U8(0).U8(0).U8(0).U16(0);
        for (int i = 0; i < 5; ++i) l.I32(48);
        for (int i = 0; i < 5; ++i) l.U16(1);
        l.U8(0).Index(kNoIndex).Location(0, 0, 0).Location(0, 0, 0);
        l.U8(0).F32(0).F32(0).U8(0).U8(0);
        l.EmptyList("group 1").EmptyList("group 2").EmptyList("group 3");
        l.U8(0).U8(0).U8(0).Index(kNoIndex);
        for (int i = 0; i < 15; ++i) l.U8(i == 1 ? 1 : 0);
        l.U16(0);
        // The points are saved as 32-bit positions in their global containers, without a marker
        // behind them. A wrong position is therefore caught only by comparing it with the
        // container's size.
        l.Mark("siesta point").U32(kNoIndex).Mark("combat point").U32(kNoIndex).U32(kNoIndex);
        l.Index(kNoIndex).U8(0).U8(0).U8(0);
        l.Location(0, 0, 0).U16(0).U8(0).U8(0).U16(0).U8(0).I32(6);
        l.U8(0).U8(0).U8(0).U8(0).U8(0);
        // A count of 1, the event's code 4, its source kind 8 for a plain value, the recipient's
        // id, the value and a marker. An event without a recipient has 0xFFFFFFFF in the id's
        // place; what follows the recipient depends on the source kind.
        l.Mark("queue").U32(1).U32(4).U32(8).U32(0xFFFFFFFF).U16(0x1234).U16(kMarker);
        l.U8(0).U8(0).U8(0).Location(0, 0, 0);
        for (int i = 0; i < 6; ++i) l.I32(0);
        l.U8(0).U16(0).U16(300).U16(0).I32(0).I32(10);
        l.U16(0xFFFF).Mark("script bound").U8(0);
        l.EmptyList("horses").EmptyList("attention 2");
        l.U32(0xFFFFFFFF).U32(0xFFFFFFFF).U32(0xFFFFFFFF);
        l.U8(0).U8(0).EmptyList("bodies");
        // The walk flags 0x40 are among the last values. The final marker closes the record, so a
        // load that has read too much or too little on the way meets something else here.
        l.U16(0x40).U8(0).I32(59).Mark("end").U16(kMarker);
        return l;
    }
    // Sets what PlainLayout expects.
    void Plain(NPC& npc)
    {
        // Neighbouring fields get different values where it matters: had state and
        // stateAtEventStart both been 3, exchanging them in the save would leave the bytes
        // unchanged.
        npc.state = 3;
        npc.stateAtEventStart = 2;
        npc.behaviourCode = 77;
        npc.alertState = 1;
        npc.attitude = 2;
        npc.bloodAlcohol = 5;
        npc.initialAction = 9;
        npc.keepVisionOnWalk = 0;
        npc.hasWeaponAnimations = 1;
        npc.arrivalDistance = 40;
        npc.awareness[2] = 3;
        npc.lastKnownPlaces[2] = MWLocation{10.0f, 20.0f, nullptr, 1};
        npc.perceived[2] = 1;
        npc.reportedBytes.AddTail(7);
        npc.reportedBytes.AddTail(9);
        // The NPC targets itself, so the layout has a valid element index here without a second
        // element in the world.
        npc.targetActor = &npc;
        npc.reactionTimerOn = 1;
        npc.reactionDeadline = 500;
        for (uint16_t i = 0; i < 5; ++i) npc.alertWords[i] = static_cast<uint16_t>(i + 1);
        npc.visionMode = 6;
        MWAIEvent event = MWAIEvent::Bare(4);
        // Bare gives an event without a source. The kind must be set together with the value,
        // because the kind decides which of the event's fields are saved.
        event.sourceKind = MWAIEvent::kSourceValue;
        event.value = 0x1234;
        npc.eventQueue.AddTail(event);
        npc.noiseLevel = 300;
        npc.walkFlags = 0x40;
    }

    // Stays null in the tests that do not call MakeWay; resetting it in TearDown is harmless then.
    std::unique_ptr<MWHikingGuide> m_guide;

private:
    uint32_t (*m_clock)() = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Layouts.

TEST_F(BehaviourSaveTest, OneBehaviourIsSavedFieldByFieldInItsOrder)
{
    auto* npc = Make<NPC>();
    Plain(*npc);
    EXPECT_EQ(SaveOf(*npc), PlainLayout(*npc).data);
    // The behaviour's Serialize hands over to the derived class's part exactly once, even though
    // SaveOf names the base method.
    EXPECT_EQ(npc->derivedSaves, 1u);
}

TEST_F(BehaviourSaveTest, TheSharedStateIsSavedInItsOrder)
{
    auto* npc = Make<NPC>();
    MWElementObject* card = Card();
    // Place 14 bytes, type 4, range 2 and posse index 2 make the 22 bytes that the hostile test
    // skips to reach the two alert maxima.
    gCoveringNoise.place = MWLocation{12.0f, 34.0f, nullptr, 2};
    gCoveringNoise.type = 7;
    gCoveringNoise.range = 250;
    gCoveringNoise.posseIndex = 3;
    // One point of each kind with something set in it, so that each kind leaves its own bytes in
    // the record and the order seek, combat, siesta can be seen.
    MWSeekPoint::GlobalVector().push_back(new MWSeekPoint(MWLocation{1, 2, nullptr, 0}, 4));
    auto* hide = new MWHidePoint;
    hide->inUse = 1;
    AI::gCombatPoints.push_back(hide);
    auto* siesta = new MWSiestaPoint;
    siesta->occupied = 1;
    MWSiestaPoint::GlobalList().AddTail(siesta);
    AI::gAlertMaximumAll = 2;
    AI::gAlertMaximumVillains = 1;
    AI::gProjectileChain.AddTail(card);
    MWAIEvent deferred = MWAIEvent::FromElement(14, MWAIEvent::kSourceElement, card);
    // The recipient is set by hand: in the deferred queue events for different NPCs wait together,
    // so each one has to name its own.
    deferred.recipient = npc;
    AI::gDeferredEvents.AddTail(deferred);

    Layout l;
    l.Location(12, 34, 2).U32(7).U16(250).U16(3);
    // No count stands before the points' records. The load therefore depends on the world already
    // holding the same points in the same order as when the game was saved.
    l.Raw(Save([](VCFile& f) { return MWSeekPoint::GlobalVector()[0]->Serialize(f); }));
    l.Raw(Save([&](VCFile& f) { return hide->Serialize(f); }));
    l.Raw(Save([&](VCFile& f) { return siesta->Serialize(f); }));
    l.I32(2).I32(1);
    // The count, the card's index with its own marker, and then the marker of the list.
    l.U32(1).Index(IndexOf(card)).U16(kMarker);
    l.U32(kSeed);
    l.F32(180).F32(-180).F32(0).F32(104).F32(104).F32(-208);
    // The same event names its recipient by id and its element by index. In this world the two
    // numbers are 1000 apart, so mixing them up would show.
    l.U32(1).U32(14).U32(4).U32(npc->id).Index(IndexOf(card)).U16(kMarker);
    l.U16(kMarker);
    EXPECT_EQ(SaveStatics(), l.data);
}

// ---------------------------------------------------------------------------------------------
// Round trips.

TEST_F(BehaviourSaveTest, ABehaviourInTheMiddleOfAnAlarmComesBackAsItWas)
{
    MakeWay();
    auto* npc = Make<Villain>();
    auto* other = Make<NPC>();
    auto* brannock = Make<MWBrannock>();
    MWElementObject* cards[3] = {Card(), Card(), Card()};
    auto* hide = new MWHidePoint;
    // The NPC's point is the second one, so the index to restore is 1; a load that fell back to 0
    // would find the wrong point.
    AI::gCombatPoints = {new MWHidePoint, hide};
    auto* siesta = new MWSiestaPoint;
    MWSiestaPoint::GlobalList().AddTail(siesta);

    npc->SetAlertState(2, false);
    npc->state = 10;
    npc->behaviourCode = 175;
    npc->attitude = 4;
    npc->hasPatrolPath = 1;
    npc->patrolWalker.SetWay(0);
    npc->patrolWalker.SetWaypointIndex(1);
    // Two bytes in with three left ends exactly at the waypoint's five bytes, the largest position
    // the load accepts.
    npc->commandCursor = Commands() + 2;
    npc->commandsLeft = 3;
    npc->commandsRunning = 1;
    npc->interruptedContext.target = MWLocation{5.5f, 6.5f, nullptr, 1};
    npc->interruptedContext.vision.trackedActor = brannock;
    npc->watchers.AddTail(other);
    npc->attentionList.AddTail(cards[0]);
    npc->targetsInRange.AddTail(brannock);
    npc->orderedElements.AddTail(cards[1]);
    npc->orderedElements.AddTail(cards[2]);
    npc->awareness[1] = 2;
    npc->lastKnownPlaces[1] = MWLocation{70.0f, 80.0f, nullptr, 0};
    npc->watchedActor = brannock;
    npc->reactionTimerOn = 1;
    npc->reactionDeadline = 1234;
    npc->glanceTimerOn = 1;
    npc->glanceDeadline = 99;
    npc->distractionTimerOn = 1;
    npc->distractionDeadline = 4321;
    npc->pointOfInterest = MWLocation{300.0f, 200.0f, nullptr, 0};
    npc->searchPoint = VCGeoPoint2D(17.0f, 18.0f);
    npc->groupLists[1].AddTail(other);
    npc->usedHorse = other;
    npc->siestaPoint = siesta;
    npc->combatPoint = hide;
    npc->operatedObject = cards[0];
    npc->goToTarget = MWLocation{1.0f, 2.0f, nullptr, 0};
    npc->horsesOnTheWay.AddTail(other);
    npc->attentionList2.AddTail(cards[2]);
    npc->threeElements[1] = brannock;
    npc->bodiesToCheck.AddTail(other);
    npc->currentPhrase = 21;
    MWAIEvent stimulus = MWAIEvent::Bare(3);
    stimulus.sourceKind = MWAIEvent::kSourceStimulus;
    stimulus.location = MWLocation{40.0f, 50.0f, nullptr, 1};
    stimulus.stimulusType = 2;
    stimulus.range = 300;
    stimulus.intensity = 12;
    stimulus.index = 1;
    MWAIEvent placed = MWAIEvent::FromElement(14, MWAIEvent::kSourceLocationElementValue, other);
    placed.location = MWLocation{9.0f, 8.0f, nullptr, 0};
    placed.stamp = -7;
    placed.reason = 13;
    MWAIEvent seen = MWAIEvent::FromElement(20, MWAIEvent::kSourceElementAtLocation, brannock);
    seen.location = MWLocation{3.0f, 4.0f, nullptr, 0};
    // Four events of four source kinds, each with other fields behind the recipient. If one kind
    // were read with the wrong length, the events after it would be read from the wrong place.
    for (const MWAIEvent& event :
         {stimulus, placed, seen,
          MWAIEvent::FromElement(0, MWAIEvent::kSourcePlayerCharacter, brannock)})
        npc->eventQueue.AddTail(event);
    for (MWElementObject* card : cards) AI::gProjectileChain.AddTail(card);
    MWAIEvent deferred = MWAIEvent::FromElement(27, MWAIEvent::kSourceElement6, brannock);
    deferred.recipient = other;
    AI::gDeferredEvents.AddTail(deferred);

    // Both records are taken before anything is changed. They are compared with fresh saves after
    // the load, which works for the shared state because the fixed clock gives the same seed
    // again.
    const ByteList record = SaveOf(*npc);
    const ByteList statics = SaveStatics();

    // Everything is changed before the load.
    npc->state = 0;
    npc->alertState = 0;
    npc->commandCursor = nullptr;
    npc->commandsLeft = 0;
    npc->patrolWalker.SetWay(MWPath::kNoWay);
    for (CursorList<MWElement*>* list :
         {&npc->attentionList, &npc->orderedElements, &npc->targetsInRange, &npc->attentionList2})
        list->RemoveAll();
    npc->watchers.RemoveAll();
    npc->eventQueue.RemoveAll();
    npc->siestaPoint = nullptr;
    npc->combatPoint = nullptr;
    npc->reactionDeadline = 0;
    // The slot behind the posse is not part of the record. It is set to nonzero values so that the
    // zeros expected below can only come from the load.
    npc->awareness[AI::kPosseSize] = 3;
    npc->perceived[AI::kPosseSize] = 1;
    AI::gProjectileChain.RemoveAll();
    AI::gDeferredEvents.RemoveAll();
    // A leftover event and, below, a leftover speech record: the load must replace the queue, not
    // add to it, and leave no speech records, although the saved state has none to read.
    AI::gDeferredEvents.AddTail(MWAIEvent::Bare(1));
    MWSpeechStimulus::gRecords.AddTail(MWSpeechStimulus());

    ASSERT_TRUE(LoadInto(*npc, record));
    ASSERT_TRUE(LoadStatics(statics));
    // Equal bytes cover what the record holds, but a field missing from the save would go
    // unnoticed in this way. The direct checks that follow are there for that.
    EXPECT_EQ(SaveOf(*npc), record);
    EXPECT_EQ(SaveStatics(), statics);

    EXPECT_EQ(npc->state, 10);
    EXPECT_EQ(npc->alertState, 2);
    EXPECT_EQ(npc->commandCursor, Commands() + 2);
    EXPECT_EQ(npc->commandsLeft, 3);
    EXPECT_EQ(npc->patrolWalker.current, 1);
    EXPECT_EQ(npc->interruptedContext.vision.trackedActor, brannock);
    ASSERT_EQ(npc->orderedElements.GetCount(), 2u);
    EXPECT_EQ(*npc->orderedElements.GetAt(1), cards[2]);
    EXPECT_EQ(npc->siestaPoint, siesta);
    EXPECT_EQ(npc->combatPoint, hide);
    EXPECT_EQ(npc->reactionDeadline, 1234u);
    // Parson's posse item is not saved: it starts afresh.
    EXPECT_EQ(npc->awareness[AI::kPosseSize], 0);
    EXPECT_EQ(npc->perceived[AI::kPosseSize], 0);
    ASSERT_EQ(npc->eventQueue.GetCount(), 4u);
    const MWAIEvent& first = *npc->eventQueue.GetAt(0);
    EXPECT_EQ(first.location.x, 40.0f);
    EXPECT_EQ(first.range, 300);
    EXPECT_EQ(first.index, 1);
    EXPECT_EQ(npc->eventQueue.GetAt(1)->stamp, -7);
    EXPECT_EQ(npc->eventQueue.GetAt(1)->reason, 13);
    EXPECT_EQ(npc->eventQueue.GetAt(1)->element, other);
    EXPECT_EQ(npc->eventQueue.GetAt(2)->location.y, 4.0f);
    ASSERT_EQ(AI::gProjectileChain.GetCount(), 3u);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(*AI::gProjectileChain.GetAt(i), cards[i]);
    ASSERT_EQ(AI::gDeferredEvents.GetCount(), 1u);
    EXPECT_EQ(AI::gDeferredEvents.GetAt(0)->recipient, other);
    EXPECT_EQ(AI::gDeferredEvents.GetAt(0)->element, brannock);
    EXPECT_TRUE(MWSpeechStimulus::gRecords.IsEmpty());
}

TEST_F(BehaviourSaveTest, TheHostileCountersAndFlagsComeBackInTheirSlots)
{
    auto* saved = Make<Villain>();
    auto* brannock = Make<MWBrannock>();
    auto* fresh = Make<Villain>();
    // Measured while the values are still as in a new villain, for the comparison of sizes below.
    const size_t plainSize = SaveOf(*saved).size();

    saved->investigationKind = 3;
    saved->breakCounter = 9;
    saved->buildingSearchFlag = 1;
    saved->calledForHelp = 1;
    saved->operatingFlag = 1;
    saved->goOnFlag = 1;
    saved->animalLookCount = 300;
    saved->watchedActor = brannock;
    const ByteList bytes = SaveOf(*saved);
    EXPECT_EQ(bytes.size(), plainSize) << "the values fill slots the record always had";

    // The fresh villain takes the saved one's place in the element list, as a loaded world's.
    std::swap(engine->elementList[IndexOf(saved)], engine->elementList[IndexOf(fresh)]);
    // The record opens with its owner's index, and a load into an NPC at another index answers
    // false. After the exchange, fresh stands where saved stood when the record was made.
    ASSERT_TRUE(LoadInto(*fresh, bytes));
    EXPECT_EQ(fresh->investigationKind, 3);
    EXPECT_EQ(fresh->breakCounter, 9);
    EXPECT_EQ(fresh->buildingSearchFlag, 1);
    EXPECT_EQ(fresh->calledForHelp, 1);
    EXPECT_EQ(fresh->operatingFlag, 1);
    EXPECT_EQ(fresh->goOnFlag, 1);
    EXPECT_EQ(fresh->animalLookCount, 300);
    EXPECT_EQ(fresh->watchedActor, brannock);
    EXPECT_EQ(SaveOf(*fresh), bytes);
}

TEST_F(BehaviourSaveTest, ListsOfObjectsDropOtherEntriesOnLoad)
{
    auto* npc = Make<NPC>();
    auto* other = Make<NPC>();
    MWElementObject* card = Card();
    // The NPC comes before the card on purpose: its entry has to be read and dropped without
    // losing the card behind it. A wrong kind of element is no failure here, so both loads still
    // answer true.
    npc->attentionList.AddTail(other);
    npc->attentionList.AddTail(card);
    npc->orderedElements.AddTail(other);
    AI::gProjectileChain.AddTail(other);
    AI::gProjectileChain.AddTail(card);
    const ByteList record = SaveOf(*npc);
    const ByteList statics = SaveStatics();
    ASSERT_TRUE(LoadInto(*npc, record));
    ASSERT_TRUE(LoadStatics(statics));
    ASSERT_EQ(npc->attentionList.GetCount(), 1u);
    EXPECT_EQ(*npc->attentionList.GetAt(0), card);
    EXPECT_TRUE(npc->orderedElements.IsEmpty());
    ASSERT_EQ(AI::gProjectileChain.GetCount(), 1u);
    EXPECT_EQ(*AI::gProjectileChain.GetAt(0), card);
}

// A record with more drink than the scale holds loads as 100, as a level record does.
TEST_F(BehaviourSaveTest, LoadedDrinkStopsAt100)
{
    auto* npc = Make<NPC>();
    npc->bloodAlcohol = 250;
    const ByteList record = SaveOf(*npc);
    // Cleared so that the value checked below has to come from the record.
    npc->bloodAlcohol = 0;
    ASSERT_TRUE(LoadInto(*npc, record));
    EXPECT_EQ(npc->bloodAlcohol, AI::kMaxBloodAlcohol);
}

// A game loaded from a save goes on with the same random decisions as the game that was saved:
// the behaviour driven by the random generator for 500 ticks ends the same either way.
TEST_F(BehaviourSaveTest, ALoadedGameGoesOnWithTheSameRandomSequence)
{
    auto* npc = Make<Villain>();
    Make<NPC>();
    // Plays 500 ticks and answers the numbers drawn. Draws made inside the setters count as well:
    // one more or one fewer would shift the numbers that follow.
    const auto play = [&] {
        std::vector<int32_t> drawn;
        for (int tick = 0; tick < 500; ++tick) {
            const int32_t r = ShellRand();
            drawn.push_back(r);
            // One number decides several things. For example, 98 gives alert state 98 % 6 = 2, has
            // bit 64 set, and, being a multiple of 7, also queues an event with code 98 % 48 = 2.
            npc->SetAlertState(r % 6, (r & 64) != 0);
            // C++ leaves open which of the two arguments is drawn first. Both runs pass through
            // this same code, so the comparison holds either way.
            npc->SetAlertCountdowns(static_cast<uint16_t>(ShellRand() % 9000),
                                    static_cast<uint16_t>(ShellRand() % 9000));
            npc->noiseLevel = static_cast<uint16_t>(ShellRand());
            npc->sixWords[tick % 6] = ShellRand();
            if (r % 7 == 0) npc->eventQueue.AddTail(MWAIEvent::Bare(r % 48));
        }
        return drawn;
    };
    ShellSeedRandom(77);
    // Moves the behaviour and the generator away from their starting state before the save.
    play();
    const ByteList record = SaveOf(*npc);
    const ByteList statics = SaveStatics();
    // The game that was saved simply goes on. For this to match the loaded game, saving must
    // itself restart the generator from the seed it writes, as that seed is all the record holds
    // of the sequence.
    const std::vector<int32_t> unsaved = play();
    const ByteList unsavedEnd = SaveOf(*npc);

    // Another seed and another 500 ticks change both the generator and the behaviour, so an equal
    // result afterwards can only be the work of the two loads.
    ShellSeedRandom(5);
    play();
    ASSERT_TRUE(LoadInto(*npc, record));
    ASSERT_TRUE(LoadStatics(statics));
    EXPECT_EQ(play(), unsaved);
    EXPECT_EQ(SaveOf(*npc), unsavedEnd);
}

// ---------------------------------------------------------------------------------------------
// Stimulus events of older saves.

TEST_F(BehaviourSaveTest, OlderStimulusEventsTakeTheAreaBrannockStandsIn)
{
    auto* npc = Make<NPC>();
    // Builds a shared state with one stimulus event for npc. The two forms differ only in the two
    // bytes of the event's area, which version 265 does not have.
    const auto statics = [&](bool withArea) {
        Layout l;
        l.Location(0, 0, 0).U32(21).U16(0).U16(0xFFFF).I32(0).I32(0).U32(0).U16(kMarker);
        l.U32(kSeed).F32(1).F32(2).F32(3).F32(4).F32(5).F32(6);
        l.U32(1).U32(3).U32(1).U32(npc->id);
        l.F32(40).F32(50).U32(0).U16(1).U16(0);
        // These two bytes explain the mismatched cases. Read as 265, a 266 record gives 0xFFFF to
        // the stimulus type, and the index 4 ends up where the marker is expected. Read as 266, a
        // 265 record gives the type's 2 to the area, and comes out two bytes short at the latest.
        if (withArea) l.U16(0xFFFF);
        l.I32(2).U16(300).U16(12).U16(4).U16(kMarker).U16(kMarker);
        return l.data;
    };
    MWSectorMotionArea area;
    struct Case {
        const char* name;
        uint32_t version;
        bool withArea;
        bool brannock;
        bool ok;
        MWSector* expected;
    } cases[] = {
        {"266 with its own area", 266, true, true, true, nullptr},
        {"265 with Brannock in the level", 265, false, true, true, &area},
        {"265 without Brannock", 265, false, false, true, nullptr},
        {"266 read as 265", 265, true, true, false, nullptr},
        {"265 read as 266", 266, false, true, false, nullptr},
    };
    auto* brannock = Make<MWBrannock>();
    brannock->sprite->motionArea = &area;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Brannock's area is only a substitute for one that is missing from the record. In the
        // first case he is present too, but the event's own 0xFFFF counts and the area stays null.
        engine->brannock = c.brannock ? brannock : nullptr;
        ASSERT_EQ(LoadStatics(statics(c.withArea), c.version), c.ok);
        if (!c.ok) continue;
        // The accepted cases follow one another without clearing, so a count of 1 also shows that
        // a load replaces the events of the one before.
        ASSERT_EQ(AI::gDeferredEvents.GetCount(), 1u);
        const MWAIEvent& event = *AI::gDeferredEvents.GetAt(0);
        EXPECT_EQ(event.recipient, npc);
        EXPECT_EQ(event.location.x, 40.0f);
        EXPECT_EQ(event.location.layer, 1);
        EXPECT_EQ(event.location.area, c.expected);
        EXPECT_EQ(event.stimulusType, 2);
        EXPECT_EQ(event.range, 300);
        EXPECT_EQ(event.intensity, 12);
        EXPECT_EQ(event.index, 4);
        EXPECT_EQ(AI::gStaticVectors[1].z, 6.0f);
    }
    engine->brannock = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Hostile records.

TEST_F(BehaviourSaveTest, EveryCutAnswersFalse)
{
    MakeWay();
    auto* npc = Make<NPC>();
    auto* other = Make<NPC>();
    Plain(*npc);
    // An entry in a list, a walk with a command cursor, a second event and, below, filled shared
    // lists make the cuts fall inside entries too, and not only between plain fields.
    npc->watchers.AddTail(other);
    npc->hasPatrolPath = 1;
    npc->patrolWalker.SetWay(0);
    npc->patrolWalker.SetWaypointIndex(1);
    npc->commandCursor = Commands();
    npc->commandsLeft = 5;
    npc->eventQueue.AddTail(MWAIEvent::FromElement(9, MWAIEvent::kSourceElement9, other));
    AI::gProjectileChain.AddTail(Card());
    MWAIEvent deferred = MWAIEvent::Bare(8);
    deferred.recipient = other;
    AI::gDeferredEvents.AddTail(deferred);
    const ByteList record = SaveOf(*npc);
    const ByteList statics = SaveStatics();
    // Each length from 0 to one byte short of the whole is tried, so there is no field whose end
    // may be missing unnoticed.
    for (size_t cut = 0; cut < record.size(); ++cut) {
        SCOPED_TRACE(cut);
        ASSERT_FALSE(LoadInto(*npc, ByteList(record.begin(), record.begin() + long(cut))));
    }
    for (size_t cut = 0; cut < statics.size(); ++cut) {
        SCOPED_TRACE(cut);
        ASSERT_FALSE(LoadStatics(ByteList(statics.begin(), statics.begin() + long(cut))));
    }
    // After all the failed loads into the same NPC and the same shared state, the whole records
    // must still be accepted.
    EXPECT_TRUE(LoadInto(*npc, record));
    EXPECT_TRUE(LoadStatics(statics));
}

TEST_F(BehaviourSaveTest, HostileBehaviourRecordsAnswerFalse)
{
    MakeWay();
    auto* npc = Make<NPC>();
    auto* other = Make<NPC>();
    MWElementObject* card = Card();
    Plain(*npc);
    const Layout layout = PlainLayout(*npc);
    // The patches go by the offsets of the written layout. If it differed from the real save, they
    // would hit other fields and the cases would fail to load for the wrong reason.
    ASSERT_EQ(SaveOf(*npc), layout.data);
    // Overwrites bytes in a copy of the good record and keeps its length, so a false answer comes
    // from the changed value and not from a short file. The patch must end inside the record.
    const auto patched = [&](const char* place, size_t offset, const ByteList& bytes) {
        ByteList data = layout.data;
        std::memcpy(data.data() + layout.at.at(place) + offset, bytes.data(), bytes.size());
        return data;
    };
    // As a count this is 4,294,967,295 entries, far more than the record has bytes for; the load
    // has to give up instead of filling a list.
    const ByteList all = {0xFF, 0xFF, 0xFF, 0xFF};
    const auto u16 = [](uint16_t v) { return ByteList{uint8_t(v), uint8_t(v >> 8)}; };
    const auto u32 = [](uint32_t v) {
        return ByteList{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    };
    // The smallest index that is out of range, which also catches a comparison that is off by one.
    const uint16_t past = static_cast<uint16_t>(engine->elementList.size());
    // The queued event: code, source kind, recipient, value, marker.
    const size_t kind = 4 + 4;
    const size_t recipient = 4 + 8;
    // Each case changes one place of the good record. No siesta or combat point exists here, so
    // the positions 0 and 1 are already past the end. The changed markers differ in a single byte,
    // 0x7767 in the low one and 0x0077 in the high one, so both bytes have to be compared.
    struct Case {
        const char* name;
        ByteList bytes;
    } cases[] = {
        {"watchers count", patched("watchers", 0, all)},
        {"attention count", patched("attention", 0, all)},
        {"targets count", patched("targets", 0, all)},
        {"ordered count", patched("ordered", 0, all)},
        {"reported count", patched("reported", 0, all)},
        {"group count", patched("group 2", 0, all)},
        {"queue count", patched("queue", 0, all)},
        {"horses count", patched("horses", 0, all)},
        {"second attention count", patched("attention 2", 0, all)},
        {"bodies count", patched("bodies", 0, all)},
        {"shifted last marker", patched("end", 0, u16(0x7776))},
        {"shifted place marker", patched("context place", 12, u16(0x7767))},
        {"shifted index marker", patched("target actor", 2, u16(0x0077))},
        {"owner past the list", patched("owner", 0, u16(past))},
        {"another NPC's record", patched("owner", 0, u16(IndexOf(other)))},
        {"target past the list", patched("target actor", 0, u16(past))},
        {"siesta point past the vector", patched("siesta point", 0, u32(0))},
        {"combat point past the vector", patched("combat point", 0, u32(1))},
        {"unknown source kind", patched("queue", kind, u32(10))},
        {"an object as recipient", patched("queue", recipient, Id(card))},
        {"script bound without a bound machine", patched("script bound", 0, {1})},
        // A cursor with no way to walk: the current waypoint has no bytes.
        {"cursor without commands", patched("has patrol path", 0, {1, 0, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(LoadInto(*npc, c.bytes));
    }
    // On the way with command bytes, the cursor and what is left must lie inside them.
    npc->hasPatrolPath = 1;
    npc->patrolWalker.SetWay(0);
    npc->patrolWalker.SetWaypointIndex(1);
    npc->commandCursor = Commands() + 1;
    npc->commandsLeft = 4;
    const ByteList onTheWay = SaveOf(*npc);
    // The low byte of the 16-bit cursor offset, right behind the flag. What is left lies two bytes
    // further on. The named offset holds for this record too, as the fields before it keep their
    // sizes; the assertion checks it by the cursor's 1.
    const size_t cursorAt = layout.at.at("has patrol path") + 1;
    ASSERT_EQ(onTheWay[cursorAt], 1);
    // The sum of the two decides, with 5 command bytes: 1 + 4 and 5 + 0 just fit, the latter with
    // the cursor at the very end; 6 + 0, 2 + 4 and 0 + 6 all come to 6.
    struct Stream {
        uint8_t offset;
        uint8_t left;
        bool ok;
    } streams[] = {{1, 4, true}, {5, 0, true}, {6, 0, false}, {2, 4, false}, {0, 6, false}};
    for (const auto& [offset, left, ok] : streams) {
        SCOPED_TRACE(testing::Message() << int(offset) << " + " << int(left));
        ByteList data = onTheWay;
        data[cursorAt] = offset;
        data[cursorAt + 2] = left;
        EXPECT_EQ(LoadInto(*npc, data), ok);
    }
}

TEST_F(BehaviourSaveTest, HostileSharedStatesAnswerFalse)
{
    auto* npc = Make<NPC>();
    MWElementObject* card = Card();
    AI::gProjectileChain.AddTail(card);
    MWAIEvent deferred = MWAIEvent::Bare(8);
    deferred.recipient = npc;
    AI::gDeferredEvents.AddTail(deferred);
    const ByteList good = SaveStatics();
    // Noise 22, maxima 8, then the chain; seed 4 and vectors 24 after it, then the queue.
    const size_t chain = 22 + 8;
    // The chain's count 4, its one entry with marker 4, the list's marker 2, the seed 4 and the
    // vectors 24 lead from 30 to 68. This holds for a single card in the chain and no seek, combat
    // or siesta points, whose records would lie in between.
    const size_t queue = chain + 4 + 4 + 2 + 4 + 24;
    const auto patched = [&](size_t at, const ByteList& bytes) {
        ByteList data = good;
        std::memcpy(data.data() + at, bytes.data(), bytes.size());
        return data;
    };
    const ByteList all = {0xFF, 0xFF, 0xFF, 0xFF};
    // Finds the queue's count of 1 at the computed offset, so a layout that has moved stops the
    // test here before the patches hit the wrong bytes.
    ASSERT_EQ(good[queue], 1);
    // The card's id belongs to an element that exists, but not to an NPC, so finding the recipient
    // is not enough: its kind has to be checked as well. The two marker cases change the low byte
    // only, from 0x77 to 0x76.
    struct Case {
        const char* name;
        ByteList bytes;
    } cases[] = {
        {"chain count", patched(chain, all)},
        {"chain entry past the list", patched(chain + 4, {0x40, 0})},
        {"queue count", patched(queue, all)},
        {"an object as recipient", patched(queue + 4 + 4 + 4, Id(card))},
        {"shifted noise marker", patched(12, {0x76})},
        {"shifted last marker", patched(good.size() - 2, {0x76})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(LoadStatics(c.bytes));
    }
}

} // namespace
