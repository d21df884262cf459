// One frame of the mouse cursor in its lens mode (target: under 0.5 ms), beside a bare 50 x 50
// colour-keyed blit as this run's baseline. Needs a display (run it under Xvfb). On Mesa's software renderer the frame's read-backs
// wait for the rasteriser threads; LP_NUM_THREADS=0 measures the work without that hand-off.
#include "Platform/RenderTarget.h"
#include "Platform/ShaderRegistry.h"
#include "Platform/Shell.h"
#include "VCLIBNG/Cursor/VCMouseCursor.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "support/BenchGL.h"

#include <GL/glew.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr uint16_t kLensCursor = 7;
const uint16_t kKernel[5] = {1, 2, 4, 2, 1};

// A resource file with one 40 x 40 lens cursor.
bool WriteCursorFile(const char* path)
{
    std::vector<uint8_t> b;
    auto put = [&b](const void* p, size_t n) {
        const auto* c = static_cast<const uint8_t*>(p);
        b.insert(b.end(), c, c + n);
    };
    auto u16 = [&put](uint16_t v) { put(&v, 2); };
    auto u32 = [&put](uint32_t v) { put(&v, 4); };
    put("VRES", 4);
    u32(256);
    u32(1);
    put("CUR ", 4);
    u32(kLensCursor);
    u32(0);
    u16(3);
    u16(20);
    u16(20);
    u16(4);
    u32(1);
    u16(40);
    u16(40);
    u32(0);
    u32(40 * 40 * 2);
    for (int i = 0; i < 40 * 40; ++i) u16(static_cast<uint16_t>(0x8410 + (i % 7)));
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}

struct Scene {
    VCDrawManager draw;
    VCResourceManager* resources = nullptr;
    VCMouseCursor cursor;
    bool ready = false;

    Scene()
    {
        if (!OpenBenchGL(640, 480) || !WriteCursorFile("cursor_bench.res")) return;
        draw.Initialize(1920, 1080, 0);
        AddSearchPath("");
        resources = new VCResourceManager();
        if (!resources->LoadResourceFile("cursor_bench.res")) return;
        draw.Fill(1, nullptr, 0x4208, 0);
        cursor.SetCursorTarget(0);
        cursor.CreateCursorSurfaces();
        cursor.lensKernel = kKernel;
        cursor.SetCursor(kLensCursor, 0);
        cursor.SetCursorPoint(VCGeoPoint2D(500, 400), VCGeoPoint2D(20, 20));
        ready = true;
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_CursorLensFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("no GL context, shaders or cursor file");
        return;
    }
    // The read-backs inside the frame wait for the GPU already; the finish makes the last
    // blit count too.
    for (auto _ : state) {
        scene.cursor.DrawCursor();
        glFinish();
    }
}
BENCHMARK(BM_CursorLensFrame)->Unit(benchmark::kMicrosecond);

void BM_BaselineKeyedBlit50(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("no GL context, shaders or cursor file");
        return;
    }
    const VCGeoBoundingBox2D source(0, 0, 50, 50), destination(500, 400, 550, 450);
    for (auto _ : state) {
        scene.draw.Blit(scene.cursor.GetWorkSurface(0), &source, 1, &destination, 1);
        glFinish();
    }
}
BENCHMARK(BM_BaselineKeyedBlit50)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
