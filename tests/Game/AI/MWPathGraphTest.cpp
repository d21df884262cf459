// The graph half of the "MOVE" hunk: what our writer writes is what the finder reads and links,
// the area keys and the sectors' area indices, and hostile graphs refused whole.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "AI/MWPathChunkStore.h"
#include "World/MWSectorMotionArea.h"
#include "support/AI/PathTestSupport.h"

namespace {

// Two classes; layer 0 has one area of two groups (nodes 0, 1 | 2), layer 1 has no area.
// Links: 0 -> 1 (open to class 0 only, through the closed table for class 1), 1 -> 0 and
// 1 -> 2 (open to both).
PathGraph SmallGraph()
{
    PathGraph graph;
    graph.footprints = {{8, 8}, {16, 12}};
    graph.layers = {{{{HandNode(100, 100, {15, 15}), HandNode(300, 100, {15, 3})},
                      {HandNode(300, 300, {6, 9})}}},
                    {}};
    const uint16_t open = graph.AddTable({1, 6, {2, 4}, {2, 4}});
    const uint16_t closed = graph.AddTable({0xFF, 0, {}, {}});
    const uint16_t back = graph.AddTable({1, 3, {1}, {2}});
    graph.AddLink({0, 0, 0, 0}, {0, 0, 0, 1}, 200, {open, closed});
    graph.AddLink({0, 0, 0, 1}, {0, 0, 0, 0}, 200, {back, back});
    graph.AddLink({0, 0, 0, 1}, {0, 0, 1, 0}, 200, {open, back});
    return graph;
}

uint32_t LoadBytes(MWPathFinder& finder, const std::vector<uint8_t>& bytes)
{
    LevelBytesFile in(bytes);
    return finder.LoadGraph(in.file);
}

bool IsEmpty(const MWPathFinder& finder)
{
    return finder.layers.empty() && finder.links.empty() && finder.cornerTables.empty() &&
           finder.areaTable.empty() && finder.footprints.empty();
}

TEST(PathGraphTest, ReadsAndLinksWhatTheWriterWrote)
{
    const PathGraph graph = SmallGraph();
    const LevelBytes bytes = graph.Bytes();
    MWPathFinder finder;
    ASSERT_EQ(LoadBytes(finder, bytes.Data()), bytes.Size());
    EXPECT_EQ(finder.GetPathBodyBoxCount(), 2);
    EXPECT_EQ(finder.footprints[1].x, 16.0f);
    EXPECT_EQ(finder.footprints[1].y, 12.0f);
    ASSERT_EQ(finder.layers.size(), 2u);
    EXPECT_TRUE(finder.layers[1].areas.empty());
    MWPathFinder::Area& area = finder.layers[0].areas[0];
    EXPECT_EQ(area.nodeCount, 3u);
    MWPathNode& n0 = area.groups[0].nodes[0];
    MWPathNode& n1 = area.groups[0].nodes[1];
    MWPathNode& n2 = area.groups[1].nodes[0];
    EXPECT_EQ(n1.position, VCGeoPoint2D(300, 100));
    EXPECT_EQ(std::vector<uint8_t>(n1.freeCorners.begin(), n1.freeCorners.end()),
              (std::vector<uint8_t>{15, 3}));
    ASSERT_EQ(n0.links.size(), 1u);
    ASSERT_EQ(n1.links.size(), 2u);
    EXPECT_EQ(n0.links[0]->origin, &n0);
    EXPECT_EQ(n0.links[0]->target, &n1);
    EXPECT_EQ(n1.links[1]->target, &n2);
    EXPECT_EQ(n0.links[0]->cost, 200.0f);
    // The 0xFF table is one byte and closes the link for the class naming it.
    EXPECT_EQ(n0.links[0]->corners[0], &finder.cornerTables[0]);
    EXPECT_EQ(n0.links[0]->corners[1], nullptr);
    EXPECT_EQ(n1.links[0]->corners[1]->arrivalCorners, 3);
    EXPECT_EQ(n1.links[0]->corners[1]->targetCorners, (std::vector<uint8_t>{2}));
    ASSERT_EQ(finder.areaTable.size(), 1u);
    EXPECT_EQ(finder.areaTable[0].key, 0);
}

struct KeyCase {
    const char* what;
    // Group counts per area, per layer.
    std::vector<std::vector<int>> groups;
    std::vector<std::pair<uint16_t, uint16_t>> keys;
    // Sector id -> area index.
    std::vector<std::pair<uint16_t, uint16_t>> conversions;
};

TEST(PathGraphTest, AreaKeysCountTheGroupsBefore)
{
    const KeyCase cases[] = {
        {"layers without areas", {{}, {}}, {}, {{0, 0}, {5, 0}}},
        {"keys run over the layers", {{1, 3}, {2}}, {{0, 0}, {1, 1}, {4, 0}}, {{1, 1}, {4, 0}}},
        {"an area without groups shares its key with the next; the first wins",
         {{0, 2, 1}},
         {{0, 0}, {0, 1}, {2, 2}},
         {{0, 0}, {2, 2}, {1, 0}}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        PathGraph graph;
        for (const auto& layer : c.groups) {
            PathGraph::Layer built;
            for (int groups : layer) built.push_back(PathGraph::Area(size_t(groups)));
            graph.layers.push_back(built);
        }
        MWPathFinder finder;
        ASSERT_EQ(LoadBytes(finder, graph.Bytes().Data()), graph.Bytes().Size());
        ASSERT_EQ(finder.areaTable.size(), c.keys.size());
        for (size_t i = 0; i < c.keys.size(); ++i) {
            EXPECT_EQ(finder.areaTable[i].key, c.keys[i].first);
            EXPECT_EQ(finder.areaTable[i].area, c.keys[i].second);
        }
        for (const auto& [id, area] : c.conversions) EXPECT_EQ(finder.ConvertSector(id), area);
    }
}

TEST(PathGraphTest, MotionAreaSectorsGetTheirAreaIndex)
{
    // Areas 0 and 1 of layer 0 have ids 0 and 1, the lift layer's area id 2: one group each
    // makes the keys 0, 1, 2.
    std::vector<GeometryHunkWriter::MotionLayer> layers(2);
    for (int i = 0; i < 2; ++i) {
        GeometryHunkWriter::MotionArea area;
        const int16_t x = static_cast<int16_t>(100 + 300 * i);
        area.polygon = {{x, 100}, {int16_t(x + 200), 100}, {int16_t(x + 200), 300}, {x, 300}};
        layers[0].areas.push_back(area);
    }
    layers[1].areas.push_back(layers[0].areas[0]);
    PathGraph graph;
    graph.layers = {{PathGraph::Area(1), PathGraph::Area(1)}, {PathGraph::Area(1)}};
    PathWorld world;
    ASSERT_TRUE(world.Load(1024, 512, layers, graph));
    const auto& records = world.finder.motionAreas;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0][0]->area->pathArea, 0);
    EXPECT_EQ(records[0][1]->area->pathArea, 1);
    EXPECT_EQ(records[1][0]->area->id, 2);
    EXPECT_EQ(records[1][0]->area->pathArea, 0);
}

