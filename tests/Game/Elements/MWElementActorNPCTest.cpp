// The NPC actor: its tick and the behaviour it drives (periodic phases, idle resumes, timers,
// the delayed noise stun, the pause bit, prisoner checks, noise decay), blows, stun and death,
// and its level record with the script binding and the "ActionChange" event.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Common/GameSettings.h"
#include "Elements/MWElementActorNPCCivilian.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "LevelWriter/HunkFile.h"
#include "LevelWriter/NpcRecord.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWElementActorPC.h"
#include "ScriptAPI/CurrentScriptElement.h"
#include "ScriptAPI/VMCoreCustom.h"
#include "ScriptCompiler/ScriptTypes/SCBWriter.h"
#include "ScriptCompiler/VirtualMachineLIB/VCSimpleVirtualMachine.h"
#include "SpriteBuilder/SpriteFileWriter.h"
#include "View/MWShadowPolygon.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"
#include "support/ReportCollector.h"
#include "support/ScriptTestSupport.h"
#include "support/World/LevelBytesFile.h"

using namespace actortest;

namespace {

// An NPC that also records the phases of its periodic update.
// The posture of a passage or climb, one of the pauses.
constexpr int32_t kInPassage = 4;

// The override does not call the base, so the periodic work itself is left out and the tests see
// only when the tick calls it and with which phase.
class TickNPC : public RecordingNPC<> {
public:
    void PeriodicUpdate(uint8_t phase) override { phases.push_back(phase); }
    std::vector<uint8_t> phases;
};

// The codes handed to the NPC's HandleEvent, filtered or not.
std::vector<int32_t> Handed(const TickNPC& npc)
{
    // Copies only the codes, in the order of handling, so that a test can compare a whole sequence
    // at once.
    std::vector<int32_t> codes;
    for (const MWAIEvent& event : npc.handed) codes.push_back(event.code);
    return codes;
}

// A posse member.
class Member : public MWBrannock {
public:
};

class NPCTest : public ActorFixture {
protected:
    TickNPC* NewNPC() { return NewActor<TickNPC>(); }
    // An element of the world that is no actor.
    template <class T>
    T* NewThing()
    {
        // The element is entered in the engine's list by hand, as NewActor is for actors only. The
        // test must not delete it while it is in that list.
        auto* thing = new T;
        engine->elementList.push_back(thing);
        return thing;
    }
    // One tick of the NPC at that world tick.
    bool TickAt(MWElementActorNPC& npc, uint32_t tick)
    {
        // The clock is set before the update because timers, phases and decay read it. Tests may
        // skip ticks or use the same tick for several NPCs.
        engine->tickCounter = tick;
        return npc.Update();
    }
};

// ---------------------------------------------------------------------------------------------
// Construction

TEST_F(NPCTest, JoinsTheNpcListWithItsIndexAndTheEnginesDrawer)
{
    TickNPC* first = NewNPC();
    TickNPC* second = NewNPC();
    ASSERT_EQ(engine->npcList.size(), 2u);
    EXPECT_EQ(engine->npcList[1], second);
    EXPECT_EQ(first->GetIndex(), 0);
    EXPECT_EQ(second->GetIndex(), 1);
    EXPECT_TRUE(engine->HasNpcListChanged());
    EXPECT_EQ(second->shadowPolygon, engine->shadowPolygon.get());
    EXPECT_EQ(second->owner, second);
    EXPECT_EQ(second->vision.lookState, 2);
    EXPECT_EQ(second->reportedActionCode, 189);

    // Spinning cones from the start when the settings ask for them.
    GameSettings::Current().behaviourOption = 1;
    // The option is read while the NPC is constructed. It is a global setting, so it is put back
    // at once and affects neither the two NPCs above nor later tests.
    TickNPC* spinning = NewNPC();
    GameSettings::Current().behaviourOption = 0;
    EXPECT_EQ(spinning->vision.lookState, 3);

    // The first NPC to go empties the whole list: NPCs go only with their level.
    std::erase(engine->elementList, first);
    delete first;
    EXPECT_TRUE(engine->npcList.empty());
}

// ---------------------------------------------------------------------------------------------
// The tick

TEST_F(NPCTest, PeriodicUpdateRunsWhenTheTickMinusTheIndexIsAMultipleOf16)
{
    // Six NPCs have the indices 0 to 5. At tick 37 only index 5 is due, as 37 - 5 = 32; at tick 48
    // only index 0, as 48 - 5 = 43 is no multiple of 16. The phase passed on is that difference
    // itself, not its remainder.
    std::vector<TickNPC*> npcs;
    for (int i = 0; i < 6; ++i) npcs.push_back(NewNPC());
    for (uint32_t tick : {37u, 48u})
        for (TickNPC* npc : {npcs[0], npcs[5]}) EXPECT_TRUE(TickAt(*npc, tick));
    EXPECT_EQ(npcs[0]->phases, std::vector<uint8_t>{48});
    EXPECT_EQ(npcs[5]->phases, std::vector<uint8_t>{32});

    // Never for the dead.
    npcs[0]->SetPosture(MWPositionInterface::kPostureDead);
    // Tick 64 would be due for index 0, so only the dead posture can have stopped the update.
    TickAt(*npcs[0], 64);
    EXPECT_EQ(npcs[0]->phases.size(), 1u);
}

TEST_F(NPCTest, AnNPCLeftInAPassageWithoutAnOrderResumesItsRoutineOnTheTwentySixthTick)
{
    TickNPC* npc = NewNPC();
    npc->SetPosture(kInPassage);
    uint32_t tick = 100;
    // The first 25 idle ticks only count. The 26th resumes the routine and sets the counter back
    // to 0, so the next resume needs 26 more.
    for (int i = 0; i < 25; ++i) TickAt(*npc, tick++);
    EXPECT_EQ(npc->routineResumes, 0u);
    TickAt(*npc, tick++);
    EXPECT_EQ(npc->routineResumes, 1u);
    EXPECT_EQ(npc->idleCounter, 0);

    // A tick that is not idle starts the count again.
    for (int i = 0; i < 20; ++i) TickAt(*npc, tick++);
    npc->SetPosture(MWPositionInterface::kPostureStanding);
    TickAt(*npc, tick++);
    EXPECT_EQ(npc->idleCounter, 0);
    npc->SetPosture(kInPassage);
    for (int i = 0; i < 25; ++i) TickAt(*npc, tick++);
    EXPECT_EQ(npc->routineResumes, 1u);
    TickAt(*npc, tick++);
    EXPECT_EQ(npc->routineResumes, 2u);
}

TEST_F(NPCTest, WhileLockedNoTimerRunsOutAndEveryDeadlineMovesWithTheClock)
{
    TickNPC* npc = NewNPC();
    engine->tickCounter = 100;
    // The first timer is the reaction timer, the second, with true, the waypoint wait. Both are
    // due at 100 + 3 = 103, like the glance set by hand, so all three would run out within the
    // loop if the lock did not hold them.
    npc->StartAITimer(3, false);
    npc->StartAITimer(3, true);
    npc->glanceTimerOn = 1;
    npc->glanceDeadline = 103;
    npc->state = 1;
    npc->locked = 1;
    // Each locked tick moves each deadline by one. The ten ticks 100 to 109 turn 103 into 113, so
    // the time left is still 3 when the lock opens.
    for (uint32_t tick = 100; tick < 110; ++tick) TickAt(*npc, tick);
    EXPECT_EQ(npc->reactionDeadline, 113u);
    EXPECT_EQ(npc->waypointWaitDeadline, 113u);
    EXPECT_EQ(npc->glanceDeadline, 113u);
    EXPECT_EQ(npc->reactionTimerOn, 1);
    EXPECT_TRUE(npc->handed.empty());

    npc->locked = 0;
    TickAt(*npc, 112);
    EXPECT_EQ(npc->reactionTimerOn, 1);
    EXPECT_EQ(npc->movementFailed, 0);
    TickAt(*npc, 113);
    EXPECT_EQ(npc->reactionTimerOn, 0);
    EXPECT_EQ(npc->waypointWaitTimerOn, 0);
    EXPECT_EQ(npc->glanceTimerOn, 0);
    // Of the three timers only the reaction timer raises an event, code 8; the glance and the
    // waypoint wait end without one.
    EXPECT_EQ(Handed(*npc), std::vector<int32_t>{8});
    // The waypoint wait ran out too: its stream found no way to walk.
    EXPECT_NE(npc->movementFailed, 0);
}

TEST_F(NPCTest, AReactionTimerDueOrMoreThanAMillionTicksAheadFires)
{
    struct Case {
        uint32_t delay;
        // The upper bound catches deadlines that cannot be meant: 1,000,000 ticks ahead still
        // waits, one more fires at once. A delay of 0 is due in the tick in which it was started.
        bool fires;
    } cases[] = {{0, true}, {1, false}, {1'000'000, false}, {1'000'001, true}, {2'000'000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        TickNPC* npc = NewNPC();
        // StartAITimer keeps the behaviour that was current at the start in timerBehaviour, so an
        // expiry can be matched to it even if the behaviour changes meanwhile.
        npc->behaviourCode = 77;
        engine->tickCounter = 10;
        npc->StartAITimer(c.delay, false);
        EXPECT_EQ(npc->timerBehaviour, 77);
        TickAt(*npc, 10);
        EXPECT_EQ(npc->reactionTimerOn, c.fires ? 0 : 1);
        EXPECT_EQ(Handed(*npc), c.fires ? std::vector<int32_t>{8} : std::vector<int32_t>{});
    }
}

TEST_F(NPCTest, AWaypointWaitGoesOnWithTheCommandsInState1OrAtAWaypoint)
{
    struct Case {
        int32_t state;
        int32_t behaviour;
        // Tells whether the commands go on after the wait. State 1 is enough by itself, and in
        // state 2 it depends on the behaviour: 133 goes on, 122 does not. The timer itself ends in
        // all three rows.
        bool runs;
    } cases[] = {{1, 0, true}, {2, 133, true}, {2, 122, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        TickNPC* npc = NewNPC();
        npc->state = c.state;
        npc->behaviourCode = c.behaviour;
        engine->tickCounter = 50;
        npc->StartAITimer(2, true);
        // Stops the other timer: with false it is the reaction timer that ends, and the waypoint
        // wait must still be on at tick 51 and run out at 50 + 2 = 52.
        npc->StopAITimer(false);
        TickAt(*npc, 51);
        EXPECT_EQ(npc->waypointWaitTimerOn, 1);
        TickAt(*npc, 52);
        EXPECT_EQ(npc->waypointWaitTimerOn, 0);
        // The NPC has no way: a stream that runs finds nothing to walk and fails the movement.
        EXPECT_EQ(npc->movementFailed != 0, c.runs);
    }
}

TEST_F(NPCTest, ADueGlanceRestoresTheSavedVisionAndADueDistractionIsRenewed)
{
    TickNPC* npc = NewNPC();
    // The glance restores the whole saved vision, so the look state and the half-angle both come
    // back. The distraction, due one tick later, puts back only savedLookState and so replaces the
    // 6 by 3.
    npc->savedVision.lookState = 6;
    npc->savedVision.halfAngle = 0.25f;
    npc->glanceTimerOn = 1;
    npc->glanceDeadline = 20;
    npc->distractionTimerOn = 1;
    npc->distractionDeadline = 21;
    npc->savedLookState = 3;
    TickAt(*npc, 20);
    EXPECT_EQ(npc->vision.lookState, 6);
    EXPECT_EQ(npc->vision.halfAngle, 0.25f);
    // The NPC is no longer diverted: the distraction ends and the look state it put aside
    // comes back.
    TickAt(*npc, 21);
    EXPECT_EQ(npc->distractionTimerOn, 0);
    EXPECT_EQ(npc->vision.lookState, 3);
}

TEST_F(NPCTest, ADelayedNoiseStunsThroughAStepOrAddsToTheStunLevel)
{
    struct Case {
        int16_t strength;
        bool stuns;
    } cases[] = {{80, true}, {20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strength);
        TickNPC* npc = NewNPC();
        // The countdown drops by one each tick and the noise strikes on reaching 0: tick 33 leaves
        // 1 and has no effect, tick 34 applies the strength.
        npc->noiseCountdown = 2;
        npc->noiseStrength = c.strength;
        // The manager keeps the sequences of the rows before, so the number is taken anew for each
        // row and compared as a difference.
        const size_t sequences = Manager().sequences.size();
        // Ticks at which no stun wears off.
        TickAt(*npc, 33);
        EXPECT_EQ(npc->noiseCountdown, 1);
        EXPECT_EQ(npc->stunLevel, 0);
        TickAt(*npc, 34);
        EXPECT_EQ(npc->noiseCountdown, 0);
        if (c.stuns) {
            ASSERT_EQ(Manager().sequences.size(), sequences + 1);
            const MWSequenceElement* step = Manager().sequences.back()->GetElementAt(0);
            ASSERT_NE(step, nullptr);
            EXPECT_EQ(step->stepIndex, 1);
            EXPECT_EQ(step->command, 60);
            EXPECT_EQ(step->actor, npc);
            // The strength travels in the step's count, so the stun is carried out through the
            // sequence with that value. The weak noise of 20 makes no step, goes straight into
            // stunLevel and raises no event.
            EXPECT_EQ(step->count, c.strength);
            EXPECT_EQ(step->actionCode, 185);
            EXPECT_EQ(Handed(*npc), std::vector<int32_t>{17});
        } else {
            EXPECT_EQ(Manager().sequences.size(), sequences);
            EXPECT_EQ(npc->stunLevel, 20);
            EXPECT_TRUE(npc->handed.empty());
        }
    }
}

TEST_F(NPCTest, PausesAreStandingStatesAndPassageMountAndWaitSteps)
{
    for (int32_t posture : {0, 3, 4, 8, 14}) {
        TickNPC* one = NewNPC();
        one->SetPosture(posture);
        // Of these postures only 4 and 8 are pauses; standing, being dead or any other value in
        // the list is none.
        EXPECT_EQ(one->IsInPauseState(), posture == 4 || posture == 8) << posture;
    }
    TickNPC* npc = NewNPC();
    for (int32_t command : {21, 22, 51, 52, 53, 54}) {
        S step;
        step.command = command;
        npc->currentStep = &step;
        EXPECT_EQ(npc->IsInPauseState(), command != 21 && command != 53) << command;
        // The step lives in this loop round only, so the NPC must let go of it before the round
        // ends.
        npc->currentStep = nullptr;
    }
}

TEST_F(NPCTest, ThePauseBitFollowsOnlyTheEdgesOfThePauseState)
{
    TickNPC* npc = NewNPC();
    npc->SetPosture(MWPositionInterface::kPostureLyingNoPathBox);
    TickAt(*npc, 1);
    // The tick compares the pause state with that of the tick before. Here the pause begins, so
    // the bit is set; at tick 2 nothing changes, and a bit cleared from outside is not set again.
    EXPECT_EQ(npc->distractionFlags, 0x02);
    // Cleared by someone else while the pause lasts: it stays clear.
    npc->distractionFlags = 0;
    TickAt(*npc, 2);
    EXPECT_EQ(npc->distractionFlags, 0);
    // Set by hand, so that the clearing at tick 3 can only come from the end of the pause.
    npc->distractionFlags = 0x02;
    npc->SetPosture(MWPositionInterface::kPostureStanding);
    TickAt(*npc, 3);
    EXPECT_EQ(npc->distractionFlags, 0);
    // While it is set the tick ends before the timers.
    npc->SetPosture(kInPassage);
    // A delay of 0 is due at once, so the timer would fire in tick 4 if the tick got as far as the
    // timers.
    npc->StartAITimer(0, false);
    TickAt(*npc, 4);
    EXPECT_EQ(npc->distractionFlags, 0x02);
    EXPECT_EQ(npc->reactionTimerOn, 1);
}

TEST_F(NPCTest, TheDistractedBitStaysOnlyWithADistractedAction)
{
    struct Case {
        int32_t action;
        uint8_t timer;
        uint8_t flags;
    } cases[] = {{207, 0, 1}, {208, 0, 1}, {105, 1, 1}, {105, 0, 0}, {3, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        TickNPC* npc = NewNPC();
        npc->actionCode = c.action;
        // Walking off after a distraction lasts while the NPC still turns.
        if (c.action == 208) npc->sprite->targetDirection = (npc->sprite->direction + 8) & 15;
        npc->distractionTimerOn = c.timer;
        // Far beyond tick 5, so that the timer cannot run out and clear the bit by another path.
        npc->distractionDeadline = 1000;
        npc->distractionFlags = 0x01;
        npc->attentionDiverted = 1;
        TickAt(*npc, 5);
        EXPECT_EQ(npc->distractionFlags, c.flags);
        EXPECT_EQ(npc->attentionDiverted, 0);
    }
}

TEST_F(NPCTest, QueuedEventsAreHandedOverInOrderUnlessTheBehaviourIsLocked)
{
    TickNPC* npc = NewNPC();
    // Lets the invented codes 11 to 13 through to HandleEvent, which the NPC's event filter could
    // otherwise hold back.
    npc->unfiltered = true;
    for (int32_t code : {11, 12, 13}) npc->eventQueue.AddTail(MWAIEvent::Bare(code));
    // The lock is taken from inside the handler, so the loop that empties the queue has to look at
    // the lock before each event and not just once at its start.
    npc->reaction = [npc](const MWAIEvent& event) {
        if (event.code == 12) npc->locked = 1;
    };
    TickAt(*npc, 1);
    // The lock taken while the second was handled keeps the third queued.
    EXPECT_EQ(Handed(*npc), (std::vector<int32_t>{11, 12}));
    EXPECT_EQ(npc->eventQueue.GetCount(), 1u);
    npc->locked = 0;
    // Both flags are good for one tick: they are set before the update and must be 0 after it.
    npc->attentionDiverted = 1;
    npc->charmedThisTick = 1;
    TickAt(*npc, 2);
    EXPECT_EQ(Handed(*npc), (std::vector<int32_t>{11, 12, 13}));
    EXPECT_EQ(npc->attentionDiverted, 0);
    EXPECT_EQ(npc->charmedThisTick, 0);
}

TEST_F(NPCTest, TheNoiseLevelDecays)
{
    // Up to 300 the level loses 10 a tick, at 301 it loses 50 and at 650 it loses 100. It stops at
    // 0, so 5 does not wrap below it. The level 40000, above the signed 16-bit maximum of 32767,
    // ends at 0.
    const std::pair<uint16_t, uint16_t> cases[] = {{0, 0},     {5, 0},     {300, 290},
                                                   {301, 251}, {650, 550}, {40000, 0}};
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(before);
        TickNPC* npc = NewNPC();
        npc->noiseLevel = before;
        TickAt(*npc, 1);
        EXPECT_EQ(npc->noiseLevel, after);
    }
}

TEST_F(NPCTest, TheHeardNoiseDecaysOnceForEveryTickMissed)
{
    TickNPC* npc = NewNPC();
    npc->heardNoiseLevel = 320;
    npc->heardNoiseTick = 10;
    npc->noiseLevel = 5;
    engine->tickCounter = 10;
    // The deafness is the sum of the heard noise and the NPC's own noise level, 320 + 5. No tick
    // has passed since heardNoiseTick, so nothing has decayed yet.
    EXPECT_EQ(npc->GetDeafness(), 325);
    // 320 - 50, then 270 - 10; the level stops at 0.
    engine->tickCounter = 12;
    // The decay is made up when the value is asked for, one step for each tick missed: 320 - 50 -
    // 10 = 260, plus the 5. The noise level keeps its 5 because no update of the NPC runs here.
    EXPECT_EQ(npc->GetDeafness(), 265);
    // The tick is moved up with the level, or the next query would take off the same two ticks
    // again.
    EXPECT_EQ(npc->heardNoiseTick, 12u);
    engine->tickCounter = 100;
    // 88 more ticks at 10 each would take 880 from the remaining 260, so the heard part ends at 0
    // and only the noise level is left.
    EXPECT_EQ(npc->GetDeafness(), 5);
    EXPECT_EQ(npc->heardNoiseLevel, 0);
}

TEST_F(NPCTest, APrisonerIsToldWhenItsWaitEndsOrItsGuardLooksAway)
{
    TickNPC* guard = NewNPC();
    // Direction 4 looks along +x. A guard at x 50 therefore has the prisoner ahead of him, and at
    // x 150 behind him.
    guard->sprite->direction = 4;
    guard->actionCode = 0;
    auto* pot = NewThing<MWElementObject>();
    struct Case {
        const char* name;
        uint8_t waiting;
        int32_t linkedAction;
        MWElement* attacker;
        float attackerX;
        // While waitForAction is set, only the linked actor's action counts: event 19 comes once
        // it is no longer 27. Without the wait the attacker decides, and only an attacker who is
        // human; the pot at the same place raises nothing.
        size_t events;
    } cases[] = {
        {"awaited actor still in 27", 1, 27, nullptr, 0, 0},
        {"awaited actor left 27", 1, 3, nullptr, 0, 1},
        {"guard faces the prisoner", 0, 0, guard, 50, 0},
        {"guard looks away", 0, 0, guard, 150, 1},
        {"no human holds it", 0, 0, pot, 150, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TickNPC* prisoner = NewNPC();
        prisoner->behaviourCode = 216;
        prisoner->waitForAction = c.waiting;
        auto* linked = NewActor();
        linked->actionCode = c.linkedAction;
        prisoner->linkedActor = linked;
        prisoner->attacker = c.attacker;
        if (c.attacker != nullptr) {
            c.attacker->sprite->SetPosition(VCGeoPoint2D(c.attackerX, 100));
            c.attacker->sprite->Update();
        }
        TickAt(*prisoner, 3);
        // The parentheses make a vector of c.events copies of 19, so 0 means that no event at all
        // may have been handed over.
        EXPECT_EQ(Handed(*prisoner), std::vector<int32_t>(c.events, 19));
    }
}

// A body goes among the bodies every other NPC checks (the attention list is for objects), once
// however often he registers (knocked out, then killed).
TEST_F(NPCTest, ARegisterRequestPutsTheNPCAmongEveryOtherNPCsBodiesToCheckOnce)
{
    TickNPC* body = NewNPC();
    TickNPC* finder = NewNPC();
    TickNPC* other = NewNPC();
    // The second round registers the same body again. The tick takes the request back and sets
    // finderCount to 0 each time, but the lists of the others must still hold the body once.
    for (uint32_t tick : {1u, 2u}) {
        body->finderCount = 3;
        body->reRegisterRequest = 1;
        TickAt(*body, tick);
        EXPECT_EQ(body->reRegisterRequest, 0);
        EXPECT_EQ(body->finderCount, 0);
    }
    for (TickNPC* npc : {finder, other}) {
        ASSERT_EQ(npc->bodiesToCheck.GetCount(), 1u);
        EXPECT_EQ(*npc->bodiesToCheck.GetAt(0), body);
        EXPECT_EQ(npc->attentionList.GetCount(), 0u);
    }
    // The NPC who registers is left out of the round, so he never has to check his own body.
    EXPECT_EQ(body->bodiesToCheck.GetCount(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Blows, stun, death

TEST_F(NPCTest, AStunningBlowPostsOnlyEvent17)
{
    TickNPC* npc = NewNPC();
    auto* hitter = NewActor<Member>();
    npc->health = 100;
    npc->vision.lookState = 4;
    npc->vision.reAim = 1;
    // The stun gained is blow x 1000 / (health + blow), at most 300: 200 x 1000 / 300 = 666 is cut
    // to 300, enough to stun. Event 17 then takes the place of 16, the attacker is not recorded,
    // the cone closes and the body is offered to the others.
    npc->ReceiveBlow(200, hitter, 0);
    EXPECT_EQ(npc->stunned, 1);
    EXPECT_EQ(Handed(*npc), std::vector<int32_t>{17});
    EXPECT_EQ(npc->attacker, nullptr);
    EXPECT_EQ(npc->reRegisterRequest, 1);
    EXPECT_EQ(npc->vision.lookState, 0);
    EXPECT_EQ(npc->vision.reAim, 0);
}

TEST_F(NPCTest, ABlowThatDoesNotStunPostsEvent16WithTheAttacker)
{
    auto* member = NewActor<Member>();
    auto* pot = NewThing<MWElementObject>();
    TickNPC* comrade = NewNPC();
    TickNPC* helpless = NewNPC();
    // An NPC in action 32 counts as helpless and is not taken as the attacker, unlike the comrade.
    helpless->actionCode = 32;
    auto* animal = NewActor();
    struct Case {
        const char* name;
        MWElement* source;
        MWElement* attacker;
    } cases[] = {{"posse member", member, member},
                 {"none", nullptr, nullptr},
                 {"object", pot, pot},
                 {"NPC", comrade, comrade},
                 {"helpless NPC", helpless, nullptr},
                 {"other actor", animal, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TickNPC* npc = NewNPC();
        npc->health = 1000;
        // A value that none of the rows expects, so that the rows with nullptr prove that the old
        // attacker is wiped and not just left alone.
        npc->attacker = npc;
        npc->ReceiveBlow(10, c.source, 0);
        EXPECT_EQ(npc->stunned, 0);
        // 10 x 1000 / 1010.
        EXPECT_EQ(npc->stunLevel, 9);
        EXPECT_EQ(npc->attacker, c.attacker);
        EXPECT_EQ(Handed(*npc), std::vector<int32_t>{16});
    }
}

TEST_F(NPCTest, AFlaggedBlowIsIgnoredInBehaviour144)
{
    struct Case {
        int32_t flag;
        int32_t behaviour;
        // The blow is ignored only if the flag and behaviour 144 come together; the two other rows
        // each lack one of them and take the full effect.
        bool ignored;
    } cases[] = {{1, 144, true}, {0, 144, false}, {1, 143, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour + c.flag);
        TickNPC* npc = NewNPC();
        npc->unfiltered = true;
        npc->behaviourCode = c.behaviour;
        npc->health = 100;
        npc->ReceiveBlow(100, nullptr, c.flag);
        // 100 x 1000 / 200, at most 300.
        EXPECT_EQ(npc->stunLevel, c.ignored ? 0 : 300);
        EXPECT_EQ(npc->handed.empty(), c.ignored);
    }
}

TEST_F(NPCTest, ABlowAgainstNoHealthAddsNoStun)
{
    // With a blow of 5 the sum of health and blow is 0 for -5, a division by zero in the stun
    // formula, and -35 for -40, which would lower the stun. Both must leave the level at 12, while
    // event 16 is still raised.
    for (int16_t health : {-5, -40}) {
        SCOPED_TRACE(health);
        TickNPC* npc = NewNPC();
        npc->health = health;
        npc->stunLevel = 12;
        npc->ReceiveBlow(5, nullptr, 0);
        EXPECT_EQ(npc->stunLevel, 12);
        EXPECT_EQ(Handed(*npc), std::vector<int32_t>{16});
    }
}

TEST_F(NPCTest, RecoveringInBehaviour2PostsEvent15)
{
    for (int32_t behaviour : {2, 3}) {
        SCOPED_TRACE(behaviour);
        TickNPC* npc = NewNPC();
        npc->unfiltered = true;
        npc->behaviourCode = behaviour;
        npc->stunned = 1;
        npc->stunLevel = 90;
        // Stun once taken lasts until the level is no longer above 30, so 50 keeps the NPC stunned
        // and quiet. The drop to 0 frees him, and only behaviour 2 is told so by event 15.
        npc->SetStunLevel(50, false);
        EXPECT_TRUE(npc->handed.empty()) << "still stunned above 30";
        npc->SetStunLevel(0, false);
        EXPECT_EQ(npc->stunned, 0);
        EXPECT_EQ(Handed(*npc), std::vector<int32_t>(behaviour == 2 ? 1 : 0, 15));
    }
}

TEST_F(NPCTest, DeathStopsTheBehaviourFadesTheConeAndOffersTheBody)
{
    // Look state 4 is an open cone, which death turns into the fading state 8. A cone that was
    // closed stays at 0, since there is nothing to fade.
    for (uint8_t look : {4, 0}) {
        SCOPED_TRACE(look);
        TickNPC* npc = NewNPC();
        npc->alertState = 3;
        // Filled with 9 to show which words death touches: the entries 0, 1 and 3 are cleared, 2
        // and 4 keep their value.
        std::fill(std::begin(npc->alertWords), std::end(npc->alertWords), uint16_t{9});
        npc->vision.lookState = look;
        npc->OnDeath();
        EXPECT_EQ(npc->alertState, 0);
        EXPECT_EQ(npc->vision.alertCopy, 0u);
        EXPECT_EQ(std::vector<uint16_t>(std::begin(npc->alertWords), std::end(npc->alertWords)),
                  (std::vector<uint16_t>{0, 0, 9, 0, 9}));
        ASSERT_EQ(npc->states.size(), 1u);
        EXPECT_EQ(npc->states[0].state, 0);
        EXPECT_EQ(npc->states[0].behaviourCode, 5);
        EXPECT_EQ(npc->vision.lookState, look == 0 ? 0 : 8);
        EXPECT_EQ(npc->reRegisterRequest, 1);
    }
}

TEST_F(NPCTest, ProjectilesSpeechPostAndFlash)
{
    TickNPC* npc = NewNPC();
    auto* knife = NewThing<MWElementProjectile>();
    // A waypoint is put into the path so that the check after the attachment shows it being
    // emptied: a projectile stuck in the NPC has no flight left.
    knife->flightPath.push_back(MWFlightPathPoint(MWVector3D(1, 2, 3), 4));
    npc->AttachProjectile(knife);
    EXPECT_EQ(npc->attachedProjectile, knife);
    EXPECT_TRUE(knife->flightPath.empty());
    npc->AttachProjectile(nullptr);
    EXPECT_EQ(npc->attachedProjectile, nullptr);

    npc->SayPhrase(22, 0);
    EXPECT_EQ(npc->currentPhrase, 22);
    // The end of a phrase that is not the current one is ignored, so a late notice cannot cut off
    // a newer phrase. Only the end of 22 sets the value back to 59.
    npc->OnSpeechEnded(21);
    EXPECT_EQ(npc->currentPhrase, 22);
    npc->OnSpeechEnded(22);
    EXPECT_EQ(npc->currentPhrase, 59);

    npc->sprite->direction = 4;
    npc->sprite->layer = 2;
    npc->SetPostHere();
    // The post is taken from the sprite as it stands now: its ground point, its layer and its
    // direction, where 4 becomes the unit vector (1, 0).
    EXPECT_EQ(npc->postLocation.GetPoint(), npc->sprite->groundPoint);
    EXPECT_EQ(npc->postLocation.layer, 2);
    EXPECT_FLOAT_EQ(npc->postFacing.x, 1.0f);
    EXPECT_NEAR(npc->postFacing.y, 0.0f, 1e-6f);

    npc->RequestFlash();
    EXPECT_EQ(npc->flashRequest, 1);
    for (int i = 0; i < 50; ++i) {
        npc->RandomiseLookAngle();
        // The jitter is a whole number from -32 to 31 times 0.08 / 32, so it lies between -0.08
        // and 0.0775. The draws are random, hence fifty of them against the limits and not against
        // single values.
        EXPECT_GE(npc->lookJitter, -32 * 0.08f * 0.03125f);
        EXPECT_LE(npc->lookJitter, 31 * 0.08f * 0.03125f);
    }
}

// ---------------------------------------------------------------------------------------------
// The level record, the script binding and "ActionChange"

// The class names of the level script: one of the longest length the record takes.
const std::string kLongestName(31, 'G');

// What one call of native 0 saw: the two arguments in the script's order, and the element that was
// current during the call.
struct ScriptCall {
    int32_t action;
    int32_t previous;
    uint32_t element;
};

std::vector<ScriptCall>& ScriptCalls()
{
    // The machine calls a plain function that knows no fixture, so the calls are kept in a static.
    // It outlives each test, which is why SetUp empties it.
    static std::vector<ScriptCall> calls;
    return calls;
}

int32_t RecordActionChange(const NativeArgumentBlock& arguments)
{
    // The current element has to be read here, inside the call, since it is put back to 0 as soon
    // as the event is over.
    ScriptCalls().push_back({arguments.Cell(0), arguments.Cell(1), CurrentScriptElement::Get()});
    return 0;
}

// "Guard": "ActionChange" hands both arguments to native 0 and counts its calls in the
// object's variable, so that a save has machine state to carry. The longest name has nothing.
std::string GuardScript()
{
    using namespace scripttest;
    ProgramBuilder p;
    ClassBuilder& guard = p.Class("Guard", 4);
    // The 12 bytes of parameters-and-locals space hold three cells of 4 bytes: the new action at
    // 0, the previous one at 4 and the constant 1 at 8. The native parameters are pushed in that
    // order, so Cell(0) is the new action. The last sum adds 1 to the object's only variable,
    // which ScriptCount reads.
    guard.Function("ActionChange", 12)
        .Op(Q_GETPARAM, Vol(0), 0, 0)
        .Op(Q_GETPARAM, Vol(4), 0, 4)
        .Op(Q_NATIVEPARAM, Vol(0))
        .Op(Q_NATIVEPARAM, Vol(4))
        .Op(Q_NATIVECALL, 0)
        .Op(Q_LOADI, Vol(8), 0, 1)
        .Op(Q_ADDI, Obj(0), Obj(0), Vol(8))
        .Op(Q_RETURN);
    p.Class(kLongestName, 4).Function("Initialize").Op(Q_RETURN);
    return p.Write();
}

// "guard" has the rows of both weapon animations (3 and 5), "unarmed" only of 3.
SpriteFile GuardSprites()
{
    SpriteFile file;
    file.frameWidth = 8;
    file.frameHeight = 12;
    file.pictures = {SolidSpritePicture(8, 12, 0x1234)};
    SpriteFileProfile armed;
    armed.name = "guard";
    for (uint16_t animation : {3, 5}) {
        SpriteFileRow row;
        row.animation = animation;
        row.frames = {{0, 1, 0, 0, 0, 0}};
        armed.rows.push_back(row);
    }
    armed.firstFactor = 2;
    SpriteFileProfile unarmed = armed;
    unarmed.name = "unarmed";
    // Drops the row that was added last, animation 5, so this profile has only 3 and lacks one of
    // the two weapon animations.
    unarmed.rows.pop_back();
    unarmed.firstFactor = 1;
    file.profiles = {armed, unarmed};
    return file;
}

// A civilian's behaviour bytes: voice set, reserved word, attitude choice, blood alcohol.
const std::vector<uint8_t> kCivilianBytes = {1, 0, 0, 0, 2, 0};

class NPCLevelTest : public NPCTest {
protected:
    void SetUp() override
    {
        // Before the world, whose machine is the first and builds the native table.
        VMCoreCustom::SetNativeBinder(
            [](ScriptNative* table, int32_t) { table[0] = &RecordActionChange; });
        NPCTest::SetUp();
        ScriptCalls().clear();
        std::filesystem::create_directories("data/characters");
        ASSERT_TRUE(WriteSpriteFile(GuardSprites()).WriteFile("data/characters/guard.mwf"));
        // The script file has to be on disk before the machine is initialised with its name, and
        // the sprite file before the first record is read. Scripts are switched on last, when all
        // of it is in place.
        ASSERT_TRUE(SCBWriter::SaveFile("guards.scb", GuardScript()));
        ASSERT_TRUE(VCSimpleVirtualMachine::Initialize("guards"));
        GameSettings::Current().scriptOptions = 1;
    }
    void TearDown() override
    {
        // Undoes SetUp from the end: scripts off, the machine down, then the world. The binder is
        // static and would reach into later tests, so it is taken back as well.
        GameSettings::Current().scriptOptions = 0;
        VCSimpleVirtualMachine::Shutdown();
        NPCTest::TearDown();
        VMCoreCustom::SetNativeBinder(nullptr);
    }

    // A complete record that loads as it is. The tests change one thing at a time through the two
    // names; way 3 and action 41 are values that TheRecordBindsTheScriptClassItNames looks for
    // again.
    static NpcRecord Guard(const std::string& className = "Guard",
                           const std::string& profile = "guard")
    {
        NpcRecord record;
        record.sprite.fileName = "guard";
        record.sprite.profileName = profile;
        record.sprite.standingBox = {0, 0, 8, 12};
        record.sprite.lyingBox = {0, 0, 12, 8};
        record.sprite.left = 100;
        record.sprite.top = 80;
        record.className = className;
        record.way = 3;
        record.initialAction = 41;
        return record;
    }
    // Reads the record into a new NPC of the world; answers the bytes it consumed.
    uint32_t LoadRecord(TickNPC*& npc, const NpcRecord& record)
    {
        npc = NewNPC();
        LevelBytes bytes = record.Write();
        // Four more bytes follow the record, so its end is not the end of the file. A reader that
        // takes too much would succeed here and be found out by the number of bytes it answers.
        bytes.U32(0xDEADBEEF);
        LevelBytesFile in(bytes.Data());
        EXPECT_TRUE(in.opened);
        return npc->LoadFromLevel(in.file);
    }
};

TEST_F(NPCLevelTest, TheRecordBindsTheScriptClassItNames)
{
    struct Case {
        std::string className;
        uint8_t scripts;
        uint8_t bound;
        int warnings;
        // Only "Guard" has an "ActionChange" function, so the longest name binds but causes no
        // call. An empty name is a valid way to have no script and gives no warning, while an
        // unknown name gives one. With scripts off not even the class is looked up.
        size_t calls;
    } cases[] = {{"Guard", 1, 1, 0, 1},
                 {kLongestName, 1, 1, 0, 0},
                 {"", 1, 0, 0, 0},
                 {"Nobody", 1, 0, 1, 0},
                 {"Guard", 0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className + (c.scripts != 0 ? "" : " without scripts"));
        GameSettings::Current().scriptOptions = c.scripts;
        ReportCollector reports;
        const NpcRecord record = Guard(c.className);
        TickNPC* npc = nullptr;
        EXPECT_EQ(LoadRecord(npc, record), record.Size());
        EXPECT_EQ(npc->scriptBound, c.bound);
        // The NPC is its own script object, whether or not a class was bound to it.
        EXPECT_EQ(npc->script, npc);
        EXPECT_EQ(reports.Count(MWElementActorNPC::kMissingClass), c.warnings);
        EXPECT_EQ(npc->patrolWalker.wayIndex, 3);
        EXPECT_EQ(npc->initialAction, 41);
        EXPECT_EQ(npc->sprite->fileName, "guard.mwf");
        // Without a class the NPC runs on, raising nothing.
        npc->actionCode = 7;
        EXPECT_TRUE(TickAt(*npc, 40));
        EXPECT_EQ(ScriptCalls().size(), c.calls);
        ScriptCalls().clear();
    }
}

TEST_F(NPCLevelTest, AClassNameOf32BytesFailsTheRecord)
{
    ReportCollector reports;
    TickNPC* npc = nullptr;
    // One byte longer than the longest name that the test above accepts. The whole record fails
    // with 0 bytes consumed, and the name is not shortened to fit.
    EXPECT_EQ(LoadRecord(npc, Guard(std::string(32, 'G'))), 0u);
    EXPECT_EQ(reports.Count("at most 31"), 1) << reports.Texts();
    EXPECT_EQ(npc->scriptBound, 0);
}

TEST_F(NPCLevelTest, EveryCutRecordFails)
{
    const LevelBytes bytes = Guard().Write();
    // Tries each proper prefix from the empty file to one byte short of the full record, so that
    // each read in the loader meets the end of the file once.
    for (size_t cut = 0; cut < bytes.Size(); ++cut) {
        SCOPED_TRACE(cut);
        TickNPC* npc = NewNPC();
        LevelBytesFile in(bytes.Prefix(cut));
        EXPECT_EQ(npc->LoadFromLevel(in.file), 0u);
    }
}

TEST_F(NPCLevelTest, TheWeaponAnimationsByteTellsWhetherBothRowsExist)
{
    // The byte is 1 only if the profile has rows for both animations, 3 and 5; "unarmed" has just
    // 3.
    for (const auto& [profile, armed] : {std::pair{"guard", 1}, std::pair{"unarmed", 0}}) {
        SCOPED_TRACE(profile);
        TickNPC* npc = nullptr;
        ASSERT_NE(LoadRecord(npc, Guard("Guard", profile)), 0u);
        EXPECT_EQ(npc->hasWeaponAnimations, armed);
    }
}

TEST_F(NPCLevelTest, ABoundNPCReportsEachNewActionOnce)
{
    TickNPC* npc = nullptr;
    ASSERT_NE(LoadRecord(npc, Guard()), 0u);
    ASSERT_EQ(npc->scriptBound, 1);
    npc->actionCode = 3;
    TickAt(*npc, 40);
    // The action is still 3 at tick 41, so the event must not be raised again; it follows the
    // change, not the state.
    TickAt(*npc, 41);
    ASSERT_EQ(ScriptCalls().size(), 1u);
    EXPECT_EQ(ScriptCalls()[0].action, 3);
    // A new NPC holds 189 as the action last reported, so that is the previous action in the first
    // call. The second call then gets 3.
    EXPECT_EQ(ScriptCalls()[0].previous, 189);
    EXPECT_EQ(ScriptCalls()[0].element, npc->GetHandle());
    EXPECT_EQ(CurrentScriptElement::Get(), 0u) << "put back after the call";
    EXPECT_EQ(npc->reportedActionCode, 3);
    npc->actionCode = 9;
    TickAt(*npc, 42);
    ASSERT_EQ(ScriptCalls().size(), 2u);
    EXPECT_EQ(ScriptCalls()[1].previous, 3);
}

TEST_F(NPCLevelTest, MoreThan256NPCsFailTheLevelLoad)
{
    NpcRecord record = Guard("");
    // The hunk announces each NPC as a civilian, and such a record carries these bytes in its
    // behaviour part. The empty class name keeps the script out of this test.
    record.behaviour = kCivilianBytes;
    const LevelBytes one = record.Write();
    for (const auto& [count, loads] : {std::pair{256, true}, std::pair{257, false}}) {
        SCOPED_TRACE(count);
        // The NPCs of the round before would count towards the limit, and the second round would
        // then fail for the wrong reason.
        engine->npcList.clear();
        LevelBytes hunk;
        hunk.U32(28).U16(static_cast<uint16_t>(count));
        for (int i = 0; i < count; ++i) hunk.U16(NpcRecord::kCivilianTypeCode).Append(one);
        ReportCollector reports;
        LevelBytesFile in(hunk.Data());
        const uint32_t consumed = engine->LoadElementHunk(in.file);
        // The load answers either the full size of the hunk or kHunkFailed, so 257 NPCs fail as a
        // whole and are not cut down to the first 256.
        EXPECT_EQ(consumed == static_cast<uint32_t>(hunk.Size()), loads);
        EXPECT_EQ(consumed == MWEngine::kHunkFailed, !loads);
        EXPECT_EQ(reports.Count("Too many NPCs"), loads ? 0 : 1);
    }
}

// ---------------------------------------------------------------------------------------------
// The save record

// The record's marker, followed by the reported action code that Fill leaves (5).
size_t MarkerOffset(const std::vector<uint8_t>& bytes)
{
    // Two bytes of 0x77 could turn up elsewhere in the record, so the little-endian action code 5
    // is searched for with them. If nothing matches, the result is the size of the record, which
    // callers must rule out before using it as an index.
    const uint8_t pattern[] = {0x77, 0x77, 5, 0, 0, 0};
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(pattern), std::end(pattern));
    return static_cast<size_t>(at - bytes.begin());
}

class NPCSaveTest : public NPCLevelTest {
protected:
    void SetUp() override
    {
        NPCLevelTest::SetUp();
        ASSERT_NE(LoadRecord(npc, Guard()), 0u);
        ASSERT_EQ(npc->scriptBound, 1);
        // The record refers to these three as the tracked, watched and linked elements and the
        // attached projectile. They stay in the world for the whole test, so that a load can find
        // them again.
        first = NewActor();
        second = NewActor();
        knife = NewThing<MWElementProjectile>();
    }
    // The script's count of "ActionChange" calls, in the object's variable.
    int32_t ScriptCount()
    {
        int32_t value = 0;
        // Copied as bytes, because the machine hands out only the address of the variable's four
        // bytes.
        std::memcpy(&value, npc->GetSymbolValuePtr(scripttest::Obj(0)), 4);
        return value;
    }
    // Every field of the record away from its constructed value.
    void Fill()
    {
        // The tick comes before the other fields are set, as it would use up reRegisterRequest and
        // finderCount. It leaves 5 as the reported action, which MarkerOffset relies on, and one
        // script call. In later rounds of a test the load has already restored both, so nothing is
        // reported again and the count stays 1.
        npc->actionCode = 5;
        TickAt(*npc, 40);
        ASSERT_EQ(ScriptCount(), 1);
        npc->lastBodyDirection = 11;
        npc->coneFlash = 1;
        npc->coneFlashUsed = 1;
        npc->reRegisterRequest = 1;
        npc->finderCount = 7;
        npc->vision.lookState = 6;
        npc->vision.trackedActor = first;
        npc->savedVision.halfAngle = 0.3f;
        npc->savedVision.trackedActor = second;
        npc->postLocation.x = 12.5f;
        npc->postLocation.y = 34.0f;
        npc->postLocation.layer = 2;
        npc->postFacing = VCGeoVector2D(0.0f, 1.0f);
        npc->linkedActor = first;
        npc->attachedProjectile = knife;
        npc->savedDirection = 9;
        npc->composure = 3;
        npc->lookJitter = 0.05f;
        npc->spareFlag = 1;
        npc->turnedOver = 1;
        npc->army = -4;
        npc->watchedUnseen = {{first, 5}};
        npc->watchedSeen = {{second, 9}};
        npc->heardNoiseLevel = 40;
        npc->heardNoiseTick = 77;
        npc->spareByte = 8;
        // Not part of the record. Clear leaves it alone too, so the 0 found after a load comes
        // from the load itself.
        npc->idleCounter = 12;
    }
    // Back to what a fresh NPC holds, the script's count included.
    void Clear()
    {
        npc->lastBodyDirection = 0;
        npc->coneFlash = npc->coneFlashUsed = npc->reRegisterRequest = 0;
        npc->finderCount = 0;
        npc->vision = MWVisionSettings();
        npc->savedVision = MWVisionSettings();
        npc->postLocation = MWLocation();
        npc->postFacing = VCGeoVector2D();
        npc->linkedActor = nullptr;
        npc->attachedProjectile = nullptr;
        npc->savedDirection = npc->composure = npc->spareFlag = npc->turnedOver = 0;
        npc->lookJitter = 0.0f;
        // The value of a newly built NPC, and different from the 5 in the record, so that the load
        // has something to restore.
        npc->reportedActionCode = 189;
        npc->army = 0;
        npc->watchedUnseen.clear();
        npc->watchedSeen.clear();
        npc->heardNoiseLevel = 0;
        npc->heardNoiseTick = 0;
        npc->spareByte = 0;
        std::memset(npc->GetSymbolValuePtr(scripttest::Obj(0)), 0, 4);
    }
    std::vector<uint8_t> SaveNPC(uint32_t version = seqtest::kCurrentVersion)
    {
        // The same Serialize writes here and reads in LoadInto; the file decides the direction,
        // and the version decides which fields take part.
        return Save([this](VCFile& file) { return npc->Serialize(file); }, version);
    }
    bool LoadInto(MWElementActorNPC& into, const std::vector<uint8_t>& bytes,
                  uint32_t version = seqtest::kCurrentVersion)
    {
        return Load(
            bytes, [&into](VCFile& file) { return into.Serialize(file); }, version);
    }

    TickNPC* npc = nullptr;
    MWElementActor* first = nullptr;
    MWElementActor* second = nullptr;
    MWElementProjectile* knife = nullptr;
};

TEST_F(NPCSaveTest, EveryFieldComesBackAtEachVersion)
{
    // The three versions lie on either side of the two additions: 278 has neither, 285 has the
    // spare byte (from above 278) and 295 also has the heard noise (from above 289). Fields that a
    // version lacks must keep the 0 that Clear gave them.
    for (uint32_t version : {278u, 285u, 295u}) {
        SCOPED_TRACE(version);
        Fill();
        const std::vector<uint8_t> bytes = SaveNPC(version);
        Clear();
        ASSERT_TRUE(LoadInto(*npc, bytes, version));
        EXPECT_EQ(npc->lastBodyDirection, 11);
        EXPECT_EQ(npc->coneFlash, 1);
        EXPECT_EQ(npc->coneFlashUsed, 1);
        EXPECT_EQ(npc->reRegisterRequest, 1);
        EXPECT_EQ(npc->finderCount, 7);
        EXPECT_EQ(npc->vision.lookState, 6);
        EXPECT_EQ(npc->vision.trackedActor, first);
        EXPECT_EQ(npc->savedVision.halfAngle, 0.3f);
        EXPECT_EQ(npc->savedVision.trackedActor, second);
        EXPECT_EQ(npc->postLocation.x, 12.5f);
        EXPECT_EQ(npc->postLocation.y, 34.0f);
        EXPECT_EQ(npc->postLocation.layer, 2);
        EXPECT_EQ(npc->postLocation.area, nullptr);
        EXPECT_EQ(npc->postFacing.y, 1.0f);
        EXPECT_EQ(npc->linkedActor, first);
        EXPECT_EQ(npc->attachedProjectile, knife);
        EXPECT_EQ(npc->savedDirection, 9);
        EXPECT_EQ(npc->composure, 3);
        EXPECT_EQ(npc->lookJitter, 0.05f);
        EXPECT_EQ(npc->spareFlag, 1);
        EXPECT_EQ(npc->turnedOver, 1);
        EXPECT_EQ(npc->reportedActionCode, 5);
        EXPECT_EQ(npc->army, -4);
        EXPECT_EQ(ScriptCount(), 1);
        ASSERT_EQ(npc->watchedUnseen.size(), 1u);
        // The watch lists store elements with their ticks, and the pointers must come back to the
        // very same objects.
        EXPECT_EQ(npc->watchedUnseen[0].element, first);
        EXPECT_EQ(npc->watchedUnseen[0].tick, 5u);
        ASSERT_EQ(npc->watchedSeen.size(), 1u);
        EXPECT_EQ(npc->watchedSeen[0].element, second);
        EXPECT_EQ(npc->watchedSeen[0].tick, 9u);
        EXPECT_EQ(npc->idleCounter, 0);
        // Later versions add the spare byte, then the heard noise.
        EXPECT_EQ(npc->spareByte, version > 278 ? 8 : 0);
        EXPECT_EQ(npc->heardNoiseLevel, version > 289 ? 40 : 0);
        EXPECT_EQ(npc->heardNoiseTick, version > 289 ? 77u : 0u);
    }
}

TEST_F(NPCSaveTest, ALoadedPauseBitClearsWhenThePauseIsOver)
{
    Fill();
    const std::vector<uint8_t> bytes = SaveNPC();
    // The NPC has seen no pause; the behaviour's record brings the pause bit back.
    TickAt(*npc, 41);
    npc->distractionFlags = 0x02;
    ASSERT_TRUE(LoadInto(*npc, bytes));
    TickAt(*npc, 42);
    EXPECT_EQ(npc->distractionFlags, 0) << "a saved pause must not hold the NPC forever";
}

TEST_F(NPCSaveTest, AShiftedMarkerFails)
{
    Fill();
    std::vector<uint8_t> bytes = SaveNPC();
    const size_t marker = MarkerOffset(bytes);
    ASSERT_LT(marker, bytes.size());
    // One wrong byte in the marker is enough. It stands in the middle of the record, so a field
    // before it that was read with the wrong size is noticed there and not passed on to the fields
    // behind it.
    bytes[marker] = 0x76;
    ReportCollector reports;
    EXPECT_FALSE(LoadInto(*npc, bytes));
    EXPECT_EQ(reports.Count("Read error: File has shifted."), 1);
}

TEST_F(NPCSaveTest, TheRecordOfAnotherNPCFails)
{
    Fill();
    const std::vector<uint8_t> bytes = SaveNPC();
    TickNPC* other = NewNPC();
    // The record carries the index of its NPC, and a load into an NPC with another index must be
    // refused.
    ASSERT_NE(other->npcIndex, npc->npcIndex);
    ReportCollector reports;
    EXPECT_FALSE(LoadInto(*other, bytes));
    EXPECT_EQ(reports.Count("belongs to the NPC of index"), 1);
}

TEST_F(NPCSaveTest, EveryCutRecordFails)
{
    Fill();
    const std::vector<uint8_t> bytes = SaveNPC();
    // The same NPC takes all the failed loads in turn, so a load that breaks off halfway must also
    // leave him in a state from which the next one can start.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(LoadInto(*npc, std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut)));
    }
}

TEST_F(NPCSaveTest, AWatchListCountBeyondTheFileFailsAndRepeatsAreDropped)
{
    Fill();
    // The same element twice with different ticks: the first entry wins, so `first` keeps tick 5
    // and the 6 is dropped, while `second` moves up to index 1.
    npc->watchedUnseen = {{first, 5}, {first, 6}, {second, 7}};
    std::vector<uint8_t> bytes = SaveNPC();
    ASSERT_TRUE(LoadInto(*npc, bytes));
    ASSERT_EQ(npc->watchedUnseen.size(), 2u);
    EXPECT_EQ(npc->watchedUnseen[0].tick, 5u);
    EXPECT_EQ(npc->watchedUnseen[1].element, second);

    // The unseen count after the marker, the action code and the army.
    const size_t count = MarkerOffset(bytes) + 8;
    ASSERT_LT(count + 4, bytes.size());
    // Neither count can fit the bytes that are left. Times 16, the first gives 2 to the power of
    // 32, which is 0 in 32 bits, so a limit check must not rest on such a product.
    for (uint32_t lie : {0x10000000u, 0xFFFFFFFFu}) {
        std::memcpy(&bytes[count], &lie, 4);
        EXPECT_FALSE(LoadInto(*npc, bytes)) << lie;
    }
}

} // namespace
