// One reveal of the loading screen at 1024 x 768 (three locks, the mask walk with its blend band
// across a third of the screen, three releases), beside a bare copy of the same pixels in the
// same run. Target: under 10 ms. Needs a display (run it under Xvfb).
#include "UI/MWLoadingScreen.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Draw/VCViewport.h"
#include "support/BenchGL.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr uint16_t kWidth = 1024;
constexpr uint16_t kHeight = 768;
constexpr size_t kPixels = size_t(kWidth) * kHeight;

uint16_t Pattern(uint32_t i) { return static_cast<uint16_t>(i * 2654435761u >> 16); }

struct Scene {
    VCDrawManager draw;
    bool ready = false;

    VCSurfaceId Filled(uint32_t salt)
    {
        const VCSurfaceId id = draw.CreateSurface(kWidth, kHeight, 0);
        VCViewport view;
        if (id == kVCInvalidSurfaceId || !draw.LockViewport(id, view, kVCLockWrite)) return id;
        for (uint32_t i = 0; i < kPixels; ++i) view.pixels[i] = Pattern(i + salt);
        draw.ReleaseViewport(view);
        return id;
    }

    Scene()
    {
        if (!OpenBenchGL(640, 480)) return;
        draw.Initialize(kWidth, kHeight, 0);
        MWLoadingScreen& screen = MWLoadingScreen::gInstance;
        screen.drawManager = &draw;
        screen.width = kWidth;
        screen.height = kHeight;
        screen.emptyPicture = Filled(0);
        screen.fullPicture = Filled(7);
        // A diagonal gradient, as the game's mask has.
        MWLoadingScreen::gMask.resize(kPixels);
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x)
                MWLoadingScreen::gMask[size_t(y) * kWidth + x] =
                    static_cast<uint8_t>(255 * (x + y) / (kWidth + kHeight - 2));
        ready =
            screen.emptyPicture != kVCInvalidSurfaceId && screen.fullPicture != kVCInvalidSurfaceId;
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_RevealByMask1024x768(benchmark::State& state)
{
    if (!TheScene().ready) {
        state.SkipWithError("no GL context or surfaces");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(MWLoadingScreen::gInstance.RevealByMask(128));
        glFinish();
    }
}
BENCHMARK(BM_RevealByMask1024x768)->Unit(benchmark::kMillisecond);

void BM_BareCopy1024x768(benchmark::State& state)
{
    std::vector<uint16_t> from(kPixels);
    std::vector<uint16_t> to(kPixels);
    for (uint32_t i = 0; i < kPixels; ++i) from[i] = Pattern(i);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kPixels * 2);
        benchmark::DoNotOptimize(to.data());
    }
}
BENCHMARK(BM_BareCopy1024x768)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
