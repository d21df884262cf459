// A projectile's life after the throw: dynamite's fuse (rolling or in water), lures that stay
// or sink, the thrown weapon's hit against health and around doors, the flying item's drift,
// fall and exit from the level.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "AI/MWArtificialIntelligence.h"
#include "AI/MWOrder.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementProjectile.h"
#include "Posse/MWBrannock.h"
#include "World/MWConnection.h"
#include "World/MWSectorBuilding.h"
#include "World/MWSectorLift.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"
#include "support/Elements/SpriteTestSupport.h"
#include "support/World/GridTestSupport.h"

using namespace actortest;

namespace {

using Villain = UnfilteredNPC<MWElementActorNPCVillain>;

// Builds projectiles with a hand-made path or motion and calls Update directly, one call per tick,
// with no engine loop in between. Effects on others are read from the step sequences the manager
// receives: a test notes the number of sequences before acting and looks through those added
// since. A false answer from Update means the projectile is finished.
class ProjectileLifeTest : public ActorFixture {
protected:
    void TearDown() override
    {
        // The chain is shared by all tests and holds pointers to projectiles, so it is emptied
        // before the base fixture is torn down. An entry left behind would reach into the next
        // test.
        MWArtificialIntelligence::gProjectileChain.RemoveAll();
        ActorFixture::TearDown();
    }
    // A projectile of the world at (x, y, z) whose every animation plays three one-tick frames.
    MWElementProjectile* Projectile(uint32_t subtype, const MWVector3D& at)
    {
        auto* projectile = new MWElementProjectile;
        projectile->SetSubtype(subtype);
        spritetest::GiveActionRows(*projectile->sprite);
        projectile->sprite->worldPoint = at;
        // Only the world point was written, so the flag names that form as the valid one before
        // Update brings the sprite in line with it.
        projectile->sprite->validFlags = MWPositionInterface::kWorldValid;
        projectile->sprite->Update();
        engine->elementList.push_back(projectile);
        return projectile;
    }
    // A straight path of `points` more steps of `ticks` each, `step` apart.
    static void GivePath(MWElementProjectile& projectile, int points, uint16_t ticks,
                         const MWVector3D& step)
    {
        // Continues from the last path point if there is one and otherwise from the sprite's
        // place, so calls can be chained. From x = 100, one point and then two more with a step of
        // 1 give 101, 102 and 103.
        MWVector3D at = projectile.flightPath.empty() ? projectile.sprite->worldPoint
                                                      : projectile.flightPath.back().point;
        for (int i = 0; i < points; ++i) {
            at = at.Plus(step);
            projectile.flightPath.push_back(MWFlightPathPoint(at, ticks));
        }
    }
    Villain* VillainAt(const VCGeoPoint2D& at)
    {
        auto* npc = NewActor<Villain>();
        npc->sprite->SetPosition(at);
        npc->sprite->Update();
        return npc;
    }
    // The steps of the sequences the manager took since `from`.
    std::vector<S*> StepsSince(size_t from)
    {
        // The pointers returned are borrowed from the sequences, which keep owning the steps. Use
        // them before the manager drops any sequence.
        std::vector<S*> steps;
        for (size_t i = from; i < Manager().sequences.size(); ++i)
            for (const auto& step : Manager().sequences[i]->elements) steps.push_back(step.get());
        return steps;
    }
};

// ---------------------------------------------------------------------------------------------
// Dynamite

TEST_F(ProjectileLifeTest, DynamiteBlowsUpAfterAHundredTicksEvenWhileRolling)
{
    auto* victim = VillainAt({150, 100});
    auto* dynamite = Projectile(6, MWVector3D(100, 100, 0));
    dynamite->fuse = 100;
    // Forty points of 4 ticks make 160 ticks of rolling, well past the fuse of 100, so it is the
    // fuse that sets off the blast and not the end of the path.
    GivePath(*dynamite, 40, 4, MWVector3D(0.5f, 0, 0));
    const size_t before = Manager().sequences.size();
    // Ninety-nine updates leave the fuse at its last tick. The hundredth, made below, must bring
    // it to 0 and start the blast animation, which catches a count that is off by one in either
    // direction.
    for (int tick = 1; tick < 100; ++tick) ASSERT_TRUE(dynamite->Update()) << tick;
    EXPECT_NE(dynamite->animationId, 122u);
    EXPECT_TRUE(dynamite->Update());
    EXPECT_EQ(dynamite->fuse, 0);
    EXPECT_EQ(dynamite->animationId, 122u);
    // Still rolling: the path has not run out.
    EXPECT_FALSE(dynamite->flightPath.empty());
    // The blast reaches others through step sequences, so it is enough that one of the new steps
    // is the blast's command addressed to the victim. Steps for other actors don't matter here.
    bool blown = false;
    for (S* step : StepsSince(before))
        blown |= step->command == MWStepCommand::kFallingOffHit && step->actor == victim;
    EXPECT_TRUE(blown);
    // The blast plays out and the engine retires it.
    int ticks = 0;
    while (dynamite->Update() && ticks < 20) ++ticks;
    // The limit of 20 turns a blast that never ends into a failed check instead of an endless
    // loop.
    EXPECT_LT(ticks, 20);
}

// In water the end of the path puts the dynamite out long before its fuse would. The victim stands
// 7 from where the path ends, much nearer than the one the blast reaches in the test above, so the
// lack of a step for it can't be put down to distance.
TEST_F(ProjectileLifeTest, DynamiteInWaterSplashesWhenThePathRunsOut)
{
    auto* victim = VillainAt({110, 100});
    auto* dynamite = Projectile(6, MWVector3D(100, 100, 0));
    dynamite->fuse = 100;
    dynamite->splash = 1;
    // A point reached in no time is rolled through.
    GivePath(*dynamite, 1, 0, MWVector3D(1, 0, 0));
    // These points start from the zero-tick one at x = 101, so the path ends at 103.
    GivePath(*dynamite, 2, 4, MWVector3D(1, 0, 0));
    const size_t before = Manager().sequences.size();
    int ticks = 0;
    while (dynamite->fuse != 0 && ticks < 100) {
        EXPECT_TRUE(dynamite->Update());
        ++ticks;
    }
    // The zero-tick point costs nothing and the other two cost 4 ticks each, which makes 8. One
    // more update finds the path empty and ends the flight.
    EXPECT_EQ(ticks, 9);
    EXPECT_EQ(dynamite->animationId, 140u);
    EXPECT_FLOAT_EQ(dynamite->sprite->worldPoint.x, 103.0f);
    for (S* step : StepsSince(before)) EXPECT_NE(step->actor, victim) << "no blast in water";
}

TEST_F(ProjectileLifeTest, RisingAndFallingDynamiteShowsItsWay)
{
    auto* dynamite = Projectile(6, MWVector3D(100, 100, 0));
    dynamite->fuse = 100;
    GivePath(*dynamite, 1, 2, MWVector3D(2, 0, 4));
    GivePath(*dynamite, 1, 2, MWVector3D(2, 0, -4));
    // One tick into a two-tick climb of 4 puts it halfway, at z = 2. The animation follows the
    // sign of the height change on the current stretch.
    dynamite->Update();
    EXPECT_EQ(dynamite->animationId, 120u);
    EXPECT_FLOAT_EQ(dynamite->sprite->worldPoint.z, 2.0f);
    dynamite->Update();
    dynamite->Update();
    // The second update completed the climb and the third is the first on the way down, so the
    // picture has changed by now.
    EXPECT_EQ(dynamite->animationId, 121u);
}

// ---------------------------------------------------------------------------------------------
// Lures

TEST_F(ProjectileLifeTest, LuresStayOnLandAndVanishInWater)
{
    struct Case {
        uint32_t subtype;
        uint8_t splash;
        bool chained;
        uint32_t animation;
    };
    // Only subtype 4 on land joins the chain. The animation column is compared for subtype 13
    // alone, whose landing must turn the starting 124 into 126.
    const Case cases[] = {{4, 0, true, 124}, {4, 1, false, 124}, {13, 0, false, 126},
                          {13, 1, false, 126}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "subtype " << c.subtype << " splash " << +c.splash);
        // Emptied for each case, so that a lure from an earlier round is not left in the chain.
        MWArtificialIntelligence::gProjectileChain.RemoveAll();
        auto* lure = Projectile(c.subtype, MWVector3D(100, 100, 20));
        lure->SetAnimationId(124);
        lure->fuse = MWElementProjectile::kFlying;
        lure->splash = c.splash;
        // Three points of 4 ticks give at most 12 ticks of flight and one more to notice the end,
        // which is the limit of 13 checked below.
        GivePath(*lure, 3, 4, MWVector3D(4, 0, -5));
        int ticks = 0;
        bool answer = true;
        while (lure->fuse != 0 && ticks < 50) {
            // Overwritten each tick, so after the loop it holds the answer of the very update in
            // which the fuse reached 0.
            answer = lure->Update();
            ++ticks;
        }
        // Fewer than two points left and slowing below the limit, or the path ran out.
        EXPECT_LE(ticks, 13);
        EXPECT_EQ(answer, c.splash == 0) << "a lure in water goes in the tick it lands";
        // One further update must repeat the answer: a lure on land keeps living after it has
        // landed, and one in water stays finished.
        EXPECT_EQ(lure->Update(), c.splash == 0);
        EXPECT_EQ(MWArtificialIntelligence::gProjectileChain.IndexOf(lure, true) >= 0, c.chained);
        if (c.subtype == 13) {
            EXPECT_EQ(lure->animationId, c.animation);
        }
        if (c.chained) {
            // Landing on land also starts the chained lure's counter. One that isn't chained is
            // not checked for it.
            EXPECT_EQ(lure->spareCounter, 3000);
        }
    }
}

