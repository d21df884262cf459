// The movement style switch: one table of style, state, action code and command against the new
// code, order kinds, point and state; the ending of a pending step with no clear place, and how
// the switch passes on along the chain, each step once.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AI/MWOrder.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "support/AI/GoToLevelSupport.h"

namespace {

// Points of the level, for the actor's bodies (standing 16 x 8, lying 32 x 12).
const VCGeoPoint2D kOpen(500, 500);    // nothing near
// Centred here, the standing body spans x 92 to 108, inside the walls at 90 and 110, while the
// lying one would span 84 to 116 and cross both.
const VCGeoPoint2D kNarrow(100, 100);  // walls 20 apart: room to stand, not to lie
const VCGeoPoint2D kBlocked(203, 100); // walls 6 apart: room for nobody
const VCGeoPoint2D kByWall(303, 300);  // a wall at x = 300 on the left
// Where a standing body is moved to from kByWall: with half its width being 8, its left edge lands
// at 301, just past the wall at 300.
const VCGeoPoint2D kStandClear(309, 300);
// The same for the lying body: 317 less half of 32 is 301 again.
const VCGeoPoint2D kLieClear(317, 300);

// One actor, one level and one sequence for each test. The walls must match the points above,
// since the expected points and endings in the table follow from their distances.
class StyleSwitch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order of a wall's ends decides its free side. The two walls of a pair run in
        // opposite directions so that the gap between them is the free part; swapping the ends of
        // one would turn its blocked side to the gap.
        level.Wall({90, 50}, {90, 150});   // free on +x
        level.Wall({110, 150}, {110, 50}); // free on -x
        level.Wall({200, 50}, {200, 150});
        level.Wall({206, 150}, {206, 50});
        // Free on +x, so kByWall at 303 lies on the free side, but too close for a body: a
        // standing one would reach back to 295.
        level.Wall({300, 250}, {300, 350});
        level.Finish();
        actor = MakeWalker();
    }

    // Appends a step for the actor to the shared sequence, behind all steps made before it in the
    // test. The order of the calls is therefore the order of the chain that a switch is passed
    // along.
    MWSequenceElement* Step(MWElement* by, int32_t code, int32_t command = MWStepCommand::kGoTo,
                            VCGeoPoint2D point = kOpen)
    {
        auto* step = new MWSequenceElement();
        step->AppendTo(sequence);
        // Taken after the append, so the count already includes this step and the first one gets
        // index 0.
        step->stepIndex = static_cast<uint16_t>(sequence.GetElementCount() - 1);
        step->SetPointAction(step->stepIndex, command, by, point, code, nullptr, 0.0f, 0, 0);
        return step;
    }

    // Members are destroyed in reverse order: the sequence with its steps goes before the actor
    // that the steps point to, and the level goes last.
    GoToLevel level;
    std::unique_ptr<MWElementActorHuman> actor;
    MWSequence sequence;
};

// One row of the table: the style asked for, the step as it stands before the switch, and, in the
// fields ending in After, what must be found on it afterwards.
struct StyleCase {
    uint16_t style;
    int32_t state;
    int32_t code;
    int32_t command;
    VCGeoPoint2D point;
    std::vector<int32_t> orders;
    int32_t codeAfter;
    std::vector<int32_t> ordersAfter;
    VCGeoPoint2D pointAfter;
    int32_t stateAfter;
};

// kOther stands for a style outside the three that are handled; its rows expect code, orders,
// point and state to stay as they were.
constexpr uint16_t kLow = 1, kWalk = 2, kRun = 3, kOther = 4;
constexpr int32_t kPending = MWSequenceElement::kPending;
constexpr int32_t kRunning = MWSequenceElement::kRunning;
constexpr int32_t kEnded = MWSequenceElement::kEnded;
constexpr int32_t kGoTo = MWStepCommand::kGoTo;
constexpr int32_t kFollow = MWStepCommand::kFollowPath;
constexpr int32_t kAwait = MWStepCommand::kAwaitPath;
constexpr int32_t kWait = MWStepCommand::kWait;
constexpr int32_t kPass = MWStepCommand::kPassage;

