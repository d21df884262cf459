// Brannock's and Parson's action modes: mode and input become orders in the sequence manager
// or plans, on a level of a yard, a house with its door, a lift, a horse and people; the hovers
// highlight the person under the pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWFirearm.h"
#include "Posse/MWParson.h"
#include "VCLIBNG/Cursor/VCMouseCursor.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "support/View/TitBitIcons.h"
#include "support/World/GroundOrderSupport.h"

using namespace groundtest;

namespace {

namespace Cmd = MWStepCommand;

// A person (or a horse) that answers every action type over its body.
template <class Base>
class Target : public Base {
public:
    // The hit test ignores the acting member and the action type and asks only whether the point
    // lies in the sprite's bounding box, edges included. A mode aimed at a Target therefore finds
    // it by position alone.
    bool CanPerformAction(const VCGeoPoint2D& point, MWElementActor*, int) override
    {
        // The this-> is required, because sprite belongs to a base class that depends on the
        // template parameter, and plain name lookup would not find it there.
        const VCGeoBoundingBox2D& box = this->sprite->GetBoundingBox();
        return point.x >= box.min.x && point.x <= box.max.x && point.y >= box.min.y &&
               point.y <= box.max.y;
    }
};

// Base for both groups of tests. Brannock starts as the selected member, while Parson is made
// known to the engine but left unselected. A test whose mode acts through the selection has to
// swap the two first; some of Parson's modes below reach him while Brannock is still selected.
class CharacterModesTest : public GroundOrderFixture {
protected:
    void SetUp() override
    {
        GroundOrderFixture::SetUp();
        brannock = Selected(100, 100);
        engine->brannock = brannock;
        // Parson is placed by hand and not through Selected, which would also add him to the
        // selection. His sprite gets a position and the yard as its motion area, as the targets
        // from At do.
        parson = NewActor<Member<MWParson>>();
        parson->sprite->SetPosition(VCGeoPoint2D(120, 300));
        parson->sprite->Update();
        parson->sprite->motionArea = yard;
        engine->parson = parson;
        // Bit 0x01 is the single click, so a test that sets nothing else clicks once. Other tests
        // write 0x08 for a double click and 0x40 for a button held down.
        record.mouseEvents = 0x01;
    }
    // Without a type argument the target is a Hollis, that is, a posse member. Tests that need a
    // horse or an enemy name that type, since the modes treat the kinds differently: a villain is
    // highlighted by the hovers and a posse member is not.
    template <class T = Member<MWHollis>>
    Target<T>* At(float x, float y)
    {
        auto* target = NewActor<Target<T>>();
        target->sprite->SetPosition(VCGeoPoint2D(x, y));
        target->sprite->Update();
        target->sprite->motionArea = yard;
        return target;
    }
    // Reduces a sequence to its command numbers, so a whole order can be compared in one
    // expectation. A null sequence gives an empty list, so a missing order shows up as a mismatch
    // and not as a crash. Where null has to be told from a sequence without elements, check the
    // pointer itself.
    static std::vector<int32_t> Commands(const MWSequence* sequence)
    {
        std::vector<int32_t> commands;
        if (sequence == nullptr) return commands;
        for (uint32_t i = 0; i < sequence->GetElementCount(); ++i)
            commands.push_back(sequence->GetElementAt(static_cast<uint16_t>(i))->command);
        return commands;
    }
    // Index 0 is the oldest sequence in the manager, and an index past the end gives null. The
    // pointer is borrowed from the manager, so use it before the next sequences.clear() and copy
    // out whatever is needed later.
    const MWSequence* Queued(size_t i = 0) const
    {
        return i < engine->sequenceManager.sequences.size()
                   ? engine->sequenceManager.sequences[i].get()
                   : nullptr;
    }
    // A point on the target's body.
    static VCGeoPoint2D On(const MWElement& target)
    {
        // The middle of the box is sure to pass Target's hit test. A box from x = 290 to x = 310
        // gives x = 300, well away from both edges.
        const VCGeoBoundingBox2D& box = target.sprite->GetBoundingBox();
        return VCGeoPoint2D((box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2);
    }
    // Both pointers are set anew in SetUp, because gtest builds a fresh fixture for each test.
    // Changes a test makes to the members do not reach the next one.
    Member<>* brannock = nullptr;
    Member<MWParson>* parson = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Brannock

TEST_F(CharacterModesTest, CloseCombatCarriesTheActingMembersParametersAndStopsBeforeRiders)
{
    auto* person = At(300, 200);
    // One click splits the order in two: the walk goes to the sequence manager, and the blow is
    // kept in the member's recordedSequence until he has walked up. That is why the two halves are
    // read from different places.
    engine->ExecuteCloseCombatMode(record, On(*person));
    const MWSequence* walk = Queued();
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(Commands(walk), std::vector<int32_t>{Cmd::kApproach});
    ASSERT_NE(brannock->recordedSequence, nullptr);
    const MWSequenceElement* blow = brannock->recordedSequence->GetElementAt(0);
    EXPECT_EQ(blow->command, Cmd::kCloseCombatStrike);
    // The blow's two values depend on who strikes: 5 and 20 for Brannock here, 10 and 25 for
    // Hollis further down, with the same target and the same click.
    EXPECT_EQ(blow->valueA, 5);
    EXPECT_EQ(blow->valueB, 20);

    // Another member first selected strikes with his own parameters.
    engine->sequenceManager.sequences.clear();
    // The selection is emptied before Hollis is added, otherwise Brannock would still be the first
    // member in it and would strike again.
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
    // Hollis is still the selected member here. The manager is emptied in each round because
    // Queued() returns the oldest sequence, which would otherwise be the walk of the round before.
    // The stopping distance travels in the amount of the approach step.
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
    // With planMode at 0 the handler gives a direct order: the approach is queued at once and the
    // stab, with a wait ahead of it, is recorded on Brannock.
    engine->ExecuteDaggerMode(record, On(*person));
    EXPECT_EQ(Commands(Queued()), std::vector<int32_t>{Cmd::kApproach});
    EXPECT_EQ(Commands(brannock->recordedSequence.get()),
              (std::vector<int32_t>{Cmd::kWait, Cmd::kBrannockStab}));

    // Planning a girth cut: the walk is Brannock's plan, the horse waits, a marker 5.
    auto* horse = At<MWElementActorHorse>(300, 400);
    // The same handler now stores instead of ordering: the walk goes to plannedAction and the cut
    // to plannedJointAction. The joint part begins with a wait, which the direct girth order in
    // the mode table lacks. Storing the plan also sets planMode back to 0, so each further plan
    // needs the flag set again.
    record.planMode = 1;
    engine->ExecuteDaggerMode(record, On(*horse));
    EXPECT_EQ(Commands(brannock->plannedAction.get()), std::vector<int32_t>{Cmd::kApproach});
    EXPECT_EQ(Commands(brannock->plannedJointAction.get()),
              (std::vector<int32_t>{Cmd::kWait, Cmd::kBrannockCutGirth}));
    // The check has to stop the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(PlannedIcons(engine->titBits).empty());
    EXPECT_EQ(PlannedIcons(engine->titBits).back().subtype, 5);
    EXPECT_EQ(record.planMode, 0);
}

TEST_F(CharacterModesTest, TheThrowsRangePercentAndTheDaggerDrawnAndSheathed)
{
    // The percentage grows with distance between two limits and is held at 100 beyond the upper
    // one. Without the flag they are 230.6 and 345.9, so 288.25 gives (288.25 - 230.6) / 115.3 =
    // 50 percent. With the flag both limits are halved to 115.3 and 172.95, and 144.125 is again
    // half way.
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
    // The mode number is held twice, in the input record and in the engine. The handlers are
    // called directly here, so the test writes both before leaving the mode.
    record.actionMode = 16;
    engine->currentActionMode = 16;
    engine->LeaveDaggerThrowMode(record, VCGeoPoint2D(0, 0));
    // Nothing in this test runs the queue, so the draw order stays at index 0 and the sheathing
    // order is found at index 1.
    EXPECT_EQ(Commands(Queued(1)), std::vector<int32_t>{Cmd::kBrannockSheatheDagger});
    EXPECT_EQ(engine->currentActionMode, 0);
    // With the dagger drawn already nothing is drawn again.
    brannock->actorState = 5;
    engine->EnterDaggerThrowMode(record, VCGeoPoint2D(0, 0));
    // The count stays at the two sequences from before, the draw and the sheathing, which shows
    // that the second entry added none.
    EXPECT_EQ(engine->sequenceManager.sequences.size(), 2u);
}

TEST_F(CharacterModesTest, APlannedDaggerThrowIsMarkedOverAPersonOnly)
{
    const struct {
        const char* what;
        bool person;
    } cases[] = {{"a person", true}, {"a horse", false}};
    // Both rounds must store the throw with its target; the marker is the one difference. Clearing
    // the icons at the start keeps the person's marker from being counted for the horse.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine->titBits.icons.clear();
        // The casts give both branches of the conditional the same type, which it needs. Only the
        // chosen branch runs, so each round adds just its own target to the level.
        MWElement* target = c.person ? static_cast<MWElement*>(At(300, 200))
                                     : static_cast<MWElement*>(At<MWElementActorHorse>(300, 400));
        // Set again in each round, because a stored plan resets planMode and the engine's current
        // mode to 0.
        record.planMode = 1;
        record.actionMode = engine->currentActionMode = 16;
        engine->ExecuteDaggerThrowMode(record, On(*target));
        ASSERT_NE(brannock->plannedAction, nullptr);
        EXPECT_EQ(Commands(brannock->plannedAction.get()),
                  std::vector<int32_t>{Cmd::kBrannockThrowDagger});
        EXPECT_EQ(brannock->plannedAction->GetElementAt(0)->target, target);
        const std::vector<MWTitBit::Icon> icons = PlannedIcons(engine->titBits);
        ASSERT_EQ(icons.size(), c.person ? 1u : 0u);
        if (c.person) {
            EXPECT_EQ(icons[0].subtype, 6);
            EXPECT_EQ(icons[0].element, target);
        }
        EXPECT_EQ(record.planMode, 0);
        EXPECT_EQ(engine->currentActionMode, 0);
    }
}

// Runs four handlers with both kinds of click while the planner is in a busy state. The plan must
// be stored every time; abilitiesSaved tells the two clicks apart, being 1 after a single click
// and 0 after a double click.
TEST_F(CharacterModesTest, EveryPlanningHandlerLocksAPlannerInABusyStateButNotOnADoubleClick)
{
    auto* person = At(300, 200);
    MWFirearm second;
    second.range = 1000;
    // Parson only points at this firearm, which lives on the stack of the test. Its range of 1000
    // puts the person well within reach.
    parson->secondFirearm = &second;
    using Handler = void (MWEngine::*)(GameInput&, const VCGeoPoint2D&);
    const struct {
        const char* what;
        MWElementActorPC* owner;
        uint16_t mode;
        Handler plan;
        VCGeoPoint2D at;
    } cases[] = {
        {"approach and act: a stab", brannock, 7, &MWEngine::ExecuteDaggerMode, On(*person)},
        {"placing: the personal object", parson, 11, &MWEngine::ExecuteParsonPlaceMode,
         VCGeoPoint2D(200, 450)},
        {"mode 10: the second firearm", parson, 10, &MWEngine::ShootSecondFirearm, On(*person)},
        {"mode 16: the dagger throw", brannock, 16, &MWEngine::ExecuteDaggerThrowMode, On(*person)},
    };
    for (const auto& c : cases) {
        for (const uint16_t events : {uint16_t(0x01), uint16_t(0x08)}) {
            SCOPED_TRACE(std::string(c.what) + (events == 0x08 ? ", double click" : ""));
            // Both the lock flag and the old plan are cleared before each call. Otherwise a result
            // left by the previous click could satisfy the checks below without the handler doing
            // anything.
            c.owner->abilitiesSaved = 0;
            c.owner->abilityAvailable.fill(1);
            c.owner->actorState = 9;
            c.owner->SetPlannedAction(nullptr);
            PointAt(yard);
            record.planMode = 1;
            record.mouseEvents = events;
            record.actionMode = engine->currentActionMode = c.mode;
            (engine.get()->*c.plan)(record, c.at);
            EXPECT_NE(c.owner->plannedAction, nullptr);
            EXPECT_EQ(c.owner->abilitiesSaved, events == 0x08 ? 0 : 1);
            c.owner->actorState = 0;
        }
    }
    // The fixture outlives the test body and the local firearm does not, so the pointer is taken
    // back before the function returns.
    parson->secondFirearm = nullptr;
}

// The direct order serves as the reference: its walk and its action are noted, then the same stab
// is planned and run, and the results are compared. A step changed in one path but not in the
// other makes this test fail.
TEST_F(CharacterModesTest, APlannedStabRunsTheStepsOfTheDirectOrder)
{
    auto* person = At(300, 200);
    engine->ExecuteDaggerMode(record, On(*person));
    // The command numbers are copied out because the sequences they come from are dropped just
    // below.
    const std::vector<int32_t> walk = Commands(Queued());
    const std::vector<int32_t> action = Commands(brannock->recordedSequence.get());
    engine->sequenceManager.sequences.clear();
    brannock->SetRecordedSequence(nullptr);

    // The run checks that he can still stab: he holds his dagger.
    auto* dagger = new MWElementProjectile;
    engine->elementList.push_back(dagger);
    // The run looks at the member's dagger again, so both the pointer and the flag that he holds
    // it must be set before ExecutePlannedAction.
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
    // Guards the iterator arithmetic that follows. The action has two commands, a wait and the
    // stab, so the first two commands of the run are compared and whatever follows them is left
    // open.
    ASSERT_GE(run.size(), action.size());
    EXPECT_EQ(std::vector<int32_t>(run.begin(), run.begin() + action.size()), action);
}

// ---------------------------------------------------------------------------------------------
// Parson

TEST_F(CharacterModesTest, HealsWalkToThePatientAndWakeTheStunned)
{
    // Parson starts unselected, so he takes Brannock's place in the selection before he is asked
    // to heal.
    engine->selection.RemoveAll();
    engine->selection.AddTail(parson);
    auto* patient = At(300, 200);
    // The stun is what adds the third step, standing up. A patient who is not stunned gets just
    // the wait and the treatment, as the heal row of the mode table shows.
    patient->stunned = 1;
    engine->ExecuteHealMode(record, On(*patient));
    EXPECT_EQ(Commands(Queued()), std::vector<int32_t>{Cmd::kApproach});
    EXPECT_EQ(Commands(parson->recordedSequence.get()),
              (std::vector<int32_t>{Cmd::kWait, Cmd::kParsonTreat, Cmd::kStandUp}));

    // Without health only a plan is made.
    engine->sequenceManager.sequences.clear();
    // At zero health a direct click must queue nothing, while the same click in planning still
    // stores the approach and its marker of subtype 1. The state of the patient is thus not held
    // against a plan when it is made.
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
    // The vector differs from the click point (0, 0), so finding -2 and 1 in the step proves that
    // the direction comes from levelVector and not from the pointer.
    engine->levelVector = VCGeoVector2D(-2.0f, 1.0f);
    engine->ExecuteLevelVectorMode(record, VCGeoPoint2D(0, 0));
    ASSERT_EQ(Commands(Queued()), std::vector<int32_t>{Cmd::kParsonThrowAlongLevel});
    EXPECT_FLOAT_EQ(Queued()->GetElementAt(0)->point.x, -2.0f);
    EXPECT_FLOAT_EQ(Queued()->GetElementAt(0)->point.y, 1.0f);
    EXPECT_EQ(parson->lines, std::vector<uint16_t>{1});
    EXPECT_EQ(engine->stillPasses, -100);

    // Brannock is still the one selected, yet both the direct throw and the plan land on Parson.
    record.planMode = 1;
    engine->ExecuteLevelVectorMode(record, VCGeoPoint2D(0, 0));
    EXPECT_EQ(Commands(parson->plannedAction.get()),
              std::vector<int32_t>{Cmd::kParsonThrowAlongLevel});
    EXPECT_EQ(record.planMode, 0);

    // The aimed throw waits for its preview; planned it needs none.
    engine->sequenceManager.sequences.clear();
    // With no preview shown, the direct throw is refused and the queue stays empty. The flag is
    // left at 0 for the planned throw, so that one must succeed without it.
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
    // The raise is still at index 0, because no sequence is run here; the put-away order follows
    // it at index 1.
    EXPECT_EQ(Commands(Queued(1)), std::vector<int32_t>{Cmd::kParsonPutAwayFirearm});
    // Planned: raise, then shoot with the second firearm.
    auto* person = At(300, 200);
    record.planMode = 1;
    // A plan holds both steps in one sequence, raising and then shooting, so the shot sits at
    // index 1. A direct shot carries no raise, since entering the mode has already queued it.
    engine->ShootSecondFirearm(record, On(*person));
    EXPECT_EQ(Commands(parson->plannedAction.get()),
              (std::vector<int32_t>{Cmd::kParsonTakeUpFirearm, Cmd::kShoot}));
    EXPECT_EQ(parson->plannedAction->GetElementAt(1)->valueA, 3);
    EXPECT_EQ(parson->plannedAction->GetElementAt(1)->target, person);
}

// ---------------------------------------------------------------------------------------------
// The mode table: each mode and input of the two, through the engine's own table, become the
// orders the sequence manager holds afterwards.

TEST_F(CharacterModesTest, EachModeAndInputBecomesItsOrder)
{
    // The targets are made once and shared by all the rows, so a row must not depend on a target
    // having been changed by an earlier one.
    auto* villain = At<MWElementActorNPCVillain>(300, 200);
    auto* horse = At<MWElementActorHorse>(300, 400);
    auto* hollis = At(400, 200);
    const VCGeoPoint2D ground(200, 450);
    enum Input {
        kEnter,
        kClick,
        kDoubleClick,
        kCancel,
        kLeave
    };
    const struct {
        const char* name;
        uint16_t mode;
        Input input;
        // The sole member in the selection for the row, and the one whose recordedSequence is
        // examined.
        MWElementActorPC* first;
        // Null means that the click goes to the free ground point.
        MWElement* over;
        // The last sequence queued ends with these commands (empty: nothing is queued).
        std::vector<int32_t> queuedTail;
        // What the first member then hands over itself after walking up.
        std::vector<int32_t> recorded;
    } rows[] = {
        {"blow", 3, kClick, brannock, villain, {Cmd::kApproach}, {Cmd::kCloseCombatStrike}},
        {"blow, double click", 3, kDoubleClick, brannock, villain, {}, {}},
        {"blow cancelled", 3, kCancel, brannock, villain, {}, {}},
        {"stab", 7, kClick, brannock, villain, {Cmd::kApproach}, {Cmd::kWait, Cmd::kBrannockStab}},
        {"girth", 7, kClick, brannock, horse, {Cmd::kApproach}, {Cmd::kBrannockCutGirth}},
        {"watch, first click", 5, kClick, brannock, nullptr, {Cmd::kGoTo}, {}},
        {"dagger drawn", 16, kEnter, brannock, nullptr, {Cmd::kBrannockDrawDagger}, {}},
        {"dagger sheathed", 16, kLeave, brannock, nullptr, {Cmd::kBrannockSheatheDagger}, {}},
        {"throw without a preview", 16, kClick, brannock, villain, {}, {}},
        {"heal", 9, kClick, parson, hollis, {Cmd::kApproach}, {Cmd::kWait, Cmd::kParsonTreat}},
        {"second firearm up", 10, kEnter, parson, nullptr, {Cmd::kParsonTakeUpFirearm}, {}},
        {"second firearm down", 10, kLeave, parson, nullptr, {Cmd::kParsonPutAwayFirearm}, {}},
        {"object put down", 11, kClick, parson, nullptr, {Cmd::kParsonSetObjectDown}, {}},
        {"flask without a preview", 15, kClick, parson, nullptr, {}, {}},
        {"flask along the level", 18, kClick, parson, nullptr, {Cmd::kParsonThrowAlongLevel}, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Everything from here to the record is put back to its start value, so that each row
        // stands alone. Both the queue and the sequences are emptied, which makes the count taken
        // below the number of orders this row gave.
        engine->sequenceManager.queue.clear();
        engine->sequenceManager.sequences.clear();
        engine->selection.RemoveAll();
        engine->selection.AddTail(r.first);
        r.first->SetRecordedSequence(nullptr);
        engine->previewShown = 0;
        // This makes the watch row a first click. Left armed, the mode would treat the click as
        // the second one and set the watch down instead of just walking.
        engine->watchLevelArmed = 0;
        // A fresh record drops what earlier handlers wrote into it, such as the captured wheel
        // after a first watch click. The mode and the click have to be filled in afterwards.
        record = GameInput();
        record.actionMode = r.mode;
        engine->currentActionMode = r.mode;
        record.mouseEvents = r.input == kDoubleClick ? 0x08 : 0x01;
        const VCGeoPoint2D point = r.over != nullptr ? On(*r.over) : ground;
        // The handlers are fetched from the engine's own table and not called by name, so a mode
        // wired to the wrong handler fails here even if the handler itself works.
        const MWEngine::ModeOperations& operations = engine->OperationsOf(r.mode);
        switch (r.input) {
        case kEnter: operations.enter(*engine, record, VCGeoPoint2D()); break;
        case kLeave: operations.leave(*engine, record, VCGeoPoint2D()); break;
        case kCancel: operations.cancel(*engine, record, point); break;
        case kClick:
        case kDoubleClick:
            // The hover of the pass runs first, as the dispatcher runs it.
            if (operations.hover) operations.hover(*engine, record, point);
            (r.input == kClick ? operations.click : operations.doubleClick)(*engine, record, point);
            break;
        }
        const size_t count = engine->sequenceManager.sequences.size();
        // An empty tail is a strict demand that nothing at all was queued, not a check left out.
        if (r.queuedTail.empty()) {
            EXPECT_EQ(count, 0u);
        } else {
            ASSERT_GT(count, 0u);
            // Only the end of the last sequence is compared, so steps may come before it. With
            // three commands and a tail of one, the third command alone must match. The size check
            // keeps end() minus the tail inside the list.
            const std::vector<int32_t> commands = Commands(Queued(count - 1));
            ASSERT_GE(commands.size(), r.queuedTail.size());
            EXPECT_EQ(std::vector<int32_t>(commands.end() - r.queuedTail.size(), commands.end()),
                      r.queuedTail);
        }
        // Unlike the tail, an empty list here means that the recorded sequence is not examined.
        if (!r.recorded.empty()) {
            EXPECT_EQ(Commands(r.first->recordedSequence.get()), r.recorded);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Brannock's watch

class WatchModeTest : public CharacterModesTest {
protected:
    void SetUp() override
    {
        // The base setup has to run first, since it creates the members and fills the record that
        // the following lines adjust.
        CharacterModesTest::SetUp();
        record.actionMode = 5;
        engine->currentActionMode = 5;
        // The mode's entry: the first phase at level 1.
        engine->watchLevel = 1;
    }
    // The steps of every sequence queued, in order.
    std::vector<const MWSequenceElement*> QueuedSteps() const
    {
        // The steps remain owned by their sequences; the list only borrows them and is valid until
        // the manager is cleared.
        std::vector<const MWSequenceElement*> steps;
        for (const auto& sequence : engine->sequenceManager.sequences)
            for (const auto& step : sequence->elements) steps.push_back(step.get());
        return steps;
    }
    static float Distance(const VCGeoPoint2D& a, const VCGeoPoint2D& b)
    {
        return a.VectorFrom(b).Length();
    }
    // The two spots lie 50 apart in x and 220 in y, about 226 in all. A watch within 40 of the
    // second spot therefore cannot be near the first, which is what the distance checks rely on.
    const VCGeoPoint2D first{200, 200};
    const VCGeoPoint2D second{250, 420};
};

TEST_F(WatchModeTest, TheFirstClickWalksTheSecondSetsTheWatchDownAtItsOwnSpot)
{
    // The first click arms the mode, takes over the wheel for the level and sends Brannock
    // walking. No step may set the watch down yet.
    engine->ExecuteWatchMode(record, first);
    EXPECT_EQ(engine->watchLevelArmed, 1);
    EXPECT_EQ(record.wheelCaptured, 1);
    ASSERT_EQ(engine->sequenceManager.sequences.size(), 1u);
    std::vector<const MWSequenceElement*> steps = QueuedSteps();
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back()->command, Cmd::kGoTo);
    for (const MWSequenceElement* step : steps)
        EXPECT_NE(step->command, Cmd::kBrannockSetWatchDown);
    EXPECT_EQ(brannock->lines, std::vector<uint16_t>{1});
    ASSERT_EQ(engine->groundMarks.marks.size(), 1u);

    // The wheel sets the level, never leaving 0..6; the cursor shows it.
    const struct {
        int ups;
        int downs;
        // The level carries over from row to row, starting at 1: 1 + 3 = 4, then 4 + 5 is held at
        // 6, then 6 - 9 is held at 0, then 0 + 2 - 1 = 1. The order of the rows is therefore part
        // of the test.
        uint16_t level;
    } wheel[] = {{3, 0, 4}, {5, 0, 6}, {0, 9, 0}, {2, 1, 1}};
    for (const auto& w : wheel) {
        SCOPED_TRACE(testing::Message() << w.ups << " up, " << w.downs << " down");
        record.wheelUp = 1;
        // Each hover pass moves the level by one step while the wheel flag is set, and the hover
        // does not reset the flag. The test has to clear it, or the next passes would go on
        // counting.
        for (int i = 0; i < w.ups; ++i) engine->HoverWatchMode(record, first);
        record.wheelUp = 0;
        record.wheelDown = 1;
        for (int i = 0; i < w.downs; ++i) engine->HoverWatchMode(record, first);
        record.wheelDown = 0;
        // One pass with the wheel at rest must leave the level alone and still show the matching
        // cursor: level 4 gives cursor 147 + 4 = 151.
        engine->HoverWatchMode(record, first);
        EXPECT_EQ(engine->watchLevel, w.level);
        EXPECT_EQ(engine->cursorId, 147 + w.level);
        EXPECT_EQ(record.wheelCaptured, 1);
        EXPECT_EQ(engine->previewShown, 0);
    }

    // Level 6: the watch goes down at the second click's spot with 750 ticks to its alarm.
    record.wheelUp = 1;
    // The last wheel row left the level at 1, so six steps up would reach 7 and are held at 6. At
    // 125 ticks a level that makes 6 * 125 = 750.
    for (int i = 0; i < 6; ++i) engine->HoverWatchMode(record, first);
    record.wheelUp = 0;
    engine->ExecuteWatchMode(record, second);
    EXPECT_EQ(engine->watchLevelArmed, 0);
    EXPECT_EQ(record.wheelCaptured, 0);
    // A direct second click disarms the watch and releases the wheel but stays in mode 5, whereas
    // a planned one ends the mode.
    EXPECT_EQ(engine->currentActionMode, 5);
    ASSERT_EQ(engine->sequenceManager.sequences.size(), 2u);
    const MWSequence* walk = Queued(1);
    const MWSequenceElement* watch = walk->elements.back().get();
    EXPECT_EQ(watch->command, Cmd::kBrannockSetWatchDown);
    EXPECT_EQ(watch->valueA, 750);
    // The step need not lie exactly on the clicked point, so the test asks for closeness to the
    // second spot and not for equality.
    EXPECT_LT(Distance(watch->point, second), Distance(watch->point, first));
    EXPECT_LT(Distance(watch->point, second), 40.0f);
    EXPECT_EQ(brannock->lines, (std::vector<uint16_t>{1, 1}));
    EXPECT_EQ(engine->groundMarks.marks.size(), 2u);
}

TEST(WatchDelay, ComesFromTheLevelAndIsNeverZero)
{
    const struct {
        uint16_t level;
        uint16_t delay;
    } cases[] = {{0, 1}, {1, 125}, {4, 500}, {6, 750}};
    // The delay is 125 ticks for each level, so level 4 gives 500. Level 0 would come to 0 and is
    // raised to 1.
    for (const auto& c : cases) EXPECT_EQ(MWEngine::WatchDelay(c.level), c.delay) << c.level;
}

TEST_F(WatchModeTest, NoSpotADoorOrABarredLiftTakesNoWatch)
{
    // This bars the lift, and so matters to the last of the three points only.
    lift->liftType = 4;
    const struct {
        const char* name;
        VCGeoPoint2D point;
    } refused[] = {
        {"door", {590, 120}},
        {"no sector", {600, 400}},
        {"lift of type 4", {730, 420}},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        // The hover and the click must agree: the refusing cursor 139 is shown first, and the
        // click then neither queues a walk nor arms the mode. As a refused click leaves nothing
        // behind, the rows need no reset between them.
        engine->HoverWatchMode(record, r.point);
        EXPECT_EQ(engine->cursorId, 139);
        engine->ExecuteWatchMode(record, r.point);
        EXPECT_TRUE(engine->sequenceManager.sequences.empty());
        EXPECT_EQ(engine->watchLevelArmed, 0);
    }
}

TEST_F(WatchModeTest, PlannedTheSecondClickStoresTheWalkAndTheWatch)
{
    record.planMode = 1;
    // In planning, the first click just arms the mode. It queues no walk, stores no plan and
    // leaves planMode on, so that the second click is still a planning one.
    engine->ExecuteWatchMode(record, first);
    EXPECT_EQ(engine->watchLevelArmed, 1);
    EXPECT_EQ(brannock->plannedAction, nullptr);
    EXPECT_EQ(record.planMode, 1);

    // Level 0 makes the stored watch carry the smallest delay, 1. The preview flag is raised so
    // that finding it at 0 afterwards proves that the handler cleared it.
    engine->watchLevel = 0;
    engine->previewShown = 1;
    engine->ExecuteWatchMode(record, second);
    EXPECT_TRUE(engine->sequenceManager.sequences.empty());
    // The walk and the watch are stored apart, as for the dagger: the approach as the plan and the
    // setting down as its joint part.
    EXPECT_EQ(Commands(brannock->plannedAction.get()), std::vector<int32_t>{Cmd::kApproach});
    ASSERT_EQ(Commands(brannock->plannedJointAction.get()),
              std::vector<int32_t>{Cmd::kBrannockSetWatchDown});
    const MWSequenceElement* watch = brannock->plannedJointAction->GetElementAt(0);
    EXPECT_EQ(watch->valueA, 1);
    EXPECT_LT(Distance(watch->point, second), 40.0f);
    ASSERT_FALSE(PlannedIcons(engine->titBits).empty());
    EXPECT_EQ(PlannedIcons(engine->titBits).back().subtype, 13);
    EXPECT_EQ(record.planMode, 0);
    EXPECT_EQ(engine->currentActionMode, 0);
    EXPECT_EQ(record.actionMode, 0);
    EXPECT_EQ(engine->previewShown, 0);
}

TEST_F(WatchModeTest, ADoubleClickRunsAndACancelEndsTheMode)
{
    // The double click changes the walk style and nothing else checked here: no order is queued
    // and the mode is not armed, so it does not count as the first of the two clicks.
    record.mouseEvents = 0x08;
    engine->ExecuteWatchMode(record, first);
    EXPECT_EQ(engine->mode5WalkStyle, 5u);
    EXPECT_TRUE(engine->sequenceManager.sequences.empty());
    EXPECT_EQ(engine->watchLevelArmed, 0);

    // Both flags are raised beforehand, as an unfinished watch order would leave the wheel
    // captured. Otherwise the zeros expected below would hold without the cancel doing anything.
    record.wheelCaptured = 1;
    engine->previewShown = 1;
    engine->CancelWatchMode(record, first);
    EXPECT_EQ(record.wheelCaptured, 0);
    EXPECT_EQ(record.actionMode, 0);
    EXPECT_EQ(engine->currentActionMode, 0);
    EXPECT_EQ(engine->previewShown, 0);
    EXPECT_EQ(engine->stillCountFrozen, 1);
}

// ---------------------------------------------------------------------------------------------
// The person under the pointer

TEST_F(CharacterModesTest, HoversHighlightThePersonTheModeWouldActOn)
{
    auto* villain = At<MWElementActorNPCVillain>(300, 200);
    auto* hollis = At(400, 200);
    // The second firearm reaches far; the yard hides nothing.
    MWFirearm secondFirearm;
    secondFirearm.range = 1000;
    parson->secondFirearm = &secondFirearm;
    // A cursor that has not moved counts as resting. This matters for the second firearm, whose
    // shot drops its target while the pointer moves quickly. The cursor is local, so the engine
    // must give it back at the end.
    VCMouseCursor still;
    engine->mouseCursor = &still;
    using Hover = void (MWEngine::*)(GameInput&, const VCGeoPoint2D&);
    const struct {
        const char* name;
        Hover hover;
        uint8_t planning;
        MWElementActorPC* first;
    } cases[] = {
        {"blow", &MWEngine::HoverCloseCombatMode, 0, brannock},
        {"stab", &MWEngine::HoverDaggerMode, 0, brannock},
        {"throw, planned", &MWEngine::HoverDaggerThrowMode, 1, brannock},
        {"second firearm", &MWEngine::HoverSecondFirearmMode, 0, parson},
        {"second firearm, planned", &MWEngine::HoverSecondFirearmMode, 1, parson},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine->selection.RemoveAll();
        engine->selection.AddTail(c.first);
        record.planMode = c.planning;
        // The request is cleared before each hover, so the 1 expected below comes from this mode
        // and not from the row before.
        villain->flashRequest = 0;
        (engine.get()->*c.hover)(record, On(*villain));
        EXPECT_EQ(villain->flashRequest, 1);
        // A posse member is no person to highlight, and nothing breaks over it.
        (engine.get()->*c.hover)(record, On(*hollis));
    }
    engine->mouseCursor = nullptr;
    parson->secondFirearm = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Parson's heal held and planned, his second firearm under a moving pointer

TEST_F(CharacterModesTest, AHeldHealButtonQueuesTheHealEveryPassUntilPlanned)
{
    engine->selection.RemoveAll();
    engine->selection.AddTail(parson);
    auto* patient = At(300, 200);
    record.mouseEvents = 0x40;
    // Every pass with the button held gives a whole new order, spoken line included, so three
    // passes leave three sequences and three lines.
    for (int pass = 0; pass < 3; ++pass) engine->ExecuteHealMode(record, On(*patient));
    EXPECT_EQ(engine->sequenceManager.sequences.size(), 3u);
    EXPECT_EQ(parson->lines, (std::vector<uint16_t>{1, 1, 1}));

    // Planning, the first held pass stores the plan and ends the mode.
    engine->sequenceManager.sequences.clear();
    record.planMode = 1;
    // Mode 9 is entered in the record so that the 0 found afterwards shows that the plan ended the
    // mode.
    record.actionMode = 9;
    engine->ExecuteHealMode(record, On(*patient));
    EXPECT_NE(parson->plannedAction, nullptr);
    EXPECT_EQ(record.planMode, 0);
    EXPECT_EQ(record.actionMode, 0);
    EXPECT_TRUE(engine->sequenceManager.sequences.empty());
}

TEST_F(CharacterModesTest, APlannedHealRunsTheStepsOfTheDirectOrder)
{
    engine->selection.RemoveAll();
    engine->selection.AddTail(parson);
    auto* patient = At(300, 200);
    // The run checks that he may heal and that the heal still helps.
    parson->abilityAvailable.fill(1);
    patient->health = 40;
    engine->ExecuteHealMode(record, On(*patient));
    const std::vector<int32_t> walk = Commands(Queued());
    const std::vector<int32_t> action = Commands(parson->recordedSequence.get());
    engine->sequenceManager.sequences.clear();
    // The direct heal left its action on Parson. It is removed so that the sequence found after
    // the run can come from the plan alone.
    parson->SetRecordedSequence(nullptr);

    record.planMode = 1;
    engine->ExecuteHealMode(record, On(*patient));
    engine->sequenceManager.sequences.clear();
    parson->ExecutePlannedAction(record);
    EXPECT_EQ(Commands(Queued()), walk);
    ASSERT_NE(parson->recordedSequence, nullptr);
    const std::vector<int32_t> run = Commands(parson->recordedSequence.get());
    ASSERT_GE(run.size(), action.size());
    EXPECT_EQ(std::vector<int32_t>(run.begin(), run.begin() + action.size()), action);
}

TEST_F(CharacterModesTest, AMovingPointerShootsTheSecondFirearmAtTheGround)
{
    engine->selection.RemoveAll();
    engine->selection.AddTail(parson);
    MWFirearm secondFirearm;
    secondFirearm.range = 1000;
    parson->secondFirearm = &secondFirearm;
    auto* villain = At<MWElementActorNPCVillain>(300, 200);
    VCMouseCursor cursor;
    cursor.SetCursorBounds(VCGeoBoundingBox2D(0, 0, 1000, 1000));
    engine->mouseCursor = &cursor;
    const struct {
        const char* name;
        bool moving;
        MWElement* target;
    } cases[] = {{"still", false, villain}, {"moving", true, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A jump is a fast move; the cursor that never moved is still.
        if (c.moving) {
            cursor.SetCursorPoint(VCGeoPoint2D(500, 400), VCGeoPoint2D(0, 0));
            cursor.UpdateMotionLevel();
        }
        // Confirms the pointer's state before the shot, so that a failure here points to the
        // cursor and not to the shooting mode.
        ASSERT_EQ(cursor.IsCursorStill(), !c.moving);
        engine->sequenceManager.queue.clear();
        engine->sequenceManager.sequences.clear();
        engine->ShootSecondFirearm(record, On(*villain));
        ASSERT_EQ(engine->sequenceManager.sequences.size(), 1u);
        const MWSequenceElement* shot = Queued()->GetElementAt(0);
        EXPECT_EQ(shot->command, Cmd::kShoot);
        EXPECT_EQ(shot->valueA, 3);
        // With the pointer resting, the villain under it is the target; with it moving, the target
        // is null. In both cases the shot keeps the clicked point, so only the aim at the person
        // is lost.
        EXPECT_EQ(shot->target, c.target);
        EXPECT_FLOAT_EQ(shot->point.x, On(*villain).x);
    }
    engine->mouseCursor = nullptr;
    parson->secondFirearm = nullptr;
}

// The hovers read the player's own pointer: whether it rests, and the door's progress on it. A
// world made while the input runs takes it; the test above lends it a cursor by hand.
TEST_F(CharacterModesTest, AWorldReadsThePlayersPointer)
{
    // The input has to exist before the world, which picks up the pointer while it is being
    // constructed. This world is separate from the fixture's engine, and declared second it is
    // also destroyed first.
    VCThreadedInput input;
    MWEngine world(nullptr, nullptr);
    EXPECT_EQ(world.mouseCursor, static_cast<VCMouseCursor*>(&input));
}

} // namespace
