// Speed of the end-of-pass tools: the watch tool asking 2,000 elements that all refuse the
// inspection pick, and the selection preview's range gauge for a posse of six, beside a bare
// loop of the same element refusals and range ratings measured in the same run. Target: at
// most 1.5 times the bare loop, or under 50 us.
#include <benchmark/benchmark.h>

#include <memory>

#include "Posse/GameInput.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "World/MWEngine.h"
#include "support/RefusingElement.h"

namespace {

constexpr int kElements = 2000;
constexpr int kInspectPick = 9;
constexpr uint16_t kShootingMode = 1;

template <typename T>
T* AddMember(MWEngine& engine, float x)
{
    auto* member = new T();
    member->sprite->groundPoint = VCGeoPoint2D(x, 300.0f);
    engine.elementList.push_back(member);
    engine.selection.AddTail(member);
    return member;
}

std::unique_ptr<MWEngine> MakeWorld()
{
    auto engine = std::make_unique<MWEngine>(nullptr, nullptr);
    for (int i = 0; i < kElements; ++i) engine->elementList.push_back(new RefusingElement());
    engine->brannock = AddMember<MWBrannock>(*engine, 100.0f);
    engine->parson = AddMember<MWParson>(*engine, 200.0f);
    engine->hollis = AddMember<MWHollis>(*engine, 300.0f);
    engine->opal = AddMember<MWOpal>(*engine, 400.0f);
    engine->olmedo = AddMember<MWOlmedo>(*engine, 500.0f);
    engine->fenwu = AddMember<MWFenwu>(*engine, 600.0f);
    engine->RebuildPosseList();
    engine->currentActionMode = kShootingMode;
    // The pointer moves every pass: nobody turns to face it.
    engine->lastWorldPoint = VCGeoPoint2D(-1.0f, -1.0f);
    return engine;
}

void BM_EndOfPassTools(benchmark::State& state)
{
    auto engine = MakeWorld();
    GameInput record;
    record.watchMode = 1;
    const VCGeoPoint2D point(450.0f, 420.0f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine->RunWatchAndExamineTools(record, point));
        engine->UpdateSelectionPreview(record, point);
        benchmark::DoNotOptimize(engine->rangePercent);
    }
}
BENCHMARK(BM_EndOfPassTools)->Unit(benchmark::kMicrosecond);

void BM_BareToolLoop(benchmark::State& state)
{
    auto engine = MakeWorld();
    const VCGeoPoint2D point(450.0f, 420.0f);
    const bool night = engine->maskFlag != 0;
    for (auto _ : state) {
        bool any = false;
        for (size_t i = engine->elementList.size(); i-- > 0;)
            any = engine->elementList[i]->CanPerformAction(point, nullptr, kInspectPick) || any;
        benchmark::DoNotOptimize(any);
        uint16_t largest = 0;
        for (uint32_t i = 0; i < engine->selection.GetCount(); ++i) {
            const uint16_t range = (*engine->selection.GetAt(int32_t(i)))
                                       ->GetRangePenalty(nullptr, point, kShootingMode, night);
            if (range > largest) largest = range;
        }
        benchmark::DoNotOptimize(largest);
    }
}
BENCHMARK(BM_BareToolLoop)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
