// Passages: the orders of a passage step by connection kind and side, the fades of player
// characters, refusal, the carrying actors' orders, and the move through the connection into and
// out of buildings and lifts.
#include <gtest/gtest.h>

#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWOlmedo.h"
#include "World/MWConnection.h"
#include "World/MWSectorBuilding.h"
#include "World/MWSectorLift.h"
#include "World/MWSectorMotionArea.h"
#include "support/Elements/ActorTestSupport.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace actortest;

namespace {

// Approach and pass codes that tell the two directions apart (a walk keeps them as they are).
constexpr uint32_t kApproachAToB = 31;
constexpr uint32_t kPassAToB = 32;
constexpr uint32_t kApproachBToA = 33;
constexpr uint32_t kPassBToA = 34;

// The comparable part of an order: its kind, point, two mode bytes and value, copied out of the
// step so that a whole order list can be compared at once.
struct O {
    int32_t kind;
    float x, y;
    uint8_t flagB, flagC;
    float value;
};

// A connection from side A at (100, 100) through (120, 100) to side B at (150, 100); side B is
// a lift that carries everyone, so that the lift gates pass too.
class PassageTest : public ActorFixture {
protected:
    // Fixes the geometry the expected strings rest on: the middle point lies 20 units from side
    // A's point and 30 from side B's, and the layers differ (0 and 2). The connection's kind is
    // left at its default, so a test that depends on it sets it before starting a step.
    void SetUp() override
    {
        ActorFixture::SetUp();
        sideA = std::make_unique<MWSectorMotionArea>();
        sideB = std::make_unique<MWSectorLift>();
        // The object is a lift, but its kind bits say plain motion area. A test that needs a
        // sector recognised as a lift or a building sets that sector's kind bits itself.
        sideB->kindBits = MWSectorMotionArea::kKind;
        connection.sideA = sideA.get();
        connection.sideB = sideB.get();
        connection.pointA = VCGeoPoint2D(100, 100);
        connection.middlePoint = VCGeoPoint2D(120, 100);
        connection.pointB = VCGeoPoint2D(150, 100);
        connection.layerA = 0;
        connection.layerB = 2;
        connection.approachAToB = kApproachAToB;
        connection.passAToB = kPassAToB;
        connection.approachBToA = kApproachBToA;
        connection.passBToA = kPassBToA;
    }
    // A passage step of the actor, started where the actor stands on the side.
    S* StartOn(MWElementActor& actor, bool onA, int32_t action = MWActionCode::kWalk)
    {
        actor.sprite->motionArea = onA ? connection.sideA : connection.sideB;
        // The actor stands 10 units outside the near point, so he is 30 units from the middle
        // point on side A and 40 on side B.
        actor.sprite->SetPosition(onA ? VCGeoPoint2D(90, 100) : VCGeoPoint2D(160, 100));
        actor.sprite->Update();
        S* step = OwnedStep(MWStepCommand::kPassage, &actor);
        step->connection = &connection;
        step->actionCode = action;
        // StartAction is called directly, without AcceptSequence, so the current step has to be
        // set by hand first and no requirements are checked on the way.
        actor.currentStep = step;
        actor.StartAction(step, MWElementActor::kStepCommand);
        return step;
    }
    static std::vector<O> Orders(const S& step)
    {
        std::vector<O> out;
        for (const auto& order : step.orders)
            out.push_back({order->kind, order->point.x, order->point.y, order->flagB, order->flagC,
                           order->value});
        return out;
    }

