// Around an actor: noises (earliest delay, last strength, the silent edge, buildings, saturation),
// loud noises with Hollis's snake and explosive, bumps ahead, blows sweeping round the striker, a
// thrown stone's blows, and the far seek point.
#include <gtest/gtest.h>

#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "World/MWSectorBuilding.h"
#include "World/MWSeekPoint.h"
#include "support/AI/GoToLevelSupport.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"

#include <algorithm>
#include <memory>
#include <vector>

using namespace actortest;

namespace {

namespace Cmd = MWStepCommand;

// Fixture for tests that place actors by hand, trigger one effect and read the result from actor
// fields or from the sequences the manager has gathered. Tests note the sequence count before the
// trigger and pass it to StepsSince afterwards, so steps launched earlier never enter the
// comparison.
class NoiseTest : public ActorFixture {
protected:
    // T defaults to an NPC villain wrapped in UnfilteredNPC; pass a posse class to get that type
    // instead. The actor is not added to the posse list here, so even a Brannock made this way is
    // no listed member.
    template <class T = UnfilteredNPC<MWElementActorNPCVillain>>
    T* HumanAt(const VCGeoPoint2D& at)
    {
        // Update follows SetPosition so that the sprite has processed its new place before a test
        // measures distances from it.
        T* human = NewActor<T>();
        human->sprite->SetPosition(at);
        human->sprite->Update();
        return human;
    }
    // Unlike HumanAt, this also enters the actor in the engine's posse list, which is what the
    // tests about sparing or reaching members depend on.
    template <class T>
    T* MemberAt(const VCGeoPoint2D& at)
    {
        T* member = HumanAt<T>(at);
        engine->posseList.AddTail(member);
        return member;
    }
    // The steps of the sequences the manager took since `from`.
    std::vector<S*> StepsSince(size_t from)
    {
        // The steps are flattened in launch order, so a test can index them but not tell which
        // sequence each came from. The pointers are borrowed from the sequences and stay valid
        // only as long as those do.
        std::vector<S*> steps;
        for (size_t i = from; i < Manager().sequences.size(); ++i)
            for (const auto& step : Manager().sequences[i]->elements) steps.push_back(step.get());
        return steps;
    }
};

TEST_F(NoiseTest, TheEarliestNoiseSetsTheCountdownAndTheLastTheStrength)
{
    auto* npc = HumanAt({100, 100});
    // The expected delay is the base delay plus distance times the last argument, here 10 + 30 *
    // 1.0 = 40. The strength falls linearly from 300 at the source to 0 at the range: 300 * (1 -
    // 30/100) = 210.
    MakeNoise(MWVector3D(130, 100, 0), 100, 10, 1.0f); // d 30: delay 40, strength 210
    EXPECT_EQ(npc->noiseCountdown, 40);
    EXPECT_EQ(npc->noiseStrength, 210);
    // The last argument scales only the delay: 60 * 0.5 = 30, while the strength is 300 * 0.4 =
    // 120. The lower strength still replaces 210, so it is not a maximum.
    MakeNoise(MWVector3D(100, 160, 0), 100, 0, 0.5f); // d 60: delay 30, strength 120
    EXPECT_EQ(npc->noiseCountdown, 30);
    EXPECT_EQ(npc->noiseStrength, 120);
    // Height counts towards the distance, since only z differs here. The delay of 140 is later
    // than the pending 30 and is dropped, yet the strength 300 * (1 - 50/200) = 225 is taken.
    MakeNoise(MWVector3D(100, 100, 50), 200, 90, 1.0f); // d 50: delay 140, strength 225
    EXPECT_EQ(npc->noiseCountdown, 30);
    EXPECT_EQ(npc->noiseStrength, 225);
}

TEST_F(NoiseTest, WhoHearsANoise)
{
    MWSectorBuilding building;
    building.kindBits = MWSectorBuilding::kKind;
    // Exactly 50 from the noise, equal to its range: the edge itself is silent.
    auto* atRange = HumanAt({150, 100});
    auto* inside = HumanAt({110, 100});
    // Only 10 away, so being in a building's motion area is the one thing that keeps this actor
    // from hearing.
    inside->sprite->motionArea = &building;
    auto* inactive = HumanAt({110, 100});
    inactive->active = 0;
    auto* member = MemberAt<MWBrannock>({120, 100});
    MakeNoise(MWVector3D(100, 100, 0), 50, 0, 1.0f);
    EXPECT_EQ(atRange->noiseCountdown, 0);
    EXPECT_EQ(inside->noiseCountdown, 0);
    EXPECT_EQ(inactive->noiseStrength, 0);
    EXPECT_EQ(member->noiseCountdown, 20);
    // Far beyond 32 bits of squared distance nobody hears, and the conversion stays defined.
    auto* far = HumanAt({100, 100});
    MakeNoise(MWVector3D(1e20f, 100, 0), 65535, 0, 1.0f);
    EXPECT_EQ(far->noiseCountdown, 0);
}

TEST_F(NoiseTest, ALoudNoiseStepsTheHumansInRangeAndWakesTheSnake)
{
    MWSectorBuilding building;
    building.kindBits = MWSectorBuilding::kKind;
    auto* source = HumanAt({100, 100});
    auto* near = HumanAt({130, 140}); // 50 away
    auto* inside = HumanAt({110, 100});
    inside->sprite->motionArea = &building;
    HumanAt({300, 100});
    // A member 20 away would be in range, but its entered sector is a building, so no step is
    // expected for it even though its sprite's motion area was left alone.
    auto* registered = MemberAt<MWBrannock>({120, 100});
    registered->enteredSector = &building;
    // Hollis stands over 400 away, so the snake must be reached by its own distance from the noise
    // and not by that of its owner.
    auto* hollis = MemberAt<MWHollis>({400, 400});
    engine->hollis = hollis;
    auto* snake = new MWElementObject;
    engine->elementList.push_back(snake);
    snake->subtype = 7;
    snake->sprite->SetPosition(VCGeoPoint2D(100, 150));
    snake->sprite->Update();
    hollis->personalObject = snake;

    // Humans are stepped in the order they were created and the snake comes after them, which is
    // why the checks below can use fixed indices.
    const size_t before = Manager().sequences.size();
    source->AnnounceLoudNoise(source, 11, 22, 80);
    const std::vector<S*> steps = StepsSince(before);
    // The source itself (distance 0), the near human, the snake.
    ASSERT_EQ(steps.size(), 3u);
    const S& heard = *steps[1];
    EXPECT_EQ(heard.command, Cmd::kFallingOffHit);
    EXPECT_EQ(heard.actor, near);
    EXPECT_EQ(heard.target, source);
    EXPECT_EQ(heard.point, VCGeoPoint2D(100, 100));
    EXPECT_EQ(heard.valueA, 11);
    EXPECT_EQ(heard.valueB, 22);
    EXPECT_EQ(heard.valueC, 80);
    // The last value is the distance from the source: offsets of 30 and 40 give 50.
    EXPECT_EQ(heard.valueD, 50);
    EXPECT_EQ(steps[2]->actor, snake);
    EXPECT_EQ(steps[2]->command, 47);
    EXPECT_EQ(steps[2]->actionCode, 185);
    EXPECT_EQ(steps[2]->target, nullptr);
    // Out of range the snake sleeps on.
    snake->sprite->SetPosition(VCGeoPoint2D(100, 300));
    snake->sprite->Update();
    const size_t again = Manager().sequences.size();
    source->AnnounceLoudNoise(source, 11, 22, 80);
    EXPECT_EQ(StepsSince(again).size(), 2u);
}

TEST_F(NoiseTest, ALoudNoiseSetsOffHollissExplosiveOnlyWhileArmed)
{
    auto* source = HumanAt({100, 100});
    auto* hollis = MemberAt<MWHollis>({400, 400});
    engine->hollis = hollis;
    auto* explosive = new MWElementObject;
    engine->elementList.push_back(explosive);
    explosive->subtype = 5;
    explosive->sprite->SetPosition(VCGeoPoint2D(100, 150));
    explosive->sprite->Update();
    hollis->charge = explosive;

    // The explosive is 50 away and in range both times, so the armed flag alone decides whether it
    // gets a step.
    size_t before = Manager().sequences.size();
    source->AnnounceLoudNoise(source, 1, 2, 80);
    EXPECT_EQ(StepsSince(before).size(), 1u); // the source only
    explosive->armed = 1;
    before = Manager().sequences.size();
    source->AnnounceLoudNoise(source, 1, 2, 80);
    const std::vector<S*> steps = StepsSince(before);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1]->actor, explosive);
    EXPECT_EQ(steps[1]->command, 47);
    EXPECT_EQ(steps[1]->actionCode, 185);
}

