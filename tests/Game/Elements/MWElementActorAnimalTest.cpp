// The animal's behaviour: construction and size, the reactions by stimulus and state, the phase
// of the behaviour pass, alarms and their countdown, wandering, stepping aside, calling the
// alarm and the flight.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementFactory.h"
#include "Elements/MWElementKind.h"
#include "Posse/MWParson.h"
#include "World/MWRepulsivePoint.h"
#include "World/MWSightObstacle.h"
#include "support/World/GridTestSupport.h"
#include "support/Elements/AnimalTestSupport.h"

using namespace actortest;

namespace {

// The behaviour pass never notices the posse for these. Subtypes 1, 3, 4 and 5 do have a wide box
// and appear in the posse test further down.
constexpr uint32_t kWideBoxNone[] = {0, 2, 6, 7};

using AnimalTest = AnimalFixture;

TEST_F(AnimalTest, TheFactoryGivesSubtypeKindSizeAndColours)
{
    struct Case {
        uint16_t code;
        uint32_t subtype;
        uint32_t kind;
        int size;
    };
    // The six codes from 0x0210 give subtypes 1 to 6 in order. Subtype 7 has a code outside that
    // run, and its kind adds 0x200 to the 0x3 the others share.
    const Case cases[] = {{0x0210, 1, 0x3, 1}, {0x0211, 2, 0x3, 2}, {0x0212, 3, 0x3, 0},
                          {0x0213, 4, 0x3, 1}, {0x0214, 5, 0x3, 0}, {0x0215, 6, 0x3, 2},
                          {0x0007, 7, 0x203, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::unique_ptr<MWElement> made(MWElementFactory::Default().Create(c.code));
        // The factory hands back a plain element; the cast proves its class before any animal
        // field is read.
        auto* animal = dynamic_cast<MWElementActorAnimal*>(made.get());
        ASSERT_NE(animal, nullptr);
        EXPECT_EQ(animal->subtype, c.subtype);
        EXPECT_EQ(animal->kind, c.kind);
        EXPECT_EQ(animal->GetSizeClass(), c.size);
        EXPECT_TRUE(animal->HasSubtype(c.subtype));
        EXPECT_EQ(animal->colour1, 0);
        EXPECT_NE(animal->colour3, 0);
    }
    // Built without a subtype the animal gets 0, which shares size class 2 with subtypes 2 and 6.
    // Subtype 8, beyond the known ones, falls into a class of its own.
    MWElementActorAnimal horseLike;
    EXPECT_EQ(horseLike.subtype, 0u);
    EXPECT_EQ(horseLike.GetSizeClass(), 2);
    EXPECT_EQ(MWElementActorAnimal(8).GetSizeClass(), 3);
}

TEST_F(AnimalTest, InitBehaviourNumbersAnimalsAndBuildsFlattenedBoxes)
{
    MWElementActorAnimal* first = Animal(1);
    MWElementActorAnimal* second = Animal(3);
    // The numbers come from a counter shared by all animals, in the order they are set up. They
    // spread the behaviour passes over different ticks.
    EXPECT_EQ(first->animalNumber, 0);
    EXPECT_EQ(second->animalNumber, 1);
    EXPECT_EQ(second->wanderDelay, 1);
    // Near 20 and wide 200 for subtype 1: half widths 10 and 100, flattened vertically.
    EXPECT_FLOAT_EQ(first->nearBox.max.x, 10.0f);
    // The vertical half is the horizontal one times 0.57357645, so 10 becomes 5.7357645.
    EXPECT_FLOAT_EQ(first->nearBox.max.y, 5.7357645f);
    EXPECT_FLOAT_EQ(first->wideBox.min.x, -100.0f);
    EXPECT_FLOAT_EQ(first->sprite->radius, 6.0f);
    EXPECT_FLOAT_EQ(second->sprite->defaultRadius, 2.0f);
    // Subtype 4 has no near box; subtype 2 neither box.
    EXPECT_FALSE(Animal(4)->nearBox.IsValid());
    EXPECT_FALSE(Animal(2)->wideBox.IsValid());
    // Destroying an animal starts the numbers again.
    { MWElementActorAnimal gone(1); }
    // The count starts at 0 although the earlier animals of this test are still in the world.
    EXPECT_EQ(Animal(5)->animalNumber, 0);
}

TEST_F(AnimalTest, ReactByStimulusAndState)
{
    // Per state 0 to 5: the state afterwards and 'w' when a walk was queued.
    struct Case {
        uint32_t stimulus;
        const char* after;
    };
    // Each string holds a pair for every starting state. For stimulus 6, "2w1w2.3.4.5." means that
    // a calm animal goes to state 2 and walks, state 1 stays and walks, and the rest ignore it.
    const Case cases[] = {
        {0, "0.0.0.0.5w5w"}, {1, "0.1.2.3.4.5."}, {2, "4.4.4.4.4.4."}, {3, "4.4.4.4.4.4."},
        {4, "0.0.0.0.0.0."}, {5, "0.1.2.3.4.5."}, {6, "2w1w2.3.4.5."}, {7, "3w3w3w3w4.5."},
        {8, "0.0.0.0.4.5."}, {9, "0.1.2.3.5w5w"},
    };
    for (const Case& c : cases) {
        std::string after;
        for (uint32_t state = 0; state <= 5; ++state) {
            MWElementActorAnimal* animal = Animal(1);
            animal->state = state;
            // With a single alarm counted, stimulus 4 ends the last one, which is why its row is
            // all zeros.
            animal->alarmCount = 1;
            animal->fleeDistance = 200;
            // 20 away from the animal, well within the flee distance of 200, so a reaction that
            // flees also queues a walk.
            animal->threatPoint = VCGeoPoint2D(380, 300);
            animal->React(c.stimulus);
            after += static_cast<char>('0' + animal->state);
            after += StepsOf(animal).empty() ? '.' : 'w';
            ForgetSteps();
        }
        EXPECT_EQ(after, c.after) << "stimulus " << c.stimulus;
    }
    // Calling the alarm broadcasts the subtype's event.
    EXPECT_EQ(Broadcasts(16), 4u);
}

TEST_F(AnimalTest, AScriptLockFreezesReactions)
{
    MWElementActorAnimal* animal = Animal(1);
    animal->scriptLock = 1;
    // By the table above 2, 3, 6 and 7 would each move a calm animal to another state.
    for (uint32_t stimulus : {2u, 3u, 6u, 7u, 8u, 9u}) animal->React(stimulus);
    EXPECT_EQ(animal->state, kAnimalCalm);
    // Alarms that arrive during the lock are not counted either, so none is waiting when the lock
    // ends.
    EXPECT_EQ(animal->alarmCount, 0);
    EXPECT_TRUE(StepsOf(animal).empty());
}

TEST_F(AnimalTest, ThePassRunsWhenTickMinusThreeTimesTheNumberIsSevenModSixteen)
{
    // Just the low byte of the number counts: 0x101 must run on the same ticks as 1.
    for (uint16_t number : {0, 1, 5, 0x56, 0x101}) {
        MWElementActorAnimal* animal = Animal(2);
        animal->animalNumber = number;
        // High enough that the 64 ticks never bring it to zero, so no walk starts and each pass
        // shows as a drop of one.
        animal->wanderDelay = 1000;
        std::vector<uint32_t> ticks;
        // The range crosses 0x200, where the low byte of the tick counter starts again from zero.
        for (uint32_t tick = 0x1F0; tick < 0x230; ++tick) {
            engine->tickCounter = tick;
            const uint16_t before = animal->wanderDelay;
            animal->Update();
            if (animal->wanderDelay != before) ticks.push_back(tick);
        }
        // For number 1 the tick must end in hexadecimal A, as 10 - 3 = 7: 0x1FA, 0x20A, 0x21A and
        // 0x22A.
        std::vector<uint32_t> expected;
        for (uint32_t tick = 0x1F0; tick < 0x230; ++tick)
            if ((((tick & 0xFF) - 3u * (number & 0xFFu)) & 15u) == 7u) expected.push_back(tick);
        EXPECT_EQ(ticks, expected) << "number " << number;
        EXPECT_EQ(ticks.size(), 4u);
        // An inactive animal has no pass.
        animal->active = 0;
        engine->tickCounter = expected.front();
        animal->Update();
        // The four passes above took one each; the extra update, on a tick that would otherwise
        // run a pass, takes nothing.
        EXPECT_EQ(animal->wanderDelay, 1000 - 4);
    }
}

TEST_F(AnimalTest, TwoAlarmsAndOneEndLeaveItAlarmedUntilItFlees)
{
    MWElementActorAnimal* animal = Animal(1);
    animal->threatPoint = VCGeoPoint2D(380, 300);
    animal->React(kStimulusAlarm);
    animal->React(kStimulusAlarm);
    // Alarms are counted, so ending one of two leaves one and the animal stays alarmed. It calms
    // down when the count reaches zero.
    animal->React(kStimulusAlarmGone);
    EXPECT_EQ(animal->state, kAnimalAlarmed);
    EXPECT_EQ(animal->alarmCount, 1);
    // A plain alarm waits four passes and flees in the fifth, which follows below.
    for (int pass = 0; pass < 4; ++pass) animal->PeriodicBehaviour();
    EXPECT_EQ(animal->state, kAnimalAlarmed);
    EXPECT_TRUE(StepsOf(animal).empty());
    animal->PeriodicBehaviour();
    EXPECT_EQ(animal->state, kAnimalFleeing);
    ASSERT_EQ(StepsOf(animal).size(), 1u);
    EXPECT_EQ(StepsOf(animal)[0]->command, MWStepCommand::kGoTo);

    // Both ended: calm, and the countdown runs out without a flight.
    MWElementActorAnimal* calmed = Animal(1);
    // Keeps the animal from wandering during the six passes, so that any step found afterwards
    // would be a flight.
    calmed->wanderDelay = 100;
    calmed->React(kStimulusAlarm);
    calmed->React(kStimulusStrongAlarm);
    calmed->React(kStimulusAlarmGone);
    calmed->React(kStimulusAlarmGone);
    // One pass more than the flight needed above, so the countdown has certainly run out.
    for (int pass = 0; pass < 6; ++pass) calmed->PeriodicBehaviour();
    EXPECT_EQ(calmed->state, kAnimalCalm);
    EXPECT_TRUE(StepsOf(calmed).empty());

    // A strong alarm flees after two passes, from 400 away.
    MWElementActorAnimal* strong = Animal(1);
    // 350 away from the animal at x = 400, which still lies inside the strong alarm's distance of
    // 400.
    strong->threatPoint = VCGeoPoint2D(50, 300);
    strong->React(kStimulusStrongAlarm);
    strong->PeriodicBehaviour();
    EXPECT_TRUE(StepsOf(strong).empty());
    strong->PeriodicBehaviour();
    EXPECT_EQ(strong->state, kAnimalFleeing);
    EXPECT_EQ(StepsOf(strong).size(), 1u);
}

TEST_F(AnimalTest, FailedWandersWidenTheSpreadToEight)
{
    MWElementActorAnimal* animal = Animal(3);
    // Off the grid no point is reachable.
    animal->grid = nullptr;
    animal->wanderDelay = 0;
    std::string spreads;
    // Eight passes bring the spread to its limit and three more show that it stays there.
    for (int pass = 0; pass < 11; ++pass) {
        animal->PeriodicBehaviour();
        spreads += static_cast<char>('0' + animal->extraSpread);
    }
    EXPECT_EQ(spreads, "12345678888");
    EXPECT_TRUE(StepsOf(animal).empty());
    // Back on the grid the next walk goes, and a waiting pass clears the spread.
    animal->grid = &placement.grid;
    animal->PeriodicBehaviour();
    EXPECT_EQ(animal->state, kAnimalWalking);
    ASSERT_EQ(StepsOf(animal).size(), 1u);
    // Put back to calm by hand, as the walk is never carried out here. The delay of 2 then makes
    // the next pass a waiting one.
    animal->state = kAnimalCalm;
    animal->wanderDelay = 2;
    animal->PeriodicBehaviour();
    EXPECT_EQ(animal->extraSpread, 0);
}

TEST_F(AnimalTest, AnAnimalOutsideItsRoamBoxWalksBackToItsCentre)
{
    MWElementActorAnimal* animal = Animal(4);
    animal->wanderDelay = 0;
    // The roam box of subtype 4 is 50 wide around its start, from 375 to 425, so 600 is far
    // outside.
    Put(*animal, 600, 300);
    animal->PeriodicBehaviour();
    EXPECT_EQ(animal->state, kAnimalWalking);
    ASSERT_EQ(StepsOf(animal).size(), 1u);
    // The walk leads to the exact centre, with no random spread.
    EXPECT_EQ(StepsOf(animal)[0]->point, VCGeoPoint2D(400, 300));
    EXPECT_EQ(StepsOf(animal)[0]->actionCode, MWActionCode::kWalk);
}

TEST_F(AnimalTest, AnimalsWithoutAWideBoxNeverStepAsideOrAlarm)
{
    std::vector<uint32_t> subtypes(std::begin(kWideBoxNone), std::end(kWideBoxNone));
    // A wide box of 0 with a near box still set.
    subtypes.push_back(1);
    for (uint32_t subtype : subtypes) {
        SCOPED_TRACE(subtype);
        MWElementActorAnimal* animal = Animal(subtype);
        // Takes away the wide box alone, which shows that a missing wide box also switches off the
        // near one.
        if (subtype == 1) animal->wideBox.Clear();
        animal->wanderDelay = 100;
        auto* member = NewActor();
        member->kind = MWElementKind::kBrannock;
        // Two units away, inside even the small near box of subtype 1, so distance cannot be the
        // reason for doing nothing.
        Put(*member, 402, 300);
        animal->PeriodicBehaviour();
        EXPECT_EQ(animal->state, kAnimalCalm);
        EXPECT_EQ(animal->posseNear, 0);
        EXPECT_TRUE(StepsOf(animal).empty());
        // Actors stay in the world until the test ends, so each one is switched off and moved away
        // before the next subtype is tried.
        member->active = 0;
        Put(*member, -500, -500);
    }
    EXPECT_EQ(engine->eventLog.GetCount(), 0u);
}

TEST_F(AnimalTest, APosseMemberInTheWideBoxCallsTheAlarmOnceForSubtypesOneThreeFive)
{
    struct Case {
        uint32_t subtype;
        uint32_t event;
    };
    for (const Case& c : {Case{1, 16}, Case{3, 18}, Case{5, 17}, Case{4, 0}}) {
        SCOPED_TRACE(c.subtype);
        // The log is shared by the cases, and each expects an exact count of events.
        engine->eventLog.RemoveAll();
        MWElementActorAnimal* animal = Animal(c.subtype);
        animal->wanderDelay = 100;
        auto* member = NewActor();
        member->kind = MWElementKind::kHollis;
        // Inside the wide box; outside the near box but for subtype 5, whose boxes are alike.
        Put(*member, 420, 305);
        animal->PeriodicBehaviour();
        // This flag is what keeps the next pass from calling again. Subtype 4 sets it as well,
        // though it has no event to call.
        EXPECT_EQ(animal->posseNear, 1);
        if (c.event != 0) {
            // Called, then (the posse near) a run from state 1.
            EXPECT_EQ(animal->state, kAnimalWatching);
            ASSERT_FALSE(StepsOf(animal).empty());
            EXPECT_EQ(StepsOf(animal).back()->actionCode, MWActionCode::kRun);
        } else {
            EXPECT_EQ(animal->state, kAnimalCalm);
        }
        // Still there at the next pass: no second call.
        animal->PeriodicBehaviour();
        ASSERT_EQ(engine->eventLog.GetCount(), c.event != 0 ? 1u : 0u);
        if (c.event != 0) {
            EXPECT_EQ(engine->eventLog.GetAt(0)->type, c.event);
        }
        member->active = 0;
        Put(*member, -500, -500);
        ForgetSteps();
    }
}

TEST_F(AnimalTest, SmallAnimalsStepAsideForAnyActorLargerOnesIgnoreSmallAnimals)
{
    // Who stands in the near box: a small animal, a large animal, a human.
    struct Case {
        uint32_t subtype;
        const char* stepsAside;
    };
    // One letter for each intruder: subtype 1 ignores the small animal and steps aside for the
    // other two.
    const Case cases[] = {{3, "YYY"}, {5, "YYY"}, {1, "-YY"}};
    for (const Case& c : cases) {
        std::string answers;
        for (int intruder = 0; intruder < 3; ++intruder) {
            MWElementActorAnimal* animal = Animal(c.subtype);
            animal->wanderDelay = 100;
            MWElement* other = nullptr;
            if (intruder == 0) other = Animal(5, 403, 300);
            if (intruder == 1) other = Animal(2, 403, 300);
            if (intruder == 2) other = NewActor();
            Put(*other, 403, 300);
            animal->PeriodicBehaviour();
            const bool stepped = animal->state == kAnimalSteppingAside;
            answers += stepped ? 'Y' : '-';
            if (stepped) {
                // Away from the intruder by the subtype's step length.
                const std::vector<MWSequenceElement*> steps = StepsOf(animal);
                ASSERT_EQ(steps.size(), 1u);
                // The intruder stands three to the right, so the animal moves left by its whole
                // step length and keeps its height.
                EXPECT_NEAR(steps[0]->point.x,
                            400.0f - MWAnimalBehaviourTable::kRows[c.subtype].stepLength, 0.01f);
            }
            other->active = 0;
            Put(*other, -500, -500);
            ForgetSteps();
        }
        EXPECT_EQ(answers, c.stepsAside) << "subtype " << c.subtype;
    }
}

TEST_F(AnimalTest, FlightDirectionsAreNeverFifteen)
{
    std::vector<int> seen(16, 0);
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        ShellSeedRandom(seed);
        // Runs through subtypes 1 to 6 and leaves out the horse, whose flight also queues a
        // rearing step.
        MWElementActorAnimal* animal = Animal(1 + seed % 6);
        animal->fleeDistance = 400;
        VCGeoVector2D towards;
        // The threat moves round the animal with the seed, always 30 away, so that flights in all
        // directions are provoked.
        towards.SetDirection16(static_cast<int>(seed), 1.0f);
        animal->threatPoint = VCGeoPoint2D(400 + 30 * towards.x, 300 + 30 * towards.y);
        animal->Flee(false);
        EXPECT_EQ(animal->state, kAnimalFleeing);
        // Looping over the steps also allows for a flight that queues none.
        for (MWSequenceElement* step : StepsOf(animal)) {
            const VCGeoVector2D run = step->point.VectorFrom(VCGeoPoint2D(400, 300));
            const int direction = run.GetDirection16(1.0f);
            ++seen[direction];
            // A flight covers from 50 up to, but not including, 100; the lower limit leaves a
            // little room for rounding.
            EXPECT_GE(run.Length(), 49.9f);
            EXPECT_LT(run.Length(), 100.0f);
        }
        ForgetSteps();
    }
    EXPECT_EQ(seen[15], 0);
    int directions = 0;
    for (int count : seen) directions += count > 0 ? 1 : 0;
    // Together with the zero for 15, this means that each direction from 0 to 14 came up at least
    // once.
    EXPECT_EQ(directions, 15);
}

TEST_F(AnimalTest, AThreatBeyondTheFleeDistanceOnlyMakesItFleeing)
{
    MWElementActorAnimal* animal = Animal(2);
    animal->fleeDistance = 200;
    // 250 away against a flee distance of 200: the state changes, but there is no reason to run.
    animal->threatPoint = VCGeoPoint2D(400, 550);
    animal->Flee(false);
    EXPECT_EQ(animal->state, kAnimalFleeing);
    EXPECT_TRUE(StepsOf(animal).empty());
    // Inactive animals do not flee at all.
    MWElementActorAnimal* asleep = Animal(2);
    asleep->active = 0;
    asleep->Flee(false);
    EXPECT_EQ(asleep->state, kAnimalCalm);
}

TEST_F(AnimalTest, TheHorseRearsBeforeItRunsAway)
{
    MWElementActorAnimal* horse = Animal(0);
    // 20 away, near enough for a real flight and not just the change of state.
    horse->threatPoint = VCGeoPoint2D(380, 300);
    horse->Flee(false);
    EXPECT_EQ(horse->state, kAnimalFleeing);
    EXPECT_EQ(horse->fleeing, 1);
    const std::vector<MWSequenceElement*> steps = StepsOf(horse);
    ASSERT_EQ(steps.size(), 2u);
    // The order of the two steps matters: the rearing has to be queued ahead of the run.
    EXPECT_EQ(steps[0]->command, 43);
    EXPECT_EQ(steps[0]->actionCode, MWActionCode::kFromCommand);
    EXPECT_EQ(steps[1]->command, MWStepCommand::kGoTo);
    EXPECT_EQ(steps[1]->actionCode, MWActionCode::kRun);
}

TEST_F(AnimalTest, AHorseWalksItsLivingRiderAndRestsWhileRidden)
{
    auto* horse = new MWElementActorHorse;
    // The horse is a class of its own, so the fixture's Animal helper does not serve and its
    // set-up is done by hand. The roam box comes last, since it is laid around the position the
    // horse has by then.
    GiveBoxes(*horse);
    spritetest::GiveActionRows(*horse->sprite);
    horse->grid = &placement.grid;
    Put(*horse, 400, 300);
    engine->elementList.push_back(horse);
    horse->InitBehaviour();
    horse->SetRoamBox();
    auto* rider = NewActor<MWParson>();
    horse->rider = rider;
    // The walk is accepted, but its step goes to the rider, who carries the horse along.
    EXPECT_TRUE(horse->WalkTo(VCGeoPoint2D(450, 300), 0x14));
    ASSERT_EQ(StepsOf(rider).size(), 1u);
    EXPECT_TRUE(StepsOf(horse).empty());
    // Ridden, it does not wander; its steps' ends leave it as it is.
    horse->wanderDelay = 0;
    horse->PeriodicBehaviour();
    // The one step is still the rider's from the call above; the pass added none to either of
    // them.
    EXPECT_EQ(StepsOf(horse).size() + StepsOf(rider).size(), 1u);
    horse->state = kAnimalWalking;
    MWSequenceElement* step = OwnedStep(MWStepCommand::kFollowPath, horse);
    step->state = MWSequenceElement::kDone;
    horse->currentStep = step;
    horse->OnSequenceEnded(step);
    // An unridden animal would turn calm here, as the test of ended walks shows.
    EXPECT_EQ(horse->state, kAnimalWalking);
    // A dead rider is not walked: the horse goes itself.
    rider->sprite->posture = MWPositionInterface::kPostureDead;
    const size_t before = StepsOf(horse).size();
    EXPECT_TRUE(horse->WalkTo(VCGeoPoint2D(450, 300), 0x14));
    // One is added to the count because the horse already owns the step made above for the ending.
    EXPECT_EQ(StepsOf(horse).size(), before + 1);
    EXPECT_EQ(StepsOf(rider).size(), 1u);
    // Cuts the link before the world is taken down, so that the horse keeps no pointer to an actor
    // that may go first.
    horse->rider = nullptr;
}

TEST_F(AnimalTest, WalksStayStrictlyInsideTheLevel)
{
    MWElementActorAnimal* animal = Animal(1);
    // The level is 1000 by 700 and its edges do not belong to it. NaN fails every comparison, so
    // the test for a point must ask whether it lies inside, not whether it lies outside.
    for (const VCGeoPoint2D& outside :
         {VCGeoPoint2D(0, 300), VCGeoPoint2D(1000, 300), VCGeoPoint2D(400, 0),
          VCGeoPoint2D(400, 700), VCGeoPoint2D(-5, -5),
          VCGeoPoint2D(std::numeric_limits<float>::quiet_NaN(), 300)})
        EXPECT_FALSE(animal->WalkTo(outside, 0)) << outside.x << "," << outside.y;
    // One unit in from two edges is accepted.
    EXPECT_TRUE(animal->WalkTo(VCGeoPoint2D(1, 699), 0));
    // Styles: 133 with flag 8, a run with flag 1, else a walk.
    EXPECT_TRUE(animal->WalkTo(VCGeoPoint2D(500, 300), 0x8));
    EXPECT_TRUE(animal->WalkTo(VCGeoPoint2D(500, 300), 0x1));
    // Just three styles are expected below, so the six refused walks must have left no step
    // behind.
    std::vector<int32_t> styles;
    for (MWSequenceElement* step : StepsOf(animal)) styles.push_back(step->actionCode);
    EXPECT_EQ(styles, (std::vector<int32_t>{3, 133, 5}));
}

TEST_F(AnimalTest, TheEndOfItsOwnWalkBringsTheAnimalBack)
{
    // State before, how the step ended, subtype: the state after and whether it walks again.
    struct Case {
        uint32_t state;
        int32_t ending;
        uint32_t subtype;
        const char* after;
    };
    // The threat is 30 from the animal, inside the distance of 200, so subtype 1 runs again when
    // its flight ends; Fenwu's animal turns calm instead. A cancelled walk keeps its state.
    const Case cases[] = {
        {kAnimalWalking, MWSequenceElement::kDone, 1, "0."},
        {kAnimalSteppingAside, MWSequenceElement::kDone, 3, "0."},
        {kAnimalWatching, MWSequenceElement::kDone, 1, "0."},
        {kAnimalFleeing, MWSequenceElement::kDone, 1, "5w"},
        {kAnimalFleeing, MWSequenceElement::kDone, 7, "0."},
        {kAnimalWalking, MWSequenceElement::kCancelled, 4, "2."},
    };
    for (const Case& c : cases) {
        MWElementActorAnimal* animal = Animal(c.subtype);
        animal->threatPoint = VCGeoPoint2D(390, 300);
        animal->fleeDistance = 200;
        animal->state = c.state;
        Put(*animal, 420, 300);
        MWSequenceElement* step = OwnedStep(MWStepCommand::kFollowPath, animal);
        step->state = c.ending;
        animal->currentStep = step;
        animal->OnSequenceEnded(step);
        std::string after(1, static_cast<char>('0' + animal->state));
        // The ended step still counts as one of the animal's, so only a second one means a new
        // walk.
        after += StepsOf(animal).size() > 1 ? 'w' : '.';
        EXPECT_EQ(after, c.after) << "state " << c.state << " subtype " << c.subtype;
        if (c.ending == MWSequenceElement::kCancelled) {
            // A cancelled walk moves the roam box to where the animal stopped. Otherwise it would
            // go back to its old centre at the next wander.
            EXPECT_EQ(animal->roamBox.GetCenter(), VCGeoPoint2D(420, 300));
        }
        EXPECT_EQ(animal->currentStep, nullptr);
        ForgetSteps();
    }
}

TEST_F(AnimalTest, LockAndUnlockCommandsHoldTheBehaviour)
{
    MWElementActorAnimal* animal = Animal(4);
    MWSequenceElement* lock = OwnedStep(MWStepCommand::kLockBehaviour, animal);
    animal->HandleSequenceCommand(lock);
    EXPECT_EQ(animal->scriptLock, 1);
    EXPECT_EQ(lock->state, MWSequenceElement::kDone);
    animal->React(kStimulusAlarm);
    EXPECT_EQ(animal->state, kAnimalCalm);
    // Moved while locked, as a script might do, to show that unlocking lays the roam box around
    // the new place: from 475 to 525 across.
    Put(*animal, 500, 320);
    MWSequenceElement* unlock = OwnedStep(MWStepCommand::kUnlockBehaviour, animal);
    animal->HandleSequenceCommand(unlock);
    EXPECT_EQ(animal->scriptLock, 0);
    EXPECT_EQ(animal->roamBox.GetCenter(), VCGeoPoint2D(500, 320));
    EXPECT_EQ(animal->roamBox.max.x - animal->roamBox.min.x, 50.0f);
}

TEST_F(AnimalTest, RepulsionRadiiFollowTheSizeClass)
{
    struct Case {
        uint32_t subtype;
        float inner;
        float outer;
    };
    // One subtype for each size class, 0 to 2 in that order.
    for (const Case& c : {Case{3, 2, 4}, Case{1, 6, 10}, Case{2, 15, 20}}) {
        MWElementActorAnimal* animal = Animal(c.subtype);
        CursorList<MWRepulsivePoint*> points;
        CursorList<MWRepulsiveLine*> lines;
        animal->AddRepulsivePoints(points, lines, nullptr);
        ASSERT_EQ(points.GetCount(), 1u);
        EXPECT_FLOAT_EQ((*points.GetAt(0))->innerRadius, c.inner);
        EXPECT_FLOAT_EQ((*points.GetAt(0))->outerRadius, c.outer);
        EXPECT_EQ(*static_cast<VCGeoPoint2D*>(*points.GetAt(0)), VCGeoPoint2D(400, 300));
        // Not for its own position.
        animal->AddRepulsivePoints(points, lines, animal->sprite);
        EXPECT_EQ(points.GetCount(), 1u);
    }
    // A subtype beyond the known ones adds no point at all.
    MWElementActorAnimal odd(9);
    CursorList<MWRepulsivePoint*> points;
    CursorList<MWRepulsiveLine*> lines;
    odd.AddRepulsivePoints(points, lines, nullptr);
    EXPECT_EQ(points.GetCount(), 0u);
}

} // namespace