// The same code can fare differently by state: asked to run, a pending 18 becomes 19, but a
// running step keeps 18 while an order of kind 18 becomes 19. A failed search for a place differs
// too: going low at kNarrow, a pending 3 with kGoTo takes code 9 and ends, while a running one
// keeps 3 and runs on. With kPass the point is not searched at all, so the pending step turns to 9
// in the same place.
const StyleCase kCases[] = {
    // Pending steps: codes only, orders untouched.
    {kRun, kPending, 3, kGoTo, kOpen, {3}, 5, {3}, kOpen, kPending},
    {kRun, kPending, 19, kGoTo, kOpen, {}, 5, {}, kOpen, kPending},
    {kRun, kPending, 42, kWait, kOpen, {}, 5, {}, kOpen, kPending},
    {kRun, kPending, 79, kGoTo, kOpen, {}, 5, {}, kOpen, kPending},
    {kRun, kPending, 89, kGoTo, kOpen, {}, 5, {}, kOpen, kPending},
    {kRun, kPending, 9, kGoTo, kByWall, {}, 5, {}, kStandClear, kPending},
    {kRun, kPending, 9, kWait, kByWall, {}, 5, {}, kByWall, kPending},
    {kRun, kPending, 9, kGoTo, kBlocked, {}, 5, {}, kBlocked, kEnded},
    {kRun, kPending, 18, kGoTo, kOpen, {}, 19, {}, kOpen, kPending},
    {kRun, kPending, 195, kGoTo, kOpen, {}, 196, {}, kOpen, kPending},
    {kRun, kPending, 197, kWait, kByWall, {}, 196, {}, kStandClear, kPending},
    {kRun, kPending, 197, kGoTo, kBlocked, {}, 197, {}, kBlocked, kEnded},
    {kRun, kPending, 200, kGoTo, kByWall, {}, 200, {}, kByWall, kPending},
    {kWalk, kPending, 5, kGoTo, kOpen, {}, 3, {}, kOpen, kPending},
    {kWalk, kPending, 18, kGoTo, kOpen, {}, 3, {}, kOpen, kPending},
    {kWalk, kPending, 9, kFollow, kByWall, {}, 3, {}, kStandClear, kPending},
    {kWalk, kPending, 19, kGoTo, kOpen, {}, 18, {}, kOpen, kPending},
    {kWalk, kPending, 196, kGoTo, kOpen, {}, 195, {}, kOpen, kPending},
    {kWalk, kPending, 197, kGoTo, kNarrow, {}, 195, {}, kNarrow, kPending},
    {kWalk, kPending, 197, kGoTo, kBlocked, {}, 197, {}, kBlocked, kEnded},
    {kLow, kPending, 3, kGoTo, kNarrow, {}, 9, {}, kNarrow, kEnded},
    {kLow, kPending, 3, kPass, kNarrow, {}, 9, {}, kNarrow, kPending},
    {kLow, kPending, 5, kGoTo, kOpen, {}, 9, {}, kOpen, kPending},
    {kLow, kPending, 79, kAwait, kByWall, {}, 9, {}, kLieClear, kPending},
    {kLow, kPending, 18, kGoTo, kOpen, {}, 3, {}, kOpen, kPending},
    {kLow, kPending, 19, kGoTo, kOpen, {}, 3, {}, kOpen, kPending},
    {kLow, kPending, 195, kGoTo, kNarrow, {}, 195, {}, kNarrow, kEnded},
    {kLow, kPending, 196, kWait, kByWall, {}, 197, {}, kLieClear, kPending},
    {kOther, kPending, 3, kGoTo, kByWall, {}, 3, {}, kByWall, kPending},
    // Running steps: the step's code and its orders' kinds.
    {kRun, kRunning, 3, kGoTo, kOpen, {3, 3}, 5, {5, 5}, kOpen, kRunning},
    {kRun,
     kRunning,
     9,
     kGoTo,
     kBlocked,
     {9, 79, 18, 195, 197, 12},
     5,
     {5, 5, 19, 196, 196, 12},
     kBlocked,
     kRunning},
    {kRun, kRunning, 195, kWait, kOpen, {5}, 196, {5}, kOpen, kRunning},
    {kRun, kRunning, 197, kGoTo, kOpen, {}, 196, {}, kOpen, kRunning},
    {kRun, kRunning, 198, kGoTo, kOpen, {}, 199, {}, kOpen, kRunning},
    {kRun, kRunning, 200, kGoTo, kOpen, {}, 199, {}, kOpen, kRunning},
    {kRun, kRunning, 18, kGoTo, kOpen, {}, 18, {}, kOpen, kRunning},
    {kWalk,
     kRunning,
     9,
     kGoTo,
     kOpen,
     {9, 5, 19, 196, 79},
     3,
     {9, 3, 18, 195, 79},
     kOpen,
     kRunning},
    {kWalk, kRunning, 5, kGoTo, kOpen, {}, 3, {}, kOpen, kRunning},
    {kWalk, kRunning, 196, kGoTo, kOpen, {}, 195, {}, kOpen, kRunning},
    {kWalk, kRunning, 197, kGoTo, kOpen, {}, 195, {}, kOpen, kRunning},
    {kWalk, kRunning, 199, kGoTo, kOpen, {}, 198, {}, kOpen, kRunning},
    {kWalk, kRunning, 200, kGoTo, kOpen, {}, 198, {}, kOpen, kRunning},
    {kLow, kRunning, 3, kGoTo, kByWall, {3}, 9, {3}, kLieClear, kRunning},
    {kLow, kRunning, 5, kFollow, kOpen, {}, 9, {}, kOpen, kRunning},
    {kLow, kRunning, 195, kGoTo, kOpen, {}, 197, {}, kOpen, kRunning},
    {kLow, kRunning, 196, kGoTo, kOpen, {}, 197, {}, kOpen, kRunning},
    {kLow, kRunning, 198, kGoTo, kOpen, {}, 200, {}, kOpen, kRunning},
    {kLow, kRunning, 199, kAwait, kOpen, {}, 200, {}, kOpen, kRunning},
    {kLow, kRunning, 3, kPass, kByWall, {3}, 3, {3}, kByWall, kRunning},
    {kLow, kRunning, 3, kGoTo, kNarrow, {3}, 3, {3}, kNarrow, kRunning},
    {kOther, kRunning, 3, kGoTo, kOpen, {3}, 3, {3}, kOpen, kRunning},
};