TEST(PathGraphTest, CutAtEveryByteIsRefused)
{
    const LevelBytes bytes = SmallGraph().Bytes();
    for (size_t cut = 0; cut < bytes.Size(); ++cut) {
        SCOPED_TRACE(cut);
        MWPathFinder finder;
        EXPECT_EQ(LoadBytes(finder, bytes.Prefix(cut)), MWPathFinder::kGraphRefused);
        EXPECT_TRUE(IsEmpty(finder));
    }
}

TEST(PathGraphTest, GraphsBreakingTheInvariantsAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::pair<const char*, std::function<void(PathGraph&)>> cases[] = {
        {"node's link index past the links",
         [](PathGraph& g) {
             g.Node({0, 0, 0, 0}).links[0] = 3;
         }},
        {"node lists a link of another origin",
         [](PathGraph& g) {
             g.Node({0, 0, 0, 0}).links[0] = 1;
         }},
        {"target layer past the layers", [](PathGraph& g) { g.links[0].target.layer = 2; }},
        {"target area past the areas", [](PathGraph& g) { g.links[0].target.area = 1; }},
        {"origin group past the groups", [](PathGraph& g) { g.links[0].origin.group = 2; }},
        {"target index past the group", [](PathGraph& g) { g.links[2].target.index = 1; }},
        {"link joining two areas",
         [](PathGraph& g) {
             g.layers[0].push_back({{HandNode(5, 5, {1, 1})}});
             g.links[0].target = {0, 1, 0, 0};
         }},
        {"link listed only by a node it does not leave",
         [](PathGraph& g) {
             g.Node({0, 0, 0, 0}).links.push_back(2);
             g.Node({0, 0, 0, 1}).links.pop_back();
         }},
        {"corner-table index past the tables", [](PathGraph& g) { g.links[1].tables[1] = 3; }},
        {"corner-table index past the tables in a slot past the classes",
         [](PathGraph& g) { g.links[1].tables.push_back(3); }},
        {"node with a free-corner mask short",
         [](PathGraph& g) {
             g.Node({0, 0, 1, 0}).freeCorners.pop_back();
         }},
        {"link with a corner table short", [](PathGraph& g) { g.links[2].tables.pop_back(); }},
        {"corner lists of different lengths",
         [](PathGraph& g) { g.tables[0].targets.push_back(8); }},
        {"negative cost", [](PathGraph& g) { g.links[1].cost = -1.0f; }},
        {"NaN cost", [nan](PathGraph& g) { g.links[1].cost = nan; }},
        {"infinite cost", [inf](PathGraph& g) { g.links[1].cost = inf; }},
        {"NaN footprint", [nan](PathGraph& g) { g.footprints[0].first = nan; }},
    };
    for (const auto& [what, mutate] : cases) {
        SCOPED_TRACE(what);
        PathGraph graph = SmallGraph();
        mutate(graph);
        MWPathFinder finder;
        EXPECT_EQ(LoadBytes(finder, graph.Bytes().Data()), MWPathFinder::kGraphRefused);
        EXPECT_TRUE(IsEmpty(finder));
    }
}