    // The connection holds plain pointers to both sides. They are declared before it and so are
    // destroyed after it.
    std::unique_ptr<MWSectorMotionArea> sideA;
    std::unique_ptr<MWSectorLift> sideB;
    MWConnection connection;
};

// Prints orders as "kind@x,y b c v", so that a failed comparison shows both lists in full.
// Coordinates are cut to whole units. The value is rounded to hundredths, so a float a hair under
// 0.9 still prints as v90.
std::string Describe(const std::vector<O>& orders)
{
    std::string out;
    for (const O& o : orders)
        out += std::to_string(o.kind) + "@" + std::to_string(int(o.x)) + "," +
               std::to_string(int(o.y)) + " b" + std::to_string(o.flagB) + " c" +
               std::to_string(o.flagC) + " v" + std::to_string(std::lround(o.value * 100)) + "; ";
    return out;
}

TEST_F(PassageTest, OrdersByKindAndSide)
{
    // Fade parameters: 0.03 x the way from the middle point to the near point (20 or 30 units).
    const std::string toB = "31@120,100 b0 c1 v0; 32@150,100 b0 c1 v0; ";
    // Either direction approaches the middle point first and then passes to the far side's point.
    // The codes 31 to 34 show which direction's pair was used.
    const std::string toA = "33@120,100 b0 c1 v0; 34@100,100 b0 c1 v0; ";
    struct Case {
        uint32_t kind;
        bool onA;
        bool player;
        std::string orders;
    };
    // In these rows kinds 0, 3, 4 and 5 give just the two walking orders. Kinds 1 and 2 clear the
    // second mode byte of the approach from side A, and for a player character they put order 216
    // in between: 0.03 x 20 = 0.6 from A (v60), 0.03 x 30 = 0.9 from B (v90). Kind 2 from side B
    // ends with order 14 at side A's point, for player and villain alike.
    const Case cases[] = {
        {0, true, true, toB},
        {0, false, true, toA},
        {3, true, false, toB},
        {3, false, false, toA},
        {5, true, true, toB},
        {5, false, true, toA},
        {4, true, true, toB},
        // Side A is no climbed lift here: a plain passage.
        {4, false, true, toA},
        {1, true, false, "31@120,100 b0 c0 v0; 32@150,100 b0 c1 v0; "},
        {1, true, true, "31@120,100 b0 c0 v0; 216@0,0 b0 c1 v60; 32@150,100 b0 c1 v0; "},
        {1, false, true, "33@120,100 b0 c1 v0; 216@0,0 b0 c1 v90; 34@100,100 b0 c1 v0; "},
        {1, false, false, toA},
        {2, true, true, "31@120,100 b0 c0 v0; 216@0,0 b0 c1 v60; 32@150,100 b0 c1 v0; "},
        {2, false, true,
         "33@120,100 b0 c1 v0; 216@0,0 b0 c1 v90; 34@100,100 b0 c1 v0; 14@100,100 b1 c1 v0; "},
        {2, false, false, toA + "14@100,100 b1 c1 v0; "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.onA ? " from A" : " from B")
                                        << (c.player ? " player" : ""));
        // The orders are built while the step starts, so the kind must be set before StartOn.
        connection.kind = c.kind;
        // The two actor classes have no conversion to each other, so one branch is cast to the
        // base to give the conditional a common type.
        MWElementActor* actor = c.player ? static_cast<MWElementActor*>(NewActor<MWBrannock>())
                                         : NewActor<MWElementActorNPCVillain>();
        S* step = StartOn(*actor, c.onA);
        EXPECT_EQ(Describe(Orders(*step)), c.orders);
        // Starting the passage also notes the connection and the side of entry on the sprite (0
        // for A, 1 for B) and switches off avoidance and the straight-line check.
        EXPECT_EQ(actor->sprite->transitConnection, &connection);
        EXPECT_EQ(actor->sprite->transitSide, c.onA ? 0 : 1);
        EXPECT_EQ(actor->sprite->avoidanceEnabled, 0);
        EXPECT_EQ(actor->sprite->straightLineCheck, 0);
    }
}

TEST_F(PassageTest, ALiftGateFromSideBClimbsIntoTheLift)
{
    // The cabin is side A: a climbed lift gets the climb order at the side-A point, all three
    // with the first mode byte set.
    auto lift = std::make_unique<MWSectorLift>();
    // These bits make the difference to the kind 4 row from side B above, where side A is a plain
    // area and only two orders come out, with the first mode byte clear.
    lift->kindBits = MWSectorLift::kKind;
    connection.sideA = lift.get();
    connection.kind = MWConnection::kKindLiftGate4;
    for (uint32_t type : {2u, 4u}) {
        lift->liftType = type;
        MWElementActor* actor = NewActor<MWBrannock>();
        S* step = StartOn(*actor, false);
        // The climb order depends on the lift's type: 14 for type 2 and 48 for type 4.
        const std::string climb = type == 2 ? "14" : "48";
        EXPECT_EQ(Describe(Orders(*step)),
                  "33@120,100 b1 c1 v0; 34@100,100 b1 c1 v0; " + climb + "@100,100 b1 c1 v0; ")
            << type;
    }
}

TEST_F(PassageTest, ARefusedPassageFinishesTheStep)
{
    // The lock must be set before the start, because the refusal happens inside StartAction.
    connection.lockedForPlayers = 1;
    MWBrannock* actor = NewActor<MWBrannock>();
    S* step = StartOn(*actor, true);
    // A refused step is ended rather than left running without orders, and the sprite must not
    // have noted the connection.
    EXPECT_EQ(step->state, S::kEnded);
    EXPECT_EQ(step->GetOrderCount(), 0u);
    EXPECT_EQ(actor->sprite->transitConnection, nullptr);
}

