// The cost of swapping a 512 x 512 picture patch with the background under it (a scratch
// surface and three copies) beside three bare CopySurface calls of the same size in the same
// run. The view lies elsewhere, so the swap refreshes nothing on it.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1920x1080x24" build-rel/bench/WorldPatchSwapBench
#include "Platform/RenderTarget.h"
#include "Platform/ShaderRegistry.h"
#include "Platform/Shell.h"
#include "Sound/MWSound.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "World/MWEngine.h"
#include "World/MWPatch.h"
#include "support/BenchGL.h"
#include "support/BenchShort.h"

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr uint16_t kSide = 512;
constexpr uint16_t kLevel = 2048;
const int kSwaps = BenchCount(200);
const int kRounds = BenchCount(5);

// Best of the rounds, in microseconds per call of f.
template <typename F>
double Time(F f)
{
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        glFinish();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kSwaps; ++i) f();
        glFinish();
        const auto end = std::chrono::steady_clock::now();
        best =
            std::min(best, std::chrono::duration<double, std::micro>(end - start).count() / kSwaps);
    }
    return best;
}

void Fill(VCDrawManager& manager, VCSurfaceId id, uint16_t width, uint16_t height, uint32_t seed)
{
    VCViewport view;
    manager.LockViewport(id, view, kVCLockWrite);
    for (uint32_t i = 0; i < uint32_t(width) * height; ++i)
        view.pixels[i] = static_cast<uint16_t>((i + seed) * 2654435761u >> 16);
    manager.ReleaseViewport(view);
}

} // namespace

int main()
{
    if (!OpenBenchGL(640, 480)) return 1;

    VCDrawManager manager;
    manager.Initialize(640, 480, 0);
    MWSound sound;
    {
        MWEngine engine(&manager, &sound);
        engine.backgroundSurface = manager.CreateSurface(kLevel, kLevel, 0);
        engine.levelSize = VCGeoVector2D(kLevel, kLevel);
        engine.cameraPosition = VCGeoPoint2D(kLevel - 1024, kLevel - 768);
        Fill(manager, engine.backgroundSurface, kLevel, kLevel, 1);

        MWPatch patch;
        patch.position = VCGeoPoint2D(256, 256);
        patch.width = kSide;
        patch.height = kSide;
        patch.picture = manager.CreateSurface(kSide, kSide, 0);
        Fill(manager, patch.picture, kSide, kSide, 7);
        const VCSurfaceId scratch = manager.CreateSurface(kSide, kSide, 0);
        const VCGeoBoundingBox2D box(256, 256, 256 + kSide, 256 + kSide);

        // Both paths once, so that every surface lives on the GPU before timing.
        patch.SwapPicture();
        manager.CopySurface(engine.backgroundSurface, &box, scratch, nullptr, 100, 0);

        const double bare = Time([&] {
            manager.CopySurface(engine.backgroundSurface, &box, scratch, nullptr, 100, 0);
            manager.CopySurface(patch.picture, nullptr, engine.backgroundSurface, &box, 100, 0);
            manager.CopySurface(scratch, nullptr, patch.picture, nullptr, 100, 0);
        });
        const double swap = Time([&] { patch.SwapPicture(); });
        std::printf("SwapPicture 512x512:             %8.1f us\n", swap);
        std::printf("baseline 3 x CopySurface 512x512: %8.1f us\n", bare);
        std::printf("ratio:                            %8.2f (target <= 1.5)\n", swap / bare);
        manager.DeleteSurface(scratch);
    }
    SDL_GL_DeleteContext(gMainContext);
    SDL_DestroyWindow(MainWindow);
    return 0;
}
