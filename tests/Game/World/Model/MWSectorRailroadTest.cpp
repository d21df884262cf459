// Railroads: where an element may board the train, which riders stay on it, and the display
// levels of those alongside it.
#include <gtest/gtest.h>

#include "Elements/MWElementMobile.h"
#include "Elements/MWSprite.h"
#include "World/MWLineDisplayOrder.h"
#include "World/MWSectorRailroad.h"
#include "support/TestElement.h"

namespace {

// A train running along x (or against it) on a track from x = 0 to x = 1000, y 0 to 100.
class Railroad : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (VCGeoPoint2D corner : {VCGeoPoint2D(0, 0), VCGeoPoint2D(1000, 0),
                                    VCGeoPoint2D(1000, 100), VCGeoPoint2D(0, 100)})
            railroad.AddPoint(corner);
        railroad.GetShapeClass();
        railroad.train = &train;
        railroad.frontLine = &front;
        railroad.backLine = &back;
        railroad.trackDirection = {1, 0};
        railroad.sideVector = {1, 0}; // riders must keep y above the limit's
        railroad.limitPoint = {500, 20};
        // The reference points are 100 apart along the track, and the train itself stands at x =
        // 400, between the two limits 350 and 500 that the boarding cases use.
        train.r1 = {100, 50};
        train.r2 = {200, 50};
        train.r3 = {300, 50};
        PlaceAtWorldPoint(train, 400, 0);
        // The riders' expected level of 9 further down is this layer less one.
        train.sprite->displayLayer = 10;
    }

    // The default kind counts as an actor for CheckRiders, while 0x1 does not. The list owns each
    // rider through a pointer, so the returned reference stays good when later calls make the list
    // grow.
    MWElement& Rider(float x, float y, uint32_t kind = 0x17)
    {
        auto& rider = riders.emplace_back(std::make_unique<TestElement>());
        rider->kind = kind;
        PlaceAtWorldPoint(*rider, x, y);
        return *rider;
    }

    MWSectorRailroad railroad;
    MWElementMobile train;
    MWLineDisplayOrder front;
    MWLineDisplayOrder back;
    std::vector<std::unique_ptr<MWElement>> riders;
};

} // namespace

// Points one unit apart pin down the strict comparisons: 99 is behind R1 and boards, 100 is not;
// 201 is past R2 and boards, 200 is not. In the reversed rows the reference points are mirrored
// about x = 500, but "ahead" and "behind" for the limit still speak of x: a moving train running
// along x needs the limit at 500, one running against x needs it at 350.
TEST_F(Railroad, BoardingDependsOnTheReferencePointsAndTheTrainsMotion)
{
    const struct {
        const char* name;
        VCGeoVector2D direction;
        bool reversed; // reference points mirrored for a train running against x
        float speed;
        VCGeoPoint2D limit;
        VCGeoPoint2D point;
        bool boards;
    } cases[] = {
        {"behind R1", {1, 0}, false, 0, {500, 20}, {99, 10}, true},
        {"at R1, standing, not past R2", {1, 0}, false, 0, {500, 20}, {100, 10}, false},
        {"standing, past R2", {1, 0}, false, 0, {500, 20}, {201, 10}, true},
        {"standing, at R2", {1, 0}, false, 0, {500, 20}, {200, 10}, false},
        {"moving, past R3, limit ahead", {1, 0}, false, 2, {500, 20}, {301, 10}, true},
        {"moving, past R3, limit behind", {1, 0}, false, 2, {350, 20}, {301, 10}, false},
        {"moving, before R3", {1, 0}, false, 2, {500, 20}, {250, 10}, false},
        {"reversed, at R1, standing", {-1, 0}, true, 0, {500, 20}, {900, 10}, true},
        {"reversed, moving, limit behind", {-1, 0}, true, -2, {350, 20}, {750, 10}, true},
        {"reversed, moving, limit ahead", {-1, 0}, true, -2, {500, 20}, {750, 10}, false},
        {"reversed, behind R1", {-1, 0}, true, -2, {500, 20}, {901, 10}, true},
    };
    for (const auto& c : cases) {
        train.r1 = c.reversed ? VCGeoPoint2D(900, 50) : VCGeoPoint2D(100, 50);
        train.r2 = c.reversed ? VCGeoPoint2D(800, 50) : VCGeoPoint2D(200, 50);
        train.r3 = c.reversed ? VCGeoPoint2D(700, 50) : VCGeoPoint2D(300, 50);
        railroad.trackDirection = c.direction;
        railroad.limitPoint = c.limit;
        train.speed = c.speed;
        EXPECT_EQ(railroad.CanBoardAt(c.point), c.boards) << c.name;
    }
}

