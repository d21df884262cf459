// The clearance tests of the path search: which way a corner faces, where a box may stand at
// the grid's edges, and the swept box against blocking lines in every direction.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "AI/MWPathFinder.h"
#include "World/MWFastFindGrid.h"
#include "World/MWLine.h"

namespace {

VCGeoPoint2D P(float x, float y) { return VCGeoPoint2D(x, y); }

TEST(PathClearanceTest, CornerFacesPerCornerAndSense)
{
    // Points 5 units from the corner: below, above, right, left, then the four diagonals.
    const VCGeoPoint2D offsets[8] = {P(0, 5), P(0, -5), P(5, 0),  P(-5, 0),
                                     P(5, 5), P(-5, 5), P(5, -5), P(-5, -5)};
    struct Case {
        uint8_t corner;
        int sense;
        // Bit i: offsets[i] is accepted.
        unsigned accepted;
    };
    const Case cases[] = {
        {1, 1, 0x21}, // below, below-left
        {1, 0, 0x44}, // right, above-right
        {2, 1, 0x88}, // left, above-left
        {2, 0, 0x11}, // below, below-right
        {4, 1, 0x42}, // above, above-right
        {4, 0, 0x28}, // left, below-left
        {8, 1, 0x14}, // right, below-right
        {8, 0, 0x82}, // above, above-left
    };
    MWPathNode node;
    node.position = P(100, 100);
    const VCGeoVector2D half(10, 6);
    for (const Case& c : cases) {
        const VCGeoPoint2D corner = MWPathFinder::CornerPoint(node, c.corner, half);
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(testing::Message()
                         << "corner " << int(c.corner) << " sense " << c.sense << " offset " << i);
            EXPECT_EQ(
                MWPathFinder::CornerFaces(corner.Plus(offsets[i]), node, c.corner, half, c.sense),
                ((c.accepted >> i) & 1) != 0);
        }
    }
    // All four corners at once agree with the corner-by-corner test, on the corners' own
    // lines as well as off them, and for values that are not finite.
    const float inf = std::numeric_limits<float>::infinity();
    const float xs[] = {80, 89, 90, 91, 100, 109, 110, 111, 120, -inf, NAN};
    const float ys[] = {80, 93, 94, 95, 100, 105, 106, 107, 120, inf, NAN};
    for (float x : xs)
        for (float y : ys) {
            uint8_t expected = 0;
            for (uint8_t k = 1; k <= 8; k <<= 1)
                if (MWPathFinder::CornerFaces(P(x, y), node, k, half, 1) ||
                    MWPathFinder::CornerFaces(P(x, y), node, k, half, 0))
                    expected |= k;
            EXPECT_EQ(MWPathFinder::FacingCorners(P(x, y), node, half), expected) << x << "," << y;
        }
    EXPECT_EQ(MWPathFinder::CornerPoint(node, 3, half), P(0, 0));
    EXPECT_EQ(MWPathFinder::CornerPoint(node, 4, half), P(110, 106));
    EXPECT_EQ(MWPathFinder::CountCorners(13), 3);
    EXPECT_EQ(MWPathFinder::CountCorners(16), 0);
}

// A 1024 x 704 grid (16 x 11 cells) on one layer; lines added per test.
class PathClearance : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(grid.SetSize(16, 11));
        ASSERT_TRUE(grid.SetLayerCount(1));
        finder.SetGrid(&grid);
        finder.halfSize = VCGeoVector2D(10, 10);
        finder.searchLayer = 0;
    }
    MWLine* Line(VCGeoPoint2D from, VCGeoPoint2D to)
    {
        auto* line = new MWLine(MWLine::kKindRepulsive, from, to);
        EXPECT_TRUE(grid.RegisterLine(line, 0, true));
        return line;
    }
    void Compact() { ASSERT_TRUE(grid.CompactTables()); }

    MWFastFindGrid grid;
    MWPathFinder finder;
};

