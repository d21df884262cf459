// The NPC's sight: the sight tests against the cone and the walls of a small level, the
// effective sight range at night with its cache of one tick, and the visibility ratings of
// posse members, elements and animals.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <type_traits>

#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWBrannock.h"
#include "World/MWSectorPlane.h"
#include "World/MWSectorShadow.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"
#include "support/World/GridTestSupport.h"

using namespace actortest;

namespace {

// Multiplying two uint16_t values promotes them to int, so Base() gets 300 x 300 = 90000 without a
// wrap at 16 bits.
constexpr uint16_t kRange = 300;
constexpr float kHalfAngle = 0.5f;
// A length along the ground's y is drawn shortened by this factor, so a step in y counts 1 /
// 0.57357645 = 1.743 times as far as the same step in x. SetUp applies it to the cone's sides,
// which would otherwise open too wide in y.
constexpr float kSquash = 0.57357645f;

// The NPC, a posse member, a thing and an animal, each standing in the mask region the test
// gives.
class SightNPC : public RecordingNPC<> {
public:
    // Replaces the rating's vigilance input with a plain field, so a test can raise the scores at
    // will; AnAimingNPCsScoreWrapsIn16Bits sets 255 to reach the 16-bit limit.
    uint8_t GetVigilance() override { return vigilance; }
    int32_t GetMaskSector() override { return mask; }
    uint8_t vigilance = 50;
    int32_t mask = kNoMaskSector;
};
class Member : public MWBrannock {
public:
    int32_t GetMaskSector() override { return mask; }
    int32_t mask = kNoMaskSector;
};
class Thing : public MWElementObject {
public:
    int32_t GetMaskSector() override { return mask; }
    int32_t mask = kNoMaskSector;
};
class Animal : public MWElementActorAnimal {
public:
    int32_t GetMaskSector() override { return mask; }
    int GetSizeClass() override { return 1; }
    int32_t mask = kNoMaskSector;
};

// An NPC looking along +x with a cone of half-angle 0.5 and range 300, in a level of 1000 x 700
// whose walls and lights the test adds.
class NPCSightTest : public ActorFixture {
protected:
    // The order matters. The sprite is placed and updated before GetEyePoint reads the eye, and
    // every helper below measures from that eye, so a test that moved the NPC later would have to
    // read the eye again.
    void SetUp() override
    {
        ActorFixture::SetUp();
        level = std::make_unique<MWFastFindGrid>();
        // Integer division passes 15 x 10, so the remainders of 1000 and 700 are dropped. The NPC
        // at (200, 300), with everything the tests place within 400 of it, stays inside 15 x 64 =
        // 960 by 10 x 64 = 640.
        ASSERT_TRUE(level->SetSize(1000 / 64, 700 / 64));
        ASSERT_TRUE(level->SetLayerCount(1));
        npc = NewActor<SightNPC>();
        npc->sprite->SetPosition(VCGeoPoint2D(200, 300));
        npc->sprite->Update();
        npc->grid = level.get();
        MWVisionSettings& v = npc->vision;
        v.lookState = 1;
        v.finalRange = kRange;
        v.gaze = VCGeoVector2D(1, 0);
        // Each side is rotated first and then squashed in y. With the gaze (1, 0) the second side
        // becomes (cos 0.5, sin 0.5 x 0.5736) = (0.878, 0.275), so the sides are no longer of
        // length 1.
        v.firstSide = v.gaze.Rotated(-kHalfAngle);
        v.firstSide.y *= kSquash;
        v.secondSide = v.gaze.Rotated(kHalfAngle);
        v.secondSide.y *= kSquash;
        npc->GetEyePoint(eye);
        engine->tickCounter = 10;
    }
    void TearDown() override
    {
        // The NPC holds a plain pointer into the level, which this fixture owns. It is cleared
        // while the NPC still exists, then the base fixture tears the world down, and only then
        // does the level go.
        npc->grid = nullptr;
        ActorFixture::TearDown();
        level.reset();
    }
    // The eye moved by (dx, dy, dz).
    MWVector3D FromEye(float dx, float dy, float dz) const
    {
        return MWVector3D(eye.x + dx, eye.y + dy, eye.z + dz);
    }
    // An element of the world standing on the ground dx ahead of the eye and dy aside.
    template <class T>
    T* Place(float dx, float dy)
    {
        T* element = nullptr;
        // Actors go through the fixture's NewActor. Anything else is created here and entered in
        // the engine's element list by hand, so that it counts as part of the world. The test
        // keeps only a plain pointer and must not delete it.
        if constexpr (std::is_base_of_v<MWElementActor, T>) {
            element = NewActor<T>();
        } else {
            element = new T;
            engine->elementList.push_back(element);
        }
        element->sprite->SetPosition(VCGeoPoint2D(eye.x + dx, eye.y + dy));
        element->sprite->Update();
        return element;
    }
    // A wall from (x0, y0) to (x1, y1) relative to the eye, `top` high.
    void Wall(float x0, float y0, float x1, float y1, float top)
    {
        MWSightObstacle* obstacle =
            ReadObstacle(BlockRecord(eye.x + x0, eye.y + y0, eye.x + x1, eye.y + y1, top));
        EXPECT_TRUE(level->RegisterSightObstacle(obstacle, 0, true));
    }
    // A lit sector over the gaze's sample point, its light `height` above the ground there.
    MWSectorShadow* Light(float height)
    {
        const VCGeoPoint2D at(eye.x + Base() / 2.0f, eye.y);
        auto* light = MakeSector<MWSectorShadow>(MWSector::kKindShadow, {{at.x - 20, at.y - 20},
                                                                         {at.x + 20, at.y - 20},
                                                                         {at.x + 20, at.y + 20},
                                                                         {at.x - 20, at.y + 20}});
        light->groundPoint = MWVector3D(at.x, at.y, height);
        EXPECT_TRUE(level->RegisterSector(light, 0, true));
        return light;
    }
    // The sight range of the open ground in daylight: the range less the eye's height.
    float Base() const { return std::sqrt(static_cast<float>(kRange * kRange) - eye.z * eye.z); }