TEST_F(PassageTest, ADoorPreparesTheFadesOfTheCharacterAndWhatHeCarries)
{
    connection.kind = MWConnection::kKindBuilding;
    MWBrannock* brannock = NewActor<MWBrannock>();
    auto* body = NewActor<MWElementActorNPCVillain>();
    brannock->heldActor = body;
    StartOn(*brannock, true); // 30 units from the middle point: 0.9 seconds
    // The character's fade is measured from where he stands: 0.03 x (120 - 90) = 0.9. This is not
    // the value of order 216, which is measured from side A's point and would be 0.6.
    EXPECT_FLOAT_EQ(brannock->fadeSeconds, 0.9f);
    EXPECT_EQ(brannock->fadeFalling, 0);
    // His own fade is only prepared, with no ticks to run yet. The carried body's fade already has
    // its ticks: 0.9 seconds at 20 ticks a second makes 18.
    EXPECT_EQ(brannock->fadeTicksLeft, 0);
    EXPECT_FLOAT_EQ(body->fadeSeconds, 0.9f);
    EXPECT_EQ(body->fadeFalling, 0);
    EXPECT_EQ(body->fadeTicks, 18);
    EXPECT_EQ(body->fadeTicksLeft, 18);
}

TEST_F(PassageTest, CarryingActorsWalkTheirOwnOrders)
{
    struct Case {
        bool olmedo;
        int32_t posture;
        int32_t heldKind; // an order the step already holds; 0 none
        int32_t kind;
        int32_t expected;
    };
    // Brannock in posture 11 turns 3 into 42 and 4 into 230; Olmedo in posture 13 turns 3 into 89
    // and 4 into 231. Other kinds and postures pass through, as 5 does. An order 43, 269 or 90
    // already held by the step also keeps the kind as it is.
    const Case cases[] = {
        {false, 11, 0, 3, 42}, {false, 11, 0, 4, 230}, {false, 11, 0, 5, 5},
        {false, 11, 43, 3, 3}, {false, 11, 269, 4, 4}, {true, 13, 0, 3, 89},
        {true, 13, 0, 4, 231}, {true, 13, 90, 3, 3},   {false, 13, 0, 3, 3},
        {false, 0, 0, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.posture << " " << c.heldKind << " " << c.kind);
        MWElementActor* actor =
            c.olmedo ? static_cast<MWElementActor*>(NewActor<MWOlmedo>()) : NewActor<MWBrannock>();
        actor->sprite->posture = c.posture;
        S* step = OwnedStep(MWStepCommand::kPassage, actor);
        if (c.heldKind != 0) step->AddOrder(Order(c.heldKind));
        MWOrder order;
        order.kind = c.kind;
        // The order is adapted in place before it belongs to the step. The step is passed along
        // for the orders it already holds.
        actor->AdaptPassageOrder(&order, step);
        EXPECT_EQ(order.kind, c.expected);
    }
}

TEST_F(PassageTest, SetSpritePassageKeepsTheSideWithoutAConnection)
{
    ProbeActor* actor = NewActor();
    actor->SetSpritePassage(&connection, 1);
    // A null connection clears only the connection. The side passed with it is ignored and the old
    // 1 stays, so the side means something only while a connection is set.
    actor->SetSpritePassage(nullptr, 0);
    EXPECT_EQ(actor->sprite->transitConnection, nullptr);
    EXPECT_EQ(actor->sprite->transitSide, 1);
}

