// Olmedo's orders on a sprite with every animation: bottles and stones picked up, two bodies
// lifted, carried, turned and taken into a building, the mounted gun taken and fired, a mobile
// driven against its way, and the call that brings an NPC out of a building.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Posse/MWOlmedo.h"
#include "World/MWConnection.h"
#include "World/MWSectorBuilding.h"
#include "support/Elements/MobileTestSupport.h"
#include "support/Elements/OrderTestSupport.h"

using namespace actortest;

namespace {

using S = MWSequenceElement;

// Plays Olmedo's orders tick by tick and checks what they leave on him, on the target and in the
// engine. A step is made his current one and passed to StartAction, which gives it its first
// order; Run or ExecuteOrder then ticks that order. Run returns one status digit per tick, and '3'
// means the order is done. While he carries, firstBody and secondBody on him must agree with
// holder and actionCode on the bodies. Several tests call ExecuteOrder by hand, because they check
// or change something between the first tick and the last.
class OlmedoOrdersTest : public OrderFixture {
protected:
    void SetUp() override
    {
        OrderFixture::SetUp();
        olmedo = NewOrderedActor<MWOlmedo>();
        olmedo->abilityAvailable.fill(1);
    }
    // A step of the command on the target, started and made his current one.
    S* Started(int32_t command, MWElement* target, int32_t priority = 8)
    {
        S* step = OwnedStep(command, olmedo, priority);
        step->target = target;
        olmedo->currentStep = step;
        olmedo->StartAction(step, MWElementActor::kStepCommand);
        return step;
    }
    // Placed at (110, 100), within his reach; a test that wants it elsewhere moves the sprite and
    // updates it again.
    MWElementObject* Object(uint32_t subtype, uint16_t quantity = 0)
    {
        auto* object = new MWElementObject;
        object->SetSubtype(subtype);
        object->quantity = quantity;
        object->active = 1;
        object->sprite->SetPosition(VCGeoPoint2D(110, 100));
        object->sprite->Update();
        engine->elementList.push_back(object);
        return object;
    }
    // Already stunned when made. Besides being a body to lift he serves, at x 300, as a bystander
    // or a target.
    MWElementActorNPCVillain* Villain(float x = 110)
    {
        auto* villain = NewOrderedActor<MWElementActorNPCVillain>();
        villain->sprite->SetPosition(VCGeoPoint2D(x, 100));
        villain->sprite->Update();
        villain->stunned = 1;
        return villain;
    }
    // Lifts the body with a lift step run to its end; the statuses.
    std::string Lift(MWElementActorHuman* body)
    {
        // He stands a tick first, as between two steps.
        olmedo->AnimateStand(nullptr, nullptr, 0);
        S* step = Started(79, body);
        EXPECT_EQ(step->GetFirstOrder()->kind, 41);
        return Run(*olmedo, step->GetFirstOrder());
    }
    MWOlmedo* olmedo = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Bottles and stones

TEST_F(OlmedoOrdersTest, PickingABottleUpAddsOneOrItsAmount)
{
    // Subtype 4 gives its whole quantity when he stands, 2 + 5 = 7, but a single bottle when he
    // lies. Subtype 1 gives one whatever its quantity says. In the last case 32700 + 500 would be
    // 33200, more than an int16_t holds, so the count stops at 32767.
    const struct {
        const char* name;
        bool lying;
        uint32_t subtype;
        uint16_t amount;
        int16_t before;
        int16_t after;
        bool forgotten; // taken off the NPCs' attention lists
    } cases[] = {
        {"a placed bottle gives one back", false, 1, 5, 2, 3, true},
        {"a crate standing gives its amount", false, 4, 5, 2, 7, false},
        {"lying he reaches only one", true, 4, 5, 2, 3, true},
        {"the stock saturates", false, 4, 500, 32700, 32767, false},
    };
    // He must be in npcList, since the pickup clears attention lists through the engine's NPCs.
    auto* watcher = Villain(300);
    engine->npcList.push_back(watcher);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        olmedo->placeCount = c.before;
        // The posture has to be set before the step starts, because StartAction chooses the lying
        // or the standing order by it.
        olmedo->sprite->posture = c.lying ? MWPositionInterface::kPostureLying : 0;
        MWElementObject* bottle = Object(c.subtype, c.amount);
        watcher->attentionList.AddTail(bottle);
        S* step = Started(66, bottle);
        ASSERT_EQ(step->GetFirstOrder()->kind, c.lying ? 248 : 87);
        EXPECT_EQ(step->GetFirstOrder()->flagC, 0);
        EXPECT_EQ(Run(*olmedo, step->GetFirstOrder()).back(), '3');
        EXPECT_EQ(olmedo->placeCount, c.after);
        EXPECT_EQ(bottle->active, 0);
        // IndexOf is negative when the bottle is gone from the list. A crate emptied while
        // standing stays on it, although the object is inactive.
        EXPECT_EQ(watcher->attentionList.IndexOf(bottle, true) < 0, c.forgotten);
        EXPECT_EQ(olmedo->sprite->posture, c.lying ? MWPositionInterface::kPostureLying : 0);
        watcher->attentionList.RemoveAll();
    }
    // Out of reach by the action frame, nothing is taken.
    olmedo->sprite->posture = 0;
    olmedo->placeCount = 0;
    MWElementObject* far = Object(1);
    far->sprite->SetPosition(VCGeoPoint2D(400, 100));
    far->sprite->Update();
    S* step = Started(132, far);
    // The step still gets an order, but it ends on its first tick with both the count and the
    // object untouched.
    EXPECT_EQ(Run(*olmedo, step->GetFirstOrder()), "3");
    EXPECT_EQ(olmedo->placeCount, 0);
    EXPECT_EQ(far->active, 1);
}

// The stone's quantity of 9 plays no part: the count goes from 4 to 5 in either posture. Posture
// only decides between orders 202 and 256.
TEST_F(OlmedoOrdersTest, PickingAStoneUpAddsOneStandingOrLying)
{
    for (bool lying : {false, true}) {
        SCOPED_TRACE(lying);
        olmedo->throwCount = 4;
        olmedo->sprite->posture = lying ? MWPositionInterface::kPostureLying : 0;
        MWElementObject* stone = Object(5, 9);
        S* step = Started(130, stone);
        ASSERT_EQ(step->GetFirstOrder()->kind, lying ? 256 : 202);
        EXPECT_EQ(Run(*olmedo, step->GetFirstOrder()).back(), '3');
        EXPECT_EQ(olmedo->throwCount, 5);
        EXPECT_EQ(stone->active, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Bodies

TEST_F(OlmedoOrdersTest, TwoBodiesAreLiftedTheFirstLaidAsideMeanwhile)
{
    auto* first = Villain(110);
    auto* second = Villain(120);
    EXPECT_EQ(Lift(first).back(), '3');
    EXPECT_EQ(olmedo->firstBody, first);
    EXPECT_EQ(olmedo->secondBody, nullptr);
    // Action code 109 marks the body held first, 110 the one held second.
    EXPECT_EQ(first->actionCode, 109);
    EXPECT_EQ(first->holder, olmedo);
    EXPECT_EQ(olmedo->sprite->posture, MWOlmedo::kPostureBodies);

    // While he bends for the second the first lies turned by 6 beside him.
    olmedo->AnimateStand(nullptr, nullptr, 0);
    S* step = Started(79, second);
    // newOrder is raised for the first tick alone, which reports started and lays the first body
    // down; it is cleared before the order goes on.
    olmedo->newOrder = 1;
    EXPECT_EQ(olmedo->ExecuteOrder(step->GetFirstOrder()), MWElementActor::kStatusStarted);
    EXPECT_EQ(first->holder, nullptr);
    EXPECT_EQ(first->sprite->posture, MWPositionInterface::kPostureLying);
    // There are sixteen directions, so the sum wraps: facing 12, he would lay the body at 18 & 15
    // = 2.
    EXPECT_EQ(first->sprite->direction, (olmedo->sprite->direction + 6) & 15);
    olmedo->newOrder = 0;
    int32_t status = 0;
    // The limit makes a lift that does not finish fail at the assertion below instead of hanging
    // the test.
    for (int i = 0; i < 10 && status != MWElementActor::kStatusDone; ++i)
        status = olmedo->ExecuteOrder(step->GetFirstOrder());
    ASSERT_EQ(status, MWElementActor::kStatusDone);
    EXPECT_EQ(olmedo->firstBody, first);
    EXPECT_EQ(olmedo->secondBody, second);
    // By the end of the lift the first body is back in his hold with its old code, beside the
    // second.
    EXPECT_EQ(first->actionCode, 109);
    EXPECT_EQ(second->actionCode, 110);
    EXPECT_EQ(first->holder, olmedo);
    EXPECT_EQ(second->holder, olmedo);
    EXPECT_TRUE(olmedo->ReservedQuery5());

    // Walking and turning, both bodies go with him.
    olmedo->sprite->SetPosition(VCGeoPoint2D(150, 130));
    olmedo->sprite->Update();
    olmedo->AnimateStand(nullptr, nullptr, 0);
    S* turn = Started(MWStepCommand::kTurn, nullptr);
    // Started has already run the action without this count, so StartAction is called again to
    // pass direction 12 on to both bodies.
    turn->count = 12;
    olmedo->StartAction(turn, MWElementActor::kStepCommand);
    EXPECT_EQ(first->sprite->targetDirection, 12);
    EXPECT_EQ(second->sprite->targetDirection, 12);
    olmedo->sprite->targetDirection = 8;
    MWOrder turning;
    turning.kind = 224;
    // One tick brings him to 6, short of the 8 he wants, so he is still running. The second body
    // must have turned in the same tick, not a tick later.
    EXPECT_EQ(olmedo->ExecuteOrder(&turning), MWElementActor::kStatusRunning);
    EXPECT_EQ(olmedo->sprite->direction, 6);
    EXPECT_EQ(second->sprite->direction, 6);
    olmedo->ExecuteOrder(&turning);
    EXPECT_EQ(olmedo->ExecuteOrder(&turning), MWElementActor::kStatusDone);
    MWOrder walk;
    walk.kind = 3;
    walk.point = VCGeoPoint2D(200, 130);
    olmedo->newOrder = 1;
    olmedo->AnimateMove(&walk, nullptr, 195);
    // The bodies share his exact ground point after the move rather than trailing behind him.
    EXPECT_EQ(first->sprite->groundPoint, olmedo->sprite->groundPoint);
    EXPECT_EQ(second->sprite->groundPoint, olmedo->sprite->groundPoint);
}

// The second lift begins by laying the first body down, so a failure has to pick it up again.
// Otherwise he would end with empty hands and a body on the ground.
TEST_F(OlmedoOrdersTest, ALiftThatFailsLeavesHimTheBodyHeHad)
{
    auto* first = Villain(110);
    auto* second = Villain(120);
    Lift(first);
    olmedo->AnimateStand(nullptr, nullptr, 0);
    S* step = Started(79, second);
    olmedo->newOrder = 1;
    // This tick lays the first body aside. The second is spoiled only afterwards, so the failure
    // falls in the middle of the lift and not at its start.
    olmedo->ExecuteOrder(step->GetFirstOrder());
    olmedo->newOrder = 0;
    // Someone else takes the second away meanwhile.
    second->active = 0;
    for (int i = 0; i < 10; ++i)
        if (olmedo->ExecuteOrder(step->GetFirstOrder()) == MWElementActor::kStatusDone) break;
    EXPECT_EQ(olmedo->secondBody, nullptr);
    EXPECT_EQ(olmedo->firstBody, first);
    EXPECT_EQ(first->holder, olmedo);
    EXPECT_EQ(first->actionCode, 109);
}

TEST_F(OlmedoOrdersTest, BodiesGoIntoABuildingInactiveAndFading)
{
    auto* first = Villain(110);
    auto* second = Villain(120);
    Lift(first);
    Lift(second);
    ASSERT_TRUE(olmedo->HasSecondBody());

    // A passage step turns his putting down into taking them inside.
    S* step = OwnedStep(MWStepCommand::kPassage, olmedo, 8);
    // The check does more than answer: it appends order 269 to the step, which is why the last
    // order is the one run below.
    EXPECT_TRUE(olmedo->CheckPostureRequirement(0x4401, step));
    ASSERT_NE(step->GetLastOrder(), nullptr);
    EXPECT_EQ(step->GetLastOrder()->kind, 269);

    auto building = std::make_unique<MWSectorBuilding>();
    // The kind is set by hand so that side B of the passage counts as a building.
    building->kindBits = MWSectorBuilding::kKind;
    MWConnection passage;
    passage.pointB = VCGeoPoint2D(60, 100);
    passage.sideB = building.get();
    passage.layerB = 2;
    step->connection = &passage;
    // The order finds the building through the connection of his current step, so both must be in
    // place before the first tick.
    olmedo->currentStep = step;
    // The last argument caps the ticks, leaving him time to turn before the bodies go in.
    const std::string statuses = Run(*olmedo, step->GetLastOrder(), 20);
    EXPECT_EQ(statuses.back(), '3') << statuses;
    // He turned to the door (west) first.
    EXPECT_EQ(olmedo->sprite->direction, olmedo->sprite->targetDirection);
    for (MWElementActorHuman* body : {first, second}) {
        EXPECT_EQ(body->active, 0);
        EXPECT_EQ(body->holder, nullptr);
        EXPECT_EQ(body->sprite->motionArea, building.get());
        // The total and the remainder are both still 20, so the fade is set up here but has not
        // begun to count.
        EXPECT_EQ(body->fadeTicks, 20);
        EXPECT_EQ(body->fadeTicksLeft, 20);
    }
    EXPECT_EQ(building->actorsInside.GetCount(), 2u);
    EXPECT_EQ(olmedo->firstBody, nullptr);
    EXPECT_EQ(olmedo->secondBody, nullptr);
    EXPECT_EQ(olmedo->sprite->posture, 0);
}

// The same order 269 runs, but the step has no connection. He lets go of the body all the same; it
// stays active, has no holder and loses code 109, so it does not look carried when nobody carries
// it.
TEST_F(OlmedoOrdersTest, WithoutAPassageTheBodiesStayOutsideNotHeldByNobody)
{
    auto* body = Villain(110);
    Lift(body);
    S* step = OwnedStep(MWStepCommand::kPassage, olmedo, 8);
    olmedo->CheckPostureRequirement(0x4401, step);
    olmedo->currentStep = step;
    EXPECT_EQ(Run(*olmedo, step->GetLastOrder(), 20).back(), '3');
    EXPECT_EQ(body->holder, nullptr);
    EXPECT_EQ(body->active, 1);
    EXPECT_NE(body->actionCode, 109);
    EXPECT_EQ(olmedo->firstBody, nullptr);
}

TEST_F(OlmedoOrdersTest, CarryingWalksEndThroughTheConnectionRule)
{
    auto* body = Villain(110);
    Lift(body);
    // The plain walk arrives at its end; the second form passes on at its start.
    for (int32_t kind : {42, 230, 89, 231}) {
        SCOPED_TRACE(kind);
        // The posture is set to fit the kind of walk: 11 for 42 and 230, 13 for 89 and 231.
        olmedo->sprite->posture = kind == 42 || kind == 230 ? 11 : 13;
        S* step = OwnedStep(MWStepCommand::kPassage, olmedo, 8);
        auto* walk = new MWOrder;
        walk->kind = kind;
        walk->point = VCGeoPoint2D(olmedo->sprite->groundPoint.x + 12, 100);
        step->AddOrder(walk);
        olmedo->currentStep = step;
        // Switched off first, so the test can see when the walk switches it on: at the first tick
        // in the second form, only on arrival in the plain one.
        olmedo->sprite->avoidanceEnabled = 0;
        olmedo->newOrder = 1;
        const int32_t first = olmedo->ExecuteOrder(walk);
        olmedo->newOrder = 0;
        const bool secondForm = kind == 230 || kind == 231;
        ASSERT_EQ(first, MWElementActor::kStatusStarted);
        EXPECT_EQ(olmedo->sprite->avoidanceEnabled, secondForm ? 1 : 0);
        EXPECT_EQ(olmedo->actorState, 1);
        if (kind == 89) {
            EXPECT_EQ(olmedo->actionCode, 68);
        }
        std::string statuses;
        // The goal is just 12 units away, so twenty ticks are enough; a walk that does not arrive
        // fails on its last status.
        for (int i = 0; i < 20 && statuses.find('3') == std::string::npos; ++i)
            statuses += static_cast<char>('0' + olmedo->ExecuteOrder(walk));
        EXPECT_EQ(statuses.back(), '3') << statuses;
        EXPECT_EQ(olmedo->sprite->avoidanceEnabled, 1);
        // The plain walk puts him back to state 0 when it arrives, while the second form leaves
        // him in state 1.
        EXPECT_EQ(olmedo->actorState, secondForm ? 1 : 0);
        if (kind == 42) {
            EXPECT_EQ(body->sprite->groundPoint, olmedo->sprite->groundPoint);
        }
    }
}

// Standing still in either walk's form, with no order, holds a pose his sprite has.
TEST_F(OlmedoOrdersTest, CarryingWalksWithoutAnOrderHoldAPose)
{
    Lift(Villain(110));
    for (int32_t kind : {42, 230}) {
        SCOPED_TRACE(kind);
        // With no order to read, the kind of walk has to come from his action code.
        olmedo->actionCode = kind;
        olmedo->newOrder = 1;
        EXPECT_NE(olmedo->ExecuteOrder(nullptr), MWElementActor::kStatusFailed);
        olmedo->newOrder = 0;
        // Kind 230 shows animation 42 as well, so both forms share one pose.
        EXPECT_EQ(olmedo->sprite->currentAnimation, 42);
        EXPECT_EQ(olmedo->sprite->posture, MWOlmedo::kPostureBodies);
    }
}

TEST_F(OlmedoOrdersTest, WaitingWithTheBodiesCountsDown)
{
    Lift(Villain(110));
    MWOrder wait;
    wait.kind = 221;
    // moveState is the countdown: set to 3, it gives exactly three ticks, the last of them
    // included.
    olmedo->moveState = 3;
    EXPECT_EQ(Run(*olmedo, &wait, 10).size(), 3u);
    EXPECT_EQ(olmedo->sprite->posture, MWOlmedo::kPostureBodies);
}

// The link runs both ways, from the stone to its target and from the body to its projectile, and
// the lift must cut both ends or one would keep pointing at the other.
TEST_F(OlmedoOrdersTest, ALiftedBodyBringsItsStuckProjectile)
{
    auto* body = Villain(110);
    auto* stone = new MWElementProjectile;
    engine->elementList.push_back(stone);
    stone->target = body;
    body->AttachProjectile(stone);
    // No tick is run in this test: the stone is loosened and dropped at the body's ground point as
    // soon as the step starts.
    S* step = Started(79, body);
    EXPECT_EQ(step->GetFirstOrder()->point, body->sprite->groundPoint);
    EXPECT_EQ(body->attachedProjectile, nullptr);
    EXPECT_EQ(stone->target, nullptr);
    EXPECT_EQ(stone->animationId, 123u);
    EXPECT_EQ(stone->sprite->groundPoint, body->sprite->groundPoint);
}

// ---------------------------------------------------------------------------------------------
// The mounted gun, the mobile, the call

TEST_F(OlmedoOrdersTest, TakingTheGunMakesHimItsGunner)
{
    for (bool lyingGun : {false, true}) {
        SCOPED_TRACE(lyingGun);
        // He is disarmed between rounds, so the checks below cannot pass on what the first gun
        // left behind.
        olmedo->gun = nullptr;
        olmedo->stanceKind = 0;
        olmedo->sprite->posture = 0;
        MWElementObject* mounted = Object(9, 40);
        // Animation 7 is what makes this the lying gun, and it changes the first order from 88 to
        // 265.
        if (lyingGun) mounted->SetAnimationId(7);
        S* step = Started(129, mounted);
        ASSERT_EQ(step->GetFirstOrder()->kind, lyingGun ? 265 : 88);
        EXPECT_EQ(Run(*olmedo, step->GetFirstOrder()).back(), '3');
        EXPECT_EQ(olmedo->gun, mounted);
        // The gun leaves the map by becoming inactive, but the object lives on behind olmedo->gun
        // and still holds the rounds.
        EXPECT_EQ(mounted->active, 0);
        EXPECT_EQ(olmedo->sprite->posture, MWOlmedo::kPostureGun);
        EXPECT_EQ(olmedo->stanceKind, MWOlmedo::kGunStance);
        EXPECT_EQ(olmedo->actionCode, 68);
    }

    // A shot: at the villain while the gun has rounds; an empty gun ends the step.
    auto* villain = Villain(300);
    S* shot = Started(MWStepCommand::kShoot, villain);
    ASSERT_NE(shot->GetFirstOrder(), nullptr);
    EXPECT_EQ(shot->GetFirstOrder()->kind, 69);
    EXPECT_EQ(shot->GetFirstOrder()->target, villain);
    EXPECT_EQ(olmedo->stanceKind, MWOlmedo::kGunStance);
    // Rounds are counted in the gun object's quantity. At zero StartAction adds no order and ends
    // the step at once.
    MWElementObject::FromElement(olmedo->gun)->quantity = 0;
    S* empty = Started(MWStepCommand::kShoot, villain);
    EXPECT_EQ(empty->GetFirstOrder(), nullptr);
    EXPECT_EQ(empty->state, S::kEnded);

    // Holding it he stands with it.
    MWOrder hold;
    hold.kind = 67;
    Run(*olmedo, &hold);
    EXPECT_EQ(firstPosture, MWOlmedo::kPostureGun);
}

TEST_F(OlmedoOrdersTest, HeDrivesAMobileFacingAgainstItsWayUntilTheStepEnds)
{
    using mobiletest::AddWay;
    using mobiletest::Waypoint;
    MWElementMobile eastbound;
    // Nobody drives this one; it only supplies the direction opposite to the first mobile's way.
    MWElementMobile westbound;
    eastbound.walker.SetWay(AddWay({Waypoint(0, 0), Waypoint(100, 0), Waypoint(200, 0)}));
    westbound.walker.SetWay(AddWay({Waypoint(200, 0), Waypoint(0, 0)}));
    // If both ways had the same direction, the check of his facing below would prove nothing.
    ASSERT_NE(eastbound.GetWayDirection(), westbound.GetWayDirection());
    eastbound.active = 1;
    eastbound.operatingPoint = VCGeoPoint2D(110, 100);
    // With no speed the mobile stays by him for the whole run.
    eastbound.speed = 0.0f;
    eastbound.stopped = 1;

    S* step = Started(133, &eastbound);
    ASSERT_EQ(step->GetFirstOrder()->kind, 92);
    EXPECT_EQ(step->GetFirstOrder()->target, &eastbound);
    EXPECT_EQ(olmedo->sprite->targetDirection, westbound.GetWayDirection());
    const std::string statuses = Run(*olmedo, step->GetFirstOrder(), 16);
    // Driving does not finish by itself: each of the sixteen ticks reports '2'.
    EXPECT_EQ(statuses, std::string(16, '2'));
    EXPECT_EQ(eastbound.operatorPC, olmedo);
    EXPECT_EQ(olmedo->actionCode, 92);
    EXPECT_EQ(olmedo->sprite->direction, olmedo->sprite->targetDirection);
    EXPECT_EQ(eastbound.stopped, 0);

    // Ending the sequence is what releases the mobile, which stops and loses its operator.
    olmedo->OnSequenceEnded(step);
    EXPECT_EQ(eastbound.stopped, 1);
    EXPECT_EQ(eastbound.operatorPC, nullptr);
}

TEST_F(OlmedoOrdersTest, HisCallHandsTheNpcAStepOutAndLearnsItsSoundOnce)
{
    // The call's frames carry sound 77.
    MWSprite& own = *olmedo->sprite;
    const auto markCall = [&own](uint16_t sound) {
        // The sound goes on the frames of sixteen consecutive rows, one per direction, so it is
        // found whichever way he faces.
        for (int d = 0; d < 16; ++d)
            for (MWSpriteFrame& frame : own.rows[own.firstRows[160] + d]->frames)
                frame.eventId = sound;
    };
    markCall(77);
    // The sound is static and outlives the test. It is zeroed here so that it can be learnt, and
    // again at the end so that other tests do not inherit it.
    MWOlmedo::gCallOutSound = 0;
    auto* inside = Villain(300);
    MWConnection door;
    S* step = OwnedStep(177, olmedo, 8);
    step->target = inside;
    step->connection = &door;
    olmedo->currentStep = step;
    olmedo->StartAction(step, MWElementActor::kStepCommand);
    ASSERT_EQ(step->GetFirstOrder()->kind, 270);
    EXPECT_EQ(Run(*olmedo, step->GetFirstOrder()), "3");
    EXPECT_EQ(MWOlmedo::gCallOutSound, 77);

    const S* comeOut = nullptr;
    // The call does not move the NPC itself; it queues a step with command 162 in the engine's
    // sequence manager, and this loop finds it.
    for (const S* queued : engine->sequenceManager.queue)
        if (queued->command == 162) comeOut = queued;
    ASSERT_NE(comeOut, nullptr);
    // The actor is now the NPC and no longer Olmedo. The door is handed over from his own step, so
    // the NPC leaves by the passage the call named.
    EXPECT_EQ(comeOut->actor, inside);
    EXPECT_EQ(comeOut->target, nullptr);
    EXPECT_EQ(comeOut->connection, &door);
    EXPECT_EQ(comeOut->actionCode, 185);

    // The sound is learnt once for the whole program.
    markCall(55);
    Run(*olmedo, step->GetFirstOrder());
    // The frames now say 55, but a sound already learnt is kept.
    EXPECT_EQ(MWOlmedo::gCallOutSound, 77);
    MWOlmedo::gCallOutSound = 0;
}

} // namespace