namespace {

// A block from (50, 50) to (200, 200) of a level of 1000 x 700, from bottom to top.
MWSightObstacle* Block(MWFastFindGrid& level, float bottom, float top)
{
    SightObstacleRecord record = BlockRecord(50, 50, 200, 200, top);
    // The bottom is stored at every vertex and again in the bounding box, so both have to be
    // raised together.
    for (auto& vertex : record.vertices) vertex.bottom = bottom;
    record.boxMin[1] = bottom;
    MWSightObstacle* obstacle = ReadObstacle(record);
    EXPECT_TRUE(level.RegisterSightObstacle(obstacle, 0, true));
    return obstacle;
}

TEST_F(AnimalTest, TheMaskCoversTheBodyByItsSizeAndNothingOffTheGrid)
{
    struct Case {
        const char* name;
        uint32_t subtype;
        float bottom, top;
        VCGeoPoint2D at;
        bool night;
        bool enabled;
        bool found;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The results bracket the height that is tested: a large animal needs cover somewhere from 10
    // to 20, a small one below 5. The last three cases place the animal outside the grid, where
    // the answer must be -1 and no cell may be looked up.
    const Case cases[] = {
        {"small under a low roof", 3, 0, 10, {120, 120}, true, true, true},
        {"large under a low roof", 2, 0, 10, {120, 120}, true, true, false},
        {"large under a high roof", 2, 0, 20, {120, 120}, true, true, true},
        {"floating above the feet", 3, 5, 60, {120, 120}, true, true, false},
        {"floating around a large back", 2, 10, 60, {120, 120}, true, true, true},
        {"by day", 3, 0, 50, {120, 120}, false, true, false},
        {"disabled", 3, 0, 50, {120, 120}, true, false, false},
        {"beside the block", 3, 0, 50, {300, 120}, true, true, false},
        {"left of the level", 3, 0, 50, {-10, 120}, true, true, false},
        {"past the level", 3, 0, 50, {5000, 9000}, true, true, false},
        {"nowhere", 3, 0, 50, {nan, nan}, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MWFastFindGrid level;
        // Whole cells of 64: 15 across and 10 down.
        ASSERT_TRUE(level.SetSize(1000 / 64, 700 / 64));
        ASSERT_TRUE(level.SetLayerCount(1));
        MWSightObstacle* shadow = Block(level, c.bottom, c.top);
        // Comes after the block is registered, so that the tables include it.
        ASSERT_TRUE(level.CompactTables());
        shadow->enabled = c.enabled ? 1 : 0;
        engine->maskFlag = c.night ? 1 : 0;
        MWElementActorAnimal* animal = Animal(c.subtype);
        animal->grid = &level;
        // The position is set directly, because some of these points, NaN among them, are no place
        // an actor could be put.
        animal->sprite->groundPoint = c.at;
        animal->sprite->worldPoint = MWVector3D(c.at.x, c.at.y, 0);
        const int32_t expected = c.found ? static_cast<int32_t>(shadow->number) : -1;
        EXPECT_EQ(animal->GetMaskSector(), expected);
        EXPECT_EQ(animal->RefreshMaskSector(), expected);
        // Kept until the animal moves.
        shadow->enabled = shadow->enabled != 0 ? 0 : 1;
        EXPECT_EQ(animal->GetMaskSector(), expected);
        // The level ends with this round of the loop while the animal lives on, so its pointer
        // must be cleared first.
        animal->grid = nullptr;
    }
}

} // namespace