TEST_F(NoiseTest, OlmedosStoneKnocksTheNPCsBesideItFromItsDirection)
{
    auto* hit = HumanAt({100, 100});
    auto* busy = HumanAt({105, 100});
    // This NPC is nearer to the stone than the one that is hit; its action code 44 is what spares
    // it.
    busy->actionCode = 44;
    HumanAt({130, 100});                             // beyond the box
    auto* member = MemberAt<MWBrannock>({102, 100}); // beside the stone, but no NPC
    auto* stone = new MWElementProjectile;
    engine->elementList.push_back(stone);
    stone->subtype = 15;
    stone->direction = 6;
    MWVector3D body;
    // The stone is placed relative to the body point, not the ground point, so it differs from the
    // target only by 10 along x.
    hit->GetBodyPoint(body);
    stone->sprite->worldPoint = MWVector3D(body.x + 10.0f, body.y, body.z);

    // Without Olmedo in the posse, or for another subtype, nothing happens.
    size_t before = Manager().sequences.size();
    MWElementActor::HitNPCsAround(*stone);
    EXPECT_EQ(StepsSince(before).size(), 0u);
    engine->olmedo = MemberAt<MWOlmedo>({400, 400});
    stone->subtype = 8;
    MWElementActor::HitNPCsAround(*stone);
    EXPECT_EQ(StepsSince(before).size(), 0u);

    stone->subtype = 15;
    MWElementActor::HitNPCsAround(*stone);
    const std::vector<S*> steps = StepsSince(before);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0]->command, Cmd::kHit);
    EXPECT_EQ(steps[0]->actor, hit);
    EXPECT_EQ(steps[0]->target, nullptr);
    EXPECT_EQ(steps[0]->valueA, 30);
    EXPECT_EQ(steps[0]->valueB, 20);
    // The blow carries the stone's own direction, 6, and not one worked out from the positions.
    EXPECT_EQ(steps[0]->valueC, 6);
    ASSERT_EQ(hit->receivedEvents.size(), 1u);
    EXPECT_EQ(hit->receivedEvents[0].code, 17);
    EXPECT_EQ(hit->receivedEvents[0].element, nullptr);
    EXPECT_TRUE(busy->receivedEvents.empty());
    (void)member;
}