TEST_F(Railroad, CheckRidersDropsTheFallenAndTheDepartedAndStopsAtOneBeyondTheLimit)
{
    MWElement& crate = Rider(2000, 2000, 0x1); // not an actor: kept wherever it is
    MWElement& departed = Rider(1200, 50);
    MWElement& fallen = Rider(600, 50);
    fallen.sprite->posture = MWPositionInterface::kPostureDead;
    MWElement& rider = Rider(600, 50);
    // The two riders to be dropped stand next to each other in the list, so a walk that skipped
    // the entry after a removed one would leave the fallen rider aboard and the count at 3.
    for (MWElement* e : {&crate, &departed, &fallen, &rider}) railroad.AddElement(e);

    EXPECT_TRUE(railroad.CheckRiders());
    ASSERT_EQ(railroad.elements.GetCount(), 2u);
    EXPECT_EQ(*railroad.elements.GetAt(0), &crate);
    EXPECT_EQ(*railroad.elements.GetAt(1), &rider);

    // With the limit at (500, 20), the cross product of (1, 0) and (100, -10) is -10, so this
    // rider is beyond; at y = 50 it would be 30.
    MWElement& beyond = Rider(600, 10); // cross(side, position - limit) < 0
    railroad.AddElement(&beyond);
    // This one is off the track, which ends at x = 1000, and would be dropped if the walk reached
    // it. A count still at 4 shows that it did not.
    MWElement& later = Rider(1200, 50);
    railroad.AddElement(&later);
    EXPECT_FALSE(railroad.CheckRiders());
    EXPECT_EQ(railroad.elements.GetCount(), 4u) << "the walk stops at the first rider beyond";

    railroad.RemoveElement(&beyond);
    // Removing an element that is no longer listed changes nothing: the count goes from 4 to 3
    // once, not twice.
    railroad.RemoveElement(&beyond);
    EXPECT_EQ(railroad.elements.GetCount(), 3u);
    EXPECT_TRUE(railroad.CheckRiders());
    // A railroad without riders passes the check even with no train or lines set.
    MWSectorRailroad empty;
    EXPECT_TRUE(empty.CheckRiders());
}

// Lying and dead riders get the level wherever they are, even at (0, 0). A standing rider has to
// be past R2 at x = 200 and on the right side of both display lines as seen from the limit.
TEST_F(Railroad, RidersBesideTheTrainAreDrawnJustBelowIt)
{
    train.facing = {1, 0};
    front.p0 = {700, 0};
    front.p1 = {700, 100};
    back.p0 = {300, 0};
    back.p1 = {400, 0};
    // Seen from the limit (500, 20), alongside means x >= 500 (front) and y >= 20 (back).
    railroad.limitPoint = {500, 20};
    const struct {
        const char* name;
        VCGeoPoint2D at;
        uint32_t posture;
        int32_t level;
    } cases[] = {
        {"lying anywhere", {0, 0}, MWPositionInterface::kPostureLying, 9},
        {"dying anywhere", {0, 0}, MWPositionInterface::kPostureDead, 9},
        {"standing alongside", {600, 50}, 0, 9},
        {"standing behind R2", {150, 50}, 0, 0},
        {"standing short of the limit", {400, 50}, 0, 0},
        {"standing on the near side of the back line", {600, 10}, 0, 0},
    };
    for (const auto& c : cases) {
        MWElement& rider = Rider(c.at.x, c.at.y);
        rider.sprite->posture = c.posture;
        // Each case is judged with its own rider alone; the riders of earlier cases leave the
        // railroad but live on in the fixture's list.
        railroad.elements.RemoveAll();
        railroad.AddElement(&rider);
        railroad.UpdateRiderDisplayLevels();
        EXPECT_EQ(rider.sprite->displayLayer, c.level) << c.name;
    }
}
