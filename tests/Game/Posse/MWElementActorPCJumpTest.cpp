// The jump onto a horse: the rise's step count in closed form against counting step by step,
// the arc's legs, and a whole jump from the ledge into the saddle.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementObject.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWParson.h"
#include "Elements/MWFrameHolder.h"
#include "support/Elements/ActorGridSupport.h"
#include "support/Elements/OrderTestSupport.h"
#include "support/Posse/CharacterLevelSupport.h"
#include "support/World/LevelBytesFile.h"

using namespace actortest;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The step count by counting: the smallest n whose rise s × 32.04 × (1 + … + n) reaches r, never
// past 50.
uint32_t CountedSteps(float rise, float step)
{
    uint32_t n = 0;
    double sum = 0.0;
    while (n < 50 && !(static_cast<double>(step) * 4.0 * 8.01 * sum >= rise)) {
        ++n;
        sum += n;
    }
    return n;
}

// The n that the velocity's vertical part shows for an offset of zero.
uint32_t StepsOf(const MWVector3D& v, float step)
{
    return static_cast<uint32_t>(std::lround(v.z / (8.01 * step * 2.0)));
}

TEST(PCJumpVelocity, ClosedFormCountsAsTheLoopDoes)
{
    const float rises[] = {0.001f, 1.0f, 16.02f, 32.04f, 32.05f, 96.12f, 96.13f, 100.0f,
                           500.0f, 1234.5f, 5000.0f, 40000.0f, 40858.0f, 1.0e6f};
    const float steps[] = {0.01f, 0.2f, 0.5f, 1.0f, 1.5f, 3.0f};
    for (float r : rises)
        for (float s : steps) {
            SCOPED_TRACE(testing::Message() << "r " << r << " s " << s);
            const MWVector3D v = MWElementActorPC::ComputeJumpVelocity({}, r, s);
            EXPECT_EQ(StepsOf(v, s), CountedSteps(r, s));
        }
}

TEST(PCJumpVelocity, OffsetIsSpreadOverTheSteps)
{
    // r = 32 at s = 1 takes one step: m = 2, f = 1/3.
    const MWVector3D v = MWElementActorPC::ComputeJumpVelocity({30, -60, 9}, 32.0f, 1.0f);
    EXPECT_FLOAT_EQ(v.x, 5.0f);
    EXPECT_FLOAT_EQ(v.y, -10.0f);
    EXPECT_FLOAT_EQ(v.z, 1.5f + 16.02f);
    // No rise: m = 0, the whole offset at half speed.
    const MWVector3D flat = MWElementActorPC::ComputeJumpVelocity({30, -60, 9}, -5.0f, 1.0f);
    EXPECT_FLOAT_EQ(flat.x, 15.0f);
    EXPECT_FLOAT_EQ(flat.z, 4.5f);
}

