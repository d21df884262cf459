// Brannock's and Parson's action modes: mode and input become orders in the sequence manager
// or plans, on a level of a yard, a house with its door, a horse and people.
#include <gtest/gtest.h>

#include <vector>

#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementProjectile.h"
#include "Posse/MWParson.h"
#include "support/View/TitBitIcons.h"
#include "support/World/GroundOrderSupport.h"

using namespace groundtest;

namespace {

namespace Cmd = MWStepCommand;

// A person (or a horse) that answers every action type over its body.
template <class Base>
class Target : public Base {
public:
    bool CanPerformAction(const VCGeoPoint2D& point, MWElementActor*, int) override
    {
        const VCGeoBoundingBox2D& box = this->sprite->GetBoundingBox();
        return point.x >= box.min.x && point.x <= box.max.x && point.y >= box.min.y &&
               point.y <= box.max.y;
    }
};

class CharacterModesTest : public GroundOrderFixture {
protected:
    void SetUp() override
    {
        GroundOrderFixture::SetUp();
        brannock = Selected(100, 100);
        engine->brannock = brannock;
        parson = NewActor<Member<MWParson>>();
        parson->sprite->SetPosition(VCGeoPoint2D(120, 300));
        parson->sprite->Update();
        parson->sprite->motionArea = yard;
        engine->parson = parson;
        record.mouseEvents = 0x01;
    }
    template <class T = Member<MWHollis>>
    Target<T>* At(float x, float y)
    {
        auto* target = NewActor<Target<T>>();
        target->sprite->SetPosition(VCGeoPoint2D(x, y));
        target->sprite->Update();
        target->sprite->motionArea = yard;
        return target;
    }
    static std::vector<int32_t> Commands(const MWSequence* sequence)
    {
        std::vector<int32_t> commands;
        if (sequence == nullptr) return commands;
        for (uint32_t i = 0; i < sequence->GetElementCount(); ++i)
            commands.push_back(sequence->GetElementAt(static_cast<uint16_t>(i))->command);
        return commands;
    }
    const MWSequence* Queued(size_t i = 0) const
    {
        return i < engine->sequenceManager.sequences.size()
                   ? engine->sequenceManager.sequences[i].get()
                   : nullptr;
    }
    // A point on the target's body.
    static VCGeoPoint2D On(const MWElement& target)
    {
        const VCGeoBoundingBox2D& box = target.sprite->GetBoundingBox();
        return VCGeoPoint2D((box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2);
    }
    Member<>* brannock = nullptr;
    Member<MWParson>* parson = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Brannock

TEST_F(CharacterModesTest, CloseCombatCarriesTheActingMembersParametersAndStopsBeforeRiders)
{
    auto* person = At(300, 200);
    engine->ExecuteCloseCombatMode(record, On(*person));
    const MWSequence* walk = Queued();
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(Commands(walk), std::vector<int32_t>{Cmd::kApproach});
    ASSERT_NE(brannock->recordedSequence, nullptr);
    const MWSequenceElement* blow = brannock->recordedSequence->GetElementAt(0);
    EXPECT_EQ(blow->command, Cmd::kCloseCombatStrike);
    EXPECT_EQ(blow->valueA, 5);
    EXPECT_EQ(blow->valueB, 20);

    // Another member first selected strikes with his own parameters.
    engine->sequenceManager.sequences.clear();
    engine->selection.RemoveAll();
    auto* hollis = Selected<Member<MWHollis>>(150, 150);
    engine->ExecuteCloseCombatMode(record, On(*person));
    ASSERT_NE(hollis->recordedSequence, nullptr);
    EXPECT_EQ(hollis->recordedSequence->GetElementAt(0)->valueA, 10);
    EXPECT_EQ(hollis->recordedSequence->GetElementAt(0)->valueB, 25);

    // A horse is approached to 30, a lying man to 20.
    auto* horse = At<MWElementActorHorse>(300, 400);
    auto* lying = At(400, 500);
    lying->sprite->posture = MWPositionInterface::kPostureLying;
    const struct {
        MWElement* target;
        float distance;
    } stops[] = {{horse, 30.0f}, {lying, 20.0f}};
    for (const auto& s : stops) {
        engine->sequenceManager.sequences.clear();
        engine->ExecuteCloseCombatMode(record, On(*s.target));
        ASSERT_NE(Queued(), nullptr);
        EXPECT_FLOAT_EQ(Queued()->GetElementAt(0)->amount, s.distance);
    }
}

TEST_F(CharacterModesTest, TheDaggerModeStabsAPersonAndCutsAHorsesGirth)
{
    auto* person = At(300, 200);
    engine->ExecuteDaggerMode(record, On(*person));
    EXPECT_EQ(Commands(Queued()), std::vector<int32_t>{Cmd::kApproach});
    EXPECT_EQ(Commands(brannock->recordedSequence.get()),
              (std::vector<int32_t>{Cmd::kWait, Cmd::kBrannockStab}));

    // Planning a girth cut: the walk is Brannock's plan, the horse waits, a marker 5.
    auto* horse = At<MWElementActorHorse>(300, 400);
    record.planMode = 1;
    engine->ExecuteDaggerMode(record, On(*horse));
    EXPECT_EQ(Commands(brannock->plannedAction.get()), std::vector<int32_t>{Cmd::kApproach});
    EXPECT_EQ(Commands(brannock->plannedJointAction.get()),
              (std::vector<int32_t>{Cmd::kWait, Cmd::kBrannockCutGirth}));
    ASSERT_FALSE(PlannedIcons(engine->titBits).empty());
    EXPECT_EQ(PlannedIcons(engine->titBits).back().subtype, 5);
    EXPECT_EQ(record.planMode, 0);
}

TEST_F(CharacterModesTest, TheThrowsRangePercentAndTheDaggerDrawnAndSheathed)
{
    EXPECT_EQ(MWEngine::DaggerRangePercent(230.6f, false), 0);
    EXPECT_EQ(MWEngine::DaggerRangePercent(288.25f, false), 50);
    EXPECT_EQ(MWEngine::DaggerRangePercent(345.9f, false), 100);
    EXPECT_EQ(MWEngine::DaggerRangePercent(900.0f, false), 100);
    EXPECT_EQ(MWEngine::DaggerRangePercent(115.3f, true), 0);
    EXPECT_EQ(MWEngine::DaggerRangePercent(144.125f, true), 50);
    EXPECT_EQ(MWEngine::DaggerRangePercent(172.95f, true), 100);

    engine->EnterDaggerThrowMode(record, VCGeoPoint2D(0, 0));
    EXPECT_EQ(Commands(Queued()), std::vector<int32_t>{Cmd::kBrannockDrawDagger});
    EXPECT_EQ(brannock->lines, std::vector<uint16_t>{1});
    record.actionMode = 16;
    engine->currentActionMode = 16;
    engine->LeaveDaggerThrowMode(record, VCGeoPoint2D(0, 0));
    EXPECT_EQ(Commands(Queued(1)), std::vector<int32_t>{Cmd::kBrannockSheatheDagger});
    EXPECT_EQ(engine->currentActionMode, 0);
    // With the dagger drawn already nothing is drawn again.
    brannock->actorState = 5;
    engine->EnterDaggerThrowMode(record, VCGeoPoint2D(0, 0));
    EXPECT_EQ(engine->sequenceManager.sequences.size(), 2u);
}

TEST_F(CharacterModesTest, APlannedStabRunsTheStepsOfTheDirectOrder)
{
    auto* person = At(300, 200);
    engine->ExecuteDaggerMode(record, On(*person));
    const std::vector<int32_t> walk = Commands(Queued());
    const std::vector<int32_t> action = Commands(brannock->recordedSequence.get());
    engine->sequenceManager.sequences.clear();
    brannock->SetRecordedSequence(nullptr);

    // The run checks that he can still stab: he holds his dagger.
    auto* dagger = new MWElementProjectile;
    engine->elementList.push_back(dagger);
    brannock->dagger = dagger;
    brannock->holdsDagger = 1;
    record.planMode = 1;
    engine->ExecuteDaggerMode(record, On(*person));
    engine->sequenceManager.sequences.clear();
    brannock->ExecutePlannedAction(record);
    EXPECT_EQ(Commands(Queued()), walk);
    ASSERT_NE(brannock->recordedSequence, nullptr);
    // The run adds the steps back to standing after the action.
    const std::vector<int32_t> run = Commands(brannock->recordedSequence.get());
    ASSERT_GE(run.size(), action.size());
    EXPECT_EQ(std::vector<int32_t>(run.begin(), run.begin() + action.size()), action);
}

// ---------------------------------------------------------------------------------------------
// Parson

TEST_F(CharacterModesTest, HealsWalkToThePatientAndWakeTheStunned)
{
    engine->selection.RemoveAll();
    engine->selection.AddTail(parson);
    auto* patient = At(300, 200);
    patient->stunned = 1;
    engine->ExecuteHealMode(record, On(*patient));
    EXPECT_EQ(Commands(Queued()), std::vector<int32_t>{Cmd::kApproach});
    EXPECT_EQ(Commands(parson->recordedSequence.get()),
              (std::vector<int32_t>{Cmd::kWait, Cmd::kParsonTreat, Cmd::kStandUp}));

    // Without health only a plan is made.
    engine->sequenceManager.sequences.clear();
    patient->health = 0;
    engine->ExecuteHealMode(record, On(*patient));
    EXPECT_TRUE(engine->sequenceManager.sequences.empty());
    record.planMode = 1;
    engine->ExecuteHealMode(record, On(*patient));
    EXPECT_EQ(Commands(parson->plannedAction.get()), std::vector<int32_t>{Cmd::kApproach});
    ASSERT_FALSE(PlannedIcons(engine->titBits).empty());
    EXPECT_EQ(PlannedIcons(engine->titBits).back().subtype, 1);
}

TEST_F(CharacterModesTest, ThrowsAlongTheLevelVectorAreQueuedOrPlanned)
{
    engine->levelVector = VCGeoVector2D(-2.0f, 1.0f);
    engine->ExecuteLevelVectorMode(record, VCGeoPoint2D(0, 0));
    ASSERT_EQ(Commands(Queued()), std::vector<int32_t>{Cmd::kParsonThrowAlongLevel});
    EXPECT_FLOAT_EQ(Queued()->GetElementAt(0)->point.x, -2.0f);
    EXPECT_FLOAT_EQ(Queued()->GetElementAt(0)->point.y, 1.0f);
    EXPECT_EQ(parson->lines, std::vector<uint16_t>{1});
    EXPECT_EQ(engine->stillPasses, -100);

    record.planMode = 1;
    engine->ExecuteLevelVectorMode(record, VCGeoPoint2D(0, 0));
    EXPECT_EQ(Commands(parson->plannedAction.get()),
              std::vector<int32_t>{Cmd::kParsonThrowAlongLevel});
    EXPECT_EQ(record.planMode, 0);

    // The aimed throw waits for its preview; planned it needs none.
    engine->sequenceManager.sequences.clear();
    engine->previewShown = 0;
    engine->ExecuteParsonThrowMode(record, VCGeoPoint2D(200, 300));
    EXPECT_TRUE(engine->sequenceManager.sequences.empty());
    record.planMode = 1;
    engine->ExecuteParsonThrowMode(record, VCGeoPoint2D(200, 300));
    EXPECT_EQ(Commands(parson->plannedAction.get()), std::vector<int32_t>{Cmd::kParsonThrow});
    ASSERT_FALSE(PlannedIcons(engine->titBits).empty());
    EXPECT_EQ(PlannedIcons(engine->titBits).back().subtype, 11);
}

TEST_F(CharacterModesTest, TheSecondFirearmIsRaisedAndLowered)
{
    engine->EnterSecondFirearmMode(record, VCGeoPoint2D(0, 0));
    EXPECT_EQ(Commands(Queued()), std::vector<int32_t>{Cmd::kParsonTakeUpFirearm});
    engine->LeaveSecondFirearmMode(record, VCGeoPoint2D(0, 0));
    EXPECT_EQ(Commands(Queued(1)), std::vector<int32_t>{Cmd::kParsonPutAwayFirearm});
    // Planned: raise, then shoot with the second firearm.
    auto* person = At(300, 200);
    record.planMode = 1;
    engine->ShootSecondFirearm(record, On(*person));
    EXPECT_EQ(Commands(parson->plannedAction.get()),
              (std::vector<int32_t>{Cmd::kParsonTakeUpFirearm, Cmd::kShoot}));
    EXPECT_EQ(parson->plannedAction->GetElementAt(1)->valueA, 3);
    EXPECT_EQ(parson->plannedAction->GetElementAt(1)->target, person);
}

} // namespace
