// The hostile NPC's quiet states on the shared hostile level: its reactions while down, alerted
// on its routine and on the routine, the routine's step machine, the waypoints' branch tables
// and the knocked-down villain getting up. Each case is logged (state and behaviour, alert,
// vision, timer, phrase, go-to, steps, events handed) against its expected lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "AI/MWHikingGuide.h"
#include "AI/MWWaypoint.h"
#include "Elements/MWElementActorHorse.h"
#include "Platform/ShellRandom.h"
#include "support/AI/HostileTestSupport.h"

using namespace hostiletest;

namespace {

// One line of a table test: the state and behaviour forced on a fresh villain, the event handed to
// it and the whole log it must leave. The event is a function, not a value, because RunRows builds
// it only when the row runs, after the villain exists and the setup is done.
struct Row {
    const char* name;
    int32_t state;
    int32_t behaviour;
    std::function<MWAIEvent()> event;
    // Compared as one whole string. Timer, goto, phrase and step lines appear only when the event
    // caused them, so a row that expects just the state and events lines also asserts that no
    // timer was started and no step was queued.
    const char* expected;
    // Null for rows that take the villain as Guard makes it; RunRows tests it before the call.
    std::function<void(Gunman*)> setup = nullptr;
};

MWAIEvent Bare(int32_t code) { return MWAIEvent::Bare(code); }

// Shared tools for the tables: React runs one event on a villain placed in a given state, RunRows
// does so for a whole table, and NextDrawIs fixes the random draw that a branch choice depends on.
class RoutineBase : public HostileFixture {
protected:
    // The base teardown runs first and the guide is dropped after it, so the ways still exist
    // while HostileFixture takes down its part of the level.
    void TearDown() override
    {
        HostileFixture::TearDown();
        guide.reset();
    }

public:
    // A stimulus event (code 3 in the logs) whose strength travels in the range field. Its place,
    // (160, 100), lies 60 to the right of the villain that RunRows puts at (100, 100). The
    // strength limits in the tables, 100 against 101 and 30 against 31, are tested through this
    // value.
    MWAIEvent Stimulus(int32_t type, uint16_t strength)
    {
        MWAIEvent event = MWAIEvent::Bare(MWAIEvent::kStimulus);
        event.sourceKind = MWAIEvent::kSourceStimulus;
        event.stimulusType = type;
        event.range = strength;
        event.location = PlaceAt(160, 100);
        return event;
    }
    // The villain in the state, handed the event; its effects, and the handler's answer.
    std::string React(Gunman* npc, int32_t state, int32_t behaviour, const MWAIEvent& event,
                      bool* answer = nullptr)
    {
        // The fields are written directly instead of going through a state change, so nothing that
        // entering the state would start (timer, steps, phrase) gets into the log. It also means
        // that a setup can't choose these three fields: they are overwritten here.
        npc->state = state;
        npc->behaviourCode = behaviour;
        // Kept equal to behaviourCode, so the two agree when a row hands in the timer event 8.
        npc->timerBehaviour = behaviour;
        // The log starts at this mark. It has to come after the fields are set and before the
        // event, so that only the event's own effects are reported.
        Mark(npc);
        const bool answered = npc->HandleEvent(event);
        // Optional: callers that only want the log leave the pointer null, and the handler's
        // answer is then discarded.
        if (answer != nullptr) *answer = answered;
        return Joined(Effects(npc));
    }
    // Every row on a fresh villain at (100, 100); its log against the expected lines.
    void RunRows(const std::vector<Row>& rows)
    {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            // Seeded again for each row, before the villain is made, so a row's random values
            // don't depend on the rows before it. Rows can be added, removed or moved without
            // changing the expected timers of the others.
            ShellSeedRandom(kSeed);
            Gunman* npc = Guard(100, 100);
            // Runs on the finished villain but before React, which then forces state,
            // behaviourCode and timerBehaviour to the row's values.
            if (row.setup) row.setup(npc);
            const std::string log = React(npc, row.state, row.behaviour, row.event());
            EXPECT_EQ(log, row.expected) << "{\"" << row.name << "\"}\n" << log;
        }
    }
    // Seeds the generator so that the next draw of rand() % 100 + 1 is the number.
    static void NextDrawIs(int32_t wanted)
    {
        // Tries the seeds from 1 upwards until the first draw gives the wanted number; for 60,
        // ShellRand() % 100 must be 59. The number has to lie between 1 and 100, since no seed can
        // give another one and the search would not end.
        for (uint32_t seed = 1;; ++seed) {
            ShellSeedRandom(seed);
            if (ShellRand() % 100 + 1 == wanted) {
                // The test above used up the first draw, so the same seed is set again and the
                // code under test gets that draw.
                ShellSeedRandom(seed);
                return;
            }
        }
    }
};

class RoutineTest : public RoutineBase {};

} // namespace

// ---------------------------------------------------------------------------------------------
// State 0: down.