TEST(PCJumpVelocity, HostileInputGivesAFiniteAnswer)
{
    struct Case {
        const char* name;
        MWVector3D offset;
        float rise, step;
    };
    const Case cases[] = {
        {"NaN rise", {10, 10, 0}, kNaN, 1.0f},     {"infinite rise", {10, 10, 0}, kInf, 1.0f},
        {"NaN step", {10, 10, 0}, 50.0f, kNaN},    {"infinite step", {10, 10, 0}, 50.0f, kInf},
        {"no step", {10, 10, 0}, 50.0f, 0.0f},     {"negative step", {10, 10, 0}, 50.0f, -1.0f},
        {"NaN offset", {kNaN, 0, 0}, 50.0f, 1.0f}, {"tiny step", {10, 10, 0}, 1.0e30f, 1.0e-30f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MWVector3D v = MWElementActorPC::ComputeJumpVelocity(c.offset, c.rise, c.step);
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    }
    // A rise no step can reach stops at 50 steps.
    const MWVector3D capped = MWElementActorPC::ComputeJumpVelocity({}, 1.0e30f, 1.0f);
    EXPECT_EQ(StepsOf(capped, 1.0f), 50u);
}

TEST(PCJumpArc, LegsOfFourTicksEndOnTheTarget)
{
    struct Case {
        const char* name;
        MWVector3D from, to, velocity;
    };
    const Case cases[] = {
        {"up onto a saddle", {100, 300, 0}, {100, 230, 30}, {0, -5, 40}},
        {"down from a ledge", {100, 300, 40}, {160, 300, 30}, {3, 0, 10}},
        {"straight to the end", {0, 0, 0}, {10, 0, 0}, {5, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CursorList<MWElementActorPC::JumpLeg> legs;
        legs.AddTail({{1, 2, 3}, 9});
        MWElementActorPC::BuildJumpArc(legs, c.from, c.to, c.velocity);
        ASSERT_GE(legs.GetCount(), 1u);
        EXPECT_LE(legs.GetCount(), 50u);
        for (int32_t i = 0; i < static_cast<int32_t>(legs.GetCount()); ++i)
            EXPECT_EQ(legs.GetAt(i)->ticks, 4);
        const MWVector3D& last = legs.GetAt(static_cast<int32_t>(legs.GetCount() - 1))->point;
        EXPECT_EQ(last.x, c.to.x);
        EXPECT_EQ(last.z, c.to.z);
        // Each leg before the last moved by twice the horizontal velocity.
        if (legs.GetCount() > 1) {
            EXPECT_FLOAT_EQ(legs.GetAt(0)->point.x, c.from.x + 2 * c.velocity.x);
        }
    }
}

TEST(PCJumpArc, NeverMoreThanFiftyLegs)
{
    CursorList<MWElementActorPC::JumpLeg> legs;
    // Rising for ever: 50 legs, none of them the target.
    MWElementActorPC::BuildJumpArc(legs, {0, 0, 0}, {0, 0, -1.0e9f}, {1, 1, 1.0e6f});
    EXPECT_EQ(legs.GetCount(), 50u);
    // Below the floor and falling: no leg at all.
    MWElementActorPC::BuildJumpArc(legs, {0, 0, -5}, {0, 0, -100}, {1, 1, 0});
    EXPECT_EQ(legs.GetCount(), 0u);
    // Not a number: the arc ends on the target at once.
    MWElementActorPC::BuildJumpArc(legs, {0, 0, 0}, {7, 0, 0}, {kNaN, 0, kNaN});
    ASSERT_EQ(legs.GetCount(), 1u);
    EXPECT_EQ(legs.GetAt(0)->point.x, 7.0f);
}

} // namespace

namespace {

class PCJumpTest : public OrderFixture {
protected:
    // A member of the level writer's record, 40 below a saddled horse, jumps on it over an apex
    // of that height.
    void Jump(float apex, const std::vector<int32_t>& expectedPhases);
};

TEST_F(PCJumpTest, AJumpFromTheGroundLandsInTheSaddle)
{
    // A low apex flies one leg and lands when the legs run out; a high one rises over two legs
    // and falls over the last.
    const struct {
        float apex;
        std::vector<int32_t> phases;
    } cases[] = {{40, {0, 1, 3}}, {1000, {0, 1, 2, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.apex);
        Jump(c.apex, c.phases);
    }
}

void PCJumpTest::Jump(float apex, const std::vector<int32_t>& expectedPhases)
{
    PlacementGrid level;
    auto* horse = NewOrderedActor<MWElementActorHorse>();
    horse->grid = &level.grid;
    horse->sprite->SetPosition(VCGeoPoint2D(200, 200));
    horse->sprite->Update();
    horse->sprite->motionArea = level.ground;
    horse->sprite->direction = horse->sprite->targetDirection = 6;
    auto* saddle = new MWElementObject;
    engine->elementList.push_back(saddle);
    horse->saddleElement = saddle;
    // Parson as the level writer records him 40 below the horse, with every animation.
    ASSERT_TRUE(charactertest::WriteCharacterSprite());
    MWFrameHolder frames;
    const CharacterRecord record = charactertest::Character(200, 240);
    LevelBytesFile in(record.Write().bytes);
    ASSERT_TRUE(in.opened);
    auto* member = NewOrderedActor<MWParson>();
    ASSERT_EQ(member->LoadFromLevel(in.file), record.Size());
    spritetest::GiveActionRows(*member->sprite);
    member->grid = &level.grid;
    member->sprite->SetPosition(VCGeoPoint2D(200, 240));
    member->sprite->Update();
    member->sprite->motionArea = level.ground;

    MWSequenceElement* step = OwnedStep(MWStepCommand::kJumpOntoHorse, member);
    step->target = horse;
    step->point3D = MWVector3D(200, 230, apex);
    ASSERT_TRUE(member->AcceptSequence(step));
    ASSERT_NE(member->currentOrder, nullptr);
    EXPECT_EQ(member->currentOrder->kind, 119);

    std::string statuses;
    std::vector<int32_t> phases;
    for (int tick = 0; tick < 200; ++tick) {
        const int32_t status = member->ExecuteOrder(member->currentOrder);
        member->newOrder = 0;
        statuses += static_cast<char>('0' + status);
        if (tick == 0) {
            EXPECT_EQ(horse->reservedRider, member) << "reserved on the first tick";
        }
        if (phases.empty() || phases.back() != member->mountPhase)
            phases.push_back(member->mountPhase);
        if (status == 3 || status == 4) break;
    }
    SCOPED_TRACE(statuses);
    EXPECT_EQ(statuses.back(), '3');
    EXPECT_EQ(phases, expectedPhases);
    EXPECT_EQ(member->horse, horse);
    EXPECT_EQ(horse->rider, member);
    EXPECT_EQ(member->actionCode, 16);
    EXPECT_EQ(member->sprite->posture, 1);
    EXPECT_EQ(member->actorState, 0);
    EXPECT_EQ(member->sprite->groundPoint, horse->sprite->groundPoint);
    EXPECT_EQ(member->sprite->direction, 6);
    EXPECT_TRUE(member->mountPath.IsEmpty());
    EXPECT_GT(member->sprite->depth, saddle->sprite->depth);
    size_t horseSteps = 0;
    for (const auto& sequence : engine->sequenceManager.sequences) {
        if (sequence == nullptr) continue;
        for (uint32_t i = 0; i < sequence->GetElementCount(); ++i) {
            const MWSequenceElement* s = sequence->GetElementAt(static_cast<uint16_t>(i));
            if (s->command == 42 && s->actor == horse) ++horseSteps;
        }
    }
    EXPECT_EQ(horseSteps, 1u);
}

TEST_F(PCJumpTest, AHorseTakenMeanwhileEndsTheJumpAtOnce)
{
    auto* horse = NewOrderedActor<MWElementActorHorse>();
    auto* member = NewOrderedActor<MWParson>();
    auto* other = NewOrderedActor<MWParson>();
    horse->reservedRider = other;
    MWSequenceElement* step = RunningStep(*member, 0, 119);
    step->command = MWStepCommand::kJumpOntoHorse;
    step->target = horse;
    EXPECT_EQ(Run(*member, step->GetFirstOrder()), "3");
    EXPECT_EQ(member->horse, nullptr);
    EXPECT_EQ(horse->reservedRider, other);
}

} // namespace
