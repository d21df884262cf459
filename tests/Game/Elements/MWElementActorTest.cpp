// The actor base: acceptance of a step against the current one, requirements and their tags,
// priority classes, the idle action, the small accessors and the points of the body.
#include <gtest/gtest.h>

#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementMobile.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWOlmedo.h"
#include "World/MWConnection.h"
#include "World/MWSector.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"

using namespace actortest;

namespace {

// Checks how an actor takes, refuses, queues and cancels steps, and what it derives from its
// posture and state. The step tests put a running step on an actor by hand, offer a newcomer
// through AcceptSequence, and then read the step states, the waiting chain, the actor's current
// step and the manager's queue. ProbeActor records the starts and the posture codes it is asked
// about, and can be told to refuse. The manager and the engine are shared by the cases of a test,
// so loops that look at the queue empty it first, and engine settings are put back after use. The
// remaining tests call single methods with the sprite's fields set directly.
class ActorAcceptTest : public ActorFixture {};

// Compares component by component with the float tolerance, because the points are the result of
// scaled sums.
void ExpectPoint(const MWVector3D& actual, const MWVector3D& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

// A step that keeps running: command 32 plays the step's animation.
constexpr int32_t kPlays = MWStepCommand::kAnimationOnce;

// Each case sets a running step of one class against a newcomer of another. Each of the two has a
// waiter of its own, so that the joining of the two chains can be seen.
TEST_F(ActorAcceptTest, ConflictWithTheCurrentStep)
{
    // The return value alone does not tell what became of the newcomer. Queued answers true
    // although it only waits, while Split and PreemptWaits answer false although it is kept and
    // sent on later. Only Rejected ends it.
    enum Outcome {
        Rejected,
        Queued,
        Replaced,
        Split,
        Preempted,
        PreemptWaits
    };
    // The current and incoming fields are priority classes. The order kind is that of the order
    // the current step is carrying out, which decides whether it can be broken off.
    struct Case {
        const char* name;
        int32_t current;
        int32_t orderKind;
        int32_t incoming;
        Outcome outcome;
    };
    // A lower class is the more urgent one: 0 pre-empts 7 and 8 pre-empts 9, while 2 rejects 5.
    // Orders 12, 15, 20, 46, 47, 119 and 194 may not be broken off, so against them a newcomer
    // that would pre-empt has to wait. With order 12, replacing becomes splitting.
    const Case cases[] = {
        {"class 2 rejects 5", 2, 3, 5, Rejected},
        {"class 0 queues 1", 0, 3, 1, Queued},
        {"class 1 queues 5", 1, 3, 5, Queued},
        {"class 6 lets 5 replace it", 6, 3, 5, Replaced},
        {"class 6 split by 5 during an uninterruptible order", 6, 12, 5, Split},
        {"class 7 pre-empted by 0", 7, 3, 0, Preempted},
        {"class 7 rejects 12", 7, 3, 12, Rejected},
        {"class 9 pre-empted by 8", 9, 3, 8, Preempted},
        {"pre-empting waits for order 12", 9, 12, 8, PreemptWaits},
        {"pre-empting waits for order 15", 9, 15, 8, PreemptWaits},
        {"pre-empting waits for order 20", 9, 20, 8, PreemptWaits},
        {"pre-empting waits for order 46", 9, 46, 8, PreemptWaits},
        {"pre-empting waits for order 47", 9, 47, 8, PreemptWaits},
        {"pre-empting waits for order 119", 9, 119, 8, PreemptWaits},
        {"pre-empting waits for order 194", 9, 194, 8, PreemptWaits},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The manager outlives the case, so steps queued by an earlier case must not be found by
        // IsQueued in this one.
        Manager().queue.clear();
        ProbeActor* actor = NewActor();
        S* old = RunningStep(*actor, c.current, c.orderKind);
        S* oldWaiter = OwnedStep(kPlays, actor, 9);
        old->waiting = oldWaiter;
        oldWaiter->state = S::kWaiting;
        S* step = OwnedStep(kPlays, actor, c.incoming);
        S* newWaiter = OwnedStep(kPlays, actor, 9);
        step->waiting = newWaiter;
        newWaiter->state = S::kWaiting;

        const bool accepted = actor->AcceptSequence(step);
        switch (c.outcome) {
        case Rejected:
            EXPECT_FALSE(accepted);
            // The refused step is finished, but what waited for it is not lost: its chain is hung
            // behind the waiters of the step that stays.
            EXPECT_EQ(step->state, S::kEnded);
            EXPECT_EQ(actor->currentStep, old);
            // The newcomer's waiters wait behind the current step's.
            EXPECT_EQ(oldWaiter->waiting, newWaiter);
            break;
        case Queued:
            EXPECT_TRUE(accepted);
            EXPECT_EQ(step->state, S::kWaiting);
            EXPECT_EQ(actor->currentStep, old);
            break;
        case Replaced:
            EXPECT_TRUE(accepted);
            EXPECT_EQ(actor->currentStep, step);
            EXPECT_EQ(step->state, S::kRunning);
            // Replacing keeps the old step as a waiting one to be resumed later. Pre-empting,
            // further down, cancels it.
            EXPECT_EQ(old->state, S::kWaiting);
            EXPECT_EQ(actor->starts, std::vector<int32_t>{MWElementActor::kStepCommand});
            break;
        case Split:
            EXPECT_FALSE(accepted);
            EXPECT_EQ(actor->currentStep, old);
            // Emptying the old step makes it end by itself, while its remaining work lives on in a
            // copy. The chain is then old step, newcomer, copy, so the newcomer runs before the
            // old work resumes.
            EXPECT_EQ(old->GetOrderCount(), 0u);
            ASSERT_EQ(old->waiting, step);
            ASSERT_NE(step->waiting, nullptr);
            EXPECT_EQ(step->waiting->command, 99); // the copy of the old step
            break;
        case Preempted:
            EXPECT_TRUE(accepted);
            EXPECT_EQ(actor->currentStep, step);
            // The old step is cancelled for good, and no copy of it is kept. Only its waiters
            // survive, at the end of the newcomer's chain.
            EXPECT_EQ(old->state, S::kCancelled);
            // The old step's waiters follow the newcomer's.
            EXPECT_EQ(newWaiter->waiting, oldWaiter);
            break;
        case PreemptWaits:
            EXPECT_FALSE(accepted);
            EXPECT_EQ(actor->currentStep, old);
            // The old step is not cancelled but loses its orders, so that it finishes through the
            // normal update and then releases the newcomer.
            EXPECT_EQ(old->GetOrderCount(), 0u);
            EXPECT_EQ(step->state, S::kWaiting);
            break;
        }
        if (c.outcome == Split || c.outcome == PreemptWaits) {
            // The old step, without orders, ends at the next tick and the newcomer is sent on.
            actor->Update();
            EXPECT_EQ(old->state, S::kDone);
            EXPECT_EQ(actor->currentStep, nullptr);
            // The actor does not start the newcomer itself. It goes to the manager's queue and the
            // actor is idle until it is sent.
            EXPECT_TRUE(IsQueued(step));
        }
    }
}

// An actor that notes its action code whenever a step of its ends, as a behaviour does when it
// is told of the end at once.
class EndWatchingActor : public ProbeActor {
public:
    void OnSequenceEnded(S* step) override
    {
        // The code is read before the base class handles the end, so the list holds what a
        // listener would see at the moment it is told.
        codesAtEnd.push_back(GetActionCode());
        ProbeActor::OnSequenceEnded(step);
    }
    std::vector<int32_t> codesAtEnd;
};

// Orders are held by smart pointers in their step, so emptying a step frees them. A current order
// kept past that moment would point at freed memory, hence the checks both after the acceptance
// and during the end notice.
TEST_F(ActorAcceptTest, AStepThatLosesItsOrdersToANewcomerLeavesNoOrderBehind)
{
    struct Case {
        const char* name;
        int32_t current;
        int32_t orderKind;
        int32_t incoming;
        bool inSequence;
    };
    // Pre-empted (the old step is cancelled at once, its end told during the acceptance),
    // split inside its sequence, split without one, and made to wait for an order that may not
    // be broken off.
    const Case cases[] = {
        {"pre-empted", 9, 3, 8, true},
        {"split in its sequence", 6, 12, 5, true},
        {"split alone", 6, 12, 5, false},
        {"pre-empting waits", 9, 12, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Manager().queue.clear();
        auto* actor = NewActor<EndWatchingActor>();
        // 77 is none of the order kinds in the table, so finding one of those in codesAtEnd can
        // only come from an order of the old step.
        actor->actionCode = 77;
        S* old = RunningStep(*actor, c.current, c.orderKind);
        // Taking away the pointer to its sequence is enough to make the running step count as one
        // that stands alone.
        if (!c.inSequence) old->sequence = nullptr;
        S* step = OwnedStep(kPlays, actor, c.incoming);
        actor->AcceptSequence(step);
        // Whatever the actor points at is an order of a step it still has, or nothing.
        if (actor->currentOrder != nullptr) {
            ASSERT_NE(actor->currentStep, nullptr);
            // A current order is allowed only together with a current step, and then it must be
            // the first order of that step.
            EXPECT_EQ(actor->currentOrder, actor->currentStep->GetFirstOrder());
            EXPECT_NE(actor->currentStep, old);
        }
        // A step that ended on the way saw no order of the old step.
        for (int32_t code : actor->codesAtEnd) EXPECT_NE(code, c.orderKind);
    }
}

TEST_F(ActorAcceptTest, RefusalsEndTheStepAndSendItsWaitersOn)
{
    struct Case {
        const char* name;
        // Brings about the reason for the refusal on the actor or the step, after both are set up
        // and before the step is offered.
        std::function<void(ProbeActor&, S&)> arrange;
    };
    const Case cases[] = {
        {"requirements fail", [](ProbeActor& a, S&) { a.requirementsHold = false; }},
        {"already finished", [](ProbeActor&, S& s) { s.state = S::kEnded; }},
        {"an idle actor that refuses", [](ProbeActor& a, S&) { a.refuses = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Manager().queue.clear();
        ProbeActor* actor = NewActor();
        S* step = OwnedStep(kPlays, actor);
        S* waiter = OwnedStep(kPlays, actor);
        step->waiting = waiter;
        c.arrange(*actor, *step);
        EXPECT_FALSE(actor->AcceptSequence(step));
        EXPECT_EQ(step->state, S::kEnded);
        EXPECT_EQ(actor->currentStep, nullptr);
        EXPECT_TRUE(actor->starts.empty());
        // The actor has no current step whose chain could take the waiter, so it goes to the
        // manager's queue instead.
        EXPECT_TRUE(IsQueued(waiter));
    }
}

TEST_F(ActorAcceptTest, AcceptedStepRunsItsFirstOrderOrEndsAtOnce)
{
    ProbeActor* actor = NewActor();
    // Posture and state are set to values other than 0, so that the copies the acceptance makes in
    // the step can be told from its defaults.
    actor->sprite->posture = 10;
    actor->actorState = 2;
    S* step = OwnedStep(kPlays, actor);
    EXPECT_TRUE(actor->AcceptSequence(step));
    EXPECT_EQ(step->acceptPosture, 10);
    EXPECT_EQ(step->acceptState, 2);
    EXPECT_EQ(step->priority, 8); // computed from the command
    EXPECT_EQ(step->state, S::kRunning);
    EXPECT_EQ(actor->currentOrder, step->GetFirstOrder());
    // Starting command 32 gives the step one order of kind 234, and the actor's current order
    // points at it.
    EXPECT_EQ(actor->currentOrder->kind, 234);
    EXPECT_EQ(actor->actionCode, MWElementActor::kChooseIdle);
    EXPECT_EQ(actor->newOrder, 1);

    // A start that releases the step: the actor is left without one, and still answers true.
    ProbeActor* other = NewActor();
    S* priorityOnly = OwnedStep(41, other);
    priorityOnly->count = 2;
    // True means that the step was accepted, not that it still runs. Command 41 is done as soon as
    // it starts, and its class is its count, here 2.
    EXPECT_TRUE(other->AcceptSequence(priorityOnly));
    EXPECT_EQ(priorityOnly->priority, 2);
    EXPECT_EQ(priorityOnly->state, S::kDone);
    EXPECT_EQ(other->currentStep, nullptr);
    // A step that got no order is released by the acceptance.
    S* unknown = OwnedStep(150, other);
    // Command 150 produces no order. If the acceptance did not release such a step, the actor
    // would hold a step with nothing to carry out.
    EXPECT_TRUE(other->AcceptSequence(unknown));
    EXPECT_EQ(unknown->state, S::kDone);
    EXPECT_EQ(other->currentStep, nullptr);
}

TEST_F(ActorAcceptTest, PriorityClasses)
{
    ProbeActor* actor = NewActor();
    // Each row lists commands and the class computed from them; the numbers in the last row share
    // class 9.
    const std::vector<std::pair<std::vector<int32_t>, int32_t>> rows = {
        {{1, 10, 17, 23, 28, 29, 32, 33, 34, 36, 81}, 8},
        {{22, 26, 84}, 0},
        {{27, 40}, 7},
        {{39}, 5},
        {{2, 24, 25, 45, 58, 200}, 9},
    };
    for (const auto& [commands, expected] : rows) {
        for (int32_t command : commands) {
            S step;
            step.command = command;
            EXPECT_EQ(actor->OrderPriority(&step), expected) << command;
        }
    }
    // Command 41 carries its class in its count, taken as it is.
    for (int32_t count : {2, -1, 15}) {
        // The count comes back unclamped, even -1 or 15. It is brought into range only when
        // classes are compared or the current one is read.
        S step;
        step.command = 41;
        step.count = count;
        EXPECT_EQ(actor->OrderPriority(&step), count);
    }
    // A class set by the builder is kept; 10 is computed, once.
    S* fixed = OwnedStep(kPlays, actor, 3);
    EXPECT_TRUE(actor->AcceptSequence(fixed));
    EXPECT_EQ(fixed->priority, 3);
    EXPECT_EQ(actor->GetCurrentPriority(), 3);
}

TEST_F(ActorAcceptTest, ClassesOutsideTheTableCountAsTheirEnds)
{
    struct Case {
        const char* name;
        int32_t current;
        int32_t count;
        bool accepted;
    };
    // Below 0 counts as 0 (pre-empts class 7); above 9 as above 9 (class 7 rejects it).
    const Case cases[] = {{"-1 against class 7", 7, -1, true},
                          {"15 against class 7", 7, 15, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeActor* actor = NewActor();
        S* old = RunningStep(*actor, c.current, 3);
        S* step = OwnedStep(41, actor);
        step->count = c.count;
        // Clamped to 0, the class -1 pre-empts the running class 7, and since command 41 ends at
        // its start the newcomer is done at once. 15 counts as 10 and is refused, so that step is
        // ended and the old one runs on.
        EXPECT_EQ(actor->AcceptSequence(step), c.accepted);
        EXPECT_EQ(old->state, c.accepted ? S::kCancelled : S::kRunning);
        EXPECT_EQ(step->state, c.accepted ? S::kDone : S::kEnded);
    }
    ProbeActor* actor = NewActor();
    EXPECT_EQ(actor->GetCurrentPriority(), MWElementActor::kIdlePriority);
    RunningStep(*actor, 15, 3);
    // The readable range is 0 to 10: 15 is reported as 10 and -4 as 0. An actor without a step
    // reports the idle priority.
    EXPECT_EQ(actor->GetCurrentPriority(), 10);
    RunningStep(*actor, -4, 3);
    EXPECT_EQ(actor->GetCurrentPriority(), 0);
}

// Each command yields a code for state, posture and stance. The codes carry tag bits that mark
// them as set, and these are removed before the checks see them.
TEST_F(ActorAcceptTest, RequirementTagsOfTheBase)
{
    MWSector plain(MWSector::kKindWalkable);
    MWSector building(MWSector::kKindWalkable | MWSector::kKindBuilding);
    MWSector lift(MWSector::kKindWalkable | MWSector::kKindLift);
    struct Case {
        const char* name;
        int32_t command;
        uint32_t connectionKind; // for 22
        MWSector* area;
        uint32_t passCode;
        int32_t actionCode;
        uint32_t state, posture;
    };
    // For a passage (22) the result depends on the connection's kind, the sector the actor is in
    // and the pass code. Kind 2 asks for posture code 0x4103 with pass code 4 and 0x4501 with 3,
    // but 0x4101 from a building and nothing from a lift. The running codes 5, 196 and 199 ask for
    // 0x4101, while walking code 3 asks for 0x4113.
    const Case cases[] = {
        {"door of kind 1", 22, 1, &plain, 3, 3, 0x2001, 0x4981},
        {"kind 2 from a building", 22, 2, &building, 3, 3, 0x2001, 0x4101},
        {"kind 2, crouching pass", 22, 2, &plain, 4, 3, 0x2001, 0x4103},
        {"kind 2, other pass", 22, 2, &plain, 3, 3, 0x2001, 0x4501},
        {"kind 2 from a lift", 22, 2, &lift, 4, 3, 0, 0},
        {"kind 0", 22, 0, &plain, 4, 3, 0, 0},
        {"kind 3", 22, 3, &plain, 4, 3, 0, 0},
        {"gate 4, crouching pass", 22, 4, &plain, 4, 3, 0x2001, 0x4103},
        {"gate 5, other pass", 22, 5, &plain, 3, 3, 0x2001, 0x4101},
        {"gate 4 from a lift", 22, 4, &lift, 4, 3, 0, 0},
        {"gate 5 from a building", 22, 5, &building, 3, 3, 0, 0},
        {"run 5", 23, 0, &plain, 3, 5, 0x2001, 0x4101},
        {"run 196", 24, 0, &plain, 3, 196, 0x2001, 0x4101},
        {"run 199", 26, 0, &plain, 3, 199, 0x2001, 0x4101},
        {"walk", 25, 0, &plain, 3, 3, 0x2001, 0x4113},
        {"wait", 27, 0, &plain, 3, 3, 0, 0x4100},
        {"lift", 36, 0, &plain, 3, 3, 0, 0x4100},
        {"turn", 29, 0, &plain, 3, 3, 0x2001, 0x4063},
        {"follow", 81, 0, &plain, 3, 3, 0x2001, 0x4101},
        {"other", 58, 0, &plain, 3, 3, 0, 0},
    };
    ProbeActor* actor = NewActor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MWConnection connection;
        connection.kind = c.connectionKind;
        connection.passAToB = c.passCode;
        S step;
        step.command = c.command;
        step.actionCode = c.actionCode;
        step.connection = &connection;
        actor->sprite->motionArea = c.area;
        // The three results start at 0, so a command without requirements must leave them all at
        // 0.
        uint32_t state = 0, posture = 0, stance = 0;
        actor->GetOrderRequirements(&step, state, posture, stance);
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(posture, c.posture);
        EXPECT_EQ(stance, 0u);
    }
    // The sectors are locals of this test, so the sprite must not keep pointing at one of them.
    actor->sprite->motionArea = nullptr;
    // The checks see the codes without their tags.
    S* walk = OwnedStep(23, actor);
    walk->actionCode = 3;
    actor->CheckOrderRequirements(walk);
    // 0x4113 arrives here as 0x113, without the tag 0x4000. The command is 23 and not 25, so it is
    // the action code 3 that makes it a walk.
    EXPECT_EQ(actor->postureCodes, std::vector<uint32_t>{0x113});
}

TEST_F(ActorAcceptTest, BaseChecksOfStateAndPosture)
{
    ProbeActor* actor = NewActor();
    S step;
    for (int32_t state = 0; state <= 7; ++state) {
        actor->actorState = state;
        const bool holds = state == 0 || state == 1 || state == 2 || state == 6;
        // 0x1FFF sets all the bits below the tag 0x2000. Even with everything permitted, the base
        // accepts only states 0, 1, 2 and 6.
        EXPECT_EQ(actor->CheckStateRequirement(0x1FFF, &step), holds) << state;
    }
    for (int32_t posture = 0; posture <= 14; ++posture) {
        actor->sprite->posture = posture;
        // The qualified call runs the base version itself and passes by any override in the probe
        // class.
        EXPECT_EQ(actor->MWElementActor::CheckPostureRequirement(0x1FFF, &step),
                  posture == 0 || posture == 10)
            << posture;
    }
}

TEST_F(ActorAcceptTest, StanceRequirement)
{
    struct Case {
        const char* name;
        uint32_t code;
        int32_t posture;
        int32_t state;
        std::vector<int32_t> starts;
        int32_t acceptState;
        bool result;
    };
    // 0x80 and 0x40 make the actor take a stance, by starting 58 or 92, and leave him alone if he
    // is in it already or cannot take it. 0x200 and 0x100 only demand state 4 or 5. In the last
    // row 0x280 does both: stance 58 is started, but the state is still 0 at that moment, so the
    // demand fails.
    const Case cases[] = {
        {"0x80 standing takes stance 58", 0x80, 0, 0, {58}, 4, true},
        {"0x80 in stance 4 already", 0x80, 0, 4, {}, 0, true},
        {"0x80 lying takes none", 0x80, 2, 0, {}, 0, true},
        {"0x40 carrying takes stance 92", 0x40, 11, 0, {92}, 5, true},
        {"0x40 in posture 13", 0x40, 13, 4, {92}, 5, true},
        {"0x40 in stance 5 already", 0x40, 3, 5, {}, 0, true},
        {"0x200 needs state 4", 0x200, 0, 0, {}, 0, false},
        {"0x200 in state 4", 0x200, 0, 4, {}, 0, true},
        {"0x100 needs state 5", 0x100, 0, 4, {}, 0, false},
        {"0x100 in state 5", 0x100, 0, 5, {}, 0, true},
        {"0x80 with 0x200 still needs the state", 0x280, 7, 0, {58}, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeActor* actor = NewActor();
        // The empty hook keeps the start from having any effect, so the actor's state stays as the
        // row sets it and only the record of starts grows.
        actor->startHook = [](S*, int32_t) {};
        actor->sprite->posture = c.posture;
        actor->actorState = c.state;
        S step;
        EXPECT_EQ(actor->CheckStanceRequirement(c.code, &step), c.result);
        EXPECT_EQ(actor->starts, c.starts);
        // When a stance is taken, the step's accept state becomes the one that stance leads to: 4
        // for 58 and 5 for 92.
        EXPECT_EQ(step.acceptState, c.acceptState);
    }
}

TEST_F(ActorAcceptTest, IdleActionByPosture)
{
    struct Case {
        const char* name;
        int kind; // 0 plain actor, 1 Brannock, 2 Olmedo, 3 NPC
        int32_t posture;
        int32_t state;
        uint8_t stanceKind;
        uint8_t variant;
        uint8_t stunned;
        bool bigGun;
        int32_t expected;
    };
    // The action code that asks for a choice. A row expecting it means that no idle action exists
    // for that posture and state.
    constexpr int32_t kKept = 187;
    // The order of the tests shows in posture 13: Olmedo gets 89 even in state 4 and with the big
    // gun, others get 213 in state 4 or with the gun, and 67 otherwise. Stance kind and variant
    // count only when a character stands in state 4, where kinds outside 1, 3 and 4 fall back to
    // 28.
    const Case cases[] = {
        {"standing in stance, kind 1", 1, 0, 4, 1, 0, 0, false, 143},
        {"standing in stance, kind 1 variant", 1, 0, 4, 1, 1, 0, false, 144},
        {"standing in stance, kind 3", 1, 0, 4, 3, 0, 0, false, 212},
        {"standing in stance, kind 4", 1, 0, 4, 4, 0, 0, false, 68},
        {"standing in stance, kind 2", 1, 0, 4, 2, 0, 0, false, 28},
        {"standing in stance, no character", 0, 0, 4, 0, 0, 0, false, 28},
        {"standing", 1, 0, 1, 1, 0, 0, false, 0},
        {"posture 12", 0, 12, 4, 0, 0, 0, false, 0},
        {"mounted", 0, 1, 0, 0, 0, 0, false, 16},
        {"lying character", 1, 2, 0, 0, 0, 0, false, 7},
        {"lying stunned character", 1, 2, 0, 0, 0, 1, false, 211},
        {"lying NPC in state 6", 3, 2, 6, 0, 0, 0, false, 139},
        {"lying NPC", 3, 2, 0, 0, 0, 0, false, 211},
        {"posture 3", 0, 3, 0, 0, 0, 0, false, 99},
        {"posture 4", 0, 4, 0, 0, 0, 0, false, 11},
        {"posture 5", 0, 5, 0, 0, 0, 0, false, 84},
        {"posture 7", 0, 7, 0, 0, 0, 0, false, 1},
        {"posture 9", 0, 9, 0, 0, 0, 0, false, 45},
        {"posture 10, NPC", 3, 10, 4, 0, 0, 0, false, 117},
        {"posture 10, character in state 0", 1, 10, 0, 0, 0, 0, false, 117},
        {"posture 10, character in state 4", 1, 10, 4, 0, 0, 0, false, 143},
        {"posture 10, character in state 2", 1, 10, 2, 0, 0, 0, false, kKept},
        {"carrying", 0, 11, 0, 0, 0, 0, false, 42},
        {"posture 13, Olmedo", 2, 13, 4, 0, 0, 0, true, 89},
        {"posture 13 in state 4", 1, 13, 4, 0, 0, 0, false, 213},
        {"posture 13 with the big gun", 1, 13, 0, 0, 0, 0, true, 213},
        {"posture 13", 1, 13, 0, 0, 0, 0, false, 67},
        {"dead", 0, 14, 0, 0, 0, 0, false, 210},
        {"posture 6", 0, 6, 0, 0, 0, 0, false, kKept},
        {"posture 8", 0, 8, 0, 0, 0, 0, false, kKept},
    };
    MWElementMobile gun;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MWElementActor* actor = c.kind == 0   ? static_cast<MWElementActor*>(NewActor())
                                : c.kind == 1 ? NewActor<MWBrannock>()
                                : c.kind == 2 ? static_cast<MWElementActor*>(NewActor<MWOlmedo>())
                                              : NewActor<RecordingNPC<>>();
        // These three fields belong to player characters. For the plain actor and the NPC the cast
        // gives null and the row's values go unused.
        if (auto* pc = dynamic_cast<MWElementActorPC*>(actor)) {
            pc->stanceKind = c.stanceKind;
            pc->aimVariant = c.variant;
            pc->stunned = c.stunned;
        }
        // The choice depends only on whether the engine has a main mobile, so an empty object is
        // enough.
        engine->mainMobile = c.bigGun ? &gun : nullptr;
        actor->sprite->posture = c.posture;
        actor->actorState = c.state;
        actor->actionCode = 187;
        actor->ChooseIdleAction(false);
        EXPECT_EQ(actor->actionCode, c.expected);
        // Without force nothing changes unless the code asks for it; force always chooses.
        actor->actionCode = 186;
        actor->ChooseIdleAction(false);
        EXPECT_EQ(actor->actionCode, 186);
        actor->ChooseIdleAction(true);
        // 186 does not ask for a choice, so only force changes it. Where the posture has no idle
        // action, even force leaves it.
        EXPECT_EQ(actor->actionCode, c.expected == kKept ? 186 : c.expected);
    }
    // The gun is a local of this test and the engine outlives it, so the pointer is taken back.
    engine->mainMobile = nullptr;
}

TEST_F(ActorAcceptTest, BasicActionCodes)
{
    ProbeActor* actor = NewActor();
    for (int32_t code = 0; code < 260; ++code) {
        // 500 lies outside the codes tried, so a code that is ignored leaves it visibly unchanged.
        actor->actionCode = 500;
        actor->SetBasicActionCode(code);
        // Only these eleven codes are taken over; any other is ignored without notice.
        const bool basic = code == 1 || code == 7 || code == 22 || code == 27 || code == 30 ||
                           code == 31 || code == 32 || code == 33 || code == 84 || code == 117 ||
                           code == 211;
        EXPECT_EQ(actor->actionCode, basic ? code : 500) << code;
    }
}

TEST_F(ActorAcceptTest, CancellingTakesTheHorseAndTheChainFromAClass)
{
    auto* rider = NewActor<MWBrannock>();
    auto* horse = NewActor<MWElementActorHorse>();
    rider->horse = horse;
    S* horseStep = RunningStep(*horse, 9, 3);
    S* low = RunningStep(*rider, 3, 3);
    S* high = OwnedStep(kPlays, rider, 8);
    low->waiting = high;
    high->state = S::kWaiting;
    // The first argument is the class from which steps are cancelled, the second keeps the horse's
    // steps. The whole chain is examined, not only its head: the running step of class 3 stays
    // while its waiter of class 8 goes.
    rider->CancelSequence(8, true);
    EXPECT_EQ(horseStep->state, S::kRunning); // the horse is kept
    EXPECT_EQ(low->state, S::kRunning);
    EXPECT_EQ(high->state, S::kCancelled);
    rider->CancelSequence(8);
    // Without the second argument the rider's cancellation reaches the horse too: its step has
    // class 9, which is not below 8.
    EXPECT_EQ(horseStep->state, S::kCancelled);
    EXPECT_EQ(horse->currentStep, nullptr);
    EXPECT_EQ(rider->GetCurrentCommand(), 99);
    rider->CancelSequence(0);
    // With no step left the actor reports command 27, the waiting command.
    EXPECT_EQ(rider->GetCurrentCommand(), 27);
    // A class below 0 counts as 0.
    S* negative = RunningStep(*rider, -1, 3);
    rider->CancelSequence(0);
    // Without clamping, -1 would lie below the limit of 0 and the step would survive.
    EXPECT_EQ(negative->state, S::kCancelled);
}

TEST_F(ActorAcceptTest, ANewRiderCancelsTheHorsesStepsFromTheRidingPriority)
{
    auto* rider = NewActor<MWBrannock>();
    auto* horse = NewActor<MWElementActorHorse>();
    S* grazing = RunningStep(*horse, 3, 3);
    horse->SetRider(rider);
    EXPECT_EQ(horse->rider, rider);
    // A step of class 3 survives the change of rider and one of class 8 does not, so the riding
    // priority lies above 3 and at or below 8. Taking the rider away cancels in the same way.
    EXPECT_EQ(grazing->state, S::kRunning);
    S* led = RunningStep(*horse, 8, 3);
    horse->SetRider(nullptr);
    EXPECT_EQ(horse->rider, nullptr);
    EXPECT_EQ(led->state, S::kCancelled);
}

TEST_F(ActorAcceptTest, SmallAccessors)
{
    ProbeActor* actor = NewActor();
    MWPositionInterface& position = *actor->sprite;
    EXPECT_EQ(actor->kind, 0x003u);
    EXPECT_EQ(actor->lastOrderSerial, -1);
    EXPECT_EQ(actor->hitChance, 255);
    EXPECT_EQ(actor->actorActive, 1);
    EXPECT_EQ(actor->zoneDistancePoint, VCGeoPoint2D(19841984.0f, 19841984.0f));
    // The constructor enters the actor in the engine's list by itself, and exactly once.
    EXPECT_EQ(std::count(engine->actorList.begin(), engine->actorList.end(), actor), 1);

    position.previousGroundPoint = VCGeoPoint2D(97, 104);
    // The last step is the ground point less the previous one: (100, 100) - (97, 104) = (3, -4).
    EXPECT_EQ(actor->GetLastStep(), VCGeoVector2D(3, -4));
    EXPECT_EQ(actor->GetPosition2D(), VCGeoPoint2D(position.worldPoint.x, position.worldPoint.y));
    EXPECT_EQ(actor->GetPostureExtent(2), VCGeoPoint2D(12, 4));
    EXPECT_EQ(actor->GetPostureBoxCorner(), VCGeoPoint2D(8, 8));

    EXPECT_FALSE(actor->HasDestination());
    position.targetPoint = VCGeoPoint2D(5, 5);
    EXPECT_TRUE(actor->HasDestination());
    // A target equal to the ground point counts as having arrived, so only a differing target is a
    // destination.
    position.targetPoint = position.groundPoint;
    EXPECT_FALSE(actor->HasDestination());

    // Passages: postures 4 and 8, or a passage, mount or dismount step.
    EXPECT_FALSE(actor->IsInPassage());
    position.posture = 8;
    EXPECT_TRUE(actor->IsInPassage());
    position.posture = 0;
    S* mount = RunningStep(*actor, 9, 3);
    // RunningStep gives its own command, so it is overwritten here. The posture is back at 0,
    // which leaves the step alone to decide.
    mount->command = 51;
    EXPECT_TRUE(actor->IsInPassage());

    // A zone's distance is measured once per ground point.
    EXPECT_EQ(actor->GetDistanceToZone(), 0.0f);
    MWSector zone(MWSector::kKindScript);
    for (const VCGeoPoint2D& corner :
         {VCGeoPoint2D(0, 0), VCGeoPoint2D(10, 0), VCGeoPoint2D(10, 10), VCGeoPoint2D(0, 10)})
        zone.AddPoint(corner);
    actor->zone = &zone;
    const float first = actor->GetDistanceToZone();
    // The comparison is exact, so GetDistanceToZone has to measure with the same second argument
    // as this call.
    EXPECT_EQ(first, zone.DistanceTo(position.groundPoint, 1.7434468f));
    EXPECT_EQ(actor->zoneDistancePoint, position.groundPoint);
    zone.AddPoint(VCGeoPoint2D(100, 90)); // nearer now, but the point has not moved
    EXPECT_EQ(actor->GetDistanceToZone(), first);

    // Only a carrying character with a second element has it.
    auto* olmedo = NewActor<MWOlmedo>();
    // The second body is set before the first to show that it does not count alone. Posture 11 and
    // both bodies are needed together.
    olmedo->secondBody = NewActor<MWBrannock>();
    olmedo->sprite->posture = 11;
    EXPECT_FALSE(olmedo->HasSecondCarried()); // no first body
    olmedo->firstBody = NewActor<MWBrannock>();
    EXPECT_TRUE(olmedo->HasSecondCarried());
    olmedo->sprite->posture = 0;
    EXPECT_FALSE(olmedo->HasSecondCarried());

    // An NPC's behaviour aimed at the element.
    auto* npc = NewActor<RecordingNPC<>>();
    npc->targetActor = actor;
    for (int32_t code : {152, 156, 157, 175, 176, 178, 151, 0}) {
        npc->behaviourCode = code;
        // The comparison is shorthand for this list only. The codes between those listed are not
        // tried, so it states no rule for the whole range.
        EXPECT_EQ(actor->IsTargetOfNPCBehaviour(), code >= 152) << code;
    }
}

TEST_F(ActorAcceptTest, TheLastActorGoneEmptiesTheList)
{
    // The actors are created directly, not through the fixture, because the test deletes them
    // itself.
    auto* actor = new ProbeActor;
    auto* other = new ProbeActor;
    ASSERT_EQ(engine->actorList.size(), 2u);
    delete actor;
    // The engine drops its actors all at once, when the mission ends.
    EXPECT_TRUE(engine->actorList.empty());
    // The second actor is no longer in the list when it goes, so its destructor must cope with an
    // empty one.
    delete other;
    EXPECT_TRUE(engine->actorList.empty());
}

TEST_F(ActorAcceptTest, PointsOfTheBody)
{
    // Heights are measured from the sprite's world point. Only the lying postures 2 and 14 shift
    // along the facing, with the body one step ahead and the feet one step behind.
    struct Case {
        int32_t posture;
        float chest, body, foot, aim;
        float bodyStep, footStep; // in direction steps along the facing
    };
    const Case cases[] = {
        {0, 16, 32, 2, 32, 0, 0}, {1, 30, 46, 16, 46, 0, 0}, {2, 2, 2, 2, 2, 1, -1},
        {3, 8, 32, 2, 32, 0, 0},  {5, 8, 32, 2, 32, 0, 0},   {6, 30, 32, 20, 32, 0, 0},
        {7, 8, 32, 2, 32, 0, 0},  {10, 8, 32, 2, 32, 0, 0},  {13, 16, 32, 2, 20, 0, 0},
        {14, 2, 2, 2, 32, 1, -1}, {11, 16, 32, 2, 32, 0, 0},
    };
    ProbeActor* actor = NewActor();
    MWPositionInterface& position = *actor->sprite;
    position.worldPoint = MWVector3D(100, 100, 5);
    position.direction = 4; // the step (16, 0)
    for (bool twice : {false, true}) {
        // The flag doubles the heights as well as the steps. In posture 0 the chest is at 5 + 16 =
        // 21 normally and at 5 + 32 = 37 doubled.
        engine->level25Flag = twice ? 1 : 0;
        const float scale = twice ? 2.0f : 1.0f;
        for (bool upright : {false, true}) {
            position.upright = upright ? 1 : 0;
            // Upright for lack of room, a lying body is half as long, in the normal scale only.
            const float step = 16.0f * (twice ? 2.0f : (upright ? 0.5f : 1.0f));
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << "posture " << c.posture << " double " << twice
                                                << " upright " << upright);
                position.posture = c.posture;
                MWVector3D p;
                actor->GetChestPoint(p);
                ExpectPoint(p, MWVector3D(100, 100, 5 + c.chest * scale));
                actor->GetBodyPoint(p);
                // Posture 2 upright in the normal scale: the step is 16 x 0.5 = 8, so the body
                // lies at x 108 and z 7, and the feet at x 92. Doubled, the step is 32 whether
                // upright or not.
                ExpectPoint(p, MWVector3D(100 + c.bodyStep * step, 100, 5 + c.body * scale));
                actor->GetFootPoint(p);
                ExpectPoint(p, MWVector3D(100 + c.footStep * step, 100, 5 + c.foot * scale));
                actor->GetAimPoint(p);
                ExpectPoint(p, MWVector3D(100, 100, 5 + c.aim * scale));
                // The posture passed in replaces the sprite's own, so the aim height is 46 in each
                // row. The same holds for GetBodyPoint with posture 3, which stays unshifted even
                // while the sprite lies.
                actor->GetAimPointFor(p, 1);
                ExpectPoint(p, MWVector3D(100, 100, 5 + 46 * scale));
                actor->GetBodyPoint(p, 3);
                ExpectPoint(p, MWVector3D(100, 100, 5 + 32 * scale));
                // The head is at the body point except when lying (2 and 14) or held (6), which
                // have points of their own.
                if (c.posture != 2 && c.posture != 14 && c.posture != 6) {
                    actor->GetBodyPoint(p);
                    MWVector3D head;
                    actor->GetHeadPoint(head);
                    ExpectPoint(head, p);
                }
            }
        }
    }
    // The engine is shared, so the scale goes back to normal before the checks that follow.
    engine->level25Flag = 0;
    // Postures past 14 give the bare position.
    for (int32_t posture : {15, 20, -1}) {
        position.posture = posture;
        MWVector3D p;
        actor->GetChestPoint(p);
        ExpectPoint(p, position.worldPoint);
        actor->GetHeadPoint(p);
        ExpectPoint(p, position.worldPoint);
        actor->GetAimPointFor(p, posture);
        ExpectPoint(p, position.worldPoint);
    }
    // Held: half a direction step towards the facing, at height 32.
    position.posture = 6;
    MWVector3D head;
    actor->GetHeadPoint(head);
    // Facing along the step (16, 0), the head is at x = 100 + 16 / 2 = 108 and z = 5 + 32 = 37.
    ExpectPoint(head, MWVector3D(108, 100, 37));
}

} // namespace
