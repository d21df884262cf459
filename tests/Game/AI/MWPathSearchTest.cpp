// The path search on small hand-built graphs, routes compared point by point: goals that cannot
// be stood on, straight routes of a moved start, seeding and the open list's order, the corner
// walks, straightening, nodes with a diagonal pair of free corners, abort, graphs whose walks find
// no entry corner, and walls at the level's edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <vector>

#include "support/AI/PathTestSupport.h"

namespace {

VCGeoPoint2D P(float x, float y) { return VCGeoPoint2D(x, y); }

// Outline edges that leave every box on the open side: free-standing nodes.
PathGraphNode Free(int16_t x, int16_t y, uint8_t free)
{
    return HandNode(x, y, {free}, 1, 0, -1, 0);
}

PathGraph OneClass()
{
    PathGraph g;
    g.footprints = {{10, 10}};
    return g;
}

using Route = std::vector<VCGeoPoint2D>;

// One free node N at (400, 300) in an empty 1024 x 704 level.
void LoadOneFreeNode(PathWorld& world)
{
    PathGraph graph = OneClass();
    graph.layers = {{{{Free(400, 300, 15)}}}, {}};
    ASSERT_TRUE(world.Load(1024, 704, OneArea(1024, 704), graph));
}

TEST(PathSearchTest, GoalInClearView)
{
    PathWorld world;
    ASSERT_NO_FATAL_FAILURE(LoadOneFreeNode(world));
    MWPathFinder& finder = world.finder;
    // Moved start: the goal alone.
    EXPECT_TRUE(finder.FindPath(0, 0, 0, P(200, 300), P(300, 500), 1));
    EXPECT_EQ(world.Route(), Route({P(300, 500)}));
    // Not moved: the search runs. The start sees corners 1 and 8, the goal 1 and 4: one shared
    // corner, three points, never straightened.
    EXPECT_TRUE(finder.FindPath(0, 0, 0, P(200, 300), P(300, 500), 0));
    EXPECT_EQ(world.Route(), Route({P(200, 300), P(390, 290), P(300, 500)}));
    // Outside the graph or the motion-area table: no route.
    const uint16_t outside[][3] = {{2, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    for (const auto& c : outside) {
        EXPECT_FALSE(finder.FindPath(c[0], c[1], c[2], P(200, 300), P(300, 500), 0));
        EXPECT_EQ(finder.result.size(), 0u);
    }
}

// Legs against the edges of the searched motion area (the border of the level).
TEST(PathSearchTest, LegsAgainstTheAreaEdges)
{
    PathWorld world;
    ASSERT_NO_FATAL_FAILURE(LoadOneFreeNode(world));
    MWPathFinder& finder = world.finder;
    ASSERT_TRUE(finder.SelectSearch(0, 0, 0));
    const struct {
        VCGeoPoint2D a, b;
        bool clear;
    } legs[] = {
        {P(100, 100), P(900, 600), true},   // inside
        {P(100, 100), P(1100, 100), false}, // out through the right edge
        {P(100, 100), P(100, -5), false},   // out through the top edge
        {P(500, 300), P(500, 704), false},  // ending on the bottom edge
        {P(1100, 0), P(1200, 0), true},     // in line with the top edge, beyond its end
        {P(-50, -50), P(-10, -60), true},   // wholly outside
    };
    for (const auto& leg : legs) {
        EXPECT_EQ(finder.IsClearOfAreaEdges(leg.a, leg.b), leg.clear) << leg.a.x << "," << leg.a.y;
        EXPECT_EQ(finder.IsClearOfAreaEdges(leg.b, leg.a), leg.clear) << leg.b.x << "," << leg.b.y;
    }
}

TEST(PathSearchTest, GoalWhoseBoxMeetsALineHasNoRoute)
{
    PathGraph graph = OneClass();
    graph.layers = {{{{Free(300, 150, 15)}}}, {}};
    PathWorld world;
    ASSERT_TRUE(world.Load(1024, 704, OneArea(1024, 704, {{300, 200, 400, 400}}), graph));
    for (uint8_t moved : {0, 1}) {
        EXPECT_FALSE(world.finder.FindPath(0, 0, 0, P(405, 100), P(405, 300), moved));
        EXPECT_EQ(world.finder.result.size(), 0u);
    }
}

TEST(PathSearchTest, EqualTotalsTakeTheNewestFirst)
{
    // Pairs of nodes symmetric to the line from start to goal, the nearest pair 100 from it and
    // each further pair 5 further out: the two of a pair have equal totals. One pair, and enough
    // pairs that the seeds are many.
    for (const int pairs : {1, 20}) {
        SCOPED_TRACE(testing::Message() << pairs << " pairs");
        std::vector<PathGraphNode> nodes;
        for (int k = 0; k < pairs; ++k) {
            const int16_t offset = static_cast<int16_t>(100 + 5 * k);
            nodes.push_back(Free(400, static_cast<int16_t>(300 - offset), 15));
            nodes.push_back(Free(400, static_cast<int16_t>(300 + offset), 15));
        }
        PathGraph graph = OneClass();
        graph.layers = {PathGraph::Layer{PathGraph::Area{nodes}}, {}};
        PathWorld world;
        ASSERT_TRUE(world.Load(1024, 704, OneArea(1024, 704), graph));
        ASSERT_TRUE(world.finder.FindPath(0, 0, 0, P(200, 300), P(600, 300), 0));
        ASSERT_NE(world.finder.bestNode, nullptr);
        EXPECT_EQ(world.finder.bestNode->position, P(400, 400));
    }
}

// Start (100, 300) and goal (700, 300) on either side of a block at x 440..460 that an area
// edge continues: D (300, 300) sees the start, T (600, 300) sees the goal, and only the link
// D -> T joins them. A second area holds node X. free: D's and T's free corners.
struct Across {
    PathWorld world;
    bool Load(uint8_t freeD, uint8_t freeT)
    {
        PathGraph graph = OneClass();
        graph.layers = {{{{Free(300, 300, freeD), Free(600, 300, freeT)}}, {{Free(850, 550, 15)}}},
                        {}};
        const uint16_t table = graph.AddTable({1, 9, {2, 4}, {1, 8}});
        graph.AddLink({0, 0, 0, 0}, {0, 0, 0, 1}, 300, {table});
        auto layers = OneArea(1024, 704, {{440, 250, 460, 350}});
        layers[0].areas[0].segments.push_back({{450, 250}, {450, 350}});
        GeometryHunkWriter::MotionArea second;
        second.polygon = {{800, 500}, {900, 500}, {900, 600}, {800, 600}};
        layers[0].areas.push_back(second);
        return world.Load(1024, 704, layers, graph);
    }
    bool Find() { return world.finder.FindPath(0, 0, 0, P(100, 300), P(700, 300), 0); }
};

TEST(PathSearchTest, RouteThroughALinkIsWalkedAndStraightened)
{
    Across across;
    ASSERT_TRUE(across.Load(15, 15));
    ASSERT_TRUE(across.Find());
    // Walked: start, D 1, D 2, T 1, T 2, goal. D 1 goes (the sweep from the start to D 2 is
    // clear), T 1 stays (the block), T 2 goes (T 1 sees the goal).
    EXPECT_EQ(across.world.Route(), Route({P(100, 300), P(310, 290), P(590, 290), P(700, 300)}));
}

TEST(PathSearchTest, DiagonalFreeCornersNeitherExpandNorEnd)
{
    for (uint8_t diagonal : {5, 10}) {
        SCOPED_TRACE(int(diagonal));
        Across across;
        ASSERT_TRUE(across.Load(diagonal, 15));
        EXPECT_FALSE(across.Find());
        // T, the goal's node, is never reached.
        MWPathFinder::Area& area = across.world.finder.layers[0].areas[0];
        EXPECT_EQ(across.world.finder.SearchState(area, area.groups[0].nodes[1]).visited, 0);
        Across ending;
        ASSERT_TRUE(ending.Load(15, diagonal));
        EXPECT_FALSE(ending.Find());
    }
}

TEST(PathSearchTest, WalkWithoutAnEntryCornerGivesUp)
{
    // T is free only at corner 2: the goal is seen from it, but no step from it is free.
    Across across;
    ASSERT_TRUE(across.Load(15, 2));
    EXPECT_FALSE(across.Find());
    EXPECT_EQ(across.world.finder.result.size(), 0u);
}

TEST(PathSearchTest, AbortStopsBeforeTheNextExpansion)
{
    Across across;
    ASSERT_TRUE(across.Load(15, 15));
    std::atomic<uint8_t> abort{1};
    const uint64_t before = across.world.finder.expansions;
    EXPECT_FALSE(across.world.finder.FindPath(0, 0, 0, P(100, 300), P(700, 300), 0, &abort));
    EXPECT_EQ(across.world.finder.expansions, before);
    EXPECT_EQ(across.world.finder.result.size(), 0u);
    abort = 0;
    EXPECT_TRUE(across.world.finder.FindPath(0, 0, 0, P(100, 300), P(700, 300), 0, &abort));
}

TEST(PathSearchTest, ResetTouchesOnlyTheSearchedArea)
{
    Across across;
    ASSERT_TRUE(across.Load(15, 15));
    MWPathFinder& finder = across.world.finder;
    MWPathFinder::Area& areaD = finder.layers[0].areas[0];
    MWPathFinder::Area& areaX = finder.layers[0].areas[1];
    auto d = [&]() -> MWPathNodeState& {
        return finder.SearchState(areaD, areaD.groups[0].nodes[0]);
    };
    auto x = [&]() -> MWPathNodeState& {
        return finder.SearchState(areaX, areaX.groups[0].nodes[0]);
    };
    for (MWPathNodeState* state : {&d(), &x()}) {
        state->visited = 7;
        state->g = state->h = state->f = 1.5f;
        state->parent = &finder.links[0];
    }
    ASSERT_TRUE(finder.SelectSearch(0, 0, 0));
    finder.ResetSearch();
    EXPECT_EQ(d().visited, 0);
    EXPECT_EQ(d().g, 1e10f);
    EXPECT_EQ(d().f, 2e10f);
    EXPECT_EQ(d().parent, nullptr);
    EXPECT_EQ(x().visited, 7);
    EXPECT_EQ(x().g, 1.5f);
    EXPECT_EQ(x().parent, &finder.links[0]);
}

TEST(PathSearchTest, ResetAfterTheSerialWrapsStillReadsEveryStateAsReset)
{
    Across across;
    ASSERT_TRUE(across.Load(15, 15));
    MWPathFinder& finder = across.world.finder;
    MWPathFinder::Area& area = finder.layers[0].areas[0];
    ASSERT_TRUE(finder.SelectSearch(0, 0, 0));
    finder.ResetSearch();
    MWPathNodeState& d = finder.SearchState(area, area.groups[0].nodes[0]);
    d.visited = 1;
    d.g = 5.0f;
    // A state from a search long ago whose serial comes round again: the next reset wraps.
    area.searchSerial = 0xFFFFFFFFu;
    d.serial = 0;
    finder.ResetSearch();
    EXPECT_EQ(finder.SearchState(area, area.groups[0].nodes[0]).visited, 0);
    EXPECT_EQ(finder.SearchState(area, area.groups[0].nodes[0]).g, 1e10f);
    // And a search after it finds its route.
    EXPECT_TRUE(across.Find());
}

TEST(PathSearchTest, CornerWalks)
{
    PathGraph graph = OneClass();
    graph.layers = {{{{Free(100, 100, 15), Free(400, 100, 15), Free(400, 400, 11)}}}, {}};
    const std::vector<PathGraphCornerTable> tables = {
        {1, 3, {1, 2, 4}, {1, 2, 2}}, // arrival {1, 2}
        {1, 8, {4}, {8}},             // arrival {8}
        {1, 5, {1, 2}, {1, 4}},       // arrival {1, 4}
        {1, 4, {1}, {4}},             // arrival {4}: not free at node 2
    };
    for (const auto& table : tables) graph.AddTable(table);
    graph.AddLink({0, 0, 0, 0}, {0, 0, 0, 1}, 300, {0});
    graph.AddLink({0, 0, 0, 0}, {0, 0, 0, 1}, 300, {1});
    graph.AddLink({0, 0, 0, 0}, {0, 0, 0, 2}, 300, {2});
    graph.AddLink({0, 0, 0, 0}, {0, 0, 0, 2}, 300, {3});
    PathWorld world;
    ASSERT_TRUE(world.Load(1024, 704, OneArea(1024, 704), graph));
    MWPathFinder& finder = world.finder;
    ASSERT_TRUE(finder.SelectSearch(0, 0, 0));
    MWPathNode& origin = finder.layers[0].areas[0].groups[0].nodes[0];
    struct Case {
        const char* what;
        int link;
        uint8_t exits;
        // In the order the route passes them.
        Route points;
        uint8_t answer;
    };
    // Node 1's corners: 1 (390, 90), 2 (410, 90), 4 (410, 110), 8 (390, 110). Node 2 lacks
    // corner 4: 1 (390, 390), 2 (410, 390), 8 (390, 410).
    const Case cases[] = {
        {"one shared corner", 0, 6, {P(410, 90)}, 6},
        // Exits and entries {1, 2}: exit 1 meets entry 2 clockwise and exit 2 meets entry 1
        // anticlockwise, both passing no other corner. A later candidate wins only with a
        // strictly smaller count, so the earlier exit corner keeps it: the route passes corner
        // 2, then corner 1 (not 1 then 2).
        {"exits {1, 2}, entries {1, 2}", 0, 3, {P(410, 90), P(390, 90)}, 6},
        {"one exit, clockwise", 1, 4, {P(390, 110), P(410, 110)}, 4},
        {"one exit, both ways meet at once: anticlockwise",
         1,
         2,
         {P(390, 110), P(390, 90), P(410, 90)},
         4},
        // From exit 2 clockwise stops at 4 (not free), anticlockwise meets 1.
        {"a walk blocked one way", 2, 2, {P(390, 390), P(410, 390)}, 1},
        {"no exits", 0, 0, {}, 0},
        {"no free way to an entry", 3, 2, {}, MWPathFinder::kWalkFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        finder.route.clear();
        EXPECT_EQ(finder.AddLinkCorners(origin.links[c.link], c.exits), c.answer);
        const Route walked(finder.route.rbegin(), finder.route.rend());
        EXPECT_EQ(walked, c.points);
    }
}

// The search exactly as first written: a sorted singly linked list walked from the front that
// reads each node's f as it stands, and every seed's sweeps made while seeding. FindPath keeps
// its list and seeds otherwise and must give the very same routes.
struct LiteralSearch {
    MWPathFinder& finder;
    std::list<MWPathNode*> open;
    // Nodes taken off the list: equal counts mean the lists ran alike.
    uint64_t expansions = 0;

    // The node's search state, kept by the finder for the searched area.
    MWPathNodeState& S(const MWPathNode& node)
    {
        return finder.SearchState(*finder.searchArea, node);
    }

    void Insert(MWPathNode* node)
    {
        auto at = open.begin();
        for (bool first = true; at != open.end(); ++at, first = false) {
            if (!first && *at == node) return;
            if (S(**at).f >= S(*node).f) break;
        }
        open.insert(at, node);
    }

    bool Find(uint16_t footprint, const VCGeoPoint2D& start, const VCGeoPoint2D& goal,
              uint8_t moved, Route& route)
    {
        route.clear();
        open.clear();
        if (!finder.SelectSearch(0, finder.ConvertSector(0), footprint)) return false;
        finder.ResetSearch();
        if (!finder.IsPlaceFree(goal)) return false;
        if (moved == 1 && finder.IsClearOfAreaEdges(start, goal) &&
            finder.IsSweepClear(start, goal)) {
            route = {goal};
            return true;
        }
        const VCGeoVector2D half = finder.halfSize;
        const VCGeoBoundingBox2D zone(
            std::min(start.x, goal.x) - 200, std::min(start.y, goal.y) - 200,
            std::max(start.x, goal.x) + 200, std::max(start.y, goal.y) + 200);
        auto faces = [&](const VCGeoPoint2D& p, const MWPathNode& n, uint8_t k) {
            return MWPathFinder::CornerFaces(p, n, k, half, 1) ||
                   MWPathFinder::CornerFaces(p, n, k, half, 0);
        };
        for (auto& group : finder.searchArea->groups)
            for (MWPathNode& n : group.nodes) {
                const uint8_t free = n.freeCorners[footprint];
                if (free == 0 || !zone.Contains(n.position) || !finder.IsOnOpenSide(start, n) ||
                    !finder.IsClearOfAreaEdges(start, n.position))
                    continue;
                uint8_t seen = 0;
                for (uint8_t k = 1; k <= 8; k <<= 1)
                    if ((free & k) != 0 && faces(start, n, k) &&
                        finder.IsSweepClear(start, MWPathFinder::CornerPoint(n, k, half)))
                        seen |= k;
                if (seen == 0) continue;
                S(n).startCorners = seen;
                S(n).g = start.VectorFrom(n.position).Length();
                S(n).h = goal.VectorFrom(n.position).Length();
                S(n).parent = nullptr;
                S(n).visited = 1;
                S(n).f = S(n).g + S(n).h;
                Insert(&n);
            }
        float bestF = 2e10f;
        MWPathNode* best = nullptr;
        while (!open.empty() && best == nullptr) {
            MWPathNode* n = open.front();
            open.pop_front();
            ++expansions;
            const uint8_t free = n->freeCorners[footprint];
            if (free == 5 || free == 10) continue;
            uint8_t found = 0;
            if (finder.IsClearOfAreaEdges(goal, n->position))
                for (uint8_t k = 1; k <= 8; k <<= 1)
                    if ((free & k) != 0 && faces(goal, *n, k) &&
                        finder.IsSweepClear(goal, MWPathFinder::CornerPoint(*n, k, half)))
                        found |= k;
            if (found != 0 && S(*n).f < bestF) {
                bestF = S(*n).f;
                S(*n).goalCorners = found;
                best = n;
                break;
            }
            for (MWPathLink* link : n->links) {
                if (link->corners[footprint] == nullptr) continue;
                MWPathNode* t = link->target;
                const float g = link->cost + S(*n).g;
                if (S(*t).g > g && g < bestF) {
                    S(*t).parent = link;
                    S(*t).g = g;
                    if (S(*t).visited == 0) S(*t).h = goal.VectorFrom(t->position).Length();
                    S(*t).visited = 1;
                    S(*t).f = S(*t).h + g;
                    Insert(t);
                }
            }
        }
        if (best == nullptr) return false;
        finder.route = {goal};
        uint8_t exits = S(*best).goalCorners;
        MWPathNode* n = best;
        for (MWPathLink* link = S(*best).parent; link != nullptr; link = S(*n).parent) {
            exits = finder.AddLinkCorners(link, exits);
            if (exits == MWPathFinder::kWalkFailed) return false;
            n = link->origin;
        }
        if (!finder.AddSeedCorners(n, S(*n).startCorners, exits)) return false;
        route.assign(finder.route.rbegin(), finder.route.rend());
        route.insert(route.begin(), start);
        if (route.size() > 3) {
            VCGeoPoint2D a = route[0], b = route[1];
            for (size_t i = 2; i < route.size();) {
                const VCGeoPoint2D c = route[i];
                const VCGeoPoint2D v = PointTimesScalar(c.Minus(a), 0.00005f);
                if (finder.IsSweepClear(a.Plus(v), c.Minus(v))) {
                    route.erase(route.begin() + static_cast<std::ptrdiff_t>(i - 1));
                } else {
                    a = b;
                    ++i;
                }
                b = c;
            }
        }
        return true;
    }
};

TEST(PathSearchTest, RoutesMatchTheLiteralSearchOnRandomLevels)
{
    struct Level {
        uint16_t size;
        uint16_t rectangles;
        float maxLink;
        uint32_t seed;
    };
    // Open and crowded levels; short link limits make long chains and nodes reached again; the
    // largest keeps long open lists with many seeds still unsettled deep inside them.
    const Level levels[] = {
        {1024, 20, 0, 3}, {1024, 60, 200, 5}, {1536, 120, 160, 8}, {2048, 220, 220, 13}};
    int compared = 0, routed = 0;
    for (const Level& l : levels) {
        RectangleLevelOptions options;
        options.width = options.height = l.size;
        options.rectangleCount = l.rectangles;
        options.minSide = 30;
        options.maxSide = 110;
        options.gap = 30;
        options.maxLinkLength = l.maxLink;
        options.seed = l.seed;
        const RectangleLevel level = RectangleLevel::Generate(options);
        PathWorld world;
        ASSERT_TRUE(world.Load(level));
        LiteralSearch literal{world.finder, {}, 0};
        uint32_t state = l.seed;
        auto next = [&](int range) {
            state = state * 1664525u + 1013904223u;
            return static_cast<float>((state >> 8) % static_cast<uint32_t>(range));
        };
        for (int i = 0; i < 150; ++i) {
            const uint16_t footprint = static_cast<uint16_t>(i % 2);
            const VCGeoPoint2D a(next(l.size), next(l.size)), b(next(l.size), next(l.size));
            if (!level.IsFree(a.x, a.y, footprint)) continue;
            const uint8_t moved = i % 7 == 0 ? 1 : 0;
            SCOPED_TRACE(testing::Message() << "level " << l.seed << " pair " << i);
            Route expected;
            const uint64_t literalBefore = literal.expansions;
            const bool found = literal.Find(footprint, a, b, moved, expected);
            const uint64_t before = world.finder.expansions;
            ASSERT_EQ(world.finder.FindPath(0, 0, footprint, a, b, moved), found);
            ASSERT_EQ(world.Route(), found ? expected : Route());
            ASSERT_EQ(world.finder.expansions - before, literal.expansions - literalBefore);
            ++compared;
            routed += found ? 1 : 0;
        }
    }
    // Enough of both outcomes to mean something.
    EXPECT_GT(compared, 200);
    EXPECT_GT(routed, compared / 3);
    EXPECT_LT(routed, compared);
}

// Walls touching the level's edge, on written levels: the edge itself stops no search. A search
// fails only when every way round lies further than 200 units outside the box of start and goal,
// as the seeding looks no further, wherever the wall stands; a wall on the edge or too near it
// to pass merely closes the short way round.
TEST(PathSearchTest, WallsAtTheLevelEdge)
{
    const struct {
        uint16_t width, height;
        LevelRectangle wall;
        VCGeoPoint2D start, goal;
        int points; // 0: no route
    } cases[] = {
        // On the top edge: the way round its foot (y 368) is 218 below the box of the search.
        {640, 512, {300, 0, 340, 360}, P(150, 150), P(500, 150), 0},
        // The same wall, a straight line below it.
        {640, 512, {300, 0, 340, 360}, P(150, 420), P(500, 420), 3},
        // The foot just within reach, and just out of it.
        {640, 512, {300, 0, 340, 360}, P(150, 160), P(500, 160), 4},
        {640, 512, {300, 0, 340, 360}, P(150, 159), P(500, 159), 0},
        // Too near the top edge for the box to pass over; far enough for it.
        {640, 512, {300, 1, 340, 360}, P(150, 150), P(500, 150), 0},
        {640, 512, {300, 8, 340, 360}, P(150, 150), P(500, 150), 0},
        {640, 512, {300, 16, 340, 360}, P(150, 150), P(500, 150), 4},
        {640, 512, {300, 40, 340, 360}, P(150, 150), P(500, 150), 4},
        // On the bottom edge: round its top.
        {640, 512, {300, 150, 340, 512}, P(150, 300), P(500, 300), 4},
        // Far from every edge, both ways round out of reach.
        {1024, 1024, {500, 100, 540, 700}, P(350, 400), P(700, 400), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "wall " << c.wall.y0 << "-" << c.wall.y1 << ", start "
                                        << c.start.x << "," << c.start.y);
        PathWorld world;
        ASSERT_TRUE(world.Load(
            RectangleLevel::FromRectangles(c.width, c.height, {c.wall}, {{8, 8}, {16, 12}})));
        EXPECT_EQ(world.finder.FindPath(0, 0, 0, c.start, c.goal, 0), c.points != 0);
        const Route route = world.Route();
        ASSERT_EQ(route.size(), static_cast<size_t>(c.points));
        if (c.points == 0) continue;
        EXPECT_EQ(route.front(), c.start);
        EXPECT_EQ(route.back(), c.goal);
    }
}

} // namespace

// A long wall crossed at its middle, far from both its ends: with nodes at its corners only
// the search finds none within its reach and gives no route; with nodes along its sides it
// sets out from those beside the start, goes round an end and comes to the goal, no leg of the
// route meeting the wall. The wall stands along y and along x, the goal straight across or
// aslant, near the wall and further off, for both footprints.
TEST(PathSearchTest, NodesAlongAWallsSidesLeadRoundItFromItsMiddle)
{
    const struct {
        LevelRectangle wall;
        VCGeoPoint2D start, goal;
    } cases[] = {
        {{500, 100, 504, 900}, P(440, 500), P(560, 500)},
        {{500, 100, 504, 900}, P(560, 420), P(470, 620)},
        {{500, 100, 504, 900}, P(300, 480), P(700, 520)},
        {{100, 500, 900, 504}, P(500, 440), P(500, 560)},
        {{100, 500, 900, 504}, P(380, 560), P(620, 470)},
        {{100, 500, 900, 504}, P(600, 300), P(600, 700)},
    };
    for (const auto& c : cases)
        for (uint16_t footprint : {0, 1}) {
            SCOPED_TRACE(testing::Message()
                         << "wall " << c.wall.x0 << "," << c.wall.y0 << "-" << c.wall.x1 << ","
                         << c.wall.y1 << ", start " << c.start.x << "," << c.start.y
                         << ", footprint " << footprint);
            const std::vector<std::pair<float, float>> footprints = {{8, 8}, {16, 12}};
            PathWorld cornersOnly;
            ASSERT_TRUE(
                cornersOnly.Load(RectangleLevel::FromRectangles(1024, 1024, {c.wall}, footprints)));
            EXPECT_FALSE(cornersOnly.finder.FindPath(0, 0, footprint, c.start, c.goal, 0));
            const RectangleLevel level =
                RectangleLevel::FromRectangles(1024, 1024, {c.wall}, footprints, 0.0f, 160.0f);
            PathWorld world;
            ASSERT_TRUE(world.Load(level));
            ASSERT_TRUE(world.finder.FindPath(0, 0, footprint, c.start, c.goal, 0));
            const Route route = world.Route();
            ASSERT_GE(route.size(), 3u);
            EXPECT_EQ(route.front(), c.start);
            EXPECT_EQ(route.back(), c.goal);
            for (size_t k = 0; k + 1 < route.size(); ++k)
                EXPECT_TRUE(level.IsSweepFree(route[k].x, route[k].y, route[k + 1].x,
                                              route[k + 1].y, footprint))
                    << "leg " << k << " from " << route[k].x << "," << route[k].y << " to "
                    << route[k + 1].x << "," << route[k + 1].y;
        }
}
