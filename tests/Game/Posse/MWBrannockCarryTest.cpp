// Brannock while he carries a body or the saddle: walking and standing take it along, turning
// turns it, a drop puts the body down, the saddle set on the ground lies still there, and the
// orders of his that have no other test (the warned blow, the walk with the saddle, the lying
// pick-ups and the relocation).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Posse/MWBrannock.h"
#include "support/Elements/OrderTestSupport.h"

using namespace actortest;

namespace {

using S = MWSequenceElement;

// His postures while he carries a body and an object.
constexpr int32_t kPostureBody = 11;
constexpr int32_t kPostureObject = 12;

// Brannock starts with all abilities on and the dagger in hand. Tests put a body or the saddle in
// his hands through Carrying, then either call one animation method or start a step and run the
// order it made, and compare the carried element's sprite with his.
class BrannockCarryTest : public OrderFixture {
protected:
    void SetUp() override
    {
        OrderFixture::SetUp();
        brannock = NewOrderedActor<MWBrannock>();
        brannock->abilityAvailable.fill(1);
        dagger = new MWElementProjectile;
        dagger->SetSubtype(8);
        // A dagger in his hand is not active in the world. active and holdsDagger are set as a
        // pair, here and wherever a test takes the dagger away from him.
        dagger->active = 0;
        engine->elementList.push_back(dagger);
        brannock->dagger = dagger;
        brannock->holdsDagger = 1;
    }
    S* StepOn(int32_t command, MWElement* target, int32_t priority = 5)
    {
        S* step = OwnedStep(command, brannock, priority);
        step->target = target;
        return step;
    }
    MWElementActorNPCVillain* At(float x, float y)
    {
        auto* actor = NewOrderedActor<MWElementActorNPCVillain>();
        actor->sprite->SetPosition(VCGeoPoint2D(x, y));
        actor->sprite->Update();
        return actor;
    }
    // The default place is ten units to the right of Brannock, who starts at x = 100. The action
    // rows give the object's sprite animations to play when an order changes its pose.
    MWElementObject* Object(uint32_t subtype, float x = 110, float y = 100)
    {
        auto* object = new MWElementObject;
        object->SetSubtype(subtype);
        object->active = 1;
        object->sprite->SetPosition(VCGeoPoint2D(x, y));
        object->sprite->Update();
        spritetest::GiveActionRows(*object->sprite);
        engine->elementList.push_back(object);
        return object;
    }
    // He holds a stunned man (posture 11) or the saddle (posture 12), as after a lift or a
    // pick-up; the carried element.
    MWElement* Carrying(int32_t posture)
    {
        // The state is written directly, without running a lift or pick-up order. A held body is
        // stunned and has action code 108; the carried saddle is inactive. Neither branch clears
        // the other's pointer, so in a loop over both postures the body of the first pass may
        // still be set in the second.
        if (posture == kPostureBody) {
            auto* body = At(105, 100);
            body->stunned = 1;
            body->actionCode = 108;
            brannock->heldActor = body;
        } else {
            MWElementObject* saddle = Object(11);
            saddle->active = 0;
            brannock->carriedObject = saddle;
        }
        // Set once the pointer is in place, so he is never in a carrying posture with nothing to
        // carry.
        brannock->SetPostureAndState(posture, 0);
        return posture == kPostureBody ? static_cast<MWElement*>(brannock->heldActor)
                                       : static_cast<MWElement*>(brannock->carriedObject);
    }
    MWBrannock* brannock = nullptr;
    MWElementProjectile* dagger = nullptr;
};

const int32_t kCarryingPostures[] = {kPostureBody, kPostureObject};

// ---------------------------------------------------------------------------------------------
// Walking, standing and turning

TEST_F(BrannockCarryTest, WalkingTakesTheBodyOrTheSaddleAlong)
{
    for (int32_t posture : kCarryingPostures) {
        SCOPED_TRACE(posture);
        MWElement* carried = Carrying(posture);
        MWOrder walk;
        walk.kind = 3;
        walk.point = VCGeoPoint2D(200, 100);
        // Marks the first tick of the order. It is cleared after one call, so the three calls that
        // follow carry the walk on and do not begin it again.
        brannock->newOrder = 1;
        for (int i = 0; i < 4; ++i) {
            brannock->AnimateMove(&walk, nullptr, 195);
            brannock->newOrder = 0;
        }
        EXPECT_GT(brannock->sprite->groundPoint.x, 100.0f) << "he walks";
        // Position and direction are compared for equality: the carried element is moved to his
        // very point on each tick and does not trail behind.
        EXPECT_EQ(carried->sprite->groundPoint, brannock->sprite->groundPoint);
        EXPECT_EQ(carried->sprite->direction, brannock->sprite->direction);
        EXPECT_EQ(brannock->sprite->posture, posture);
        if (posture == kPostureObject) {
            // The saddle hangs in its carried pose on his frame; he walks (state 1).
            auto* saddle = brannock->carriedObject;
            EXPECT_EQ(saddle->animationId, 108u);
            EXPECT_EQ(saddle->sprite->currentFrame, brannock->sprite->currentFrame);
            EXPECT_EQ(brannock->actorState, 1);
        }
    }
}

TEST_F(BrannockCarryTest, OnlyWalkRunAndTheBaseMoveCodesMoveHim)
{
    Carrying(kPostureBody);
    MWOrder walk;
    walk.kind = 3;
    walk.point = VCGeoPoint2D(200, 100);
    brannock->newOrder = 1;
    // Code 198 is not one he moves on. He reports that he is waiting and stays at x = 100, even
    // with a new order and a point to go to.
    EXPECT_EQ(brannock->AnimateMove(&walk, nullptr, 198), MWElementActor::kStatusWaiting);
    EXPECT_EQ(brannock->sprite->groundPoint.x, 100.0f);
    // Creeping (197) is the base's: the body stays where it was.
    const VCGeoPoint2D bodyAt = brannock->heldActor->sprite->groundPoint;
    brannock->AnimateMove(&walk, nullptr, 197);
    EXPECT_EQ(brannock->heldActor->sprite->groundPoint, bodyAt);
}

TEST_F(BrannockCarryTest, StandingKeepsTheCarryingPosture)
{
    for (int32_t posture : kCarryingPostures) {
        SCOPED_TRACE(posture);
        MWElement* carried = Carrying(posture);
        // Moves him alone, which leaves the saddle at (110, 100). That it stands on his point
        // afterwards shows that the standing animation fetched it.
        brannock->sprite->SetPosition(VCGeoPoint2D(130, 110));
        brannock->sprite->Update();
        // Starts as walking, so that the change to 0 in the saddle's case can be seen.
        brannock->actorState = 1;
        brannock->AnimateStand(nullptr, nullptr, 0);
        EXPECT_EQ(brannock->sprite->posture, posture);
        if (posture == kPostureBody) {
            // Standing with a body is his own animation alone.
            EXPECT_EQ(brannock->sprite->currentAnimation, 42u);
        } else {
            // The saddle is taken to his hand again on the restart and he stops walking.
            EXPECT_EQ(carried->sprite->groundPoint, brannock->sprite->groundPoint);
            EXPECT_EQ(brannock->carriedObject->animationId, 108u);
            EXPECT_EQ(brannock->actorState, 0);
        }
    }
}

TEST_F(BrannockCarryTest, TurningTurnsWhatHeCarriesTwoStepsATick)
{
    for (int32_t posture : kCarryingPostures) {
        SCOPED_TRACE(posture);
        MWElement* carried = Carrying(posture);
        // Both start at direction 4, so the final 8 of the carried element can only come from
        // turning along with him.
        brannock->sprite->direction = 4;
        carried->sprite->direction = 4;
        brannock->sprite->targetDirection = 8;
        MWOrder turn;
        turn.kind = 224;
        std::string statuses;
        // Each tick's status is kept as a digit. The loop ends at the first 3, finished, or after
        // five ticks if that never comes.
        for (int i = 0; i < 5 && statuses.find('3') == std::string::npos; ++i)
            statuses += static_cast<char>('0' + brannock->ExecuteOrder(&turn));
        // Four directions at two a tick take two ticks, 4 to 6 to 8, each reported as 2. The third
        // tick finds him facing the target and reports 3.
        EXPECT_EQ(statuses, "223");
        EXPECT_EQ(brannock->sprite->direction, 8);
        EXPECT_EQ(carried->sprite->direction, 8);
    }
}

TEST_F(BrannockCarryTest, ARelocationTakesTheBodyAndTheSaddleAlong)
{
    MWElement* body = Carrying(kPostureBody);
    MWElementObject* saddle = Object(11);
    // He has both at once here: the body from Carrying and a saddle set by hand, so one order has
    // to bring the two along.
    brannock->carriedObject = saddle;
    brannock->sprite->currentFrame = 2;
    // Only he is moved, so body and saddle are left behind until the first tick of order 267 takes
    // them to his point. The saddle also takes over his frame, 2.
    brannock->sprite->SetPosition(VCGeoPoint2D(140, 120));
    brannock->sprite->Update();
    MWOrder* order = StepOrder(*brannock, 267);
    brannock->newOrder = 1;
    brannock->ExecuteOrder(order);
    EXPECT_EQ(body->sprite->groundPoint, brannock->sprite->groundPoint);
    EXPECT_EQ(saddle->sprite->groundPoint, brannock->sprite->groundPoint);
    EXPECT_EQ(saddle->sprite->currentFrame, brannock->sprite->currentFrame);
}

// ---------------------------------------------------------------------------------------------
// Dropping and setting down

TEST_F(BrannockCarryTest, ADropPutsTheBodyDownBesideHim)
{
    // The cast holds because for the body posture Carrying returns the actor that At made, which
    // is of this type.
    auto* body = static_cast<MWElementActorNPCVillain*>(Carrying(kPostureBody));
    brannock->DropHeldItem();
    EXPECT_EQ(brannock->heldActor, nullptr);
    // Letting go has to undo both sides of the hold: his pointer to the body and the body's held
    // action code. If either stayed, one would still act as carried or carrying.
    EXPECT_NE(body->actionCode, 108) << "no longer held";
    EXPECT_EQ(body->sprite->posture, MWPositionInterface::kPostureLying);
    // Nothing in his hands: a second drop does nothing.
    brannock->DropHeldItem();
    EXPECT_EQ(brannock->heldActor, nullptr);
}

TEST_F(BrannockCarryTest, TheSaddleSetOnTheGroundLiesStillAndActive)
{
    const struct {
        const char* name;
        uint8_t loosened;
        uint32_t animation;
    } cases[] = {{"whole", 0, 7}, {"girth cut", 1, 21}};
    // Each pass gets a saddle of its own from Carrying, since the pass before has set its saddle
    // on the ground and emptied his hands.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Carrying(kPostureObject);
        MWElementObject* saddle = brannock->carriedObject;
        saddle->loosened = c.loosened;
        S* step = StepOn(97, nullptr, 8);
        brannock->currentStep = step;
        // StartAction turns command 97 into orders on the step, the first of kind 123. The assert
        // guards the lines below, which use that order without a further check.
        brannock->StartAction(step, MWElementActor::kStepCommand);
        ASSERT_NE(step->GetFirstOrder(), nullptr);
        EXPECT_EQ(step->GetFirstOrder()->kind, 123);
        // Run returns the statuses of the ticks as digits, so a last character of 3 means the
        // order finished and did not merely stop.
        EXPECT_EQ(Run(*brannock, step->GetFirstOrder()).back(), '3');
        // Setting down hands the saddle back to the world in one go: his pointer is cleared, he
        // stands upright with posture 0, and the saddle is active again.
        EXPECT_EQ(brannock->carriedObject, nullptr);
        EXPECT_EQ(brannock->sprite->posture, 0);
        EXPECT_EQ(saddle->active, 1);
        EXPECT_EQ(saddle->animationId, c.animation);
        EXPECT_EQ(saddle->sprite->currentFrame, 0);
        EXPECT_EQ(saddle->sprite->tick, 0xFFFF) << "frozen on its first frame";
    }
}

