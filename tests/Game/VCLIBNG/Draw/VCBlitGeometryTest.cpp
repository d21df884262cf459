// Blit arithmetic without GL: truncation, clipping against the screen, the extents and
// scales of the locking blits and their opacities.
#include "VCLIBNG/Draw/VCBlitGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Converting NaN or an out-of-range float straight to an integer is undefined, so the table pins
// what Truncate gives instead: 0 for NaN, 268435456 (2 to the 28th) for 1e30 and infinity, and its
// negative for -1e30.
TEST(VCBlitGeometryTest, TruncatesTowardsZeroAndSurvivesHostileValues)
{
    struct Case {
        float in;
        std::int32_t out;
    };
    // Rounding down would turn -0.5 into -1 and -1.9 into -2, shifting rectangles that start left
    // of the screen.
    const Case cases[] = {
        {1.9f, 1},
        {-1.9f, -1},
        {0.0f, 0},
        {-0.5f, 0},
        {1919.99f, 1919},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {1e30f, 268435456},
        {-1e30f, -268435456},
        {std::numeric_limits<float>::infinity(), 268435456},
    };
    for (const Case& c : cases) EXPECT_EQ(VCBlitGeometry::Truncate(c.in), c.out) << c.in;
}

// Clipping moves an edge of the companion by the same distance as the matching screen edge, one to
// one, so the pair keeps equal sizes. The return value tells whether anything is left to draw.
TEST(VCBlitGeometryTest, ClipRectsShrinksBothRectanglesTogether)
{
    struct Case {
        const char* name;
        VCRectF screen, companion;
        VCRectF screenOut, companionOut;
        bool left;
    };
    // In the bottom-right row, x2 is 1940 - 1920 = 20 past the edge, so the companion's x2 falls
    // from 40 to 20; y2 is 10 past, so 20 becomes 10. An empty result collapses onto its clipped
    // start corner in both axes: the wholly left row moves x1 from -30 to 0 and the companion's x1
    // from 0 to 30, and both rectangles end with x2 equal to x1 and y2 equal to y1.
    const Case cases[] = {
        {"off the left", {-5, 0, 20, 10}, {0, 0, 25, 10}, {0, 0, 20, 10}, {5, 0, 25, 10}, true},
        {"off the top", {3, -4, 13, 6}, {0, 0, 10, 10}, {3, 0, 13, 6}, {0, 4, 10, 10}, true},
        {"off the bottom right",
         {1900, 1070, 1940, 1090},
         {0, 0, 40, 20},
         {1900, 1070, 1920, 1080},
         {0, 0, 20, 10},
         true},
        {"inside", {10, 10, 50, 60}, {1, 2, 41, 52}, {10, 10, 50, 60}, {1, 2, 41, 52}, true},
        {"larger than the screen",
         {-10, -10, 1930, 1090},
         {0, 0, 1940, 1100},
         {0, 0, 1920, 1080},
         {10, 10, 1930, 1090},
         true},
        // Wholly off-screen rectangles would end before they start: they must come out empty.
        {"wholly left", {-30, 0, -10, 10}, {0, 0, 20, 10}, {0, 0, 0, 0}, {30, 0, 30, 0}, false},
        {"wholly below",
         {0, 1100, 10, 1200},
         {0, 0, 10, 100},
         {0, 1100, 0, 1100},
         {0, 0, 0, 0},
         false},
        {"ends on the left edge",
         {-10, 0, 0, 10},
         {0, 0, 10, 10},
         {0, 0, 0, 0},
         {10, 0, 10, 0},
         false},
    };
    for (const Case& c : cases) {
        VCRectF screen = c.screen, companion = c.companion;
        EXPECT_EQ(VCBlitGeometry::ClipRects(screen, companion, 1920, 1080), c.left) << c.name;
        const VCRectF* got[] = {&screen, &companion};
        const VCRectF* want[] = {&c.screenOut, &c.companionOut};
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(got[i]->x1, want[i]->x1) << c.name << " rect " << i;
            EXPECT_EQ(got[i]->y1, want[i]->y1) << c.name << " rect " << i;
            EXPECT_EQ(got[i]->x2, want[i]->x2) << c.name << " rect " << i;
            EXPECT_EQ(got[i]->y2, want[i]->y2) << c.name << " rect " << i;
        }
        // Whatever the input, a clipped screen rectangle never runs backwards.
        EXPECT_LE(screen.x1, screen.x2) << c.name;
        EXPECT_LE(screen.y1, screen.y2) << c.name;
    }
}

