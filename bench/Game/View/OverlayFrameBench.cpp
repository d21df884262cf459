// The frame pass on our sample level with every overlay on (rain, the zone highlight, the planned
// trajectory, the event log, the debug displays, the beacon, ground marks and tooltip icons)
// beside the same frame pass with them off, measured in the same run on the same world.
// Target: within 1.5x the frame without overlays.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1920x1080x24" build-rel/bench/ViewOverlayFrameBench
#include "Common/GameSettings.h"
#include "Flow/MWGame.h"
#include "LevelWriter/LevelBytes.h"
#include "Posse/GameInput.h"
#include "Profile/MWPlayerProfileManager.h"
#include "SampleData/SampleData.h"
#include "SampleData/SampleLayout.h"
#include "SampleData/SampleLevel.h"
#include "Sound/MWSound.h"
#include "UI/MWMenu.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "World/MWEngine.h"
#include "support/BenchGL.h"
#include "support/BenchShort.h"
#include "support/SampleBenchFolder.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

const int kFrames = BenchCount(200);
const int kRounds = BenchCount(5);
constexpr float kTarget = 1.5f;

// Milliseconds per frame over one round, the GPU's work included. Each frame is a tick later,
// so the rain is renewed every second frame; no frame is a flash frame.
double FrameMilliseconds(MWEngine& world, GameInput& input)
{
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) {
        ++world.tickCounter;
        world.viewRequest = MWEngine::kViewUnchanged;
        world.DrawFrame(input);
    }
    glFinish();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count() / kFrames;
}

// The level's MISC hunk again with the storm switched on (its lightning between two far ticks)
// or off.
bool SwitchStorm(MWEngine& world, bool on)
{
    std::vector<uint8_t> misc = SampleLevel::Misc().Data();
    if (on) {
        misc.back() = 1;
        LevelBytes tail;
        tail.U16(60000).U16(65000);
        misc.insert(misc.end(), tail.Data().begin(), tail.Data().end());
    }
    if (!LevelBytes::WriteFile("storm.misc", misc)) return false;
    VCFile file;
    if (file.Open("storm.misc", VCFile::ModeRead) != 0) return false;
    const bool read = world.LoadMiscHunk(file) != MWEngine::kHunkFailed;
    file.Close();
    return read && world.IsStormOn() == on;
}

constexpr MWEngine::OverlaySwitch kDebugDisplays[] = {MWEngine::OverlaySwitch::ObstacleDisplay,
                                                      MWEngine::OverlaySwitch::NpcDebug,
                                                      MWEngine::OverlaySwitch::DebugTraces};

// Every overlay of the world on, each with something to show in the view.
bool SwitchOverlaysOn(MWEngine& world, GameInput& input)
{
    if (!SwitchStorm(world, true)) return false;
    input.modifierHeld = 1;
    world.eventLogSwitch = 1;
    for (auto which : kDebugDisplays) world.SetOverlaySwitch(which, true);
    const VCGeoPoint2D& c = world.cameraPosition;
    world.jumpPreviewPath.clear();
    for (int i = 0; i <= 20; ++i)
        world.jumpPreviewPath.push_back(
            {MWVector3D(c.x + 100.0f + 30.0f * i, c.y + 300.0f, 80.0f - (i - 10) * (i - 10)), 4});
    MWElementActorPC* acting = world.posseList.GetCount() > 0 ? *world.posseList.GetAt(0) : nullptr;
    world.SetPlannedPreview(true, 1, acting);
    world.beacon.Place(MWVector3D(c.x + 400.0f, c.y + 250.0f, 0.0f), 0, nullptr);
    for (int i = 0; i < 10; ++i) {
        world.groundMarks.AddMark(VCGeoPoint2D(c.x + 60.0f * i, c.y + 400.0f), 0);
        world.titBits.Add(MWVector3D(c.x + 50.0f + 70.0f * i, c.y + 200.0f, 0.0f), 0,
                          MWTitBit::kShotMark, nullptr, 0, nullptr, false, 0);
    }
    MWBroadcastEvent noise;
    noise.range = 400;
    noise.place.x = c.x + 500.0f;
    noise.place.y = c.y + 300.0f;
    world.LogBroadcastEvent(noise);
    return true;
}

// And off again: the marks, icons and logged events fade or stay as they would.
bool SwitchOverlaysOff(MWEngine& world, GameInput& input)
{
    input.modifierHeld = 0;
    world.eventLogSwitch = 0;
    for (auto which : kDebugDisplays) world.SetOverlaySwitch(which, false);
    world.SetPlannedPreview(false, 0, nullptr);
    world.beacon.SetActive(false);
    return SwitchStorm(world, false);
}

} // namespace

int main()
{
    if (!OpenBenchGL(1024, 768)) return 1;
    std::filesystem::path folder;
    if (!EnterSampleFolder("mw_overlayframebench", folder)) return 1;
    MWPlayerProfileManager::Load();

    VCDrawManager drawManager;
    drawManager.Initialize(1024, 768, 1);
    VCResourceManager resources;
    VCThreadedInput input;
    MWMenu menu;
    MWSound sound;
    double plain = 0.0, overlaid = 0.0;
    size_t rainTiles = 0;
    {
        MWGame game(SampleLayout::kLevelName, &input, &sound, &resources);
        if (!game.levelLoaded) {
            std::fprintf(stderr, "the sample level does not load\n");
            return 1;
        }
        MWEngine& world = *game.engine;
        world.tickCounter = 1000;
        world.firstFlashTick = world.secondFlashTick = 1;
        GameInput frameInput;
        frameInput.mousePoint = VCGeoPoint2D(512.0f, 384.0f);
        world.DrawFrame(frameInput);
        // Rounds with the overlays off and on take turns, and each side keeps its best round:
        // neither carries the start's warming up or a busy moment of a shared machine alone.
        plain = overlaid = 1e30;
        for (int round = 0; round < kRounds; ++round) {
            if (!SwitchOverlaysOff(world, frameInput)) {
                std::fprintf(stderr, "the overlays cannot be switched off\n");
                return 1;
            }
            plain = std::min(plain, FrameMilliseconds(world, frameInput));
            if (!SwitchOverlaysOn(world, frameInput)) {
                std::fprintf(stderr, "the overlays cannot be switched on\n");
                return 1;
            }
            overlaid = std::min(overlaid, FrameMilliseconds(world, frameInput));
            rainTiles = world.rainTiles.size();
        }
    }
    std::printf("%-44s %9zu\n", "rain tiles", rainTiles);
    std::printf("%-44s %9.3f ms\n", "frame of the sample level, every overlay on", overlaid);
    std::printf("%-44s %9.3f ms   (baseline)\n", "the same frame, overlays off", plain);
    std::printf("%-44s %9.2fx     (target: at most %.1fx): %s\n", "ratio", overlaid / plain,
                kTarget, overlaid <= kTarget * plain ? "met" : "NOT met");
    std::filesystem::current_path(folder.parent_path());
    std::filesystem::remove_all(folder);
    return 0;
}