// ---------------------------------------------------------------------------------------------
// Orders without another test

TEST_F(BrannockCarryTest, TheWarnedBlowWarnsAtOnceThenHits)
{
    auto* victim = At(120, 100);
    S* step = StepOn(44, victim);
    // Step and order are put together by hand, without StartAction, so the test sees order 112
    // alone and no others that the command might bring.
    auto* order = new MWOrder;
    order->kind = 112;
    order->target = victim;
    step->AddOrder(order);
    brannock->currentStep = step;
    brannock->newOrder = 1;
    brannock->ExecuteOrder(order);
    // Cleared after the first tick. Were it still set, the later ticks would count as the start of
    // the order again, and the warning belongs to the start.
    brannock->newOrder = 0;
    // The blow does not change the victim directly. It queues steps with him as their actor, so
    // the queue shows both what was sent and in which order.
    auto& queue = engine->sequenceManager.queue;
    ASSERT_EQ(queue.size(), 1u) << "the warning, on the first tick";
    EXPECT_EQ(queue[0]->command, MWStepCommand::kWarning);
    EXPECT_EQ(queue[0]->actor, victim);
    // Stops at the second queued step and gives up after 12 ticks, so a blow that never lands
    // fails the assert below and does not hang the test.
    for (int i = 0; i < 12 && queue.size() < 2; ++i) brannock->ExecuteOrder(order);
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[1]->command, MWStepCommand::kHit);
    EXPECT_EQ(queue[1]->valueA, 10);
    // The warned blow always stuns, even twice the size.
    EXPECT_EQ(queue[1]->valueB, 50);
}

