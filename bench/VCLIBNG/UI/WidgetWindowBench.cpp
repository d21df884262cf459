// One frame of a window of 40 widgets (buttons, toggles, pictures and labels on the recording
// renderer): the root's input pass with the pointer moving over them and clicking, then the
// window's draw events walked. Beside it, in the same run, a bare loop over the same 40 boxes
// and flags doing the least the frame must: a hit test, a state, a look compared per buffer.
// Targets: within 1.5x the bare loop or under 20 us a frame, and no allocation after the first
// frame (counted by the allocation hook below).
#include "VCLIBNG/UI/VCFrameWnd.h"
#include "VCLIBNG/UI/VCUI.h"
#include "VCLIBNG/UI/VCWidgetButton.h"
#include "VCLIBNG/UI/VCWidgetLabel.h"
#include "VCLIBNG/UI/VCWidgetPicture.h"
#include "VCLIBNG/UI/VCWidgetToggleButton.h"
#include "support/AllocationHook.h"
#include "support/BenchShort.h"
#include "support/UI/RecordingRenderer.h"
#include "support/VerdictReporter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int kColumns = 8;
constexpr int kRows = 5;
constexpr int kWidgets = kColumns * kRows;
constexpr float kWidth = 40.0f;
constexpr float kHeight = 20.0f;
constexpr float kGap = 10.0f;
constexpr float kOrigin = 50.0f;
constexpr int kPathLength = 64;

VCGeoBoundingBox2D WidgetBox(int i)
{
    const float x = (i % kColumns) * (kWidth + kGap);
    const float y = (i / kColumns) * (kHeight + kGap);
    return VCGeoBoundingBox2D(x, y, x + kWidth, y + kHeight);
}

// The pointer's path: across the rows, pressing and releasing the left button now and then.
struct PathStep {
    VCGeoPoint2D point;
    uint8_t left;
};
std::array<PathStep, kPathLength> MakePath()
{
    std::array<PathStep, kPathLength> path{};
    for (int i = 0; i < kPathLength; ++i) {
        const float x = kOrigin + 5.0f + (i % 16) * 25.0f;
        const float y = kOrigin + 5.0f + ((i / 16) % kRows) * (kHeight + kGap) + (i % 3) * 6.0f;
        path[i] = {VCGeoPoint2D(x, y), static_cast<uint8_t>(i % 8 == 3 || i % 8 == 4)};
    }
    return path;
}

struct Page {
    VCUI ui;
    VCFrameWnd window;
    VCWidgetButton<RecordingRenderer> buttons[10];
    VCWidgetToggleButton<RecordingRenderer> toggles[10];
    VCWidgetPicture<RecordingRenderer> pictures[10];
    VCWidgetLabel<RecordingTextRenderer> labels[10];
    std::array<PathStep, kPathLength> path = MakePath();
    uint8_t keys[256] = {};
    VCMouseInput record;

    Page()
    {
        window.Create(u"Main Window", VCGeoBoundingBox2D(kOrigin, kOrigin, 640, 480), 0, 0,
                      nullptr);
        VCWidget* all[kWidgets];
        for (int i = 0; i < 10; ++i) {
            all[i * 4] = &buttons[i];
            all[i * 4 + 1] = &toggles[i];
            all[i * 4 + 2] = &pictures[i];
            all[i * 4 + 3] = &labels[i];
        }
        for (int i = 0; i < 10; ++i) {
            buttons[i].Setup(u"b", WidgetBox(i * 4), i, 3, nullptr);
            toggles[i].Setup(u"t", WidgetBox(i * 4 + 1), i, 3, nullptr);
            pictures[i].Setup(u"p", WidgetBox(i * 4 + 2), i, 3, nullptr);
            labels[i].Setup(u"l", WidgetBox(i * 4 + 3), i, 3, nullptr);
        }
        for (VCWidget* widget : all) window.AddWidget(widget);
        ui.AddWindow(&window);
        ui.ProcessInput(record, keys, true);
    }

