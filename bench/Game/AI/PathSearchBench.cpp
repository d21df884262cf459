// The path search on generated levels of rectangles: FindPath over 1,000 random start and goal
// pairs on a 2,048 x 2,048 level with 60 rectangles (median), and on a 2,000-node area (p99 and
// expansions per second), each beside a textbook A* (binary heap, closed set) over the same
// nodes and costs; then LoadGraph of 50,000 nodes beside copying the same bytes.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <queue>
#include <string>
#include <unistd.h>
#include <vector>

#include "AI/MWPathFinder.h"
#include "LevelWriter/RectangleLevel.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSector.h"
#include "support/BenchShort.h"
#include "support/PathBenchWorld.h"

namespace {

using Clock = std::chrono::steady_clock;
// Rounds over the same pairs; each pair's time is its fastest round.
const int kRounds = BenchCount(5);

double Micros(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::micro>(to - from).count();
}

// The process id in the name keeps two benches running at once in the same directory from
// overwriting each other's file.
std::string TempName(const char* what)
{
    return std::string("pathbench_") + std::to_string(::getpid()) + "_" + what + ".bin";
}

using World = PathBenchWorld;

// Textbook A* between two nodes over the same links, costs and class: binary heap, closed set.
// It keeps g and the closed flag in its own arrays by node index, reset over the area per run.
struct TextbookAStar {
    // A heap entry with the priority it had when pushed. The comparison looks at f alone, and
    // std::greater over it turns the standard max-heap into one that yields the smallest f first.
    struct Entry {
        float f;
        MWPathNode* node;
        bool operator>(const Entry& other) const { return f > other.f; }
    };
    MWPathFinder::Area& area;
    std::vector<Entry> heap;
    std::vector<float> g;
    std::vector<uint8_t> closed;

