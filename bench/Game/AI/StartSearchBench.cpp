// A villain starting a search over 500 seek points with 30 alerted villains within 500 units,
// beside a bare pass over the same data in the same run: the same keys, weights and sort, and
// the same distances to the other villains (target: at most 3 times the baseline, floor
// 0.5 ms). The seek points were searched at different times, so their weights spread from 0 to
// 100 and the draw takes some of them; their stamps are put back after each run.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "AI/MWArtificialMalignity.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "World/MWEngine.h"
#include "World/MWSeekPoint.h"
#include "support/BenchTimer.h"
#include "support/HostileBenchSupport.h"

namespace {

constexpr int kSeekPoints = 500;
constexpr int kVillains = 30;
const int kRuns = BenchCount(301);
constexpr double kFloorMilliseconds = 0.5;
constexpr uint32_t kTick = 20000;

double Median(std::vector<double>& times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main()
{
    auto engine = std::make_unique<MWEngine>(nullptr, nullptr);
    engine->tickCounter = kTick;
    const MWLocation centre = Spot(500, 500, 0);

    // Seek points over a 1000 x 1000 field, every seventh on the upper layer, stamped from
    // 12,000 ticks ago to 10,000 ahead.
    std::vector<MWSeekPoint*>& seeks = MWSeekPoint::GlobalVector();
    std::vector<uint32_t> stamps;
    for (int i = 0; i < kSeekPoints; ++i) {
        const float x = std::fmod(37.0f + 211.0f * static_cast<float>(i), 1000.0f);
        const float y = std::fmod(91.0f + 157.0f * static_cast<float>(i), 1000.0f);
        auto* point = new MWSeekPoint(Spot(x, y, i % 7 == 0 ? 1 : 0), 0);
        point->timeStamp = kTick - 12000 + static_cast<uint32_t>((i * 7919) % 22000);
        stamps.push_back(point->timeStamp);
        seeks.push_back(point);
    }

    auto searcher = std::make_unique<MWElementActorNPCVillain>();
    searcher->sprite->SetPosition(VCGeoPoint2D(500, 500));
    engine->npcList.push_back(searcher.get());
    std::vector<std::unique_ptr<MWElementActorNPCVillain>> villains;
    for (int i = 0; i < kVillains; ++i) {
        auto villain = std::make_unique<MWElementActorNPCVillain>();
        const float angle = 0.2f * static_cast<float>(i);
        const float r = 50.0f + 14.0f * static_cast<float>(i);
        villain->sprite->SetPosition(
            VCGeoPoint2D(500.0f + r * std::cos(angle), 500.0f + r * std::sin(angle)));
        villain->alertState = 1;
        engine->npcList.push_back(villain.get());
        villains.push_back(std::move(villain));
    }

    std::vector<double> times;
    uint32_t chosen = 0;
    for (int run = 0; run < kRuns; ++run) {
        ShellSeedRandom(static_cast<uint32_t>(run + 1));
        searcher->seekPoints.RemoveAll();
        searcher->SetState(2, 128);
        const auto start = std::chrono::steady_clock::now();
        searcher->StartSearch(centre, 200, 0, 4);
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        chosen += searcher->seekPoints.GetCount();
        for (int i = 0; i < kSeekPoints; ++i)
            seeks[static_cast<size_t>(i)]->timeStamp = stamps[static_cast<size_t>(i)];
    }
    const double search = Median(times);

    // The bare pass: keys, weights, the sort and the villains' distances.
    struct Keyed {
        MWSeekPoint* point;
        float key;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(kSeekPoints);
    uint32_t bareSum = 0;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        keyed.clear();
        uint32_t within = 0;
        for (MWSeekPoint* point : seeks) {
            const float dx = point->location.x - centre.x;
            const float dy = point->location.y - centre.y;
            float key = dx * dx + dy * dy;
            if (point->location.layer != centre.layer) key += 250.0f;
            if (key < 40000.0f) ++within;
            if (key < 1000000.0f) keyed.push_back({point, key});
        }
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
        uint32_t weights = 0;
        for (const Keyed& entry : keyed) weights += entry.point->UpdateWeight();
        uint32_t near = 0;
        for (const auto& villain : villains) {
            const VCGeoVector2D apart = villain->sprite->GetPosition().VectorFrom({500, 500});
            if (apart.SquaredLength() < 250000.0f) ++near;
        }
        const auto end = std::chrono::steady_clock::now();
        bareSum += within + weights + near;
        times[static_cast<size_t>(run)] =
            std::chrono::duration<double, std::milli>(end - start).count();
    }
    const double bare = Median(times);

    const double allowed = std::max(3.0 * bare, kFloorMilliseconds);
    PrintRatio("start search: 500 seek points, 30 villains", search * 1e-3, bare * 1e-3,
               "<= 3x, floor 0.5 ms");
    std::printf("search %.3f ms, bare %.3f ms, ratio %.2f: %s (allowed %.3f ms; chosen %u, "
                "bare %u)\n",
                search, bare, search / bare, search <= allowed ? "met" : "NOT met", allowed, chosen,
                bareSum);
    searcher->seekPoints.RemoveAll();
    engine->npcList.clear();
    for (MWSeekPoint* point : seeks) delete point;
    seeks.clear();
    return 0;
}
