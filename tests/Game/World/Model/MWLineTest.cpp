// Lines: the segment and scripted-line records, extremes, repulsive lines (radii, normals, range,
// avoidance) and the display levels around a train.
#include <gtest/gtest.h>

#include <cmath>

#include "Elements/MWElementMobile.h"
#include "LevelWriter/LineRecordWriter.h"
#include "World/MWLineDisplayOrder.h"
#include "World/MWLineScript.h"
#include "World/MWRepulsiveLine.h"
#include "support/World/WorldModelTestFile.h"

namespace {

bool Finite(float value) { return std::isfinite(value); }

// A one-sided repulsive line along x from (0, 0) to (100, 0), inner radius 10, outer 30.
MWRepulsiveLine Wall(uint32_t extraKind = 0)
{
    // The extra bits must be there before the normals are computed, since they decide which side
    // is the front.
    MWRepulsiveLine line(MWRepulsiveLine::kKind | extraKind);
    line.p0 = {0, 0};
    line.p1 = {100, 0};
    // The second value is the width of the band and not the outer radius: 10 + 20 = 30.
    line.SetRadii(10, 20);
    // The normal and direction come from the end points, so they are computed last and must be
    // computed again if p0 or p1 changes.
    line.ComputeNormals();
    return line;
}

} // namespace

TEST(MWLine, ScriptedLineRecordReadsThirteenBytesAndFailsShortWhenCut)
{
    LevelBytes record;
    LineRecordWriter::ScriptedLine(record, {-3, 4}, {250, -70}, 2, 17, 1);
    ASSERT_EQ(record.Size(), 13u);
    {
        WorldModelTestFile scratch;
        MWLineScript line;
        // Load returns the bytes it consumed, so a caller can tell a whole record from a cut one
        // by the 13.
        EXPECT_EQ(line.Load(scratch.Reading(record.bytes)), 13u);
        EXPECT_EQ(line.p0, VCGeoPoint2D(-3, 4));
        EXPECT_EQ(line.p1, VCGeoPoint2D(250, -70));
        EXPECT_EQ(line.layer, 2);
        EXPECT_EQ(line.areaId, 17);
        EXPECT_EQ(line.hasScript, 1);
        EXPECT_EQ(line.kindBits, MWLine::kKindZoneEdge);
        EXPECT_EQ(line.objectKind, MWObjectScript::kObjectLine);
        // The extremes do not depend on the order of the end points: p0 has the lower x, but p1
        // has the lower y.
        EXPECT_EQ(line.GetMinX(), -3.0f);
        EXPECT_EQ(line.GetMaxX(), 250.0f);
        EXPECT_EQ(line.GetMinY(), -70.0f);
        EXPECT_EQ(line.GetMaxY(), 4.0f);
    }
    // The cuts run from 0 to 12 bytes. The count may not claim more than the file had, and
    // hasScript stays 0 even when a single byte is missing.
    for (size_t cut = 0; cut < record.Size(); ++cut) {
        WorldModelTestFile scratch;
        MWLineScript line;
        const uint32_t consumed = line.Load(scratch.Reading(record.Prefix(cut)));
        EXPECT_LT(consumed, 13u) << cut;
        EXPECT_LE(consumed, cut) << cut;
        EXPECT_EQ(line.hasScript, 0) << cut;
    }
}

TEST(MWRepulsiveLine, SetRadiiMakesTheFalloffRunFromInnerToOuter)
{
    // The factor is 1 / width and the offset -inner / width: 1 / 20 = 0.05 and -10 / 20 = -0.5. A
    // width of 0 gets fixed values instead, as dividing by it would give no finite number.
    const struct {
        float inner;
        float width;
        float outer;
        float factor;
        float offset;
    } cases[] = {
        {10, 20, 30, 0.05f, -0.5f},
        {0, 4, 4, 0.25f, 0.0f},
        {12, 0, 12, 0.0f, 1.0f}, // no band: finite values that nothing reads
    };
    for (const auto& c : cases) {
        MWRepulsiveLine line;
        line.SetRadii(c.inner, c.width);
        EXPECT_EQ(line.innerRadius, c.inner);
        EXPECT_EQ(line.outerRadius, c.outer);
        EXPECT_FLOAT_EQ(line.falloffFactor, c.factor) << c.width;
        EXPECT_FLOAT_EQ(line.falloffOffset, c.offset) << c.width;
        EXPECT_TRUE(Finite(line.falloffFactor) && Finite(line.falloffOffset)) << c.width;
        // Without a band the inner and outer radius coincide, so the falloff cannot be 0 at one
        // and 1 at the other.
        if (c.width != 0) {
            EXPECT_FLOAT_EQ(line.falloffFactor * c.inner + line.falloffOffset, 0.0f);
            EXPECT_FLOAT_EQ(line.falloffFactor * c.outer + line.falloffOffset, 1.0f);
        }
    }
}