TEST(VCBlitGeometryTest, LockedBlitPlansExtentsAndScales)
{
    struct Case {
        const char* name;
        bool hasSource;
        VCRectF source;
        std::uint16_t sourceW, sourceH;
        bool hasDestination;
        VCRectF destination;
        std::uint16_t destinationW, destinationH;
        VCBlitScaling scaling;
        VCBlitRect sourceOut, destinationOut;
        bool empty, scaled;
    };
    // The Copy row with a 20.5 wide destination draws 20 pixels, and 10 * 20 / 20.5 = 9.76
    // truncates to a source width of 9; under HalveShrink the same rectangles give 10 * 20 / 20 =
    // 10. Shrinking 200 x 100 onto 50 x 25 reads 100 x 50 under HalveShrink but the full source
    // under Copy.
    const Case cases[] = {
        {"whole onto whole",
         false,
         {},
         64,
         32,
         false,
         {},
         64,
         32,
         VCBlitScaling::Copy,
         {0, 0, 64, 32},
         {0, 0, 64, 32},
         false,
         false},
        {"shrink reads twice the destination",
         false,
         {},
         200,
         100,
         true,
         {0, 0, 50, 25},
         300,
         300,
         VCBlitScaling::HalveShrink,
         {0, 0, 100, 50},
         {0, 0, 50, 25},
         false,
         true},
        {"shrink by a copy keeps the scale",
         false,
         {},
         200,
         100,
         true,
         {0, 0, 50, 25},
         300,
         300,
         VCBlitScaling::Copy,
         {0, 0, 200, 100},
         {0, 0, 50, 25},
         false,
         true},
        {"same-size rectangles",
         true,
         {10.7f, 10.2f, 20.7f, 20.2f},
         64,
         64,
         true,
         {5.9f, 5, 15.9f, 15},
         64,
         64,
         VCBlitScaling::HalveShrink,
         {10, 10, 20, 20},
         {5, 5, 15, 15},
         false,
         false},
        {"enlarging",
         true,
         {0, 0, 10, 10},
         64,
         64,
         true,
         {0, 0, 20, 20},
         64,
         64,
         VCBlitScaling::HalveShrink,
         {0, 0, 10, 10},
         {0, 0, 20, 20},
         false,
         true},
        {"copy divides the unrounded destination width",
         true,
         {0, 0, 10, 10},
         64,
         64,
         true,
         {0, 0, 20.5f, 10},
         64,
         64,
         VCBlitScaling::Copy,
         {0, 0, 9, 10},
         {0, 0, 20, 10},
         false,
         true},
        {"others divide the truncated width",
         true,
         {0, 0, 10, 10},
         64,
         64,
         true,
         {0, 0, 20.5f, 10},
         64,
         64,
         VCBlitScaling::HalveShrink,
         {0, 0, 10, 10},
         {0, 0, 20, 10},
         false,
         true},
        {"no destination width",
         false,
         {},
         64,
         64,
         true,
         {5, 5, 5.9f, 20},
         64,
         64,
         VCBlitScaling::HalveShrink,
         {0, 0, 0, 0},
         {5, 5, 5, 20},
         true,
         false},
    };
    for (const Case& c : cases) {
        // A null rectangle means the whole surface, which is why the surface sizes are passed
        // separately.
        const VCBlitPlan plan = VCBlitGeometry::PlanLockedBlit(
            c.hasSource ? &c.source : nullptr, c.sourceW, c.sourceH,
            c.hasDestination ? &c.destination : nullptr, c.destinationW, c.destinationH, c.scaling);
        EXPECT_EQ(plan.empty, c.empty) << c.name;
        // An empty plan is judged by its flag alone; the rectangles and the scaled flag in that
        // row are not compared.
        if (c.empty) continue;
        EXPECT_EQ(plan.scaled, c.scaled) << c.name;
        EXPECT_EQ(plan.destination, c.destinationOut) << c.name;
        EXPECT_EQ(plan.source, c.sourceOut)
            << c.name << ": " << plan.source.x1 << "," << plan.source.y1 << "," << plan.source.x2
            << "," << plan.source.y2;
    }
}

TEST(VCBlitGeometryTest, OpacitiesFollowTheirIntegerArithmetic)
{
    struct Case {
        std::uint16_t percent;
        float copy, blend;
    };
    // At 99 percent the copy gives (99*256)/100 = 253, while the blend takes (1*256)/100 = 2 from
    // 256 and gives 254. The copy's division drops the fraction from the drawn share, the blend's
    // drops it from the share that remains, so the blend can come out one step higher.
    const Case cases[] = {
        {0, 0.0f, 0.0f},  {30, 76.0f / 256.0f, 77.0f / 256.0f}, // (30*256)/100 = 76; 256 - (70*256)/100 = 77
        {50, 0.5f, 0.5f}, {99, 253.0f / 256.0f, 254.0f / 256.0f}, {100, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        // Exact comparison works because these multiples of 1/256 have exact float values.
        EXPECT_EQ(VCBlitGeometry::CopyOpacity(c.percent), c.copy) << c.percent;
        EXPECT_EQ(VCBlitGeometry::BlendOpacity(c.percent), c.blend) << c.percent;
    }
}

} // namespace
