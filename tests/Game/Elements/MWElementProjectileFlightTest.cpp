// Planning a throw: the launch velocity, the simulated flight over a small level (ground, a wall,
// a walkable crate, a ramp, a bridge, water), the landing place, the flying item's track, the
// hearing ring and a stone's resting point.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "AI/MWArtificialIntelligence.h"
#include "Elements/MWElementProjectile.h"
#include "World/MWSectorMaterial.h"
#include "World/MWSectorMotionArea.h"
#include "support/World/GridTestSupport.h"

namespace {

constexpr uint16_t kCards = 4;
constexpr uint16_t kDynamite = 6;
constexpr uint16_t kFlask = 9;
constexpr uint16_t kStone = 15;
constexpr float kScreenFactor = 0.57357645f;

TEST(ThrowVelocity, StepsFromTheApex)
{
    const MWVector3D delta(90, -45, 18);
    struct Case {
        const char* label;
        float apex, factor;
        float n; // expected throw steps
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"apex 60, factor 0.5: 8.01 + ... + 32.04 = 80.1 after 4", 60, 0.5f, 4},
        {"an apex just reached by 4 steps", 80.09f, 0.5f, 4},
        {"an apex just beyond 4 steps", 80.2f, 0.5f, 5},
        {"one step", 1, 0.5f, 1},
        {"apex 0", 0, 0.5f, 0},
        {"a negative apex", -10, 0.5f, 0},
        {"no gravity never reaches the apex", 60, 0, 0},
        {"a negative gravity factor", 60, -0.5f, 0},
        {"a NaN apex", nan, 0.5f, 0},
        {"a NaN factor", 60, nan, 0},
        {"an endless apex", inf, 0.5f, 0},
        {"a very high apex stops at 50", 1e9f, 0.5f, 50},
    };
    for (const Case& c : cases) {
        MWVector3D v(7, 7, 7);
        const MWVector3D& answer = ComputeThrowVelocity(v, delta, c.apex, c.factor, nullptr);
        EXPECT_EQ(&answer, &v) << c.label;
        const float share = 0.5f / (2.0f * c.n + 1.0f);
        const float lift = c.n == 0 ? 0.0f : 8.01f * c.factor * 2.0f * c.n;
        EXPECT_NEAR(v.x, delta.x * share, 1e-4) << c.label;
        EXPECT_NEAR(v.y, delta.y * share, 1e-4) << c.label;
        EXPECT_NEAR(v.z, delta.z * share + lift, 1e-3) << c.label;
    }
    MWVector3D v;
    ComputeThrowVelocity(v, delta, 60, 0.5f, nullptr);
    EXPECT_NEAR(v.x, 5.0f, 1e-5);
    EXPECT_NEAR(v.z, 1.0f + 32.04f, 1e-4);

    // A target on the move is led by twice its motion; a delta that is not finite gives no throw.
    MWElementProjectile runner;
    runner.sprite->worldMotionVector = MWVector3D(3, -1, 0);
    ComputeThrowVelocity(v, delta, 60, 0.5f, &runner);
    EXPECT_NEAR(v.x, 11.0f, 1e-5);
    EXPECT_NEAR(v.y, -2.5f - 2.0f, 1e-5);
    ComputeThrowVelocity(v, MWVector3D(nan, 0, 0), 60, 0.5f, nullptr);
    EXPECT_FALSE(v.IsNonZero());
    EXPECT_TRUE(MWVector3D(0, 0, -0.5f).IsNonZero());
}

