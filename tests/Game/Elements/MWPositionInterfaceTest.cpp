// Positions: the three forms on flat ground and on view-area planes, each update form, turning,
// progress, posture boxes, locations, arrival, the save record and one step with avoidance.
#include "Elements/MWPositionInterface.h"

#include <gtest/gtest.h>

#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWLocation.h"
#include "Elements/MWSprite.h"
#include "World/MWEngine.h"
#include "World/MWRepulsiveLine.h"
#include "World/MWRepulsivePoint.h"
#include "World/MWSector.h"
#include "World/MWSightObstacle.h"
#include "support/RepulsivePost.h"
#include "support/TestElement.h"
#include "support/World/WorldModelTestFile.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The plane has z = a*x + b*y + c, where y is the world y, itself ground y + z. Solved for a
// ground point that gives z = (a*x + b*groundY + c) / (1 - b), which is why a slope of b = 1 needs
// a case of its own.
TEST(PositionTest, FormsOnFlatGroundAndPlanes)
{
    struct Case {
        const char* name;
        bool plane;
        float a, b, c;
        VCGeoPoint2D ground;
        float z;
    };
    // For b = 0.5 at ground y 10, z = 5 / 0.5 = 10, and the world y becomes 20. For a = 0.25 and c
    // = 3 at x = 8, z = 2 + 3 = 5. For b = 1 the divisor is zero, so the expected 12 is the
    // undivided 10 + 2.
    const Case cases[] = {
        {"flat ground", false, 0, 0, 0, {5.0f, 10.0f}, 0.0f},
        {"b = 0.5", true, 0.0f, 0.5f, 0.0f, {0.0f, 10.0f}, 10.0f},
        {"a and c", true, 0.25f, 0.0f, 3.0f, {8.0f, 1.0f}, 5.0f},
        // No solution for a plane with b = 1: the height of the plane under the ground point.
        {"b = 1", true, 0.0f, 1.0f, 2.0f, {0.0f, 10.0f}, 12.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MWSightObstacle obstacle;
        obstacle.topTriangle.a = c.a;
        obstacle.topTriangle.b = c.b;
        obstacle.topTriangle.c = c.c;
        MWPositionInterface position;
        // The half in x makes the rounding visible: ground x 0 gives -2.5, which must become -3.
        // Cutting off the fraction would give -2 and shift the picture by one pixel left of the
        // origin.
        position.hotPoint = VCGeoVector2D(2.5f, 4.0f);
        // The flat case gets no view area at all, so its zero height comes from the missing plane
        // and not from zero coefficients.
        if (c.plane) position.SetViewArea(&obstacle);
        position.SetPosition(c.ground);
        position.Update();
        // The three form flags together make 7: world 1, ground 2 and top-left 4. SetPosition
        // leaves the ground flag alone, so Update had to derive the other two.
        EXPECT_EQ(position.validFlags, 7u);
        EXPECT_TRUE(std::isfinite(position.worldPoint.z));
        EXPECT_FLOAT_EQ(position.worldPoint.z, c.z);
        EXPECT_FLOAT_EQ(position.worldPoint.y, c.ground.y + c.z);
        EXPECT_EQ(position.topLeft,
                  VCGeoPoint2D(std::floor(c.ground.x - 2.5f), std::floor(c.ground.y - 4.0f)));
        // The motion vector takes the same plane.
        position.targetPoint = c.ground.Plus({0.0f, 1.0f});
        // The target was written straight into the field, so the motion is marked stale by hand
        // before it is computed again.
        position.InvalidateMotion();
        position.UpdateMotionVector(true);
        EXPECT_TRUE(std::isfinite(position.worldMotionVector.z));
        EXPECT_TRUE(std::isfinite(position.worldMotionVector.y));
        EXPECT_EQ(position.targetDirection, 8); // down the screen
    }
}

// Each block makes one form valid and expects Update to rebuild the others from it. The numbers
// change from block to block, so a form left over from the block before would show up as a wrong
// value.
TEST(PositionTest, UpdateFromEachFormAlone)
{
    MWPositionInterface position;
    position.hotPoint = VCGeoVector2D(1.5f, 2.0f);
    position.standingBox = VCGeoBoundingBox2D(-1, -1, 1, 1);
    // World point alone.
    position.worldPoint = MWVector3D(10.0f, 20.0f, 0.0f);
    // The assignment also clears the other two flags. The world point is written directly, so
    // nothing else declares it the valid form.
    position.validFlags = MWPositionInterface::kWorldValid;
    position.Update();
    EXPECT_EQ(position.groundPoint, VCGeoPoint2D(10.0f, 20.0f));
    // 10 - 1.5 = 8.5 is rounded down to 8, and 20 - 2 = 18. The box is placed around the ground
    // point, not around this corner: 10 - 1 = 9 and 20 - 1 = 19.
    EXPECT_EQ(position.topLeft, VCGeoPoint2D(8.0f, 18.0f));
    EXPECT_EQ(position.boundingBox.min, VCGeoPoint2D(9.0f, 19.0f));
    // Ground point alone.
    position.SetPosition({30.0f, 40.0f});
    EXPECT_EQ(position.validFlags, MWPositionInterface::kGroundValid);
    position.Update();
    EXPECT_EQ(position.worldPoint.y, 40.0f);
    EXPECT_EQ(position.topLeft, VCGeoPoint2D(28.0f, 38.0f));
    // Top-left alone (rounded down).
    position.SetTopLeft({50.7f, 60.2f});
    EXPECT_EQ(position.topLeft, VCGeoPoint2D(50.0f, 60.0f));
    position.Update();
    // The way back adds the hot point to the rounded corner: 50 + 1.5 = 51.5 and 60 + 2 = 62. The
    // fractions .7 and .2 passed to SetTopLeft are gone for good, so a round trip through the
    // top-left form can move a position by up to a pixel.
    EXPECT_EQ(position.groundPoint, VCGeoPoint2D(51.5f, 62.0f));
    EXPECT_EQ(position.worldPoint.x, 51.5f);
    EXPECT_EQ(position.boundingBox.max, VCGeoPoint2D(52.5f, 63.0f));
    // The single-form updates.
    position.SetPosition({5.0f, 6.0f});
    position.UpdateWorld();
    // Ground 2 plus world 1. Each single-form update adds its own flag and keeps those already
    // set.
    EXPECT_EQ(position.validFlags, 3u);
    position.UpdateTopLeft();
    EXPECT_EQ(position.validFlags, 7u);
    position.SetTopLeft({0.0f, 0.0f});
    position.UpdateAnchor();
    EXPECT_EQ(position.groundPoint, VCGeoPoint2D(1.5f, 2.0f));
    // Top-left 4 plus ground 2: UpdateAnchor restores the ground point but leaves the world point
    // stale, so its flag stays clear.
    EXPECT_EQ(position.validFlags, 6u);
}

// The compass has 16 directions and wraps, so 0 turns to 15 in one step. A turn takes the shorter
// way round, and at exactly half a circle it goes counter-clockwise.
TEST(PositionTest, Turning)
{
    struct Case {
        const char* name;
        // Selects the method under test. TurnStepFast moves two directions at a time, but goes
        // just one when the target is next to it, so that it does not overshoot.
        int kind; // 0 TurnStep, 1 TurnStepFast
        uint8_t avoiding;
        // While avoiding, this counts how steadily one way of turning has been wanted: positive
        // for clockwise, negative for counter-clockwise, with 2 and -2 as the values at which the
        // body really turns. It keeps a mover that is pushed to and fro from jittering.
        int8_t bias;
        uint16_t from, to;
        uint16_t direction;
        int8_t biasAfter;
        // True as long as there was something to turn, even on a tick that merely waits and leaves
        // the direction alone. False means the direction already matched the target.
        bool result;
    };
    const Case cases[] = {
        {"to 8 turns counter-clockwise", 0, 0, 0, 0, 8, 15, 0, true},
        {"to 7 turns clockwise", 0, 0, 0, 0, 7, 1, 0, true},
        {"already there", 0, 0, 0, 3, 3, 3, 0, false},
        {"avoiding, bias 0 waits", 0, 1, 0, 0, 4, 0, 1, true},
        {"avoiding, bias 1 waits", 0, 1, 1, 0, 4, 0, 2, true},
        {"avoiding, bias 2 turns", 0, 1, 2, 0, 4, 1, 2, true},
        {"avoiding, reversal resets", 0, 1, 2, 0, 12, 0, 0, true},
        {"avoiding, bias -2 turns back", 0, 1, -2, 0, 12, 15, -2, true},
        {"fast snaps from 0 to 1", 1, 0, 0, 0, 1, 1, 0, true},
        {"fast snaps from 0 to 15", 1, 0, 0, 0, 15, 15, 0, true},
        {"fast 0 to 3 goes to 2", 1, 0, 0, 0, 3, 2, 0, true},
        {"fast 0 to 10 goes to 14", 1, 0, 0, 0, 10, 14, 0, true},
        {"fast already there", 1, 0, 0, 6, 6, 6, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MWPositionInterface position;
        position.avoiding = c.avoiding;
        position.turnBias = c.bias;
        position.direction = c.from;
        position.SetDirection(c.to + 16); // masked to the compass
        const bool result = c.kind == 0 ? position.TurnStep() : position.TurnStepFast();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(position.direction, c.direction);
        EXPECT_EQ(position.turnBias, c.biasAfter);
    }
    // A reversal after a steady turn costs three ticks; the fourth turns.
    MWPositionInterface steady;
    // The bias runs 2, 0, -1, -2 over the three waiting ticks: the first reversal drops it to 0 at
    // once, then it builds up the other way. The fourth tick finds -2 and turns from 0 to 15.
    steady.avoiding = 1;
    steady.turnBias = 2;
    steady.SetDirection(12);
    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_TRUE(steady.TurnStep());
        EXPECT_EQ(steady.direction, 0) << tick;
    }
    EXPECT_TRUE(steady.TurnStep());
    EXPECT_EQ(steady.direction, 15);
    // The delayed turn counts down even when there is nothing to turn.
    MWPositionInterface delayed;
    // Two calls report true while the delay runs down, although direction and target agree; the
    // third reports false. The delay is then spent, so the next call, with a new target, turns at
    // once and leaves the delay at 3 again.
    EXPECT_TRUE(delayed.TurnStepDelayed(3));
    EXPECT_TRUE(delayed.TurnStepDelayed(3));
    EXPECT_FALSE(delayed.TurnStepDelayed(3));
    delayed.SetDirection(2);
    EXPECT_TRUE(delayed.TurnStepDelayed(3));
    EXPECT_EQ(delayed.direction, 1);
    EXPECT_EQ(delayed.turnDelay, 3);
}

// Progress is judged against a remembered point. The first call has none to compare with and
// counts as progress.
TEST(PositionTest, ProgressAndStuck)
{
    MWPositionInterface position;
    EXPECT_TRUE(position.NoteProgress({10.0f, 10.0f}));
    // A move of 0.3 by 0.4 is too small to count. It raises the stuck count and takes 0.2 off the
    // radius, which lets a mover that is held up squeeze through narrower gaps.
    EXPECT_FALSE(position.NoteProgress({10.3f, 9.6f}));
    EXPECT_EQ(position.stuckCount, 1);
    EXPECT_FLOAT_EQ(position.radius, 3.8f);
    // 1.0 is the floor: another call without progress leaves the radius there. Real progress, 0.5
    // along x below, puts it back to 4.0 in one go and clears the count.
    position.radius = 1.0f;
    EXPECT_FALSE(position.NoteProgress({10.0f, 10.0f}));
    EXPECT_FLOAT_EQ(position.radius, 1.0f);
    EXPECT_TRUE(position.NoteProgress({10.5f, 10.0f}));
    EXPECT_EQ(position.stuckCount, 0);
    EXPECT_FLOAT_EQ(position.radius, 4.0f);
    // Set by hand to spare the loop of calls without progress that would bring the count this
    // high.
    position.stuckCount = 51;
    EXPECT_TRUE(position.IsStuck());
    position.ResetProgress();
    EXPECT_FALSE(position.IsStuck());
    EXPECT_TRUE(position.NoteProgress({10.0f, 10.0f}));
}

TEST(PositionTest, PostureBoxes)
{
    const VCGeoBoundingBox2D standing(-2, -6, 2, 0);
    const VCGeoBoundingBox2D lying(-8, -2, 8, 2);
    const VCGeoBoundingBox2D empty(0, 0, 0, 0);
    struct Case {
        int32_t posture;
        uint8_t upright;
        VCGeoBoundingBox2D box;
        uint16_t index;
    };
    // The upright flag swaps the lying box for the standing one in postures 2 and 14, but not in
    // 8. The box and its path index are decided separately: 6 and 8 have a box but index 0. A
    // posture without a box, negative values included, gives an empty box and index 0 instead of
    // reading out of bounds.
    const Case cases[] = {
        {0, 0, standing, 11}, {1, 0, standing, 11},  {2, 0, lying, 22},     {2, 1, standing, 11},
        {14, 0, lying, 22},   {14, 1, standing, 11}, {8, 0, lying, 0},      {8, 1, lying, 0},
        {6, 0, standing, 0},  {11, 0, standing, 11}, {13, 0, standing, 11}, {15, 0, empty, 0},
        {-1, 0, empty, 0},    {-100, 1, empty, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.posture);
        MWPositionInterface position;
        position.standingBox = standing;
        position.lyingBox = lying;
        position.standingBoxIndex = 11;
        position.lyingBoxIndex = 22;
        position.upright = c.upright;
        const VCGeoBoundingBox2D box = position.GetPostureRect(c.posture);
        EXPECT_EQ(box.min, c.box.min);
        EXPECT_EQ(box.max, c.box.max);
        EXPECT_EQ(position.GetPathBoxIndex(c.posture), c.index);
    }
    MWPositionInterface position;
    position.standingBox = standing;
    position.lyingBox = lying;
    // Starts from the opposite value, so that the cleared flag below must come from SetPosture.
    // Were it kept, posture 2 would still select the standing box.
    position.upright = 1;
    position.SetPosition({100.0f, 50.0f});
    position.SetPosture(2); // clears the upright flag and places the lying box
    EXPECT_EQ(position.upright, 0);
    EXPECT_EQ(position.previousPosture, 0);
    // The lying box placed at (100, 50): 100 - 8 = 92 and 50 - 2 = 48.
    EXPECT_EQ(position.GetBoundingBox().min, VCGeoPoint2D(92.0f, 48.0f));
    EXPECT_EQ(position.GetPostureBoxCorner(), VCGeoPoint2D(8.0f, 2.0f));
}

TEST(PositionTest, LocationRoundTrip)
{
    MWSector area;
    MWLocation in;
    in.x = 12.5f;
    in.y = -4.0f;
    in.area = &area;
    in.layer = 3;
    MWPositionInterface position;
    position.SetLocation(in);
    // Taking over a location invalidates the world point and the top-left corner, as SetPosition
    // does; they need an Update before they are read.
    EXPECT_EQ(position.validFlags, MWPositionInterface::kGroundValid);
    MWLocation out;
    position.GetLocation(out);
    EXPECT_EQ(out.GetPoint(), in.GetPoint());
    EXPECT_EQ(out.area, &area);
    EXPECT_EQ(out.layer, 3);
}

// Avoiding by itself changes nothing. The looser limits apply once the mover is also stuck, so
// that a body held off its target by others does not push towards it for ever.
TEST(PositionTest, ArrivalInItsFourCases)
{
    auto engine = std::make_unique<MWEngine>(nullptr, nullptr);
    TestElement followed;
    followed.sprite->radius = 6.0f;
    struct Case {
        const char* name;
        uint8_t avoiding;
        uint8_t straightCheck;
        uint16_t stuck;
        MWElement* follow;
        VCGeoPoint2D target;
        bool arrived;
    };
    // The arrival distance is inclusive: 2 away with a distance of 2 has arrived. The limit of 10
    // holds for each axis and not for the length, since (9, 9) is about 12.7 away and still
    // counts. With a followed element the limit is wider: 19 is near enough, 21 is not.
    const Case cases[] = {
        {"plain, short of it", 0, 0, 0, nullptr, {0.0f, 10.0f}, false},
        {"plain, within the arrival distance", 0, 0, 0, nullptr, {0.0f, 2.0f}, true},
        {"plain, passed", 0, 0, 0, nullptr, {0.0f, -1.0f}, true},
        {"avoiding, not stuck: as plain", 1, 0, 0, nullptr, {0.0f, 10.0f}, false},
        {"avoiding, stuck, within 10", 1, 0, 3, nullptr, {9.0f, 9.0f}, true},
        {"avoiding, stuck, beyond 10", 1, 0, 3, nullptr, {11.0f, 0.0f}, false},
        {"avoiding, stuck, near the followed", 1, 0, 3, &followed, {19.0f, 0.0f}, true},
        {"avoiding, stuck, beyond the followed", 1, 0, 3, &followed, {21.0f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MWPositionInterface position;
        position.SetPosition({0.0f, 0.0f});
        position.screenMotionVector = VCGeoVector2D(0.0f, 1.0f);
        position.arrivalDistance = 2.0f;
        position.avoiding = c.avoiding;
        position.straightLineCheck = c.straightCheck;
        position.stuckCount = c.stuck;
        position.followedElement = c.follow;
        position.targetPoint = c.target;
        EXPECT_EQ(position.HasArrived(), c.arrived);
    }
}

TEST(PositionTest, SaveRoundTripAndTruncation)
{
    // Nearly every field gets a value of its own, so that two fields swapped in the record would
    // be noticed. The turn bias is negative to check that its sign survives.
    MWPositionInterface source;
    source.validFlags = 7;
    source.posture = 11;
    source.direction = 9;
    source.targetDirection = 3;
    source.turnBias = -2;
    source.layer = 2;
    source.radius = 3.4f;
    source.worldPoint = MWVector3D(1.0f, 2.0f, 3.0f);
    source.groundPoint = VCGeoPoint2D(1.0f, -1.0f);
    source.targetPoint = VCGeoPoint2D(50.0f, 60.0f);
    source.sparePoint2 = VCGeoPoint2D(7.0f, 8.0f);
    source.velocity = MWVector3D(0.5f, 0.25f, 0.0f);
    TestElement followed;
    source.followedElement = &followed;
    WorldModelTestFile out;
    ASSERT_TRUE(source.Serialize(out.Writing(295)));
    const std::vector<uint8_t> bytes = out.Written();

    // No world knows the followed element, no grid the references: they read as none.
    MWPositionInterface target;
    // Preset to a real element, so that the null expected below proves that loading overwrites the
    // pointer and does not just leave it alone.
    target.followedElement = &followed;
    WorldModelTestFile in;
    ASSERT_TRUE(target.Serialize(in.Reading(bytes, 295)));
    EXPECT_EQ(target.posture, 11);
    EXPECT_EQ(target.direction, 9);
    EXPECT_EQ(target.targetDirection, 3);
    EXPECT_EQ(target.turnBias, -2);
    EXPECT_EQ(target.layer, 2);
    EXPECT_FLOAT_EQ(target.radius, 3.4f);
    EXPECT_EQ(target.worldPoint.z, 3.0f);
    EXPECT_EQ(target.targetPoint, VCGeoPoint2D(50.0f, 60.0f));
    EXPECT_EQ(target.sparePoint2, VCGeoPoint2D(7.0f, 8.0f));
    EXPECT_EQ(target.velocity.y, 0.25f);
    EXPECT_EQ(target.followedElement, nullptr);
    EXPECT_EQ(target.motionArea, nullptr);
    EXPECT_EQ(target.viewAreaPlane, nullptr);

    std::vector<uint8_t> shifted = bytes;
    // The record ends with a marker byte. A different value there means the reader lost its place,
    // and the load must fail although every field before it was readable.
    shifted[shifted.size() - 1] = 0x76;
    MWPositionInterface wrongMarker;
    WorldModelTestFile markerFile;
    EXPECT_FALSE(wrongMarker.Serialize(markerFile.Reading(shifted, 295)));
    // Every proper prefix, from no bytes at all to one byte short, must be refused; a reader that
    // ignored a failed read at some field would pass for that length.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        MWPositionInterface cutShort;
        WorldModelTestFile file;
        EXPECT_FALSE(cutShort.Serialize(
            file.Reading(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut), 295)))
            << cut;
    }
    // A direction outside the compass from a damaged save stays inside it.
    std::vector<uint8_t> wild = bytes;
    // This byte is the low one of the direction. 0x35 is 53, and 53 modulo 16 leaves 5.
    wild[20] = 0x35;
    MWPositionInterface masked;
    WorldModelTestFile wildFile;
    ASSERT_TRUE(masked.Serialize(wildFile.Reading(wild, 295)));
    EXPECT_EQ(masked.direction, 5);
}

// An actor-like body that puts one repulsive point of its own in the way.
using Post = RepulsivePost;

// An object that puts one repulsive line of its own in the way: a wall edge from (80, y) to
// (130, y) whose one pushing side faces smaller y.
class Wall : public TestElement {
public:
    Wall()
    {
        kind = 0x001;
        line.SetRadii(1.0f, 6.0f);
    }
    // The normals depend on the ends, so they are computed last. The two-sided bit is only ever
    // added here: placing the same wall again with bothSides false leaves it two-sided.
    void Place(float y, bool bothSides, float length = 50.0f)
    {
        line.p0 = VCGeoPoint2D(80.0f, y);
        line.p1 = VCGeoPoint2D(80.0f + length, y);
        if (bothSides) line.kindBits |= MWLine::kKindBothSides;
        line.ComputeNormals();
    }
    // The asker's own sprite gets nothing, or a body would be pushed away by itself. The list
    // receives the address of a member, so the wall keeps ownership and must outlive the list's
    // use.
    void AddRepulsivePoints(CursorList<MWRepulsivePoint*>&, CursorList<MWRepulsiveLine*>& lines,
                            const MWPositionInterface* asker) override
    {
        if (asker != sprite) lines.AddTail(&line);
    }
    MWRepulsiveLine line;
};

class AvoidanceTest : public ::testing::Test {
protected:
    void SetUp() override { engine = std::make_unique<MWEngine>(nullptr, nullptr); }
    // The element list owns the elements here. A mobile stands in both lists, so it is deleted
    // through the first and merely dropped from the second. Both are emptied before the engine
    // goes, so that it never meets pointers to deleted elements. Tests with a case table also call
    // this between cases.
    void TearDown() override
    {
        for (MWElement* element : engine->elementList) delete element;
        engine->elementList.clear();
        engine->mobileList.clear();
        engine.reset();
    }
    // The position is brought up to date before the target is set, because the motion vector runs
    // from the one to the other. The element belongs to the engine's list, so the returned sprite
    // is valid until TearDown; each case needs a new one.
    MWSprite& Mover(const VCGeoPoint2D& at, const VCGeoPoint2D& target)
    {
        auto* mover = new TestElement;
        engine->elementList.push_back(mover);
        MWSprite& s = *mover->sprite;
        s.standingBox = VCGeoBoundingBox2D(-2, -2, 2, 2);
        s.SetPosition(at);
        s.Update();
        s.targetPoint = target;
        s.InvalidateMotion();
        s.UpdateMotionVector(true);
        return s;
    }
    template <typename T>
    T* Put(const VCGeoPoint2D& at)
    {
        auto* element = new T;
        engine->elementList.push_back(element);
        element->sprite->SetPosition(at);
        element->sprite->Update();
        return element;
    }
    std::unique_ptr<MWEngine> engine;
};

TEST_F(AvoidanceTest, StraightStepWithNothingAround)
{
    MWSprite& mover = Mover({100.0f, 100.0f}, {200.0f, 100.0f});
    // Starts as the opposite of what is expected, so that a step which forgets to write the flag
    // fails. The return value tells whether the step had to avoid something, and blocked whether a
    // body stopped it.
    bool blocked = true;
    EXPECT_FALSE(mover.StepWithAvoidance(5.0f, blocked));
    EXPECT_FALSE(blocked);
    EXPECT_EQ(mover.groundPoint, VCGeoPoint2D(105.0f, 100.0f));
    EXPECT_EQ(mover.avoiding, 0);
}

TEST_F(AvoidanceTest, DetourRoundAPointThenStuckCountingAndAStepAsideRequest)
{
    MWSprite& mover = Mover({100.0f, 100.0f}, {200.0f, 100.0f});
    Put<Post>({106.0f, 100.5f});
    // A human close ahead whose current step is of low priority is asked to step aside.
    auto* human = Put<MWElementActorHuman>({107.0f, 98.0f});
    human->sprite->radius = 4.0f;
    // Requests are counted relative to this, so anything queued while the scene was set up does
    // not matter.
    const size_t before = engine->sequenceManager.sequences.size();
    bool blocked = true;
    // The world has no walkable geometry: the detoured step cannot be taken, which counts as
    // a stuck step; avoidance mode starts.
    EXPECT_TRUE(mover.StepWithAvoidance(5.0f, blocked));
    EXPECT_FALSE(blocked);
    EXPECT_EQ(mover.avoiding, 1);
    EXPECT_EQ(mover.stuckCount, 1);
    EXPECT_FLOAT_EQ(mover.radius, 3.8f);
    EXPECT_EQ(mover.groundPoint, VCGeoPoint2D(100.0f, 100.0f));
    // The step straight at the target became the motion.
    EXPECT_FLOAT_EQ(mover.screenMotionVector.x, 5.0f);
    ASSERT_EQ(engine->sequenceManager.sequences.size(), before + 1);
    const MWSequence& request = *engine->sequenceManager.sequences.back();
    ASSERT_EQ(request.elements.size(), 1u);
    const MWSequenceElement& step = *request.elements[0];
    EXPECT_EQ(step.stepIndex, 1);
    EXPECT_EQ(step.command, 39);
    // The request is addressed to the human in the way, not to the mover, which carries on with
    // its own movement.
    EXPECT_EQ(step.actor, human);
    EXPECT_EQ(step.target, nullptr);
    EXPECT_EQ(step.point, VCGeoPoint2D(5.0f, 0.0f));
    EXPECT_EQ(static_cast<int16_t>(step.valueA), 35); // (5, 0) · (7, -2), truncated
    EXPECT_EQ(step.valueB + step.valueC + step.valueD, 0);
}

TEST_F(AvoidanceTest, OnlyNearHumansAreAsked)
{
    MWSprite& mover = Mover({100.0f, 100.0f}, {200.0f, 100.0f});
    // The post makes the step a detour as in the test before, so the search for humans to ask
    // really takes place and the unchanged count means that each was passed over.
    Put<Post>({106.0f, 100.5f});
    Put<MWElementActorHuman>({107.0f, 80.0f})->sprite->radius = 4.0f; // too far aside
    Put<MWElementActorHuman>({98.0f, 100.0f})->sprite->radius = 4.0f; // behind
    auto* marked = Put<MWElementActorHuman>({107.0f, 99.0f});
    // This one stands ahead at (7, -1), close to where a human was asked in the test before; the
    // marker is what excludes it.
    marked->nearMarker = 1;
    const size_t before = engine->sequenceManager.sequences.size();
    bool blocked = false;
    EXPECT_TRUE(mover.StepWithAvoidance(5.0f, blocked));
    EXPECT_EQ(engine->sequenceManager.sequences.size(), before);
}

TEST_F(AvoidanceTest, ALineWithoutLengthNeverStopsAMover)
{
    // A level file may hold a wall whose ends are equal; a mover right beside it walks on.
    ASSERT_TRUE(engine->grid.SetSize(16, 11));
    ASSERT_TRUE(engine->grid.SetLayerCount(1));
    MWSprite& mover = Mover({100.0f, 100.0f}, {200.0f, 100.0f});
    auto* wall = Put<Wall>({103.0f, 100.0f});
    wall->line.kindBits |= MWLine::kKindBothSides;
    // With length 0 both ends coincide when the normals are computed, so there is no direction to
    // take a normal from. The ends are then moved onto the mover's path.
    wall->Place(100.0f, true, 0.0f);
    wall->line.p0 = wall->line.p1 = VCGeoPoint2D(103.0f, 100.0f);
    bool blocked = true;
    // The first step goes from x = 100 to 105 and so passes over the point at 103; the next two
    // start beyond it.
    for (int step = 1; step <= 3; ++step) {
        EXPECT_FALSE(mover.StepWithAvoidance(5.0f, blocked));
        EXPECT_FALSE(blocked);
        EXPECT_EQ(mover.groundPoint, VCGeoPoint2D(100.0f + 5.0f * step, 100.0f));
    }
}

TEST_F(AvoidanceTest, DetoursOnOpenGroundThenBackToTheStraightMove)
{
    // The mover at (100, 100) heads for (200, 100) with steps of 5; side is the sign of the
    // detour's y (0: no detour, the plain straight step).
    struct Case {
        const char* name;
        enum {
            kPoint,
            kLine,
            kBothSidedLine
        } obstacle;
        float at; // the post's y, or the wall's
        int side;
    };
    // Screen y grows downwards, so -1 is a detour upwards. A one-sided line at 102 pushes towards
    // smaller y, where the mover is. At 98 the mover is on its other side and feels nothing,
    // unless the line pushes both ways, which sends it down.
    const Case cases[] = {
        {"point just below the path", Case::kPoint, 100.5f, -1},
        {"line below, pushing side towards the mover", Case::kLine, 102.0f, -1},
        {"line above, mover behind its one side", Case::kLine, 98.0f, 0},
        {"two-sided line above", Case::kBothSidedLine, 98.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // An open level of 16 x 11 cells: every place is free and every straight move possible.
        ASSERT_TRUE(engine->grid.SetSize(16, 11));
        ASSERT_TRUE(engine->grid.SetLayerCount(1));
        MWSprite& mover = Mover({100.0f, 100.0f}, {200.0f, 100.0f});
        MWElement* obstacle = nullptr;
        if (c.obstacle == Case::kPoint) {
            obstacle = Put<Post>({106.0f, c.at});
        } else {
            auto* wall = Put<Wall>({106.0f, c.at});
            wall->Place(c.at, c.obstacle == Case::kBothSidedLine);
            // The expected sides rest on this normal; if the ends were swapped, the one-sided
            // cases would trade results.
            ASSERT_FLOAT_EQ(wall->line.normal.y, -1.0f);
            obstacle = wall;
        }
        bool blocked = true;
        const bool avoided = mover.StepWithAvoidance(5.0f, blocked);
        EXPECT_FALSE(blocked);
        const VCGeoVector2D moved = mover.groundPoint.VectorFrom({100.0f, 100.0f});
        if (c.side == 0) {
            EXPECT_FALSE(avoided);
            EXPECT_EQ(mover.avoiding, 0);
            EXPECT_EQ(mover.groundPoint, VCGeoPoint2D(105.0f, 100.0f));
            continue;
        }
        EXPECT_TRUE(avoided);
        EXPECT_EQ(mover.avoiding, 1);
        EXPECT_EQ(mover.stuckCount, 0);
        // The step went round the obstacle: off the straight line, on the side away from it,
        // ahead, and still one step long.
        EXPECT_EQ(moved.y < 0.0f ? -1 : 1, c.side);
        // Also backs up the side check, which would read a y of exactly 0 as side 1.
        EXPECT_GT(std::fabs(moved.y), 0.5f);
        EXPECT_GT(moved.x, 0.0f);
        EXPECT_NEAR(moved.Length(), 5.0f, 1e-3f);
        // The facing follows the step really taken and not the straight line to the target.
        EXPECT_EQ(mover.targetDirection, moved.GetDirection16(1.0f));
        // With the obstacle gone, the avoiding move sees its target and leaves avoidance mode.
        obstacle->active = 0;
        const VCGeoPoint2D before = mover.groundPoint;
        EXPECT_FALSE(mover.StepWithAvoidance(5.0f, blocked));
        EXPECT_EQ(mover.avoiding, 0);
        EXPECT_NE(mover.groundPoint, before);
    }
}

// A train standing across the way: its parts reach into the search box; its outline (x from 102
// to 140) may or may not meet the box the body sweeps.
TEST_F(AvoidanceTest, BlockingMobile)
{
    struct Case {
        const char* name;
        bool avoiding;  // else a post makes the step a detour
        float outlineY; // top of the outline; it reaches 30 further down
        bool blocks;
    };
    // The mover's box reaches 2 around y = 100. An outline from 90 to 120 lies across it, one from
    // 110 clear below it. In the detour cases the post below the path sends the step upwards, so
    // the blocking outline covers 70 to 100, where the detour leads.
    const Case cases[] = {
        {"avoiding, outline across the step", true, 90.0f, true},
        {"avoiding, outline clear of the step", true, 110.0f, false},
        {"detour, outline across the step", false, 70.0f, true},
        {"detour, outline clear of the step", false, 110.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_TRUE(engine->grid.SetSize(16, 11));
        ASSERT_TRUE(engine->grid.SetLayerCount(1));
        MWSprite& mover = Mover({100.0f, 100.0f}, {200.0f, 100.0f});
        // Set directly to enter avoidance mode without a first detour; otherwise the post provides
        // the reason to leave the straight line.
        mover.avoiding = c.avoiding ? 1 : 0;
        if (!c.avoiding) Put<Post>({106.0f, 100.5f});
        auto* train = new MWElementMobile;
        train->kind = 0x002;
        engine->elementList.push_back(train);
        engine->mobileList.push_back(train);
        // The grid is handed the engine's own lists by address, so it finds the train there and
        // the lists must live as long as it uses them.
        engine->grid.SetWorldLists(&engine->mobileList, &engine->actorList);
        auto* buffer = new MWRepulsivePoint;
        buffer->x = 120.0f;
        buffer->y = c.outlineY + 5.0f;
        train->points.AddTail(buffer);
        // Points, box and outline are filled in by hand and must agree: the box has the same
        // corners as the outline added below.
        train->boundingBox = VCGeoBoundingBox2D(102.0f, c.outlineY, 140.0f, c.outlineY + 30.0f);
        for (const VCGeoPoint2D& corner :
             {VCGeoPoint2D(102.0f, c.outlineY), VCGeoPoint2D(140.0f, c.outlineY),
              VCGeoPoint2D(140.0f, c.outlineY + 30.0f), VCGeoPoint2D(102.0f, c.outlineY + 30.0f)})
            train->outline.AddPoint(corner);

        bool blocked = !c.blocks;
        const bool result = mover.StepWithAvoidance(5.0f, blocked);
        EXPECT_EQ(blocked, c.blocks);
        if (c.blocks) {
            // Stopped where it stood, the train named as the blocker.
            EXPECT_TRUE(result);
            EXPECT_EQ(mover.blockingElement, train);
            EXPECT_EQ(mover.groundPoint, VCGeoPoint2D(100.0f, 100.0f));
        } else {
            // Being found in the search box is not enough to block; the outline has to meet the
            // swept box as well.
            EXPECT_NE(mover.blockingElement, train);
            EXPECT_NE(mover.groundPoint, VCGeoPoint2D(100.0f, 100.0f));
        }
    }
}

// Mover and target coincide, so the way left has length 0. Dividing by that length would give NaN,
// which would spread into the motion and the position and fail every later comparison.
TEST_F(AvoidanceTest, StepOntoItsOwnTargetNeverNormalisesZero)
{
    MWSprite& mover = Mover({100.0f, 100.0f}, {100.0f, 100.0f});
    mover.avoiding = 1;
    Put<Post>({101.0f, 100.0f});
    bool blocked = false;
    EXPECT_TRUE(mover.StepWithAvoidance(5.0f, blocked));
    EXPECT_TRUE(std::isfinite(mover.screenMotionVector.x));
    EXPECT_TRUE(std::isfinite(mover.screenMotionVector.y));
    EXPECT_TRUE(std::isfinite(mover.groundPoint.x));
    EXPECT_TRUE(std::isfinite(mover.groundPoint.y));
}

} // namespace
