// Speed of the companion mode's hover over 2,000 elements that all refuse to be its target
// (every element asked): the cursor and the minimap's flag, beside a bare loop of the same
// target picks measured in the same run. Target: at most 1.5 times the bare loop, or under
// 50 us.
#include <benchmark/benchmark.h>

#include <memory>

#include "Posse/GameInput.h"
#include "Posse/MWFenwu.h"
#include "UI/MWMinimap.h"
#include "World/MWEngine.h"
#include "support/TestElement.h"

namespace {

constexpr int kElements = 2000;

class RefusingTarget : public TestElement {
public:
    bool CanPerformAction(const VCGeoPoint2D& point, MWElementActor*, int type) override
    {
        benchmark::DoNotOptimize(point);
        return type < 0;
    }
};

std::unique_ptr<MWEngine> MakeCompanionWorld()
{
    auto engine = std::make_unique<MWEngine>(nullptr, nullptr);
    for (int i = 0; i < kElements; ++i) engine->elementList.push_back(new RefusingTarget());
    engine->fenwu = new MWFenwu();
    engine->elementList.insert(engine->elementList.begin(), engine->fenwu);
    engine->selection.AddTail(engine->fenwu);
    return engine;
}

void BM_CompanionHover(benchmark::State& state)
{
    auto engine = MakeCompanionWorld();
    MWMinimap minimap;
    GameInput record;
    const VCGeoPoint2D point(300.0f, 180.0f);
    for (auto _ : state) {
        engine->HoverCompanionMode(record, point);
        benchmark::DoNotOptimize(engine->cursorId);
    }
}
BENCHMARK(BM_CompanionHover)->Unit(benchmark::kMicrosecond);

void BM_BareTargetPicks(benchmark::State& state)
{
    auto engine = MakeCompanionWorld();
    const VCGeoPoint2D point(300.0f, 180.0f);
    for (auto _ : state) {
        const bool found = engine->PickElementType12(point);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_BareTargetPicks)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