TEST_F(BrannockCarryTest, TheSaddleWalkFollowsHimOrStandsWithoutAnOrder)
{
    MWElement* saddle = Carrying(kPostureObject);
    S* step = OwnedStep(99, brannock, 8);
    auto* walk = new MWOrder;
    walk->kind = 230;
    walk->point = VCGeoPoint2D(140, 100);
    step->AddOrder(walk);
    brannock->currentStep = step;
    const std::string statuses = Run(*brannock, walk, 30);
    EXPECT_EQ(statuses.back(), '3') << statuses;
    EXPECT_FLOAT_EQ(brannock->sprite->groundPoint.x, 140.0f);
    // At the end of the walk the saddle is on his point at x = 140, he still has the object
    // posture, and his state is back from walking to 0.
    EXPECT_EQ(saddle->sprite->groundPoint, brannock->sprite->groundPoint);
    EXPECT_EQ(brannock->sprite->posture, kPostureObject);
    EXPECT_EQ(brannock->actorState, 0);

    // Without an order he plays his carrying walk in place and keeps the object posture.
    brannock->actionCode = 230;
    // A null order has no kind to read, so the action code set above, 230, tells him what to play.
    // With no point to go to he must still not report failure.
    EXPECT_NE(brannock->ExecuteOrder(nullptr), MWElementActor::kStatusFailed);
    EXPECT_EQ(brannock->sprite->currentAnimation, 3);
    EXPECT_EQ(brannock->sprite->posture, kPostureObject);
}