// The first stretch covers 8 in 4 ticks, a speed of 2 a tick, and the second covers 1 in 4, a
// speed of 0.25. Landing early needs both conditions, a nearly empty path and a low speed, and
// they first meet on the fifth tick.
TEST_F(ProjectileLifeTest, ACardStopsWhenItSlowsDownNearTheEnd)
{
    auto* card = Projectile(4, MWVector3D(100, 100, 0));
    card->fuse = MWElementProjectile::kFlying;
    GivePath(*card, 1, 4, MWVector3D(8, 0, 0));
    GivePath(*card, 1, 4, MWVector3D(1, 0, 0));
    // Uses up the fast stretch exactly. A single point is left by then, so a rule that looked only
    // at the number of points would already have landed the card.
    for (int i = 0; i < 4; ++i) card->Update();
    EXPECT_NE(card->fuse, 0) << "fast while a point is left";
    // The first slow tick ends the flight although three more ticks of path remain.
    card->Update();
    EXPECT_EQ(card->fuse, 0);
    EXPECT_GE(MWArtificialIntelligence::gProjectileChain.IndexOf(card, true), 0);
}

// ---------------------------------------------------------------------------------------------
// Flasks, lumina doses and stones

TEST_F(ProjectileLifeTest, FlasksBurstAndSplash)
{
    for (uint32_t subtype : {9u, 14u}) {
        for (uint8_t splash : {0, 1}) {
            SCOPED_TRACE(testing::Message() << subtype << " splash " << +splash);
            auto* flask = Projectile(subtype, MWVector3D(100, 100, 10));
            flask->fuse = MWElementProjectile::kFlying;
            flask->splash = splash;
            GivePath(*flask, 2, 4, MWVector3D(2, 0, -5));
            // Two points of 4 ticks and one update that finds the path empty. The ninth still
            // answers true, because the burst or splash has yet to play.
            for (int i = 0; i < 9; ++i) EXPECT_TRUE(flask->Update());
            EXPECT_EQ(flask->fuse, 0);
            EXPECT_EQ(flask->animationId, splash != 0 ? 140u : 122u);
            // In water both flasks end as subtype 9, so 14 is converted on splashing, while on
            // land each keeps its own subtype.
            EXPECT_EQ(flask->subtype, splash != 0 ? 9u : subtype);
            int ticks = 0;
            while (flask->Update() && ticks < 20) ++ticks;
            EXPECT_LT(ticks, 20);
        }
    }
}

