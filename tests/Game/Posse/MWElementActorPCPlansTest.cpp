// Planned actions: Brannock's shot chain, runs from fresh copies (refusals, skipped shots, the
// stance-reset steps), the planned movement switches, the joint plan, and the ability lock.
#include <algorithm>
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "Elements/MWSprite.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "World/MWSector.h"
#include "support/Elements/ActorTestSupport.h"

using namespace actortest;

namespace {

// Refuses the steps aimed at the targets marked gone.
template <class Base>
class Refusing : public Base {
public:
    // Looks at the step's target alone and leaves the base class's own checks out, so an empty set
    // accepts each step. The tests plan first and mark targets gone afterwards, which puts the
    // refusal into the run.
    bool CanActOnTarget(MWSequenceElement* step, bool) override
    {
        ++asked;
        return gone.count(step->target) == 0;
    }
    std::set<const MWElement*> gone;
    int asked = 0;
};

class PlansTest : public ActorFixture {
protected:
    // A plan of one step per target, all in group 1 of their own sequence.
    static MWSequence* Plan(int32_t command, MWElement* actor, std::vector<MWElement*> targets)
    {
        // A bare pointer for the caller, passed straight into a SetPlanned call in these tests. An
        // empty target list gives a sequence without steps, which the lock test uses.
        auto* sequence = new MWSequence;
        for (MWElement* target : targets) {
            auto* step = new MWSequenceElement;
            // Each step is given index 1, however many targets there are. Indices 2 and 3 in a
            // later check can thus only come from the character that joined or renumbered the
            // steps.
            step->SetTargetAction(1, command, actor, target, 0, 0.0f);
            step->AppendTo(*sequence);
        }
        return sequence;
    }
    static std::vector<std::pair<int, int>> Groups(const MWSequence& sequence)
    {
        std::vector<std::pair<int, int>> out;
        for (const auto& step : sequence.elements) out.push_back({step->stepIndex, step->command});
        return out;
    }
    using G = std::vector<std::pair<int, int>>;
    const MWSequence* LastHanded()
    {
        return Manager().sequences.empty() ? nullptr : Manager().sequences.back().get();
    }
};

TEST_F(PlansTest, BrannockChainsThreeShotsThenStartsAgainAndANonShotResets)
{
    auto* brannock = NewActor<MWBrannock>();
    auto* a = NewActor();
    auto* b = NewActor();
    // The return value tells whether the plan is complete. The first two shots leave the chain
    // open and the third closes it, although each of the three plans holds a single step.
    EXPECT_FALSE(brannock->SetPlannedAction(Plan(50, brannock, {a})));
    EXPECT_FALSE(brannock->SetPlannedAction(Plan(50, brannock, {b})));
    EXPECT_TRUE(brannock->SetPlannedAction(Plan(50, brannock, {a})));
    ASSERT_NE(brannock->plannedAction, nullptr);
    EXPECT_EQ(Groups(*brannock->plannedAction), (G{{1, 50}, {2, 50}, {3, 50}}));
    // The appended copies are linked into the plan alone.
    for (uint32_t i = 0; i < 3; ++i) {
        // A copy must not keep the links of the one-step plan it was made from: step 0 points to
        // step 1, step 1 to step 2, and step 2 to nothing.
        const MWSequenceElement* step = brannock->plannedAction->GetElementAt(uint16_t(i));
        EXPECT_EQ(step->sequence, brannock->plannedAction.get());
        EXPECT_EQ(step->next,
                  i < 2 ? brannock->plannedAction->GetElementAt(uint16_t(i + 1)) : nullptr);
        EXPECT_EQ(step->waiting, nullptr);
    }
    EXPECT_EQ(brannock->plannedStepCount, 3);
    // A fourth shot starts a new chain.
    EXPECT_FALSE(brannock->SetPlannedAction(Plan(50, brannock, {b})));
    EXPECT_EQ(Groups(*brannock->plannedAction), (G{{1, 50}}));
    EXPECT_EQ(brannock->plannedStepCount, 1);
    // Any other plan is complete at once.
    EXPECT_TRUE(brannock->SetPlannedAction(Plan(12, brannock, {a})));
    EXPECT_EQ(brannock->plannedStepCount, 0);
    // The chain ended by the player: the next shot starts over.
    brannock->SetPlannedAction(Plan(50, brannock, {a}));
    // Without this call the second shot would join the first and the plan would hold two steps, as
    // two shots in a row do at the start of the test.
    brannock->EndShotChain();
    EXPECT_FALSE(brannock->SetPlannedAction(Plan(50, brannock, {b})));
    EXPECT_EQ(brannock->plannedAction->GetElementCount(), 1u);
    // Another character's shot plan is simply kept.
    auto* hollis = NewActor<MWHollis>();
    EXPECT_TRUE(hollis->SetPlannedAction(Plan(50, hollis, {a})));
    EXPECT_TRUE(hollis->SetPlannedAction(Plan(50, hollis, {b})));
    EXPECT_EQ(hollis->plannedAction->GetElementCount(), 1u);
}

TEST_F(PlansTest, ADeadSecondTargetLeavesItsShotOutAndTheRestRenumbered)
{
    auto* brannock = NewActor<Refusing<MWBrannock>>();
    auto* a = NewActor();
    auto* dead = NewActor();
    auto* c = NewActor();
    brannock->SetPlannedAction(Plan(50, brannock, {a}));
    brannock->SetPlannedAction(Plan(50, brannock, {dead}));
    brannock->SetPlannedAction(Plan(50, brannock, {c}));
    // Marked only now, with all three shots planned, so the stored chain is a, dead, c with
    // indices 1, 2, 3 and the shot is dropped while the plan runs.
    brannock->gone.insert(dead);
    GameInput record;
    brannock->ExecutePlannedAction(record);
    const MWSequence* handed = LastHanded();
    ASSERT_NE(handed, nullptr);
    ASSERT_EQ(handed->GetElementCount(), 3u);
    // The shot at a keeps index 1, the one at dead is left out, and the one at c moves from 3 to
    // 2, so no gap is left in the numbering. The step with command 75 then takes the next index,
    // 3.
    EXPECT_EQ(Groups(*handed), (G{{1, 50}, {2, 50}, {3, 75}}));
    EXPECT_EQ(handed->GetElementAt(0)->target, a);
    EXPECT_EQ(handed->GetElementAt(1)->target, c);
    EXPECT_EQ(handed->GetElementAt(2)->actionCode, 185);
    EXPECT_EQ(brannock->plannedAction, nullptr);
    EXPECT_EQ(brannock->plannedStepCount, 0);
    EXPECT_TRUE(std::none_of(engine->titBits.icons.begin(), engine->titBits.icons.end(),
                             [&](const MWTitBit::Icon& icon) { return icon.key == brannock; }));

    // Aiming with the gun mounted: no step follows, and a skipped last shot leaves the copy
    // before it pointing nowhere (the stored plan it came from is kept and later deleted).
    brannock->actorState = 4;
    brannock->stanceKind = 4;
    brannock->gone = {};
    brannock->SetPlannedAction(Plan(50, brannock, {a}));
    brannock->SetPlannedAction(Plan(50, brannock, {c}));
    brannock->SetPlannedAction(Plan(50, brannock, {dead}));
    brannock->gone.insert(dead);
    brannock->ExecutePlannedAction(record);
    const MWSequence* second = LastHanded();
    ASSERT_NE(second, handed);
    EXPECT_EQ(Groups(*second), (G{{1, 50}, {2, 50}}));
    for (const auto& step : second->elements) {
        EXPECT_EQ(step->sequence, second);
        EXPECT_EQ(step->waiting, nullptr);
    }
    EXPECT_EQ(second->GetElementAt(1)->next, nullptr);
    EXPECT_EQ(second->GetElementAt(0)->next, second->GetElementAt(1));
    Manager().RunQueuedCommands();
    Manager().DeleteFinishedSequences();
}

TEST_F(PlansTest, ARefusedStepOrAnEmptyPlanKeepsTheStoredPlans)
{
    auto* hollis = NewActor<Refusing<MWHollis>>();
    auto* gone = NewActor();
    auto* other = NewActor();
    // The first step is acceptable and only the second is refused, which shows that one refusal
    // stops the whole run and not just its own step, unlike in Brannock's shot chain.
    hollis->SetPlannedAction(Plan(12, hollis, {other, gone}));
    hollis->SetPlannedJointAction(Plan(13, hollis, {other}));
    hollis->gone.insert(gone);
    GameInput record;
    const size_t before = Manager().sequences.size();
    hollis->ExecutePlannedAction(record);
    EXPECT_EQ(Manager().sequences.size(), before);
    EXPECT_NE(hollis->plannedAction, nullptr);
    EXPECT_NE(hollis->plannedJointAction, nullptr);
    // The joint step aims at other and would be accepted by itself, but it is not recorded either:
    // a refusal in the own plan holds back both.
    EXPECT_EQ(hollis->recordedSequence, nullptr);
    // A refused joint step abandons the run as well.
    hollis->SetPlannedJointAction(Plan(13, hollis, {gone}));
    // Taken off the set while the own plan is replaced and put back for the run. The own plan now
    // aims at other, so only the joint step can cause the refusal.
    hollis->gone.erase(gone);
    hollis->SetPlannedAction(Plan(12, hollis, {other}));
    hollis->gone.insert(gone);
    hollis->ExecutePlannedAction(record);
    EXPECT_EQ(Manager().sequences.size(), before);

    // Brannock's shots all refused: nothing to run, the count starts over, the plan stays.
    auto* brannock = NewActor<Refusing<MWBrannock>>();
    brannock->SetPlannedAction(Plan(50, brannock, {gone}));
    brannock->SetPlannedAction(Plan(50, brannock, {gone}));
    brannock->gone.insert(gone);
    brannock->ExecutePlannedAction(record);
    EXPECT_EQ(Manager().sequences.size(), before);
    EXPECT_EQ(brannock->plannedStepCount, 0);
    EXPECT_NE(brannock->plannedAction, nullptr);
    // Cancelling drops everything.
    engine->titBits.Add(MWVector3D(), 0, MWTitBit::kActionIcon, brannock, 35, brannock, false, 0);
    brannock->plannedSpecial = 1;
    brannock->ClearPlannedAction();
    EXPECT_FALSE(brannock->HasPlan());
    EXPECT_TRUE(engine->titBits.icons.empty());
}

TEST_F(PlansTest, TheJointPlanIsRecordedAndFenwusGoesToHerCompanion)
{
    auto* fenwu = NewActor<MWFenwu>();
    auto* companion = NewActor();
    fenwu->companion = companion;
    auto* target = NewActor();
    // The actor of the joint step decides who keeps the recording: with the companion as actor it
    // goes to the companion, with target as actor it goes to Fenwu herself.
    for (bool companionFirst : {true, false}) {
        SCOPED_TRACE(companionFirst);
        fenwu->SetRecordedSequence(nullptr);
        companion->SetRecordedSequence(nullptr);
        fenwu->SetPlannedAction(Plan(12, fenwu, {target}));
        fenwu->SetPlannedJointAction(Plan(13, companionFirst ? companion : target, {target}));
        GameInput record;
        fenwu->ExecutePlannedAction(record);
        MWElementActor* holder = companionFirst ? static_cast<MWElementActor*>(companion) : fenwu;
        ASSERT_NE(holder->recordedSequence, nullptr);
        EXPECT_EQ(holder->recordedSequence->GetElementAt(0)->command, 13);
        EXPECT_EQ(holder->recordedSequence->GetElementAt(0)->next, nullptr);
        EXPECT_FALSE(fenwu->HasPlan());
        EXPECT_EQ(LastHanded()->GetElementAt(0)->command, 12);
    }
}

TEST_F(PlansTest, PlannedSpecialsRunOnceThroughTheEngineOrAreCancelled)
{
    auto* hollis = NewActor<MWHollis>();
    engine->hollis = hollis;
    // Ties the character to the engine, whose pending, execute and cancel calls below work on its
    // posse and not on an actor that was merely created.
    engine->RebuildPosseList();
    GameInput record;
    // Hurry: a lying character stands up to run.
    hollis->sprite->posture = MWPositionInterface::kPostureLying;
    hollis->plannedSpecial = 2;
    EXPECT_TRUE(engine->HasPendingAction(MWEngine::kBitHollis));
    engine->ExecutePreparedActions(0xFFFF, record);
    EXPECT_EQ(hollis->plannedSpecial, 0u);
    ASSERT_FALSE(engine->sequenceManager.queue.empty());
    EXPECT_EQ(engine->sequenceManager.queue.back()->command, 70);
    // Crouch: a standing character lies down.
    hollis->sprite->posture = 0;
    hollis->plannedSpecial = 1;
    engine->ExecutePreparedActions(0xFFFF, record);
    EXPECT_EQ(engine->sequenceManager.queue.back()->command, 71);
    EXPECT_FALSE(engine->HasPendingAction(MWEngine::kBitHollis));
    hollis->plannedSpecial = 1;
    engine->CancelPendingActions(0xFFFF);
    EXPECT_FALSE(engine->HasPendingAction(MWEngine::kBitHollis));
    // A joint plan alone is no plan: the run loop passes the member by and leaves it.
    hollis->SetPlannedJointAction(MWSequence::WithStep(new MWSequenceElement));
    EXPECT_FALSE(hollis->HasPlan());
    EXPECT_FALSE(engine->HasPendingAction(MWEngine::kBitHollis));
    const size_t queued = engine->sequenceManager.queue.size();
    engine->ExecutePreparedActions(0xFFFF, record);
    EXPECT_EQ(engine->sequenceManager.queue.size(), queued);
    EXPECT_NE(hollis->plannedJointAction, nullptr);
}

TEST_F(PlansTest, StanceResetStepsByPostureStateAndStance)
{
    struct Case {
        int32_t posture, state;
        uint32_t stanceKind;
        std::vector<int> commands;
    };
    // Columns are posture, state, stance and the expected commands. Posture 5 adds command 63,
    // ahead of whatever the state adds: {5, 4, 1} gives 63, then 58. In state 4 the stance
    // chooses: 0 and 1 give 58, 3 gives 118, and 4 gives nothing. States 5, 7 and 8 give 92, 110
    // and 112, while state 6 gives none.
    const Case cases[] = {
        {0, 0, 0, {}},       {5, 0, 0, {63}}, {0, 4, 0, {58}},  {0, 4, 3, {118}}, {0, 4, 4, {}},
        {5, 4, 1, {63, 58}}, {0, 5, 0, {92}}, {0, 7, 0, {110}}, {0, 8, 0, {112}}, {0, 6, 0, {}},
    };
    auto* hollis = NewActor<MWHollis>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.posture << "/" << c.state << "/" << c.stanceKind);
        hollis->sprite->posture = c.posture;
        hollis->actorState = c.state;
        hollis->stanceKind = c.stanceKind;
        // Run once on an empty sequence and once behind a step with index 4, so the new steps must
        // carry 1 or 5.
        for (uint16_t last : {0, 4}) {
            MWSequence sequence;
            if (last != 0) {
                auto* step = new MWSequenceElement;
                step->stepIndex = last;
                step->AppendTo(sequence);
            }
            hollis->AppendStanceResetSteps(sequence);
            std::vector<int> commands;
            for (uint32_t i = last != 0 ? 1 : 0; i < sequence.GetElementCount(); ++i) {
                const MWSequenceElement* step = sequence.GetElementAt(uint16_t(i));
                commands.push_back(step->command);
                // Two reset steps share one index: behind step 4 both 63 and 58 carry 5, and
                // neither moves on to 6.
                EXPECT_EQ(step->stepIndex, last + 1);
                EXPECT_EQ(step->actor, hollis);
                EXPECT_EQ(step->actionCode, 185);
            }
            EXPECT_EQ(commands, c.commands);
        }
    }
}