// Ground with a walkable area over the west half (x below 480) and a pond (x 100-160,
// y 500-560); a wall (x 200-220, y 100-300, 100 high, bounce factor 0.8); a crate (x 300-360,
// y 100-300, 40 high) whose top is walkable on layer 1; a ramp (x 600-700, y 100-300) rising
// from 20 to 60 eastwards; a bridge (x 800-900, y 100-300) from 50 up to 60; a trough of water
// (x 600-700, y 400-500, 10 high) with a dry plank zone over its west half.
class FlightLevel : public LevelGrid {
protected:
    void SetUp() override
    {
        SetUpGrid(1);
        ground = Area(0, {{0, 0}, {480, 0}, {480, 639}, {0, 639}});
        SightObstacleRecord wallRecord = BlockRecord(200, 100, 220, 300, 100);
        wallRecord.value1 = 0.8f;
        wall = Add(wallRecord);
        // The crate's top as seen: 40 up the screen.
        crateTop = Area(1, {{300, 60}, {360, 60}, {360, 260}, {300, 260}});
        SightObstacleRecord crateRecord = BlockRecord(300, 100, 360, 300, 40);
        crateRecord.hasArea = 1;
        crateRecord.layer = 1;
        crateRecord.areaId = crateTop->id;
        crate = Add(crateRecord);
        SightObstacleRecord rampRecord;
        rampRecord.SetVertices(
            {{600, 100, 0, 20}, {700, 100, 0, 60}, {700, 300, 0, 60}, {600, 300, 0, 20}});
        rampRecord.boxMin[0] = 600;
        rampRecord.boxMin[2] = 100;
        rampRecord.boxMax[0] = 700;
        rampRecord.boxMax[1] = 60;
        rampRecord.boxMax[2] = 300;
        rampRecord.value1 = 1;
        rampRecord.value2 = 1;
        ramp = Add(rampRecord);
        SightObstacleRecord bridgeRecord = BlockRecord(800, 100, 900, 300, 60);
        for (auto& vertex : bridgeRecord.vertices) vertex.bottom = 50;
        bridgeRecord.boxMin[1] = 50;
        bridgeRecord.value1 = 1;
        bridgeRecord.value2 = 0.5f;
        bridge = Add(bridgeRecord);
        SightObstacleRecord troughRecord = BlockRecord(600, 400, 700, 500, 10);
        troughRecord.kindValue = 5;
        trough = Add(troughRecord);
        plank = MakeSector<MWSectorMaterial>(MWSector::kKindMaterial,
                                             {{600, 390}, {650, 390}, {650, 490}, {600, 490}});
        plank->materialCode = 1;
        trough->materialZones.AddTail(plank);
        pond = MakeSector<MWSectorMaterial>(MWSector::kKindMaterial,
                                            {{100, 500}, {160, 500}, {160, 560}, {100, 560}});
        pond->materialCode = 5;
        ASSERT_TRUE(grid.RegisterSector(pond, 0, true));
        // A hole that nobody can stand in (flagged 2 without 1) over x 40-60, y 600-620.
        ASSERT_TRUE(grid.RegisterSector(
            MakeSector<MWSector>(MWSector::kKindRepulsiveEdges,
                                 {{40, 600}, {60, 600}, {60, 620}, {40, 620}}),
            0, true));
        ASSERT_TRUE(grid.CompactTables());
    }
    void TearDown() override { delete plank; }

    MWSightObstacle* Add(const SightObstacleRecord& record)
    {
        MWSightObstacle* obstacle = ReadObstacle(record);
        EXPECT_TRUE(grid.RegisterSightObstacle(obstacle, 0, true));
        return obstacle;
    }
    MWSectorMotionArea* Area(uint16_t layer, std::initializer_list<VCGeoPoint2D> corners)
    {
        auto* area = MakeSector<MWSectorMotionArea>(
            MWSector::kKindWalkable | MWSector::kKindRepulsiveEdges, corners);
        EXPECT_TRUE(grid.RegisterSector(area, layer, true));
        return area;
    }
    MWElementProjectile& Thrown(uint16_t subtype)
    {
        projectile = std::make_unique<MWElementProjectile>();
        projectile->SetSubtype(subtype);
        return *projectile;
    }
    // The point after the bounce at path index i, from the velocity after the bounce.
    static void ExpectNext(const MWElementProjectile& p, size_t i, const MWVector3D& v,
                           const char* label)
    {
        ASSERT_LT(i + 1, p.flightPath.size()) << label;
        const MWVector3D& c = p.flightPath[i].point;
        const MWVector3D& next = p.flightPath[i + 1].point;
        EXPECT_NEAR(next.x, c.x + 2 * v.x, 1e-3) << label;
        EXPECT_NEAR(next.y, c.y + 2 * v.y, 1e-3) << label;
        EXPECT_NEAR(next.z, c.z + 2 * v.z, 1e-3) << label;
        EXPECT_EQ(p.flightPath[i + 1].ticks, 4) << label;
    }

