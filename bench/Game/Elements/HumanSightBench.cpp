// Times a human's line of sight to another human, 100 viewers by 7 people on the crowded sight
// level (target: at most 1.3 times a same-run loop of the bare segment tests it makes, on the same
// segments in the same order; 0.5 us a test at least).
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "Elements/MWElementActorHuman.h"
#include "Elements/MWSprite.h"
#include "support/BenchTimer.h"
#include "support/SightBenchLevel.h"

namespace {

constexpr int kViewers = 100;
constexpr int kPeople = 7;
constexpr int kRuns = 101;
constexpr float kSight = 1000.0f;
// How far the people stand around the viewers' middle.
constexpr float kSpread = 400.0f;

struct Segment {
    MWVector3D a, b;
};

std::unique_ptr<MWElementActorHuman> HumanAt(MWFastFindGrid& grid, float x, float y)
{
    auto human = std::make_unique<MWElementActorHuman>();
    human->grid = &grid;
    human->sprite->SetPosition(VCGeoPoint2D(x, y));
    human->sprite->Update();
    return human;
}

// The segment the sight test checks: from the eye to 1 percent short of the point.
Segment Towards(const MWVector3D& eye, const MWVector3D& point)
{
    return {eye,
            MWVector3D(point.x - (point.x - eye.x) * 0.01f, point.y - (point.y - eye.y) * 0.01f,
                       point.z - (point.z - eye.z) * 0.01f)};
}

} // namespace

int main()
{
    MWFastFindGrid& grid = sightbench::Level();
    sightbench::Numbers numbers;
    const float middle = sightbench::kLevelSize / 2.0f;
    std::vector<std::unique_ptr<MWElementActorHuman>> viewers;
    std::vector<std::unique_ptr<MWElementActorHuman>> people;
    for (int i = 0; i < kViewers; ++i)
        viewers.push_back(HumanAt(grid, middle + numbers.Next(-kSpread, kSpread),
                                  middle + numbers.Next(-kSpread, kSpread)));
    for (int i = 0; i < kPeople; ++i)
        people.push_back(HumanAt(grid, middle + numbers.Next(-kSpread, kSpread),
                                 middle + numbers.Next(-kSpread, kSpread)));

    // The same segments, in the order the sight test takes them: the body, then the head, then
    // the feet, each only while the ones before are blocked.
    std::vector<Segment> segments;
    int seen = 0;
    for (const auto& viewer : viewers) {
        MWVector3D eye;
        viewer->GetAimPoint(eye);
        for (const auto& person : people) {
            MWVector3D head, body, feet;
            person->GetSightPoints(head, body, feet);
            for (const MWVector3D* point : {&body, &head, &feet}) {
                segments.push_back(Towards(eye, *point));
                if (grid.IsLineClear3D(segments.back().a, segments.back().b, 1)) break;
            }
            seen += viewer->HasLineOfSightToElement(person.get(), kSight) ? 1 : 0;
        }
    }

    volatile int sink = 0;
    const double sight = BestSeconds(kRuns, [&] {
        int count = 0;
        for (const auto& viewer : viewers)
            for (const auto& person : people)
                count += viewer->HasLineOfSightToElement(person.get(), kSight) ? 1 : 0;
        sink = count;
    });
    const double bare = BestSeconds(kRuns, [&] {
        int count = 0;
        for (const Segment& s : segments) count += grid.IsLineClear3D(s.a, s.b, 1) ? 1 : 0;
        sink = count;
    });
    (void)sink;

    const double tests = static_cast<double>(segments.size());
    const double perTest = sight / tests * 1e6;
    const double barePerTest = bare / tests * 1e6;
    std::printf("%d of %d people seen, %zu segment tests\n", seen, kViewers * kPeople,
                segments.size());
    PrintRatio("HasLineOfSightToElement, 100 x 7", sight, bare, "at most 1.3x the bare tests");
    std::printf("per test: %.3f us, bare %.3f us, ratio %.2f\n", perTest, barePerTest,
                perTest / barePerTest);
    const bool ok = perTest <= 0.5 || perTest <= 1.3 * barePerTest;
    std::printf("%s\n", ok ? "within target" : "OVER TARGET");
    return 0;
}
