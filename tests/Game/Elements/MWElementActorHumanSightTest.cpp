// The human's body points and sight: sight points by posture in both scales, eye points, the
// two line-of-sight tests over a small level of obstacles, the repulsive point, the mask sector at
// night and the near-marker.
#include <gtest/gtest.h>

#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementObject.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWFenwu.h"
#include "World/MWPointScript.h"
#include "World/MWRepulsivePoint.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/TestElement.h"
#include "support/World/GridTestSupport.h"

using namespace actortest;

namespace {

using Human = MWElementActorHuman;

// Each coordinate is compared on its own, within the few units in the last place that
// EXPECT_FLOAT_EQ allows. A failure is reported at the lines in here, not at the caller's, so the
// table tests set SCOPED_TRACE to tell which row it came from.
void ExpectPoint(const MWVector3D& actual, const MWVector3D& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

// A level of 1000 x 700 whose obstacles the test adds; the humans look through it.
class HumanSightTest : public ActorFixture {
protected:
    // The level is built after the base fixture is up. The integer divisions hand SetSize 15 and
    // 10. A failed ASSERT in SetUp is fatal, so googletest skips the test body and nothing looks
    // through a half-built level.
    void SetUp() override
    {
        ActorFixture::SetUp();
        level = std::make_unique<MWFastFindGrid>();
        ASSERT_TRUE(level->SetSize(1000 / 64, 700 / 64));
        ASSERT_TRUE(level->SetLayerCount(1));
    }
    void TearDown() override
    {
        level.reset();
        ActorFixture::TearDown();
    }
    // The human only borrows the level through a raw pointer. A test that replaces the level has
    // to make its humans afterwards, as the table tests do, and must not query a human of an
    // earlier row again. Update follows SetPosition before anything is asked of the sprite.
    Human* HumanAt(float x, float y)
    {
        Human* human = NewActor<Human>();
        human->sprite->SetPosition(VCGeoPoint2D(x, y));
        human->sprite->Update();
        human->grid = level.get();
        return human;
    }
    // A block from (x0, y0) to (x1, y1), from bottom to top; a bottom above 0 floats.
    MWSightObstacle* Block(float x0, float y0, float x1, float y1, float bottom, float top)
    {
        SightObstacleRecord record = BlockRecord(x0, y0, x1, y1, top);
        for (auto& vertex : record.vertices) vertex.bottom = bottom;
        // The bottom is written twice, into the vertices and into the box, so that both describe
        // the same block. Index 1 of the box is therefore the height, not y. A box left at its old
        // bottom would contradict a floating block.
        record.boxMin[1] = bottom;
        MWSightObstacle* obstacle = ReadObstacle(record);
        // EXPECT and not ASSERT, because a fatal googletest assertion can only stand in a function
        // that returns void.
        EXPECT_TRUE(level->RegisterSightObstacle(obstacle, 0, true));
        return obstacle;
    }
    // Called once the obstacles of a test are registered and before the first look. A failure here
    // is fatal for this helper only: the test that called it goes on.
    void Compact() { ASSERT_TRUE(level->CompactTables()); }

    std::unique_ptr<MWFastFindGrid> level;
};

// ---------------------------------------------------------------------------------------------
// Points.

TEST_F(HumanSightTest, SightPointsByPostureAndScale)
{
    // The points come in the order of the arguments of GetSightPoints. For a standing person they
    // are the middle, the upper body and the feet (16, 32 and 2 up). Riding adds 14 to each: 30,
    // 46 and 16. Lying puts them at height 2 instead, with the second 16 ahead along the facing
    // and the third 16 behind.
    struct Case {
        const char* name;
        int32_t posture;
        bool upright;
        bool twice;
        MWVector3D first, second, third;
    };
    // At (100, 100) on the ground, facing 4 (step x 16, y 0).
    const Case cases[] = {
        {"standing", 0, false, false, {100, 100, 16}, {100, 100, 32}, {100, 100, 2}},
        {"standing, double", 0, false, true, {100, 100, 32}, {100, 100, 64}, {100, 100, 4}},
        {"riding", 1, false, false, {100, 100, 30}, {100, 100, 46}, {100, 100, 16}},
        {"riding, double", 1, false, true, {100, 100, 60}, {100, 100, 92}, {100, 100, 32}},
        {"lying", 2, false, false, {100, 100, 2}, {116, 100, 2}, {84, 100, 2}},
        {"lying upright", 2, true, false, {100, 100, 2}, {108, 100, 2}, {92, 100, 2}},
        {"lying, double", 2, false, true, {100, 100, 4}, {132, 100, 4}, {68, 100, 4}},
        {"lying upright, double", 2, true, true, {100, 100, 4}, {132, 100, 4}, {68, 100, 4}},
        {"dead", 14, false, false, {100, 100, 2}, {116, 100, 2}, {84, 100, 2}},
        {"low 5", 5, false, false, {100, 100, 8}, {100, 100, 16}, {100, 100, 2}},
        {"low 7, double", 7, false, true, {100, 100, 16}, {100, 100, 32}, {100, 100, 4}},
        {"low 10", 10, false, false, {100, 100, 8}, {100, 100, 16}, {100, 100, 2}},
        {"held", 6, false, false, {100, 100, 30}, {100, 100, 25}, {100, 100, 20}},
        {"held, double", 6, false, true, {100, 100, 60}, {100, 100, 50}, {100, 100, 40}},
        {"gun", 13, false, false, {100, 100, 16}, {100, 100, 32}, {100, 100, 2}},
        {"merged without an element",
         3,
         false,
         false,
         {100, 100, 25},
         {100, 100, 25},
         {100, 100, 25}},
        {"beyond 14", 15, false, false, {100, 100, 0}, {100, 100, 0}, {100, 100, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag selects the double scale, which doubles heights and offsets alike: standing 16,
        // 32, 2 becomes 32, 64, 4. The upright flag halves the lying offset from 16 to 8 in single
        // scale only; in double scale both lying rows give 32.
        engine->level25Flag = c.twice ? 1 : 0;
        Human* human = HumanAt(100, 100);
        human->sprite->posture = c.posture;
        human->sprite->direction = 4;
        human->sprite->upright = c.upright ? 1 : 0;
        MWVector3D a, b, d;
        human->GetSightPoints(a, b, d);
        ExpectPoint(a, c.first);
        ExpectPoint(b, c.second);
        ExpectPoint(d, c.third);
    }
}

// Nothing here sets the scale flag, yet the result equals the row "lying upright, double" above:
// height 2 becomes 4 and the offset is 32. Setting upright shows that the halved offset of the
// single scale does not apply to the large points.
TEST_F(HumanSightTest, LargePointsAreDoubledInEitherMode)
{
    Human* human = HumanAt(100, 100);
    human->sprite->posture = 2;
    human->sprite->direction = 4;
    human->sprite->upright = 1;
    MWVector3D a, b, d;
    human->GetSightPointsLarge(a, b, d);
    ExpectPoint(a, {100, 100, 4});
    ExpectPoint(b, {132, 100, 4});
    ExpectPoint(d, {68, 100, 4});
}

TEST_F(HumanSightTest, MergedCharacterIsSeenAtItsHidingPlace)
{
    // The sight points come from the barrel's place and not from the character's own. Height 25 is
    // the same as in the row "merged without an element", where the points fall back to the
    // character's own position, so only x and y tell the two apart.
    auto* fenwu = NewActor<MWFenwu>();
    auto* barrel = new MWElementObject;
    engine->elementList.push_back(barrel);
    barrel->sprite->SetPosition(VCGeoPoint2D(200, 150));
    barrel->sprite->Update();
    fenwu->barrel = barrel;
    fenwu->sprite->posture = 3;
    MWVector3D a, b, d;
    fenwu->GetSightPoints(a, b, d);
    // The list holds copies of the three points: while hidden they coincide, so one expectation
    // serves them all.
    for (const MWVector3D& p : {a, b, d}) ExpectPoint(p, {200, 150, 25});
}

TEST_F(HumanSightTest, EyePoints)
{
    struct Case {
        int32_t posture;
        float height;
    };
    // Standing gives 20 and riding 34, the same 14 higher as with the sight points. Postures 6, 11
    // and 13 share the standing height. Posture 3 and the low postures 5, 7 and 10 give 32, and
    // lying or dead gives 2.
    const Case cases[] = {{0, 20}, {1, 34},  {2, 2},  {14, 2},  {3, 32}, {5, 32},
                          {7, 32}, {10, 32}, {6, 20}, {13, 20}, {11, 20}};
    for (bool twice : {false, true}) {
        engine->level25Flag = twice ? 1 : 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "posture " << c.posture << (twice ? " double" : ""));
            Human* human = HumanAt(100, 100);
            human->sprite->posture = c.posture;
            VCGeoPoint2D hot;
            human->sprite->GetAttachPoint(hot);
            // Starting from -1 keeps a method that leaves a coordinate unwritten from passing by
            // luck, since no expected height is negative.
            MWVector3D eye(-1, -1, -1);
            human->GetEyePoint(eye);
            ExpectPoint(eye, {hot.x, hot.y, c.height * (twice ? 2.0f : 1.0f)});
            MWVector3D forRow(-1, -1, -1);
            // Asked with the posture as an argument and zeros for the two values before it, the
            // method has to agree with GetEyePoint, which reads the posture from the sprite.
            human->GetEyePointFor(forRow, 0, 0, c.posture);
            ExpectPoint(forRow, eye);
        }
    }
    // The scale flag is still set here, as the last pass of the loop above was the double one. For
    // a posture outside the table the eye is the plain world point, with no height added.
    Human* human = HumanAt(100, 100);
    human->sprite->posture = 15;
    MWVector3D eye;
    human->GetEyePoint(eye);
    ExpectPoint(eye, human->sprite->worldPoint);
}

// ---------------------------------------------------------------------------------------------
// Line of sight.

TEST_F(HumanSightTest, DistanceIsStrictAndCountsTheVerticalMore)
{
    // No obstacle is registered, so distance alone decides the four answers.
    Compact();
    Human* viewer = HumanAt(100, 400);
    // The aim point of a standing viewer: 32 up.
    const MWVector3D along(233, 400, 32);
    // The point is 233 - 100 = 133 away at the same height. A distance equal to the limit still
    // counts as seen; only a limit below it, 132.99, refuses.
    EXPECT_TRUE(viewer->HasLineOfSightToPoint(along, 133.0f)) << "equal distance";
    EXPECT_FALSE(viewer->HasLineOfSightToPoint(along, 132.99f));
    // A step in y weighs 1.33 times a step in x, so 75 becomes 99.75. That falls between the
    // limits 99 and 100 tested next, while an unweighted 75 would pass both.
    const MWVector3D down(100, 475, 32); // 75 counts 99.75
    EXPECT_FALSE(viewer->HasLineOfSightToPoint(down, 99.0f));
    EXPECT_TRUE(viewer->HasLineOfSightToPoint(down, 100.0f));
}

TEST_F(HumanSightTest, FeetAreSeenUnderAHangingObstacle)
{
    // Hanging from 10 to 60 between the viewer and the target.
    MWSightObstacle* hanging = Block(250, 350, 270, 450, 10, 60);
    Compact();
    Human* viewer = HumanAt(100, 400);
    Human* target = HumanAt(300, 400);
    // One visible point is enough. From 32 up, the line to the feet has dropped to 32 - 30 * 150 /
    // 200 = 9.5 where it meets the block at x 250, just below its bottom of 10. The line to the
    // upper body stays level at 32 and runs into the block.
    EXPECT_TRUE(viewer->HasLineOfSightToElement(target, 1000));
    MWVector3D a, b, d;
    target->GetSightPoints(a, b, d);
    EXPECT_FALSE(viewer->HasLineOfSightToPoint(b, 1000)) << "upper body hidden";
    EXPECT_TRUE(viewer->HasLineOfSightToPoint(d, 1000)) << "feet seen";
    // The target is 200 away, so a limit of 150 refuses it although its feet are in free view.
    EXPECT_FALSE(viewer->HasLineOfSightToElement(target, 150)) << "P2 beyond the distance";
    (void)hanging;
}

TEST_F(HumanSightTest, WallHidesAPerson)
{
    Block(250, 350, 270, 450, 0, 100);
    Compact();
    Human* viewer = HumanAt(100, 400);
    Human* target = HumanAt(300, 400);
    EXPECT_FALSE(viewer->HasLineOfSightToElement(target, 1000));
    // The line to this person reaches x 250 at y 550, outside the wall's range of 350 to 450, so
    // the same wall does not hide it.
    Human* aside = HumanAt(300, 600);
    EXPECT_TRUE(viewer->HasLineOfSightToElement(aside, 1000));
}

TEST_F(HumanSightTest, ObjectsAreSeenAtHeightOne)
{
    // A kerb of 3 just before the object: it hides a point 1 up, not one 16 up.
    Block(289, 350, 295, 450, 0, 3);
    Compact();
    Human* viewer = HumanAt(100, 400);
    auto* bottle = new MWElementObject;
    engine->elementList.push_back(bottle);
    bottle->sprite->SetPosition(VCGeoPoint2D(300, 400));
    bottle->sprite->Update();
    // The line falls from 32 at the viewer to 1 at the bottle and is about 2.7 up where the kerb
    // begins at x 289, below its top of 3. Aimed at 16 instead, it is still above 16 there and
    // clears the kerb.
    EXPECT_FALSE(viewer->HasLineOfSightToElement(bottle, 1000));
    EXPECT_TRUE(viewer->HasLineOfSightToPoint(MWVector3D(300, 400, 16), 1000));

    auto* free = new MWElementObject;
    engine->elementList.push_back(free);
    free->sprite->SetPosition(VCGeoPoint2D(300, 600));
    free->sprite->Update();
    EXPECT_TRUE(viewer->HasLineOfSightToElement(free, 1000));
    // Only the kind changes from here on. Place and line of sight stay as they were, so the
    // answers below depend on the kind alone.
    free->kind = MWElementKind::kTarget;
    EXPECT_TRUE(viewer->HasLineOfSightToElement(free, 1000)) << "script targets too";
    free->kind = MWElementKind::kEffect;
    EXPECT_FALSE(viewer->HasLineOfSightToElement(free, 1000)) << "any other element";
    EXPECT_FALSE(viewer->HasLineOfSightToElement(nullptr, 1000));
}

// ---------------------------------------------------------------------------------------------
// The repulsive point.

TEST_F(HumanSightTest, RepulsiveRadiusByPosture)
{
    // An inner radius of 4 belongs to the standing postures and 10 to the lying ones. Posture 7
    // also moves the point 10 back against the facing, from (100, 100) to (90, 100). In rows with
    // added false, the radius and place are not compared.
    struct Case {
        int32_t posture;
        bool added;
        float inner;
        VCGeoPoint2D at;
    };
    // At (100, 100) facing 4 (+x).
    const Case cases[] = {
        {0, true, 4, {100, 100}},  {5, true, 4, {100, 100}},   {9, true, 4, {100, 100}},
        {13, true, 4, {100, 100}}, {11, true, 4, {100, 100}},  {2, true, 10, {100, 100}},
        {8, true, 10, {100, 100}}, {14, true, 10, {100, 100}}, {7, true, 10, {90, 100}},
        {1, false, 0, {}},         {3, false, 0, {}},          {4, false, 0, {}},
        {6, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.posture);
        Human* human = HumanAt(100, 100);
        human->sprite->posture = c.posture;
        human->sprite->direction = 4;
        CursorList<MWRepulsivePoint*> points;
        CursorList<MWRepulsiveLine*> lines;
        // A person must not repel itself: asked with its own sprite, the method adds nothing. The
        // same empty list then serves the other asker, so the count afterwards is exactly what
        // that second call added.
        human->AddRepulsivePoints(points, lines, human->sprite);
        EXPECT_EQ(points.GetCount(), 0u) << "never for its own position";
        Human* asker = HumanAt(0, 0);
        human->AddRepulsivePoints(points, lines, asker->sprite);
        ASSERT_EQ(points.GetCount(), c.added ? 1u : 0u);
        if (!c.added) continue;
        const MWRepulsivePoint* point = *points.GetAt(0);
        // The list receives the address of the point the human owns, not a copy, so its entries
        // are good only as long as the human lives.
        EXPECT_EQ(point, human->repulsivePoint.get());
        EXPECT_FLOAT_EQ(point->innerRadius, c.inner);
        EXPECT_NEAR(point->x, c.at.x, 1e-4);
        EXPECT_NEAR(point->y, c.at.y, 1e-4);
    }
}

// ---------------------------------------------------------------------------------------------
// The mask sector at night.

TEST_F(HumanSightTest, MaskSectorAtNight)
{
    struct Case {
        const char* name;
        float bottom, top;
        int32_t posture;
        bool night;
        bool enabled;
        bool found;
    };
    // The rows fit a rule that the obstacle must span the body's sight points. Standing, these lie
    // from 2 to 32 up: 0 to 50 and 1 to 60 cover them, a top of 20 or 30 is too low and a bottom
    // of 10 too high. Lying, they are at 2, so a top of 20 will do.
    const Case cases[] = {
        {"standing under a roof", 0, 50, 0, true, true, true},
        {"by day", 0, 50, 0, false, true, false},
        {"roof below the chest", 0, 20, 0, true, true, false},
        {"lying under a low roof", 0, 20, 2, true, true, true},
        {"floating above the feet", 10, 60, 0, true, true, false},
        {"floating around the body", 1, 60, 0, true, true, true},
        {"floating below the head", 1, 30, 0, true, true, false},
        {"disabled", 0, 50, 0, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new level for each row leaves one obstacle in it, so a found number can only be that
        // of this row's block.
        level = std::make_unique<MWFastFindGrid>();
        ASSERT_TRUE(level->SetSize(1000 / 64, 700 / 64));
        ASSERT_TRUE(level->SetLayerCount(1));
        MWSightObstacle* shadow = Block(50, 50, 200, 200, c.bottom, c.top);
        Compact();
        // Switched after registration and compaction, so the answer shows that the flag is read
        // when the sector is looked up.
        shadow->enabled = c.enabled ? 1 : 0;
        engine->maskFlag = c.night ? 1 : 0;
        Human* human = HumanAt(120, 120);
        human->sprite->posture = c.posture;
        human->sprite->direction = 4;
        // -1 stands for no sector. The obstacle's number is cast because the methods answer with a
        // signed value.
        const int32_t expected = c.found ? static_cast<int32_t>(shadow->number) : -1;
        EXPECT_EQ(human->GetMaskSector(), expected);
        EXPECT_EQ(human->RefreshMaskSector(), expected);
    }
}

TEST_F(HumanSightTest, MaskSectorIsCachedForPositionAndPosture)
{
    MWSightObstacle* shadow = Block(50, 50, 200, 200, 0, 50);
    Compact();
    engine->maskFlag = 1;
    Human* human = HumanAt(120, 120);
    const auto id = static_cast<int32_t>(shadow->number);
    ASSERT_EQ(human->GetMaskSector(), id);
    // With the obstacle off, a new computation would give -1. An unchanged answer can therefore
    // only come from the cache that the first call filled.
    shadow->enabled = 0;
    EXPECT_EQ(human->GetMaskSector(), id) << "unchanged: the cache answers";
    human->sprite->posture = 6;
    EXPECT_EQ(human->GetMaskSector(), id) << "held: the cache answers";
    human->sprite->posture = 0;
    // One unit of movement is enough to drop the cached answer. The -1 found now is cached in
    // turn, which is why the refresh below, giving the number again, proves that it does not use
    // the cache.
    human->sprite->SetPosition(VCGeoPoint2D(121, 120));
    human->sprite->Update();
    EXPECT_EQ(human->GetMaskSector(), -1) << "moved: computed again";
    shadow->enabled = 1;
    EXPECT_EQ(human->RefreshMaskSector(), id) << "the refresh skips the cache";
}

// ---------------------------------------------------------------------------------------------
// The near-marker.

TEST_F(HumanSightTest, NearMarkerAtTwelve)
{
    // The two areas are told apart by address alone. They are declared outside the loop so that
    // the points and humans of each row can refer to them.
    MWSector area;
    MWSector otherArea;
    struct Case {
        const char* name;
        VCGeoPoint2D at;
        bool sameArea;
        uint8_t marker;
    };
    // The first point is 12 off in x and 9 in y, 15 in a straight line, and still marks; 13 along
    // x alone does not. So the limit of 12 is not a straight-line distance. The last row is well
    // within it but lies on another area.
    const Case cases[] = {
        {"12 away", {112, 91}, true, 1},
        {"13 away", {113, 100}, true, 0},
        {"on another area", {105, 100}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        level = std::make_unique<MWFastFindGrid>();
        ASSERT_TRUE(level->SetSize(1000 / 64, 700 / 64));
        ASSERT_TRUE(level->SetLayerCount(1));
        auto* point = new MWPointScript;
        point->x = c.at.x;
        point->y = c.at.y;
        point->area = c.sameArea ? &area : &otherArea;
        ASSERT_TRUE(level->RegisterPoint(point, 0, true));
        Compact();
        Human* human = HumanAt(100, 100);
        human->sprite->motionArea = &area;
        human->UpdateNearPointFlag();
        EXPECT_EQ(human->nearMarker, c.marker);
    }
    // The only point of the last level is at (105, 100), far from this human, so nothing nearby
    // can set the marker anew. The update may raise the marker but does not clear it.
    Human* set = HumanAt(500, 500);
    set->nearMarker = 1;
    set->UpdateNearPointFlag();
    EXPECT_EQ(set->nearMarker, 1) << "once set it stays";
}

} // namespace
