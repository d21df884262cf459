// A villain's search tour of 200 seek points on two layers taking one more seek point at its
// cheapest place, beside a bare loop of the same distance sums over the same places in the same
// run (target: at most 2 times the baseline, floor 5 us). Each inserted point is taken out again
// outside the timing, so every run sees 200 entries.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "AI/MWArtificialMalignity.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "World/MWEngine.h"
#include "World/MWSeekPoint.h"
#include "support/BenchTimer.h"
#include "support/HostileBenchSupport.h"

namespace {

constexpr int kTourLength = 200;
const int kRuns = BenchCount(2001);
constexpr int kProbes = 16;
constexpr double kFloorMicroseconds = 5.0;

float Distance(const MWLocation& a, const MWLocation& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

template <typename Fn>
double MedianOf(std::vector<double>& times, Fn&& fn)
{
    times.clear();
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        fn(i);
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main()
{
    auto engine = std::make_unique<MWEngine>(nullptr, nullptr);
    auto villain = std::make_unique<MWElementActorNPCVillain>();
    villain->searchCentre = Spot(0, 0, 0);

    // A wandering tour over a 1000 x 1000 field, every seventh point on the upper layer.
    std::vector<std::unique_ptr<MWSeekPoint>> tour;
    for (int i = 0; i < kTourLength; ++i) {
        const float x = std::fmod(37.0f + 211.0f * static_cast<float>(i), 1000.0f);
        const float y = std::fmod(91.0f + 157.0f * static_cast<float>(i), 1000.0f);
        tour.push_back(std::make_unique<MWSeekPoint>(Spot(x, y, i % 7 == 0 ? 1 : 0), 0));
        villain->seekPoints.AddTail(tour.back().get());
    }
    std::vector<std::unique_ptr<MWSeekPoint>> probes;
    for (int i = 0; i < kProbes; ++i)
        probes.push_back(std::make_unique<MWSeekPoint>(Spot(60.0f * static_cast<float>(i),
                                                            990.0f - 55.0f * static_cast<float>(i),
                                                            static_cast<uint16_t>(i % 2)),
                                                       0));

    // Only the insertion is timed; taking the point out again is not.
    std::vector<double> times;
    int32_t placedSum = 0;
    for (int i = 0; i < kRuns; ++i) {
        MWSeekPoint* probe = probes[static_cast<size_t>(i % kProbes)].get();
        const auto start = std::chrono::steady_clock::now();
        villain->InsertIntoSearchTour(probe);
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        const int32_t at = villain->seekPoints.IndexOf(probe, true);
        placedSum += at;
        villain->seekPoints.RemoveAt(at);
    }
    std::sort(times.begin(), times.end());
    const double search = times[times.size() / 2];

    // The same sums made bare over the same places.
    std::vector<MWLocation> places;
    for (const auto& point : tour) places.push_back(point->location);
    int32_t bareSum = 0;
    const double bare = MedianOf(times, [&](int i) {
        const MWLocation& added = probes[static_cast<size_t>(i % kProbes)]->location;
        const MWLocation& last = places.back();
        float best = Distance(last, added) + (last.layer != added.layer ? 250.0f : 0.0f);
        int32_t chosen = kTourLength;
        const MWLocation* before = &villain->searchCentre;
        for (int32_t k = 0; k < kTourLength; ++k) {
            const MWLocation& at = places[static_cast<size_t>(k)];
            float cost = Distance(*before, added) + Distance(added, at) - Distance(*before, at);
            if (added.layer != before->layer) cost += 200.0f;
            if (added.layer != at.layer) cost += 200.0f;
            if (cost < best) {
                best = cost;
                chosen = k;
            }
            before = &at;
        }
        bareSum += chosen;
    });

    const double allowed = std::max(2.0 * bare, kFloorMicroseconds);
    PrintRatio("search tour: insert into 200 seek points", search * 1e-6, bare * 1e-6,
               "<= 2x, floor 5 us");
    std::printf("insert %.2f us, bare %.2f us, ratio %.2f: %s (allowed %.1f us; positions %d, "
                "bare %d)\n",
                search, bare, search / bare, search <= allowed ? "met" : "NOT met", allowed,
                placedSum, bareSum);
    villain->seekPoints.RemoveAll();
    engine->npcList.clear();
    villain.reset();
    return 0;
}
