// Speed of the geometry on the sector-lookup and sight-test paths: point-in-polygon on a
// 64-point polygon (target 10 M tests/s), segment-segment intersection (target 50 M/s) and
// clipping a 64-point polygon against a box. Each has a baseline measured in the same run:
// a bare loop over the same data, so that the ratio means something on a noisy machine.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoIntersection2D.h"
#include "VCLIBNG/Geometry/VCGeoPolygon2DList.h"

namespace {

constexpr int kPolygonPoints = 64;

// A regular 64-gon of radius 100 around (100, 100), or a 64-point star (concave) when spiky.
VCGeoPolygon2DArray MakePolygon(bool spiky)
{
    VCGeoPolygon2DArray polygon;
    for (int i = 0; i < kPolygonPoints; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / kPolygonPoints;
        const double radius = (spiky && (i & 1)) ? 60.0 : 100.0;
        polygon.AddPoint({static_cast<float>(100.0 + radius * std::cos(angle)),
                          static_cast<float>(100.0 + radius * std::sin(angle))});
    }
    polygon.GetShapeClass();
    return polygon;
}

// A 32 x 32 grid of query points over the polygon's box and a margin around it.
std::vector<VCGeoPoint2D> QueryPoints()
{
    std::vector<VCGeoPoint2D> points;
    for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 32; ++i)
            points.emplace_back(-10.0f + 7.1f * static_cast<float>(i),
                                -10.0f + 7.1f * static_cast<float>(j));
    return points;
}

// Pairs of segments in a 100 x 100 square, from a fixed recurrence (deterministic everywhere).
std::vector<VCGeoSegment2D> Segments()
{
    std::vector<VCGeoSegment2D> segments;
    uint32_t state = 12345;
    auto next = [&state]() {
        state = state * 1103515245u + 12345u;
        return static_cast<float>((state >> 16) % 1000) / 10.0f;
    };
    for (int i = 0; i < 2048; ++i) {
        const float x0 = next(), y0 = next(), x1 = next(), y1 = next();
        segments.emplace_back(VCGeoPoint2D(x0, y0), VCGeoPoint2D(x1, y1));
    }
    return segments;
}

void PointInPolygon(benchmark::State& state, bool spiky)
{
    const VCGeoPolygon2DArray polygon = MakePolygon(spiky);
    const std::vector<VCGeoPoint2D> points = QueryPoints();
    size_t i = 0;
    int inside = 0;
    for (auto _ : state) {
        inside += polygon.Contains(points[i]) ? 1 : 0;
        i = (i + 1) & 1023;
    }
    benchmark::DoNotOptimize(inside);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_PointInConvexPolygon64(benchmark::State& state) { PointInPolygon(state, false); }
void BM_PointInConcavePolygon64(benchmark::State& state) { PointInPolygon(state, true); }

// Baseline: one bare pass over the same 64 vertices per query (count those below the point).
void BM_Baseline_Scan64Vertices(benchmark::State& state)
{
    const VCGeoPolygon2DArray polygon = MakePolygon(false);
    const std::vector<VCGeoPoint2D> points = QueryPoints();
    const VCGeoPoint2D* vertices = polygon.GetPoint(0);
    size_t i = 0;
    int below = 0;
    for (auto _ : state) {
        const float py = points[i].y;
        for (int v = 0; v < kPolygonPoints; ++v) below += vertices[v].y < py ? 1 : 0;
        benchmark::DoNotOptimize(below);
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_SegmentIntersects(benchmark::State& state)
{
    const std::vector<VCGeoSegment2D> segments = Segments();
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        hits += segments[i].Intersects(segments[i + 1]) ? 1 : 0;
        i = (i + 2) & 2047;
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_SegmentIntersection(benchmark::State& state)
{
    const std::vector<VCGeoSegment2D> segments = Segments();
    size_t i = 0;
    int kinds = 0;
    for (auto _ : state) {
        const VCGeoIntersection2D result = segments[i].Intersection(segments[i + 1]);
        kinds += result.GetKind();
        i = (i + 2) & 2047;
    }
    benchmark::DoNotOptimize(kinds);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// Baseline: the two cross products of one side test, inline, on the same pairs.
void BM_Baseline_TwoCrossProducts(benchmark::State& state)
{
    const std::vector<VCGeoSegment2D> segments = Segments();
    size_t i = 0;
    int positive = 0;
    for (auto _ : state) {
        const VCGeoSegment2D& a = segments[i];
        const VCGeoSegment2D& b = segments[i + 1];
        const VCGeoVector2D d = a.GetVector();
        const float c0 = d.Cross(b.p0.VectorFrom(a.p0));
        const float c1 = d.Cross(b.p1.VectorFrom(a.p0));
        positive += (c0 > 0.0f) != (c1 > 0.0f) ? 1 : 0;
        benchmark::DoNotOptimize(positive);
        i = (i + 2) & 2047;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_ClipPolygon64(benchmark::State& state)
{
    // The box cuts the top and bottom off the 64-gon and keeps its left and right arcs.
    const VCGeoPolygon2DList input(MakePolygon(false));
    const VCGeoBoundingBox2D box(0.0f, 40.0f, 200.0f, 160.0f);
    VCGeoPolygon2DList output;
    for (auto _ : state) {
        box.ClipPolygon(input, output);
        benchmark::DoNotOptimize(output.GetPointCount());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["output points"] = output.GetPointCount();
}

// Baseline: copying the same 64-point list polygon, the allocation a clip cannot avoid.
void BM_Baseline_CopyPolygon64(benchmark::State& state)
{
    const VCGeoPolygon2DList input(MakePolygon(false));
    VCGeoPolygon2DList output;
    for (auto _ : state) {
        output.Assign(input);
        benchmark::DoNotOptimize(output.GetPointCount());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

} // namespace

BENCHMARK(BM_PointInConvexPolygon64);
BENCHMARK(BM_PointInConcavePolygon64);
BENCHMARK(BM_Baseline_Scan64Vertices);
BENCHMARK(BM_SegmentIntersects);
BENCHMARK(BM_SegmentIntersection);
BENCHMARK(BM_Baseline_TwoCrossProducts);
BENCHMARK(BM_ClipPolygon64);
BENCHMARK(BM_Baseline_CopyPolygon64);

BENCHMARK_MAIN();
