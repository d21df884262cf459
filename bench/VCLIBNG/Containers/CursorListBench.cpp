// A walk by ascending index over 10,000 items (target: linear, under 1 ms), beside the same walk
// over a standard list by iterator as the baseline of this run.
#include "VCLIBNG/Containers/CursorList.h"

#include <benchmark/benchmark.h>

#include <list>

namespace {

constexpr int kItems = 10000;

void BM_CursorListAscendingWalk(benchmark::State& state)
{
    CursorList<int*> list;
    static int anchor[kItems];
    for (int i = 0; i < kItems; ++i) list.AddTail(&anchor[i]);
    for (auto _ : state) {
        uintptr_t sum = 0;
        const int32_t n = static_cast<int32_t>(list.GetCount());
        for (int32_t i = 0; i < n; ++i) sum += reinterpret_cast<uintptr_t>(*list.GetAt(i));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_CursorListAscendingWalk)->Unit(benchmark::kMicrosecond);

void BM_BaselineStdListIteration(benchmark::State& state)
{
    std::list<int*> list;
    static int anchor[kItems];
    for (int i = 0; i < kItems; ++i) list.push_back(&anchor[i]);
    for (auto _ : state) {
        uintptr_t sum = 0;
        for (int* p : list) sum += reinterpret_cast<uintptr_t>(p);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_BaselineStdListIteration)->Unit(benchmark::kMicrosecond);

// Linearity: the per-item cost must not grow with the list.
void BM_CursorListAscendingWalkBySize(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    CursorList<int> list;
    for (int i = 0; i < n; ++i) list.AddTail(i);
    for (auto _ : state) {
        int64_t sum = 0;
        for (int32_t i = 0; i < n; ++i) sum += *list.GetAt(i);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CursorListAscendingWalkBySize)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
