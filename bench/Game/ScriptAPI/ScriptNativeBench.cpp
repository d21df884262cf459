// One native call as a script makes it: through the native table's stub, the element's handle
// resolved and checked against the script actor table, beside the same-run direct test on the
// element pointer (target: at most 3 times the baseline, or under 100 ns in a release build).
// IsNPC (slot 22) stands for the element natives: its work past the check is one kind test.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Elements/MWElementKind.h"
#include "ScriptAPI/ScriptActorTable.h"
#include "ScriptAPI/VMCoreCustom.h"
#include "World/MWEngine.h"
#include "support/TestElement.h"

namespace {

constexpr int kElements = 500;
constexpr int kIsNPCSlot = 22;

struct Level {
    Level()
    {
        engine = std::make_unique<MWEngine>(nullptr, nullptr);
        for (int i = 0; i < kElements; ++i) {
            elements.push_back(std::make_unique<TestElement>());
            elements.back()->kind = i % 2 == 0 ? MWElementKind::kNPC : MWElementKind::kObject;
            RegisterScriptActor(elements.back().get());
        }
        VMCoreCustom::BindNatives(table, VMCore::kNativeSlotCount);
    }
    std::unique_ptr<MWEngine> engine;
    std::vector<std::unique_ptr<TestElement>> elements;
    ScriptNative table[VMCore::kNativeSlotCount] = {};
};

Level& TheLevel()
{
    static Level level;
    return level;
}

void BM_NativeThroughTable(benchmark::State& state)
{
    Level& level = TheLevel();
    std::vector<int32_t> cells;
    for (const auto& element : level.elements)
        cells.push_back(static_cast<int32_t>(element->GetHandle()));
    size_t i = 0;
    for (auto _ : state) {
        const NativeArgumentBlock block{reinterpret_cast<const uint8_t*>(&cells[i]), 4};
        benchmark::DoNotOptimize(level.table[kIsNPCSlot](block));
        if (++i == cells.size()) i = 0;
    }
}

void BM_Baseline_DirectOnPointer(benchmark::State& state)
{
    Level& level = TheLevel();
    std::vector<MWElement*> pointers;
    for (const auto& element : level.elements) pointers.push_back(element.get());
    size_t i = 0;
    for (auto _ : state) {
        MWElement* element = pointers[i];
        benchmark::DoNotOptimize(element);
        benchmark::DoNotOptimize(IsValidScriptActor(element) &&
                                 MWElementKind::IsNPC(element->kind));
        if (++i == pointers.size()) i = 0;
    }
}

} // namespace

BENCHMARK(BM_NativeThroughTable);
BENCHMARK(BM_Baseline_DirectOnPointer);

BENCHMARK_MAIN();
