// The NPC's and the villain's orders: priorities, requirements and the posture check, the step
// starts, every order kind through start and end on a stub sprite, staggers under fixed seeds,
// shots, reloads and the lift.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AI/MWAIEvent.h"
#include "AI/MWStepCommands.h"
#include "Common/GameSettings.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementEvent.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWFirearm.h"
#include "Platform/ShellRandom.h"
#include "Posse/GameInput.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWOlmedo.h"
#include "ScriptAPI/VMCoreCustom.h"
#include "ScriptCompiler/VirtualMachineLIB/VCSimpleVirtualMachine.h"
#include "World/MWConnection.h"
#include "World/MWSectorLift.h"
#include "World/MWSectorMotionArea.h"
#include "support/Elements/OrderTestSupport.h"
#include "support/Elements/RecordingNPC.h"
#include "support/Elements/SpriteTestSupport.h"
#include "support/ReportCollector.h"
#include "support/ScriptTestSupport.h"

using namespace actortest;
using namespace scripttest;

namespace {

// An NPC kind that records what it shoots at, says and is dealt.
template <class Base>
class Orderly : public UnfilteredNPC<Base> {
public:
    // Records the target and reports success, so an order that shoots runs on as if the shot had
    // been carried out. The weapon and the flag are dropped, and the base version is not called.
    // VillainShotIsCountedAndMarkedOrHeard counts the entries.
    bool ShootAt(MWElement* target, MWFirearm*, bool) override
    {
        shotAt.push_back(target);
        return true;
    }
    // Keeps the phrase code and drops the second argument. The lift test and the speak command
    // compare the whole list, so a phrase said twice would fail them.
    void SayPhrase(uint16_t code, uint32_t) override { phrases.push_back(code); }
    // Stores the blow instead of passing it to the base, so the NPC is not changed by it and the
    // test can read strength and source afterwards. The third argument is dropped.
    void ReceiveBlow(int32_t strength, MWElement* source, int32_t) override
    {
        blows.push_back({strength, source});
    }
    struct Blow {
        int32_t strength;
        MWElement* source;
    };
    // Ignores the point asked about and answers from the flag below, so the CanPerformAction
    // tables decide by a column of their own and not by the stub sprite's shape.
    bool IsHitAt(const VCGeoPoint2D&) override { return hit; }
    // True by default, so a row has to ask for a miss. LookAtTheEyeWithinFifteenUnits sets it to
    // false, which leaves the distance to the eye as the one way to a positive answer.
    bool hit = true;
    std::vector<MWElement*> shotAt;
    std::vector<uint16_t> phrases;
    std::vector<Blow> blows;
};
using NPC = Orderly<MWElementActorNPC>;
using Villain = Orderly<MWElementActorNPCVillain>;

// Olmedo answering that he carries a person.
class LoadedOlmedo : public MWOlmedo {
public:
    // Answers for the kLoaded rows of ActionsPossibleByType without a carried person having to be
    // set up first.
    bool ReservedQuery5() override { return true; }
};

// A plain person, for the rules the NPC leaves to the human.
class Person : public MWElementActorHuman {};

// The tests share one pattern. StepOrder or OwnedStep prepares a step, Run executes the order tick
// by tick and returns one status digit per tick, and firstPosture and firstState hold what Run saw
// at the start. Run stops early once the order has ended; otherwise it stops at its limit, twelve
// ticks unless a test passes another.
class NPCOrdersTest : public OrderFixture {
protected:
    // Makes the plain recording NPC unless a type is named; the villain tests name theirs.
    template <class T = NPC>
    T* NewNPC()
    {
        return NewOrderedActor<T>();
    }
    // Lists the kinds in the step's own order, so one comparison with the expected vector catches
    // a missing, an extra or a misplaced order.
    std::vector<int32_t> OrderKinds(const S& step) const
    {
        std::vector<int32_t> kinds;
        for (const auto& order : step.orders) kinds.push_back(order->kind);
        return kinds;
    }
    // StepOrder hands back just the order, so tests reach the step around it through here. A
    // target or connection has to be set on that step before Run, because the order reads it while
    // it executes.
    static S* CurrentStepOf(MWElementActor& actor) { return actor.currentStep; }
};

// ---------------------------------------------------------------------------------------------
// Priority, requirements, the posture check.

TEST_F(NPCOrdersTest, PriorityByCommandForStepsOfClassTen)
{
    NPC* npc = NewNPC();
    Person* person = NewActor<Person>();
    // The priority column is what the step carries beforehand; the expected column is what the NPC
    // answers for it.
    struct Case {
        int32_t command;
        int32_t priority;
        int32_t expected; // -1: the human's answer
    };
    // The NPC's own values apply to steps of priority 10. Command 157 gives 7 there, but with
    // priority 4 it comes back as 4; command 162 gives 3 at priority 10 and 0 at priority 0.
    const Case cases[] = {
        {131, 10, 8}, {149, 10, 8},  {153, 10, 8}, {156, 10, 8}, {157, 10, 7},  {158, 10, 8},
        {161, 10, 8}, {162, 10, 3},  {163, 10, 8}, {164, 10, 8}, {165, 10, -1}, {44, 10, -1},
        {59, 10, -1}, {130, 10, -1}, {157, 4, 4},  {162, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        S* step = OwnedStep(c.command, npc, c.priority);
        // For -1 the same step is put to a plain person, so the row checks that the NPC hands the
        // question on and does not depend on the human's actual number.
        const int32_t expected = c.expected >= 0 ? c.expected : person->OrderPriority(step);
        EXPECT_EQ(npc->OrderPriority(step), expected);
    }
}

TEST_F(NPCOrdersTest, RequirementsOfTheNPCAndTheVillain)
{
    NPC* npc = NewNPC();
    Villain* villain = NewNPC<Villain>();
    Person* person = NewActor<Person>();
    // Put into all three output values before a call, so a value that the call does not write is
    // still recognisable afterwards. An expected kUnset therefore means "not written" and not
    // "zero".
    constexpr uint32_t kUnset = 0xDEAD;
    struct Case {
        bool ofVillain;
        int32_t command;
        uint32_t state, posture, stance; // kUnset: left alone; all 0: the human's answer
    };
    // Command 50 shows the difference between the two kinds: the NPC leaves it to the human, while
    // the villain fills in all three values. Command 23 gives the same numbers in both halves, so
    // the villain passes that one on to the NPC, and 45 goes all the way to the human.
    const Case cases[] = {
        {false, 23, 0x2001, 0x4109, kUnset},
        {false, 26, 0x2001, 0x4109, kUnset},
        {false, 58, 0x2001, 0x4001, kUnset},
        {false, 131, 0x2001, 0x4001, kUnset},
        {false, 153, 0x2001, 0x4001, kUnset},
        {false, 154, 0x2001, 0x4001, kUnset},
        {false, 156, 0x2001, 0x4001, kUnset},
        {false, 159, 0x2001, 0x4001, kUnset},
        {false, 162, kUnset, kUnset, kUnset},
        {false, 50, 0, 0, 0},
        {false, 45, 0, 0, 0},
        {true, 50, 0x2001, 0x4069, 0x8080},
        {true, 149, 0x2001, 0x4001, kUnset},
        {true, 163, 0x2001, 0x4001, kUnset},
        {true, 150, kUnset, kUnset, kUnset},
        {true, 164, kUnset, kUnset, kUnset},
        {true, 23, 0x2001, 0x4109, kUnset},
        {true, 162, kUnset, kUnset, kUnset},
        {true, 45, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.ofVillain ? "villain " : "NPC ") << c.command);
        // The cast gives both branches a common type. Villain and NPC derive from different bases
        // of the Orderly template, so neither pointer converts to the other.
        S* step = OwnedStep(c.command, c.ofVillain ? static_cast<MWElement*>(villain) : npc);
        uint32_t state = kUnset, posture = kUnset, stance = kUnset;
        if (c.ofVillain)
            villain->GetOrderRequirements(step, state, posture, stance);
        else
            npc->GetOrderRequirements(step, state, posture, stance);
        uint32_t expected[3] = {c.state, c.posture, c.stance};
        // State 0 marks the rows left to the human. The expected values are set back to kUnset
        // before the person is asked, so an output that the human does not write has to stay
        // unwritten by the NPC as well.
        if (c.state == 0) {
            expected[0] = expected[1] = expected[2] = kUnset;
            person->GetOrderRequirements(step, expected[0], expected[1], expected[2]);
        }
        EXPECT_EQ(state, expected[0]);
        EXPECT_EQ(posture, expected[1]);
        EXPECT_EQ(stance, expected[2]);
    }
}

TEST_F(NPCOrdersTest, PostureCheckWhileLyingKneelingAndInPostureSeven)
{
    // The code column holds the requirement bits. The met column is the return value, and
    // frontOrder is the order expected to be put in front of the step's own.
    struct Case {
        int32_t posture;
        int32_t actorState;
        uint8_t stunned;
        int32_t command;
        uint32_t code;
        bool met;
        int32_t frontOrder; // -1 none
    };
    // Traced for a lying NPC in posture 2: code 0x001 sets the need bit without 0x200, so order 34
    // is added and the step still counts as met. Code 0x201 has both bits, so nothing is added. In
    // posture 10 the bit 0x020 has that effect, and the rising order is 10.
    const Case cases[] = {
        // Lying: met at once without the need bit or with 0x200, else stand up first.
        {2, 0, 0, 23, 0x000, true, -1},
        {2, 0, 0, 23, 0x201, true, -1},
        {2, 0, 0, 23, 0x001, true, 34},
        // Held or stunned, only a few commands are taken.
        {2, 6, 0, 23, 0x000, false, -1},
        {2, 0, 1, 23, 0x000, false, -1},
        {2, 6, 0, 45, 0x001, true, 34},
        {2, 0, 1, 162, 0x000, true, -1},
        {2, 0, 1, 170, 0x000, true, -1},
        {2, 0, 1, 169, 0x000, false, -1},
        // Posture 7 and kneeling rise first.
        {7, 0, 0, 23, 0x000, true, -1},
        {7, 0, 0, 23, 0x001, true, 10},
        {10, 0, 0, 23, 0x001, true, 10},
        {10, 0, 0, 23, 0x021, true, -1},
        {10, 0, 0, 23, 0x000, true, -1},
        // Others as the human: standing meets everything.
        {0, 0, 0, 23, 0x001, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.posture << " " << c.command << " " << c.code);
        // A fresh NPC per row, because posture, state and stun are written directly into it and
        // would carry over to the next row.
        NPC* npc = NewNPC();
        npc->sprite->posture = c.posture;
        npc->actorState = c.actorState;
        npc->stunned = c.stunned;
        S* step = OwnedStep(c.command, npc);
        // Given the starting posture so that a change shows. Order 34 has to reset the field to 0,
        // while order 10 has to leave it as it was.
        step->acceptPosture = c.posture;
        // True means that the step may go ahead, not that the NPC already has the posture. The
        // rows with a front order return true while the NPC is still lying or kneeling.
        EXPECT_EQ(npc->CheckPostureRequirement(c.code, step), c.met);
        if (c.frontOrder < 0) {
            EXPECT_EQ(step->GetOrderCount(), 0u);
            EXPECT_EQ(step->acceptPosture, c.posture);
        } else {
            ASSERT_EQ(step->GetOrderCount(), 1u);
            EXPECT_EQ(step->GetFirstOrder()->kind, c.frontOrder);
            // Standing up clears the posture the step was taken in.
            EXPECT_EQ(step->acceptPosture, c.frontOrder == 34 ? 0 : c.posture);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Step starts.

TEST_F(NPCOrdersTest, StartsTranslateStepsIntoOrders)
{
    // The subCode column goes into the step's acceptPosture, and oneShot is compared with the
    // order's flagC. With explicitAction the start gets the command number itself in place of
    // kStepCommand.
    struct Case {
        bool ofVillain;
        int32_t command;
        int32_t subCode;
        bool explicitAction;
        std::vector<int32_t> orders;
        uint8_t oneShot;
    };
    // Command 68 picks its order by the posture: 136 for 0 and 137 for 10. Command 58 gives order
    // 27 in all its rows, and flagC becomes 1 in the row with posture 11 and an explicit action.
    // The villain rows for 131 and 68 repeat the NPC's results, which shows that the villain
    // passes them on.
    const Case cases[] = {
        {false, 58, 0, false, {27}, 0},   {false, 58, 11, true, {27}, 1},
        {false, 58, 10, false, {27}, 0},  {false, 67, 0, false, {205}, 0},
        {false, 68, 0, false, {136}, 0},  {false, 68, 10, false, {137}, 0},
        {false, 131, 0, false, {44}, 0},  {false, 153, 0, false, {103}, 0},
        {false, 154, 0, false, {1}, 0},   {false, 156, 0, false, {13}, 0},
        {false, 157, 0, false, {105}, 0}, {false, 160, 0, false, {225}, 0},
        {false, 162, 0, false, {204}, 0}, {true, 149, 0, false, {6}, 0},
        {true, 150, 0, false, {10}, 0},   {true, 151, 0, false, {106}, 0},
        {true, 152, 0, false, {107}, 0},  {true, 155, 0, false, {104}, 0},
        {true, 161, 0, false, {67}, 0},   {true, 163, 0, false, {206}, 0},
        {true, 131, 0, false, {44}, 0},   {true, 68, 10, false, {137}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.ofVillain ? "villain " : "NPC ") << c.command << "/" << c.subCode);
        // The two kinds have just the NPC base class in common here, so one branch is cast to it
        // to give the expression a type.
        MWElementActorNPC* npc =
            c.ofVillain ? static_cast<MWElementActorNPC*>(NewNPC<Villain>()) : NewNPC();
        S* step = OwnedStep(c.command, npc);
        step->acceptPosture = c.subCode;
        npc->StartAction(step, c.explicitAction ? c.command : MWElementActor::kStepCommand);
        EXPECT_EQ(OrderKinds(*step), c.orders);
        // The list comparison above does not stop the test when it fails, so the count is checked
        // again before the first order is read.
        if (step->GetOrderCount() == 1) {
            EXPECT_EQ(step->GetFirstOrder()->flagC, c.oneShot);
        }
    }
}

TEST_F(NPCOrdersTest, StartsWithSideEffects)
{
    // A stance step while climbing is over at once.
    NPC* climber = NewNPC();
    // No order is added here whose end could finish the step, so the start has to set the step to
    // done itself.
    S* stance = OwnedStep(58, climber);
    stance->acceptPosture = 4;
    climber->StartAction(stance, MWElementActor::kStepCommand);
    EXPECT_EQ(stance->GetOrderCount(), 0u);
    EXPECT_EQ(stance->state, S::kDone);

    // 153 hands its parameter to the counter.
    NPC* waiter = NewNPC();
    S* wait = OwnedStep(153, waiter);
    // Order 103, which this command starts, counts moveState down; see
    // CountedOrdersRunTheirCounterDown. The step's count therefore has to be in moveState before
    // the order runs.
    wait->count = 42;
    waiter->StartAction(wait, MWElementActor::kStepCommand);
    EXPECT_EQ(waiter->moveState, 42);

    // 75 turns into order 29 only on an object of type 4.
    for (const uint16_t subtype : {4, 5}) {
        SCOPED_TRACE(subtype);
        NPC* npc = NewNPC();
        auto* object = new MWElementObject;
        object->SetSubtype(subtype);
        engine->elementList.push_back(object);
        S* step = OwnedStep(MWStepCommand::kLeaveWeaponStance, npc);
        step->target = object;
        npc->StartAction(step, MWElementActor::kStepCommand);
        EXPECT_EQ(step->HasOrderOfKind(29), subtype == 4);
    }

    // 162 wakes the element up, and deals the blow its parameter asks for.
    for (const int32_t parameter : {-1, 0}) {
        SCOPED_TRACE(parameter);
        NPC* npc = NewNPC();
        NPC* source = NewNPC();
        // Switched off first, so that the 1 expected below can come from the start alone.
        npc->active = 0;
        S* step = OwnedStep(162, npc);
        step->count = parameter;
        step->target = source;
        npc->StartAction(step, MWElementActor::kStepCommand);
        EXPECT_EQ(npc->active, 1);
        // An assertion, since the lines below read the first entry, which does not exist if the
        // blow was not dealt. With parameter -1 one blow of strength 20 comes from the step's
        // target; with 0 there is none.
        ASSERT_EQ(npc->blows.size(), parameter == -1 ? 1u : 0u);
        if (parameter == -1) {
            EXPECT_EQ(npc->blows[0].strength, 20);
            EXPECT_EQ(npc->blows[0].source, source);
        }
    }

    // The villain's 164 tells the behaviour and adds no order.
    Villain* villain = NewNPC<Villain>();
    S* look = OwnedStep(164, villain);
    villain->StartAction(look, MWElementActor::kStepCommand);
    EXPECT_EQ(look->GetOrderCount(), 0u);
    // The step has no order, so the event is the visible result of this start. The size is
    // asserted before the entry is read.
    ASSERT_EQ(villain->receivedEvents.size(), 1u);
    EXPECT_EQ(villain->receivedEvents[0].code, MWAIEvent::kStepEnded);

    // 163 aims its order at the step's element.
    S* release = OwnedStep(163, villain);
    release->target = climber;
    villain->StartAction(release, MWElementActor::kStepCommand);
    ASSERT_EQ(release->GetOrderCount(), 1u);
    EXPECT_EQ(release->GetFirstOrder()->target, climber);
}

TEST_F(NPCOrdersTest, KneelingVillainShootsAtTheElementOrTheGroundPoint)
{
    Villain* villain = NewNPC<Villain>();
    NPC* target = NewNPC();
    // The target column also picks the kind of aim: with a null target the step's point is used
    // instead.
    struct Case {
        MWElement* target;
        int32_t subCode;
        int32_t order;
    };
    // Kneeling it shoots with order 8; standing the human's shot stands.
    const Case cases[] = {{target, 10, 8}, {nullptr, 10, 8}, {target, 0, 28}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.subCode << (c.target ? " at element" : " at point"));
        S* step = OwnedStep(MWStepCommand::kShoot, villain);
        step->acceptPosture = c.subCode;
        step->target = c.target;
        // The point is set in all three rows, including those with a target. The order's target
        // shows that the element is preferred when there is one.
        step->point = VCGeoPoint2D(300, 200);
        villain->StartAction(step, MWElementActor::kStepCommand);
        ASSERT_EQ(step->GetOrderCount(), 1u);
        const MWOrder& order = *step->GetFirstOrder();
        EXPECT_EQ(order.kind, c.order);
        EXPECT_EQ(order.target, c.target);
        if (c.target == nullptr) {
            // The expected point is worked out through the same grid call, starting from the
            // screen point at height 0. The check thus follows whatever the grid makes of (300,
            // 200) and does not assume that ground and screen coordinates agree.
            MWVector3D picked(300, 200, 0);
            engine->grid.PickScreenPoint(picked, VCGeoPoint2D(300, 200), 8);
            EXPECT_EQ(order.point, VCGeoPoint2D(picked.x, picked.y));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The NPC's order kinds.

TEST_F(NPCOrdersTest, NPCKindsThroughStartAndEnd)
{
    // The columns ending in AtStart are compared with what Run recorded at the start, those ending
    // in AtEnd with the NPC after the last tick. Orders that loop or hold do not end within the
    // run, so for them the end is simply the twelfth tick.
    struct Case {
        int32_t kind;
        int32_t startPosture;
        const char* statuses;
        int32_t postureAtStart;
        int32_t stateAtStart;
        int32_t postureAtEnd;
        int32_t stateAtEnd;
        int32_t actionAtEnd;
    };
    // A play: started, two ticks, the action frame, two ticks, ended; modes 8 loop from the
    // action frame on, 4 too, 11 to 13 hold.
    const char* const once = "1220223";
    // Digit 1 is started, 2 running, 0 the action frame, 3 ended. This play passes its action
    // frame on the fourth tick and goes on to Run's limit of twelve without a 3.
    const char* const looped = "122022222222";
    // The same length, but without a 0: the play stops short of its action frame and stays there.
    const char* const held = "122222222222";
    // 105 and 207 wait for the NPC to stand.
    const char* const waits = "222222222222";
    // The starting posture can decide the course. Kind 10 ends on its first tick from posture 7
    // but plays through from posture 2. Kind 105 loops when the NPC stands and merely waits when
    // it lies. Kind 13 is the turn, which leaves its own number as the action code, and 139 leaves
    // the NPC lying in state 6.
    const Case cases[] = {
        {0, 2, looped, 0, 0, 0, 0, 0},
        {1, 0, "3", 7, 0, 7, 0, 0},
        {2, 2, once, 0, 0, 0, 0, 0},
        {6, 0, once, 10, 0, 10, 0, 0},
        {10, 7, "3", 0, 0, 0, 0, 0},
        {10, 2, once, 0, 0, 0, 0, 0},
        {13, 2, once, 0, 0, 0, 0, 13},
        {105, 0, looped, 0, 0, 0, 0, 0},
        {105, 2, waits, 2, 0, 2, 0, 0},
        {117, 0, held, 10, 0, 10, 0, 0},
        {139, 0, once, 2, 6, 2, 6, 0},
        {207, 0, held, 0, 0, 0, 0, 0},
        {207, 2, waits, 2, 0, 2, 0, 0},
        {208, 2, "3", 2, 0, 2, 0, 0},
        {225, 2, looped, 0, 0, 0, 0, 0},
        {108, 2, held, 6, 0, 6, 0, 0},
        {109, 2, held, 6, 0, 6, 0, 0},
        {110, 2, held, 6, 0, 6, 0, 0},
        // Others are the human's: raising the hands.
        {22, 0, once, 0, 3, 0, 3, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " from " << c.startPosture);
        NPC* npc = NewNPC();
        npc->sprite->posture = c.startPosture;
        // The fourth argument is the step's parameter, which an order may read as a direction or
        // as a counter. Direction 4 is the one new actors face, so kind 13 has nothing to turn
        // here and plays straight through.
        MWOrder* order = StepOrder(*npc, c.kind, 99, 4);
        EXPECT_EQ(Run(*npc, order), c.statuses);
        EXPECT_EQ(firstPosture, c.postureAtStart);
        EXPECT_EQ(firstState, c.stateAtStart);
        EXPECT_EQ(npc->sprite->posture, c.postureAtEnd);
        EXPECT_EQ(npc->actorState, c.stateAtEnd);
        EXPECT_EQ(npc->actionCode, c.actionAtEnd);
    }
}

TEST_F(NPCOrdersTest, EndedPlaysThatResetTheAnimationStartAfresh)
{
    for (const int32_t kind : {2, 10, 206}) {
        SCOPED_TRACE(kind);
        NPC* npc = NewNPC();
        MWOrder* order = StepOrder(*npc, kind);
        EXPECT_EQ(Run(*npc, order), "1220223");
        // The count is no index of a real animation, so it serves as "none". The next play then
        // finds no animation to carry on with, even if it asks for the one that has just ended.
        EXPECT_EQ(npc->sprite->currentAnimation, static_cast<int32_t>(MWSprite::kAnimationCount));
    }
}

TEST_F(NPCOrdersTest, StandingPlaysFollowTheAlertState)
{
    // Alert, the idle play holds; calm, it waits a random while and then plays on.
    ShellSeedRandom(1);
    for (const int32_t alert : {0, 1}) {
        SCOPED_TRACE(alert);
        NPC* npc = NewNPC();
        npc->alertState = alert;
        // Two hundred ticks leave room for the calm NPC's random wait to run out. The default of
        // twelve could end before the action frame came.
        const std::string statuses = Run(*npc, StepOrder(*npc, 0), 200);
        // The action frame's 0 is the sign that the play went on: it has to turn up when calm and
        // must be absent for the whole run when alert.
        EXPECT_EQ(statuses.find('0') != std::string::npos, alert == 0);
    }
}

TEST_F(NPCOrdersTest, CountedOrdersRunTheirCounterDown)
{
    struct Case {
        int32_t kind;
        int32_t counter;
        const char* statuses;
        int32_t postureAtStart;
    };
    // 103 ends when the counter reaches 0, 228 when it reaches 1; 205 keeps running while
    // its counter (the step's parameter) falls, then plays on to its end.
    const Case cases[] = {
        {103, 3, "123", 0},
        {103, 1, "3", 0},
        {228, 4, "123", 10},
        {205, 3, "1222223", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        NPC* npc = NewNPC();
        npc->sprite->posture = 2;
        // The counter is supplied twice, in moveState and as the step's parameter in the next
        // line, because the kinds read it from different places. One table can then serve them
        // all.
        npc->moveState = c.counter;
        MWOrder* order = StepOrder(*npc, c.kind, 99, c.counter);
        npc->orderStatus = 1;
        EXPECT_EQ(Run(*npc, order), c.statuses);
        EXPECT_EQ(firstPosture, c.postureAtStart);
    }
}

TEST_F(NPCOrdersTest, WithoutAnAnimationOf105TheNPCStands)
{
    for (const int32_t kind : {105, 207}) {
        SCOPED_TRACE(kind);
        NPC* npc = NewNPC();
        // Removes the row of animation 105, so that the sprite has nothing to play for it. Both
        // kinds have to fall back to animation 0 and must not use the missing row.
        npc->sprite->firstRows[105] = MWSprite::kNoRow;
        MWOrder* order = StepOrder(*npc, kind);
        Run(*npc, order, 3);
        EXPECT_EQ(npc->sprite->currentAnimation, 0);
    }
}

TEST_F(NPCOrdersTest, WalkOffAfterADistractionByTheRangeRamp)
{
    struct Case {
        uint16_t ramp;
        int32_t animation;
    };
    // The middle rows lie on either side of the limit: a ramp of 149 leaves the NPC standing with
    // animation 0, while 150 sets it walking with animation 3.
    const Case cases[] = {{100, 0}, {149, 0}, {150, 3}, {1000, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ramp);
        NPC* npc = NewNPC();
        npc->vision.wakeUpRamp = c.ramp;
        // The flag and the action code are set to the state of a distracted NPC, because the order
        // has to clear both. On a new NPC the checks for 0 below would prove nothing.
        npc->attentionDiverted = 1;
        npc->actionCode = 208;
        // New actors face direction 4, so 6 is two single turns away. These are the two running
        // ticks before the order ends.
        npc->sprite->targetDirection = 6;
        MWOrder* order = StepOrder(*npc, 208);
        // Two steps to turn, then done.
        EXPECT_EQ(Run(*npc, order), "223");
        EXPECT_EQ(npc->sprite->currentAnimation, c.animation);
        EXPECT_EQ(npc->actionCode, 0);
        EXPECT_EQ(npc->attentionDiverted, 0);
    }
}

TEST_F(NPCOrdersTest, TurningOrderTakesTheStepsDirection)
{
    NPC* npc = NewNPC();
    // The NPC turns from 4 to 6 before the play moves on. Compared with the plain 1220223 this
    // costs one more running tick.
    MWOrder* order = StepOrder(*npc, 13, 99, 6);
    // Turning it holds the play; facing the direction the play goes on to its end.
    EXPECT_EQ(Run(*npc, order), "12220223");
    EXPECT_EQ(npc->sprite->direction, 6);
    EXPECT_EQ(npc->actionCode, 13);
}

TEST_F(NPCOrdersTest, PickingUpTakesTheElementOutOfTheLevel)
{
    NPC* npc = NewNPC();
    auto* thing = new MWElementObject;
    engine->elementList.push_back(thing);
    MWOrder* order = StepOrder(*npc, 87);
    // The order itself names no element; it takes the one its step points at, so the target has to
    // be in place before Run.
    CurrentStepOf(*npc)->target = thing;
    EXPECT_EQ(Run(*npc, order), "1220223");
    EXPECT_EQ(firstPosture, 10);
    EXPECT_EQ(npc->sprite->posture, 0);
    // Picking up switches the element off; it is not deleted, and so can still be read here.
    EXPECT_EQ(thing->active, 0);
}

TEST_F(NPCOrdersTest, FreeingAHeldElement)
{
    for (const int32_t heldState : {6, 0}) {
        SCOPED_TRACE(heldState);
        NPC* npc = NewNPC();
        NPC* prisoner = NewNPC();
        // State 6 is a held NPC. The row with 0 runs the same order on a free one, which must get
        // neither the action code 211 nor an event.
        prisoner->actorState = heldState;
        MWOrder* order = StepOrder(*npc, 206);
        CurrentStepOf(*npc)->target = prisoner;
        Run(*npc, order);
        EXPECT_EQ(prisoner->actionCode, heldState == 6 ? 211 : 0);
        // The emptiness check has to come first, since taking the last event of an empty list is
        // undefined.
        const bool told = !prisoner->receivedEvents.empty() &&
                          prisoner->receivedEvents.back().code == MWAIEvent::kRecovered;
        EXPECT_EQ(told, heldState == 6);
    }
}

TEST_F(NPCOrdersTest, StuckProjectileGoesWithTheNPC)
{
    struct Case {
        int32_t kind;
        bool flyingAfter;
    };
    // Dying and 268 carry it along; being carried clears its flying flag.
    const Case cases[] = {{33, true}, {268, true}, {108, false}, {110, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        NPC* npc = NewNPC();
        auto* knife = new MWElementProjectile;
        engine->elementList.push_back(knife);
        // Starts as the opposite of the expected value, so a row passes only if the order really
        // changes the flag.
        knife->flying = c.flyingAfter ? 0 : 1;
        npc->attachedProjectile = knife;
        MWOrder* order = StepOrder(*npc, c.kind);
        Run(*npc, order);
        EXPECT_EQ(knife->flying, c.flyingAfter ? 1 : 0);
        if (c.flyingAfter) {
            EXPECT_EQ(knife->animationId, 113u);
            EXPECT_EQ(knife->sprite->groundPoint, npc->sprite->groundPoint);
        }
    }
}

TEST_F(NPCOrdersTest, StoneThrowNeedsAStone)
{
    NPC* bare = NewNPC();
    // Has to run before the stone below is put into the engine's element list. The thrower further
    // down gets the same order, with the same command and direction, and finds one.
    MWOrder* none = StepOrder(*bare, 44, 131, 2);
    EXPECT_EQ(Run(*bare, none), "3") << "without a stone the throw ends at once";

    auto* pebble = new MWElementObject;
    pebble->SetSubtype(3);
    auto* stone = new MWElementProjectile;
    stone->SetSubtype(15);
    // Inactive until it is thrown, which makes the check at the end of the test show that the
    // launch activates it.
    stone->active = 0;
    engine->elementList.push_back(pebble);
    engine->elementList.push_back(stone);
    NPC* thrower = NewNPC();
    MWOrder* order = StepOrder(*thrower, 44, 131, 2);
    EXPECT_EQ(Run(*thrower, order), "1220223");
    EXPECT_EQ(thrower->sprite->direction, 2);
    // Launched from the hand, in the facing direction, as a flying stone.
    MWVector3D body;
    // The throw is expected to start at the body point, so this is read from the thrower after the
    // turn to direction 2.
    thrower->GetBodyPoint(body);
    EXPECT_FLOAT_EQ(stone->startPoint.x, body.x);
    EXPECT_FLOAT_EQ(stone->startPoint.y, body.y);
    EXPECT_FLOAT_EQ(stone->startPoint.z, body.z);
    EXPECT_EQ(stone->animationId, 124u);
    EXPECT_EQ(stone->fuse, MWElementProjectile::kFlying);
    MWVector3D aim;
    stone->GetAimPoint(aim);
    const VCGeoVector2D facing = thrower->GetFacingVector();
    const VCGeoVector2D flown(aim.x - body.x, aim.y - body.y);
    // Guards the division by the length in the next check, which would otherwise work with zero if
    // the aim lay exactly over the hand.
    ASSERT_GT(flown.Length(), 0.0f);
    // The dot product divided by both lengths is the cosine of the angle between flight and
    // facing. A value near 1 means the same direction; how far the stone flies is not checked.
    EXPECT_NEAR((flown.x * facing.x + flown.y * facing.y) / flown.Length() / facing.Length(), 1.0f,
                1e-4f);
    EXPECT_EQ(stone->active, 1);
}

TEST_F(NPCOrdersTest, KnockedDownInPlaceOrOutOfADoorway)
{
    MWSectorMotionArea building(MWSector::kKindWalkable | MWSector::kKindBuilding);
    MWSectorMotionArea street(MWSector::kKindWalkable);
    MWConnection door;
    // The door lies 50 units from (100, 100), where the villain stands, so a fall that starts in
    // the doorway ends at a clearly different place from one on the spot.
    door.middlePoint = VCGeoPoint2D(150, 100);
    struct Case {
        MWSector* area;
        MWConnection* connection;
        bool outOfTheDoorway;
    };
    // Only inside a building and at a connection does the NPC fall from the doorway; a step
    // without a connection falls in place.
    const Case cases[] = {
        {&street, &door, false}, {&building, nullptr, false}, {&building, &door, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.area == &building ? "building" : "street")
                                        << (c.connection != nullptr ? " door" : ""));
        // Seeded again for each row, so that the random part of a fall does not depend on the rows
        // before it.
        ShellSeedRandom(7);
        Villain* villain = NewNPC<Villain>();
        villain->sprite->motionArea = c.area;
        // The direction is 4 and the expected facing 12, half a turn further. The play is given
        // 200 ticks because the check asks for its end and not for a fixed length.
        MWOrder* order = StepOrder(*villain, 204, 162, 4);
        CurrentStepOf(*villain)->connection = c.connection;
        const std::string statuses = Run(*villain, order, 200);
        EXPECT_EQ(statuses.back(), '3');
        EXPECT_EQ(firstPosture, 8);
        EXPECT_EQ(villain->sprite->posture, 2);
        EXPECT_EQ(villain->turnedOver, 1);
        EXPECT_EQ(villain->sprite->direction, 12) << "the facing flips";
        EXPECT_EQ(villain->actionCode, 211);
        // Not stunned, the villain lies (0 / 2) and posts itself event 15 to get up at once.
        ASSERT_FALSE(villain->states.empty());
        EXPECT_EQ(villain->states.back().state, 0);
        EXPECT_EQ(villain->states.back().behaviourCode, 2);
        ASSERT_FALSE(villain->handed.empty());
        EXPECT_EQ(villain->handed.back().code, MWAIEvent::kRecovered);
        const VCGeoPoint2D at = villain->sprite->groundPoint;
        if (c.outOfTheDoorway) {
            // Measured from the middle of the door and not from where the villain stood. The upper
            // limit is 10 + 31 * 3.125 + 1 = 107.875 units.
            const float fallen = std::hypot(at.x - 150.0f, at.y - 100.0f);
            EXPECT_GT(fallen, 5.0f);
            EXPECT_LE(fallen, 10.0f + 31 * 3.125f + 1.0f);
        } else {
            EXPECT_EQ(at, VCGeoPoint2D(100, 100));
        }
    }
}

TEST_F(NPCOrdersTest, WalkArrivesAtItsPoint)
{
    // At the end of a passage step without a connection to go through, the arrival is marked.
    for (const int32_t command : {99, MWStepCommand::kPassage}) {
        SCOPED_TRACE(command);
        NPC* npc = NewNPC();
        MWOrder* order = StepOrder(*npc, 3, command);
        // Forty units to the right of the start. The arrival is accepted within 4 units, since a
        // walk goes in steps and need not end exactly on its point.
        order->point = VCGeoPoint2D(140, 100);
        const std::string statuses = Run(*npc, order, 100);
        EXPECT_EQ(statuses.back(), '3');
        EXPECT_EQ(npc->sprite->posture, 0);
        EXPECT_NEAR(npc->sprite->groundPoint.x, 140.0f, 4.0f);
        // Both commands run the same walk; the mark comes from the step's command alone.
        EXPECT_EQ(npc->sprite->spareByte, command == MWStepCommand::kPassage ? 1 : 0);
    }
}

// ---------------------------------------------------------------------------------------------
// The villain's order kinds.

TEST_F(NPCOrdersTest, DrunkVillainsStaggerSoberOnesNever)
{
    struct Case {
        uint8_t alcohol;
        // Limits and not exact numbers, because the staggers are random. A total near the alcohol
        // value over 4096 ticks means a chance of about alcohol / 4096 per tick. Zero alcohol has
        // to give exactly none.
        uint32_t least, most;
    };
    // Over 4096 idle ticks about the alcohol's number of staggers.
    const Case cases[] = {{0, 0, 0}, {100, 60, 140}, {255, 180, 330}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alcohol));
        ShellSeedRandom(3);
        Villain* villain = NewNPC<Villain>();
        villain->bloodAlcohol = c.alcohol;
        // Sequences of earlier rows stay with the manager, so just the growth is counted.
        const size_t before = Manager().sequences.size();
        for (int tick = 0; tick < 4096; ++tick) {
            // The villain has no order at all here. The first tick is marked as the start of
            // idling and the others continue it.
            villain->newOrder = tick == 0 ? 1 : 0;
            villain->ExecuteOrder(nullptr);
        }
        const size_t staggers = Manager().sequences.size() - before;
        EXPECT_GE(staggers, c.least);
        EXPECT_LE(staggers, c.most);
        if (staggers == 0) continue;
        // The stagger is a sequence of its own whose first step goes to a point 10 units away with
        // action 133. The distance is taken from (100, 100), because the loop executes idle ticks
        // and does not move the villain.
        const MWSequenceElement& step = *Manager().sequences.back()->elements.front();
        EXPECT_EQ(step.command, MWStepCommand::kGoTo);
        EXPECT_EQ(step.actionCode, 133);
        EXPECT_NEAR(std::hypot(step.point.x - 100.0f, step.point.y - 100.0f), 10.0f, 0.01f);
    }
    // A villain with an order of its own does not stagger.
    ShellSeedRandom(3);
    Villain* busy = NewNPC<Villain>();
    busy->bloodAlcohol = 255;
    MWOrder* order = StepOrder(*busy, 0);
    const size_t before = Manager().sequences.size();
    // At the highest alcohol value 256 idle ticks would bring about 256 * 255 / 4096, or 16,
    // staggers. None at all therefore shows that an order suppresses them.
    for (int tick = 0; tick < 256; ++tick) busy->ExecuteOrder(order);
    EXPECT_EQ(Manager().sequences.size(), before);
}

TEST_F(NPCOrdersTest, DrunkVillainsTurnInBiggerSteps)
{
    struct Case {
        uint8_t alcohol;
        uint16_t target;
        uint16_t after;
    };
    // All start from direction 4. Towards 11 a sober villain reaches 5 after one tick and a drunk
    // one 6. With 6 as the target, just two away, the drunk one moves by a single step to 5.
    // Towards 2 the turn goes downwards, to 3.
    const Case cases[] = {{0, 11, 5}, {60, 11, 6}, {60, 6, 5}, {0, 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.alcohol) << " to " << c.target);
        Villain* villain = NewNPC<Villain>();
        villain->bloodAlcohol = c.alcohol;
        MWOrder* order = StepOrder(*villain, 3);
        order->point = VCGeoPoint2D(300, 300);
        villain->sprite->targetDirection = c.target;
        // A single tick marked as the start of the order, because the size of the first turn is
        // what counts. A longer run would hide it.
        villain->newOrder = 1;
        villain->ExecuteOrder(order);
        EXPECT_EQ(villain->sprite->direction, c.after);
    }
}

TEST_F(NPCOrdersTest, VillainShotIsCountedAndMarkedOrHeard)
{
    engine->eventLogSwitch = 1;
    MWFirearm rifle;
    MWFirearm trail;
    // The mark stands in the first maximum and in the last minimum damage entry. A weapon with it
    // leaves a shot trace and is not heard; the plain rifle does the reverse.
    trail.maxDamage[0] = MWFirearm::kTrailMark;
    trail.minDamage[MWFirearm::kDamagePoints - 1] = MWFirearm::kTrailMark;
    NPC* target = NewNPC();
    target->sprite->SetPosition(VCGeoPoint2D(200, 100));
    target->sprite->Update();
    struct Case {
        MWFirearm* weapon;
        bool atElement;
        size_t heard;
        size_t traces;
    };
    // The last row has no weapon: the play still runs to its end, but no round is spent, nothing
    // is shot at, and there is neither a sound nor a trace.
    const Case cases[] = {
        {&rifle, true, 1, 0}, {&rifle, false, 1, 0}, {&trail, true, 0, 1}, {nullptr, true, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.weapon == &trail ? "trail " : "rifle ")
                                        << (c.atElement ? "element" : "point"));
        // Emptied for each row, so that Broadcasts counts this shot alone. The traces are not
        // cleared, which is why their number is compared with the one before.
        engine->eventLog.RemoveAll();
        const size_t tracesBefore = engine->GetShotTraces(false).size();
        Villain* villain = NewNPC<Villain>();
        villain->weapon = c.weapon;
        MWOrder* order = StepOrder(*villain, 8);
        if (c.atElement)
            order->target = target;
        else
            order->point = VCGeoPoint2D(200, 150);
        EXPECT_EQ(Run(*villain, order), "1220223");
        const bool fired = c.weapon != nullptr;
        // Six rounds are what a new villain has here. A shot at a point costs one as well,
        // although just shots at an element appear in shotAt.
        EXPECT_EQ(villain->rounds, fired ? 5 : 6);
        EXPECT_EQ(villain->shotAt.size(), fired && c.atElement ? 1u : 0u);
        EXPECT_EQ(Broadcasts(2), c.heard);
        EXPECT_EQ(engine->GetShotTraces(false).size() - tracesBefore, c.traces);
    }
    // A villain out of rounds still fires as ordered; its count does not wrap round.
    Villain* empty = NewNPC<Villain>();
    empty->weapon = &rifle;
    empty->rounds = 0;
    MWOrder* order = StepOrder(*empty, 8);
    order->target = target;
    Run(*empty, order);
    EXPECT_EQ(empty->shotAt.size(), 1u);
    EXPECT_EQ(empty->rounds, 0);
}

TEST_F(NPCOrdersTest, StrikeHitsOnlyAVictimWithinReach)
{
    // One distance on each side of the reach. The checks below use 30 to tell the two rows apart;
    // the exact limit is not tested.
    for (const float distance : {20.0f, 40.0f}) {
        SCOPED_TRACE(distance);
        Villain* villain = NewNPC<Villain>();
        NPC* victim = NewNPC();
        victim->sprite->SetPosition(VCGeoPoint2D(100 + distance, 100));
        victim->sprite->Update();
        MWOrder* order = StepOrder(*villain, 36);
        CurrentStepOf(*villain)->target = victim;
        const size_t before = Manager().sequences.size();
        EXPECT_EQ(Run(*villain, order), "1220223");
        EXPECT_EQ(villain->sprite->direction, 4) << "faces the victim";
        // The strike plays to its end and turns the villain in both rows. The difference is
        // whether a sequence is launched for the victim.
        ASSERT_EQ(Manager().sequences.size() - before, distance < 30 ? 1u : 0u);
        if (distance >= 30) continue;
        // The hit is a step of the victim, with the villain as its target, so the roles are
        // reversed compared with the strike's own step.
        const MWSequenceElement& hit = *Manager().sequences.back()->elements.front();
        EXPECT_EQ(hit.command, MWStepCommand::kHit);
        EXPECT_EQ(hit.actor, victim);
        EXPECT_EQ(hit.target, villain);
        EXPECT_EQ(hit.valueA, 50);
        EXPECT_EQ(hit.priority, S::kPriorityByActor);
    }
}

TEST_F(NPCOrdersTest, VillainTakesTheGun)
{
    Villain* villain = NewNPC<Villain>();
    auto* gun = new MWElementObject;
    engine->elementList.push_back(gun);
    // Switched off and far away, so that the order has to bring the gun back into the level and
    // move the villain to it. It does both in its single tick.
    gun->active = 0;
    gun->sprite->SetPosition(VCGeoPoint2D(300, 300));
    gun->sprite->Update();
    villain->gun = gun;
    MWOrder* order = StepOrder(*villain, 90);
    EXPECT_EQ(Run(*villain, order), "3");
    EXPECT_EQ(villain->sprite->posture, 13);
    EXPECT_EQ(villain->actionCode, 67);
    EXPECT_EQ(gun->active, 1);
    EXPECT_EQ(villain->sprite->groundPoint.x, 300.0f);
}

TEST_F(NPCOrdersTest, VillainPlaysAndReloads)
{
    MWFirearm rifle;
    rifle.roundsPerLoad = 8;
    struct Case {
        int32_t kind;
        int32_t postureAtStart;
        int32_t postureAtEnd;
        bool reloads;
    };
    // Kinds 106 and 107 leave the posture alone, so they show the 3 set below. The other kinds set
    // their own at the start, and 136 and 137 change it again at the end: from 10 to 0 and from 2
    // to 10.
    const Case cases[] = {
        {104, 0, 0, false},   {136, 10, 0, true}, {137, 2, 10, true}, {138, 1, 1, true},
        {154, 13, 13, false}, {106, 3, 3, false}, {107, 3, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Villain* villain = NewNPC<Villain>();
        villain->sprite->posture = 3;
        villain->weapon = &rifle;
        // One round left, which differs both from a full load of 8 and from an empty weapon. A
        // reload fills up to roundsPerLoad and does not add to the rest, which would give 9.
        villain->rounds = 1;
        MWOrder* order = StepOrder(*villain, c.kind);
        EXPECT_EQ(Run(*villain, order), "1220223") << "ends with the animation";
        EXPECT_EQ(firstPosture, c.postureAtStart);
        EXPECT_EQ(villain->sprite->posture, c.postureAtEnd);
        EXPECT_EQ(villain->rounds, c.reloads ? 8 : 1);
    }
}

TEST_F(NPCOrdersTest, HotCornerStepEndsFacingTheStepsDirection)
{
    Villain* villain = NewNPC<Villain>();
    // The way leads to the right, in direction 4, while the step asks for 9. Facing 9 at the end
    // therefore cannot be left over from the walk.
    MWOrder* order = StepOrder(*villain, 214, 23, 9);
    order->point = VCGeoPoint2D(130, 100);
    const std::string statuses = Run(*villain, order, 100);
    EXPECT_EQ(statuses.back(), '3');
    EXPECT_EQ(villain->sprite->direction, 9);
    // The target direction has to agree as well, otherwise a sprite that turns towards it would
    // leave the direction just reached.
    EXPECT_EQ(villain->sprite->targetDirection, 9);
}

TEST_F(NPCOrdersTest, LiftWaitCallsThenShoutsThenRides)
{
    engine->eventLogSwitch = 1;
    MWSectorLift lift;
    MWSectorMotionArea landing;
    MWSectorMotionArea elsewhere;
    MWConnection gate;
    // The gate joins the lift with the landing. The order takes a villain standing on the landing
    // and refuses one in another sector, which is the third case below.
    gate.kind = MWConnection::kKindLiftGate4;
    gate.sideA = &lift;
    gate.sideB = &landing;

    // A busy lift: the phrase at 11, the shout at 1 with the counter back at 500.
    Villain* waiting = NewNPC<Villain>();
    waiting->sprite->motionArea = &landing;
    lift.departureDelay = 1000;
    MWOrder* order = StepOrder(*waiting, 237);
    CurrentStepOf(*waiting)->connection = &gate;
    // Sixty ticks are enough for one whole countdown and the first part of the next. The shout
    // comes with eleven ticks left, and these bring the fresh 500 down to 489. Since that is still
    // far from 11, the phrase is said just once.
    EXPECT_EQ(Run(*waiting, order, 60), std::string(60, '2'));
    EXPECT_EQ(waiting->phrases, std::vector<uint16_t>{28});
    EXPECT_EQ(Broadcasts(2), 1u);
    EXPECT_EQ(waiting->moveState, 500 - 11);

    // A ready lift takes the villain on.
    lift.departureDelay = 0;
    Villain* rider = NewNPC<Villain>();
    rider->sprite->motionArea = &landing;
    MWOrder* boarding = StepOrder(*rider, 237);
    CurrentStepOf(*rider)->connection = &gate;
    EXPECT_EQ(Run(*rider, boarding), "3");
    EXPECT_EQ(lift.riders, 1);

    // Standing in another sector ends the order.
    Villain* astray = NewNPC<Villain>();
    astray->sprite->motionArea = &elsewhere;
    MWOrder* lost = StepOrder(*astray, 237);
    CurrentStepOf(*astray)->connection = &gate;
    // One tick is enough: the order is given up with status 5 at once and the villain does not
    // start waiting.
    EXPECT_EQ(Run(*astray, lost, 1), "5");
}

TEST_F(NPCOrdersTest, VillainMovesArriveAtTheirPoints)
{
    struct Case {
        int32_t kind;
        uint8_t alcohol;
        int32_t animation;
    };
    // Walk, run, the passage walk (slow when drunk) and the stagger step.
    const Case cases[] = {{3, 0, 3},   {3, 60, 3},   {5, 0, 5},
                          {240, 0, 3}, {240, 60, 3}, {133, 0, 133}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " alcohol " << int(c.alcohol));
        Villain* villain = NewNPC<Villain>();
        villain->bloodAlcohol = c.alcohol;
        MWOrder* order = StepOrder(*villain, c.kind);
        order->point = VCGeoPoint2D(140, 100);
        // The first tick is executed by hand, because the animation has to be read straight after
        // the start; by the end of the move it may have been replaced.
        villain->newOrder = 1;
        villain->ExecuteOrder(order);
        EXPECT_EQ(villain->sprite->currentAnimation, c.animation);
        if (c.kind == 133) {
            EXPECT_EQ(order->flagC, 0) << "the one-shot byte is cleared";
        }
        // The order is already under way, so the following ticks must not be taken for another
        // start.
        villain->newOrder = 0;
        std::string statuses = Run(*villain, order, 100);
        EXPECT_EQ(statuses.back(), '3');
        EXPECT_NEAR(villain->sprite->groundPoint.x, 140.0f, 4.0f);
    }
    // The kinds the villain leaves to the NPC: kneeling turn.
    Villain* kneeling = NewNPC<Villain>();
    EXPECT_EQ(Run(*kneeling, StepOrder(*kneeling, 117), 3), "122");
    EXPECT_EQ(kneeling->sprite->posture, 10);
    EXPECT_EQ(kneeling->sprite->currentAnimation, 7);
}

// ---------------------------------------------------------------------------------------------
// Sequence commands and step ends.

TEST_F(NPCOrdersTest, CommandsTheNPCCarriesOutItselfFinishTheirSteps)
{
    // Collects the warnings from here on, so it has to exist before the script events below are
    // handled.
    ReportCollector reports;
    NPC* npc = NewNPC();
    NPC* unscripted = NewNPC();

    S* lock = OwnedStep(MWStepCommand::kLockBehaviour, npc);
    npc->HandleSequenceCommand(lock);
    EXPECT_EQ(npc->locked, 1);
    EXPECT_EQ(npc->keepEventsWhileLocked, 0);

    S* unlock = OwnedStep(MWStepCommand::kUnlockBehaviour, npc);
    npc->HandleSequenceCommand(unlock);
    EXPECT_EQ(npc->locked, 0);

    S* speak = OwnedStep(MWStepCommand::kSpeak, npc);
    speak->count = 33;
    npc->HandleSequenceCommand(speak);
    EXPECT_EQ(npc->phrases, std::vector<uint16_t>{33});

    // A custom event to an NPC without a script, or naming no NPC at all, is only warned of.
    S* toUnscripted = OwnedStep(MWStepCommand::kScriptEvent, npc);
    toUnscripted->target = unscripted;
    toUnscripted->count = 7;
    npc->HandleSequenceCommand(toUnscripted);
    S* toNobody = OwnedStep(MWStepCommand::kScriptEvent, npc);
    npc->HandleSequenceCommand(toNobody);
    // Two, because both the step with an unscripted target and the one without a target give this
    // warning.
    EXPECT_EQ(reports.Count("Sending an custom event to a non scripted NPC"), 2);

    // The two failed script events are done as well. A step left open here would keep its sequence
    // from going on.
    for (S* step : {lock, unlock, speak, toUnscripted, toNobody}) {
        SCOPED_TRACE(step->command);
        EXPECT_EQ(step->state, S::kDone);
    }

    // Others are the human's: an animation substitute.
    S* substitute = OwnedStep(MWStepCommand::kReplaceAnimation, npc);
    substitute->actionCode = 3;
    substitute->actionCode2 = 5;
    npc->HandleSequenceCommand(substitute);
    // This step is not in the list above, since its effect is checked on the sprite and not by its
    // state.
    EXPECT_EQ(npc->sprite->substitutedAnimations.GetCount(), 1u);
}

TEST_F(NPCOrdersTest, StepEndsReportedToTheBehaviour)
{
    // What comes after the ended step: nothing, a wait, a go-to, or a step hung on its waiting
    // pointer. A wait directly after it still lets the end be reported, while a go-to or a queued
    // step keeps it back.
    enum Tail {
        kNone,
        kWaits,
        kOther,
        kQueued
    };
    struct Case {
        int32_t command;
        int32_t endState;
        Tail tail;
        int32_t event; // -1 none; 99 the distraction renewed
    };
    // Commands 23, 18 and 154 report a movement as done or failed, while 50 reports kStepEnded
    // although its state is kEnded. A cancelled step reports nothing, and neither do 47, 53 and
    // 153.
    const Case cases[] = {
        {23, S::kDone, kNone, MWAIEvent::kMovementDone},
        {18, S::kEnded, kNone, MWAIEvent::kMovementFailed},
        {154, S::kDone, kWaits, MWAIEvent::kMovementDone},
        {24, S::kCancelled, kNone, -1},
        {23, S::kDone, kOther, -1},
        {23, S::kDone, kQueued, -1},
        {28, S::kDone, kNone, MWAIEvent::kStepEnded},
        {50, S::kEnded, kWaits, MWAIEvent::kStepEnded},
        {69, S::kDone, kNone, MWAIEvent::kStepEnded},
        {149, S::kDone, kNone, MWAIEvent::kStepEnded},
        {163, S::kDone, kNone, MWAIEvent::kStepEnded},
        {47, S::kDone, kNone, -1},
        {53, S::kDone, kNone, -1},
        {153, S::kDone, kNone, -1},
        {157, S::kDone, kWaits, 99},
        {157, S::kDone, kNone, 99},
        {157, S::kDone, kOther, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.command << " state " << c.endState << " tail " << c.tail);
        NPC* npc = NewNPC();
        S* step = OwnedStep(c.command, npc);
        S* later = nullptr;
        if (c.tail == kWaits || c.tail == kOther) {
            later = Step(c.tail == kWaits ? MWStepCommand::kWait : MWStepCommand::kGoTo, npc, 2);
            later->AppendTo(*step->sequence);
            step->SetNext(later);
            // A check follows the wait or the go-to, so the row also shows that it is the next
            // step that decides and not the end of the whole sequence.
            S* last = Step(MWStepCommand::kCheck, npc, 3);
            last->AppendTo(*step->sequence);
            later->SetNext(last);
        }
        if (c.tail == kQueued) step->waiting = OwnedStep(MWStepCommand::kWait, npc);
        step->state = c.endState;
        // Still diverted and composed: a step-end renewal restarts the distraction timer.
        npc->attentionDiverted = 1;
        npc->composure = 1;
        npc->OnSequenceEnded(step);
        std::vector<int32_t> events;
        for (const MWAIEvent& event : npc->receivedEvents) events.push_back(event.code);
        // Not a real event code: 99 is added when the timer is running, so that the renewal can be
        // compared in the same list as the events.
        if (npc->distractionTimerOn != 0) events.push_back(99);
        EXPECT_EQ(events, c.event < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c.event});
        // The queued step was made by OwnedStep in its own right, so the link to it is cut before
        // the row ends.
        step->waiting = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// The player's actions on NPCs.

TEST_F(NPCOrdersTest, CursorOverALyingNPC)
{
    NPC* npc = NewNPC();
    auto* brannock = NewActor<MWBrannock>();
    auto* olmedo = NewActor<MWOlmedo>();
    auto* knife = new MWElementProjectile;
    engine->elementList.push_back(knife);
    struct Case {
        int32_t posture;
        int32_t action;
        bool knifeStuck;
        MWElementActor* actor;
        uint16_t cursor; // 0: the record as it was
    };
    // A stuck knife changes the cursor from 116 to 179 for Brannock but not for Olmedo. Action 139
    // counts as lying too. Over a standing NPC, or without an actor, the record keeps its 0.
    const Case cases[] = {
        {14, 210, false, brannock, 116}, {2, 211, false, olmedo, 116},
        {2, 271, true, olmedo, 116},     {2, 139, true, brannock, 179},
        {14, 210, true, brannock, 179},  {0, 0, true, brannock, 0},
        {14, 210, false, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.posture << "/" << c.action << (c.knifeStuck ? " knife" : ""));
        // The record is shared and keeps the cursor of the row before, so it is set back to 0;
        // otherwise the rows that expect no change would see an old value. Before the first call
        // there may be no record yet.
        if (MWElementActorNPC::gSharedCursor != nullptr)
            MWElementActorNPC::gSharedCursor->SetCursor(0, nullptr, nullptr);
        npc->sprite->posture = c.posture;
        npc->actionCode = c.action;
        npc->attachedProjectile = c.knifeStuck ? knife : nullptr;
        MWElementEvent* record = npc->GetCursorEvent(c.actor);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record, MWElementActorNPC::gSharedCursor.get()) << "one record for all NPCs";
        EXPECT_EQ(record->cursorId, c.cursor);
    }
}

TEST_F(NPCOrdersTest, ActionsPossibleByType)
{
    auto* brannock = NewActor<MWBrannock>();
    auto* laden = NewActor<MWBrannock>();
    // Holding somebody is what separates this Brannock from the other one, and it is enough to
    // rule out acting on a body.
    laden->heldActor = brannock;
    auto* olmedo = NewActor<MWOlmedo>();
    auto* loaded = NewActor<LoadedOlmedo>();
    Person* stranger = NewActor<Person>();
    enum Who {
        kNobody,
        kBrannock,
        kLaden,
        kOlmedo,
        kLoaded,
        kStranger
    };
    struct Case {
        int type;
        int32_t posture;
        int32_t action;
        Who who;
        bool hit;
        bool expected;
    };
    // Who acts changes the answer for the same body. With action 108 Brannock is refused, while
    // Olmedo may act even without a hit; with 109 he may not. For action 139 Olmedo does need the
    // hit. Types 1, 2 and 4 are used for the same kind of action.
    const Case cases[] = {
        {0, 0, 0, kNobody, true, true},
        {15, 0, 0, kNobody, false, false},
        // Acting on a body: dead or lying, then by who acts.
        {1, 14, 210, kBrannock, true, true},
        {2, 2, 211, kBrannock, true, true},
        {4, 2, 271, kBrannock, false, false},
        {1, 0, 0, kBrannock, true, false},
        {1, 14, 210, kNobody, true, false},
        {1, 14, 210, kLaden, true, false},
        {1, 14, 108, kBrannock, true, false},
        {1, 14, 210, kStranger, true, false},
        {1, 2, 139, kOlmedo, true, true},
        {1, 2, 139, kOlmedo, false, false},
        {1, 14, 108, kOlmedo, false, true},
        {1, 14, 109, kOlmedo, true, false},
        {1, 14, 210, kLoaded, true, false},
        // A dead body with health left.
        {3, 14, 210, kNobody, true, true},
        {3, 0, 0, kNobody, true, false},
        // The living.
        {5, 0, 0, kNobody, true, true},
        {6, 14, 210, kNobody, true, false},
        {7, 0, 0, kNobody, false, false},
        // Stunned and free.
        {12, 2, 139, kNobody, true, false},
        {12, 14, 139, kNobody, true, true},
        {12, 0, 0, kNobody, true, true},
        {13, 0, 0, kNobody, true, false},
        {8, 0, 0, kNobody, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " " << c.posture << "/" << c.action
                                        << " who " << c.who << " hit " << c.hit);
        NPC* npc = NewNPC();
        npc->sprite->posture = c.posture;
        npc->actionCode = c.action;
        npc->hit = c.hit;
        // Indexed by the Who value, so the entries have to stay in the order of that enum.
        MWElementActor* const actors[] = {nullptr, brannock, laden, olmedo, loaded, stranger};
        EXPECT_EQ(npc->CanPerformAction(VCGeoPoint2D(100, 80), actors[c.who], c.type), c.expected);
    }

    // Nothing on an inactive or held NPC.
    NPC* held = NewNPC();
    // Type 0 is possible on a plain NPC, as the first row above shows, so the two refusals below
    // come from the state and the active flag.
    held->actorState = 6;
    EXPECT_FALSE(held->CanPerformAction(VCGeoPoint2D(), nullptr, 0));
    held->actorState = 0;
    held->active = 0;
    EXPECT_FALSE(held->CanPerformAction(VCGeoPoint2D(), nullptr, 0));
}

TEST_F(NPCOrdersTest, StunnedAndLookingNPCs)
{
    struct Case {
        int type;
        uint8_t stunned;
        uint8_t lookState;
        bool captive;
        bool hit;
        bool expected;
    };
    // The look state makes no difference to type 9, which follows the hit alone. Type 11 needs the
    // stun and is refused once captiveTaken is set, even with a hit.
    const Case cases[] = {
        // Type 9: whoever is hit, awake or stunned, looking about or not.
        {9, 0, 2, false, true, true},
        {9, 1, 2, false, true, true},
        {9, 0, 0, false, true, true},
        {9, 1, 0, false, true, true},
        {9, 0, 2, false, false, false},
        // Type 11: stunned and not held prisoner.
        {11, 1, 2, false, true, true},
        {11, 0, 2, false, true, false},
        {11, 1, 2, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " stunned " << int(c.stunned)
                                        << " look " << int(c.lookState) << " hit " << c.hit);
        NPC* npc = NewNPC();
        npc->stunned = c.stunned;
        npc->vision.lookState = c.lookState;
        npc->captiveTaken = c.captive ? 1 : 0;
        npc->hit = c.hit;
        EXPECT_EQ(npc->CanPerformAction(VCGeoPoint2D(), nullptr, c.type), c.expected);
    }
}

TEST_F(NPCOrdersTest, LookAtTheEyeWithinFifteenUnits)
{
    NPC* npc = NewNPC();
    npc->hit = false;
    MWVector3D eye;
    npc->GetEyePoint(eye);
    // On the screen a point appears higher by its height above the ground, so z is taken off y.
    const VCGeoPoint2D onScreen(eye.x, eye.y - eye.z);
    struct Case {
        float dx, dy;
        bool expected;
    };
    // The limit holds for each axis separately: (15, -15) is accepted although it is about 21
    // units away in a straight line. Half a unit more on x or one more on y is refused.
    const Case cases[] = {{0, 0, true}, {15, -15, true}, {15.5f, 0, false}, {0, -16, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        EXPECT_EQ(npc->CanPerformAction(onScreen.Plus(VCGeoPoint2D(c.dx, c.dy)), nullptr, 14),
                  c.expected);
    }
}

TEST_F(NPCOrdersTest, ActingOnALyingNPCDirectOrPlanned)
{
    // The run column becomes the key flag 0x8 in the call and is expected back as movement mode 5
    // in place of 3.
    struct Case {
        bool knifeStuck;
        bool byOlmedo;
        bool planned;
        bool run;
        int32_t command;
        int32_t parameter;
        uint16_t icon;
    };
    // A stuck knife is pulled out first (95); Olmedo and a body without one get step 79, its
    // parameter -1 when a knife is still stuck.
    const Case cases[] = {
        {true, false, false, false, 95, -1, 19}, {true, false, true, true, 95, -1, 19},
        {false, false, false, true, 79, 0, 22},  {false, false, true, false, 79, 0, 22},
        {true, true, false, false, 79, -1, 22},  {true, true, true, false, 79, -1, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.knifeStuck ? "knife " : "") << (c.byOlmedo ? "Olmedo " : "Brannock ")
                     << (c.planned ? "planned" : "direct") << (c.run ? " running" : ""));
        NPC* npc = NewNPC();
        npc->sprite->posture = 14;
        npc->actionCode = 210;
        auto* knife = new MWElementProjectile;
        engine->elementList.push_back(knife);
        npc->attachedProjectile = c.knifeStuck ? knife : nullptr;
        MWElementActorPC* character = c.byOlmedo
                                          ? static_cast<MWElementActorPC*>(NewActor<MWOlmedo>())
                                          : NewActor<MWBrannock>();
        GameInput input;
        input.planMode = c.planned ? 1 : 0;
        // Both counts are taken before the action, because the rows share one manager and one icon
        // list.
        const size_t sequencesBefore = Manager().sequences.size();
        const size_t iconsBefore = engine->titBits.icons.size();
        npc->PerformAction(input, VCGeoPoint2D(), c.run ? 0x8 : 0, character);
        const int32_t mode = c.run ? 5 : 3;
        const MWSequence* sequence = nullptr;
        if (c.planned) {
            // A planned action stays with the character and is not given to the manager. It
            // consists of the approach and the act itself, and planning ends with it: planMode is
            // back at 0.
            sequence = character->plannedAction.get();
            ASSERT_NE(sequence, nullptr);
            ASSERT_EQ(sequence->elements.size(), 2u);
            EXPECT_EQ(sequence->elements[0]->command, MWStepCommand::kApproach);
            EXPECT_EQ(sequence->elements[0]->actionCode, mode);
            // A run puts the raised copy behind the icon.
            const size_t added = c.run ? 2 : 1;
            ASSERT_EQ(engine->titBits.icons.size(), iconsBefore + added);
            // The first icon added by this action is at the old count, whether or not a raised
            // copy follows it.
            const MWTitBit::Icon& icon = engine->titBits.icons[iconsBefore];
            EXPECT_EQ(icon.subtype, c.icon);
            EXPECT_EQ(icon.element, npc);
            EXPECT_EQ(input.planMode, 0);
            EXPECT_EQ(Manager().sequences.size(), sequencesBefore);
        } else {
            ASSERT_EQ(Manager().sequences.size(), sequencesBefore + 1);
            sequence = Manager().sequences.back().get();
            EXPECT_EQ(character->lastVoiceLine, 1);
            EXPECT_EQ(engine->titBits.icons.size(), iconsBefore);
        }
        const MWSequenceElement& act = *sequence->elements.back();
        EXPECT_EQ(act.command, c.command);
        EXPECT_EQ(act.actor, character);
        EXPECT_EQ(act.target, npc);
        // The parameter is compared for command 79 alone; the rows for 95 carry a value that is
        // not looked at.
        if (c.command == 79) {
            EXPECT_EQ(act.count, c.parameter);
        }
    }
}

TEST_F(NPCOrdersTest, ActingOnAStandingNPCOrWithoutAWayDoesNothing)
{
    NPC* standing = NewNPC();
    auto* brannock = NewActor<MWBrannock>();
    GameInput input;
    const size_t before = Manager().sequences.size();
    standing->PerformAction(input, VCGeoPoint2D(), 0, brannock);
    EXPECT_EQ(Manager().sequences.size(), before);
    EXPECT_EQ(brannock->lastVoiceLine, 0);

    // No way from one area to another without doors: the character says so.
    MWSectorMotionArea here;
    MWSectorMotionArea there;
    NPC* body = NewNPC();
    body->sprite->posture = 14;
    body->sprite->motionArea = &there;
    brannock->sprite->motionArea = &here;
    body->PerformAction(input, VCGeoPoint2D(), 0, brannock);
    EXPECT_EQ(Manager().sequences.size(), before);
    EXPECT_EQ(brannock->lastVoiceLine, 5);
}

TEST_F(NPCOrdersTest, DrawingFadesAndFlashesOutsideOnly)
{
    MWSectorMotionArea building(MWSector::kKindWalkable | MWSector::kKindBuilding);
    const VCGeoBoundingBox2D view(0, 0, 640, 480);
    struct Case {
        bool inside;
        uint8_t active;
        uint8_t flashAfter;
        int32_t fadeAfter;
    };
    // Each drawn frame advances the fade; a flash is spent outside; an inactive NPC is not drawn.
    const Case cases[] = {{false, 1, 0, 4}, {true, 1, 1, 4}, {false, 0, 1, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.inside ? "inside" : "outside") << " active " << int(c.active));
        NPC* npc = NewNPC();
        npc->active = c.active;
        if (c.inside) npc->sprite->motionArea = &building;
        npc->RequestFlash();
        // The total and the remaining ticks start equal, which is a fade at its very beginning.
        npc->fadeTicks = npc->fadeTicksLeft = 5;
        EXPECT_EQ(npc->Draw(0, 1.0f, view, 0, 0), nullptr);
        EXPECT_EQ(npc->flashRequest, c.flashAfter);
        EXPECT_EQ(npc->fadeTicksLeft, c.fadeAfter);
    }
}

// A script class whose FilterEvent keeps its two arguments (at 0 and 4) and counts its calls
// (at 8).
class ScriptedEventTest : public NPCOrdersTest {
protected:
    // The option is saved before it is changed, so TearDown can put it back. The program file has
    // to be written before the machine is initialised, since that loads it by the same base name.
    void SetUp() override
    {
        NPCOrdersTest::SetUp();
        m_scriptOptions = GameSettings::Current().scriptOptions;
        GameSettings::Current().scriptOptions = 1;
        ProgramBuilder program;
        // Twelve bytes hold three 32-bit cells. The function copies its parameters from offsets 0
        // and 4 into the first two, loads 1, adds it to the third cell and returns that 1.
        program.Class("Recorder", 12)
            .Function("FilterEvent", 4)
            .Op(Q_GETPARAM, Obj(0), 0, 0)
            .Op(Q_GETPARAM, Obj(4), 0, 4)
            .Op(Q_LOADI, Vol(0), 0, 1)
            .Op(Q_ADDI, Obj(8), Obj(8), Vol(0))
            .Op(Q_RETURNVALUE, Vol(0));
        ASSERT_TRUE(SCBWriter::SaveFile("orders.scb", program.Write()));
        ASSERT_TRUE(VCSimpleVirtualMachine::Initialize("orders"));
    }
    // The world goes first, because its NPCs may still be bound to script classes when the machine
    // shuts down. The option is restored last.
    void TearDown() override
    {
        NPCOrdersTest::TearDown();
        VCSimpleVirtualMachine::Shutdown();
        GameSettings::Current().scriptOptions = m_scriptOptions;
    }
    // Copies four bytes out of the object's variables, which avoids reading raw storage through an
    // int32_t pointer.
    static int32_t Cell(VMCore& machine, int32_t offset)
    {
        int32_t value = 0;
        std::memcpy(&value, machine.ObjectVariables().At(offset), 4);
        return value;
    }

private:
    // Holds the setting shared by the whole process for the length of one test, so the tests that
    // follow find it unchanged.
    uint8_t m_scriptOptions = 0;
};

TEST_F(ScriptedEventTest, CustomEventReachesTheNamedNPCsScript)
{
    ReportCollector reports;
    NPC* sender = NewNPC();
    NPC* receiver = NewNPC();
    ASSERT_TRUE(receiver->Bind("Recorder"));
    // The NPC is its own script machine: Bind gives it the class, and the pointer and the flag
    // mark it as scripted. Without them the event would end in the warning tested above.
    receiver->script = receiver;
    receiver->scriptBound = 1;
    S* step = OwnedStep(MWStepCommand::kScriptEvent, sender);
    step->target = receiver;
    // Wider than 16 bits on purpose. The top digit is lost on the way, so 0x12345 arrives as
    // 0x2345.
    step->count = 0x12345;
    sender->HandleSequenceCommand(step);
    // The third cell counts the calls, so 1 means that the event was delivered once and not
    // repeated.
    EXPECT_EQ(Cell(*receiver, 8), 1);
    EXPECT_EQ(Cell(*receiver, 0), static_cast<int32_t>(receiver->GetHandle()));
    EXPECT_EQ(Cell(*receiver, 4), 0x2345) << "the value travels as 16 bits";
    EXPECT_EQ(reports.Count("non scripted"), 0);
    EXPECT_EQ(step->state, S::kDone);
}

// Outside a world: the shared cursor record goes with the NPCs.
TEST(NPCCursorTest, SharedRecordIsFreedWithTheNPCs)
{
    // Held by a unique_ptr and not by the fixture, since the test has to decide when the last NPC
    // goes.
    auto npc = std::make_unique<NPC>();
    // A null actor is allowed and still creates the record; the second call has to return the same
    // one.
    MWElementEvent* record = npc->GetCursorEvent(nullptr);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(npc->GetCursorEvent(nullptr), record);
    // With the only NPC gone the shared pointer has to be null again, so that a later NPC creates
    // a new record and does not use a freed one.
    npc.reset();
    EXPECT_EQ(MWElementActorNPC::gSharedCursor, nullptr);
}

} // namespace
