// Speed of the type-3 pick under the cursor over 2,000 elements that all refuse (the pick's
// worst case: every element asked), beside a bare loop of the same refusals measured in the
// same run. Target: at most 1.5 times the bare loop, or under 50 us.
#include <benchmark/benchmark.h>

#include <memory>

#include "Posse/MWBrannock.h"
#include "World/MWEngine.h"
#include "support/RefusingElement.h"

namespace {

constexpr int kElements = 2000;

std::unique_ptr<MWEngine> MakeWorld()
{
    auto engine = std::make_unique<MWEngine>(nullptr, nullptr);
    for (int i = 0; i < kElements; ++i) engine->elementList.push_back(new RefusingElement());
    engine->brannock = new MWBrannock();
    engine->elementList.insert(engine->elementList.begin(), engine->brannock);
    engine->selection.AddTail(engine->brannock);
    return engine;
}

void BM_PickElementType3Refused(benchmark::State& state)
{
    auto engine = MakeWorld();
    const VCGeoPoint2D point(100.0f, 100.0f);
    for (auto _ : state) benchmark::DoNotOptimize(engine->PickElementType3(point));
}
BENCHMARK(BM_PickElementType3Refused)->Unit(benchmark::kMicrosecond);

void BM_BareRefusalLoop(benchmark::State& state)
{
    auto engine = MakeWorld();
    const VCGeoPoint2D point(100.0f, 100.0f);
    MWElementActor* actor = engine->brannock;
    for (auto _ : state) {
        bool any = false;
        for (size_t i = engine->elementList.size(); i-- > 0;)
            any = any || engine->elementList[i]->CanPerformAction(point, actor, 3);
        benchmark::DoNotOptimize(any);
    }
}
BENCHMARK(BM_BareRefusalLoop)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
