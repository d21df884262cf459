// Speed of the grid's per-tick queries on a crowded level of 1,000 sight obstacles and 10,000
// walls: lines of sight over 600 units (target 200,000/s), ray traces (100,000/s) and straight
// moves (500,000/s), each beside the gather it starts with, measured in the same run; and a door
// route over 100, 300 and 1,000 connections (target: 50 us at 300).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Elements/MWElement.h"
#include "Elements/MWElementKind.h"
#include "World/MWConnection.h"
#include "World/MWFastFindGrid.h"
#include "World/MWRepulsiveLine.h"
#include "World/MWSectorMotionArea.h"
#include "World/MWSightObstacle.h"
#include "support/SightBenchLevel.h"
#include "support/TestElement.h"

namespace {

using namespace sightbench;

constexpr int kQueries = 1024;

// 600-unit segments in random directions, ends at heights from 0 to 200.
struct Shot {
    MWVector3D a, b;
};
const std::vector<Shot>& Shots()
{
    static std::vector<Shot> shots;
    if (!shots.empty()) return shots;
    Numbers numbers;
    for (int i = 0; i < kQueries; ++i) {
        const float angle = numbers.Next(0, 6.2831853f);
        const MWVector3D a(numbers.Next(700, kLevelSize - 700), numbers.Next(700, kLevelSize - 700),
                           numbers.Next(0, 200));
        shots.push_back({a, MWVector3D(a.x + 600 * std::cos(angle), a.y + 600 * std::sin(angle),
                                       numbers.Next(0, 200))});
    }
    return shots;
}

// Short moves (up to 40 units) of a body with half extents (8, 8).
struct Move {
    VCGeoPoint2D start, goal;
};
const std::vector<Move>& Moves()
{
    static std::vector<Move> moves;
    if (!moves.empty()) return moves;
    Numbers numbers;
    for (int i = 0; i < kQueries; ++i) {
        const VCGeoPoint2D start(numbers.Next(100, kLevelSize - 100),
                                 numbers.Next(100, kLevelSize - 100));
        moves.push_back({start, VCGeoPoint2D(start.x + numbers.Next(-40, 40),
                                             start.y + numbers.Next(-40, 40))});
    }
    return moves;
}
const VCGeoPoint2D kHalfExtents(8, 8);

void BM_IsLineClear3D(benchmark::State& state)
{
    MWFastFindGrid& grid = Level();
    const auto& shots = Shots();
    size_t i = 0;
    int clear = 0;
    for (auto _ : state) {
        clear += grid.IsLineClear3D(shots[i].a, shots[i].b, 1) ? 1 : 0;
        i = (i + 1) % shots.size();
    }
    benchmark::DoNotOptimize(clear);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_TraceRay(benchmark::State& state)
{
    MWFastFindGrid& grid = Level();
    const auto& shots = Shots();
    size_t i = 0;
    int clear = 0;
    for (auto _ : state) {
        MWVector3D hit;
        MWSightObstacle* obstacle = nullptr;
        // Down to below the ground, as a falling shot does.
        MWVector3D end = shots[i].b;
        end.z = -10;
        clear += grid.TraceRay(shots[i].a, end, hit, obstacle, 1) ? 1 : 0;
        benchmark::DoNotOptimize(hit);
        i = (i + 1) % shots.size();
    }
    benchmark::DoNotOptimize(clear);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// Baseline of both: the obstacle gather along the same segments.
void BM_Baseline_GatherObstaclesAlongSegment(benchmark::State& state)
{
    MWFastFindGrid& grid = Level();
    const auto& shots = Shots();
    size_t i = 0;
    size_t count = 0;
    for (auto _ : state) {
        CursorList<MWSightObstacle*> list;
        grid.GatherSightObstaclesAlongSegment(
            list, 0, VCGeoSegment2D({shots[i].a.x, shots[i].a.y}, {shots[i].b.x, shots[i].b.y}), 2);
        count += list.GetCount();
        i = (i + 1) % shots.size();
    }
    benchmark::DoNotOptimize(count);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_CanMoveStraight(benchmark::State& state)
{
    MWFastFindGrid& grid = Level();
    const auto& moves = Moves();
    size_t i = 0;
    int free = 0;
    for (auto _ : state) {
        free += grid.CanMoveStraight(moves[i].start, moves[i].goal, 0, kHalfExtents) ? 1 : 0;
        i = (i + 1) % moves.size();
    }
    benchmark::DoNotOptimize(free);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// Baseline: the wall gather over the swept body's box.
void BM_Baseline_GatherWallsInBox(benchmark::State& state)
{
    MWFastFindGrid& grid = Level();
    const auto& moves = Moves();
    size_t i = 0;
    size_t count = 0;
    for (auto _ : state) {
        const Move& m = moves[i];
        const VCGeoBoundingBox2D box(
            std::fmin(m.start.x, m.goal.x) - 8, std::fmin(m.start.y, m.goal.y) - 8,
            std::fmax(m.start.x, m.goal.x) + 8, std::fmax(m.start.y, m.goal.y) + 8);
        CursorList<MWLine*> list;
        grid.GatherLinesInBox(list, 0, box, 2);
        count += list.GetCount();
        i = (i + 1) % moves.size();
    }
    benchmark::DoNotOptimize(count);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// A door graph of `doors` connections: a grid of areas 100 units apart, each joined to its
// right and lower neighbour, the route running from the first corner to the last door made.
struct DoorLevel {
    std::unique_ptr<MWFastFindGrid> grid = std::make_unique<MWFastFindGrid>();
    std::vector<MWSectorMotionArea*> areas;
    int side = 0;
    // The far end: the side B of the last door made, connected whatever the count.
    MWSectorMotionArea* goal = nullptr;
    VCGeoPoint2D goalPoint;
};

DoorLevel MakeDoorLevel(int doors)
{
    DoorLevel level;
    level.grid->SetSize(64, 64);
    level.grid->SetLayerCount(1);
    int side = 2;
    while (2 * side * (side - 1) < doors) ++side;
    level.side = side;
    for (int i = 0; i < side * side; ++i) {
        auto* area = new MWSectorMotionArea();
        level.grid->RegisterSector(area, 0, true);
        level.areas.push_back(area);
    }
    int made = 0;
    auto join = [&](int from, int to, VCGeoPoint2D a, VCGeoPoint2D b) {
        if (made++ >= doors) return;
        auto* door = new MWConnection();
        door->sideA = level.areas[from];
        door->sideB = level.areas[to];
        door->pointA = a;
        door->pointB = b;
        level.areas[from]->AddConnection(door, MWConnection::kDirectionAToB);
        level.areas[to]->AddConnection(door, MWConnection::kDirectionBToA);
        level.grid->GetConnectionTable().push_back(door);
        level.goal = level.areas[to];
        level.goalPoint = b;
    };
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float cx = 100.0f * x, cy = 100.0f * y;
            if (x + 1 < side) join(y * side + x, y * side + x + 1, {cx + 40, cy}, {cx + 60, cy});
            if (y + 1 < side) join(y * side + x, (y + 1) * side + x, {cx, cy + 40}, {cx, cy + 60});
        }
    level.grid->ValidateDoors(false, nullptr);
    return level;
}

void BM_DoorRoute(benchmark::State& state)
{
    DoorLevel level = MakeDoorLevel(static_cast<int>(state.range(0)));
    TestElement walker;
    walker.kind = MWElementKind::kBrannock;
    size_t length = 0;
    for (auto _ : state) {
        CursorList<MWConnection*> route;
        level.grid->FindDoorRouteToPoint(route, &walker, {0, 0}, level.areas.front(),
                                         level.goalPoint, level.goal);
        length += route.GetCount();
    }
    benchmark::DoNotOptimize(length);
    state.counters["connections"] = static_cast<double>(level.grid->GetConnectionTable().size());
    state.counters["route"] = static_cast<double>(length) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_IsLineClear3D);
BENCHMARK(BM_TraceRay);
BENCHMARK(BM_Baseline_GatherObstaclesAlongSegment);
BENCHMARK(BM_CanMoveStraight);
BENCHMARK(BM_Baseline_GatherWallsInBox);
BENCHMARK(BM_DoorRoute)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