    std::unique_ptr<MWFastFindGrid> level;
    SightNPC* npc = nullptr;
    MWVector3D eye;
};

// ---------------------------------------------------------------------------------------------
// Sight tests.

TEST_F(NPCSightTest, PointTestsByRangeGazeConeAndWalls)
{
    // The line to the point (100, 25) runs through y 10 to 15 while x goes from 40 to 60, so it
    // meets this wall. Straight ahead y stays 0 and passes it. Weighted, (100, 25) lies atan(43.6
    // / 100) = 0.41 off the gaze, inside the cone, so only the wall can hide it.
    Wall(40, 5, 60, 20, 100);
    ASSERT_TRUE(level->CompactTables());
    struct Case {
        const char* name;
        MWVector3D point;
        // CanSeePoint heeds range and walls but no direction, so it sees the point behind.
        // IsPointVisible heeds the cone and walls, and the range as well when its flag is true;
        // with the flag it agrees with IsPointInViewCone in all five rows.
        bool canSee, visible, visibleFull, inCone;
    } cases[] = {
        {"ahead", FromEye(100, 0, 0), true, true, true, true},
        {"behind", FromEye(-100, 0, 0), true, false, false, false},
        // Only the range test knows the range.
        {"ahead beyond the range", FromEye(400, 0, 0), false, true, false, false},
        // y counts 1.74 times: 100 aside is 174 away.
        {"beside the cone", FromEye(50, -100, 0), true, false, false, false},
        {"behind a wall", FromEye(100, 25, 0), false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(npc->CanSeePoint(c.point), c.canSee);
        EXPECT_EQ(npc->IsPointVisible(c.point, false), c.visible);
        EXPECT_EQ(npc->IsPointVisible(c.point, true), c.visibleFull);
        EXPECT_EQ(npc->IsPointInViewCone(c.point, nullptr), c.inCone);
    }
    // Looking nowhere (and fading) the NPC sees nothing.
    for (uint8_t state : {0, 8}) {
        npc->vision.lookState = state;
        EXPECT_FALSE(npc->CanSeePoint(FromEye(100, 0, 0)));
        EXPECT_FALSE(npc->IsPointInViewCone(FromEye(100, 0, 0), nullptr));
    }
}

TEST_F(NPCSightTest, ElementAndActorTestsTakeAnySightPoint)
{
    // A wall 10 high hides a standing member's lowest point but not his chest or head.
    Wall(90, -10, 95, 10, 10);
    ASSERT_TRUE(level->CompactTables());
    Member* low = Place<Member>(100, 0);
    Member* behind = Place<Member>(-100, 0);
    EXPECT_TRUE(npc->CanSeeElement(low));
    EXPECT_TRUE(npc->CanSeeActor(low));
    EXPECT_TRUE(npc->CanSeeElementPosition(low));
    // Only the element test looks along the gaze.
    EXPECT_FALSE(npc->CanSeeElement(behind));
    EXPECT_TRUE(npc->CanSeeActor(behind));
    // An inactive actor is not seen, although the same actor in the same place was seen a line
    // earlier.
    behind->active = 0;
    EXPECT_FALSE(npc->CanSeeActor(behind));
    EXPECT_FALSE(npc->CanSeeElement(nullptr));
}

// ---------------------------------------------------------------------------------------------
// Effective sight range.

TEST_F(NPCSightTest, AtNightTheNearestLightSetsTheRange)
{
    // In the dark the factor falls from 1 at a distance of 10 to a floor of 0.5 at 110. At 60 it
    // is 1 - 0.5 x (60 - 10) / 100 = 0.75. The day row puts the light 500 away to show that by day
    // its distance does not matter.
    struct Case {
        const char* name;
        bool night;
        float lightHeight;
        float factor;
    } cases[] = {
        {"day", false, 500, 1.0f},
        {"within 10 of the light", true, 10, 1.0f},
        {"60 from the light", true, 60, 0.75f},
        {"110 from the light", true, 110, 0.5f},
        {"far from the light", true, 300, 0.5f},
    };
    // The light is registered once and only its height changes in the loop, so the range has to
    // read groundPoint at each query and not a copy taken when the tables were compacted.
    MWSectorShadow* light = Light(0);
    ASSERT_TRUE(level->CompactTables());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tick for each row, since the range is cached per tick and a later row would
        // otherwise be answered with the first row's value.
        ++engine->tickCounter;
        engine->maskFlag = c.night ? 1 : 0;
        light->groundPoint.z = c.lightHeight;
        EXPECT_NEAR(npc->GetEffectiveSightRange(eye, nullptr), Base() * c.factor, 0.01f);
    }
    engine->maskFlag = 0;
}

TEST_F(NPCSightTest, TheRangeIsKeptForOneTickOnly)
{
    EXPECT_NEAR(npc->GetEffectiveSightRange(eye, nullptr), Base(), 0.01f);
    // The changed range must not show within the same tick; once the tick advances, the next call
    // works with 100 instead of 300.
    npc->vision.finalRange = 100;
    EXPECT_NEAR(npc->GetEffectiveSightRange(eye, nullptr), Base(), 0.01f) << "read from the cache";
    ++engine->tickCounter;
    EXPECT_NEAR(npc->GetEffectiveSightRange(eye, nullptr), std::sqrt(10000.0f - eye.z * eye.z),
                0.01f);
    // An eye as high as the range sees no ground at all.
    ++engine->tickCounter;
    // The eye is raised to z = 100, equal to the range, so 100 x 100 - 100 x 100 leaves a reach of
    // 0. The tick was advanced first, or the cached reach would be returned whatever point is
    // passed.
    EXPECT_EQ(npc->GetEffectiveSightRange(FromEye(0, 0, 100 - eye.z), nullptr), 0.0f);
}

TEST_F(NPCSightTest, EachFloorKeepsItsOwnRange)
{
    // The flat top of an obstacle 10 high: the eye stands 10 above it.
    MWSightObstacle obstacle;
    obstacle.topTriangle.SetVertices({0, 0, 10}, {100, 0, 10}, {0, 100, 10});
    // The plane is derived from the vertices, so it is computed after they are set; the height of
    // the floor under the eye comes from it.
    obstacle.topTriangle.ComputePlane();
    MWSectorPlane top;
    top.obstacle = &obstacle;
    const float overTop =
        std::sqrt(static_cast<float>(kRange * kRange) - (eye.z - 10.0f) * (eye.z - 10.0f));
    EXPECT_NEAR(npc->GetEffectiveSightRange(eye, &top), overTop, 0.01f);
    EXPECT_NEAR(npc->GetEffectiveSightRange(eye, nullptr), Base(), 0.01f);
    // Both floors were queried in this tick. With the range changed, both must still return their
    // old values, which shows that the second query did not overwrite the cached range of the
    // first.
    npc->vision.finalRange = 100;
    EXPECT_NEAR(npc->GetEffectiveSightRange(eye, &top), overTop, 0.01f);
    EXPECT_NEAR(npc->GetEffectiveSightRange(eye, nullptr), Base(), 0.01f);
}

// ---------------------------------------------------------------------------------------------
// Ratings.

TEST_F(NPCSightTest, DistanceScoreFallsWithTheSquaredRatio)
{
    // Ratios outside 0 to 1 are clamped: -1 scores like 0 and 2 like 1. NaN must be caught apart,
    // as it fails every ordered comparison and converting it to an integer is undefined.
    const std::pair<float, int32_t> cases[] = {
        {0.0f, 1650}, {0.25f, 309}, {1.0f, 0}, {-1.0f, 1650}, {2.0f, 0}, {std::nanf(""), 0},
    };
    for (const auto& [ratio, score] : cases) EXPECT_EQ(npc->RateByDistance(ratio), score) << ratio;
}

TEST_F(NPCSightTest, AMemberVeryCloseInFrontIsSeenNearWhateverTheLight)
{
    Member* member = Place<Member>(14, 0);
    // The world point is lifted to the eye's own height, so the distance is exactly 14 and the
    // member's body height plays no part. The near rating is the category 2 with a fixed score of
    // 2000, by day and by night.
    member->sprite->worldPoint = FromEye(14, 0, 0);
    for (uint8_t night : {0, 1}) {
        engine->maskFlag = night;
        uint16_t score = 0;
        EXPECT_EQ(npc->RateActorVisibility(member, &score, nullptr, 0), 2);
        EXPECT_EQ(score, 2000);
    }
    engine->maskFlag = 0;
    // Behind the gaze even 20 away is not seen.
    member->sprite->worldPoint = FromEye(-20, 0, 0);
    // Starts at 99 so that the check for 0 proves the score is written even when the member is not
    // seen.
    uint16_t score = 99;
    EXPECT_EQ(npc->RateActorVisibility(member, &score, nullptr, 0), 0);
    EXPECT_EQ(score, 0);
}

TEST_F(NPCSightTest, WhatTheMemberDoesMultipliesTheScore)
{
    Member* member = Place<Member>(100, 0);
    // The score of a member who has just been made, without a step, is the unit for all the rows,
    // so distance and vigilance cancel out and only the factor is tested.
    uint16_t base = 0;
    ASSERT_NE(npc->RateActorVisibility(member, &base, nullptr, 0), 0);
    ASSERT_GT(base, 0);
    struct Case {
        int32_t action;
        int32_t command;
        float factor;
    } cases[] = {
        {0, 99, 1.0f},   {3, 99, 2.0f},  {50, 99, 2.0f},  {266, 99, 2.0f}, {5, 99, 4.0f},
        {194, 99, 4.0f}, {9, 99, 0.4f},  {9, 27, 0.25f},  {15, 99, 3.5f},  {90, 99, 3.5f},
        {16, 99, 2.5f},  {19, 99, 5.0f}, {119, 99, 5.0f}, {68, 99, 3.0f},  {84, 99, 0.6f},
        {47, 99, 4.0f},  {64, 99, 3.5f}, {1, 99, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.action << ", command " << c.command);
        member->actionCode = c.action;
        member->currentStep = OwnedStep(c.command, member);
        uint16_t score = 0;
        npc->RateActorVisibility(member, &score, nullptr, 0);
        // The product is cut, not rounded: a base of 309 with factor 0.4 gives 123.6 and is stored
        // as 123.
        EXPECT_EQ(score, static_cast<uint16_t>(static_cast<float>(base) * c.factor));
    }
    member->currentStep = nullptr;
}

TEST_F(NPCSightTest, AnAimingNPCsScoreWrapsIn16Bits)
{
    // Top vigilance, a distance of only 16 and action 19 with its factor of 5 lift the plain score
    // high enough for ten times its value to leave 16 bits.
    npc->vigilance = 255;
    Member* member = Place<Member>(16, 0);
    member->actionCode = 19;
    uint16_t plain = 0;
    ASSERT_NE(npc->RateActorVisibility(member, &plain, nullptr, 0), 0);
    npc->vision.aimed = 1;
    uint16_t aimed = 0;
    EXPECT_NE(npc->RateActorVisibility(member, &aimed, nullptr, 0), 0);
    // Makes sure that the wrap is really exercised. The product is computed as int, and the cast
    // below keeps its low 16 bits: a plain score of 7000 would give 70000 - 65536 = 4464.
    ASSERT_GT(plain * 10, 0xFFFF);
    EXPECT_EQ(aimed, static_cast<uint16_t>(plain * 10));
}

TEST_F(NPCSightTest, TheShownNPCWritesWhichSightPointsItSees)
{
    // The wall hides the lowest of the three points only.
    Wall(90, -10, 95, 10, 10);
    ASSERT_TRUE(level->CompactTables());
    Member* member = Place<Member>(100, 0);
    uint16_t score = 0;
    EXPECT_NE(npc->RateActorVisibility(member, &score, nullptr, 0), 0);
    // The member is rated as seen, yet its marks stay 0, because they are written only when the
    // NPC is the engine's viewConeElement. The third entry belongs to the lowest point, the one
    // the wall hides.
    EXPECT_EQ(member->visiblePart, (std::array<uint8_t, 3>{0, 0, 0})) << "not the shown NPC";
    engine->viewConeElement = npc;
    EXPECT_NE(npc->RateActorVisibility(member, &score, nullptr, 0), 0);
    EXPECT_EQ(member->visiblePart, (std::array<uint8_t, 3>{1, 1, 0}));
    // The engine must not keep a pointer to the NPC into the teardown.
    engine->viewConeElement = nullptr;
}

TEST_F(NPCSightTest, MaskRegionsHideMembersAndThingsElsewhereButAnimalsAtHome)
{
    Member* member = Place<Member>(100, 0);
    Thing* thing = Place<Thing>(100, 10);
    Animal* animal = Place<Animal>(100, -10);
    struct Case {
        // A member or thing is seen when its own region is -1 or equals the NPC's, so an NPC in 3
        // still sees one in the open. An animal is hidden only when both stand in the same region
        // other than -1, as in the row 3 / 3.
        int32_t npcMask, otherMask;
        bool memberSeen, animalSeen;
    } cases[] = {
        {-1, -1, true, true}, {3, 3, true, false}, {-1, 3, false, true},
        {4, 3, false, true},  {3, -1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.npcMask << " / " << c.otherMask);
        npc->mask = c.npcMask;
        member->mask = thing->mask = animal->mask = c.otherMask;
        uint16_t score = 0;
        EXPECT_EQ(npc->RateActorVisibility(member, &score, nullptr, 0) != 0, c.memberSeen);
        EXPECT_EQ(npc->RateElementVisibility(thing, &score) != 0, c.memberSeen);
        EXPECT_EQ(npc->RateAnimalVisibility(animal, &score), c.animalSeen);
    }
}

TEST_F(NPCSightTest, ObjectTypesRateNearAndMovingThingsApart)
{
    Thing* thing = Place<Thing>(100, 0);
    uint16_t plain = 0;
    ASSERT_EQ(npc->RateElementVisibility(thing, &plain), 1);
    struct Case {
        const char* name;
        uint16_t subtype;
        float ahead;
        bool moving;
        int32_t category;
        float factor;
    } cases[] = {
        {"type 3 near", 3, 100, false, 2, 1.0f},
        {"type 3 beyond 200", 3, 250, false, 1, 1.0f},
        {"type 6 lying", 6, 100, false, 1, 0.1f},
        {"type 6 flying", 6, 100, true, 1, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        thing->subtype = c.subtype;
        thing->sprite->SetPosition(VCGeoPoint2D(eye.x + c.ahead, eye.y));
        thing->sprite->Update();
        thing->sprite->worldMotionVector = MWVector3D(c.moving ? 1.0f : 0.0f, 0, 0);
        uint16_t expected = 0;
        // Type 0 is rated at the same place and with the same motion to get the score before the
        // factor, then the row's type is put back. The falloff with distance thus drops out, and
        // the row at 250 needs no number of its own.
        thing->subtype = 0;
        npc->RateElementVisibility(thing, &expected);
        thing->subtype = c.subtype;
        uint16_t score = 0;
        EXPECT_EQ(npc->RateElementVisibility(thing, &score), c.category);
        EXPECT_EQ(score, static_cast<uint16_t>(static_cast<float>(expected) * c.factor));
    }
}

TEST_F(NPCSightTest, AtNightPointsAreSeenAtHalfTheRange)
{
    const MWVector3D point = FromEye(200, 0, 0);
    EXPECT_TRUE(npc->RatePointVisibility(point));
    // Without a light the reach halves to less than 150, so 200 ahead is lost and 140 is still
    // seen. The tick stays the same, so this rating must not fall back on a range kept from the
    // daylight call.
    engine->maskFlag = 1;
    EXPECT_FALSE(npc->RatePointVisibility(point));
    EXPECT_TRUE(npc->RatePointVisibility(FromEye(140, 0, 0)));
    engine->maskFlag = 0;
}

TEST_F(NPCSightTest, NoRangeRatesNothing)
{
    // No finite ratio of distance to range exists here. The thing, 1 below the eye, still gets
    // category 1, but its score is written as 0 and does not keep the 99.
    npc->vision.finalRange = 0;
    Thing* thing = Place<Thing>(0, 0);
    thing->sprite->worldPoint = FromEye(0, 0, -1);
    uint16_t score = 99;
    EXPECT_EQ(npc->RateElementVisibility(thing, &score), 1);
    EXPECT_EQ(score, 0);
}

} // namespace
