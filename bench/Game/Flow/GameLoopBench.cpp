// The mission's run loop on a fixture level. First with a clock that never makes it wait: the
// whole frame, beside the frame drawing and the flip timed alone on the same world, so that
// the loop's own work is the difference (target under 0.5 ms). Then 250 frames on the real
// clock: frames per second (target 25 +- 0.25) and the shortest frame (target 40 ms or more).
// Run under Xvfb: xvfb-run -a -s "-screen 0 1920x1080x24" build-rel/bench/GameLoopBench
#include "CatalogueBuilder/CatalogueWriter.h"
#include "Common/GameClock.h"
#include "Common/GameSettings.h"
#include "Flow/Launcher.h"
#include "Flow/MWGame.h"
#include "LevelWriter/HunkFile.h"
#include "LevelWriter/LevelBytes.h"
#include "Platform/Shell.h"
#include "Profile/MWPlayerProfileManager.h"
#include "Sound/MWSound.h"
#include "UI/MWMenu.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "World/MWEngine.h"
#include "support/BenchGL.h"
#include "support/BenchShort.h"
#include "support/LevelBenchFolder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

uint32_t gFakeNow = 0;
// When the loop read its clock: each frame reads it at its start and once in its pacing.
std::vector<std::chrono::steady_clock::time_point> gClockReads;
// Every reading is 40 ms on: the pacing never waits.
uint32_t JumpingNow()
{
    gClockReads.push_back(std::chrono::steady_clock::now());
    return gFakeNow += 40;
}
void NoSleep(uint32_t) {}
const GameClock kNoWait{JumpingNow, NoSleep};

std::vector<Clock::time_point> gFrameEnds;
uint32_t gFramesWanted = 0;
void OnFrame(MWGame& game)
{
    gFrameEnds.push_back(Clock::now());
    if (game.framesRun + 1 >= gFramesWanted) QuitRequested = true;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Runs one mission of `frames` frames; the frame ends, in order.
std::vector<Clock::time_point> RunFrames(VCThreadedInput& input, MWSound& sound,
                                         VCResourceManager& resources, uint32_t frames)
{
    gFrameEnds.clear();
    gFramesWanted = frames;
    QuitRequested = false;
    MWGame game("benchlevel", &input, &sound, &resources);
    game.Run();
    return gFrameEnds;
}

} // namespace

int main()
{
    if (!OpenBenchGL(1024, 768)) return 1;
    const std::filesystem::path folder = EnterLevelFolder("mw_gameloopbench");
    // An empty level: the loop's own work is what is measured.
    LevelBytes elements;
    elements.U32(28).U16(0);
    HunkFile().Hunk("ELEM", elements).Save("levels/benchlevel.mwd");
    // The level load reads the weapon and character catalogues first.
    if (!CatalogueWriter::WriteSampleCatalogueFiles(".")) {
        std::fprintf(stderr, "cannot write the catalogues\n");
        return 1;
    }

    VCDrawManager drawManager;
    drawManager.Initialize(1024, 768, 1);
    VCResourceManager resources;
    VCThreadedInput input;
    input.Start();
    MWMenu menu;
    MWSound sound;
    MWGame::SetFrameObserver(OnFrame);

    // The whole frame without waiting.
    SetGameClock(&kNoWait);
    const uint32_t fastFrames = BenchCount(500u, 4u);
    gClockReads.clear();
    const std::vector<Clock::time_point> fast = RunFrames(input, sound, resources, fastFrames);
    if (fast.size() < 3) {
        std::fprintf(stderr, "the mission ran %zu frames: its level did not load?\n", fast.size());
        return 1;
    }
    const double wholeFrame = Ms(fast.back() - fast.front()) / double(fast.size() - 1);
    // Frame i runs from its first clock reading after frame i - 1 ended (its start) to its end
    // (the observer, just before the flip); the flip is from there to the next frame's start.
    double inFrame = 0.0, flipInLoop = 0.0;
    size_t read = 0, counted = 0;
    for (size_t i = 1; i + 1 < fast.size(); ++i) {
        while (read < gClockReads.size() && gClockReads[read] < fast[i - 1]) ++read;
        if (read >= gClockReads.size()) break;
        const Clock::time_point start = gClockReads[read];
        size_t next = read;
        while (next < gClockReads.size() && gClockReads[next] < fast[i]) ++next;
        if (next >= gClockReads.size()) break;
        inFrame += Ms(fast[i] - start);
        flipInLoop += Ms(gClockReads[next] - fast[i]);
        ++counted;
    }
    inFrame /= double(counted);
    flipInLoop /= double(counted);

    // The frame drawing and the flip alone, on the same world and draw manager.
    double drawFrame = 0.0, flip = 0.0;
    {
        MWGame game("benchlevel", &input, &sound, &resources);
        GameInput record;
        const auto start = Clock::now();
        for (uint32_t i = 0; i < fastFrames; ++i) game.engine->DrawFrame(record);
        const auto middle = Clock::now();
        for (uint32_t i = 0; i < fastFrames; ++i) drawManager.Flip();
        const auto end = Clock::now();
        drawFrame = Ms(middle - start) / fastFrames;
        flip = Ms(end - middle) / fastFrames;
    }
    const double ownWork = inFrame - drawFrame;
    std::printf("%-44s %9.3f ms\n", "whole frame, no waiting", wholeFrame);
    std::printf("%-44s %9.3f ms\n", "  flip inside the loop", flipInLoop);
    std::printf("%-44s %9.3f ms   (baseline)\n", "  MWEngine::DrawFrame alone", drawFrame);
    std::printf("%-44s %9.3f ms   (baseline)\n", "  VCDrawManager::Flip alone", flip);
    std::printf("%-44s %9.3f ms   (target: under 0.5 ms)\n", "  the loop's own work", ownWork);

    // Real frames.
    SetGameClock(nullptr);
    const uint32_t realFrames = BenchCount(250u, 3u);
    const std::vector<Clock::time_point> real = RunFrames(input, sound, resources, realFrames);
    if (real.size() < 2) {
        std::fprintf(stderr, "the mission ran %zu frames on the real clock\n", real.size());
        return 1;
    }
    double shortest = 1e9;
    for (size_t i = 1; i < real.size(); ++i)
        shortest = std::min(shortest, Ms(real[i] - real[i - 1]));
    const double seconds = Ms(real.back() - real.front()) / 1000.0;
    const double fps = double(real.size() - 1) / seconds;
    std::printf("%-44s %9.3f      (target: 25 +- 0.25)\n", "real frames per second", fps);
    std::printf("%-44s %9.3f ms   (target: 40 ms or more)\n", "shortest real frame", shortest);

    MWGame::SetFrameObserver(nullptr);
    std::filesystem::current_path(folder.parent_path());
    std::filesystem::remove_all(folder);
    return 0;
}
