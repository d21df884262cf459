// A whole frame of our sample mission in the run loop (event pass to flip, with a clock that
// never makes the pacing wait), beside a bare sequence measured in the same run on the same draw
// manager: one blit of the background's view, one colour-keyed blit per visible effect and a
// flip. Target: at most 8 ms a frame under llvmpipe, and within 2x the bare sequence.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1920x1080x24" build-rel/bench/SampleFrameBench
#include "Common/GameClock.h"
#include "Common/GameSettings.h"
#include "Flow/Launcher.h"
#include "Flow/MWGame.h"
#include "Platform/Shell.h"
#include "Profile/MWPlayerProfileManager.h"
#include "SampleData/SampleData.h"
#include "SampleData/SampleLayout.h"
#include "Sound/MWSound.h"
#include "UI/MWMenu.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "World/MWEngine.h"
#include "support/BareFrameSequence.h"
#include "support/BenchGL.h"
#include "support/BenchShort.h"
#include "support/SampleBenchFolder.h"
#include "support/SampleRunLoop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const uint32_t kWarmFrames = BenchCount(20u);
const uint32_t kFrames = BenchCount(400u, 2u);
std::vector<Clock::time_point> gFrameEnds;
void OnFrame(MWGame& game)
{
    gFrameEnds.push_back(Clock::now());
    if (game.framesRun + 1 >= kWarmFrames + kFrames) QuitRequested = true;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

} // namespace

int main()
{
    if (!OpenBenchGL(1024, 768)) return 1;
    std::filesystem::path folder;
    if (!EnterSampleFolder("mw_samplebench", folder)) return 1;
    MWPlayerProfileManager::Load();
    // The pointer rests at the screen's centre, where it scrolls nothing.
    ScreenCentrePoint = VCGeoPoint2D(512.0f, 384.0f);

    SampleRunLoop loop(OnFrame);
    VCDrawManager& drawManager = loop.drawManager;
    VCResourceManager& resources = loop.resources;
    VCThreadedInput& input = loop.input;
    MWSound& sound = loop.sound;

    double wholeFrame = 0.0, bare = 0.0;
    {
        MWGame game(SampleLayout::kLevelName, &input, &sound, &resources);
        if (!game.levelLoaded) {
            std::fprintf(stderr, "the sample level does not load\n");
            return 1;
        }
        QuitRequested = false;
        gFrameEnds.clear();
        game.Run();
        // Frame ends from the first measured frame on: each period is one whole frame.
        const std::vector<Clock::time_point> ends(gFrameEnds.begin() + kWarmFrames - 1,
                                                  gFrameEnds.end());
        wholeFrame = Ms(ends.back() - ends.front()) / double(ends.size() - 1);

        // The bare sequence on the same world: the background under the view, each visible
        // effect's frame box from a surface of its own, the flip.
        MWEngine& world = *game.engine;
        const VCGeoBoundingBox2D view(world.cameraPosition.x, world.cameraPosition.y,
                                      world.cameraPosition.x + 1024.0f,
                                      world.cameraPosition.y + 768.0f - MWEngine::kHudHeight);
        const VCGeoBoundingBox2D screenView(0.0f, 0.0f, 1024.0f, 768.0f - MWEngine::kHudHeight);
        BareFrameSequence sequence(drawManager, world.backgroundSurface, view, screenView);
        for (const SampleEffect& effect : SampleLayout::Effects())
            sequence.AddPiece(effect.left, effect.top, effect.frameWidth, effect.frameHeight);
        bare = sequence.MeasureFrame(kWarmFrames, kFrames);
        std::printf("%-44s %9zu\n", "visible effects", sequence.PieceCount());
    }
    std::printf("%-44s %9.3f ms   (target: at most 8 ms)\n", "whole frame of the sample mission",
                wholeFrame);
    std::printf("%-44s %9.3f ms   (baseline)\n", "bare background, effects and flip", bare);
    std::printf("%-44s %9.2fx     (target: at most 2x)\n", "ratio to the bare sequence",
                wholeFrame / bare);

    MWGame::SetFrameObserver(nullptr);
    SetGameClock(nullptr);
    std::filesystem::current_path(folder.parent_path());
    std::filesystem::remove_all(folder);
    return 0;
}