TEST_F(PathClearance, PlaceFreeAtTheGridsEdges)
{
    Line(P(500, 300), P(500, 340));
    Compact();
    // The box is p +- 9; truncation runs towards zero, so -0.5 still lands in cell 0.
    const std::pair<VCGeoPoint2D, bool> cases[] = {
        {P(9, 100), true},      {P(8.5f, 100), true},    {P(8, 100), false},
        {P(100, 8), false},     {P(1014.5f, 100), true}, {P(1015, 100), false},
        {P(100, 694.5f), true}, {P(100, 695), false},    {P(510, 320), true},
        {P(509, 320), false},   {P(40000, 100), false},  {P(NAN, NAN), false},
    };
    for (const auto& [point, free] : cases) {
        SCOPED_TRACE(testing::Message() << point.x << ", " << point.y);
        EXPECT_EQ(finder.IsPlaceFree(point), free);
    }
}

TEST_F(PathClearance, SweepCases)
{
    // A cross at (500, 500) for the zero-length sweep; vertical walls for the horizontal
    // sweeps from x = 100 to 200 at y = 100 and horizontal walls for the vertical ones from
    // y = 300 to 400 at x = 100; a short line inside the swept band at y = 600, and a disabled
    // line across it.
    Line(P(490, 500), P(510, 500));
    Compact();
    EXPECT_TRUE(finder.IsSweepClear(P(500, 500), P(500, 500)));
    EXPECT_FALSE(finder.IsPlaceFree(P(500, 500)));

    struct Case {
        const char* what;
        VCGeoSegment2D line;
        bool enabled;
        VCGeoPoint2D a, b;
        bool clear;
    };
    const Case cases[] = {
        {"horizontal: a wall at b.x + 8 blocks",
         {P(208, 80), P(208, 120)},
         true,
         P(100, 100),
         P(200, 100),
         false},
        {"horizontal: a wall at b.x + 9 does not",
         {P(209, 80), P(209, 120)},
         true,
         P(100, 100),
         P(200, 100),
         true},
        {"horizontal: one unit further back at a",
         {P(90, 80), P(90, 120)},
         true,
         P(100, 100),
         P(200, 100),
         false},
        {"horizontal: a wall at a.x - 11 does not",
         {P(89, 80), P(89, 120)},
         true,
         P(100, 100),
         P(200, 100),
         true},
        {"horizontal, reversed", {P(90, 80), P(90, 120)}, true, P(200, 100), P(100, 100), false},
        {"vertical: a wall at b.y + 9 blocks",
         {P(80, 409), P(120, 409)},
         true,
         P(100, 300),
         P(100, 400),
         false},
        {"vertical: a wall at b.y + 10 does not",
         {P(80, 410), P(120, 410)},
         true,
         P(100, 300),
         P(100, 400),
         true},
        {"upwards: a wall at b.y - 9 blocks",
         {P(80, 291), P(120, 291)},
         true,
         P(100, 400),
         P(100, 300),
         false},
        {"a line wholly inside the swept area",
         {P(150, 595), P(160, 605)},
         true,
         P(100, 600),
         P(300, 600),
         false},
        {"a disabled line inside",
         {P(150, 595), P(160, 605)},
         false,
         P(100, 600),
         P(300, 600),
         true},
        {"a disabled line across",
         {P(150, 550), P(160, 650)},
         false,
         P(100, 600),
         P(300, 600),
         true},
        {"an enabled line across",
         {P(150, 550), P(160, 650)},
         true,
         P(100, 600),
         P(300, 600),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MWFastFindGrid local;
        ASSERT_TRUE(local.SetSize(16, 11));
        ASSERT_TRUE(local.SetLayerCount(1));
        auto* line = new MWLine(MWLine::kKindRepulsive, c.line.p0, c.line.p1);
        line->enabled = c.enabled ? 1 : 0;
        ASSERT_TRUE(local.RegisterLine(line, 0, true));
        ASSERT_TRUE(local.CompactTables());
        finder.SetGrid(&local);
        EXPECT_EQ(finder.IsSweepClear(c.a, c.b), c.clear);
    }
}

TEST_F(PathClearance, SweepsInAllEightDirections)
{
    // A ring of short walls 100 units from the centre, each across one of the eight ways.
    const VCGeoPoint2D centre = P(500, 350);
    const float r = 0.70710678f;
    const VCGeoVector2D ways[8] = {{1, 0},  {r, r},   {0, 1},  {-r, r},
                                   {-1, 0}, {-r, -r}, {0, -1}, {r, -r}};
    for (const VCGeoVector2D& way : ways) {
        const VCGeoPoint2D middle = centre.Plus(VectorTimesScalar(way, 100));
        const VCGeoVector2D across = VectorTimesScalar(way.Perpendicular(true), 20);
        Line(middle.Minus(across), middle.Plus(across));
    }
    Compact();
    for (const VCGeoVector2D& way : ways) {
        SCOPED_TRACE(testing::Message() << way.x << ", " << way.y);
        EXPECT_FALSE(finder.IsSweepClear(centre, centre.Plus(VectorTimesScalar(way, 150))));
        EXPECT_FALSE(finder.IsSweepClear(centre.Plus(VectorTimesScalar(way, 150)), centre));
        EXPECT_TRUE(finder.IsSweepClear(centre, centre.Plus(VectorTimesScalar(way, 75))));
    }
}

TEST_F(PathClearance, SweepsPastTheGridReadOnlyItsCells)
{
    Line(P(1000, 0), P(1000, 700));
    Compact();
    const float inf = std::numeric_limits<float>::infinity();
    // Crossing the wall on the way out of the grid: blocked; wholly outside: nothing to meet.
    EXPECT_FALSE(finder.IsSweepClear(P(900, 300), P(5000, -3000)));
    EXPECT_FALSE(finder.IsSweepClear(P(-20000, 40000), P(1010, 300)));
    EXPECT_TRUE(finder.IsSweepClear(P(-5000, -5000), P(-100, -4000)));
    EXPECT_TRUE(finder.IsSweepClear(P(40000, 100), P(60000, 900)));
    // Values no cell can hold still give an answer without reading past the table.
    finder.IsSweepClear(P(NAN, 100), P(200, NAN));
    finder.IsSweepClear(P(-inf, 100), P(inf, 100));
}

// The sweep as first described: every cell of the sweep box whose box meets a side edge, on the
// 16 x 11 grid; the finder visits only the cells along the side edges and must agree.
bool EveryCellSweep(const MWFastFindGrid& grid, VCGeoPoint2D a, VCGeoPoint2D b, float ex, float ey)
{
    VCGeoVector2D d = b.VectorFrom(a);
    if (d.x == 0 && d.y == 0) return true;
    if (d.x < 0) std::swap(a, b), d = d.Negated();
    VCGeoPoint2D s0, s1, t0, t1;
    if (d.x == 0 && d.y > 0)
        s0 = P(a.x + ex, a.y - ey), s1 = P(b.x + ex, b.y + ey), t0 = P(b.x - ex, b.y + ey),
        t1 = P(a.x - ex, a.y - ey);
    else if (d.x == 0)
        s0 = P(a.x - ex, a.y + ey), s1 = P(b.x - ex, b.y - ey), t0 = P(b.x + ex, b.y - ey),
        t1 = P(a.x + ex, a.y + ey);
    else if (d.y > 0)
        s0 = P(a.x + ex, a.y - ey), s1 = P(b.x + ex, b.y - ey), t0 = P(b.x - ex, b.y + ey),
        t1 = P(a.x - ex, a.y + ey);
    else if (d.y < 0)
        s0 = P(a.x - ex, a.y - ey), s1 = P(b.x - ex, b.y - ey), t0 = P(b.x + ex, b.y + ey),
        t1 = P(a.x + ex, a.y + ey);
    else
        s0 = P(a.x - ex - 1, a.y - ey), s1 = P(b.x + ex - 1, b.y - ey),
        t0 = P(b.x + ex - 1, b.y + ey), t1 = P(a.x - ex - 1, a.y + ey);
    const VCGeoSegment2D sideS(s0, s1), sideT(t0, t1);
    auto cross = [](VCGeoVector2D u, VCGeoVector2D v) { return u.x * v.y - u.y * v.x; };
    for (int cy = 0; cy < 11; ++cy)
        for (int cx = 0; cx < 16; ++cx) {
            const VCGeoBoundingBox2D cellBox(cx * 64.0f, cy * 64.0f, cx * 64.0f + 64,
                                             cy * 64.0f + 64);
            if (!cellBox.IntersectsSegment(sideS) && !cellBox.IntersectsSegment(sideT)) continue;
            for (const MWLine* line : grid.GetCell(cy * 16 + cx)->lines) {
                if (line->enabled == 0) continue;
                if (line->Intersects(sideS) || line->Intersects(sideT)) return false;
                const VCGeoPoint2D q = line->p0;
                if (cross(s1.VectorFrom(s0), q.VectorFrom(s0)) > 0 &&
                    cross(t1.VectorFrom(t0), q.VectorFrom(t0)) > 0 &&
                    cross(t0.VectorFrom(s1), q.VectorFrom(s1)) > 0 &&
                    cross(s0.VectorFrom(t1), q.VectorFrom(t1)) > 0)
                    return false;
            }
        }
    return true;
}

TEST_F(PathClearance, SweepAgreesWithTheWalkOverEveryCell)
{
    uint32_t state = 7;
    auto next = [&](int range) {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>((state >> 8) % static_cast<uint32_t>(range));
    };
    for (int i = 0; i < 60; ++i) {
        const VCGeoPoint2D from(next(1000), next(690));
        Line(from, from.Plus(P(next(60) - 30, next(60) - 30)));
    }
    Compact();
    int blocked = 0;
    for (int i = 0; i < 3000; ++i) {
        const VCGeoPoint2D a(next(1000), next(690));
        // Straight ways as well as slanted ones.
        VCGeoPoint2D b(next(1000), next(690));
        if (i % 4 == 1) b.x = a.x;
        if (i % 4 == 2) b.y = a.y;
        const bool clear = finder.IsSweepClear(a, b);
        ASSERT_EQ(clear, EveryCellSweep(grid, a, b, 9, 9))
            << a.x << "," << a.y << " " << b.x << "," << b.y;
        blocked += clear ? 0 : 1;
    }
    EXPECT_GT(blocked, 100);
    EXPECT_LT(blocked, 2900);
}

// A search sweeps from the same few points many times over (the start, the goal) while patches
// may switch lines on and off: the lines the finder keeps from earlier sweeps must never change
// an answer.
TEST_F(PathClearance, SweepsFromTheSamePointsAgreeWithTheWalkOverEveryCell)
{
    uint32_t state = 11;
    auto next = [&](int range) {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>((state >> 8) % static_cast<uint32_t>(range));
    };
    std::vector<MWLine*> lines;
    for (int i = 0; i < 80; ++i) {
        const VCGeoPoint2D from(next(1000), next(690));
        lines.push_back(Line(from, from.Plus(P(next(80) - 40, next(80) - 40))));
    }
    Compact();
    int blocked = 0, sweeps = 0;
    for (int group = 0; group < 150; ++group) {
        // Up to four points take turns, one more than the finder keeps lines for.
        VCGeoPoint2D origins[4];
        for (VCGeoPoint2D& origin : origins) origin = P(next(1000), next(690));
        const int used = 1 + group % 4;
        for (int i = 0; i < 24; ++i) {
            const VCGeoPoint2D a = origins[(i * 7 / 3) % used];
            VCGeoPoint2D b(next(1000), next(690));
            if (i % 5 == 1) b.x = a.x;
            if (i % 5 == 2) b.y = a.y;
            // Short sweeps as well, as to the corners of nearby nodes.
            if (i % 5 == 3) b = a.Plus(P(next(120) - 60, next(120) - 60));
            if (i % 6 == 5) {
                MWLine* line = lines[static_cast<size_t>(next(80))];
                line->enabled = line->enabled != 0 ? 0 : 1;
            }
            const bool clear = finder.IsSweepClear(a, b);
            ASSERT_EQ(clear, EveryCellSweep(grid, a, b, 9, 9))
                << "group " << group << ": " << a.x << "," << a.y << " " << b.x << "," << b.y;
            blocked += clear ? 0 : 1;
            ++sweeps;
        }
    }
    EXPECT_GT(blocked, sweeps / 10);
    EXPECT_LT(blocked, sweeps - sweeps / 10);
}

} // namespace
