// The screen tint of the mission-end and pause screens on a 1024 x 768 surface (lock, recolour,
// release), beside a bare loop of the same formula over a plain pixel array in the same run.
// Target: within 1.5x the bare loop, or under 20 ms. Needs a display (run it under Xvfb).
#include "UI/MWMenu.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Draw/VCViewport.h"
#include "support/BenchGL.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t kWidth = 1024;
constexpr uint16_t kHeight = 768;

// Every colour of the 16 bits, over and over, so no branch of the formula is favoured.
uint16_t Pattern(uint32_t i) { return static_cast<uint16_t>(i * 2654435761u >> 16); }

struct Scene {
    VCDrawManager draw;
    MWMenu* menu = nullptr;
    VCSurfaceId surface = 0;
    bool ready = false;

    Scene()
    {
        if (!OpenBenchGL(640, 480)) return;
        draw.Initialize(kWidth, kHeight, 0);
        menu = new MWMenu();
        surface = draw.CreateSurface(kWidth, kHeight, 0);
        VCViewport view;
        if (surface == 0 || !draw.LockViewport(surface, view, kVCLockWrite)) return;
        for (uint32_t i = 0; i < uint32_t(kWidth) * kHeight; ++i) view.pixels[i] = Pattern(i);
        draw.ReleaseViewport(view);
        ready = true;
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_TintScreen1024x768(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("no GL context or surface");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.menu->TintScreen(scene.surface, 30, 0.25f));
        glFinish();
    }
}
BENCHMARK(BM_TintScreen1024x768)->Unit(benchmark::kMillisecond);

void BM_BareTintLoop1024x768(benchmark::State& state)
{
    std::vector<uint16_t> pixels(size_t(kWidth) * kHeight);
    for (uint32_t i = 0; i < pixels.size(); ++i) pixels[i] = Pattern(i);
    const float factor = 0.25f;
    for (auto _ : state) {
        for (uint16_t& p : pixels) {
            float r = static_cast<float>(p >> 11) / 32.0f * (2.0f * factor);
            float g = static_cast<float>((p >> 5) & 63) / 64.0f * factor;
            float b = static_cast<float>(p & 31) / 32.0f * factor;
            const float v = std::max(r, std::max(g, b));
            const float s = v != 0.0f ? (v - std::min(r, std::min(g, b))) / v : 0.0f;
            MWMenu::HsvToRgb(30.0f, s, v, r, g, b);
            p = static_cast<uint16_t>((static_cast<uint32_t>(r * 32.0f) << 11) |
                                      ((static_cast<uint32_t>(g * 64.0f) & 63) << 5) |
                                      (static_cast<uint32_t>(b * 32.0f) & 31));
        }
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_BareTintLoop1024x768)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
