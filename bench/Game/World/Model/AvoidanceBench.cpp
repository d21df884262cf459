// Times one avoidance pass of a mover over 10,000 repulsive lines and points (the range test on
// each, the avoidance point for those in range) and, in the same run, a loop of bare
// point-to-segment distances over as many segments: the target is under 0.5 ms a pass and at
// most three times the bare loop.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Platform/ShellRandom.h"
#include "World/MWRepulsiveLine.h"
#include "World/MWRepulsivePoint.h"
#include "support/BenchTimer.h"

namespace {

constexpr int kLines = 5000;
constexpr int kPoints = 5000;
constexpr int kPasses = 400;
// Objects lie in a field this wide around the mover, so that a few percent are in range.
constexpr float kField = 200.0f;

float Coordinate() { return static_cast<float>(ShellRand()) / kShellRandMax * kField; }

struct Scene {
    std::vector<MWRepulsiveLine> lines;
    std::vector<MWRepulsivePoint> points;
    std::vector<VCGeoSegment2D> segments;
};

Scene MakeScene()
{
    ShellSeedRandom(7);
    Scene scene;
    scene.lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i) {
        MWRepulsiveLine& line = scene.lines.emplace_back(MWRepulsiveLine::kKind | (i & 1));
        line.p0 = {Coordinate(), Coordinate()};
        line.p1 = line.p0.Plus({Coordinate() / 4.0f - 25.0f, Coordinate() / 4.0f - 25.0f});
        line.SetRadii(8.0f, 20.0f);
        line.ComputeNormals();
        scene.segments.push_back(line);
    }
    scene.points.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        MWRepulsivePoint& point = scene.points.emplace_back();
        point.x = Coordinate();
        point.y = Coordinate();
        point.SetRadii(8.0f, 20.0f);
        if (i & 1) point.SetSector({1.0f, 0.0f}, {0.0f, 1.0f});
        scene.segments.emplace_back(point, point.Plus({10.0f, 5.0f}));
    }
    return scene;
}

// One mover's pass: what its steering sums up.
VCGeoVector2D AvoidancePass(const Scene& scene, const VCGeoPoint2D& position)
{
    const VCGeoVector2D heading(1.0f, 0.0f);
    VCGeoVector2D sum;
    VCGeoVector2D out;
    float distance = 0.0f;
    for (const MWRepulsiveLine& line : scene.lines)
        if (line.IsInRange(position, distance) &&
            line.ComputeAvoidPoint(out, heading, position, position, 6.0f, distance, 4.0f))
            sum.AddInPlace(out);
    for (const MWRepulsivePoint& point : scene.points)
        if (point.IsInRange(position, distance) &&
            point.ComputeAvoidPoint(out, heading, position, position, 6.0f, distance, 4.0f))
            sum.AddInPlace(out);
    return sum;
}

// The baseline: the distance from the mover to each segment, clamped to its ends.
float DistancePass(const Scene& scene, const VCGeoPoint2D& position)
{
    float nearest = 1e30f;
    for (const VCGeoSegment2D& segment : scene.segments) {
        const VCGeoVector2D along = segment.GetVector();
        const VCGeoVector2D to = position.VectorFrom(segment.p0);
        const float length2 = along.SquaredLength();
        const float t = length2 > 0.0f ? std::clamp(to.Dot(along) / length2, 0.0f, 1.0f) : 0.0f;
        const VCGeoVector2D offset = to.Minus(ScalarTimesPoint(t, along));
        nearest = std::min(nearest, VCGeoVector2D(offset).Length());
    }
    return nearest;
}

} // namespace

int main()
{
    const Scene scene = MakeScene();
    volatile float sink = 0.0f;
    int inRange = 0;
    {
        const VCGeoPoint2D centre(kField / 2.0f, kField / 2.0f);
        float distance = 0.0f;
        for (const auto& line : scene.lines) inRange += line.IsInRange(centre, distance);
        for (const auto& point : scene.points) inRange += point.IsInRange(centre, distance);
    }
    // The mover wanders a little from pass to pass, so nothing is folded away.
    auto mover = [](int i) {
        return VCGeoPoint2D(kField / 2.0f + static_cast<float>(i % 7), kField / 2.0f);
    };
    const double avoidance = MedianMicroseconds(kPasses, [&](int i) {
        const VCGeoVector2D sum = AvoidancePass(scene, mover(i));
        sink = sink + sum.x + sum.y;
    });
    const double baseline =
        MedianMicroseconds(kPasses, [&](int i) { sink = sink + DistancePass(scene, mover(i)); });
    std::printf("avoidance pass over %d lines and %d points: %.1f us (%d in range at the centre)\n",
                kLines, kPoints, avoidance, inRange);
    std::printf("bare point-to-segment distances over %zu segments: %.1f us\n",
                scene.segments.size(), baseline);
    std::printf("ratio %.2f (target at most 3), pass %s 500 us\n", avoidance / baseline,
                avoidance < 500.0 ? "under" : "OVER");
    return 0;
}
