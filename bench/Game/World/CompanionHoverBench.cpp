// Speed of the companion mode's hover over 2,000 elements that all refuse to be its target
// (every element asked): the pick, the minimap's order flag and the cursor, beside a bare loop
// of the same picks measured in the same run. Target: at most 1.5 times the bare loop, or
// under 50 us.
#include <benchmark/benchmark.h>

#include <memory>

#include "Posse/GameInput.h"
#include "Posse/MWFenwu.h"
#include "UI/MWMinimap.h"
#include "World/MWEngine.h"
#include "support/RefusingElement.h"

namespace {

constexpr int kElements = 2000;

std::unique_ptr<MWEngine> MakeWorld()
{
    auto engine = std::make_unique<MWEngine>(nullptr, nullptr);
    for (int i = 0; i < kElements; ++i) engine->elementList.push_back(new RefusingElement());
    engine->fenwu = new MWFenwu();
    engine->fenwu->companionPresent = 1;
    engine->elementList.insert(engine->elementList.begin(), engine->fenwu);
    engine->selection.AddTail(engine->fenwu);
    return engine;
}

void BM_CompanionHover(benchmark::State& state)
{
    auto engine = MakeWorld();
    MWMinimap minimap;
    GameInput record;
    const VCGeoPoint2D point(300.0f, 180.0f);
    for (auto _ : state) {
        engine->HoverCompanionMode(record, point);
        benchmark::DoNotOptimize(engine->cursorId);
        benchmark::DoNotOptimize(minimap.orderFlag);
    }
}
BENCHMARK(BM_CompanionHover)->Unit(benchmark::kMicrosecond);

void BM_BarePickLoop(benchmark::State& state)
{
    auto engine = MakeWorld();
    const VCGeoPoint2D point(300.0f, 180.0f);
    for (auto _ : state) benchmark::DoNotOptimize(engine->PickElementType12(point));
}
BENCHMARK(BM_BarePickLoop)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