// All rows share one sequence. Each row's step is the last of the chain when it is switched, so
// the switch has no later step to pass on to and the rows do not disturb each other.
TEST_F(StyleSwitch, OneTableOfStyleStateCodeAndCommand)
{
    for (const StyleCase& c : kCases) {
        MWSequenceElement* step = Step(actor.get(), c.code, c.command, c.point);
        // Set directly, so that a row can start from a running step without the sequence being
        // run.
        step->state = c.state;
        for (int32_t kind : c.orders) {
            auto* order = new MWOrder();
            order->kind = kind;
            step->AddOrder(order);
        }
        step->ChangeMoveStyle(c.style);
        std::vector<int32_t> kinds;
        for (const auto& order : step->orders) kinds.push_back(order->kind);
        // A failure in the loop reports the same source line for every row, so the label has to
        // tell which row it was.
        const std::string label = "style " + std::to_string(c.style) + " state " +
                                  std::to_string(c.state) + " code " + std::to_string(c.code) +
                                  " command " + std::to_string(c.command);
        EXPECT_EQ(step->actionCode, c.codeAfter) << label;
        EXPECT_EQ(kinds, c.ordersAfter) << label;
        EXPECT_FLOAT_EQ(step->point.x, c.pointAfter.x) << label;
        EXPECT_FLOAT_EQ(step->point.y, c.pointAfter.y) << label;
        EXPECT_EQ(step->state, c.stateAfter) << label;
    }
}

TEST_F(StyleSwitch, APendingGoToWithNoClearPlaceEndsAndItsSequenceFinishes)
{
    MWSequenceElement* go = Step(actor.get(), MWActionCode::kWalk, kGoTo, kNarrow);
    // This step stands at kOpen, where any body fits, so it can only end as a consequence of the
    // first one ending.
    MWSequenceElement* after = Step(actor.get(), MWActionCode::kWalk, kWait);
    go->ChangeMoveStyle(kLow);
    // The new code is stored even though the step ends; the state, not the code, shows the
    // failure.
    EXPECT_EQ(go->actionCode, MWActionCode::kMoveLow);
    EXPECT_EQ(go->state, kEnded);
    // The ending is carried on like any other, so nothing of the sequence is left to run.
    EXPECT_EQ(after->state, kEnded);
    EXPECT_TRUE(sequence.IsFinished());
}