    explicit TextbookAStar(MWPathFinder::Area& searched) : area(searched) {}
    // Expansions made; the route's cost in `cost` (negative when none).
    size_t Run(MWPathNode* from, MWPathNode* to, uint16_t footprint, float& cost)
    {
        // 1e10 stands for "not reached yet", so the first route to a node beats it. Both resets
        // cover the whole area and fall within the timed run, even when the route is short.
        g.assign(area.nodeCount, 1e10f);
        closed.assign(area.nodeCount, 0);
        heap.clear();
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open(
            std::greater<Entry>(), std::move(heap));
        // The straight line to the goal is the estimate. As closed nodes are never reopened, the
        // route is sure to be the cheapest only while no link costs less than the distance between
        // its two ends.
        auto h = [&](const MWPathNode* n) { return n->position.VectorFrom(to->position).Length(); };
        g[from->index] = 0;
        open.push({h(from), from});
        size_t expansions = 0;
        cost = -1;
        while (!open.empty()) {
            MWPathNode* n = open.top().node;
            open.pop();
            // A cheaper route pushes a node again and leaves its old entry in the heap. With h 10,
            // a g of 50 and then 40 gives entries 60 and 50: 50 is popped first and closes the
            // node, and 60 is dropped here without counting as an expansion.
            if (closed[n->index]) continue;
            closed[n->index] = 1;
            ++expansions;
            // The goal is tested when popped, not when first reached, because a cheaper route to
            // it may still be waiting in the heap.
            if (n == to) {
                cost = g[n->index];
                return expansions;
            }
            for (MWPathLink* link : n->links) {
                // A link without corners for this footprint class is closed to it.
                if (link->corners[footprint] == nullptr) continue;
                MWPathNode* t = link->target;
                const float candidate = g[n->index] + link->cost;
                // Only a strictly cheaper route is pushed, so routes of equal cost add no further
                // entries.
                if (closed[t->index] || candidate >= g[t->index]) continue;
                g[t->index] = candidate;
                open.push({candidate + h(t), t});
            }
        }
        return expansions;
    }
};

// Scans every node of the area for the closest one with free corners for the class, and gives null
// when there is none. Run reads both of its ends without a test, so the area needs at least one
// such node.
MWPathNode* Nearest(MWPathFinder::Area& area, const VCGeoPoint2D& p, uint16_t footprint)
{
    MWPathNode* best = nullptr;
    float bestDistance = 1e30f;
    for (auto& group : area.groups)
        for (auto& node : group.nodes) {
            if (node.freeCorners[footprint] == 0) continue;
            const float d = node.position.VectorFrom(p).Length();
            if (d < bestDistance) bestDistance = d, best = &node;
        }
    return best;
}

// Takes a copy, since sorting would break the pairing of times with points by index. The rank is
// cut down to a whole index: for 1,000 values, 0.5 gives 499.5 and so index 499, and 0.99 gives
// 989.01 and so 989. The list must not be empty.
double Percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

void SearchLevel(const char* title, const RectangleLevelOptions& options, int pairs)
{
    const RectangleLevel level = RectangleLevel::Generate(options);
    World world;
    if (!world.Load(level)) {
        std::printf("%s: level did not load\n", title);
        return;
    }
    // The textbook search sees only this area, so the level's nodes must lie in layer 0, area 0
    // for the comparison to hold.
    MWPathFinder::Area& area = world.finder.layers[0].areas[0];
    std::printf("%s: %zu rectangles, %u nodes, %zu links\n", title, level.rectangles.size(),
                area.nodeCount, world.finder.links.size());
    std::vector<std::pair<VCGeoPoint2D, VCGeoPoint2D>> points;
    // The fixed seed gives the same pairs on every run of the bench, so results can be compared.
    uint32_t state = 12345;
    auto next = [&](int range) {
        // The product wraps at 32 bits by design. The low bits of such a generator repeat after
        // short periods, so the low eight are dropped before the remainder is taken.
        state = state * 1664525u + 1013904223u;
        return static_cast<float>((state >> 8) % static_cast<uint32_t>(range));
    };
    while (points.size() < static_cast<size_t>(pairs)) {
        const VCGeoPoint2D a(next(level.width), next(level.height));
        const VCGeoPoint2D b(next(level.width), next(level.height));
        // A pair counts only when both ends are free for class 0. The loop has no other way out,
        // so the level must have free ground.
        if (level.IsFree(a.x, a.y, 0) && level.IsFree(b.x, b.y, 0)) points.push_back({a, b});
    }
    std::vector<double> times, baseTimes;
    int found = 0;
    const uint64_t expansionsBefore = world.finder.expansions;
    double total = 0;
    // The machine is shared: each pair keeps its fastest of a few rounds.
    times.assign(points.size(), 1e30);
    baseTimes.assign(points.size(), 1e30);
    for (int round = 0; round < kRounds; ++round)
        for (size_t i = 0; i < points.size(); ++i) {
            const auto t0 = Clock::now();
            const bool ok = world.finder.FindPath(0, 0, 0, points[i].first, points[i].second, 0);
            const auto t1 = Clock::now();
            // Counted in the first round only, so the figure is out of the number of pairs and not
            // of pairs times rounds.
            if (round == 0) found += ok ? 1 : 0;
            times[i] = std::min(times[i], Micros(t0, t1));
        }
    for (double t : times) total += t;
    const double expansions =
        static_cast<double>(world.finder.expansions - expansionsBefore) / kRounds;
    TextbookAStar textbook(area);
    size_t baseExpansions = 0;
    double baseTotal = 0;
    for (int round = 0; round < kRounds; ++round)
        for (size_t i = 0; i < points.size(); ++i) {
            // Both lookups stay outside the clock, so the textbook time is the search alone, while
            // FindPath takes the raw points and its time includes whatever it does with them.
            MWPathNode* from = Nearest(area, points[i].first, 0);
            MWPathNode* to = Nearest(area, points[i].second, 0);
            float cost = 0;
            const auto t0 = Clock::now();
            const size_t made = textbook.Run(from, to, 0, cost);
            const auto t1 = Clock::now();
            // One round is enough here, as the same pair expands the same nodes each time. The
            // FindPath count is divided by the rounds to match.
            if (round == 0) baseExpansions += made;
            baseTimes[i] = std::min(baseTimes[i], Micros(t0, t1));
        }
    for (double t : baseTimes) baseTotal += t;
    const double median = Percentile(times, 0.5), baseMedian = Percentile(baseTimes, 0.5);
    const double p99 = Percentile(times, 0.99), baseP99 = Percentile(baseTimes, 0.99);
    // Expansions per microsecond are the same number as millions per second: 500,000 in 100,000 us
    // print as 5.00.
    std::printf("  FindPath: %d of %d found; median %.2f us, p99 %.2f us, %.2f M expansions/s\n",
                found, pairs, median, p99, expansions / total);
    std::printf("  textbook A*: median %.2f us, p99 %.2f us, %.2f M expansions/s\n", baseMedian,
                baseP99, static_cast<double>(baseExpansions) / baseTotal);
    std::printf("  ratio FindPath / textbook: median %.2f, p99 %.2f\n", median / baseMedian,
                p99 / baseP99);
}

void LoadLargeGraph()
{
    // 50,000 nodes in groups of 50, each linked to the next; two classes.
    PathGraph graph;
    graph.footprints = {{8, 8}, {16, 12}};
    const int nodes = 50000, groupSize = 50;
    PathGraph::Area area(nodes / groupSize);
    for (int i = 0; i < nodes; ++i) {
        PathGraphNode node;
        // Lays the nodes on a grid 20 units apart with 1,000 to a row: node 1,234 lands at x
        // 4,680, y 20. The largest values, 19,980 and 980, fit in 16 bits.
        node.x = static_cast<int16_t>(i % 1000 * 20);
        node.y = static_cast<int16_t>(i / 1000 * 20);
        node.freeCorners = {15, 9};
        area[static_cast<size_t>(i / groupSize)].push_back(node);
    }
    graph.layers = {{area}, {}};
    const uint16_t table = graph.AddTable({1, 6, {2, 4}, {2, 4}});
    const uint16_t closed = graph.AddTable({0xFF, 0, {}, {}});
    // Makes 49,999 links in one chain that crosses the groups: i = 49 joins node 49 of group 0 to
    // node 0 of group 1. The cost stays 20 even where a row ends and the next begins far away,
    // which does no harm as this graph is loaded but never searched.
    for (int i = 0; i + 1 < nodes; ++i)
        graph.AddLink(
            {0, 0, static_cast<uint16_t>(i / groupSize), static_cast<uint16_t>(i % groupSize)},
            {0, 0, static_cast<uint16_t>((i + 1) / groupSize),
             static_cast<uint16_t>((i + 1) % groupSize)},
            20, {table, closed});
    const LevelBytes bytes = graph.Bytes();
    const std::string name = TempName("graph");
    bytes.WriteFile(name);
    AddSearchPath("");
    std::vector<double> loads, copies;
    // Allocated and filled once before the runs, so the copy's time holds no allocation.
    std::vector<uint8_t> copy(bytes.Size());
    for (int run = 0; run < 7; ++run) {
        VCFile file;
        file.Open(name, VCFile::ModeRead);
        // A new finder for each run, so that every load starts from an empty one. It is built and
        // destroyed outside the clock.
        MWPathFinder finder;
        const auto t0 = Clock::now();
        const uint32_t read = finder.LoadGraph(file);
        const auto t1 = Clock::now();
        if (read != bytes.Size())
            std::printf("  LoadGraph read %u of %zu bytes\n", read, bytes.Size());
        loads.push_back(Micros(t0, t1) / 1000.0);
        // LoadGraph has moved the read position, so the file goes back to its start for the copy
        // to cover the same bytes.
        file.Seek(0, 0);
        const auto t2 = Clock::now();
        file.Serialize(copy.data(), static_cast<uint32_t>(copy.size()));
        const auto t3 = Clock::now();
        copies.push_back(Micros(t2, t3) / 1000.0);
        file.Close();
    }
    std::remove(name.c_str());
    std::printf("LoadGraph, 50,000 nodes, %zu bytes: median %.2f ms; reading the same bytes at "
                "once: %.3f ms\n",
                bytes.Size(), Percentile(loads, 0.5), Percentile(copies, 0.5));
}

} // namespace

int main()
{
    RectangleLevelOptions small;
    small.width = 2048;
    small.height = 2048;
    small.rectangleCount = 60;
    SearchLevel("2,048 x 2,048, 60 rectangles", small, 1000);

    RectangleLevelOptions large;
    large.width = 4096;
    large.height = 4096;
    large.rectangleCount = 500;
    large.minSide = 30;
    large.maxSide = 90;
    large.gap = 40;
    large.maxLinkLength = 300;
    // The node count in the title is only nominal; SearchLevel prints the real one.
    SearchLevel("2,000-node area", large, 1000);

    LoadLargeGraph();
    return 0;
}