// The second path point takes no time and doesn't move, so the flight is really the 4-tick drop to
// the floor. Six updates are enough to bring the stone to rest in both cases.
TEST_F(ProjectileLifeTest, AStoneLiesOnLandAndSinksInWater)
{
    for (uint8_t splash : {0, 1}) {
        SCOPED_TRACE(+splash);
        auto* stone = Projectile(15, MWVector3D(100, 100, 10));
        stone->fuse = MWElementProjectile::kFlying;
        stone->splash = splash;
        stone->sprite->layer = 0;
        GivePath(*stone, 1, 4, MWVector3D(4, 0, -10));
        GivePath(*stone, 1, 0, MWVector3D(0, 0, 0));
        for (int i = 0; i < 6; ++i) EXPECT_TRUE(stone->Update());
        EXPECT_EQ(stone->fuse, 0);
        EXPECT_EQ(stone->animationId == 140u, splash != 0);
        int ticks = 0;
        while (stone->Update() && ticks < 20) ++ticks;
        // On land Update keeps answering true and the loop ends only through its counter, at 20.
        // In water the splash plays out and Update answers false before that.
        EXPECT_EQ(ticks < 20, splash != 0) << "only a sunk stone is retired";
    }
}

// ---------------------------------------------------------------------------------------------
// The thrown weapon

