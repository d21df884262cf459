// Speed of the tooltip icons' per-frame draw order: 300 icons in shuffled layers and depths,
// their keys refreshed and stably sorted, beside a bare stable sort of 300 (layer, depth) pairs
// measured in the same run. Target: under 30 us.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "Platform/ShellRandom.h"
#include "View/MWTitBit.h"

namespace {

constexpr int kIcons = 300;

// Loose icons (no element) at scattered depths on four layers.
void Fill(MWTitBit& icons)
{
    icons.icons.clear();
    ShellSeedRandom(3);
    for (int i = 0; i < kIcons; ++i)
        icons.Add(MWVector3D(0, static_cast<float>(ShellRand() % 2000), 0), 0, MWTitBit::kCartPuff,
                  nullptr, 0, nullptr, false, ShellRand() % 4);
}

void PrepareDrawOrder(benchmark::State& state)
{
    MWTitBit icons;
    Fill(icons);
    const std::vector<MWTitBit::Icon> shuffled = icons.icons;
    for (auto _ : state) {
        state.PauseTiming();
        icons.icons = shuffled;
        state.ResumeTiming();
        icons.PrepareDrawOrder();
        benchmark::DoNotOptimize(icons.icons.data());
    }
}
BENCHMARK(PrepareDrawOrder)->Unit(benchmark::kMicrosecond);

void BareStableSort(benchmark::State& state)
{
    std::vector<std::pair<float, float>> keys;
    ShellSeedRandom(3);
    for (int i = 0; i < kIcons; ++i)
        keys.emplace_back(static_cast<float>(ShellRand() % 4),
                          static_cast<float>(ShellRand() % 2000));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::pair<float, float>> copy = keys;
        state.ResumeTiming();
        std::stable_sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BareStableSort)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