TEST_F(RoutineTest, DownAsATable)
{
    // Stands 200 to the right of the villain and is the source of the events that need an element
    // behind them, such as 32 and 39.
    PosseStandIn* member = Member(300, 100);
    const auto fromMember = [member](int32_t code) {
        return MWAIEvent::FromElement(code, MWAIEvent::kSourceElement, member);
    };
    // Behaviour 4 is the deeper daze: it ignores even a noise of 150, where behaviour 0 ignores
    // 100 and reacts to 101. In the two timer rows attributes[4] decides: 1 leads to the routine,
    // 100 to state 1. The 4 after the 8 in the first of them is raised by the villain itself,
    // which is already at its post; the later row "123 at the post" gives the same state, timer
    // and step for a 4 alone.
    RunRows({
        {"dazed: the timer", 0, 4, [] { return Bare(8); },
         "state 4/79 alert 0 vision 2\n"
         "timer 60\n"
         "events 8\n"},
        {"dazed: a loud noise is not heard", 0, 4, [&] { return Stimulus(0, 150); },
         "state 0/4 alert 0 vision 0\n"
         "events 3\n"},
        {"dazed: attacked", 0, 4, [&] { return fromMember(32); },
         "state 3/19 alert 1 vision 2\n"
         "timer 10\n"
         "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:-\n"
         "events 32\n"},
        {"dazed: a special element", 0, 4,
         [&] { return MWAIEvent::FromElement(11, MWAIEvent::kSourceElement, gun); },
         "state 0/4 alert 0 vision 0\n"
         "events 11\n"},
        {"strength 100: nothing", 0, 0, [&] { return Stimulus(0, 100); },
         "state 0/0 alert 0 vision 0\n"
         "events 3\n"},
        {"strength 101: up to look", 0, 0, [&] { return Stimulus(0, 101); },
         "state 4/79 alert 0 vision 2\n"
         "timer 10\n"
         "step 64 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
         "events 3\n"},
        {"attacked: up to look", 0, 0, [&] { return fromMember(32); },
         "state 4/79 alert 0 vision 2\n"
         "timer 10\n"
         "step 64 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
         "events 32\n"},
        {"got up from lying", 0, 2, [] { return Bare(15); },
         "state 0/4 alert 0 vision 7\n"
         "timer 20\n"
         "step 65 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
         "events 15\n"},
        {"got up", 0, 0, [] { return Bare(15); },
         "state 0/4 alert 0 vision 7\n"
         "timer 20\n"
         "step 64 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
         "events 15\n"},
        {"timer, steady: back to the routine", 0, 0, [] { return Bare(8); },
         "state 2/128 alert 0 vision 0\n"
         "timer 42\n"
         "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
         "events 8 4\n",
         [](Gunman* npc) { npc->attributes[4] = 1; }},
        {"timer, shaken: alerted", 0, 0, [] { return Bare(8); },
         "state 1/6 alert 0 vision 0\n"
         "timer 100\n"
         "events 8\n",
         [](Gunman* npc) { npc->attributes[4] = 100; }},
        {"called for help", 0, 0, [&] { return fromMember(39); },
         "state 3/35 alert 1 vision 8\n"
         "timer 21\n"
         "events 39\n"},
    });
}

// Uses one villain twice; React puts it back into state 0 for the second event, so
// investigationKind is seen to change from 3 to 5.
TEST_F(RoutineTest, DownTheTimerClearsTheAwarenessAndCountsThreeLooks)
{
    Member(300, 100);
    Member(320, 100);
    Gunman* npc = Guard(100, 100);
    // Two members are on the level, so entries 0 and 1 belong to the posse and must be cleared.
    // Entry 2 has no member behind it and must keep its 3, which catches a loop that clears the
    // whole array.
    npc->awareness[0] = 2;
    npc->awareness[1] = 1;
    npc->awareness[2] = 3;
    React(npc, 0, 4, Bare(8));
    EXPECT_EQ(npc->awareness[0], 0);
    EXPECT_EQ(npc->awareness[1], 0);
    EXPECT_EQ(npc->awareness[2], 3) << "only the posse's entries";
    EXPECT_EQ(npc->investigationKind, 3);
    // A strength of 120 is above the limit of 100 for behaviour 0, so the villain gets up to look,
    // and that path stores another kind than the timer did.
    React(npc, 0, 0, Stimulus(0, 120));
    EXPECT_EQ(npc->investigationKind, 5);
}

