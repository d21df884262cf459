// Broadcasts to every NPC (ranges by type, who hears what, the deafening noise, a noise the NPC
// made itself, what is told of the source), the covering noise, the element lists of all NPCs
// and the army sight relations, on NPCs of a recording kind in a world built in code.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWAIEvent.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWLocation.h"
#include "Posse/MWOpal.h"
#include "World/MWSector.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"

namespace {

using actortest::ActorFixture;
using NPC = UnfilteredNPC<>;

// Sets the coordinates only; the location's other fields keep what its constructor gives them.
MWLocation At(float x, float y)
{
    MWLocation location;
    location.x = x;
    location.y = y;
    return location;
}

// A source whose mask region the test gives.
class MaskedNPC : public NPC {
public:
    // Lets a test put the source inside a mask region or, with -1, outside any. The broadcast
    // tests read the effect in the listener's actorVisible field.
    int32_t GetMaskSector() override { return mask; }
    int32_t mask = -1;
};

class BroadcastTest : public ActorFixture {
protected:
    // The hearing coefficient is global to the AI, so its old value is kept and put back in
    // TearDown; otherwise a changed value would leak into later tests. At 1.0 the heard level
    // falls by one per unit of distance: a range of 650 heard from 50 units away leaves 600. The
    // base set-up runs first because the lines after it need the engine.
    void SetUp() override
    {
        ActorFixture::SetUp();
        savedCoefficient = MWArtificialIntelligence::gHearingCoefficient;
        MWArtificialIntelligence::gHearingCoefficient = 1.0f;
        engine->eventLogSwitch = 1;
        engine->tickCounter = 10;
    }
    void TearDown() override
    {
        ActorFixture::TearDown();
        MWArtificialIntelligence::gHearingCoefficient = savedCoefficient;
    }
    // The noise tick is set to the current tick, so no time lies between the NPC's last noise and
    // the broadcast under test. The noise levels compared later are then exact sums.
    NPC* NewNPCAt(float x, float y)
    {
        NPC* npc = NewActor<NPC>();
        npc->sprite->SetPosition(VCGeoPoint2D(x, y));
        npc->sprite->Update();
        npc->heardNoiseTick = engine->tickCounter;
        return npc;
    }
    // The index must be below the log's count, since the entry is dereferenced without a check.
    const MWBroadcastEvent& Logged(uint32_t i) { return *engine->eventLog.GetAt(int32_t(i)); }