// The chain is horse, rider, stranger, rider. A switch started on the horse takes the rider's step
// along and stops at the stranger's, which also shields the rider's second step behind it.
TEST_F(StyleSwitch, PassesOnToTheSameActorAndTheRiderOfItsHorseOnly)
{
    auto horse = MakeHorseFor(*actor);
    auto stranger = MakeWalker();
    MWSequenceElement* horseStep = Step(horse.get(), 3);
    MWSequenceElement* riderStep = Step(actor.get(), 3);
    MWSequenceElement* strangerStep = Step(stranger.get(), 3);
    MWSequenceElement* riderLater = Step(actor.get(), 3);
    // Waiting steps: the horse's own, and a stranger's behind the rider's.
    MWSequence other;
    // The waiting steps live in a sequence of their own, so the switch can reach them only through
    // the waiting links and not along the chain.
    auto* horseWaiter = new MWSequenceElement();
    horseWaiter->AppendTo(other);
    horseWaiter->actor = horse.get();
    horseWaiter->actionCode = 3;
    auto* strangerWaiter = new MWSequenceElement();
    strangerWaiter->AppendTo(other);
    strangerWaiter->actor = stranger.get();
    strangerWaiter->actionCode = 3;
    horseStep->waiting = horseWaiter;
    riderStep->waiting = strangerWaiter;

    horseStep->ChangeMoveStyle(kRun);
    EXPECT_EQ(horseStep->actionCode, 5);
    EXPECT_EQ(riderStep->actionCode, 5);
    EXPECT_EQ(horseWaiter->actionCode, 5);
    EXPECT_EQ(strangerStep->actionCode, 3);
    EXPECT_EQ(strangerWaiter->actionCode, 3);
    // Reached only through the stranger's step.
    EXPECT_EQ(riderLater->actionCode, 3);

    // From a rider's step the switch never reaches the horse's.
    riderStep->next = horseStep;
    // Without the waiting link, the next link to the horse's step is the only way onward from the
    // rider's.
    riderStep->waiting = nullptr;
    // Walking takes the rider's 5 back to 3. The horse's step would turn to 3 as well if it were
    // reached, so its 5 shows that it was not.
    riderStep->ChangeMoveStyle(kWalk);
    EXPECT_EQ(riderStep->actionCode, 3);
    EXPECT_EQ(horseStep->actionCode, 5);
}

TEST_F(StyleSwitch, EachStepOnceSoALoopedChainEnds)
{
    // kOther matters here because it changes no code: a walk that relied on changed codes to
    // notice where it had been would go round forever.
    for (uint16_t style : {kRun, kOther}) {
        MWSequenceElement* a = Step(actor.get(), 3);
        MWSequenceElement* b = Step(actor.get(), 18);
        b->next = a;
        a->waiting = a;
        // Now a leads to b and b back to a, and each also waits on itself, so every link returns
        // to a step already visited.
        b->waiting = b;
        a->ChangeMoveStyle(style);
        EXPECT_EQ(a->actionCode, style == kRun ? 5 : 3);
        // The 19 also proves a single visit: a second run switch on a pending 19 would make it 5,
        // as the table shows.
        EXPECT_EQ(b->actionCode, style == kRun ? 19 : 18);
        // Undo the loop so the sequence can be torn down plainly.
        b->next = nullptr;
        a->waiting = b->waiting = nullptr;
    }
}

// A running step that finds no room to lie keeps its code, and neither its next step nor its
// waiting one is switched.
TEST_F(StyleSwitch, AFailedLowSwitchOfARunningStepGoesNoFurtherFromIt)
{
    MWSequenceElement* running = Step(actor.get(), 3, kGoTo, kNarrow);
    running->state = kRunning;
    // At kOpen this step could go low by itself, so its unchanged 3 comes from the switch not
    // being passed on.
    MWSequenceElement* later = Step(actor.get(), 3);
    MWSequenceElement* waiter = Step(actor.get(), 5);
    running->waiting = waiter;
    running->ChangeMoveStyle(kLow);
    EXPECT_EQ(running->actionCode, 3);
    EXPECT_EQ(later->actionCode, 3);
    EXPECT_EQ(waiter->actionCode, 5);
    // Set apart, the later step is switched.
    running->next = nullptr;
    running->waiting = nullptr;
    // Started on the later step itself, the same switch turns 3 into 9, which confirms that only
    // the failure before it had held it back.
    later->ChangeMoveStyle(kLow);
    EXPECT_EQ(later->actionCode, 9);
}

} // namespace