TEST_F(NoiseTest, BlowsSweepRoundTheStrikerFromItsFacing)
{
    auto* striker = HumanAt<MWBrannock>({100, 100});
    striker->sprite->direction = 4; // facing +x
    // The rows' order matters: the loop below matches row i to the i-th sequence, so the spared
    // row has to stay last.
    struct Case {
        VCGeoPoint2D at;
        int32_t wait; // -1: spared
    };
    // Directions: +x is 4 (r 0), -x is 12 (r 8), just anticlockwise of +x is 5 (r 15).
    const Case cases[] = {
        {{120, 100}, 9}, {{80, 100}, 13}, {{120, 110}, 16}, {{130, 100}, -1}, // out of range (30)
    };
    std::vector<MWElementActor*> others;
    for (const Case& c : cases) others.push_back(HumanAt(c.at));
    // Olmedo and the actor upstairs are both only 10 away; one is spared as a posse member, the
    // other for being on a different layer.
    auto* olmedo = MemberAt<MWOlmedo>({110, 100});
    auto* upstairs = HumanAt({100, 110});
    upstairs->sprite->layer = 1;
    const size_t before = Manager().sequences.size();
    striker->StrikeAround(30, 7, 8);
    // One sequence per victim, each a wait followed by the blow, so the delays run independently
    // of one another.
    ASSERT_EQ(Manager().sequences.size() - before, 3u);
    for (size_t i = 0; i < 3; ++i) {
        const MWSequence& sequence = *Manager().sequences[before + i];
        ASSERT_EQ(sequence.GetElementCount(), 2u);
        const S& wait = *sequence.GetElementAt(0);
        const S& blow = *sequence.GetElementAt(1);
        EXPECT_EQ(wait.command, Cmd::kEngineWait);
        EXPECT_EQ(wait.actor, nullptr);
        EXPECT_EQ(wait.count, cases[i].wait) << i;
        EXPECT_EQ(blow.command, Cmd::kHit);
        EXPECT_EQ(blow.actor, others[i]);
        EXPECT_EQ(blow.target, striker);
        EXPECT_EQ(blow.valueA, 7);
        EXPECT_EQ(blow.valueB, 8);
        EXPECT_NE(blow.actor, olmedo);
    }
    EXPECT_EQ(striker->lastVoiceLine, 10);
    EXPECT_EQ(striker->voiceLineCount, 1u);
}

