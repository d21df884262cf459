// The hostile NPC's regular updates on the shared hostile level: the ambush points' watch every
// tick, and the periodic update's gauges, reminder, idle talk, comrades waiting on each other and
// idle resume; the questions whether the NPC is engaged or on duty.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AI/MWSpeechStimulus.h"
#include "World/MWAmbushPoint.h"
#include "World/MWFastFindGrid.h"
#include "support/AI/HostileTestSupport.h"
#include "support/World/GridTestSupport.h"

using namespace hostiletest;

namespace {

// Puts guards into exact situations by writing their fields directly, runs one update step at a
// time and reads the fields back. TickUpdate drives the ambush watch; PeriodicUpdate drives the
// gauges, timers, talk and resume, and its argument picks the slower steps: 16 gives the ordinary
// period, 64 adds the sixty-four-tick step and 0 the 256-tick one. Events a guard hands on are
// read from its handed list after Mark has started that list afresh. Ambush points and speech
// records are global and outlive a guard, so they must be emptied between tests or within one.
class HostileUpdatesTest : public HostileFixture {
protected:
    void TearDown() override
    {
        // The points were made with new and belong to the global list, so the payloads go first,
        // while the list still knows them, and the entries after. Without this the next test would
        // start with this test's points.
        MWAmbushPoint::GlobalList().DeleteAllPayloads();
        MWAmbushPoint::GlobalList().RemoveAll();
        HostileFixture::TearDown();
    }
    // A quiet guard at its post: behaviour 128 is never woken by the idle resume.
    Gunman* Quiet(float x = 100, float y = 100)
    {
        Gunman* npc = Guard(x, y);
        npc->attributes[3] = 1;
        npc->attributes[5] = 30;
        // Starts at the level the periodic update settles on for this guard, so the tension does
        // not drift unless a test moves it.
        npc->tension = 30;
        return npc;
    }
    // The phrase the update said, if any; the speech is forgotten for the next.
    static int32_t Said(Gunman* npc)
    {
        // Read before the reset below. The speech records are global, so they go too, and each
        // period in a loop is judged on its own phrase.
        const int32_t phrase = npc->currentPhrase;
        npc->currentPhrase = AI::kNoPhrase;
        MWSpeechStimulus::gRecords.RemoveAll();
        return phrase;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Ambush points.

TEST_F(HostileUpdatesTest, AnAmbushPointsStateFollowsTheNPCInAndOutAndTheLineToIt)
{
    auto* point = new MWAmbushPoint(PlaceAt(400, 300));
    point->vector = MWVector3D(400, 300, 10);
    MWAmbushPoint::GlobalList().AddTail(point);
    // An open grid, and one with a high wall between the NPC and the point.
    MWFastFindGrid open;
    // Integer division: 15 by 10 cells, which at 64 units a cell reach 960 by 640 and still hold
    // the farther position (300, 600) used below.
    ASSERT_TRUE(open.SetSize(1000 / 64, 700 / 64));
    ASSERT_TRUE(open.SetLayerCount(1));
    ASSERT_TRUE(open.CompactTables());
    MWFastFindGrid walled;
    ASSERT_TRUE(walled.SetSize(1000 / 64, 700 / 64));
    ASSERT_TRUE(walled.SetLayerCount(1));
    // The wall spans x 345 to 355 and y 250 to 350, so the straight line from the NPC at (300,
    // 300) to the point at (400, 300) has to cross it.
    ASSERT_TRUE(
        walled.RegisterSightObstacle(ReadObstacle(BlockRecord(345, 250, 355, 350, 200)), 0, true));
    ASSERT_TRUE(walled.CompactTables());

    Gunman* npc = Quiet(300, 300);
    // One above 70, the highest value that still does not watch; the next test checks both sides
    // of that limit.
    npc->attributes[2] = 71;
    // The states as the cases show them: 0 is outside, 1 inside with the line blocked, 2 inside
    // with the line seen clear. Entering from 0 marks the states invalid, while the line opening
    // from 1 to 2 starts a glance instead. State 2 holds when the line is blocked again, and
    // leaving gives 0 from either.
    struct Case {
        uint32_t before;
        bool inside, clear;
        uint32_t after;
        bool looks, invalidates;
    } cases[] = {
        {0, true, true, 2, false, true},   {0, true, false, 1, false, true},
        {0, false, true, 0, false, false}, {1, true, true, 2, true, false},
        {1, true, false, 1, false, false}, {1, false, true, 0, false, false},
        {2, true, false, 2, false, false}, {2, false, true, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << (c.inside ? " in" : " out")
                                        << (c.clear ? " clear" : " blocked"));
        npc->grid = c.clear ? &open : &walled;
        // Inside is 100 units from the point, outside about 316 (100 across, 300 down).
        npc->sprite->SetPosition(c.inside ? VCGeoPoint2D(300, 300) : VCGeoPoint2D(300, 600));
        npc->sprite->Update();
        npc->ambushStates = {c.before};
        // Set to valid each round, because the check below looks for the update clearing it.
        npc->ambushStatesValid = 1;
        npc->glanceTimerOn = 0;
        npc->TickUpdate();
        EXPECT_EQ(npc->ambushStates[0], c.after);
        EXPECT_EQ(npc->glanceTimerOn != 0, c.looks);
        EXPECT_EQ(npc->ambushStatesValid == 0, c.invalidates);
    }
    // Both grids are locals of this test and the guard outlives them until TearDown, so it must
    // not keep a pointer to either.
    npc->grid = &engine->grid;
}

TEST_F(HostileUpdatesTest, OnlyAVigilantOrWatchingNPCWatchesAndOnlyInItsQuietStates)
{
    // The point lies on the guard's own place, so it is inside with a clear line and a watching
    // update turns 1 into 2.
    auto* point = new MWAmbushPoint(PlaceAt(100, 100));
    point->vector = MWVector3D(100, 100, 10);
    MWAmbushPoint::GlobalList().AddTail(point);
    Gunman* npc = Quiet();
    struct Case {
        uint8_t vigilance, watch;
        int32_t state;
        uint32_t after;
    } cases[] = {
        {70, 0, 2, 1}, {71, 0, 2, 2}, {70, 1, 2, 2},  {71, 0, 3, 2},
        {71, 0, 4, 2}, {71, 0, 7, 2}, {71, 0, 10, 0}, {71, 0, 1, 0},
    };
    // Three outcomes tell the cases apart: 2 means the guard watched, 1 means it was in a quiet
    // state but neither vigilant nor watching, and 0 means the invalid states were wiped outside
    // the quiet states 2, 3, 4 and 7.
    for (const Case& c : cases) {
        npc->attributes[2] = c.vigilance;
        npc->ambushWatch = c.watch;
        npc->state = c.state;
        npc->ambushStates = {1};
        npc->ambushStatesValid = 0;
        npc->TickUpdate();
        EXPECT_EQ(npc->ambushStates[0], c.after)
            << int{c.vigilance} << " " << int{c.watch} << " state " << c.state;
    }
    // Outside the quiet states a valid set of states is left as it is.
    npc->ambushStates = {2};
    // The last case left the guard in state 1, where the invalid states were just wiped to 0; the
    // valid flag is what saves the 2 here.
    npc->ambushStatesValid = 1;
    npc->TickUpdate();
    EXPECT_EQ(npc->ambushStates[0], 2u);
    // A level without ambush points: nothing to watch.
    MWAmbushPoint::GlobalList().DeleteAllPayloads();
    // Emptied by hand in mid-test; TearDown then finds an empty list. The guard goes back to state
    // 2 with vigilance 71, so the missing points are the sole reason for not watching.
    MWAmbushPoint::GlobalList().RemoveAll();
    npc->state = 2;
    npc->ambushStates.clear();
    npc->TickUpdate();
    EXPECT_TRUE(npc->ambushStates.empty());
}

// ---------------------------------------------------------------------------------------------
// The periodic update.

TEST_F(HostileUpdatesTest, IdleTalkThinsOutAsTheCountFallsAndTheCountStillRunsOut)
{
    Gunman* npc = Quiet();
    npc->bloodAlcohol = 60;
    std::vector<std::set<int32_t>> spans(3);
    // From 60 the first 10 periods fall in the span above 50, the next 30 in 50 to 21, and the
    // last 30 in 20 to 0. The count reaches 0 after 60 periods, so the final 10 also show that it
    // stops there and does not wrap.
    for (int period = 0; period < 70; ++period) {
        // Taken before the update, which lowers it; read afterwards, the periods at 51 and 21
        // would land in the wrong span.
        const uint8_t count = npc->bloodAlcohol;
        npc->PeriodicUpdate(0);
        const int32_t phrase = Said(npc);
        spans[count > 50 ? 0 : count > 20 ? 1 : 2].insert(phrase);
    }
    EXPECT_EQ(npc->bloodAlcohol, 0);
    EXPECT_EQ(spans[0], (std::set<int32_t>{39, 40}));
    EXPECT_EQ(spans[1], (std::set<int32_t>{39}));
    EXPECT_EQ(spans[2], (std::set<int32_t>{AI::kNoPhrase}));
    // Only every 256 ticks, at alert 0, and not lying passive.
    npc->bloodAlcohol = 90;
    npc->PeriodicUpdate(16);
    EXPECT_EQ(Said(npc), AI::kNoPhrase);
    npc->state = 0;
    npc->PeriodicUpdate(0);
    EXPECT_EQ(Said(npc), AI::kNoPhrase);
    // Of the two updates above just one cost a count, 90 to 89.
    EXPECT_EQ(npc->bloodAlcohol, 89);
}

TEST_F(HostileUpdatesTest, TheTensionNeverFallsBelowItsFloorAndRaisingItNeverLowersIt)
{
    Gunman* npc = Quiet();
    npc->tension = 10;
    // Raising by nothing leaves 10 alone although it is under the floor of 30; the floor is
    // applied by the periodic update, in a single step.
    npc->RaiseTension(0);
    EXPECT_EQ(npc->tension, 10);
    npc->PeriodicUpdate(16);
    EXPECT_EQ(npc->tension, 30);
    // Two above the floor: the fall stops at 30 and does not overshoot it.
    npc->tension = 32;
    npc->PeriodicUpdate(16);
    EXPECT_EQ(npc->tension, 30);
    npc->tension = 90;
    // 90 and 250 make 340, which is held at the top of 100.
    npc->RaiseTension(250);
    EXPECT_EQ(npc->tension, 100);
    // With the first countdown running (or the ambush watch) the tension stays where it is.
    npc->tension = 60;
    npc->alertWords[0] = 5;
    npc->PeriodicUpdate(16);
    EXPECT_EQ(npc->tension, 60);
    // A wound raises it by the health lost.
    npc->alertWords[0] = 0;
    npc->healthSeen = 50;
    npc->health = 40;
    npc->tension = 30;
    npc->PeriodicUpdate(16);
    // The health seen catches up with the present health, so the next period compares against 40.
    // The tension ends with a net rise of 7 for the 10 lost.
    EXPECT_EQ(npc->healthSeen, 40);
    EXPECT_EQ(npc->tension, 37);
}

TEST_F(HostileUpdatesTest, TheOrdersTireTheNPCByTheirFactor)
{
    Gunman* npc = Quiet();
    npc->attributes[3] = 1;
    struct Case {
        int32_t order;
        uint8_t stress;
    } cases[] = {{3, 10}, {4, 10}, {5, 14}, {19, 11}, {69, 11}, {7, 10}, {0, 10}};
    // One guard serves all the cases, so both stress gauges go back to 10 each round. Order 5
    // costs 4, orders 19 and 69 cost 1, and the others leave the stress at 10.
    for (const Case& c : cases) {
        npc->actionCode = c.order;
        npc->stress = 10;
        npc->smoothedStress = 10;
        npc->PeriodicUpdate(16);
        EXPECT_EQ(npc->stress, c.stress) << c.order;
    }
}

TEST_F(HostileUpdatesTest, CalmingDownAndTheQuietBehaviour)
{
    Gunman* npc = Quiet();
    // Watching idly: the stress falls by a step of 4 to 10, or to 0 near the floor.
    npc->behaviourCode = 6;
    npc->stress = 80;
    npc->PeriodicUpdate(16);
    // The step is drawn at random, so the result is checked as a range: 80 less 10 to 80 less 4.
    EXPECT_GE(npc->stress, 70);
    EXPECT_LE(npc->stress, 76);
    npc->stress = 5;
    npc->PeriodicUpdate(16);
    EXPECT_EQ(npc->stress, 0);
    // Waiting at a waypoint: a step of 2 to 5.
    npc->behaviourCode = 133;
    npc->commandsRunning = 1;
    npc->waypointWaitTimerOn = 1;
    // The deadline lies 100 ticks ahead, so the wait is still running when the update looks at it.
    npc->waypointWaitDeadline = engine->tickCounter + 100;
    npc->stress = 80;
    npc->PeriodicUpdate(16);
    EXPECT_GE(npc->stress, 75);
    EXPECT_LE(npc->stress, 78);
    // Behaviour 0: the stress runs down one by one, then the NPC recovers (event 15).
    npc->commandsRunning = 0;
    npc->waypointWaitTimerOn = 0;
    npc->state = 0;
    npc->behaviourCode = 0;
    npc->stress = 1;
    Mark(npc);
    npc->PeriodicUpdate(16);
    EXPECT_EQ(npc->stress, 0);
    // The update that brings the stress to 0 hands over nothing; event 15 comes with a later
    // update that finds it at 0 already.
    EXPECT_TRUE(npc->handed.empty());
    npc->tension = 70;
    npc->PeriodicUpdate(16);
    EXPECT_EQ(npc->handed, std::vector<int32_t>{15});
}

TEST_F(HostileUpdatesTest, TheReminderClimbsToItsTopAndCountsDownToRecovery)
{
    Gunman* npc = Quiet();
    npc->daze = 1;
    Mark(npc);
    std::vector<unsigned> levels;
    for (int period = 0; period < 5; ++period) {
        npc->PeriodicUpdate(16);
        levels.push_back(npc->daze);
    }
    // Steps of 20 from 1; the fifth would give 101 and is held at 100. Reaching the top hands over
    // event 26 and sets the countdown to 15 periods.
    EXPECT_EQ(levels, (std::vector<unsigned>{21, 41, 61, 81, 100}));
    EXPECT_EQ(npc->handed, std::vector<int32_t>{26});
    EXPECT_EQ(npc->spareWord2, 15);
    Mark(npc);
    for (int period = 0; period < 15; ++period) npc->PeriodicUpdate(16);
    // Marking again dropped the 26, so this list also proves that the countdown hands over no
    // second one.
    EXPECT_EQ(npc->handed, std::vector<int32_t>{15});
    EXPECT_EQ(npc->daze, 0);
    EXPECT_EQ(npc->spareWord2, 0);
}

TEST_F(HostileUpdatesTest, TwoGuardsWaitingOnEachOtherAreReleasedByEvent28)
{
    Gunman* a = Quiet(100, 100);
    Gunman* b = Quiet(200, 100);
    Gunman* c = Quiet(300, 100);
    for (Gunman* npc : {a, b}) npc->behaviourCode = 150;
    a->threeElements[2] = b;
    b->threeElements[2] = a;
    a->synchWaypoint = 4;
    Mark(a);
    Mark(b);
    // The update runs for a alone, which is why b must have received nothing further down.
    a->PeriodicUpdate(16);
    // Released, it goes on with its waypoint's commands (none here: the walk on fails, 5).
    ASSERT_FALSE(a->handed.empty());
    // Checked at the front, since event 5 follows it from the failed walk.
    EXPECT_EQ(a->handed.front(), 28);
    EXPECT_EQ(a->behaviourCode, 133);
    EXPECT_TRUE(b->handed.empty());
    // A waiter whose comrade waits for someone else waits on.
    b->threeElements[2] = c;
    c->behaviourCode = 128;
    Mark(a);
    // The release moved a on to behaviour 133, so it is made to wait again. b now points to c, so
    // the two no longer wait on each other.
    a->behaviourCode = 150;
    a->PeriodicUpdate(16);
    EXPECT_TRUE(a->handed.empty());
}

TEST_F(HostileUpdatesTest, AnIdleNPCResumesItsRoutineAfterTenPeriodsExceptInTheListedBehaviours)
{
    for (int32_t behaviour : {133, 6, 37, 38, 39, 116, 128, 130, 139, 149, 194, 206, 215}) {
        // A new guard for each behaviour, so that the idle count starts at 0.
        Gunman* npc = Quiet();
        npc->behaviourCode = behaviour;
        npc->alertWords[3] = 1;
        // Ten periods bring the count to 10 without any change; the eleventh is the one that
        // resumes. The listed behaviours count just the same but are left where they are.
        for (int period = 0; period < 10; ++period) npc->PeriodicUpdate(0);
        EXPECT_EQ(npc->behaviourCode, behaviour);
        EXPECT_EQ(npc->countedMarker, 10);
        npc->PeriodicUpdate(0);
        if (behaviour == 133) {
            // Back to the post, where it stands already: it arrives at once (128).
            EXPECT_EQ(npc->behaviourCode, 128);
            EXPECT_EQ(npc->countedMarker, 0);
        } else {
            EXPECT_EQ(npc->behaviourCode, behaviour);
        }
    }
    // A running timer or order keeps it from counting.
    Gunman* busy = Quiet();
    // The test never advances the tick counter, so this timer is still running at the update.
    busy->StartReactionTimer(1000);
    busy->PeriodicUpdate(0);
    EXPECT_EQ(busy->countedMarker, 0);
}

TEST_F(HostileUpdatesTest, TheSmallGaugesAndTheSixtyFourTickSteps)
{
    Gunman* npc = Quiet();
    npc->suspicion = {0, 1, 2, 3, 4, 5, 6, 7};
    npc->rankWait = 1;
    npc->stress = 50;
    npc->smoothedStress = 40;
    npc->idleActionPermit = 0;
    npc->actionCode = 105;
    npc->composure = 0;
    npc->PeriodicUpdate(16);
    // Each entry falls by one, and the one at 0 stays there where a byte would otherwise wrap to
    // 255.
    EXPECT_EQ(npc->suspicion, (std::array<uint8_t, 8>{0, 0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(npc->rankWait, 0);
    // The smoothed value follows the stress one step a period, here from 40 towards 50.
    EXPECT_EQ(npc->smoothedStress, 41);
    EXPECT_EQ(npc->idleActionPermit, 0);
    npc->PeriodicUpdate(64);
    EXPECT_EQ(npc->idleActionPermit, 1);
    EXPECT_EQ(npc->composure, 1);
    // Stunned: lying passive; dead: nothing at all.
    npc->stunned = 1;
    npc->PeriodicUpdate(16);
    EXPECT_EQ(npc->state, 0);
    EXPECT_EQ(npc->behaviourCode, 2);
    npc->sprite->posture = MWPositionInterface::kPostureDead;
    npc->rankWait = 5;
    npc->PeriodicUpdate(16);
    // A living guard's wait would have fallen to 4.
    EXPECT_EQ(npc->rankWait, 5);
}

TEST_F(HostileUpdatesTest, TheMemoryIsLetGo30000TicksAfterTheLevelStart)
{
    Gunman* npc = Quiet();
    npc->levelStartReference = 1000;
    npc->attentionList2.AddTail(gun);
    // Exactly 1000 + 30000: the limit itself still keeps the memory, and one tick more lets it go.
    engine->tickCounter = 31000;
    npc->PeriodicUpdate(0);
    EXPECT_EQ(npc->attentionList2.GetCount(), 1u);
    engine->tickCounter = 31001;
    npc->PeriodicUpdate(0);
    EXPECT_TRUE(npc->attentionList2.IsEmpty());
}

TEST_F(HostileUpdatesTest, APartnerSearchAndAHeldElementGone)
{
    Gunman* npc = Quiet();
    Gunman* partner = Quiet(200, 100);
    npc->behaviourCode = 37;
    npc->threeElements[2] = partner;
    partner->behaviourCode = 40;
    npc->PeriodicUpdate(16);
    EXPECT_TRUE(SearchesOf(npc).empty());
    // The same pair with the partner in 43 instead of 40 is what starts the search.
    partner->behaviourCode = 43;
    npc->PeriodicUpdate(16);
    ASSERT_EQ(SearchesOf(npc).size(), 1u);
    EXPECT_EQ(SearchesOf(npc)[0].radius, 300);
    EXPECT_EQ(SearchesOf(npc)[0].value, 666);
    // The search is centred on the guard's own x of 100, not on the partner's 200.
    EXPECT_EQ(SearchesOf(npc)[0].place.x, 100);

    npc->state = 3;
    npc->behaviourCode = 75;
    npc->threeElements[0] = gun;
    npc->PeriodicUpdate(16);
    EXPECT_EQ(npc->behaviourCode, 75);
    // As long as the gun is active the guard keeps to behaviour 75; once it is gone, the next
    // update gives up and sends the guard home.
    gun->active = 0;
    npc->PeriodicUpdate(16);
    // Back to the post, where it stands already: it arrives at once (128).
    EXPECT_EQ(npc->state, 2);
    EXPECT_EQ(npc->behaviourCode, 128);
}

// ---------------------------------------------------------------------------------------------
// Questions.

TEST_F(HostileUpdatesTest, EngagedAndOnDutyByStateAndBehaviour)
{
    Gunman* npc = Quiet();
    // The two answers are independent: states 3, 4 and 5 are engaged but not on duty, state 6 the
    // reverse. In state 10 the behaviour decides as well, with 167 engaged and 175, 176 and 178
    // not.
    struct Case {
        int32_t state, behaviour;
        bool engaged, onDuty;
    } cases[] = {
        {0, 2, false, false},    {1, 6, true, true},      {2, 128, true, true},
        {3, 14, true, false},    {4, 116, true, false},   {5, 194, true, false},
        {6, 208, false, true},   {7, 0, true, true},      {8, 0, false, false},
        {9, 217, false, false},  {10, 167, true, false},  {10, 175, false, false},
        {10, 176, false, false}, {10, 178, false, false}, {11, 218, false, false},
    };
    for (const Case& c : cases) {
        npc->state = c.state;
        npc->behaviourCode = c.behaviour;
        EXPECT_EQ(npc->IsEngaged(), c.engaged) << c.state << "/" << c.behaviour;
        EXPECT_EQ(npc->IsOnDuty(), c.onDuty) << c.state << "/" << c.behaviour;
    }
    npc->state = 2;
    // State 2 answered yes to both questions above, so the two refusals here come from the dead
    // posture.
    npc->sprite->posture = MWPositionInterface::kPostureDead;
    EXPECT_FALSE(npc->IsEngaged());
    EXPECT_FALSE(npc->IsOnDuty());
    // The neighbours 98 and 101 pin both ends of the range. The posture is still dead, so this
    // question looks at the behaviour and not at whether the NPC lives.
    for (int32_t behaviour : {98, 99, 100, 101}) {
        npc->behaviourCode = behaviour;
        EXPECT_EQ(npc->IsBehaviour99Or100(), behaviour == 99 || behaviour == 100);
    }
}