    MWSectorMotionArea* ground = nullptr;
    MWSectorMotionArea* crateTop = nullptr;
    MWSightObstacle* wall = nullptr;
    MWSightObstacle* crate = nullptr;
    MWSightObstacle* ramp = nullptr;
    MWSightObstacle* bridge = nullptr;
    MWSightObstacle* trough = nullptr;
    MWSectorMaterial* plank = nullptr;
    MWSectorMaterial* pond = nullptr;
    std::unique_ptr<MWElementProjectile> projectile;
};

TEST_F(FlightLevel, TicksOfTheLastStep)
{
    struct Case {
        const char* label;
        uint16_t subtype;
        float z; // start height, falling 20 per step from x 100, y 400
        uint16_t ticks;
    };
    const Case cases[] = {
        {"a hit at 40 % of the step", kCards, 8, 2},
        {"a hit at 2.5 %: at least 1 for an item that stops", kCards, 0.5f, 1},
        {"a stone may take 0 ticks", kStone, 0.5f, 0},
        {"a full step", kFlask, 20, 4},
    };
    for (const Case& c : cases) {
        MWElementProjectile& p = Thrown(c.subtype);
        p.Launch(MWVector3D(100, 400, c.z), MWVector3D(5, 0, -10));
        ASSERT_FALSE(p.flightPath.empty()) << c.label;
        EXPECT_EQ(p.flightPath.front().ticks, c.ticks) << c.label;
        EXPECT_NEAR(p.flightPath.front().point.z, 0.0f, 1e-4) << c.label;
        EXPECT_NEAR(p.flightPath.front().point.x, 100 + 10 * c.z / 20, 1e-3) << c.label;
    }
    // A stone let go without speed meets the ground where it is: a step of no length takes 1
    // tick, and it lies there.
    MWElementProjectile& dropped = Thrown(kStone);
    dropped.Launch(MWVector3D(100, 400, 0), MWVector3D());
    ASSERT_EQ(dropped.flightPath.size(), 1u);
    EXPECT_EQ(dropped.flightPath[0].ticks, 1);
    EXPECT_EQ(dropped.sprite->motionArea, ground);
}

TEST_F(FlightLevel, LaunchSetsTheFlightAndLandsOnTheArea)
{
    MWElementProjectile& p = Thrown(kDynamite);
    p.sprite->layer = 0;
    p.stepTicks = 9;
    MWVector3D v;
    ComputeThrowVelocity(v, MWVector3D(60, 0, 0), 60, 0.25f, nullptr);
    p.Launch(MWVector3D(50, 400, 0), v);
    EXPECT_EQ(p.fuse, 100);
    EXPECT_EQ(p.stepTicks, 0);
    EXPECT_EQ(p.direction, 4) << "eastwards";
    EXPECT_EQ(p.startPoint.x, 50);
    EXPECT_EQ(p.sprite->worldPoint.x, 50);
    EXPECT_EQ(p.splash, 0);
    ASSERT_GE(p.flightPath.size(), 2u);
    EXPECT_EQ(p.flightPath.front().ticks, 4);
    EXPECT_EQ(p.sprite->layer, 0);
    EXPECT_EQ(p.sprite->motionArea, ground);

    // Cards land beyond the area: on the ground of no area, so on no layer.
    MWElementProjectile& far = Thrown(kCards);
    far.Launch(MWVector3D(600, 600, 5), MWVector3D(4, 0, -2));
    EXPECT_EQ(far.fuse, MWElementProjectile::kFlying);
    EXPECT_EQ(far.sprite->layer, MWElementProjectile::kNoLayer);
    EXPECT_EQ(far.sprite->motionArea, nullptr);

    // An item that is never launched this way flies 50 straight steps and lands nowhere.
    MWElementProjectile& odd = Thrown(3);
    odd.Launch(MWVector3D(10, 620, 10), MWVector3D(1, 0, 0));
    EXPECT_EQ(odd.flightPath.size(), 50u);
    EXPECT_EQ(odd.sprite->layer, MWElementProjectile::kNoLayer);

    // A launch that is not finite plans nothing.
    MWElementProjectile& lost = Thrown(kFlask);
    lost.Launch(MWVector3D(10, 620, 10), MWVector3D(std::nanf(""), 0, 0));
    EXPECT_TRUE(lost.flightPath.empty());
}