TEST_F(NoiseTest, OnlyHumansJustAheadAreBumped)
{
    auto* mover = HumanAt({100, 100});
    // The heading comes from the last move, from (95, 100) to (100, 100), so ahead means +x here.
    mover->sprite->previousGroundPoint = VCGeoPoint2D(95, 100);
    auto* ahead = HumanAt({110, 100});
    HumanAt({90, 100});  // behind
    HumanAt({116, 100}); // too far
    // Nearest of all and straight ahead, so only the argument to BumpActorsAhead keeps it out.
    auto* excluded = HumanAt({105, 100});
    const size_t before = Manager().sequences.size();
    mover->BumpActorsAhead(excluded);
    const std::vector<S*> steps = StepsSince(before);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0]->command, Cmd::kHit);
    EXPECT_EQ(steps[0]->actor, ahead);
    EXPECT_EQ(steps[0]->target, mover);
    EXPECT_EQ(steps[0]->valueA, 3);
    EXPECT_EQ(steps[0]->valueB, 20);
    // Direction 4 is +x, the way the mover is going.
    EXPECT_EQ(steps[0]->valueC, 4);
    // Standing still bumps nobody.
    mover->sprite->previousGroundPoint = mover->sprite->groundPoint;
    mover->BumpActorsAhead(nullptr);
    EXPECT_EQ(StepsSince(before).size(), 1u);
}

// Adds a small level of three areas in which one door joins yard and street while island has none,
// so distance and reachability can be tested apart.
class SeekPointTest : public NoiseTest {
protected:
    void SetUp() override
    {
        NoiseTest::SetUp();
        level = std::make_unique<GoToLevel>();
        yard = level->Area("yard");
        street = level->Area("street");
        island = level->Area("island");
        level->Door("d0", yard, {100, 100}, street, {120, 100});
        // Called last, once the areas and the door are in place.
        level->Finish();
    }
    void TearDown() override
    {
        // The global vector outlives the test and holds raw pointers, so this fixture's points are
        // removed from it before their owners are destroyed with the fixture. Other entries are
        // left alone.
        auto& global = MWSeekPoint::GlobalVector();
        for (auto& point : points)
            global.erase(std::remove(global.begin(), global.end(), point.get()), global.end());
        level.reset();
        NoiseTest::TearDown();
    }
    MWSeekPoint* Point(float x, float y, MWSector* area)
    {
        MWLocation where;
        where.x = x;
        where.y = y;
        where.area = area;
        // The fixture owns the point and the global vector only borrows it. Growing the points
        // vector moves the owners, not the points, so returned pointers stay valid.
        points.push_back(std::make_unique<MWSeekPoint>(where, 0));
        MWSeekPoint::GlobalVector().push_back(points.back().get());
        return points.back().get();
    }

    std::unique_ptr<GoToLevel> level;
    MWSectorMotionArea* yard = nullptr;
    MWSectorMotionArea* street = nullptr;
    MWSectorMotionArea* island = nullptr;
    std::vector<std::unique_ptr<MWSeekPoint>> points;
};

TEST_F(SeekPointTest, TheFarthestReachablePointInRange)
{
    auto* actor = HumanAt({50, 50});
    actor->grid = level->grid.get();
    actor->sprite->motionArea = yard;
    // No points exist yet, so even the widened search ends in null.
    EXPECT_EQ(actor->FindFarthestSeekPoint({50, 50}, 100), nullptr);
    Point(55, 50, yard); // within 10: never
    MWSeekPoint* near = Point(100, 50, yard);
    MWSeekPoint* throughDoor = Point(50, 130, street);
    Point(50, 140, island); // farther, but no door leads there
    Point(200, 50, yard);   // beyond the range
    // The door point is 80 away and beats the near one at 50. The island point at 90 would win on
    // distance alone.
    EXPECT_EQ(actor->FindFarthestSeekPoint({50, 50}, 100), throughDoor);
    EXPECT_EQ(actor->FindFarthestSeekPoint({50, 50}, 60), near);
    // Nothing within 20: the search goes on to 10000.
    EXPECT_EQ(actor->FindFarthestSeekPoint({50, 50}, 20)->location.x, 200.0f);
}

} // namespace
