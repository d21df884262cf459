// Speed of the dagger-throw hover's work over 2,000 elements that all refuse the throw (every
// element asked): the dagger's target pick and the range percent, beside a bare loop of the
// same refusals measured in the same run. Target: at most 1.5 times the bare loop, or under
// 50 us.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "Posse/MWBrannock.h"
#include "World/MWEngine.h"
#include "support/RefusingElement.h"

namespace {

constexpr int kElements = 2000;
// The action type the dagger's targets answer.
constexpr int kDaggerType = 7;

std::unique_ptr<MWEngine> MakeWorld()
{
    auto engine = std::make_unique<MWEngine>(nullptr, nullptr);
    for (int i = 0; i < kElements; ++i) engine->elementList.push_back(new RefusingElement());
    engine->brannock = new MWBrannock();
    engine->elementList.insert(engine->elementList.begin(), engine->brannock);
    engine->selection.AddTail(engine->brannock);
    return engine;
}

void BM_DaggerHoverPick(benchmark::State& state)
{
    auto engine = MakeWorld();
    const VCGeoPoint2D point(300.0f, 180.0f);
    for (auto _ : state) {
        MWElement* target = nullptr;
        engine->PickDaggerTarget(point, &target);
        const VCGeoPoint2D aim = target != nullptr ? target->GetPosition() : point;
        const VCGeoVector2D v = aim.VectorFrom(engine->brannock->GetPosition());
        const float d = std::sqrt(v.x * v.x + (v.y * 1.33f) * (v.y * 1.33f));
        engine->rangePercent = MWEngine::DaggerRangePercent(d, engine->maskFlag != 0);
        benchmark::DoNotOptimize(engine->rangePercent);
    }
}
BENCHMARK(BM_DaggerHoverPick)->Unit(benchmark::kMicrosecond);

void BM_BareRefusalLoop(benchmark::State& state)
{
    auto engine = MakeWorld();
    const VCGeoPoint2D point(300.0f, 180.0f);
    MWElementActor* actor = engine->brannock;
    for (auto _ : state) {
        bool any = false;
        for (size_t i = engine->elementList.size(); i-- > 0;)
            any = any || engine->elementList[i]->CanPerformAction(point, actor, kDaggerType);
        benchmark::DoNotOptimize(any);
    }
}
BENCHMARK(BM_BareRefusalLoop)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
