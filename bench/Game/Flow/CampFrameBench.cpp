// A whole frame of the camp mission in the run loop (event pass to flip, with a clock that never
// makes the pacing wait), the view over the camp with a guard's view cone, the head-up display
// and the open minimap: once with the cone of the guard at his post, once with the second
// patrol's. Beside it, in the same run on the same draw manager, a bare sequence of the frame's
// blits and a flip: the background under the view, a grey frame box for each visible effect and
// person, the bottom strip, the member buttons and the map's picture.
// Target: each frame within 2x the bare sequence.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1920x1080x24" build-rel/bench/CampFrameBench
#include "Common/GameClock.h"
#include "Common/GameSettings.h"
#include "Elements/MWElementActorNPC.h"
#include "Flow/Launcher.h"
#include "Flow/MWGame.h"
#include "Platform/Shell.h"
#include "Profile/MWPlayerProfileManager.h"
#include "SampleData/SampleCampLevel.h"
#include "SampleData/SampleHumanSprites.h"
#include "SampleData/SampleLayout.h"
#include "Sound/MWSound.h"
#include "UI/MWMenu.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "World/MWEngine.h"
#include "support/BareFrameSequence.h"
#include "support/BenchGL.h"
#include "support/BenchShort.h"
#include "support/SampleBenchFolder.h"
#include "support/VerdictReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using C = SampleCampLevel;

uint32_t gFakeNow = 0;
// Every reading is 40 ms on: the pacing never waits.
uint32_t JumpingNow() { return gFakeNow += 40; }
void NoSleep(uint32_t) {}
const GameClock kNoWait{JumpingNow, NoSleep};

// The view's centre over the camp: the building, the guard's post and both patrols' rounds.
constexpr float kLookX = 1500.0f, kLookY = 950.0f;
// Frames drawn before the count: the start's restart save and its message, the map's opening.
const uint32_t kWarmFrames = BenchCount(20u, 4u);
const uint32_t kFrames = BenchCount(300u, 2u);

VCDrawManager* gDrawManager = nullptr;
VCThreadedInput* gInput = nullptr;
MWSound* gSound = nullptr;
VCResourceManager* gResources = nullptr;
// The last mission played, kept for the bare sequence on its world.
std::unique_ptr<MWGame> gGame;

// One measured run of the loop: the benchmark's state steps once a frame, from the frame
// observer, until it has counted its frames.
struct FrameRun {
    benchmark::State* state = nullptr;
    uint32_t coneElement = 0;
    bool done = false;
    bool coneShown = false;
    bool mapOpen = false;
};
FrameRun gRun;

void OnFrame(MWGame& game)
{
    FrameRun& run = gRun;
    if (run.done) {
        QuitRequested = true;
        return;
    }
    MWEngine& world = *game.engine;
    if (game.framesRun == 0) {
        world.CenterCameraOnPoint(VCGeoPoint2D(kLookX, kLookY));
        game.minimap.SetExpanded(true, true);
    }
    // The watched guard, as the watch key leaves him.
    world.viewConeElement = world.FindElementById(run.coneElement);
    run.coneShown = dynamic_cast<MWElementActorNPC*>(world.viewConeElement) != nullptr;
    run.mapOpen = game.minimap.expanded != 0;
    if (game.framesRun + 1 < kWarmFrames) return;
    if (!run.state->KeepRunning()) {
        run.done = true;
        QuitRequested = true;
    }
}

void CampFrame(benchmark::State& state, uint32_t coneElement)
{
    gGame.reset();
    gGame = std::make_unique<MWGame>(C::kLevelName, gInput, gSound, gResources);
    if (!gGame->levelLoaded) {
        state.SkipWithError("the camp level does not load");
        return;
    }
    gRun = FrameRun{&state, coneElement};
    QuitRequested = false;
    gGame->Run();
    QuitRequested = false;
    if (!gRun.done) state.SkipWithError("the mission ended before its frames were counted");
    if (!gRun.coneShown) state.SkipWithError("the guard's view cone was not shown");
    if (!gRun.mapOpen) state.SkipWithError("the minimap was not open");
}

void BM_CampFrameGuardsCone(benchmark::State& state) { CampFrame(state, C::kGuardElement); }
BENCHMARK(BM_CampFrameGuardsCone)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

void BM_CampFramePatrolsCone(benchmark::State& state) { CampFrame(state, C::kSecondRoundsSoldier); }
BENCHMARK(BM_CampFramePatrolsCone)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

