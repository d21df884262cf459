// Times the planning of bouncing throws on the crowded sight level (target: a launch at most
// 1.5 times a same-run bare loop of the bounce traces between its path points, or under 50 us
// for a flight of 50 steps).
#include <cstdio>
#include <vector>

#include "Elements/MWElementProjectile.h"
#include "World/MWSightObstacle.h"
#include "support/BenchTimer.h"
#include "support/SightBenchLevel.h"

namespace {

constexpr int kThrows = 200;
constexpr int kRuns = 31;
constexpr uint16_t kDynamite = 6;

struct Throw {
    MWVector3D from;
    MWVector3D velocity;
};

} // namespace

int main()
{
    MWFastFindGrid& grid = sightbench::Level();
    sightbench::Numbers numbers;
    MWElementProjectile projectile;
    projectile.grid = &grid;
    projectile.SetSubtype(kDynamite);

    // Throws from high up over the middle of the level, long enough to take about 50 steps and
    // to meet obstacles and bounce.
    std::vector<Throw> throws;
    const float middle = sightbench::kLevelSize / 2.0f;
    for (int i = 0; i < kThrows; ++i)
        throws.push_back({MWVector3D(middle + numbers.Next(-1500, 1500),
                                     middle + numbers.Next(-1500, 1500), 400.0f),
                          MWVector3D(numbers.Next(-15, 15), numbers.Next(-15, 15),
                                     numbers.Next(40, 60))});
    // The traces of each flight, between its start and its path points.
    std::vector<std::vector<MWVector3D>> paths;
    size_t steps = 0;
    for (const Throw& t : throws) {
        projectile.Launch(t.from, t.velocity);
        std::vector<MWVector3D> points{t.from};
        for (const MWFlightPathPoint& point : projectile.flightPath) points.push_back(point.point);
        steps += points.size() - 1;
        paths.push_back(points);
    }

    volatile size_t sink = 0;
    const double launches = BestSeconds(kRuns, [&] {
        size_t count = 0;
        for (const Throw& t : throws) {
            projectile.Launch(t.from, t.velocity);
            count += projectile.flightPath.size();
        }
        sink = count;
    });
    const double bare = BestSeconds(kRuns, [&] {
        size_t count = 0;
        for (const std::vector<MWVector3D>& points : paths)
            for (size_t i = 1; i < points.size(); ++i) {
                MWVector3D hit, normal;
                int32_t kind = 0;
                MWSightObstacle* obstacle = nullptr;
                count += grid.TraceRayWithNormal(points[i - 1], points[i], hit, normal, kind,
                                                 obstacle);
            }
        sink = count;
    });
    (void)sink;

    const double meanSteps = static_cast<double>(steps) / kThrows;
    const double perLaunch = launches / kThrows * 1e6;
    const double per50 = meanSteps > 0 ? perLaunch / meanSteps * 50.0 : 0.0;
    PrintRatio("Launch, bouncing dynamite, crowded level", launches, bare,
               "at most 1.5x the bare traces, or 50 us for 50 steps");
    std::printf("mean steps %.1f, per launch %.2f us, per 50 steps %.2f us, ratio %.2f\n",
                meanSteps, perLaunch, per50, launches / bare);
    const bool ok = launches <= 1.5 * bare || per50 < 50.0;
    std::printf("%s\n", ok ? "within target" : "OVER TARGET");
    return 0;
}