TEST_F(FlightLevel, FlaskOnAWalkableTopTakesItsLayer)
{
    // Falling onto the crate's top (40 high) at x 330.
    MWElementProjectile& p = Thrown(kFlask);
    p.Launch(MWVector3D(320, 200, 60), MWVector3D(5, 0, -10));
    ASSERT_FALSE(p.flightPath.empty());
    EXPECT_NEAR(p.flightPath.back().point.z, 40, 1e-3);
    EXPECT_EQ(p.sprite->layer, 1);
    EXPECT_EQ(p.sprite->motionArea, crateTop) << "the obstacle's area";
}

TEST_F(FlightLevel, Water)
{
    struct Case {
        const char* label;
        MWVector3D at;
        const MWSightObstacle* obstacle;
        bool water;
    };
    const Case cases[] = {
        {"in the pond", {130, 530, 0}, nullptr, true},
        {"beside the pond", {170, 530, 0}, nullptr, false},
        {"a water trough outside its dry zone", {680, 460, 10}, trough, true},
        {"on the trough's plank", {620, 460, 10}, trough, false},
        {"a wall of another material", {210, 200, 40}, wall, false},
        {"outside the grid", {-100, 530, 0}, nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MWElementProjectile::IsOnWater(c.at, c.obstacle), c.water) << c.label;

    // A wet zone on a dry obstacle.
    auto* puddle = MakeSector<MWSectorMaterial>(MWSector::kKindMaterial,
                                                {{200, 150}, {220, 150}, {220, 170}, {200, 170}});
    puddle->materialCode = 5;
    wall->materialZones.AddTail(puddle);
    EXPECT_TRUE(MWElementProjectile::IsOnWater(MWVector3D(210, 260, 100), wall));
    EXPECT_FALSE(MWElementProjectile::IsOnWater(MWVector3D(210, 200, 100), wall));
    wall->materialZones.RemoveAll();
    delete puddle;

    // Thrown items that come down in the pond splash and stop there, bouncing or not.
    for (uint16_t subtype : {kFlask, kStone}) {
        MWElementProjectile& p = Thrown(subtype);
        p.Launch(MWVector3D(110, 530, 10), MWVector3D(5, 0, -10));
        EXPECT_EQ(p.splash, 1) << subtype;
        ASSERT_EQ(p.flightPath.size(), 1u) << subtype;
        EXPECT_NEAR(p.flightPath.back().point.x, 115, 1e-3) << subtype;
        EXPECT_EQ(p.sprite->layer, MWElementProjectile::kNoLayer) << subtype;
    }
}

TEST_F(FlightLevel, StoneBouncesOffTheFloorAndComesToRest)
{
    MWElementProjectile& p = Thrown(kStone);
    p.Launch(MWVector3D(20, 400, 40), MWVector3D(6, 0, -50));
    ASSERT_FALSE(p.flightPath.empty());
    EXPECT_NEAR(p.flightPath[0].point.x, 24.8f, 1e-3);
    EXPECT_NEAR(p.flightPath[0].point.z, 0, 1e-3);
    EXPECT_EQ(p.flightPath[0].ticks, 2);
    ExpectNext(p, 0, MWVector3D(3, 0, 10), "floor: 0.5 across, 0.2 of the fall up");
    EXPECT_EQ(p.sprite->layer, 0);
    EXPECT_EQ(p.sprite->motionArea, ground);
    EXPECT_LT(p.flightPath.size(), 50u);
}

TEST_F(FlightLevel, StoneBouncesOffAWall)
{
    MWElementProjectile& p = Thrown(kStone);
    p.Launch(MWVector3D(185, 200, 60), MWVector3D(10, 4, 5));
    ASSERT_GE(p.flightPath.size(), 2u);
    EXPECT_NEAR(p.flightPath[0].point.x, 200, 1e-3) << "met the west side";
    EXPECT_EQ(p.flightPath[0].ticks, 3);
    // Reflected in x; the wall's 0.8 and the stone's 0.5 slow it; y shrinks to screen scale.
    ExpectNext(p, 0, MWVector3D(-10 * 0.8f * 0.5f, 4 * 0.8f * 0.5f * kScreenFactor, 5),
               "wall");
}

TEST_F(FlightLevel, StoneBouncesOffASlopeAndAnUnderside)
{
    // Onto the ramp from above, eastwards, fast enough to leave it again.
    MWElementProjectile& p = Thrown(kStone);
    const MWVector3D from(640, 200, 60);
    const MWVector3D v(10, 0, -40);
    p.Launch(from, v);
    MWVector3D hit, normal;
    int32_t kind = 0;
    MWSightObstacle* obstacle = nullptr;
    ASSERT_FALSE(grid.TraceBounce(from, from.Plus(MWVector3D(20, 0, -80)), hit, normal, kind,
                                  obstacle));
    ASSERT_EQ(kind, 3);
    ASSERT_EQ(obstacle, ramp);
    ASSERT_LT(normal.x, 0) << "the ramp faces up and west";
    ASSERT_GE(p.flightPath.size(), 2u);
    EXPECT_NEAR(p.flightPath[0].point.x, hit.x, 1e-3);
    EXPECT_NEAR(p.flightPath[0].point.z, hit.z, 1e-3);
    // The normal in screen proportions, then reflection and the stone's 0.5 and 0.2.
    MWVector3D n(1.7434468f * normal.x, normal.y, 1.7434468f * normal.z);
    const float length = std::sqrt(n.Dot(n));
    n = MWVector3D(n.x / length, n.y / length, n.z / length);
    const float k = -2.0f * n.Dot(v);
    const MWVector3D bounced((v.x + k * n.x) * 0.5f, (v.y + k * n.y) * 0.5f * kScreenFactor,
                             (v.z + k * n.z) * 0.2f);
    ASSERT_LT(bounced.x, 0) << "thrown back west";
    ExpectNext(p, 0, bounced, "ramp");

    // Slower, it keeps too little speed after the slope and stops there, on no layer.
    MWElementProjectile& slow = Thrown(kStone);
    slow.Launch(from, MWVector3D(10, 0, -10));
    EXPECT_EQ(slow.flightPath.size(), 1u);
    EXPECT_EQ(slow.sprite->layer, MWElementProjectile::kNoLayer);

    // Up into the bridge from below: back down at the bridge's 0.5 and the stone's 0.2.
    MWElementProjectile& q = Thrown(kStone);
    q.Launch(MWVector3D(820, 200, 20), MWVector3D(10, 0, 30));
    ASSERT_GE(q.flightPath.size(), 2u);
    EXPECT_NEAR(q.flightPath[0].point.z, 50, 1e-3);
    EXPECT_EQ(q.flightPath[0].ticks, 2) << "cut at half the step";
    ExpectNext(q, 0, MWVector3D(10 * 0.5f, 0, -30 * 0.5f * 0.2f), "underside");
}

TEST_F(FlightLevel, StoneOnTheCrateTopTakesTheTopsArea)
{
    MWElementProjectile& p = Thrown(kStone);
    p.Launch(MWVector3D(320, 200, 50), MWVector3D(2, 0, -3));
    ASSERT_FALSE(p.flightPath.empty());
    EXPECT_NEAR(p.flightPath.back().point.z, 40, 1e-3);
    EXPECT_EQ(p.sprite->layer, 1);
    EXPECT_EQ(p.sprite->motionArea, crateTop);

    // Resting on the wall's top, which nobody walks on: no layer.
    MWElementProjectile& q = Thrown(kStone);
    q.Launch(MWVector3D(205, 200, 110), MWVector3D(1, 0, -3));
    EXPECT_NEAR(q.flightPath.back().point.z, 100, 1e-3);
    EXPECT_EQ(q.sprite->layer, MWElementProjectile::kNoLayer);
}

TEST_F(FlightLevel, FlyingItemTrack)
{
    MWElementProjectile& p = Thrown(10);
    p.cruiseHeight = 180;
    p.levelVector = VCGeoVector2D(10, 0);
    p.SimulateFlightPath(MWVector3D(250, 200, 100));
    ASSERT_GE(p.flightPath.size(), 3u);
    EXPECT_EQ(p.startPoint.x, 250);
    EXPECT_EQ(p.flightPath.front().ticks, 4);
    EXPECT_NEAR(p.flightPath.front().point.z, 0, 1e-4);
    // Over the crate, the ramp and the bridge the floor jumps: a break in the line on the way
    // on and off each.
    int breaks = 0;
    for (size_t i = 1; i < p.flightPath.size(); ++i) {
        const MWFlightPathPoint& point = p.flightPath[i];
        if (point.ticks == 0) ++breaks;
        if (point.point.x >= 600) continue;
        const bool onCrate = point.point.x >= 300 && point.point.x <= 360;
        EXPECT_NEAR(point.point.z, onCrate ? 40 : 0, 1e-3) << i;
    }
    EXPECT_EQ(breaks, 6);
    // It flies over everything until it leaves the level eastwards.
    EXPECT_GE(p.flightPath.back().point.x, 940);

    // Without drift the track still ends.
    MWElementProjectile& still = Thrown(10);
    still.cruiseHeight = 180;
    still.SimulateFlightPath(MWVector3D(50, 600, 100));
    EXPECT_FALSE(still.flightPath.empty());
    EXPECT_LE(still.flightPath.size(), 512u);

    // Into the wall (100 high) low down: the track ends at the floor under the hit.
    MWElementProjectile& low = Thrown(10);
    low.cruiseHeight = 60;
    low.levelVector = VCGeoVector2D(8, 0);
    low.SimulateFlightPath(MWVector3D(150, 200, 41));
    ASSERT_FALSE(low.flightPath.empty());
    EXPECT_NEAR(low.flightPath.back().point.x, 200, 1e-3);
    EXPECT_EQ(low.flightPath.back().ticks, 4);
}

TEST(ThrownAnimation, BySubtypeAndFlag)
{
    struct Case {
        uint16_t subtype;
        bool flag;
        uint16_t subtypeAfter;
        uint32_t animation;
    };
    const Case cases[] = {
        {4, false, 4, 124},   {13, false, 13, 124}, {14, true, 14, 124}, {15, false, 15, 124},
        {8, false, 8, 124},   {9, false, 9, 124},   {9, true, 10, 128},  {6, false, 6, 77},
        {2, true, 2, 77},
    };
    for (const Case& c : cases) {
        MWElementProjectile p;
        p.SetSubtype(c.subtype);
        p.SetAnimationId(77);
        p.sprite->currentFrame = 3;
        p.SetThrownAnimation(c.flag);
        EXPECT_EQ(p.subtype, c.subtypeAfter) << c.subtype << " " << c.flag;
        EXPECT_EQ(p.animationId, c.animation) << c.subtype << " " << c.flag;
        EXPECT_EQ(p.sprite->currentFrame, 0) << c.subtype << " " << c.flag;
    }
}

TEST(HearingRing, RadiiFromTheCoefficient)
{
    const float saved = MWArtificialIntelligence::gHearingCoefficient;
    MWArtificialIntelligence::gHearingCoefficient = 0.75f;
    MWElementProjectile p;
    p.flightPath.push_back(MWFlightPathPoint(MWVector3D(1, 1, 1), 4));
    p.BuildHearingRing(MWVector3D(400, 300, 25));
    MWArtificialIntelligence::gHearingCoefficient = saved;
    ASSERT_EQ(p.flightPath.size(), 100u);
    EXPECT_FLOAT_EQ(p.startPoint.x, 587.5f);
    EXPECT_FLOAT_EQ(p.startPoint.y, 300);
    EXPECT_FLOAT_EQ(p.startPoint.z, 0);
    // A quarter round (i = 25) is at the bottom of the ring: 107.25 below the centre.
    EXPECT_NEAR(p.flightPath[24].point.x, 400, 0.01);
    EXPECT_NEAR(p.flightPath[24].point.y, 300 + 107.25f, 0.01);
    EXPECT_NEAR(p.flightPath[74].point.y, 300 - 107.25f, 0.01);
    EXPECT_NEAR(p.flightPath[49].point.x, 400 - 187.5f, 0.01);
    EXPECT_EQ(p.flightPath.back().point.x, p.startPoint.x);
    EXPECT_EQ(p.flightPath.back().point.y, p.startPoint.y);
    for (const MWFlightPathPoint& point : p.flightPath) {
        EXPECT_EQ(point.ticks, 0);
        EXPECT_EQ(point.point.z, 0);
    }
}

TEST_F(FlightLevel, RestingPoint)
{
    struct Case {
        const char* label;
        std::vector<MWVector3D> floors; // walked from the last
        bool found;
        float x;
    };
    const Case cases[] = {
        {"the last floor point", {{10, 610, 0}, {20, 610, 0}}, true, 20},
        {"past a hole to the one before", {{36, 610, 0}, {50, 610, 0}}, true, 36},
        {"too far from where it lies", {{10, 610, 0}, {50, 610, 0}}, false, 0},
        {"east of every area", {{500, 610, 0}, {510, 610, 0}}, false, 0},
    };
    for (const Case& c : cases) {
        MWElementProjectile& p = Thrown(kStone);
        p.sprite->layer = MWElementProjectile::kNoLayer;
        for (const MWVector3D& floor : c.floors) p.RecordFloorPoint(floor, nullptr);
        const MWVector3D lying = c.floors.back().Plus(MWVector3D(5, 0, 0));
        p.flightPath.push_back(MWFlightPathPoint(lying, 2));
        p.FindRestingPoint();
        EXPECT_TRUE(p.floorPoints.empty()) << c.label;
        if (!c.found) {
            EXPECT_EQ(p.flightPath.size(), 1u) << c.label;
            EXPECT_EQ(p.sprite->layer, MWElementProjectile::kNoLayer) << c.label;
            continue;
        }
        ASSERT_EQ(p.flightPath.size(), 2u) << c.label;
        EXPECT_NEAR(p.flightPath.back().point.x, c.x, 1e-3) << c.label;
        EXPECT_EQ(p.flightPath.back().ticks, 4) << c.label;
        EXPECT_EQ(p.sprite->layer, 0) << c.label;
        EXPECT_EQ(p.sprite->motionArea, ground) << c.label;
    }

    // Floor points on an obstacle nobody walks on are not kept.
    MWElementProjectile& p = Thrown(kStone);
    p.RecordFloorPoint(MWVector3D(210, 200, 100), wall);
    p.RecordFloorPoint(MWVector3D(330, 200, 40), crate);
    ASSERT_EQ(p.floorPoints.size(), 1u);
    EXPECT_EQ(p.floorPoints[0].obstacle, crate);
}

} // namespace
