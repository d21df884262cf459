// The horse: stray and parked, reservation and will, the tick with its second behaviour pass and
// shying, its own steps, the parking turn, the cursors and action rules, and the player's actions.
#include <gtest/gtest.h>

#include <memory>

#include "AI/MWHorseParking.h"
#include "AI/MWParkingAttendant.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Posse/GameInput.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWHollis.h"
#include "Posse/MWParson.h"
#include "World/MWRepulsivePoint.h"
#include "support/Elements/OrderTestSupport.h"
#include "support/Elements/RecordingNPC.h"
#include "support/Posse/BlowRecorder.h"
#include "support/ReportCollector.h"

using namespace actortest;

namespace {

using NPC = UnfilteredNPC<>;

class HorseTest : public OrderFixture {
protected:
    // Position and sprite are set directly, without a step, so the horse starts with no movement
    // behind it.
    MWElementActorHorse* Horse(float x = 100, float y = 100)
    {
        auto* horse = NewOrderedActor<MWElementActorHorse>();
        horse->sprite->SetPosition(VCGeoPoint2D(x, y));
        horse->sprite->Update();
        return horse;
    }
    // A saddle object of the world.
    MWElementObject* Saddle()
    {
        // Other tests use the same kind of object as a snake: what makes it one there is that
        // Hollis holds it.
        auto* saddle = new MWElementObject;
        saddle->SetSubtype(11);
        saddle->active = 1;
        spritetest::GiveActionRows(*saddle->sprite);
        engine->elementList.push_back(saddle);
        return saddle;
    }
    template <class T>
    T* Character()
    {
        auto* character = NewOrderedActor<T>();
        return character;
    }
    // The horse carries the human as a mounted rider.
    static void Mount(MWElementActorHorse& horse, MWElementActorHuman& human)
    {
        // Ties both sides together and loosens no earlier tie, so tests that use a human again
        // clear the old links themselves.
        horse.rider = &human;
        human.horse = &horse;
        human.sprite->posture = 1;
    }
    // A parking place along (100, 300)-(300, 300) on layer 0 and a point inside it.
    MWHorseParking* ParkingPlace()
    {
        auto place = std::make_unique<MWHorseParking>();
        place->Init(100, 300, 300, 300, 0, 0);
        MWParkingAttendant& attendant = *MWParkingAttendant::Instance();
        // The attendant owns the place from here on. The local pointer is empty after the move, so
        // the address is read back from the list.
        attendant.places.push_back(std::move(place));
        return attendant.places.back().get();
    }
    VCGeoPoint2D InsidePlace() const
    {
        // Tries x 200, the middle of the line, in steps of 5 from 40 above it to 40 below, so the
        // test need not know on which side or how deep the place lies. ParkingPlace has to come
        // first.
        for (float y = 260; y <= 340; y += 5) {
            MWLocation at;
            at.x = 200;
            at.y = y;
            if (MWParkingAttendant::Instance()->FindParkingAt(at) != nullptr) return {200, y};
        }
        // Records the failure and still returns a point, since a function with a return value
        // cannot use the ASSERT macros.
        ADD_FAILURE() << "no point inside the parking place";
        return {200, 300};
    }

    ReportCollector reports;
};

// ---------------------------------------------------------------------------------------------
// Construction, stray and parked

TEST_F(HorseTest, ANewHorseJoinsTheHorseListWhichItsEndEmpties)
{
    MWElementActorHorse* horse = Horse();
    EXPECT_EQ(horse->kind, MWElementKind::kHorse);
    EXPECT_EQ(horse->subtype, 0u);
    EXPECT_EQ(horse->takesUserInput, 1);
    EXPECT_EQ(horse->colour3, MWElementActorHorse::kDisplayColour);
    EXPECT_FLOAT_EQ(horse->sprite->radius, 10.0f);
    MWElementActorHorse* other = Horse();
    EXPECT_EQ(engine->horseList, (std::vector<MWElementActorHorse*>{horse, other}));
    EXPECT_TRUE(engine->HasHorseListChanged());
    // The second horse is the last element, so it is taken off the element list before it is
    // deleted and the list keeps no dead pointer. Its end empties the whole horse list, the first
    // horse's entry too.
    engine->elementList.pop_back();
    delete other;
    EXPECT_TRUE(engine->horseList.empty());
}

// The first row meets the full rule and each later row changes one condition, so a wrong result
// points to the condition that went wrong.
TEST_F(HorseTest, StrayIsASaddledRiderlessUnclaimedHorseAwayFromItsHome)
{
    struct Case {
        const char* name;
        bool saddle, rider, claimant, home, parked;
        uint8_t stray;
    };
    const Case cases[] = {
        {"left elsewhere", true, false, false, true, false, 1},
        {"parked", true, false, false, true, true, 0},
        {"no saddle", false, false, false, true, false, 0},
        {"ridden", true, true, false, true, false, 0},
        {"claimed by an NPC", true, false, true, true, false, 0},
        {"never had a home", true, false, false, false, false, 0},
    };
    MWElementObject* saddle = Saddle();
    auto* parson = Character<MWParson>();
    auto* npc = NewActor<NPC>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MWElementActorHorse* horse = Horse();
        horse->saddleElement = c.saddle ? saddle : nullptr;
        if (c.rider) Mount(*horse, *parson);
        horse->npcClaimant = c.claimant ? npc : nullptr;
        horse->hasHome = c.home ? 1 : 0;
        horse->parked = c.parked ? 1 : 0;
        // The stray flag is worked out in the tick, from the fields set above.
        horse->Update();
        EXPECT_EQ(horse->stray, c.stray);
        // The parson is used again, so this horse must not go on carrying him.
        horse->rider = nullptr;
    }
}