class ThrownWeaponTest : public ProjectileLifeTest {
protected:
    // Adds the player character that the engine expects to find. The base setup runs first,
    // because creating an actor relies on what it prepares.
    void SetUp() override
    {
        ProjectileLifeTest::SetUp();
        brannock = NewActor<MWBrannock>();
        engine->brannock = brannock;
    }
    MWElementProjectile* Knife(MWElement* at, uint16_t strength)
    {
        // Starts 40 to the left of the targets, which stand at (100, 100), and is given a motion
        // of 10 along x. The fuse of 5 is longer than the flight, so a fuse of 0 after two updates
        // comes from the hit and not from counting down.
        auto* knife = Projectile(8, MWVector3D(60, 100, 0));
        knife->target = at;
        knife->hitValue = strength;
        knife->fuse = 5;
        knife->sprite->worldMotionVector = MWVector3D(10, 0, 0);
        return knife;
    }
    // Flies until the hit; the step that tells the target.
    S* Throw(MWElementProjectile& knife)
    {
        // Taken before the first update so that only steps caused by this throw are searched, not
        // those of an earlier round of the same test.
        const size_t before = Manager().sequences.size();
        knife.Update();
        EXPECT_EQ(knife.fuse, 4);
        knife.Update();
        EXPECT_EQ(knife.fuse, 0);
        // Returns the first hit step found whoever its actor is, and callers that care compare the
        // actor themselves. Null means that no one was told of a hit.
        for (S* step : StepsSince(before))
            if (step->command == MWStepCommand::kHitWithoutBlow49) return step;
        return nullptr;
    }
    MWBrannock* brannock = nullptr;
};

TEST_F(ThrownWeaponTest, StrengthAgainstHealthDecidesWhetherItSticks)
{
    // The two healths lie on either side of the limit for a strength of 150: at 150 the knife
    // sticks, at 151 it does not. Equality therefore counts as enough strength.
    for (int16_t health : {150, 151}) {
        SCOPED_TRACE(health);
        auto* npc = VillainAt({100, 100});
        npc->health = health;
        // Any value other than 0 will do, as it only has to show that the hit resets the state in
        // both cases.
        npc->moveState = 7;
        auto* knife = Knife(npc, 150);
        S* told = Throw(*knife);
        ASSERT_NE(told, nullptr);
        EXPECT_EQ(told->actor, npc);
        EXPECT_EQ(npc->moveState, 0);
        if (health == 150) {
            EXPECT_EQ(npc->attachedProjectile, knife);
        } else {
            EXPECT_EQ(npc->attachedProjectile, nullptr);
            EXPECT_EQ(knife->animationId, 123u);
            // A knife that doesn't stick ends up at the target's own ground point, x = 100, and
            // not where it was when the hit was counted.
            EXPECT_FLOAT_EQ(knife->sprite->groundPoint.x, 100.0f);
            EXPECT_EQ(knife->active, 1);
        }
    }
}

