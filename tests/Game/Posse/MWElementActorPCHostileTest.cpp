// The player character against awkward input: a jump that takes off on its take-off frame while
// the walk towards the horse goes on, and save records whose floats are not numbers or lie far
// outside the gauge.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementObject.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWParson.h"
#include "support/Elements/ActorGridSupport.h"
#include "support/Elements/OrderTestSupport.h"

using namespace actortest;

namespace {

// A NaN is unequal even to itself, so the checks after loading use isfinite instead of comparing
// values.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class PCTakeOffTest : public OrderFixture {};

TEST_F(PCTakeOffTest, TheFlightStartsOnTheTakeOffFrameNotWhenTheWalkEnds)
{
    PlacementGrid level;
    auto* horse = NewOrderedActor<MWElementActorHorse>();
    horse->grid = &level.grid;
    horse->sprite->SetPosition(VCGeoPoint2D(200, 200));
    horse->sprite->Update();
    // Horse and member are given the same grid and motion area, so that the walk and the landing
    // take place on one ground.
    horse->sprite->motionArea = level.ground;
    horse->sprite->direction = horse->sprite->targetDirection = 6;
    auto* saddle = new MWElementObject;
    engine->elementList.push_back(saddle);
    horse->saddleElement = saddle;
    // Far enough away that the walk would take many ticks of four-pixel steps.
    auto* member = NewOrderedActor<MWParson>();
    member->grid = &level.grid;
    member->sprite->SetPosition(VCGeoPoint2D(200, 400));
    member->sprite->Update();
    member->sprite->motionArea = level.ground;

    MWSequenceElement* step = OwnedStep(MWStepCommand::kJumpOntoHorse, member);
    step->target = horse;
    step->point3D = MWVector3D(200, 230, 1000);
    ASSERT_TRUE(member->AcceptSequence(step));
    ASSERT_NE(member->currentOrder, nullptr);
    ASSERT_EQ(member->currentOrder->kind, 119);
    // Copied before the first tick, because the order is fetched anew from currentOrder on each
    // tick and its point need not stay the same once the flight begins.
    const VCGeoPoint2D walkEnd = member->currentOrder->point;

    // The first tick starts the jump animation, the next runs it, and the third reaches its
    // take-off frame: the flight begins there, wherever the walk has got to.
    std::string statuses;
    // The loop stops on the tick that changes mountPhase, so the last digit recorded is that of
    // the take-off itself. The bound of 20 ends the test if the take-off never comes.
    for (int tick = 0; tick < 20 && member->mountPhase == 0; ++tick) {
        statuses += static_cast<char>('0' + member->ExecuteOrder(member->currentOrder));
        // ExecuteOrder is called directly here, so the test clears the flag itself; the following
        // ticks then continue the order instead of starting it.
        member->newOrder = 0;
        if (tick == 0) {
            EXPECT_EQ(member->sprite->posture, 0) << "still walking";
            EXPECT_EQ(member->actorState, 1);
        }
    }
    EXPECT_EQ(statuses, "120");
    EXPECT_EQ(member->mountPhase, 1);
    EXPECT_FALSE(member->mountPath.IsEmpty());
    EXPECT_EQ(member->sprite->posture, 8);
    EXPECT_EQ(member->actorState, 1);
    // Three ticks of four pixels cover at most 12 of the 200 pixels between member and horse, so
    // well over 100 are still left when the flight starts.
    EXPECT_GT(std::fabs(member->sprite->groundPoint.y - walkEnd.y), 100.0f)
        << "the walk had not ended";
    // Taking off does not yet make the member a rider; the horse is set only on landing.
    EXPECT_EQ(member->horse, nullptr);

    // The flight then lands in the saddle.
    std::string rest;
    for (int tick = 0; tick < 200; ++tick) {
        const int32_t status = member->ExecuteOrder(member->currentOrder);
        rest += static_cast<char>('0' + status);
        // Both 3 and 4 stop the loop, but only 3 passes the check below. The collected digits go
        // into the trace to show where a failed flight stopped.
        if (status == 3 || status == 4) break;
    }
    SCOPED_TRACE(rest);
    EXPECT_EQ(rest.back(), '3');
    EXPECT_EQ(member->horse, horse);
    EXPECT_EQ(member->sprite->groundPoint, horse->sprite->groundPoint);
}

class PCHostileSaveTest : public ActorFixture {
protected:
    MWBrannock* Fresh()
    {
        auto* pc = NewActor<MWBrannock>();
        // The saved and the loading member get the same id, so the damaged field is what sets them
        // apart.
        pc->id = 500;
        return pc;
    }
    std::vector<uint8_t> SaveOf(MWElementActorPC& pc)
    {
        // Serialize serves both directions, so the record is written and read by the same code at
        // the same version.
        return Save([&](VCFile& f) { return pc.Serialize(f); }, seqtest::kCurrentVersion);
    }
    bool LoadInto(MWElementActorPC& pc, const std::vector<uint8_t>& bytes)
    {
        return Load(
            bytes, [&](VCFile& f) { return pc.Serialize(f); }, seqtest::kCurrentVersion);
    }
};

TEST_F(PCHostileSaveTest, FloatsThatAreNotNumbersFailAndTheGaugeIsClamped)
{
    const struct {
        const char* name;
        // The damage is done to the live object before saving. The record is thus well formed and
        // only its value is bad, which leaves the refusal to the loading side.
        void (*damage)(MWElementActorPC&);
        bool loads;
        // Checked only for rows that load. Finite values are clamped to 0..1200: -1e30 gives 0,
        // 1e30 gives 1200, and 650.5 is kept.
        float gauge;
    } cases[] = {
        {"gauge NaN", [](MWElementActorPC& pc) { pc.gauge = kNaN; }, false, 0},
        {"gauge infinite", [](MWElementActorPC& pc) { pc.gauge = kInf; }, false, 0},
        {"gauge -1e30", [](MWElementActorPC& pc) { pc.gauge = -1.0e30f; }, true, 0},
        {"gauge 1e30", [](MWElementActorPC& pc) { pc.gauge = 1.0e30f; }, true, 1200},
        {"gauge in range", [](MWElementActorPC& pc) { pc.gauge = 650.5f; }, true, 650.5f},
        {"aim anchor NaN", [](MWElementActorPC& pc) { pc.aimAnchor.y = kNaN; }, false, 0},
        {"planned target infinite", [](MWElementActorPC& pc) { pc.plannedTargetPoint.x = -kInf; },
         false, 0},
        {"preview point NaN", [](MWElementActorPC& pc) { pc.previewPoint.x = kNaN; }, false, 0},
        {"jump leg x NaN",
         [](MWElementActorPC& pc) {
             pc.mountPath.AddTail(MWElementActorPC::JumpLeg{MWVector3D(1, 2, 3), 4});
             // The first leg is sound and only the second is bad, so the load fails with one leg
             // already read; the path must still be empty afterwards.
             pc.mountPath.AddTail(MWElementActorPC::JumpLeg{MWVector3D(kNaN, 2, 3), 4});
         },
         false, 0},
        {"jump leg z NaN",
         [](MWElementActorPC& pc) {
             pc.mountPath.AddTail(MWElementActorPC::JumpLeg{MWVector3D(1, 2, kNaN), 4});
         },
         false, 0},
        {"jump leg y infinite",
         [](MWElementActorPC& pc) {
             pc.mountPath.AddTail(MWElementActorPC::JumpLeg{MWVector3D(1, kInf, 3), 4});
         },
         false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MWBrannock* saved = Fresh();
        c.damage(*saved);
        const std::vector<uint8_t> bytes = SaveOf(*saved);
        MWBrannock* loaded = Fresh();
        const bool ok = LoadInto(*loaded, bytes);
        EXPECT_EQ(ok, c.loads);
        if (!ok) {
            // Nothing that is not a number is taken over, and no half-read path stays behind.
            EXPECT_TRUE(std::isfinite(loaded->gauge));
            EXPECT_TRUE(std::isfinite(loaded->aimAnchor.x) && std::isfinite(loaded->aimAnchor.y));
            EXPECT_TRUE(std::isfinite(loaded->plannedTargetPoint.x));
            EXPECT_TRUE(std::isfinite(loaded->previewPoint.x));
            EXPECT_TRUE(loaded->mountPath.IsEmpty());
            continue;
        }
        EXPECT_EQ(loaded->gauge, c.gauge);
        // The shown value drops the fraction: 650.5 is shown as 650.
        EXPECT_EQ(loaded->GetGaugeValue(), static_cast<int>(c.gauge));
    }
}

TEST_F(PCHostileSaveTest, TheGaugeShownStaysInsideItsRange)
{
    const struct {
        float gauge;
        int shown;
    } cases[] = {{kNaN, 0},     {-kInf, 0},      {-1.0e30f, 0},   {-0.5f, 0},  {0.0f, 0},
                 {999.9f, 999}, {1200.0f, 1200}, {1.0e30f, 1200}, {kInf, 1200}};
    MWBrannock* pc = Fresh();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gauge);
        pc->gauge = c.gauge;
        EXPECT_EQ(pc->GetGaugeValue(), c.shown);
    }
}

} // namespace