// Standing on a place gives a home, and parks the horse unless it is ridden. Elsewhere there is no
// home, but a saddled horse still counts as parked while a bare one does not.
TEST_F(HorseTest, TheMissionStartFindsTheHomePlaceAndParksSaddledHorses)
{
    ParkingPlace();
    const VCGeoPoint2D inside = InsidePlace();
    MWElementObject* saddle = Saddle();
    auto* parson = Character<MWParson>();
    struct Case {
        const char* name;
        VCGeoPoint2D at;
        bool saddle, rider;
        uint8_t hasHome, parked;
    };
    const Case cases[] = {
        {"on a place", inside, false, false, 1, 1},
        {"saddled elsewhere", {600, 100}, true, false, 0, 1},
        {"bare elsewhere", {600, 100}, false, false, 0, 0},
        {"ridden on a place", inside, true, true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MWElementActorHorse* horse = Horse(c.at.x, c.at.y);
        horse->saddleElement = c.saddle ? saddle : nullptr;
        if (c.rider) Mount(*horse, *parson);
        horse->InitHorseBehaviour();
        EXPECT_EQ(horse->hasHome, c.hasHome);
        EXPECT_EQ(horse->parked, c.parked);
        if (c.hasHome == 1) {
            // The home is the point where the horse stood, not one moved to the middle of the
            // place.
            EXPECT_EQ(horse->homeParkingPlace.GetPoint(), c.at);
        }
        EXPECT_EQ(horse->IsParked(), c.parked == 1);
        // The saddle alone picks the row: 0 with one, 8 without.
        EXPECT_EQ(horse->BehaviourRow(), c.saddle ? 0u : 8u);
        horse->rider = nullptr;
    }
    // Led away from its home place and left there, it is stray; checked back in, parked.
    MWElementActorHorse* horse = Horse(inside.x, inside.y);
    horse->saddleElement = saddle;
    horse->InitHorseBehaviour();
    horse->sprite->SetPosition(VCGeoPoint2D(600, 100));
    horse->sprite->Update();
    // CheckParking settles the parked flag and Update derives stray from it, so they are called in
    // this order.
    horse->CheckParking();
    horse->Update();
    EXPECT_EQ(horse->stray, 1);
    horse->sprite->SetPosition(inside);
    horse->sprite->Update();
    horse->CheckParking();
    horse->Update();
    EXPECT_EQ(horse->stray, 0);
}

// ---------------------------------------------------------------------------------------------
// Reservation and will

TEST_F(HorseTest, OwnWillRefusesAReservationAndKeepsTheUser)
{
    MWElementActorHorse* horse = Horse();
    auto* first = Character<MWParson>();
    auto* second = Character<MWBrannock>();
    horse->ReserveFor(first);
    EXPECT_EQ(horse->reservedUser, first);
    EXPECT_EQ(first->goingToHorse, 1);

    horse->ownWill = 1;
    // A refused reservation is not without effect: the first user's goingToHorse drops to 0 while
    // reservedUser still names that user. Neither human is then on the way.
    horse->ReserveFor(second);
    // The user gives up its way, but the horse keeps it.
    EXPECT_EQ(horse->reservedUser, first);
    EXPECT_EQ(first->goingToHorse, 0);
    EXPECT_EQ(second->goingToHorse, 0);

    horse->ownWill = 0;
    horse->ReserveFor(second);
    EXPECT_EQ(horse->reservedUser, second);
    // Taking on a will clears the reservation on the horse's side and leaves the human's
    // goingToHorse as it was, the reverse of the refusal above.
    horse->SetWill(1);
    EXPECT_EQ(horse->reservedUser, nullptr);
    EXPECT_EQ(second->goingToHorse, 1) << "forgetting cancels nothing";
}

// The parson sits on another horse, which is what turns his action on a free horse into leading
// it. With the will set, the action leaves no trace: nothing recorded, not parked, no voice line.
TEST_F(HorseTest, AHorseWithItsOwnWillCannotBeLed)
{
    MWElementActorHorse* horse = Horse();
    MWElementActorHorse* ridden = Horse(300, 100);
    auto* parson = Character<MWParson>();
    Mount(*ridden, *parson);
    horse->SetWill(1);
    GameInput now;
    horse->PerformAction(now, {}, 0, parson);
    EXPECT_EQ(parson->recordedSequence, nullptr);
    EXPECT_EQ(horse->parked, 0);
    EXPECT_EQ(parson->voiceLineCount, 0u);
}

// ---------------------------------------------------------------------------------------------
// The tick

TEST_F(HorseTest, AnNPCRiderSkipsTheHorsesOwnUpdate)
{
    auto* hollis = Character<MWHollis>();
    engine->hollis = hollis;
    MWElementObject* snake = Saddle();
    // Shying needs a snake held by Hollis, so both are set up although the test is about the
    // rider.
    hollis->SetSnake(snake);
    auto* npc = NewActor<NPC>();
    auto* parson = Character<MWParson>();
    // The same scene is played with both riders. The cooldown serves as the sign that the horse's
    // own part of the tick ran: it stays 0 under the NPC and is started under the player
    // character.
    for (MWElementActorHuman* rider :
         {static_cast<MWElementActorHuman*>(npc), static_cast<MWElementActorHuman*>(parson)}) {
        SCOPED_TRACE(rider == npc ? "NPC" : "player character");
        MWElementActorHorse* horse = Horse();
        Mount(*horse, *rider);
        // The snake just in front of the horse.
        VCGeoVector2D facing = horse->GetFacingVector();
        snake->sprite->SetPosition(VCGeoPoint2D(100 + 30 * facing.x, 100 + 30 * facing.y));
        snake->sprite->Update();
        // The tick answers true in both cases, so the skipped part does not show in the result.
        EXPECT_TRUE(horse->Update());
        EXPECT_EQ(horse->shyCooldown, rider == npc ? 0 : MWElementActorHorse::kShyCooldown);
        horse->rider = nullptr;
    }
}

TEST_F(HorseTest, AHorseShiesFromTheSnakeAtMostOnceInAHundredTicks)
{
    auto* hollis = Character<MWHollis>();
    engine->hollis = hollis;
    MWElementObject* snake = Saddle();
    MWElementActorHorse* horse = Horse();
    const VCGeoVector2D facing = horse->GetFacingVector();
    // Puts the snake on the line through the horse's body, in front for positive distances and
    // behind for negative ones.
    const auto place = [&](float along) {
        snake->sprite->SetPosition(VCGeoPoint2D(100 + along * facing.x, 100 + along * facing.y));
        snake->sprite->Update();
    };
    // Each of the next four ticks breaks one condition: snake held, in front, near enough, alive.
    // The cooldown is still 0 in each, so it cannot be what keeps the horse calm.
    place(50);
    horse->Update();
    EXPECT_EQ(horse->shyCooldown, 0) << "Hollis holds no snake";
    hollis->SetSnake(snake);
    place(-50);
    horse->Update();
    EXPECT_EQ(horse->shyCooldown, 0) << "behind the horse";
    place(150);
    horse->Update();
    EXPECT_EQ(horse->shyCooldown, 0) << "too far";
    snake->sprite->posture = MWPositionInterface::kPostureDead;
    place(50);
    horse->Update();
    EXPECT_EQ(horse->shyCooldown, 0) << "a dead snake";
    snake->sprite->posture = 0;

    int shies = 0;
    for (int tick = 0; tick < 250; ++tick) {
        const uint16_t before = horse->shyCooldown;
        horse->Update();
        // A shy is counted when the cooldown jumps from 0 to its full value; a tick that just
        // counts down does not match.
        if (before == 0 && horse->shyCooldown == MWElementActorHorse::kShyCooldown) ++shies;
        if (shies == 1 && tick == 0) {
            // Checked at the first shy: the horse remembers where the snake was.
            EXPECT_EQ(horse->threatPoint, snake->sprite->groundPoint);
        }
    }
    // At ticks 0, 101 and 202.
    EXPECT_EQ(shies, 3);
}

TEST_F(HorseTest, AnimalNumbersOfEightMeetTheSecondPassInTheFirstPassTick)
{
    // The animal's own pass falls on (t - 3n) & 15 = 7; the horse's second on (t - n) & 15 = 7.
    const auto firstPass = [](uint32_t t, uint16_t n) { return ((t - 3u * n) & 15u) == 7u; };
    for (uint16_t n : {0, 8, 16, 256, 1, 5}) {
        SCOPED_TRACE(n);
        int together = 0;
        int second = 0;
        // 16 ticks are one full round of the mask, so the second pass has to come up exactly once.
        for (uint32_t t = 0; t < 16; ++t) {
            if (!MWElementActorHorse::IsSecondPassTick(t, n)) continue;
            ++second;
            // For small t the subtraction wraps around, which does no harm because 16 divides the
            // range of the unsigned type.
            if (firstPass(t, n)) ++together;
        }
        EXPECT_EQ(second, 1);
        // The passes differ by 2n ticks, a multiple of 16 just when n is a multiple of 8. With n =
        // 8 both fall on t = 15; with n = 1 the first falls on 10 and the second on 8.
        EXPECT_EQ(together, n % 8 == 0 ? 1 : 0);
    }
}

TEST_F(HorseTest, ALooseSaddleThrowsItselfAndTheRiderOff)
{
    MWElementActorHorse* horse = Horse();
    MWElementObject* saddle = Saddle();
    auto* parson = Character<possetest::BlowRecorder<MWParson>>();
    horse->saddleElement = saddle;
    Mount(*horse, *parson);
    // A tick with the saddle still tight comes first, so the fall below can be put down to
    // loosened alone.
    horse->Update();
    EXPECT_EQ(horse->rider, parson) << "a tight saddle stays";
    saddle->loosened = 1;
    horse->Update();
    EXPECT_EQ(horse->rider, nullptr);
    // Both directions of the link are cut, on the horse and on the human.
    EXPECT_EQ(parson->horse, nullptr) << "the rider lets go too";
    EXPECT_EQ(horse->saddleElement, nullptr);
    ASSERT_EQ(parson->receivedBlows.size(), 1u);
    EXPECT_EQ(parson->receivedBlows[0].strength, 0);
    // The fallen saddle lies below the horse, while a saddle in use is drawn above it.
    EXPECT_LT(saddle->sprite->depth, horse->sprite->depth);
    EXPECT_EQ(saddle->sprite->currentAnimation, 21);
}

// ---------------------------------------------------------------------------------------------
// The horse's own steps

TEST_F(HorseTest, RearingAndThrowingSteps)
{
    MWElementActorHorse* horse = Horse();
    S* rear = OwnedStep(42, horse);
    S* toss = OwnedStep(43, horse);
    // Step 42 is rearing and 43 the throw; their priorities differ, but both ask for state,
    // posture and stance 0.
    EXPECT_EQ(horse->OrderPriority(rear), 5);
    EXPECT_EQ(horse->OrderPriority(toss), 0);
    for (S* step : {rear, toss}) {
        // Started at 1, so the zeros must have been written by the call; the values joined by |
        // are 0 just when all three are.
        uint32_t state = 1, posture = 1, stance = 1;
        horse->GetOrderRequirements(step, state, posture, stance);
        EXPECT_EQ(state | posture | stance, 0u);
    }
    horse->StartAction(rear, MWElementActor::kStepCommand);
    ASSERT_NE(rear->GetFirstOrder(), nullptr);
    EXPECT_EQ(rear->GetFirstOrder()->kind, 131);
    horse->StartAction(toss, MWElementActor::kStepCommand);
    ASSERT_NE(toss->GetFirstOrder(), nullptr);
    EXPECT_EQ(toss->GetFirstOrder()->kind, 130);

    // A second throw while the first one plays is over at once.
    S* again = OwnedStep(43, horse);
    // The animation is set by hand to act out a throw under way. The new step then gets no order
    // and is done at once, so the throw is not played twice.
    horse->sprite->currentAnimation = 130;
    horse->StartAction(again, MWElementActor::kStepCommand);
    EXPECT_EQ(again->GetOrderCount(), 0u);
    EXPECT_EQ(again->state, S::kDone);
}

TEST_F(HorseTest, TheNPCRidersBehaviourHearsOfTheHorsesSteps)
{
    MWElementActorHorse* horse = Horse();
    auto* npc = NewActor<NPC>();
    Mount(*horse, *npc);
    S* walk = OwnedStep(MWStepCommand::kGoTo, horse);
    horse->currentStep = walk;
    // The step's state chooses the event: done gives kMovementDone, cancelled gives
    // kMovementFailed.
    walk->state = S::kDone;
    horse->OnSequenceEnded(walk);
    walk->state = S::kCancelled;
    horse->currentStep = walk;
    horse->OnSequenceEnded(walk);
    S* toss = OwnedStep(43, horse);
    horse->currentStep = toss;
    // Here no step is passed and the horse's current one is a throw, which is no movement, so the
    // NPC hears kStepEnded.
    horse->OnSequenceEnded(nullptr);
    std::vector<int32_t> codes;
    for (const MWAIEvent& event : npc->handed) codes.push_back(event.code);
    // The order of the codes is the order of the three calls above.
    EXPECT_EQ(codes, (std::vector<int32_t>{MWAIEvent::kMovementDone, MWAIEvent::kMovementFailed,
                                           MWAIEvent::kStepEnded}));
}

TEST_F(HorseTest, AWalkAwayLetsTheWaitingUserFollowTheHorse)
{
    MWElementActorHorse* horse = Horse();
    auto* parson = Character<MWParson>();
    horse->ReserveFor(parson);
    S* walk = OwnedStep(MWStepCommand::kGoTo, horse);
    walk->actionCode = 5;
    walk->point = VCGeoPoint2D(300, 100);
    // Counted after OwnedStep, whose sequence must not be taken for the one that the walk brings.
    const size_t before = engine->sequenceManager.sequences.size();
    horse->StartAction(walk, MWElementActor::kStepCommand);
    // The parson's way to the horse is replaced by a follow of his own, which keeps 50 away and
    // has the same action code 5 as the horse's walk.
    EXPECT_EQ(parson->goingToHorse, 0);
    ASSERT_EQ(engine->sequenceManager.sequences.size(), before + 1);
    const S* follow = engine->sequenceManager.sequences.back()->GetElementAt(0);
    EXPECT_EQ(follow->command, MWStepCommand::kApproach);
    EXPECT_EQ(follow->actor, parson);
    EXPECT_EQ(follow->target, horse);
    EXPECT_EQ(follow->actionCode, 5);
    EXPECT_FLOAT_EQ(follow->amount, 50.0f);
}

// ---------------------------------------------------------------------------------------------
// Parking

TEST_F(HorseTest, TheParkingTurnStartsOneStepPastTheParkingDirection)
{
    struct Case {
        uint16_t current, parking, expected;
    };
    const Case cases[] = {
        {4, 4, 4}, {5, 4, 5}, {12, 4, 5}, {13, 4, 3},  {3, 4, 3},
        {1, 0, 1}, {8, 0, 1}, {9, 0, 15}, {15, 0, 15}, {0, 15, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MWElementActorHorse::ParkingApproachDirection(c.current, c.parking), c.expected)
            << c.current << " towards " << c.parking;
}

TEST_F(HorseTest, ARiddenMoveIntoAParkingPlaceGetsItsParkingTurn)
{
    MWHorseParking* place = ParkingPlace();
    // The step has to carry this value at the end of the test.
    place->direction = 6;
    const VCGeoPoint2D inside = InsidePlace();
    MWElementActorHorse* horse = Horse();
    auto* parson = Character<MWParson>();
    // Builds a move with a single order, so a count of 2 afterwards means that a parking turn was
    // added.
    const auto moveStep = [&](int32_t firstKind, const VCGeoPoint2D& to) {
        S* step = OwnedStep(MWStepCommand::kGoTo, horse);
        auto* order = new MWOrder;
        order->kind = firstKind;
        order->point = to;
        order->flagC = 1;
        step->AddOrder(order);
        return step;
    };
    // Tried before Mount, since a horse without a rider gets no parking turn even when its goal
    // lies in the place.
    S* unridden = moveStep(3, inside);
    horse->AdjustMoveSequence(unridden);
    EXPECT_EQ(unridden->GetOrderCount(), 1u);

    Mount(*horse, *parson);
    S* elsewhere = moveStep(3, {600, 100});
    horse->AdjustMoveSequence(elsewhere);
    EXPECT_EQ(elsewhere->GetOrderCount(), 1u);
    // Kind 195 belongs to a follow, whose goal is no place to stop at, so no turn is added.
    S* following = moveStep(195, inside);
    horse->AdjustMoveSequence(following);
    EXPECT_EQ(following->GetOrderCount(), 1u);
    S* chained = moveStep(3, inside);
    S* successor = OwnedStep(MWStepCommand::kGoTo, horse);
    // With another step of the same horse behind it, the move does not end in the parking place.
    chained->next = successor;
    horse->AdjustMoveSequence(chained);
    EXPECT_EQ(chained->GetOrderCount(), 1u) << "the horse's own step follows";

    S* step = moveStep(3, inside);
    horse->AdjustMoveSequence(step);
    ASSERT_EQ(step->GetOrderCount(), 2u);
    const MWOrder* park = step->GetLastOrder();
    EXPECT_EQ(park->kind, 215);
    // The first order was given flagC 1; the added one has 0.
    EXPECT_EQ(park->flagC, 0);
    MWLocation at;
    at.x = inside.x;
    at.y = inside.y;
    // The turn goes to the point that the place assigns, which need not be the one the move asked
    // for.
    EXPECT_EQ(park->point, place->SnapToPlace(at).GetPoint());
    EXPECT_EQ(step->valueD, 6);
}

// ---------------------------------------------------------------------------------------------
// Cursors and action rules

// The horse's own avoidance points along its body: for a lying asker two small ones at its
// front and back; for others a small one and a large one at the body's centre, the large one
// only in the wedge beside the body for its own rider.
TEST_F(HorseTest, TheHorsesOwnAvoidancePoints)
{
    MWElementActorHorse* horse = Horse(200, 150);
    auto* asker = Character<MWParson>();
    for (const uint16_t direction : {uint16_t{0}, uint16_t{3}, uint16_t{10}}) {
        SCOPED_TRACE(direction);
        horse->sprite->direction = direction;
        VCGeoVector2D f;
        f.SetDirection16(direction, 1.0f);
        // The direction is flattened in y, as the body appears on the map, and brought back to
        // length 1, so the amounts passed to along are distances on the map.
        f = VCGeoVector2D(f.x, f.y * 0.57357645f).Normalized();
        const VCGeoPoint2D at = horse->sprite->groundPoint;
        const auto along = [&](float amount) {
            return VCGeoPoint2D(at.x + amount * f.x, at.y + amount * f.y);
        };
        struct Expected {
            VCGeoPoint2D where;
            float inner, outer;
            bool allRound;
        };
        const auto check = [](const MWRepulsivePoint& point, const Expected& e) {
            EXPECT_NEAR(point.x, e.where.x, 0.01f);
            EXPECT_NEAR(point.y, e.where.y, 0.01f);
            EXPECT_FLOAT_EQ(point.innerRadius, e.inner);
            EXPECT_FLOAT_EQ(point.outerRadius, e.outer);
            // The bit tells a point that pushes all round from one limited to a wedge.
            EXPECT_EQ((point.kind & MWRepulsivePoint::kKindFullCircle) != 0, e.allRound);
        };
        CursorList<MWRepulsivePoint*> points;
        CursorList<MWRepulsiveLine*> lines;

        // Posture 2 is the lying asker: two equal points, 19.5 in front of the horse's position
        // and 17 behind it.
        asker->sprite->posture = 2;
        horse->AddRepulsivePoints(points, lines, asker->sprite);
        ASSERT_EQ(points.GetCount(), 2u);
        check(**points.GetAt(0), {along(19.5f), 4.0f, 20.0f, true});
        check(**points.GetAt(1), {along(-17.0f), 4.0f, 20.0f, true});

        asker->sprite->posture = 0;
        // The points are appended to the list, so it is emptied before each new question.
        points.RemoveAll();
        horse->AddRepulsivePoints(points, lines, asker->sprite);
        ASSERT_EQ(points.GetCount(), 2u);
        // Both points share one centre, 4 in front of the horse's position; only the radii differ.
        check(**points.GetAt(0), {along(4.0f), 8.0f, 10.0f, true});
        check(**points.GetAt(1), {along(4.0f), 17.0f, 25.0f, true});

        // Makes the asker the horse's own rider, which narrows the large point to a wedge and
        // leaves the other conditions as they were.
        Mount(*horse, *asker);
        points.RemoveAll();
        horse->AddRepulsivePoints(points, lines, asker->sprite);
        ASSERT_EQ(points.GetCount(), 2u);
        const MWRepulsivePoint& wedge = **points.GetAt(1);
        check(wedge, {along(4.0f), 17.0f, 25.0f, false});
        // The wedge's edges run from the centre to 8 beside the front and the back.
        const VCGeoVector2D side = f.Perpendicular(true);
        // The edges are vectors from the centre: 24 along the body, forwards or backwards, and 8
        // to the side. For a body along (1, 0) they are 24 and -24 in x, both with the same offset
        // in y.
        EXPECT_NEAR(wedge.edge1.x, 24.0f * f.x - 8.0f * side.x, 0.01f);
        EXPECT_NEAR(wedge.edge1.y, 24.0f * f.y - 8.0f * side.y, 0.01f);
        EXPECT_NEAR(wedge.edge2.x, -24.0f * f.x - 8.0f * side.x, 0.01f);
        EXPECT_NEAR(wedge.edge2.y, -24.0f * f.y - 8.0f * side.y, 0.01f);
        // The next direction starts again with an asker who is not the rider.
        horse->rider = nullptr;
        asker->horse = nullptr;
        points.RemoveAll();
    }
}

TEST_F(HorseTest, TheCursorSaysLeadSaddleOrUse)
{
    MWElementActorHorse* horse = Horse();
    MWElementActorHorse* ridden = Horse(300, 100);
    auto* parson = Character<MWParson>();
    auto* brannock = Character<MWBrannock>();
    MWElementObject* saddle = Saddle();
    // Gives -1 when there is no event, so a missing cursor can be compared like a number.
    const auto cursor = [&](MWElementActor* actor) {
        MWElementEvent* event = horse->GetCursorEvent(actor);
        return event != nullptr ? static_cast<int>(event->cursorId) : -1;
    };
    EXPECT_EQ(cursor(nullptr), -1);
    EXPECT_EQ(cursor(parson), 256);
    brannock->carriedSaddle = saddle;
    // 253 needs both a carried saddle and a bare horse. Once the horse has a saddle, Brannock gets
    // 256 like the parson.
    EXPECT_EQ(cursor(brannock), 253);
    horse->saddleElement = saddle;
    EXPECT_EQ(cursor(brannock), 256) << "it has a saddle";
    // The question is still about the first horse; that the parson now rides another one turns the
    // answer into 187.
    Mount(*ridden, *parson);
    EXPECT_EQ(cursor(parson), 187);
}

// Types 1 and 2 depend on saddle and rider, or on what the actor rides or carries. Type 5 is for
// Brannock alone, on a horse with a tight saddle that nobody else rides. Type 3 is refused.
TEST_F(HorseTest, WhoMayActOnTheHorse)
{
    MWElementObject* saddle = Saddle();
    MWElementObject* loose = Saddle();
    loose->loosened = 1;
    auto* parson = Character<MWParson>();
    auto* brannock = Character<MWBrannock>();
    MWElementActorHorse* other = Horse(300, 100);
    // Who sits on the horse, seen from the one who asks.
    enum Rider {
        kNone,
        kActor,
        kSomeoneElse
    };
    struct Case {
        const char* name;
        bool brannock;
        MWElement* saddle;
        Rider rider;
        bool actorRidesOther, carriesSaddle;
        int type;
        bool allowed;
    };
    const Case cases[] = {
        {"mount a saddled horse", false, saddle, kNone, false, false, 1, true},
        {"no saddle", false, nullptr, kNone, false, false, 2, false},
        {"someone else rides it", false, saddle, kSomeoneElse, false, false, 1, false},
        {"dismount", false, saddle, kActor, false, false, 1, true},
        {"lead from another horse", false, nullptr, kNone, true, false, 2, true},
        {"saddle it", true, nullptr, kNone, false, true, 1, true},
        {"saddle without a saddle", true, nullptr, kNone, false, false, 1, false},
        {"type 5, Brannock", true, saddle, kNone, false, false, 5, true},
        {"type 5, Brannock rides it", true, saddle, kActor, false, false, 5, true},
        {"type 5, someone rides it", true, saddle, kSomeoneElse, false, false, 5, false},
        {"type 5, loose saddle", true, loose, kNone, false, false, 5, false},
        {"type 5, not Brannock", false, saddle, kNone, false, false, 5, false},
        {"type 3", false, saddle, kNone, false, false, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MWElementActorHorse* horse = Horse();
        MWElementActorHuman* actor = c.brannock ? static_cast<MWElementActorHuman*>(brannock)
                                                : static_cast<MWElementActorHuman*>(parson);
        // The other of the two characters, who plays the rider when someone else sits on the
        // horse.
        MWElementActorHuman* bystander = c.brannock ? static_cast<MWElementActorHuman*>(parson)
                                                    : static_cast<MWElementActorHuman*>(brannock);
        horse->saddleElement = c.saddle;
        actor->horse = nullptr;
        if (c.rider == kActor) Mount(*horse, *actor);
        if (c.rider == kSomeoneElse) Mount(*horse, *bystander);
        if (c.actorRidesOther) Mount(*other, *actor);
        // Brannock keeps this field between cases, so it is written for each row, with null where
        // nothing is carried.
        brannock->carriedSaddle = c.carriesSaddle ? saddle : nullptr;
        EXPECT_EQ(horse->AllowsAction(actor, c.type), c.allowed);
        // Without user input, inactive, or for one that may not use horses: never.
        horse->takesUserInput = 0;
        // Asked with the row's conditions unchanged, so an allowed row turns to refused through
        // the input switch alone.
        EXPECT_FALSE(horse->AllowsAction(actor, c.type));
        horse->takesUserInput = 1;
        if (c.type != 5) {
            actor->mayUseHorses = 0;
            EXPECT_FALSE(horse->AllowsAction(actor, c.type));
            actor->mayUseHorses = 1;
        }
        // No picture to hit.
        EXPECT_FALSE(horse->CanPerformAction(horse->sprite->groundPoint, actor, c.type));
        // The characters and the other horse serve again in the next row, so the links from both
        // sides are cleared.
        horse->rider = nullptr;
        other->rider = nullptr;
        bystander->horse = nullptr;
        actor->horse = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// The player's actions

class HorseActionTest : public HorseTest {
protected:
    // The first step of the only queued sequence.
    const S* Queued() const
    {
        if (engine->sequenceManager.sequences.empty()) return nullptr;
        return engine->sequenceManager.sequences.back()->GetElementAt(0);
    }
    // Gives null for a missing sequence, so a test can assert on the step without looking at the
    // sequence first.
    static const S* FirstOf(const std::unique_ptr<MWSequence>& sequence)
    {
        return sequence != nullptr ? sequence->GetElementAt(0) : nullptr;
    }
    // The last icon added, before the raised copy that a run puts behind it.
    const MWTitBit::Icon* LastTitBit() const
    {
        // A raised copy at the end is passed over, and the icon before it is the one wanted. The
        // pointer leads into the list and is good until the icons change.
        const auto& icons = engine->titBits.icons;
        if (icons.empty()) return nullptr;
        if (icons.size() > 1 && icons.back().subtype == MWTitBit::kRaisedIcon)
            return &icons[icons.size() - 2];
        return &icons.back();
    }
    bool LastIconRaised() const
    {
        return !engine->titBits.icons.empty() &&
               engine->titBits.icons.back().subtype == MWTitBit::kRaisedIcon;
    }
};

// The parson leads because he rides another horse, Brannock saddles because he carries a saddle.
// Both get an approach first and the deed second: at once, as a queued and a recorded sequence;
// planned, as plannedAction and plannedJointAction.
TEST_F(HorseActionTest, LeadingAndSaddlingNowAndPlanned)
{
    MWElementActorHorse* horse = Horse();
    MWElementActorHorse* ridden = Horse(300, 100);
    auto* parson = Character<MWParson>();
    auto* brannock = Character<MWBrannock>();
    Mount(*ridden, *parson);
    MWElementObject* saddle = Saddle();
    brannock->carriedSaddle = saddle;
    struct Case {
        const char* name;
        MWElementActorPC* character;
        int32_t then;
        float distance;
        uint16_t icon;
    };
    const Case cases[] = {
        {"lead", parson, MWStepCommand::kTowHorse, 30.0f, 18},
        {"saddle", brannock, MWStepCommand::kBrannockPutCarriedDown, 5.0f, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for the second character, because the first one's action has parked the horse.
        horse->parked = 0;
        GameInput now;
        horse->PerformAction(now, {}, 0, c.character);
        EXPECT_EQ(horse->parked, 1);
        const S* approach = Queued();
        ASSERT_NE(approach, nullptr);
        EXPECT_EQ(approach->command, MWStepCommand::kApproach);
        EXPECT_EQ(approach->target, horse);
        EXPECT_EQ(approach->actionCode, 3);
        // Leading stops 30 away, saddling goes as near as 5.
        EXPECT_FLOAT_EQ(approach->amount, c.distance);
        ASSERT_NE(FirstOf(c.character->recordedSequence), nullptr);
        EXPECT_EQ(FirstOf(c.character->recordedSequence)->command, c.then);
        EXPECT_EQ(c.character->lastVoiceLine, 1);

        GameInput plan;
        plan.planMode = 1;
        horse->PerformAction(plan, {}, 0x8, c.character);
        // The plan mode is used up by the action, so one click plans one thing.
        EXPECT_EQ(plan.planMode, 0);
        ASSERT_NE(FirstOf(c.character->plannedAction), nullptr);
        // The flag 0x8 is the double click: the approach has 5 instead of the 3 above, and the
        // icon gets its raised copy.
        EXPECT_EQ(FirstOf(c.character->plannedAction)->actionCode, 5) << "double click runs";
        ASSERT_NE(FirstOf(c.character->plannedJointAction), nullptr);
        EXPECT_EQ(FirstOf(c.character->plannedJointAction)->command, c.then);
        ASSERT_NE(LastTitBit(), nullptr);
        EXPECT_EQ(LastTitBit()->kind, 2u);
        EXPECT_EQ(LastTitBit()->subtype, c.icon);
        EXPECT_EQ(LastTitBit()->key, c.character);
        EXPECT_TRUE(LastIconRaised());
    }
}

TEST_F(HorseActionTest, MountingAndDismountingNowAndPlanned)
{
    MWElementActorHorse* horse = Horse();
    // An unusual direction, so that it can be recognised in the mount step's valueA below.
    horse->sprite->direction = 11;
    horse->saddleElement = Saddle();
    auto* parson = Character<MWParson>();

    // A double click without planning only makes the character run.
    GameInput now;
    // No approach is queued and the horse is not reserved.
    horse->PerformAction(now, {}, 0x8, parson);
    EXPECT_EQ(Queued(), nullptr);
    EXPECT_EQ(horse->reservedRider, nullptr);

    horse->PerformAction(now, {}, 0, parson);
    EXPECT_EQ(horse->parked, 1);
    EXPECT_EQ(horse->reservedRider, parson);
    ASSERT_NE(Queued(), nullptr);
    EXPECT_EQ(Queued()->command, MWStepCommand::kApproach);
    EXPECT_FLOAT_EQ(Queued()->amount, 5.0f);
    const S* mount = FirstOf(parson->recordedSequence);
    ASSERT_NE(mount, nullptr);
    EXPECT_EQ(mount->command, MWStepCommand::kMount);
    EXPECT_EQ(mount->valueA, 11);

    // The queued steps are not played here, so the result of the mount is made by hand.
    Mount(*horse, *parson);
    // Cleared, so that the check below shows the dismount reserving the horse anew.
    horse->reservedRider = nullptr;
    horse->PerformAction(now, {}, 0, parson);
    ASSERT_NE(Queued(), nullptr);
    EXPECT_EQ(Queued()->command, MWStepCommand::kDismount);
    // The dismount needs no approach: it is queued directly, with action code 185.
    EXPECT_EQ(Queued()->actionCode, 185);
    EXPECT_EQ(horse->reservedRider, parson);

    GameInput plan;
    plan.planMode = 1;
    horse->PerformAction(plan, {}, 0x8, parson);
    ASSERT_NE(FirstOf(parson->plannedAction), nullptr);
    EXPECT_EQ(FirstOf(parson->plannedAction)->command, MWStepCommand::kDismount);
    ASSERT_NE(LastTitBit(), nullptr);
    EXPECT_EQ(LastTitBit()->subtype, 38);
    EXPECT_FALSE(LastIconRaised()) << "a planned dismount does not run";

    // Back on the ground, so that the next plan is a mount again.
    horse->rider = nullptr;
    parson->horse = nullptr;
    // Set once more, because the planned dismount has switched the mode off.
    plan.planMode = 1;
    horse->PerformAction(plan, {}, 0, parson);
    EXPECT_EQ(FirstOf(parson->plannedAction)->command, MWStepCommand::kApproach);
    EXPECT_EQ(FirstOf(parson->plannedJointAction)->command, MWStepCommand::kMount);
    // The mount's icon replaced the approach's: both are the parson's.
    EXPECT_EQ(engine->titBits.icons.size(), 1u);
}

} // namespace
