// The object's own life tick by tick: the watch's seconds, its ring through the level clock and
// the covering noise it feeds; the snake's victims, its bite, its rest and its death; the end of
// an explosive's blast; and the villains that see an object.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWAIEvent.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorNPCCivilian.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementObject.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWHollis.h"
#include "Sound/MWSoundSourceClock.h"
#include "support/Elements/ActorGridSupport.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"
#include "support/Elements/SpriteTestSupport.h"

using namespace actortest;

namespace {

using Villain = UnfilteredNPC<MWElementActorNPCVillain>;
using Civilian = UnfilteredNPC<MWElementActorNPCCivilian>;

constexpr uint32_t kSubtypeWatch = 2;
constexpr uint32_t kSubtypeExplosive = 5;
constexpr uint32_t kSubtypeSnake = 7;
constexpr uint32_t kCoveringNoiseType = 13;
constexpr uint32_t kNoNoiseType = 21;

class ObjectUpdateTest : public ActorFixture {
protected:
    void TearDown() override
    {
        ClearCoveringNoise();
        ActorFixture::TearDown();
    }
    // An active object of the world at the point, with every animation playable (three frames
    // of one tick each, loop frame 1).
    MWElementObject* Object(uint32_t subtype, float x = 300, float y = 300)
    {
        auto* object = new MWElementObject;
        object->SetSubtype(subtype);
        object->active = 1;
        spritetest::GiveActionRows(*object->sprite);
        object->sprite->SetPosition(VCGeoPoint2D(x, y));
        object->sprite->Update();
        engine->elementList.push_back(object);
        return object;
    }
    template <class T>
    T* HumanAt(float x, float y)
    {
        T* human = NewActor<T>();
        human->sprite->SetPosition(VCGeoPoint2D(x, y));
        human->sprite->Update();
        // Walking: a human standing idle is not bitten.
        human->actionCode = 3;
        return human;
    }
    template <class T>
    T* MemberAt(float x, float y)
    {
        T* member = HumanAt<T>(x, y);
        engine->posseList.AddTail(member);
        return member;
    }
    // The numbers shown over the element, in order.
    std::vector<uint16_t> NumbersOver(const MWElement* element) const
    {
        std::vector<uint16_t> numbers;
        for (const MWTitBit::Icon& added : engine->titBits.icons)
            if (added.kind == 3 && added.element == element) numbers.push_back(added.subtype);
        return numbers;
    }
    // The single steps of command 59 queued since the start, by victim.
    std::vector<MWElement*> Bitten() const
    {
        std::vector<MWElement*> bitten;
        for (const auto& sequence : engine->sequenceManager.sequences)
            for (const auto& step : sequence->elements)
                if (step->command == MWStepCommand::kDeathOnTheSpot) bitten.push_back(step->actor);
        return bitten;
    }