TEST(PathGraphTest, HugeCountsInATinyFileAreRefusedBeforeAllocating)
{
    // Each stops at a count of 65,535 with a few bytes after it.
    const std::pair<const char*, LevelBytes> cases[] = {
        {"footprints", LevelBytes().U16(0xFFFF).U32(0)},
        {"layers", LevelBytes().U16(0).U16(0xFFFF).U32(0)},
        {"areas", LevelBytes().U16(0).U16(1).U16(0xFFFF).U32(0)},
        {"groups", LevelBytes().U16(0).U16(1).U16(1).U16(0xFFFF).U32(0)},
        {"nodes", LevelBytes().U16(0).U16(1).U16(1).U16(1).U16(0xFFFF).U32(0)},
        {"free corners",
         LevelBytes().U16(0).U16(1).U16(1).U16(1).U16(1).U16(0xFFFF).U32(0).U32(0).U32(0).U16(0)},
        {"links", LevelBytes().U16(0).U16(0).U16(0xFFFF).U32(0)},
        {"corner tables", LevelBytes().U16(0).U16(0).U16(0).U16(0xFFFF).U32(0)},
        {"corner list", LevelBytes().U16(0).U16(0).U16(0).U16(1).U8(1).U8(1).U16(0xFFFF).U32(0)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        MWPathFinder finder;
        EXPECT_EQ(LoadBytes(finder, bytes.Data()), MWPathFinder::kGraphRefused);
        EXPECT_TRUE(IsEmpty(finder));
    }
}

TEST(PathGraphTest, MasksAndTablesPastTheClassesAreReadOverAndLeftOut)
{
    PathGraph graph = SmallGraph();
    graph.Node({0, 0, 0, 1}).freeCorners.push_back(7);
    graph.links[0].tables.push_back(2);
    const LevelBytes bytes = graph.Bytes();
    MWPathFinder finder;
    ASSERT_EQ(LoadBytes(finder, bytes.Data()), bytes.Size());
    const MWPathFinder::Area& area = finder.layers[0].areas[0];
    const MWPathNode& n1 = area.groups[0].nodes[1];
    EXPECT_EQ(std::vector<uint8_t>(n1.freeCorners.begin(), n1.freeCorners.end()),
              (std::vector<uint8_t>{15, 3}));
    // What follows the longer lists is read in its place.
    EXPECT_EQ(area.groups[1].nodes[0].position, VCGeoPoint2D(300, 300));
    EXPECT_EQ(finder.links[1].corners[0]->arrivalCorners, 3);
    EXPECT_EQ(finder.links[0].corners[1], nullptr);
}

TEST(PathGraphTest, StoreRunsStayPutAsTheStoreGrows)
{
    MWPathChunkStore<uint32_t> store;
    // Runs filling blocks, one longer than a block, and runs after it.
    std::vector<std::pair<uint32_t*, size_t>> runs;
    uint32_t value = 0;
    for (const size_t length : {size_t{3}, size_t{16000}, size_t{1}, size_t{70000}, size_t{9}}) {
        uint32_t* run = store.Carve(length);
        for (size_t k = 0; k < length; ++k) run[k] = value++;
        runs.emplace_back(run, length);
    }
    value = 0;
    for (const auto& [run, length] : runs)
        for (size_t k = 0; k < length; ++k) ASSERT_EQ(run[k], value++);
    store.Clear();
    EXPECT_NE(store.Carve(5), nullptr);
}

TEST(PathGraphTest, GeneratedLevelLoadsWhole)
{
    RectangleLevelOptions options;
    options.width = 1024;
    options.height = 1024;
    options.rectangleCount = 12;
    const RectangleLevel level = RectangleLevel::Generate(options);
    PathWorld world;
    ASSERT_TRUE(world.Load(level));
    EXPECT_EQ(world.graphBytes, level.graph.Bytes().Size());
    EXPECT_EQ(world.finder.layers[0].areas[0].nodeCount, 4 * level.rectangles.size());
    EXPECT_EQ(world.finder.links.size(), level.graph.links.size());
    EXPECT_EQ(world.finder.motionAreas[0][0]->area->id, 0);
    EXPECT_EQ(world.finder.ConvertSector(0), 0);
}

} // namespace