// The same blits on the last mission's world, and the flip.
void BM_BareCampFrame(benchmark::State& state)
{
    if (!gGame) {
        state.SkipWithError("no mission was played");
        return;
    }
    MWGame& game = *gGame;
    MWEngine& world = *game.engine;
    const float width = 1024.0f, height = 768.0f - MWEngine::kHudHeight;
    const VCGeoBoundingBox2D view(world.cameraPosition.x, world.cameraPosition.y,
                                  world.cameraPosition.x + width, world.cameraPosition.y + height);
    BareFrameSequence sequence(*gDrawManager, world.backgroundSurface, view,
                               VCGeoBoundingBox2D(0.0f, 0.0f, width, height));
    for (const SampleEffect& effect : SampleLayout::Effects())
        sequence.AddPiece(effect.left, effect.top, effect.frameWidth, effect.frameHeight);
    using H = SampleHumanSprites;
    for (uint32_t id = C::kKnifeThrowerElement; id < C::kElementCount; ++id)
        if (const MWElement* element = world.FindElementById(id)) {
            const VCGeoPoint2D at = element->GetPosition();
            sequence.AddPiece(at.x - H::kHotX, at.y - H::kHotY, H::kFrameWidth, H::kFrameHeight);
        }
    const auto onScreen = [&](const VCGeoBoundingBox2D& box) {
        sequence.AddScreenPiece(box.min.x, box.min.y, static_cast<uint16_t>(box.max.x - box.min.x),
                                static_cast<uint16_t>(box.max.y - box.min.y));
    };
    onScreen(VCGeoBoundingBox2D(0.0f, height, width, 768.0f));
    for (const auto& button : game.selectionButtons) onScreen(button.GetBox());
    onScreen(game.minimap.GetLargeBox());
    state.counters["pieces"] = static_cast<double>(sequence.PieceCount());
    for (auto _ : state) benchmark::DoNotOptimize(sequence.MeasureFrame(0, 1));
}
BENCHMARK(BM_BareCampFrame)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!OpenBenchGL(1024, 768)) return 1;
    std::filesystem::path folder;
    if (!EnterSampleFolder("mw_campframebench", folder)) return 1;
    MWPlayerProfileManager::Load();
    // The pointer rests at the screen's centre, where it scrolls nothing.
    ScreenCentrePoint = VCGeoPoint2D(512.0f, 384.0f);
    VCDrawManager drawManager;
    drawManager.Initialize(1024, 768, 1);
    VCResourceManager resources;
    // The head-up display's and the map's pictures, as the launcher loads them.
    if (!resources.LoadResourceFile("Data\\Interface\\default.res") ||
        !resources.LoadResourceFile("Data\\Interface\\Texts.res")) {
        std::fprintf(stderr, "the interface pictures do not load\n");
        return 1;
    }
    VCThreadedInput input;
    input.Start();
    MWMenu menu;
    MWSound sound;
    gDrawManager = &drawManager;
    gInput = &input;
    gSound = &sound;
    gResources = &resources;
    MWGame::SetFrameObserver(OnFrame);
    SetGameClock(&kNoWait);

    benchmark::Initialize(&argc, argv);
    VerdictReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    gGame.reset();
    MWGame::SetFrameObserver(nullptr);
    SetGameClock(nullptr);
    input.Stop();
    std::filesystem::current_path(folder.parent_path());
    std::filesystem::remove_all(folder);

    const auto guard =
        reporter.microseconds.find("BM_CampFrameGuardsCone/iterations:" + std::to_string(kFrames));
    const auto patrol =
        reporter.microseconds.find("BM_CampFramePatrolsCone/iterations:" + std::to_string(kFrames));
    const auto bare =
        reporter.microseconds.find("BM_BareCampFrame/iterations:" + std::to_string(kFrames));
    if (guard == reporter.microseconds.end() || patrol == reporter.microseconds.end() ||
        bare == reporter.microseconds.end()) {
        std::printf("a measurement is missing\n");
        return 1;
    }
    const double guardRatio = guard->second / bare->second;
    const double patrolRatio = patrol->second / bare->second;
    std::printf("%-44s %9.3f ms\n", "camp frame, the guard's cone", guard->second / 1000.0);
    std::printf("%-44s %9.3f ms\n", "camp frame, the patrol's cone", patrol->second / 1000.0);
    std::printf("%-44s %9.3f ms   (baseline)\n", "bare blits and flip", bare->second / 1000.0);
    std::printf("%-44s %9.2fx     (target: at most 2x)\n", "ratio, the guard's cone", guardRatio);
    std::printf("%-44s %9.2fx     (target: at most 2x)\n", "ratio, the patrol's cone", patrolRatio);
    const bool met = guardRatio <= 2.0 && patrolRatio <= 2.0;
    std::printf("%s\n", met ? "targets met" : "TARGETS MISSED");
    // The short mode runs once and judges no figure.
    return met || BenchShort() ? 0 : 1;
}