TEST(MWRepulsiveLine, RangeIsInFrontUnlessBothSidedAndAlongTheSegment)
{
    // The distance is signed along the normal: (50, -20) times (0, -1) gives 20, and a point
    // behind gets a minus. The outer radius itself is already out of range, and two-sided lines
    // compare the size without the sign.
    const struct {
        const char* name;
        uint32_t extraKind;
        VCGeoPoint2D point;
        bool inRange;
        float distance;
    } cases[] = {
        // Without kind bit 0x1 the normal is (y, -x) of (1, 0): (0, -1).
        {"in front", 0, {50, -20}, true, 20},
        {"on the line", 0, {50, 0}, true, 0},
        {"at the outer radius", 0, {50, -30}, false, 30},
        {"behind", 0, {50, 20}, false, -20},
        {"past the end", 0, {101, -5}, false, 5},
        {"other side picked", MWLine::kKindSide, {50, 20}, true, 20},
        {"both sides, behind", MWLine::kKindBothSides, {50, 20}, true, -20},
        {"both sides, too far behind", MWLine::kKindBothSides, {50, 31}, false, -31},
    };
    for (const auto& c : cases) {
        const MWRepulsiveLine line = Wall(c.extraKind);
        // A starting value no row expects, so the check shows that the distance is written even
        // when the point is out of range.
        float distance = 1234;
        EXPECT_EQ(line.IsInRange(c.point, distance), c.inRange) << c.name;
        EXPECT_FLOAT_EQ(distance, c.distance) << c.name;
    }

    // Two-sided and asked at its own point, so neither side nor distance could rule the point out:
    // the missing length is what does.
    MWRepulsiveLine point(MWRepulsiveLine::kKind | MWLine::kKindBothSides);
    point.p0 = point.p1 = {5, 5};
    point.SetRadii(10, 20);
    point.ComputeNormals();
    EXPECT_TRUE(point.normal.IsZero());
    EXPECT_TRUE(point.direction.IsZero());
    float distance = 0;
    EXPECT_FALSE(point.IsInRange({5, 5}, distance)) << "a line without length is never in range";
    // Nor does it give an avoid point, at any distance, heading or radius.
    for (float at : {-30.0f, -5.0f, 0.0f, 5.0f, 30.0f}) {
        // Filled with 9s to show that a refusal leaves the caller's vector untouched.
        VCGeoVector2D out(9, 9);
        EXPECT_FALSE(point.ComputeAvoidPoint(out, {1, 0}, {5, 5 + at}, {5, 10}, 5, at, 0)) << at;
        EXPECT_EQ(out, VCGeoPoint2D(9, 9));
    }
}