    MWSoundSourceClock clock;
};

TEST_F(ObjectUpdateTest, AWatchOf51TicksShowsTwoThenOneAndRingsAsItReachesZero)
{
    MWElementObject* watch = Object(kSubtypeWatch);
    watch->watchCountdown = 51;
    std::vector<uint16_t> shownAt;
    uint32_t ringTick = 0;
    for (uint32_t tick = 1; tick <= 51; ++tick) {
        const uint16_t before = watch->watchCountdown;
        const size_t shown = NumbersOver(watch).size();
        ASSERT_TRUE(watch->Update());
        if (NumbersOver(watch).size() != shown) shownAt.push_back(before);
        EXPECT_EQ(watch->watchCountdown, before - 1);
        if (clock.IsPlaying() && ringTick == 0) ringTick = tick;
    }
    EXPECT_EQ(NumbersOver(watch), (std::vector<uint16_t>{2, 1}));
    EXPECT_EQ(shownAt, (std::vector<uint16_t>{50, 25}));
    // Above the watch, on its layer.
    const MWTitBit::Icon& first = engine->titBits.icons.front();
    EXPECT_EQ(first.point.x, 0.0f);
    EXPECT_EQ(first.point.y, -10.0f);
    EXPECT_EQ(first.point.z, 2.0f);
    // The tick in which 1 became 0, at the watch.
    EXPECT_EQ(ringTick, 51u);
    EXPECT_EQ(clock.points, std::vector<VCGeoPoint2D>{watch->sprite->groundPoint});
    EXPECT_TRUE(watch->IsWatchRinging());
    // A stopped watch starts nothing more.
    clock.Tick();
    watch->Update();
    EXPECT_EQ(clock.frameCount, 1) << "not restarted";
    EXPECT_EQ(NumbersOver(watch).size(), 2u);
}

TEST_F(ObjectUpdateTest, ARingingWatchFeedsTheCoveringNoiseUntilTheClockStops)
{
    MWElementObject* watch = Object(kSubtypeWatch, 300, 300);
    watch->sprite->worldPoint.z = 7.8f;
    clock.Start(VCGeoPoint2D(300, 300));
    ASSERT_TRUE(watch->Update());
    EXPECT_EQ(watch->coveringNoise, 1);
    EXPECT_EQ(gCoveringNoise.type, kCoveringNoiseType);
    EXPECT_EQ(gCoveringNoise.place.GetPoint(), VCGeoPoint2D(300, 300));
    EXPECT_EQ(gCoveringNoise.height, 7);
    EXPECT_EQ(gCoveringNoise.range, 250);
    // Ringing on changes nothing; the clock's end ends the noise.
    gCoveringNoise.range = 1;
    watch->Update();
    EXPECT_EQ(gCoveringNoise.range, 1);
    clock.Stop();
    watch->Update();
    EXPECT_EQ(watch->coveringNoise, 0);
    EXPECT_EQ(gCoveringNoise.type, kNoNoiseType);
    // An inactive watch forgets its noise; only an active watch rings.
    watch->coveringNoise = 1;
    watch->active = 0;
    clock.ticking = 1;
    watch->Update();
    EXPECT_EQ(watch->coveringNoise, 0);
    EXPECT_FALSE(watch->IsWatchRinging());
    watch->active = 1;
    EXPECT_TRUE(watch->IsWatchRinging());
    EXPECT_FALSE(Object(kSubtypeSnake)->IsWatchRinging());
}

TEST_F(ObjectUpdateTest, TheNoiseComesFromWhereBrannockWouldStandWhenHeCould)
{
    PlacementGrid placement;
    auto* brannock = MemberAt<MWBrannock>(600, 500);
    engine->brannock = brannock;
    // His box reaches 10 right of him and 4 either side: centred 5 to the right.
    brannock->sprite->standingBox = VCGeoBoundingBox2D(0, -4, 10, 4);
    MWElementObject* watch = Object(kSubtypeWatch, 400, 200);
    watch->grid = &placement.grid;
    clock.Start(VCGeoPoint2D(400, 200));
    watch->Update();
    EXPECT_EQ(gCoveringNoise.place.GetPoint(), VCGeoPoint2D(405, 200));
    // Without Brannock in the level: the watch's own place.
    engine->brannock = nullptr;
    ClearCoveringNoise();
    watch->coveringNoise = 0;
    watch->Update();
    EXPECT_EQ(gCoveringNoise.place.GetPoint(), VCGeoPoint2D(400, 200));
    watch->grid = nullptr;
}

TEST_F(ObjectUpdateTest, TheSnakeSparesHollisTheDeadTheMountedTheIdleAndTheFar)
{
    struct Case {
        const char* name;
        float dx, dy;
        int32_t posture;
        int32_t action;
        bool bitten;
    };
    const Case cases[] = {
        {"near", 20, 10, 0, 3, true},
        {"dead", 5, 0, MWPositionInterface::kPostureDead, 3, false},
        {"mounted", 5, 0, MWPositionInterface::kPostureMounted, 3, false},
        {"idle", 5, 0, 0, 0, false},
        {"climbing", 5, 0, 0, 219, false},
        // 20 x 1.7434468 = 34.9 deep: beyond the reach of 30.
        {"29 across and 20 deep", 29, 20, 0, 3, false},
        // Within 30 on each axis, but 30.5 away.
        {"25 across and 10 deep", 25, 10, 0, 3, false},
        {"far across", 30, 0, 0, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MWElementObject* snake = Object(kSubtypeSnake);
        auto* npc = HumanAt<Villain>(300 + c.dx, 300 + c.dy);
        npc->sprite->posture = c.posture;
        npc->actionCode = c.action;
        snake->Update();
        EXPECT_EQ(snake->victim == npc, c.bitten);
        EXPECT_EQ(snake->animationId, c.bitten ? 125u : 7u);
        EXPECT_EQ(snake->biteCooldown, c.bitten ? 50 : 0);
        // Out of the way of the next case.
        npc->sprite->SetPosition(VCGeoPoint2D(900, 900));
        npc->sprite->Update();
        snake->active = 0;
    }
    // Hollis is never bitten, Brannock is.
    MWElementObject* snake = Object(kSubtypeSnake);
    MemberAt<MWHollis>(305, 300);
    auto* brannock = MemberAt<MWBrannock>(295, 300);
    snake->Update();
    EXPECT_EQ(snake->victim, brannock);
    // Facing him: west.
    EXPECT_EQ(snake->sprite->direction, 12);
    EXPECT_EQ(snake->sprite->targetDirection, 12);
}

TEST_F(ObjectUpdateTest, ABiteEndsInTheVictimsStepAndTheSnakeRestsFiftyTicks)
{
    MWElementObject* snake = Object(kSubtypeSnake);
    auto* npc = HumanAt<Villain>(310, 300);
    // The bite cancels the victim's steps from class 8 on.
    S* walk = RunningStep(*npc, 8, 3);
    snake->Update();
    ASSERT_EQ(snake->victim, npc);
    EXPECT_EQ(walk->state, S::kCancelled);
    // The bite plays out: three frames, then the death step and back to watching.
    for (int i = 0; i < 10 && snake->animationId == 125; ++i) snake->Update();
    EXPECT_EQ(snake->animationId, 7u);
    ASSERT_EQ(Bitten(), (std::vector<MWElement*>{npc}));
    const auto& sequence = engine->sequenceManager.sequences.back();
    EXPECT_EQ(sequence->elements.front()->actionCode, 185);
    // Back to watching: 50 ticks of rest, the 51st bites again.
    const uint16_t rest = snake->biteCooldown;
    for (uint16_t i = 0; i < rest; ++i) {
        snake->Update();
        EXPECT_EQ(snake->animationId, 7u);
    }
    EXPECT_EQ(snake->biteCooldown, 0);
    snake->Update();
    EXPECT_EQ(snake->animationId, 125u);
    EXPECT_EQ(snake->biteCooldown, 50);
}

TEST_F(ObjectUpdateTest, ADyingSnakeLiesDeadAtOnce)
{
    MWElementObject* snake = Object(kSubtypeSnake);
    snake->SetAnimationId(33);
    HumanAt<Villain>(305, 300);
    snake->Update();
    EXPECT_EQ(snake->sprite->posture, MWPositionInterface::kPostureDead);
    EXPECT_EQ(snake->victim, nullptr);
}

TEST_F(ObjectUpdateTest, ABlastPlaysOutAndLeavesTheExplosiveInactive)
{
    MWElementObject* explosive = Object(kSubtypeExplosive);
    explosive->SetAnimationId(122);
    int ticks = 0;
    while (explosive->active != 0 && ticks < 10) {
        EXPECT_TRUE(explosive->Update());
        ++ticks;
    }
    EXPECT_EQ(explosive->active, 0);
    EXPECT_EQ(explosive->animationId, 123u);
    EXPECT_GT(ticks, 1);
    // Its idle animation plays on without end.
    MWElementObject* idle = Object(kSubtypeExplosive);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(idle->Update());
    EXPECT_EQ(idle->active, 1);
    // The spare byte makes every update answer false.
    idle->spareByte = 1;
    EXPECT_FALSE(idle->Update());
    idle->active = 0;
    EXPECT_FALSE(idle->Update());
}

TEST_F(ObjectUpdateTest, OnlyVillainsWhoSeeTheObjectAreAlerted)
{
    MWElementObject* snake = Object(kSubtypeSnake, 300, 300);
    const auto looking = [](MWElementActorNPC* npc, const VCGeoVector2D& gaze) {
        npc->grid = nullptr;
        MWVisionSettings& v = npc->vision;
        v.lookState = 1;
        v.finalRange = 300;
        v.gaze = gaze;
        v.firstSide = gaze.Rotated(-0.5f);
        v.secondSide = gaze.Rotated(0.5f);
    };
    auto* seeing = HumanAt<Villain>(200, 300);
    looking(seeing, VCGeoVector2D(1, 0));
    auto* away = HumanAt<Villain>(200, 300);
    looking(away, VCGeoVector2D(-1, 0));
    auto* civilian = HumanAt<Civilian>(200, 300);
    looking(civilian, VCGeoVector2D(1, 0));
    snake->AlertVillainsWhoSee();
    ASSERT_EQ(seeing->handed.size(), 1u);
    EXPECT_EQ(seeing->handed[0].code, MWAIEvent::kObjectAlert);
    EXPECT_EQ(seeing->handed[0].sourceKind, MWAIEvent::kSourceNone);
    EXPECT_TRUE(away->handed.empty());
    EXPECT_TRUE(civilian->handed.empty());
}

} // namespace