    // One frame: the input pass at this step of the path, then the draw events walked.
    uint32_t Frame(uint32_t frame)
    {
        const PathStep& step = path[frame % kPathLength];
        ui.SetPointerPoint(step.point);
        record.left = step.left;
        uint32_t seen = 0;
        for (const VCUIEvent* e = ui.ProcessInput(record, keys, false); e; e = e->next)
            seen += e->kind;
        for (const VCUIDrawEvent* d = window.CollectDrawEvents(frame); d; d = d->next)
            seen += d->kind;
        return seen;
    }
};

// The same 40 boxes as plain values: hit test, a state per widget and a look per buffer.
struct BareWidgets {
    std::array<VCGeoBoundingBox2D, kWidgets> boxes;
    std::array<uint32_t, kWidgets> states{};
    std::array<std::array<uint32_t, 2>, kWidgets> drawn{};
    std::array<PathStep, kPathLength> path = MakePath();
    uint8_t previousLeft = 0;

    BareWidgets()
    {
        for (int i = 0; i < kWidgets; ++i) {
            boxes[i] = WidgetBox(i);
            boxes[i].AddInPlace(VCGeoPoint2D(kOrigin, kOrigin));
        }
    }

    uint32_t Frame(uint32_t frame)
    {
        const PathStep& step = path[frame % kPathLength];
        const bool click = previousLeft && !step.left;
        previousLeft = step.left;
        uint32_t seen = 0;
        for (int i = 0; i < kWidgets; ++i) {
            const bool hit = boxes[i].ContainsHalfOpen(step.point);
            states[i] = hit ? (click ? 2u : step.left ? 3u : 1u) : 0u;
            seen += hit;
        }
        for (int i = 0; i < kWidgets; ++i) {
            const uint32_t look = 100 + states[i];
            uint32_t& slot = drawn[i][frame & 1];
            seen += look != slot;
            slot = look;
        }
        return seen;
    }
};

size_t gAllocationsAfterFirstFrame = 0;

void BM_WidgetWindowFrame(benchmark::State& state)
{
    auto page = std::make_unique<Page>();
    uint32_t frame = 0;
    benchmark::DoNotOptimize(page->Frame(frame++));
    allocationhook::gCount = 0;
    allocationhook::gArmed = true;
    for (auto _ : state) benchmark::DoNotOptimize(page->Frame(frame++));
    allocationhook::gArmed = false;
    gAllocationsAfterFirstFrame += allocationhook::gCount;
    state.counters["allocations"] = static_cast<double>(allocationhook::gCount);
}
BENCHMARK(BM_WidgetWindowFrame)->Unit(benchmark::kMicrosecond);

void BM_BareWidgetLoop(benchmark::State& state)
{
    BareWidgets bare;
    uint32_t frame = 0;
    for (auto _ : state) benchmark::DoNotOptimize(bare.Frame(frame++));
}
BENCHMARK(BM_BareWidgetLoop)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (!allocationhook::SeesAllocations()) {
        std::printf("the allocation hook counts nothing\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    VerdictReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto window = reporter.microseconds.find("BM_WidgetWindowFrame");
    const auto bare = reporter.microseconds.find("BM_BareWidgetLoop");
    if (window == reporter.microseconds.end() || bare == reporter.microseconds.end()) return 0;
    const double ratio = window->second / bare->second;
    std::printf("%-44s %9.3f us   (target: under 20 us)\n", "40-widget window frame",
                window->second);
    std::printf("%-44s %9.3f us   (baseline)\n", "bare loop over the same boxes", bare->second);
    std::printf("%-44s %9.2fx     (target: at most 1.5x, or under 20 us)\n", "ratio", ratio);
    std::printf("%-44s %9zu       (target: 0)\n", "allocations after the first frame",
                gAllocationsAfterFirstFrame);
    const bool met = (ratio <= 1.5 || window->second < 20.0) && gAllocationsAfterFirstFrame == 0;
    std::printf("%s\n", met ? "targets met" : "TARGETS MISSED");
    // The short mode runs once and judges no figure.
    return met || BenchShort() ? 0 : 1;
}