// A knife stuck in a soldier who then falls from a ledge is put back lying where he lies.
TEST_F(ThrownWeaponTest, AKnifeStuckInAFallenSoldierLiesWhereHeFalls)
{
    auto* npc = VillainAt({100, 100});
    npc->health = 150;
    auto* knife = Knife(npc, 150);
    // Thrown as a member throws it, in its flying animation.
    knife->SetThrownAnimation(false);
    ASSERT_NE(Throw(*knife), nullptr);
    ASSERT_EQ(npc->attachedProjectile, knife);
    // Makes sure the lying animation 123 is not already set, so that finding it after the fall
    // proves the release changed it.
    ASSERT_NE(knife->animationId, 123u);
    MWOrder fall;
    fall.kind = 226;
    npc->newOrder = 1;
    // The order is executed directly, without being queued. It must detach the knife, keep it
    // active and lay it down at the soldier's ground point, all within this one call.
    npc->ExecuteOrder(&fall);
    EXPECT_EQ(npc->attachedProjectile, nullptr);
    EXPECT_EQ(knife->active, 1);
    EXPECT_EQ(knife->animationId, 123u);
    EXPECT_FLOAT_EQ(knife->sprite->groundPoint.x, 100.0f);
}

// A target caught in a door would drop the weapon in the middle of the passage, so the
// connection's kind and the side in transit decide where it goes. Health 200 against strength 150
// means the knife never sticks by force. That is why the lift case stands out: the target ends up
// holding it, since it falls at neither point.
TEST_F(ThrownWeaponTest, AWeaponDroppedAtADoorFallsOnTheSideItReaches)
{
    MWSectorBuilding building;
    MWSectorMotionArea outside;
    MWSectorMotionArea beyond;
    MWSectorLift lift;
    lift.liftType = 2;
    struct Case {
        const char* label;
        uint32_t kind;
        uint8_t side;
        MWSector* sideB;
        // 0 at point A, 1 at point B, 2 kept by the building, 3 taken by the target.
        int where;
    };
    const Case cases[] = {
        {"building door, outside", MWConnection::kKindBuilding, 0, &building, 0},
        {"building door, inside", MWConnection::kKindBuilding, 1, &building, 2},
        {"hostile-only door, inside", MWConnection::kKindBuildingNoCivilians, 1, &building, 2},
        {"gate, first side", MWConnection::kKindGate, 0, &beyond, 0},
        {"gate, second side", MWConnection::kKindGate, 1, &beyond, 1},
        {"lift gate, second side", MWConnection::kKindLiftGate4, 1, &lift, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The building is shared by all cases, so a knife kept in an earlier round would otherwise
        // pass for this one's.
        building.thrownItem = nullptr;
        MWConnection door;
        door.kind = c.kind;
        door.sideA = &outside;
        door.sideB = static_cast<MWSectorMotionArea*>(c.sideB);
        // Neither point shares a coordinate with the target at (100, 100), and the layers differ
        // too, so the landing place shows which side was chosen.
        door.pointA = VCGeoPoint2D(90, 120);
        door.pointB = VCGeoPoint2D(110, 80);
        door.layerA = 0;
        door.layerB = 1;
        auto* npc = VillainAt({100, 100});
        npc->health = 200;
        npc->sprite->transitConnection = &door;
        npc->sprite->transitSide = c.side;
        auto* knife = Knife(npc, 150);
        ASSERT_NE(Throw(*knife), nullptr);
        switch (c.where) {
        case 0:
        case 1: {
            const VCGeoPoint2D& point = c.where == 0 ? door.pointA : door.pointB;
            EXPECT_FLOAT_EQ(knife->sprite->groundPoint.x, point.x);
            EXPECT_FLOAT_EQ(knife->sprite->groundPoint.y, point.y);
            EXPECT_EQ(knife->sprite->layer, c.where == 0 ? 0 : 1);
            EXPECT_EQ(knife->sprite->motionArea, c.where == 0 ? &outside : c.sideB);
            EXPECT_EQ(knife->active, 1);
            break;
        }
        case 2:
            // Inside a building there is no ground to lie on. The building takes the knife as its
            // thrown item and the knife itself becomes inactive.
            EXPECT_EQ(building.thrownItem, knife);
            EXPECT_EQ(knife->active, 0);
            break;
        default: EXPECT_EQ(npc->attachedProjectile, knife);
        }
        // The door lives only for this round while the soldier stays in the world, so the pointer
        // is cleared before the door is destroyed.
        npc->sprite->transitConnection = nullptr;
    }
}

// With no target there is no one to tell, so Throw returns null. The knife doesn't come to lie on
// the ground either, it just becomes inactive.
TEST_F(ThrownWeaponTest, AWeaponWithoutAHumanTargetGoesOut)
{
    auto* knife = Knife(nullptr, 150);
    EXPECT_EQ(Throw(*knife), nullptr);
    EXPECT_EQ(knife->active, 0);
}

// ---------------------------------------------------------------------------------------------
// The flying item

class FlyingItemTest : public ProjectileLifeTest {
protected:
    void SetUp() override
    {
        ProjectileLifeTest::SetUp();
        // Integer division gives 15 by 10 cells. At 64 units a cell the level is 960 wide, not
        // 1000, which is where the limit in the exit test comes from.
        ASSERT_TRUE(grid.SetSize(1000 / 64, 700 / 64));
        ASSERT_TRUE(grid.SetLayerCount(1));
        wall = ReadObstacle(BlockRecord(400, 100, 420, 600, 300));
        ASSERT_TRUE(grid.RegisterSightObstacle(wall, 0, true));
        ASSERT_TRUE(grid.CompactTables());
    }
    MWElementProjectile* Item(const MWVector3D& at, const VCGeoVector2D& heading)
    {
        auto* item = Projectile(10, at);
        // Both the projectile and its sprite hold a grid pointer, and both are set so that they
        // consult the same level and the same wall.
        item->grid = &grid;
        item->sprite->grid = &grid;
        item->SetAnimationId(128);
        item->cruiseHeight = 180;
        item->levelVector = heading;
        return item;
    }
    MWFastFindGrid grid;
    MWSightObstacle* wall = nullptr;
};

TEST_F(FlyingItemTest, ItClimbsToItsHeightAndDriftsWithAWobble)
{
    auto* item = Projectile(10, MWVector3D(100, 300, 100));
    item->grid = &grid;
    item->cruiseHeight = 180;
    item->levelVector = VCGeoVector2D(-2, 1);
    // Below two thirds of the cruise height it only climbs.
    item->sprite->worldPoint.z = 100;
    EXPECT_TRUE(item->Update());
    // The climb slows as the item nears its height: (180 - 100 + 1) * 8 / 180 = 3.6, so z becomes
    // 103.6. Two thirds of 180 is 120, and at 100 the item is still below that, so x doesn't
    // change.
    EXPECT_NEAR(item->sprite->worldPoint.z, 100 + 81 * 8 / 180.0f, 1e-4);
    EXPECT_FLOAT_EQ(item->sprite->worldPoint.x, 100.0f);
    item->sprite->worldPoint.z = 179;
    // An offset left over from the previous tick. It has to be taken back before the new one is
    // applied, or the wobble would add up and carry the item off its heading.
    item->wobble = VCGeoVector2D(0, 1);
    EXPECT_TRUE(item->Update());
    // heading.x < heading.y: the wobble follows the new y (300 + 1 - 1).
    const float wobble = 3.0f * std::sin(300.0f / 8.0f);
    EXPECT_FLOAT_EQ(item->sprite->worldPoint.x, 98.0f);
    // The sine of 37.5 is about -0.198, so the new wobble is about -0.593 and y ends near 299.407.
    // The offset is stored as well, for the next tick to take back.
    EXPECT_NEAR(item->sprite->worldPoint.y, 300.0f + wobble, 1e-4);
    EXPECT_NEAR(item->wobble.y, wobble, 1e-5);
}

TEST_F(FlyingItemTest, AHitBringsItDownAndItLandsAsABurstFlask)
{
    // Ten short of the wall at x = 400 with a step of 20, so an unchecked move would end at 410,
    // inside it.
    auto* item = Item(MWVector3D(390, 300, 170), VCGeoVector2D(20, 0));
    const size_t before = Manager().sequences.size();
    item->Update();
    // The hit doesn't bring the item down at once. It hands the manager a step addressed to the
    // item itself, and the item stays on the near side of the wall.
    bool falls = false;
    for (S* step : StepsSince(before))
        falls |= step->command == MWStepCommand::kHitWithoutBlow && step->actor == item;
    EXPECT_TRUE(falls);
    EXPECT_LT(item->sprite->worldPoint.x, 400.0f);
    // The fall that the step starts: down by 8 a tick to the floor.
    item->SetAnimationId(129);
    // The falling state is set by hand, since this test never runs the manager's sequences. The
    // height goes 20, 12, 4, and the last step stops at the destination's 0 instead of going on to
    // -4.
    item->sprite->destinationWorldPoint = MWVector3D(390, 300, 0);
    item->sprite->worldPoint.z = 20;
    EXPECT_TRUE(item->Update());
    EXPECT_FLOAT_EQ(item->sprite->worldPoint.z, 12.0f);
    EXPECT_TRUE(item->Update());
    EXPECT_FLOAT_EQ(item->sprite->worldPoint.z, 4.0f);
    EXPECT_EQ(item->subtype, 10u);
    EXPECT_TRUE(item->Update());
    EXPECT_FLOAT_EQ(item->sprite->worldPoint.z, 0.0f);
    // Landing turns subtype 10 into 9 with an empty fuse and the burst animation, all in the tick
    // that reaches the floor.
    EXPECT_EQ(item->subtype, 9u);
    EXPECT_EQ(item->fuse, 0);
    EXPECT_EQ(item->animationId, 122u);
}

TEST_F(FlyingItemTest, ItGoesOnceItHasLeftTheLevel)
{
    // Three steps of 20 take it from 900 to the level's edge at 960. It starts well past the wall,
    // so nothing stops it on the way.
    auto* item = Item(MWVector3D(900, 300, 170), VCGeoVector2D(20, 0));
    int ticks = 0;
    while (item->Update() && ticks < 100) ++ticks;
    EXPECT_LT(ticks, 100);
    // Shows that the item ended because it left the level, and not earlier for some other reason.
    EXPECT_GE(item->sprite->worldPoint.x, 959.0f);
}

} // namespace