TEST_F(PassageTest, PassingIntoAndOutOfABuilding)
{
    auto building = std::make_unique<MWSectorBuilding>();
    building->kindBits = MWSectorBuilding::kKind;
    connection.sideB = building.get();
    connection.kind = MWConnection::kKindBuilding;

    auto* villain = NewActor<MWElementActorNPCVillain>();
    villain->sprite->motionArea = sideA.get();
    // A rank other than 0 lets the test tell keeping it on the way in from clearing it on the way
    // out.
    villain->buildingRank = 3;
    // The second argument is the side the actor comes from: 0 moves him from A to B and gives him
    // layer B's value, 1 does the reverse.
    villain->PassThroughConnection(&connection, 0);
    EXPECT_EQ(villain->sprite->motionArea, building.get());
    EXPECT_EQ(villain->sprite->layer, 2);
    // Inside a building the actor is inactive and listed in actorsInside. Both must be undone on
    // the way out, or he would be outside yet still counted within.
    EXPECT_EQ(villain->active, 0);
    // Going in leaves the villain's building rank and outside flag alone.
    EXPECT_EQ(villain->buildingRank, 3);
    EXPECT_EQ(villain->outsideFlag, 0);
    EXPECT_EQ(building->actorsInside.GetCount(), 1u);
    EXPECT_EQ(villain->sprite->transitConnection, nullptr);

    villain->PassThroughConnection(&connection, 1);
    EXPECT_EQ(villain->sprite->motionArea, sideA.get());
    EXPECT_EQ(villain->sprite->layer, 0);
    EXPECT_EQ(villain->active, 1);
    // Coming out makes it count as outside, its rank in the building gone.
    EXPECT_EQ(villain->outsideFlag, 1);
    EXPECT_EQ(villain->buildingRank, 0);
    EXPECT_EQ(building->actorsInside.GetCount(), 0u);
}

TEST_F(PassageTest, ACharacterCarriesHisLoadInAndOutAndLosesHisAbilitiesInside)
{
    auto building = std::make_unique<MWSectorBuilding>();
    building->kindBits = MWSectorBuilding::kKind;
    connection.sideB = building.get();
    MWBrannock* brannock = NewActor<MWBrannock>();
    // All abilities start available, so that losing them inside and getting them back outside can
    // both be seen.
    brannock->abilityAvailable.fill(1);
    auto* body = NewActor<MWElementActorNPCVillain>();
    brannock->heldActor = body;
    brannock->sprite->posture = MWPositionInterface::kPostureCarrying;
    brannock->sprite->motionArea = sideA.get();

    brannock->PassThroughConnection(&connection, 0);
    EXPECT_EQ(brannock->abilityAvailable[0], 0);
    EXPECT_EQ(body->active, 0);
    // Carrier and load are counted separately, so one passage puts two actors into the building
    // and the way back must take both out.
    EXPECT_EQ(building->actorsInside.GetCount(), 2u);

    brannock->PassThroughConnection(&connection, 1);
    EXPECT_EQ(brannock->abilityAvailable[0], 1);
    // The flag says that a saved copy of the abilities exists. It is cleared once they are
    // restored, so nothing is left to restore a second time.
    EXPECT_EQ(brannock->abilitiesSaved, 0);
    EXPECT_EQ(body->active, 1);
    EXPECT_EQ(building->actorsInside.GetCount(), 0u);
}

TEST_F(PassageTest, EnteringAndLeavingALift)
{
    auto lift = std::make_unique<MWSectorLift>();
    lift->kindBits = MWSectorLift::kKind;
    connection.sideB = lift.get();
    struct Case {
        uint32_t type;
        int32_t posture; // after entering; -1 unchanged
        bool disabled;
    };
    // Entering lift type 2 gives posture 4 and type 4 gives posture 9, both with the abilities put
    // away. Type 1 changes neither.
    for (Case c : {Case{2, 4, true}, Case{4, 9, true}, Case{1, -1, false}}) {
        SCOPED_TRACE(c.type);
        lift->liftType = c.type;
        MWBrannock* brannock = NewActor<MWBrannock>();
        brannock->abilityAvailable.fill(1);
        brannock->sprite->motionArea = sideA.get();
        brannock->PassThroughConnection(&connection, 0);
        // A new actor stands in posture 0, so an unchanged posture reads as 0 here.
        EXPECT_EQ(brannock->sprite->posture, c.posture < 0 ? 0 : c.posture);
        EXPECT_EQ(brannock->abilitiesSaved, c.disabled ? 1 : 0);
        // Off the lift again, the abilities come back.
        brannock->PassThroughConnection(&connection, 1);
        EXPECT_EQ(brannock->abilitiesSaved, 0);
        EXPECT_EQ(brannock->abilityAvailable[0], 1);
    }
}

TEST_F(PassageTest, AFollowerWithAnAttachPointRePlansBehindTheDoor)
{
    ProbeActor* actor = NewActor();
    ProbeActor* followed = NewActor();
    actor->moveTarget = followed;
    actor->followAttachPoint = 1;
    actor->sprite->motionArea = sideA.get();
    // The followed actor stays where it was. Passing only raises the replan flag, since the
    // follower now starts from another sector.
    actor->PassThroughConnection(&connection, 0);
    EXPECT_EQ(actor->followReplan, 1);
}

} // namespace