TEST_F(PlansTest, TheLockKeepsTheRealBytesAndPlanningLocksWhenBlocked)
{
    auto* hollis = NewActor<MWHollis>();
    hollis->abilityAvailable = {1, 0, 1, 1, 0, 1};
    const auto real = hollis->abilityAvailable;
    hollis->DisableAbilities();
    // A second lock must not save again. The bytes are all 0 by then, and saving them would
    // overwrite the real ones, so the restore below would bring back zeros.
    hollis->DisableAbilities();
    EXPECT_EQ(hollis->abilityAvailable, (std::array<uint8_t, 6>{}));
    hollis->RestoreAbilities();
    EXPECT_EQ(hollis->abilityAvailable, real);
    EXPECT_EQ(hollis->abilitiesSaved, 0);
    hollis->RestoreAbilities();
    EXPECT_EQ(hollis->abilityAvailable, real);

    MWSector building;
    building.kindBits = 0x2000;
    struct Case {
        int32_t posture;
        MWSector* area;
        bool locked;
    };
    // Each locking case has a single cause: posture 9, posture 4, or an area with the building's
    // kind bits. The first case has none of them and has to stay open.
    for (const Case& c : {Case{0, nullptr, false}, Case{9, nullptr, true}, Case{4, nullptr, true},
                          Case{0, &building, true}}) {
        // A locked pass ends with the abilities locked, since planning locks them again; without
        // this call the next pass would start with abilitiesSaved already at 1.
        hollis->RestoreAbilities();
        hollis->sprite->posture = c.posture;
        hollis->sprite->motionArea = c.area;
        EXPECT_EQ(hollis->CheckActionLock(), c.locked);
        EXPECT_EQ(hollis->abilitiesSaved, c.locked ? 1 : 0);
        hollis->RestoreAbilities();
        // A plan without steps is enough here, because the lock comes from the act of planning and
        // not from a step.
        hollis->SetPlannedAction(Plan(12, hollis, {}));
        EXPECT_EQ(hollis->abilitiesSaved, c.locked ? 1 : 0);
    }
    // The sector lives on this function's stack while the character belongs to the fixture and
    // outlives it, so the pointer has to go before the function returns.
    hollis->sprite->motionArea = nullptr;
}

} // namespace