namespace {

// Drawing without a draw manager still does the bookkeeping: a stone in flight keeps the floor
// below it for its resting point, once however often the same frame is drawn (a paused game
// still draws), the position comes back from the shadow's floor, and the outline request lasts
// one draw.
TEST_F(FlyingItemTest, DrawingAStoneInFlightKeepsTheFloorBelowIt)
{
    auto* stone = Projectile(15, MWVector3D(200, 300, 40));
    // The floor height under the stone comes from the grid, so it has to be set before the first
    // draw.
    stone->grid = &grid;
    stone->fuse = MWElementProjectile::kFlying;
    stone->flightPath.push_back(MWFlightPathPoint(MWVector3D(210, 300, 30), 4));
    stone->highlight = 1;
    const VCGeoBoundingBox2D view(0, 0, 640, 480);
    // There is no picture to return, so the answer is null, but the floor point is recorded and
    // the outline request cleared all the same.
    EXPECT_EQ(stone->Draw(0, 1.0f, view, 0, 0), nullptr);
    stone->Draw(0, 1.0f, view, 0, 0);
    stone->Draw(0, 1.0f, view, 0, 0);
    ASSERT_EQ(stone->floorPoints.size(), 1u);
    EXPECT_FLOAT_EQ(stone->floorPoints[0].point.x, 200.0f);
    EXPECT_FLOAT_EQ(stone->floorPoints[0].point.z, 0.0f);
    // Drawing moves the sprite down to the floor for the shadow. If the height weren't put back,
    // the flight would continue from z = 0 after the first frame.
    EXPECT_FLOAT_EQ(stone->sprite->worldPoint.z, 40.0f);
    EXPECT_EQ(stone->highlight, 0);
    // Landed, it casts no shadow and keeps no more floor points.
    stone->fuse = 0;
    stone->Draw(0, 1.0f, view, 0, 0);
    EXPECT_EQ(stone->floorPoints.size(), 1u);
}

} // namespace