// Runs the codes 0 to 46 in both behaviours and checks only the handler's answer, not the effects.
// A code newly handled or newly declined while down shows up here even if no table has a row for
// it.
TEST_F(RoutineTest, DownDeclinesOnlyFourEventsOutsideTheFaint)
{
    for (int32_t code = 0; code < 47; ++code) {
        for (int32_t behaviour : {0, 4}) {
            SCOPED_TRACE(testing::Message() << code << " in " << behaviour);
            // A new villain for each pair, because many of these events move it out of state 0 and
            // would change what the next code meets.
            Gunman* npc = Guard(100, 100);
            bool answer = true;
            React(npc, 0, behaviour, Bare(code), &answer);
            const bool declined = code == 6 || code == 14 || code == 30 || code == 37;
            // Behaviour 4 answers true to every code in the loop. In behaviour 0 the four listed
            // codes give false: code 6 expects false in 0 but true in 4, code 7 expects true in
            // both.
            EXPECT_EQ(answer, behaviour == 4 || !declined);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// State 1: alerted on the routine.

TEST_F(RoutineTest, AlertedAsATable)
{
    PosseStandIn* member = Member(300, 100);
    const auto fromMember = [member](int32_t code) {
        return MWAIEvent::FromElement(code, MWAIEvent::kSourceElement, member);
    };
    // Used only by the row that gets up and goes back to its way. It is on waypoint 1 there,
    // counted from 0, hence the go-to (200,100); the same event without a way leads to the post.
    const uint16_t way = AddWay({{120, 100}, {200, 100}});
    // Behaviours 6, 7 and 8 split the events between them. 7 is the walk to the siesta, where
    // arrival (4) leads to 8 with timer 20, and the timer event 8 in behaviour 8 then puts the
    // villain down in 0/0. The same 4 in behaviour 6, or the same 8 in behaviour 7, must change
    // nothing. A failed walk (5) goes back to the routine, which raises the second event, 4.
    RunRows({
        {"strength 30: nothing", 1, 6, [&] { return Stimulus(0, 30); },
         "state 1/6 alert 0 vision 0\n"
         "events 3\n"},
        {"strength 31: the stimulus reaction", 1, 6, [&] { return Stimulus(0, 31); },
         "state 3/19 alert 1 vision 2\n"
         "timer 10\n"
         "phrase 47\n"
         "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:-\n"
         "events 3\n"},
        {"at the siesta point", 1, 7, [] { return Bare(4); },
         "state 1/8 alert 0 vision 7\n"
         "timer 20\n"
         "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
         "events 4\n"},
        {"arrived elsewhere: nothing", 1, 6, [] { return Bare(4); },
         "state 1/6 alert 0 vision 0\n"
         "events 4\n"},
        {"siesta over", 1, 8, [] { return Bare(8); },
         "state 0/0 alert 0 vision 0\n"
         "step 63 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
         "events 8\n"},
        {"timer elsewhere: nothing", 1, 7, [] { return Bare(8); },
         "state 1/7 alert 0 vision 0\n"
         "events 8\n"},
        {"the walk failed", 1, 7, [] { return Bare(5); },
         "state 2/128 alert 0 vision 0\n"
         "timer 42\n"
         "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
         "events 5 4\n"},
        {"got up: back to the way", 1, 6, [] { return Bare(15); },
         "state 2/122 alert 0 vision 1\n"
         "goto (200,100) f68\n"
         "step 23 #1 a3/0 n0 f1/0 (200,100) v0 c-1 s:- r:- t:-\n"
         "events 15\n",
         [way](Gunman* npc) { Patrol(npc, way, 1); }},
        {"got up without a way: the post", 1, 6, [] { return Bare(15); },
         "state 2/128 alert 0 vision 0\n"
         "timer 42\n"
         "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
         "events 15 4\n"},
        {"got up elsewhere: nothing", 1, 7, [] { return Bare(15); },
         "state 1/7 alert 0 vision 0\n"
         "events 15\n"},
        {"gives up", 1, 6, [] { return Bare(26); },
         "state 11/218 alert 2 vision 2\n"
         "timer 20\n"
         "events 26\n"},
        {"a posse member noticed", 1, 6, [&] { return fromMember(0); },
         "state 10/151 alert 2 vision 11\n"
         "timer 5\n"
         "phrase 21\n"
         "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:-\n"
         "events 0 0 1\n"},
    });
}

// Event 30 is handed over bare, with no element as its source, so the animal has to be found
// through gPosseItems. Both states must end in 3/71.
TEST_F(RoutineTest, TheAnimalIsWatchedFromStatesOneAndTwo)
{
    auto* animal = Stand<PosseStandIn>(160, 100, nullptr);
    for (int32_t state : {1, 2}) {
        Gunman* npc = Guard(100, 100);
        // A new villain's behaviour forgets the posse's items: the animal is named after it.
        AI::gPosseItems[AI::PosseItemFenwusAnimal] = animal;
        // Each state is paired with a behaviour of its own: 6 for the alerted state 1, 128 (at the
        // post) for the routine.
        React(npc, state, state == 1 ? 6 : 128, Bare(30));
        EXPECT_EQ(npc->state, 3) << state;
        EXPECT_EQ(npc->behaviourCode, 71) << state;
    }
    // The array is global and outlives the test; without this the next test would find a pointer
    // to this test's animal. The checks above are EXPECTs, which don't leave the function, so this
    // line is reached even if they fail.
    AI::gPosseItems[AI::PosseItemFenwusAnimal] = nullptr;
}

// ---------------------------------------------------------------------------------------------
// State 2: the routine's reactions.

TEST_F(RoutineTest, RoutineAsATable)
{
    PosseStandIn* member = Member(300, 100);
    const auto fromMember = [member](int32_t code) {
        return MWAIEvent::FromElement(code, MWAIEvent::kSourceElement, member);
    };
    // Shows what the resting (129) and in-building (130) behaviours let through. Both react to a
    // noise of 60 with 3/19, but only the resting villain speaks phrase 47. In the building the
    // type of stimulus decides, not its strength: type 0 at 60 is answered, type 10 at 60 is not.
    // The last rows pin events that must leave the routine alone, and event 26, which ends it.
    RunRows({
        {"resting: a noise gets the NPC up first", 2, 129, [&] { return Stimulus(0, 60); },
         "state 3/19 alert 1 vision 2\n"
         "timer 10\n"
         "phrase 47\n"
         "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:-\n"
         "events 3\n"},
        {"resting: noticed", 2, 129, [&] { return fromMember(0); },
         "state 10/151 alert 2 vision 11\n"
         "timer 5\n"
         "phrase 21\n"
         "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:-\n"
         "events 0 0 1\n"},
        {"resting: its timer keeps the rest", 2, 129, [] { return Bare(8); },
         "state 2/129 alert 0 vision 0\n"
         "timer 51\n"
         "events 8\n"},
        {"in the building: a noise", 2, 130, [&] { return Stimulus(0, 60); },
         "state 3/19 alert 1 vision 2\n"
         "timer 10\n"
         "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:-\n"
         "events 3\n"},
        {"in the building: a sight is not taken", 2, 130, [&] { return Stimulus(10, 60); },
         "state 2/130 alert 0 vision 0\n"
         "events 3\n"},
        {"forgotten: nothing", 2, 128, [&] { return fromMember(2); },
         "state 2/128 alert 0 vision 0\n"
         "events 2\n"},
        {"walk failed: nothing", 2, 122, [] { return Bare(5); },
         "state 2/122 alert 0 vision 0\n"
         "events 5\n"},
        {"alarm nearby: nothing", 2, 128, [] { return Bare(22); },
         "state 2/128 alert 0 vision 0\n"
         "events 22\n"},
        {"gives up on the routine", 2, 128, [] { return Bare(26); },
         "state 11/218 alert 2 vision 2\n"
         "timer 20\n"
         "events 26\n"},
    });
}

TEST_F(RoutineTest, EventTwentyEightReleasesOnlyAtTheWaypointWaitedFor)
{
    // One branch with one choice of weight 100, which takes in every draw from 1 to 100, so the
    // stream doesn't depend on the random generator.
    const std::vector<uint8_t> stream = BranchTable({{0, {{100, {7, 30, 0}}}}});
    const uint16_t way = AddWay({{100, 100}, {200, 100}}, {stream});
    for (uint16_t told : {uint16_t{3}, uint16_t{4}}) {
        SCOPED_TRACE(told);
        Gunman* npc = Guard(100, 100);
        Patrol(npc, way, 0);
        // The villain waits for waypoint 3. Told 3 it leaves 150 and goes on with its commands in
        // 133; told 4 it stays in 150 without a new timer.
        npc->synchWaypoint = 3;
        // Stopped at the synchronising command: the rest of the stream waits.
        const uint8_t rest[] = {7, 30, 0};
        npc->commandCursor = rest;
        // Must match the bytes in rest. With commands still left, the release leads to 133; with
        // none left the villain walks on in 122, as the comrades' test further down shows.
        npc->commandsLeft = 3;
        MWAIEvent event = Bare(28);
        // The waypoint's number travels in value, so the source kind has to say that the event
        // carries a value and not an element.
        event.sourceKind = MWAIEvent::kSourceValue;
        event.value = told;
        const std::string log = React(npc, 2, 150, event);
        EXPECT_EQ(log, told == 3 ? "state 2/133 alert 0 vision 0\n"
                                   "events 28\n"
                                 : "state 2/150 alert 0 vision 0\n"
                                   "events 28\n")
            << log;
    }
}

// ---------------------------------------------------------------------------------------------
// The ends of steps and timers in the routine.

TEST_F(RoutineTest, RoutineStepEndsAndTimersAsATable)
{
    // The rows using onWay stand at waypoint 1, so going on along the way means (300,100). After
    // the break in 137 the villain is sent to (120,100) instead, in behaviour 125.
    const uint16_t way = AddWay({{120, 100}, {200, 100}, {300, 100}});
    // Shared by all rows of this table, unlike the villain under test. Each setup that uses it
    // sets its state again, while the events it was handed add up over the whole table and are
    // counted at the end.
    Gunman* partner = Guard(140, 100);
    MWElementActorHorse* horse = Stand<MWElementActorHorse>(130, 110);
    level->names[horse] = "horse";
    horse->saddleElement = gun;
    horse->sprite->direction = 3;
    const auto onWay = [way](Gunman* npc) { Patrol(npc, way, 1); };
    // Builds a setup that puts the partner in state 4 with the given behaviour and links it
    // through threeElements[2]. Behaviour 140 decides by the partner's behaviour: 63 means wait
    // another 10, 64 moves on to 141, and 65 gives up and returns to the routine.
    const auto withPartner = [partner](int32_t behaviour) {
        return [partner, behaviour](Gunman* npc) {
            partner->state = 4;
            partner->behaviourCode = behaviour;
            npc->threeElements[2] = partner;
            npc->pointOfInterest.x = 400;
            npc->pointOfInterest.y = 300;
        };
    };
    // Rows 147 and 148 also run without this link, and then fall back to the routine.
    const auto withHorse = [horse](Gunman* npc) { npc->usedHorse = horse; };
    // Event 6 is the end of a step, 8 the timer. A second number in the events line is raised by
    // the villain while it handles the first. In 127 both 6 and 8 raise a 4, which is handled as
    // an arrival and moves the way from waypoint 1 to 2. In 144 the second 6 is answered by the
    // next behaviour, so the row ends just as the one for 145 does: 146 with timer 30.
    RunRows({
        {"127 step end: on along the way", 2, 127, [] { return Bare(6); },
         "state 2/127 alert 0 vision 0\n"
         "goto (300,100) f64\n"
         "step 23 #1 a3/0 n0 f0/0 (300,100) v0 c-1 s:- r:- t:-\n"
         "events 6 4\n",
         onWay},
        {"137 break over, a post", 2, 137, [] { return Bare(6); },
         "state 2/128 alert 0 vision 1\n"
         "timer 42\n"
         "events 6\n",
         [](Gunman* npc) { npc->bloodAlcohol = 95; }},
        {"137 break over, a way", 2, 137, [] { return Bare(6); },
         "state 2/125 alert 0 vision 1\n"
         "goto (120,100) f64\n"
         "step 23 #1 a3/0 n0 f0/0 (120,100) v0 c-1 s:- r:- t:-\n"
         "events 6\n",
         onWay},
        {"143 ridden back", 2, 143, [] { return Bare(6); },
         "state 2/128 alert 0 vision 0\n"
         "timer 42\n"
         "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
         "events 6 4\n",
         withHorse},
        {"144 dismount", 2, 144, [] { return Bare(6); },
         "state 2/146 alert 0 vision 7\n"
         "timer 30\n"
         "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c7 s:- r:- t:-\n"
         "events 6 6\n",
         withHorse},
        {"145 off the horse", 2, 145, [] { return Bare(6); },
         "state 2/146 alert 0 vision 7\n"
         "timer 30\n"
         "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c7 s:- r:- t:-\n"
         "events 6\n",
         withHorse},
        {"147 not riding", 2, 147, [] { return Bare(6); },
         "state 2/128 alert 0 vision 0\n"
         "timer 42\n"
         "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
         "events 6 4\n"},
        {"other: nothing", 2, 128, [] { return Bare(6); },
         "state 2/128 alert 0 vision 0\n"
         "events 6\n"},
        {"127 timer: on along the way", 2, 127, [] { return Bare(8); },
         "state 2/127 alert 0 vision 0\n"
         "goto (300,100) f64\n"
         "step 23 #1 a3/0 n0 f0/0 (300,100) v0 c-1 s:- r:- t:-\n"
         "events 8 4\n",
         onWay},
        {"128 timer", 2, 128, [] { return Bare(8); },
         "state 2/128 alert 0 vision 0\n"
         "timer 51\n"
         "events 8\n"},
        {"138 drunk idle over", 2, 138, [] { return Bare(8); },
         "state 2/128 alert 0 vision 1\n"
         "timer 42\n"
         "events 8\n"},
        {"140 partner busy", 2, 140, [] { return Bare(8); },
         "state 2/140 alert 0 vision 0\n"
         "timer 10\n"
         "events 8\n",
         withPartner(63)},
        {"140 partner listens", 2, 140, [] { return Bare(8); },
         "state 2/141 alert 0 vision 0\n"
         "timer 15\n"
         "events 8\n",
         withPartner(64)},
        {"140 partner gone on", 2, 140, [] { return Bare(8); },
         "state 2/128 alert 0 vision 0\n"
         "timer 42\n"
         "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
         "events 8 4\n",
         withPartner(65)},
        {"141 points over there", 2, 141, [] { return Bare(8); },
         "state 2/142 alert 0 vision 0\n"
         "timer 30\n"
         "phrase 55\n"
         "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c15 s:- r:- t:-\n"
         "step 156 #2 a185/0 n0 f0/0 (0,0) v0 c15 s:- r:- t:-\n"
         "events 8\n"},
        {"142 back to the routine", 2, 142, [] { return Bare(8); },
         "state 2/128 alert 0 vision 0\n"
         "timer 42\n"
         "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
         "events 8 4\n"},
        // The restored 3/26 answers the posted 5 as its own failed walk: 4/97 comes only from it.
        {"146 vigilant: back to what it did", 2, 146, [] { return Bare(8); },
         "state 4/97 alert 0 vision 0\n"
         "timer 10\n"
         "events 8 5\n",
         [](Gunman* npc) {
             npc->attributes[2] = 51;
             npc->interruptedContext.state = 3;
             npc->interruptedContext.behaviourCode = 26;
         }},
        {"148 to the horse", 2, 148, [] { return Bare(8); },
         "state 2/147 alert 0 vision 8\n"
         "goto (130,110) f0\n"
         "step 23 #1 a3/0 n0 f0/0 (130,110) v0 c-1 s:- r:- t:-\n"
         "events 8\n",
         withHorse},
        {"148 no horse", 2, 148, [] { return Bare(8); },
         "state 2/128 alert 0 vision 0\n"
         "timer 42\n"
         "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
         "events 8 4\n"},
        {"150 comrade still on the routine", 2, 150, [] { return Bare(8); },
         "state 2/150 alert 0 vision 0\n"
         "timer 20\n"
         "events 8\n",
         [partner](Gunman* npc) {
             // A comrade in state 2 still counts as being on its routine, so the wait in 150 is
             // renewed with timer 20.
             partner->state = 2;
             partner->behaviourCode = 122;
             npc->threeElements[2] = partner;
         }},
        {"150 comrade left the routine", 2, 150, [] { return Bare(8); },
         "state 2/128 alert 0 vision 0\n"
         "timer 42\n"
         "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
         "events 8 4\n",
         [partner](Gunman* npc) {
             // State 3 is outside the routine, and that ends the wait; no behaviour is set, as the
             // row depends on the state.
             partner->state = 3;
             npc->threeElements[2] = partner;
         }},
    });
    // Told the place once (its own reaction then moves it on).
    ASSERT_FALSE(partner->handed.empty());
    // The assertion before this keeps front() from being called on an empty list.
    EXPECT_EQ(partner->handed.front(), 44);
    // Counted over all rows, since the partner is shared: the rows where it is busy or has gone on
    // must not hand it a 44 as well.
    EXPECT_EQ(std::count(partner->handed.begin(), partner->handed.end(), 44), 1);
}

TEST_F(RoutineTest, ABreakRaisesTheLevelByAFifthOfTheProfileByteUpTo100)
{
    Gunman* npc = Guard(100, 100);
    // Starts one below the limit, so a raise of more than 1 would pass 100 if it were not capped.
    // The lower bound makes sure that the cap doesn't bring the level down.
    npc->bloodAlcohol = 99;
    React(npc, 2, 137, Bare(6));
    EXPECT_LE(npc->bloodAlcohol, 100);
    EXPECT_GE(npc->bloodAlcohol, 99);
}

// ---------------------------------------------------------------------------------------------
// The step machine.

TEST_F(RoutineTest, TheStepMachineAsATable)
{
    const std::vector<uint8_t> look = BranchTable({{0, {{100, {7, 30, 0}}}}});
    const uint16_t plain = AddWay({{120, 100}, {200, 100}, {300, 100}});
    // The tables go by waypoint: the first has none, the second has the look stream. Rows placed
    // at index 1 therefore find commands, and the same index on the plain way finds none.
    const uint16_t commands = AddWay({{120, 100}, {200, 100}, {300, 100}}, {{}, look});
    const uint16_t single = AddWay({{120, 100}});
    // A way without waypoints: the arrival can't pick a next one and must end in the routine at
    // the post.
    const uint16_t empty = AddWay({});
    // Builds a setup that puts the villain on the way at the waypoint it is just reaching, counted
    // from 0.
    const auto on = [](uint16_t way, uint8_t at) {
        return [way, at](Gunman* npc) { Patrol(npc, way, at); };
    };
    // Event 4, the end of a walk, in each behaviour that walks. In 123 the post's own fields pick
    // the result: inBuildingStart gives 130, combatPointStart gives 129, and postFlag leaves out
    // the turning step 29. In 125 a waypoint with commands gets two steps first, while a plain one
    // raises another 4 and goes straight on to (300,100). In 147 without a horse the villain
    // raises a failed walk (5) and ends in 0/0.
    RunRows({
        {"122 no stream: next waypoint", 2, 122, [] { return Bare(4); },
         "state 2/122 alert 0 vision 0\n"
         "goto (300,100) f68\n"
         "step 23 #1 a3/0 n0 f1/0 (300,100) v0 c-1 s:- r:- t:-\n"
         "events 4\n",
         on(plain, 1)},
        {"127 no stream: next waypoint", 2, 127, [] { return Bare(4); },
         "state 2/127 alert 0 vision 0\n"
         "goto (300,100) f64\n"
         "step 23 #1 a3/0 n0 f0/0 (300,100) v0 c-1 s:- r:- t:-\n"
         "events 4\n",
         on(plain, 1)},
        {"122 a drunk skips near ones", 2, 122, [] { return Bare(4); },
         "state 2/122 alert 0 vision 0\n"
         "goto (200,100) f0\n"
         "step 23 #1 a3/0 n0 f0/0 (200,100) v0 c-1 s:- r:- t:-\n"
         "events 4\n",
         [plain](Gunman* npc) {
             // At waypoint 0 with a level of 30, the walk to (200,100) is logged with f0, where
             // the other rows of 122 that walk on have f68.
             Patrol(npc, plain, 0);
             npc->bloodAlcohol = 30;
         }},
        {"122 a stream: its commands", 2, 122, [] { return Bare(4); },
         "state 2/133 alert 0 vision 0\n"
         "events 4\n",
         on(commands, 1)},
        {"122 a way of one waypoint: a post", 2, 122, [] { return Bare(4); },
         "state 2/128 alert 0 vision 0\n"
         "timer 51\n"
         "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
         "events 4 4\n",
         on(single, 0)},
        {"122 a way of none: the routine", 2, 122, [] { return Bare(4); },
         "state 2/128 alert 0 vision 0\n"
         "timer 42\n"
         "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
         "events 4 4\n",
         on(empty, 0)},
        {"123 at the post", 2, 123, [] { return Bare(4); },
         "state 2/128 alert 0 vision 0\n"
         "timer 42\n"
         "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
         "events 4\n"},
        {"123 in the building", 2, 123, [] { return Bare(4); },
         "state 2/130 alert 0 vision 0\n"
         "events 4\n",
         [](Gunman* npc) { npc->inBuildingStart = 1; }},
        {"123 resting", 2, 123, [] { return Bare(4); },
         "state 2/129 alert 0 vision 0\n"
         "timer 42\n"
         "step 149 #1 a185/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:-\n"
         "events 4\n",
         [](Gunman* npc) {
             // Makes the arrival end in the rest, 129 with step 149, instead of the plain stand in
             // 128.
             npc->combatPointStart = 1;
             npc->postFacing.SetDirection16(4, 0.5735764f);
         }},
        {"123 keeps its facing", 2, 123, [] { return Bare(4); },
         "state 2/128 alert 0 vision 0\n"
         "timer 42\n"
         "events 4\n",
         [](Gunman* npc) { npc->postFlag = 1; }},
        {"125 back at a waypoint with commands", 2, 125, [] { return Bare(4); },
         "state 2/127 alert 0 vision 0\n"
         "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:-\n"
         "step 164 #2 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
         "events 4\n",
         on(commands, 1)},
        {"125 back at a plain waypoint", 2, 125, [] { return Bare(4); },
         "state 2/127 alert 0 vision 0\n"
         "goto (300,100) f64\n"
         "step 23 #1 a3/0 n0 f0/0 (300,100) v0 c-1 s:- r:- t:-\n"
         "events 4 4\n",
         on(plain, 1)},
        {"125 a way of one waypoint", 2, 125, [] { return Bare(4); },
         "state 2/128 alert 0 vision 0\n"
         "timer 42\n"
         "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
         "events 4 4 4\n",
         on(single, 0)},
        {"143 ride back", 2, 143, [] { return Bare(4); },
         "state 2/143 alert 0 vision 0\n"
         "step 52 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
         "events 4\n",
         [](Gunman* npc) { npc->returnDirection = 666; }},
        {"147 no horse near", 2, 147, [] { return Bare(4); },
         "state 0/0 alert 0 vision 0\n"
         "events 4 5\n"},
        {"133 not on a walk's end", 2, 133, [] { return Bare(4); },
         "state 2/133 alert 0 vision 0\n"
         "events 4\n"},
    });
}

// ---------------------------------------------------------------------------------------------
// Branch tables.

TEST_F(RoutineTest, BranchTablesChooseByDirectionAndWeight)
{
    // One table for the first waypoint, the draw that the choice will get, and the log it must
    // give.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t draw;
        const char* expected;
    };
    // The choice that must not be taken. If it were, the villain would end in 133, as the row "122
    // a stream: its commands" shows for the same bytes.
    const std::vector<uint8_t> wait = {7, 30, 0};
    // The choice that should be taken: its rows have step 29 in front of the walk and vision 1, so
    // they can't be confused with simply walking on.
    const std::vector<uint8_t> turn = {10, 4, 0};
    std::vector<uint8_t> cut = BranchTable({{0, {{100, wait}}}});
    // Takes away the last two bytes, so the table ends in the middle of its only stream. The
    // reader must notice this before it runs a command, walk on as if there were no table, and
    // report it.
    cut.resize(cut.size() - 2);
    // The weights add up: with 30 and 30 the draws 1 to 30 take the first choice, 31 to 60 the
    // second, and 61 to 100 none. Draws 60 and 61 test that edge. In the direction cases the draw
    // of 1 would fall within a weight of 100, so only the branch's condition can keep its stream
    // from running: 2 fails for this villain, 1 holds.
    const Case cases[] = {
        {"30 + 30, draw 60: the second", BranchTable({{0, {{30, wait}, {30, turn}}}}), 60,
         "state 2/122 alert 0 vision 1\n"
         "goto (200,100) f64\n"
         "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:-\n"
         "step 23 #1 a3/0 n0 f0/0 (200,100) v0 c-1 s:- r:- t:-\n"
         "events 4\n"},
        {"30 + 30, draw 61: none, walks on", BranchTable({{0, {{30, wait}, {30, turn}}}}), 61,
         "state 2/122 alert 0 vision 0\n"
         "goto (200,100) f68\n"
         "step 23 #1 a3/0 n0 f1/0 (200,100) v0 c-1 s:- r:- t:-\n"
         "events 4\n"},
        {"one failing branch: walks on", BranchTable({{2, {{100, wait}}}}), 1,
         "state 2/122 alert 0 vision 0\n"
         "goto (200,100) f68\n"
         "step 23 #1 a3/0 n0 f1/0 (200,100) v0 c-1 s:- r:- t:-\n"
         "events 4\n"},
        {"two branches: the second holds", BranchTable({{2, {{100, wait}}}, {1, {{100, turn}}}}), 1,
         "state 2/122 alert 0 vision 1\n"
         "goto (200,100) f64\n"
         "step 29 #1 a185/0 n0 f0/0 (0,0) v0 c4 s:- r:- t:-\n"
         "step 23 #1 a3/0 n0 f0/0 (200,100) v0 c-1 s:- r:- t:-\n"
         "events 4\n"},
        {"past the bytes: walks on, reported", cut, 1,
         "state 2/122 alert 0 vision 0\n"
         "goto (200,100) f68\n"
         "step 23 #1 a3/0 n0 f1/0 (200,100) v0 c-1 s:- r:- t:-\n"
         "events 4\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The waypoint with the table is the villain's own place, and walking on means (200,100)
        // in each case.
        const uint16_t way = AddWay({{100, 100}, {200, 100}, {300, 100}}, {c.bytes});
        Gunman* npc = Guard(100, 100);
        Patrol(npc, way, 0);
        // Has to stay the last step before React: a draw made between this and the table's choice
        // would use up the number.
        NextDrawIs(c.draw);
        const std::string log = React(npc, 2, 122, Bare(4));
        EXPECT_EQ(log, c.expected) << "{\"" << c.name << "\"}\n" << log;
    }
    // Counted over all cases, so the cut table reports once, while a failing branch or a draw
    // beyond the weights walks on without a report.
    EXPECT_EQ(reports.Count("Waypoint command table runs past its"), 1);
}

TEST_F(RoutineTest, AScriptWaypointIsReachedNotRead)
{
    // The first waypoint gets a table so that there is something to leave unread; the bytes are
    // never run in this test.
    const uint16_t way = AddWay({{100, 100}, {200, 100}}, {{1, 2, 3}});
    (*guide->ways[way])[0]->hasScript = 1;
    Gunman* npc = Guard(100, 100);
    Patrol(npc, way, 0);
    const std::string log = React(npc, 2, 122, Bare(4));
    // Without level scripts nothing raises the arrival: the NPC stays, its table unread.
    EXPECT_EQ(log, "state 2/122 alert 0 vision 0\n"
                   "events 4\n")
        << log;
    // The null cursor shows that the table was not even opened, which the log alone would not
    // prove.
    EXPECT_EQ(npc->commandCursor, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Synchronised comrades.

TEST_F(RoutineTest, ComradesWaitingForTheWaypointAreReleasedAndTheOthersDropped)
{
    // The table of the waypoint where the released comrade stands. No command cursor is set on
    // that comrade, so it has nothing left to run and must not start this table again.
    const std::vector<uint8_t> resume = BranchTable({{0, {{100, {7, 5, 0}}}}});
    const uint16_t mine = AddWay({{100, 100}, {200, 100}, {300, 100}});
    const uint16_t theirs = AddWay({{400, 300}, {500, 300}}, {resume});
    Gunman* npc = Guard(100, 100);
    // The villain arrives at its waypoint 1, and that is the number its waiting comrades are told.
    Patrol(npc, mine, 1);
    Gunman* waiting = Guard(400, 300);
    Patrol(waiting, theirs, 0);
    waiting->state = 2;
    waiting->behaviourCode = 150;
    waiting->synchWaypoint = 1;
    waiting->threeElements[2] = npc;
    Gunman* early = Guard(420, 300);
    early->state = 2;
    early->behaviourCode = 150;
    // Waits for waypoint 2, so it is told about 1 as well but stays in 150 and on the list.
    early->synchWaypoint = 2;
    Gunman* dropped = Guard(440, 300);
    // Not in 150, so it no longer waits; it must leave the list without being handed an event.
    dropped->behaviourCode = 128;
    // The order matters: two entries that have to go stand next to each other. A loop that steps
    // on after removing the first would skip the second and leave two comrades on the list instead
    // of one.
    npc->waitingComrades.AddTail(waiting);
    npc->waitingComrades.AddTail(dropped);
    npc->waitingComrades.AddTail(early);
    // Marked after the setup, so the events expected below are those that follow from the
    // villain's arrival.
    Mark(waiting);
    Mark(dropped);
    Mark(early);
    React(npc, 2, 122, Bare(4));
    EXPECT_EQ(waiting->handed, (std::vector<int32_t>{28}));
    // Released at its synchronising waypoint, whose commands are done: it walks on.
    EXPECT_EQ(waiting->behaviourCode, 122);
    EXPECT_TRUE(dropped->handed.empty());
    EXPECT_EQ(early->handed, (std::vector<int32_t>{28}));
    EXPECT_EQ(early->behaviourCode, 150);
    // An assertion, not an expectation, because the next line reads the first entry and needs it
    // to be there.
    ASSERT_EQ(npc->waitingComrades.GetCount(), 1);
    EXPECT_EQ(*npc->waitingComrades.GetAt(0), early);
}

// ---------------------------------------------------------------------------------------------
// Knocked down by order 204.

TEST_F(RoutineTest, AKnockedDownVillainGetsUpAtOnceOrAfterItsStun)
{
    // Both passes must end in the same log, the one the first table expects for event 15 in 0/2:
    // dazed in 0/4 with timer 20 and step 65. Only the moment differs, at once without a stun or
    // when the stun is cleared.
    for (const bool stunned : {false, true}) {
        SCOPED_TRACE(stunned ? "stunned" : "not stunned");
        Gunman* npc = Guard(100, 100);
        // Set before the fall, since OnKnockedDown decides at that moment whether the villain
        // stays down.
        if (stunned) npc->SetStunLevel(90, false);
        Mark(npc);
        npc->OnKnockedDown();
        std::string log = Joined(Effects(npc));
        if (stunned) {
            // Lying until the stun wears off, which posts the event 15 that gets it up.
            EXPECT_EQ(log, "state 0/2 alert 0 vision 0\n") << log;
            // A new mark, so the second log holds only what clearing the stun brings about and can
            // be checked against the same lines as the pass without a stun.
            Mark(npc);
            npc->SetStunLevel(0, false);
            log = Joined(Effects(npc));
        }
        EXPECT_EQ(log, "state 0/4 alert 0 vision 7\n"
                       "timer 20\n"
                       "step 65 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"
                       "events 15\n")
            << log;
        Mark(npc);
        // Handed over directly and not through React, which would force the state: the timer has
        // to be answered from the 0/4 that the villain reached by itself. The result is that of
        // the first table's row "dazed: the timer".
        npc->HandleEvent(Bare(8));
        log = Joined(Effects(npc));
        EXPECT_EQ(log, "state 4/79 alert 0 vision 2\n"
                       "timer 60\n"
                       "events 8\n")
            << log;
    }
}