TEST_F(BrannockCarryTest, LyingHePicksUpTheWatchOrTheDaggerFromABody)
{
    // The watch.
    MWElementObject* watch = Object(2, 115, 100);
    // Set so that the pick-up has something to end: a watch in his hand no longer covers noise.
    watch->coveringNoise = 1;
    brannock->watch = watch;
    brannock->holdsWatch = 0;
    // Set once for the whole test. Each pick-up has to leave him lying, and the next step counts
    // on it: lying, command 95 gives order 253.
    brannock->SetPostureAndState(MWPositionInterface::kPostureLying, 0);
    S* step = StepOn(91, watch);
    brannock->currentStep = step;
    brannock->StartAction(step, MWElementActor::kStepCommand);
    ASSERT_NE(step->GetFirstOrder(), nullptr);
    EXPECT_EQ(step->GetFirstOrder()->kind, 250);
    Run(*brannock, step->GetFirstOrder());
    EXPECT_EQ(brannock->holdsWatch, 1);
    EXPECT_EQ(watch->active, 0);
    EXPECT_EQ(watch->coveringNoise, 0);
    EXPECT_EQ(brannock->sprite->posture, MWPositionInterface::kPostureLying);

    // The dagger stuck in a man beside him.
    auto* body = At(120, 100);
    // Undoes the fixture's start: the dagger leaves his hand, becomes active and is attached to
    // the man 20 units to his right.
    brannock->holdsDagger = 0;
    dagger->active = 1;
    body->AttachProjectile(dagger);
    step = StepOn(95, body);
    brannock->currentStep = step;
    brannock->StartAction(step, MWElementActor::kStepCommand);
    ASSERT_NE(step->GetFirstOrder(), nullptr);
    EXPECT_EQ(step->GetFirstOrder()->kind, 253);
    Run(*brannock, step->GetFirstOrder());
    // Three things change together: he holds the dagger, it is no longer active, and the body lets
    // go of it. Missing one would leave the dagger in two places.
    EXPECT_EQ(brannock->holdsDagger, 1);
    EXPECT_EQ(dagger->active, 0);
    EXPECT_EQ(body->attachedProjectile, nullptr);
    EXPECT_EQ(brannock->sprite->posture, MWPositionInterface::kPostureLying);

    // Out of reach the lying pick-up ends at once and leaves the dagger.
    auto* far = At(160, 100);
    // The pick-up before has put the dagger back in his hand, so it is taken away again before it
    // is attached to the far man, 60 units off.
    brannock->holdsDagger = 0;
    far->AttachProjectile(dagger);
    step = StepOn(95, far);
    brannock->currentStep = step;
    brannock->StartAction(step, MWElementActor::kStepCommand);
    // A single 3: the order finishes on its first tick and does not fail, so the step can end
    // normally while the dagger stays with the man.
    EXPECT_EQ(Run(*brannock, step->GetFirstOrder()), "3");
    EXPECT_EQ(brannock->holdsDagger, 0);
    EXPECT_EQ(far->attachedProjectile, dagger);
}

} // namespace
