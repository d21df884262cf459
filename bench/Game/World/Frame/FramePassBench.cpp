// The frame pass at 1024 x 768 beside bare VCDrawManager blits of the same run: a still frame
// with 500 recording elements (target: within 0.5 ms of one view-surface blit), a scrolling
// frame (within 1.2 x the two blits it needs) and a zoom step (within 1.2 x one scaled blit).
// Run under Xvfb: xvfb-run -a -s "-screen 0 1920x1080x24" build-rel/bench/WorldFramePassBench
#include "Elements/MWElement.h"
#include "Elements/MWSprite.h"
#include "Posse/GameInput.h"
#include "Profile/MWPlayerProfileManager.h"
#include "Sound/MWSound.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "World/MWEngine.h"
#include "support/BenchGL.h"
#include "support/BenchTimer.h"

#include <GL/glew.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr uint16_t kWidth = 1024;
constexpr uint16_t kHeight = 768;
constexpr uint16_t kLevelWidth = 2048;
constexpr uint16_t kLevelHeight = 1536;
constexpr int kElements = 500;
const int kFrames = BenchCount(200);
const int kRounds = BenchCount(5);

// An element that only counts its draw calls.
class RecordingElement : public MWElement {
public:
    MWElementEvent* GetCursorEvent(MWElementActor*) override { return nullptr; }
    void PerformAction(uint16_t, const VCGeoPoint2D&, uint32_t, MWElementActor*) override {}
    bool CanPerformAction(const VCGeoPoint2D&, MWElementActor*, int) override { return false; }
    MWElementEvent* Draw(int32_t, float, const VCGeoBoundingBox2D&, int32_t, uint32_t) override
    {
        ++draws;
        return nullptr;
    }
    bool Update() override { return true; }
    uint32_t LoadFromLevel(VCFile&) override { return 0; }
    static inline uint64_t draws = 0;
};

// Best of the rounds, in milliseconds per call of f, the GPU's work included.
template <typename F>
double Milliseconds(F f)
{
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        glFinish();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFrames; ++i) f(i);
        glFinish();
        const auto end = std::chrono::steady_clock::now();
        best = std::min(best,
                        std::chrono::duration<double, std::milli>(end - start).count() / kFrames);
    }
    return best;
}

} // namespace

int main()
{
    if (!OpenBenchGL(kWidth, kHeight)) return 1;
    VCDrawManager manager;
    manager.Initialize(kWidth, kHeight, 0);
    MWPlayerProfileManager::GetActiveProfile()->graphicConfig.SetResolution(
        VCGeoVector2D(kWidth, kHeight));
    MWSound sound;
    MWEngine engine(&manager, &sound);

    engine.backgroundSurface = manager.CreateSurface(kLevelWidth, kLevelHeight, 0);
    VCViewport view;
    manager.LockViewport(engine.backgroundSurface, view, kVCLockWrite);
    for (uint32_t i = 0; i < uint32_t(kLevelWidth) * kLevelHeight; ++i)
        view.pixels[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
    manager.ReleaseViewport(view);
    engine.levelSize = VCGeoVector2D(kLevelWidth, kLevelHeight);
    for (int i = 0; i < kElements; ++i) {
        auto* element = new RecordingElement;
        element->sprite->depth = static_cast<float>(i % 97);
        element->sprite->displayLayer = i % 3;
        engine.elementList.push_back(element);
    }
    engine.SortElementsForDrawing();
    engine.cameraPosition = VCGeoPoint2D(512.0f, 384.0f);
    GameInput input;
    input.mousePoint = VCGeoPoint2D(300.0f, 200.0f);
    engine.DrawFrame(input);

    const float mapHeight = kHeight - MWEngine::kHudHeight;
    const VCGeoBoundingBox2D mapArea(0.0f, 0.0f, kWidth, mapHeight);

    // Still frame: the cached background and the world.
    const double stillBaseline = Milliseconds(
        [&](int) { manager.Blit(engine.viewSurface, nullptr, kVCScreenSurfaceId, nullptr, 0); });
    const uint64_t drawsBefore = RecordingElement::draws;
    const double still = Milliseconds([&](int) {
        engine.viewRequest = MWEngine::kViewUnchanged;
        engine.DrawFrame(input);
    });
    const uint64_t drawsPerFrame = (RecordingElement::draws - drawsBefore) / (kFrames * kRounds);

    // Scrolling frame: six pixels right and back, the cache redrawn each time.
    const double scrollBaseline = Milliseconds([&](int i) {
        const float x = 512.0f + (i % 2 == 0 ? 6.0f : 0.0f);
        const VCGeoBoundingBox2D from(x, 384.0f, x + kWidth, 384.0f + mapHeight);
        manager.Blit(engine.backgroundSurface, &from, engine.viewSurface, &mapArea, 0);
        manager.Blit(engine.viewSurface, nullptr, kVCScreenSurfaceId, nullptr, 0);
    });
    const double scroll = Milliseconds([&](int i) {
        engine.cameraMove = VCGeoPoint2D(i % 2 == 0 ? 6.0f : -6.0f, 0.0f);
        engine.viewRequest = MWEngine::kViewScroll;
        engine.DrawFrame(input);
    });

    // Zoom step: one scaled blit from the transition picture; the step is held at 3 of 8.
    engine.viewState.zoomStep = 2;
    engine.viewState.zoomPending[0] = 1;
    engine.viewRequest = MWEngine::kViewZoomStart;
    engine.DrawFrame(input);
    const VCSurfaceId a = engine.viewState.fadeSurfaces[0];
    const double zoomBaseline = Milliseconds([&](int) {
        const VCGeoBoundingBox2D from(96.0f, 68.0f, 96.0f + kWidth * 13.0f / 16.0f,
                                      68.0f + mapHeight * 13.0f / 16.0f);
        manager.Blit(a, &from, kVCScreenSurfaceId, &mapArea, 0);
    });
    const double zoom = Milliseconds([&](int) {
        engine.transitionStep = 3;
        engine.viewRequest = MWEngine::kViewZoomStep;
        engine.DrawFrame(input);
    });

    std::printf("frame pass at %d x %d, %d elements (%llu drawn per frame)\n", kWidth, kHeight,
                kElements, static_cast<unsigned long long>(drawsPerFrame));
    std::printf("%-34s %8.3f ms   baseline %8.3f ms   difference %+7.3f ms   (target: "
                "within 0.5 ms)\n",
                "still frame (view-surface blit)", still, stillBaseline, still - stillBaseline);
    std::printf("%-34s %8.3f ms   baseline %8.3f ms   ratio %5.2f   (target: at most 1.2)\n",
                "scrolling frame (two blits)", scroll, scrollBaseline, scroll / scrollBaseline);
    std::printf("%-34s %8.3f ms   baseline %8.3f ms   ratio %5.2f   (target: at most 1.2)\n",
                "zoom step (one scaled blit)", zoom, zoomBaseline, zoom / zoomBaseline);
    return 0;
}