TEST(MWRepulsiveLine, AvoidPointLiesOnTheStepCircleAndIsPlainAtItsEdge)
{
    const MWRepulsiveLine wall = Wall(); // normal (0, -1), direction (1, 0)
    VCGeoVector2D out;
    // Too close in front (e = 10 > D = 5) and beyond e: d = d0 - e = 15 - 10 = 5 = R.
    ASSERT_TRUE(wall.ComputeAvoidPoint(out, {1, 0}, {50, -15}, {50, -5}, 5, 5, 0));
    // The shift of 5 uses up the whole step of 5, so the part along the line is sqrt(25 - 25) = 0.
    EXPECT_EQ(out, VCGeoPoint2D(0, 5)) << "normal x (-d) alone";

    // In the band: l = (D - M) x factor + offset, d = d0 - ((1 - l) d0 + D l).
    ASSERT_TRUE(wall.ComputeAvoidPoint(out, {-1, 0}, {50, -24}, {50, -20}, 8, 20, 0));
    const float l = 20 * 0.05f - 0.5f;
    const float d = 24 - ((1 - l) * 24 + 20 * l);
    // Here l = 0.5, so the target distance is 12 + 10 = 22 and the shift is 24 - 22 = 2. The step
    // of 8 leaves sqrt(64 - 4), about 7.75, to go along the line.
    ASSERT_FLOAT_EQ(d, 2.0f);
    EXPECT_FLOAT_EQ(out.x, -std::sqrt(64 - d * d)) << "heading against the direction";
    EXPECT_FLOAT_EQ(out.y, d);
    EXPECT_NEAR(out.Length(), 8, 1e-4);

    // Too close with the mover inside e: pushed 0.95 R out along the normal.
    ASSERT_TRUE(wall.ComputeAvoidPoint(out, {1, 0}, {50, -4}, {50, -4}, 10, 4, 0));
    // 0.95 x 10 = 9.5, negative because the normal points towards negative y.
    EXPECT_FLOAT_EQ(out.y, -9.5f);
    // Beyond outer + margin, or a shift longer than the step: no result.
    EXPECT_FALSE(wall.ComputeAvoidPoint(out, {1, 0}, {50, -32}, {50, -32}, 10, 32, 2));
    // At D = 5 the mover is too close, so the shift would be 25 - 10 = 15, which a step of 4
    // cannot cover.
    EXPECT_FALSE(wall.ComputeAvoidPoint(out, {1, 0}, {50, -25}, {50, -5}, 4, 5, 0));
    // Behind a two-sided line, mirrored.
    const MWRepulsiveLine both = Wall(MWLine::kKindBothSides);
    // The negative distance says that the mover is behind the line. The numbers are those of the
    // first case, and the result is the same with its sign turned.
    ASSERT_TRUE(both.ComputeAvoidPoint(out, {1, 0}, {50, 15}, {50, 5}, 5, -5, 0));
    EXPECT_EQ(out, VCGeoPoint2D(0, -5));
}

TEST(MWLineDisplayOrder, LevelsOnEachSideOfTheFrontAndBackLines)
{
    MWElementMobile train;
    train.r2 = {0, 0};
    train.path = {{0, 0}, {0, 500}}; // track vector (0, 500): q.y > 0
    // A raised level is the line's own 5 plus 2. For a back line being on the far side is not
    // enough: the point must also lie beyond R2 along the track, and with sideOnly set the level
    // stays at 5. (50, 10) is 10 along the track from R2, so without sideOnly it gets 7.
    const struct {
        const char* name;
        uint8_t front;
        VCGeoPoint2D point;
        bool sideOnly;
        int32_t level;
    } cases[] = {
        // The line runs from (0, 0) to (100, 0): c = 100 x point.y.
        {"front, far side", 1, {50, 10}, false, 7},
        {"front, near side, side only", 1, {50, -10}, true, 5},
        {"front, near side, ahead on the track", 1, {50, -10}, false, 5},
        {"front, on the line, ahead", 1, {50, 0}, false, 5},
        {"back, near side", 0, {50, -10}, false, 5},
        {"back, far side, side only", 0, {50, 10}, true, 5},
        {"back, far side, beyond R2 along q", 0, {50, 10}, false, 7},
        {"back, on the line, level with R2", 0, {50, 0}, false, 5},
    };
    for (const auto& c : cases) {
        MWLineDisplayOrder line;
        line.p0 = {0, 0};
        line.p1 = {100, 0};
        line.level = 5;
        line.front = c.front;
        // The line reads the track and R2 through its owner, so the train has to outlive it.
        line.owner = &train;
        EXPECT_EQ(line.GetDisplayLevel(c.point, c.sideOnly), c.level) << c.name;
    }
    MWLineDisplayOrder orphan;
    orphan.p1 = {100, 0};
    orphan.level = 3;
    // No owner is set, so there is no track to compare with, and a point on the line keeps the
    // line's own level.
    EXPECT_EQ(orphan.GetDisplayLevel({50, 0}, false), 3);
}