    float savedCoefficient = 1.0f;
};

// The position in the table is the noise type, so its 22 entries cover types 0 to 21: type 4 gives
// 1200, type 8 gives 300 and type 19 gives 1000. A new type or a changed range has to be entered
// at its own position.
TEST_F(BroadcastTest, RangeByType)
{
    auto* opal = NewActor<MWOpal>();
    NPC* other = NewNPCAt(0, 0);
    const uint16_t ranges[] = {650, 500, 550, 550, 1200, 1200, 100, 800, 300,  200, 0,
                               500, 550, 250, 500, 200,  500,  200, 200, 1000, 100, 0};
    for (uint32_t type = 0; type < std::size(ranges); ++type) {
        MWBroadcastEvent event;
        event.type = type;
        // 7 is not a value in the table, so a range that was left untouched shows up as a failure.
        event.range = 7;
        SetBroadcastEventRange(event, other);
        EXPECT_EQ(event.range, ranges[type]) << "type " << type;
    }
    // Opal's shot carries less far; she changes nothing for other types.
    MWBroadcastEvent event;
    SetBroadcastEventRange(event, opal);
    EXPECT_EQ(event.range, 400);
    event.type = 1;
    SetBroadcastEventRange(event, opal);
    EXPECT_EQ(event.range, 500);
    // Types without a range of their own never keep an old one.
    for (uint32_t type : {10u, 22u, 1000u, 0xFFFFFFFFu}) {
        // Type 10 lies inside the table with range 0, 22 is the first type past it, and the last
        // is the largest 32-bit value. The source is null here, so these types must be settled
        // without looking at it.
        event.type = type;
        event.range = 7;
        SetBroadcastEventRange(event, nullptr);
        EXPECT_EQ(event.range, 0) << "type " << type;
    }
}

// The covering noise is first given a real type and range, so that clearing has to change both.
// Type 21 is the last entry of the range table and carries range 0.
TEST_F(BroadcastTest, CoveringNoiseClearsToNoNoise)
{
    gCoveringNoise.type = 13;
    gCoveringNoise.range = 250;
    ClearCoveringNoise();
    EXPECT_EQ(gCoveringNoise.type, 21u);
    EXPECT_EQ(gCoveringNoise.range, 0);
    // Nobody hears it.
    NPC* npc = NewNPCAt(100, 100);
    // The noise lies one unit from the NPC, so distance cannot be the reason for the heard level
    // of 0.
    gCoveringNoise.place = At(100, 101);
    EXPECT_EQ(npc->GetHeardLevel(gCoveringNoise), 0);
}

// The gunshot has range 1200 and lies 1000 units from the NPCs at x 100, which leaves about 200 to
// hear. The near one is told; the deaf one stands at the same place, but its own noise level of
// 900 is above that, so nothing is handed to it.
TEST_F(BroadcastTest, OnlyNPCsThatHearItAreToldWithTheirHeardLevel)
{
    NPC* near = NewNPCAt(100, 100);
    NPC* deaf = NewNPCAt(100, 100);
    NPC* far = NewNPCAt(1400, 100);
    deaf->noiseLevel = 900;
    // A gunshot 1000 units to the right of the near one, 12 above the ground.
    BroadcastEventToNPCs(4, At(1100, 100), 12.9f, nullptr);

    ASSERT_EQ(near->handed.size(), 1u);
    const MWAIEvent& event = near->handed[0];
    EXPECT_EQ(event.code, MWAIEvent::kStimulus);
    EXPECT_EQ(event.sourceKind, MWAIEvent::kSourceStimulus);
    EXPECT_EQ(event.stimulusType, 4);
    EXPECT_FLOAT_EQ(event.location.x, 1100.0f);
    // The height of 12.9 is cut to a whole number, not rounded, both in the event and in the log.
    EXPECT_EQ(event.intensity, 12);
    // The level can be asked for again after the broadcast, because hearing a noise does not raise
    // the listener's own noise level.
    EXPECT_EQ(event.range, near->GetHeardLevel(Logged(0)));
    EXPECT_GT(event.range, 150);
    EXPECT_TRUE(deaf->handed.empty());
    // The far one hears it too: 300 units, 900 left.
    ASSERT_EQ(far->handed.size(), 1u);
    EXPECT_GT(far->handed[0].range, 850);

    ASSERT_EQ(engine->eventLog.GetCount(), 1u);
    EXPECT_EQ(Logged(0).type, 4u);
    EXPECT_EQ(Logged(0).range, 1200);
    EXPECT_EQ(Logged(0).height, 12);
    EXPECT_EQ(Logged(0).posseIndex, MWBroadcastEvent::kNoIndex);
}

// Type 19 acts on every NPC whatever its distance: the loud one at (5000, 5000) is far outside the
// range of 1000 as well. The level is raised to at least 1000 and not added to, so 1500 stays 1500
// instead of becoming 2500. The broadcast is still logged.
TEST_F(BroadcastTest, DeafeningNoiseRaisesEveryNoiseLevelAndPostsNothing)
{
    NPC* quiet = NewNPCAt(100, 100);
    NPC* loud = NewNPCAt(5000, 5000);
    loud->noiseLevel = 1500;
    BroadcastEventToNPCs(19, MWLocation(), 0.0f, nullptr);
    EXPECT_EQ(quiet->noiseLevel, 1000);
    EXPECT_EQ(loud->noiseLevel, 1500);
    EXPECT_TRUE(quiet->handed.empty());
    EXPECT_TRUE(loud->handed.empty());
    EXPECT_EQ(engine->eventLog.GetCount(), 1u);
}

TEST_F(BroadcastTest, AnNPCThatDoesNotHearItsOwnNoiseAddsAQuarterOfItsRange)
{
    NPC* source = NewNPCAt(100, 100);
    NPC* bystander = NewNPCAt(2000, 100);
    source->noiseLevel = 40;
    MWLocation place;
    // The place is taken from the sprite itself, so that the noise lies exactly where its source
    // stands.
    source->sprite->GetLocation(place);
    // At its own place: nothing left to hear.
    BroadcastEventToNPCs(8, place, 0.0f, source);
    EXPECT_TRUE(source->handed.empty());
    // Type 8 has range 300, a quarter of which is 75, so 40 becomes 115. The bystander is 1900
    // units away and is not touched.
    EXPECT_EQ(source->noiseLevel, 40 + 75);
    EXPECT_EQ(bystander->noiseLevel, 0);
    // A noise it hears adds nothing.
    BroadcastEventToNPCs(8, At(150, 100), 0.0f, source);
    EXPECT_EQ(source->handed.size(), 1u);
    EXPECT_EQ(source->noiseLevel, 115);
    // The level stops at its largest value.
    source->noiseLevel = 65530;
    // A quarter of 1200 is 300, and 65530 + 300 is past the 16-bit limit. The sum must stop at
    // 65535; wrapped round it would be 294, and a deafened NPC would suddenly hear well.
    BroadcastEventToNPCs(4, place, 0.0f, source);
    EXPECT_EQ(source->noiseLevel, 65535);
}

// The source's npcIndex of 5 is passed on for types 0 to 3 and withheld for 4 and 15. The last
// column becomes 1 only for types 0 and 1, and only when the source's mask sector is not -1.
// Despite its name, actorVisible therefore holds 1 when the source is hidden.
TEST_F(BroadcastTest, WhatIsToldOfTheSourceByType)
{
    NPC* listener = NewNPCAt(100, 100);
    auto* source = NewActor<MaskedNPC>();
    source->sprite->SetPosition(VCGeoPoint2D(2500, 2500));
    source->npcIndex = 5;
    struct Case {
        uint32_t type;
        bool withSource;
        int32_t maskSector;
        uint16_t index;
        uint8_t hidden;
    };
    const Case cases[] = {
        {0, true, 3, 5, 1},
        {1, true, 3, 5, 1},
        {10, true, 3, 5, 1},
        {0, true, -1, 5, 0},
        {2, true, 3, 5, 0},
        {3, true, 3, 5, 0},
        {4, true, 3, 0xFFFF, 0},
        {15, true, 3, 0xFFFF, 0},
        // The script's noises have no source: nobody is named or hidden.
        {0, false, 3, 0xFFFF, 0},
        {1, false, 3, 0xFFFF, 0},
        {10, false, 3, 0xFFFF, 0},
        {2, false, 3, 0xFFFF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " source " << c.withSource
                                        << " mask " << c.maskSector);
        // One listener serves all the cases, so its events are cleared to let the count of 1 speak
        // for this case alone.
        listener->handed.clear();
        source->mask = c.maskSector;
        BroadcastEventToNPCs(c.type, At(110, 100), 0.0f, c.withSource ? source : nullptr);
        // Type 10 carries no range: nobody hears it.
        if (c.type == 10) {
            EXPECT_TRUE(listener->handed.empty());
            continue;
        }
        ASSERT_EQ(listener->handed.size(), 1u);
        EXPECT_EQ(listener->handed[0].index, c.index);
        EXPECT_EQ(listener->handed[0].actorVisible, c.hidden);
        // The log names posse members only, so an NPC source leaves no index there even where the
        // listener is told 5.
        EXPECT_EQ(Logged(engine->eventLog.GetCount() - 1).posseIndex, MWBroadcastEvent::kNoIndex);
    }
}

// With the engine gone both calls must return before they reach for the NPC list or the log.
TEST_F(BroadcastTest, NoWorldNoBroadcast)
{
    engine.reset();
    BroadcastEventToNPCs(4, At(0, 0), 0.0f, nullptr);
    BroadcastNoiseAtPoint(0, At(0, 0));
}

TEST_F(BroadcastTest, ScriptNoiseHasNoSource)
{
    NPC* listener = NewNPCAt(100, 100);
    BroadcastNoiseAtPoint(0, At(150, 100));
    ASSERT_EQ(listener->handed.size(), 1u);
    EXPECT_EQ(listener->handed[0].stimulusType, 0);
    EXPECT_EQ(listener->handed[0].index, MWAIEvent::kNoIndex);
    EXPECT_EQ(listener->handed[0].range, 650 - 50);
    EXPECT_EQ(Logged(0).range, 650);
}

// Sending the same element twice must not give it two entries, and a dead NPC gets none.
// Forgetting also reaches the vision: an NPC that was tracking the element drops the pointer, so
// that it does not keep one to something removed, and its look state goes from 6 to 4.
TEST_F(BroadcastTest, AnElementIsPutOnceOnEveryLivingNPCsListAndForgottenByAll)
{
    NPC* first = NewNPCAt(0, 0);
    NPC* dead = NewNPCAt(0, 0);
    NPC* tracking = NewNPCAt(0, 0);
    dead->sprite->posture = MWPositionInterface::kPostureDead;
    auto* stone = new MWElementObject;
    engine->elementList.push_back(stone);
    BroadcastElementToNPCs(stone);
    BroadcastElementToNPCs(stone);
    EXPECT_EQ(first->attentionList.GetCount(), 1u);
    EXPECT_EQ(dead->attentionList.GetCount(), 0u);
    ASSERT_EQ(tracking->attentionList.GetCount(), 1u);

    // The second list is filled by hand with two equal entries to show that one call removes one
    // entry from it.
    tracking->attentionList2.AddTail(stone);
    tracking->attentionList2.AddTail(stone);
    tracking->vision.trackedActor = stone;
    tracking->vision.lookState = 6;
    RemoveElementFromNPCs(stone);
    EXPECT_EQ(first->attentionList.GetCount(), 0u);
    EXPECT_EQ(tracking->attentionList.GetCount(), 0u);
    // The first equal entry of each list goes.
    EXPECT_EQ(tracking->attentionList2.GetCount(), 1u);
    EXPECT_EQ(tracking->vision.lookState, 4);
    EXPECT_EQ(tracking->vision.trackedActor, nullptr);
}

// For subtype 4 both conditions must hold: a motion area and a layer that is not negative. The
// layer is stored unsigned, so 0xFFFF stands for -1. Subtype 5 is listed with neither.
TEST_F(BroadcastTest, AnObjectOfSubtype4CountsOnlyWhereItLiesOnALayer)
{
    NPC* npc = NewNPCAt(0, 0);
    MWSector area;
    struct Case {
        const char* name;
        uint16_t subtype;
        bool inArea;
        uint16_t layer;
        size_t listed;
    };
    const Case cases[] = {
        {"in an area", 4, true, 0, 1},
        {"nowhere", 4, false, 0, 0},
        {"negative layer", 4, true, 0xFFFF, 0},
        {"another subtype nowhere", 5, false, 0xFFFF, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* object = new MWElementObject;
        engine->elementList.push_back(object);
        object->SetSubtype(c.subtype);
        object->sprite->motionArea = c.inArea ? &area : nullptr;
        object->sprite->layer = c.layer;
        npc->attentionList.RemoveAll();
        BroadcastElementToNPCs(object);
        EXPECT_EQ(npc->attentionList.GetCount(), c.listed);
        // The area is a local of this test while the object stays in the engine's list, so the
        // pointer is cleared before the area goes out of scope.
        object->sprite->motionArea = nullptr;
    }
    npc->attentionList.RemoveAll();
}

// Keeps the order of the list, so the comparisons below check the order of entries as well as
// their presence.
std::vector<MWElement*> Seen(const MWElementActorNPC& npc)
{
    std::vector<MWElement*> seen;
    for (const auto& entry : npc.watchedSeen) seen.push_back(entry.element);
    return seen;
}

// The relation runs one way, is entered once however often it is applied, and is not made between
// a soldier and itself. Each call that ends it takes away a single entry, so two are needed when
// the other soldier is in both lists; a call with nothing left, or with a null soldier, changes
// nothing.
TEST_F(BroadcastTest, ASoldierSeesASoldier)
{
    NPC* a = NewNPCAt(0, 0);
    NPC* b = NewNPCAt(0, 0);
    ApplySoldierSeesSoldier(a, b, true);
    ApplySoldierSeesSoldier(a, b, true);
    ApplySoldierSeesSoldier(a, a, true);
    ASSERT_EQ(Seen(*a), (std::vector<MWElement*>{b}));
    // The tick is unsigned, so -1000 is stored as 4294966296.
    EXPECT_EQ(a->watchedSeen[0].tick, static_cast<uint32_t>(-1000));
    EXPECT_TRUE(b->watchedSeen.empty());
    // Seeing no longer takes the unseen entry first, then the seen one.
    a->watchedUnseen.push_back({b, 5});
    ApplySoldierSeesSoldier(a, b, false);
    EXPECT_TRUE(a->watchedUnseen.empty());
    EXPECT_EQ(a->watchedSeen.size(), 1u);
    ApplySoldierSeesSoldier(a, b, false);
    EXPECT_TRUE(a->watchedSeen.empty());
    ApplySoldierSeesSoldier(a, b, false);
    ApplySoldierSeesSoldier(nullptr, b, true);
}

// The first argument sees, the second is seen. Entries follow the order in which the NPCs were
// created, and the steps build on one another: the lists left by one call are the starting point
// of the next, so their order matters.
TEST_F(BroadcastTest, ArmyRelations)
{
    NPC* a1 = NewNPCAt(0, 0);
    NPC* a2 = NewNPCAt(0, 0);
    NPC* a3 = NewNPCAt(0, 0);
    NPC* b1 = NewNPCAt(0, 0);
    NPC* loner = NewNPCAt(0, 0);
    for (NPC* npc : {a1, a2, a3}) npc->army = 1;
    b1->army = 2;

    // An army with itself: every pair of different soldiers.
    ApplyArmySeesArmy(1, 1, true);
    EXPECT_EQ(Seen(*a1), (std::vector<MWElement*>{a2, a3}));
    EXPECT_EQ(Seen(*a2), (std::vector<MWElement*>{a1, a3}));
    EXPECT_EQ(Seen(*a3), (std::vector<MWElement*>{a1, a2}));
    EXPECT_TRUE(Seen(*b1).empty());

    ApplyArmySeesArmy(2, 1, true);
    EXPECT_EQ(Seen(*b1), (std::vector<MWElement*>{a1, a2, a3}));
    ApplyArmySeesArmy(2, 1, false);
    EXPECT_TRUE(Seen(*b1).empty());

    // An army and a soldier of its own: the soldier is left out.
    ApplyArmySeesSoldier(1, a1, false);
    EXPECT_EQ(Seen(*a1), (std::vector<MWElement*>{a2, a3}));
    EXPECT_EQ(Seen(*a2), (std::vector<MWElement*>{a3}));
    EXPECT_EQ(Seen(*a3), (std::vector<MWElement*>{a2}));
    ApplySoldierSeesArmy(loner, 1, true);
    EXPECT_EQ(Seen(*loner), (std::vector<MWElement*>{a1, a2, a3}));
    // Only a3 was left on this list, since a1 was taken off it above and a soldier is not entered
    // on its own list.
    ApplySoldierSeesArmy(a2, 1, false);
    EXPECT_TRUE(Seen(*a2).empty());
    ApplyArmySeesSoldier(2, loner, true);
    EXPECT_EQ(Seen(*b1), (std::vector<MWElement*>{loner}));
}

} // namespace
