// Hollis's orders on a sprite with every animation: the walk that lays the trail (dots only on
// the ticks he moves, hidden on water, the end after 150 and the turn), the charge put down
// standing and lying and taken back, tying up, lighting, the throw and supplies.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Posse/MWHollis.h"
#include "Posse/MWPowderMark.h"
#include "support/Elements/OrderTestSupport.h"

using namespace actortest;

namespace {

using S = MWSequenceElement;

// This number serves both as the kind of the walk order and as the index of its first row in the
// sprite.
constexpr uint32_t kLayingWalk = 64;

// Hollis lays into the engine's own powder marks, so the tests count his dots there. Most tests
// build a step, start it and run its first order; the walking tests set his laying state by hand
// and run a bare walk order.
class HollisOrdersTest : public OrderFixture {
protected:
    void SetUp() override
    {
        OrderFixture::SetUp();
        hollis = NewOrderedActor<MWHollis>();
        // All abilities are on, so none of the orders can fail for want of one.
        hollis->abilityAvailable.fill(1);
        hollis->powderTrails = &marks();
    }
    void TearDown() override
    {
        // The marks belong to the engine and may still point to a test's charge, so dots and
        // charge are dropped before the base fixture is torn down.
        marks().Clear();
        marks().charge = nullptr;
        OrderFixture::TearDown();
    }
    MWPowderMark& marks() { return engine->powderMarks; }
    MWElementObject* Object(float x, float y)
    {
        auto* object = new MWElementObject;
        object->active = 1;
        object->sprite->SetPosition(VCGeoPoint2D(x, y));
        object->sprite->Update();
        // No test deletes the object; it stays in the engine's element list, where counts of that
        // list include it.
        engine->elementList.push_back(object);
        return object;
    }
    // Commands that need a place take it from the step's point, which the caller fills in before
    // the step is started.
    S* StepOn(int32_t command, MWElement* target = nullptr)
    {
        S* step = OwnedStep(command, hollis, 5);
        step->target = target;
        return step;
    }
    // Starts the step's order and runs it to its end.
    std::string Carry(S* step, int ticks = 12)
    {
        // The step must be current and started before its first order is fetched. In the returned
        // string a last '3' means the order finished, and "3" alone means it ended on its first
        // tick, which is how a refused order shows.
        hollis->currentStep = step;
        hollis->StartAction(step, MWElementActor::kStepCommand);
        MWOrder* order = step->GetFirstOrder();
        EXPECT_NE(order, nullptr);
        return order != nullptr ? Run(*hollis, order, ticks) : std::string();
    }
    // The laying walk's rows step only on their first frame: a tick out of three moves him.
    void GiveHaltingWalk()
    {
        MWSprite& sprite = *hollis->sprite;
        // There is one row for each of the sixteen directions. Frames 1 and 2 stand still and the
        // loop returns to frame 0, so the pattern is move, stay, stay.
        for (uint16_t d = 0; d < 16; ++d) {
            const auto row = sprite.rows[sprite.firstRows[kLayingWalk] + d];
            row->frames[1].step = 0;
            row->frames[2].step = 0;
            row->loopFrame = 0;
        }
    }
    // A walk order far to the right that leaves his facing alone, held by a running step.
    MWOrder* WalkOrder()
    {
        MWOrder* order = StepOrder(*hollis, kLayingWalk, 175);
        // The target is too far to reach in these tests, so the walk ends when the powder runs out
        // and not by arrival.
        order->point = VCGeoPoint2D(3000, 100);
        order->flagC = 0;
        return order;
    }
    uint32_t VisibleDots()
    {
        uint32_t visible = 0;
        // GetDotCount includes hidden dots, so visible ones have to be counted by IsLive.
        for (uint32_t i = 0; i < marks().GetDotCount(); ++i)
            visible += marks().GetDotAt(i)->IsLive() ? 1 : 0;
        return visible;
    }
    MWHollis* hollis = nullptr;
};

TEST_F(HollisOrdersTest, LayingTakesADotOnlyOnTicksHeMovesAndEndsAfter150)
{
    GiveHaltingWalk();
    hollis->layingPowder = 1;
    hollis->powderLeft = MWHollis::kTrailDots;
    MWOrder* order = WalkOrder();
    // The flag marks the first tick of an order and is cleared after it; left set, each tick would
    // begin the order anew.
    hollis->newOrder = 1;
    int moved = 0;
    int32_t status = 0;
    int ticks = 0;
    // The limit of 1000 keeps a walk that never finishes from hanging the test.
    for (; ticks < 1000 && status != 3; ++ticks) {
        const VCGeoPoint2D before = hollis->sprite->groundPoint;
        const uint32_t dots = marks().GetDotCount();
        status = hollis->ExecuteOrder(order);
        hollis->newOrder = 0;
        const bool stepped = hollis->sprite->groundPoint != before;
        moved += stepped ? 1 : 0;
        // The count must rise by one on a tick that moved him and stay put on the others, and
        // powderLeft must fall in step: after ten moves there are ten dots and 140 left.
        ASSERT_EQ(marks().GetDotCount(), dots + (stepped ? 1u : 0u)) << "tick " << ticks;
        ASSERT_EQ(hollis->powderLeft, MWHollis::kTrailDots - moved);
    }
    EXPECT_EQ(status, 3);
    EXPECT_EQ(moved, 150);
    // One move in three ticks puts the 150th move near tick 450, well past 300. Laying on standing
    // ticks would end the walk much sooner.
    EXPECT_GT(ticks, 300) << "two ticks out of three lay nothing";
    EXPECT_EQ(marks().GetDotCount(), 150u);
    EXPECT_EQ(VisibleDots(), 150u);
    // Flipping the bit worth 8 turns him half of the sixteen directions: 4 becomes 12.
    EXPECT_EQ(hollis->layingPowder, 0);
    // He walked backwards along direction 4 and now faces the other way.
    EXPECT_EQ(hollis->sprite->direction, 4 ^ 8);

    // Not laying, the move is the base's and lays nothing.
    const uint32_t dots = marks().GetDotCount();
    // The walk's end cleared layingPowder, so this direct call takes the plain path.
    hollis->AnimateMove(WalkOrder(), nullptr, 3);
    EXPECT_EQ(marks().GetDotCount(), dots);
}

TEST_F(HollisOrdersTest, OnWaterHisDotsAreHiddenAndTheDotSitsAtHisHand)
{
    hollis->layingPowder = 1;
    // Three dots are enough to bring the walk to its end within the 20 ticks allowed below.
    hollis->powderLeft = 3;
    hollis->sprite->projectionValue = 5;
    MWOrder* order = WalkOrder();
    EXPECT_EQ(Run(*hollis, order, 20).back(), '3');
    // Hidden dots are still added and still use up powder, which is why the count reaches three
    // with none visible.
    ASSERT_EQ(marks().GetDotCount(), 3u);
    EXPECT_EQ(VisibleDots(), 0u) << "water swallows the powder";
    // The last dot lies at his hand (within the laying's random spread).
    const VCGeoPoint2D hand = hollis->GetAttachPoint();
    const MWPowderDot& last = *marks().GetDotAt(2);
    EXPECT_NEAR(last.worldPosition.x, hand.x, 3.0f);
    // The sprite's height is added to the hand's y before it is compared with the dot's world y.
    EXPECT_NEAR(last.worldPosition.y, hand.y + hollis->sprite->worldPoint.z, 3.0f);
}

TEST_F(HollisOrdersTest, TheChargeIsPutDownByPostureAndStartsTheTrail)
{
    struct Case {
        const char* what;
        int32_t posture;
        int32_t kind;
        uint16_t facing;
    };
    // Standing, he turns round to 12, ready to walk backwards with the trail; lying, he keeps
    // direction 4.
    for (const Case& c : {Case{"standing", 0, 63, 4 ^ 8}, Case{"lying", 2, 255, 4}}) {
        SCOPED_TRACE(c.what);
        // The marks are shared by both cases, so without this the second would find the first
        // one's eleven dots too.
        marks().Clear();
        MWElementObject* charge = Object(300, 300);
        // A carried charge is inactive. It starts away from the step's point, so the checks below
        // show that the order both moves it and brings it back.
        charge->active = 0;
        hollis->charge = charge;
        hollis->holdsCharge = 1;
        hollis->layingPowder = 0;
        hollis->SetPostureAndState(c.posture, 0);
        // Both directions are set so that no turn is pending when the order begins.
        hollis->sprite->direction = hollis->sprite->targetDirection = 4;
        marks().charge = charge;
        S* step = StepOn(103);
        step->point = VCGeoPoint2D(110, 100);
        hollis->currentStep = step;
        hollis->StartAction(step, MWElementActor::kStepCommand);
        MWOrder* order = step->GetFirstOrder();
        ASSERT_NE(order, nullptr);
        order->kind = c.kind; // a lying Hollis puts it down with kind 255
        EXPECT_EQ(Run(*hollis, order).back(), '3');
        EXPECT_EQ(charge->active, 1);
        EXPECT_EQ(charge->sprite->groundPoint, VCGeoPoint2D(110, 100));
        EXPECT_EQ(hollis->holdsCharge, 0);
        EXPECT_EQ(hollis->layingPowder, 1);
        // The supply is still the full 150 although eleven dots already lie there: the starting
        // dots are not taken from it.
        EXPECT_EQ(hollis->powderLeft, 150);
        EXPECT_EQ(hollis->sprite->posture, c.posture);
        EXPECT_EQ(hollis->sprite->direction, c.facing);
        // Ten hidden start dots and a visible one on the charge.
        ASSERT_EQ(marks().GetDotCount(), 11u);
        EXPECT_EQ(VisibleDots(), 1u);
        EXPECT_TRUE(marks().HasLiveTrail());
    }
}

TEST_F(HollisOrdersTest, TakingTheChargeBackUnlinksItFromTheTrail)
{
    // At x 120 the charge is within his reach; the later attempt puts it at 200, which is not.
    MWElementObject* charge = Object(120, 100);
    hollis->charge = charge;
    marks().charge = charge;
    EXPECT_EQ(Carry(StepOn(104)).back(), '3');
    EXPECT_EQ(charge->active, 0);
    EXPECT_EQ(hollis->holdsCharge, 1);
    EXPECT_EQ(marks().charge, nullptr) << "a running fire no longer reaches it";
    // Out of reach he does not even start.
    charge->active = 1;
    // The first part left him holding the charge, so the state is set back to a charge lying on
    // the ground and linked to the trail.
    hollis->holdsCharge = 0;
    charge->sprite->SetPosition(VCGeoPoint2D(200, 100));
    charge->sprite->Update();
    marks().charge = charge;
    EXPECT_EQ(Carry(StepOn(104)), "3");
    // A refused order must leave the link alone, or the fire would no longer reach a charge that
    // is still in place.
    EXPECT_EQ(marks().charge, charge);
}

TEST_F(HollisOrdersTest, TyingUpWantsTheManLyingAndLeavesHimTied)
{
    auto* man = NewOrderedActor<MWElementActorNPCVillain>();
    man->sprite->SetPosition(VCGeoPoint2D(120, 100));
    man->sprite->Update();
    // He stays stunned for both attempts, so posture is the one thing that changes between them: 0
    // is refused and 2 is accepted.
    man->stunned = 1;
    man->SetPostureAndState(0, 0);
    EXPECT_EQ(Carry(StepOn(102, man)), "3") << "standing: he cannot be tied";
    EXPECT_NE(man->actorState, 6);
    man->SetPostureAndState(2, 0);
    EXPECT_EQ(Carry(StepOn(102, man)).back(), '3');
    // State 6 is what tying leaves behind; the refused attempt above must not have set it.
    EXPECT_EQ(man->actorState, 6);
    EXPECT_EQ(man->actionCode, 139);
    EXPECT_EQ(man->sprite->posture, 2);
}

TEST_F(HollisOrdersTest, LightingNeedsADotNearTheClickAndLightsIt)
{
    S* step = StepOn(105);
    step->point = VCGeoPoint2D(400, 400);
    EXPECT_EQ(Carry(step), "3") << "no dot within 10";
    EXPECT_EQ(marks().burning, 0);
    // The dots lie 5 apart from x 400 to 420, the first exactly on the click. Links are built
    // after the last one is added, so that all five can be joined.
    for (int i = 0; i < 5; ++i)
        marks().AddDot(MWVector3D(400.0f + 5.0f * static_cast<float>(i), 400, 0), nullptr, 0, true);
    marks().BuildNeighbourLinks();
    step = StepOn(105);
    step->point = VCGeoPoint2D(400, 400);
    EXPECT_EQ(Carry(step).back(), '3');
    EXPECT_EQ(marks().burning, 1);
    // The fire starts as a single front, whatever the number of dots in the chain.
    EXPECT_EQ(marks().fronts.GetCount(), 1u);
}

TEST_F(HollisOrdersTest, TheThrowSpendsAStickAndSuppliesSaturate)
{
    hollis->throwTemplate = Object(0, 0);
    hollis->throwCount = 2;
    // The count is taken after the template has joined the list, so the one extra element later is
    // the thrown stick.
    const size_t elements = engine->elementList.size();
    S* step = StepOn(99);
    step->point = VCGeoPoint2D(200, 100);
    step->point3D = MWVector3D(200, 100, 0);
    EXPECT_EQ(Carry(step).back(), '3');
    EXPECT_EQ(hollis->throwCount, 1);
    ASSERT_EQ(engine->elementList.size(), elements + 1);
    EXPECT_NE(dynamic_cast<MWElementProjectile*>(engine->elementList.back()), nullptr);
    // Without the level's dynamite nothing flies and the stock stays.
    hollis->throwTemplate = nullptr;
    hollis->ThrowAt(MWVector3D(200, 100, 0));
    EXPECT_EQ(hollis->throwCount, 1);

    struct Case {
        int16_t had;
        uint16_t amount;
        int16_t expected;
    };
    // 1 + 4 gives 5, while 32000 + 5000 would be 37000 and stops at 32767, the most an int16_t
    // holds. 0xFFFF must count as 65535 and not as -1, which would lower the stock.
    for (const Case& c : {Case{1, 4, 5}, Case{32000, 5000, 32767}, Case{0, 0xFFFF, 32767}}) {
        SCOPED_TRACE(c.had);
        MWElementObject* supply = Object(110, 100);
        supply->quantity = c.amount;
        hollis->throwCount = c.had;
        EXPECT_EQ(Carry(StepOn(106, supply)).back(), '3');
        EXPECT_EQ(hollis->throwCount, c.expected);
        // The supply is used up even when the stock is full, so what does not fit is lost: 4233 in
        // the second case.
        EXPECT_EQ(supply->active, 0);
    }
}

TEST_F(HollisOrdersTest, LeavingTheMountedGunPutsItBackAndFreesHim)
{
    MWElementObject* gun = Object(140, 100);
    // While he works the gun its object is inactive, and his gun pointer is what leads back to it.
    gun->active = 0;
    hollis->gun = gun;
    hollis->stanceKind = 4;
    hollis->SetPostureAndState(13, 0);
    // The order finishes in one tick, so the gun, his stance and his posture must all be put right
    // within it.
    EXPECT_EQ(Run(*hollis, StepOrder(*hollis, 90, 50)), "3");
    EXPECT_EQ(gun->active, 1);
    EXPECT_EQ(hollis->gun, nullptr);
    EXPECT_EQ(hollis->stanceKind, 0u);
    EXPECT_EQ(hollis->sprite->posture, 0);
    EXPECT_EQ(gun->sprite->layer, hollis->sprite->layer) << "set down where he stood";
    // Without a gun, or with a gun someone works, nothing happens.
    EXPECT_EQ(Run(*hollis, StepOrder(*hollis, 90, 50)), "3");
    EXPECT_EQ(gun->active, 1);
}

} // namespace
