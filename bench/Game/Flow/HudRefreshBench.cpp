// The head-up display's per-frame work on a mission of five posse members with our own HUD
// pictures: the event pass without events and the refresh, one member selected; and the same
// with every eighth frame the selection moving to another member (a new panel content and mode).
// Beside it, in the same run, a bare pass that asks the world the same questions and sets the
// same widget fields straight, without the display's tables and rules.
// Targets: both under 20 us, the first within 2x the bare pass, and no allocation while the
// mission runs (counted by the allocation hook).
// Run under Xvfb: xvfb-run -a -s "-screen 0 1920x1080x24" build-rel/bench/HudRefreshBench
#include "CatalogueBuilder/CatalogueWriter.h"
#include "Common/GameSettings.h"
#include "Flow/MWGame.h"
#include "LevelWriter/CharacterRecord.h"
#include "LevelWriter/HunkFile.h"
#include "LevelWriter/LevelBytes.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWGameInputTranslator.h"
#include "Profile/MWPlayerProfileManager.h"
#include "ResourceBuilder/HudPictureGroups.h"
#include "ResourceBuilder/UiPictureGroups.h"
#include "Sound/MWSound.h"
#include "UI/MWMenu.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "World/MWEngine.h"
#include "support/AllocationHook.h"
#include "support/BenchGL.h"
#include "support/BenchShort.h"
#include "support/LevelBenchFolder.h"
#include "support/Posse/CharacterLevelSupport.h"
#include "support/VerdictReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

MWGame* gGame = nullptr;
size_t gAllocationsWhileRunning = 0;

// The record as the orders leave it: the selected member, health and gauges.
GameInput Record(uint16_t member)
{
    GameInput g;
    g.memberHealth.fill(100);
    g.memberGauge.fill(300);
    g.selectionMask = member;
    return g;
}

void Select(MWEngine& world, uint16_t member)
{
    world.SelectByMask(MWEngine::kSelectNone);
    world.SelectByMask(member);
}

// Frames with one member selected; with `changing`, every eighth frame the selection moves to
// the other member (a new panel content, action pictures and mode).
void HudFrames(benchmark::State& state, bool changing)
{
    MWGame& game = *gGame;
    MWEngine& world = *game.engine;
    constexpr uint16_t kMembers[] = {MWEngine::kBitBrannock, MWEngine::kBitHollis};
    uint32_t frame = 0;
    GameInput g = Record(kMembers[0]);
    Select(world, kMembers[0]);
    // Every picture and content seen once before counting.
    for (int warm = 0; warm < 32; ++warm) {
        const uint16_t member = kMembers[(warm / 8) % 2];
        if (warm % 8 == 0) Select(world, member);
        g.selectionMask = member;
        game.HandleHUDEvents(nullptr, g, game.translator);
        game.RefreshHUD(g, game.translator);
    }
    Select(world, kMembers[0]);
    g.selectionMask = kMembers[0];
    game.RefreshHUD(g, game.translator);
    allocationhook::gCount = 0;
    allocationhook::gArmed = true;
    for (auto _ : state) {
        const uint16_t member = changing ? kMembers[(frame / 8) % 2] : kMembers[0];
        // The world's own selection list is not the display's: its nodes go uncounted.
        if (changing && frame % 8 == 0) {
            allocationhook::gArmed = false;
            Select(world, member);
            allocationhook::gArmed = true;
        }
        g.selectionMask = member;
        game.HandleHUDEvents(nullptr, g, game.translator);
        benchmark::DoNotOptimize(game.RefreshHUD(g, game.translator));
        ++frame;
    }
    allocationhook::gArmed = false;
    gAllocationsWhileRunning += allocationhook::gCount;
    state.counters["allocations"] = static_cast<double>(allocationhook::gCount);
}

void BM_HudFrame(benchmark::State& state) { HudFrames(state, false); }
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

void BM_HudFrameSelectionMoving(benchmark::State& state) { HudFrames(state, true); }
BENCHMARK(BM_HudFrameSelectionMoving)->Unit(benchmark::kMicrosecond);

// The same questions to the world and the same fields set, straight.
void BM_BareHudPass(benchmark::State& state)
{
    MWGame& game = *gGame;
    MWEngine& world = *game.engine;
    GameInput g = Record(MWEngine::kBitBrannock);
    Select(world, MWEngine::kBitBrannock);
    for (auto _ : state) {
        game.selectionMask = g.selectionMask;
        game.cursorIndicator = g.saveIndicator;
        game.translator->SetCommandState(MWGameInputTranslator::kClearWatchLatched);
        game.translator->SetCommandState(MWGameInputTranslator::kClearExamineMode);
        for (size_t i = 0; i < 6; ++i) {
            auto& button = game.selectionButtons[i];
            if (button.renderer.value != g.memberHealth[i])
                button.renderer.value = g.memberHealth[i];
            button.SetEnabled(g.memberHealth[i] > 0 && g.memberOutOfControl[i] == 0 &&
                              world.IsMemberPresent(MWEngine::kPosseBits[i]));
            button.SetChecked((g.selectionMask & MWEngine::kPosseBits[i]) != 0);
        }
        for (size_t i = 0; i < 5; ++i)
            game.actionButtons[i].SetEnabled(world.IsActionAvailable(static_cast<uint16_t>(i + 1)));
        game.upArrow.SetEnabled(true);
        game.downArrow.SetEnabled(true);
        const bool standing = world.IsFirstSelectedStanding();
        game.upArrow.SetHoverLook(world.IsFirstSelectedInAction6Or10());
        game.upArrow.SetShownWhenIdle(world.IsSelectionPostureMixed());
        game.downArrow.SetHoverLook(standing);
        game.downArrow.SetShownWhenIdle(!standing);
        game.upArrow.SetChecked(false);
        game.downArrow.SetChecked(false);
        game.zoomInButton.SetEnabled(world.CanZoomIn());
        game.zoomOutButton.SetEnabled(world.CanZoomOut());
        game.zoomInButton.visualState = world.QueryState(MWEngine::kStateZoomInPending);
        game.zoomOutButton.visualState = world.QueryState(MWEngine::kStateZoomOutPending);
        game.triangle.SetEnabled(world.HasWatchedOrBeaconElements());
        game.locker.SetChecked(world.QueryState(MWEngine::kStateFollowing) != 0);
        game.beaconRight.SetEnabled(true);
        game.beaconLeft.SetEnabled(world.QueryState(MWEngine::kStateBeaconOff) == 0);
        game.beaconRight.SetResource(71 + world.QueryState(MWEngine::kStateBeaconHumans));
        game.beaconLeft.SetResource(60 + world.QueryState(MWEngine::kStateBeaconCycle));
        game.locker.SetResource(g.hudToggle == 1 ? 53 : 54);
        game.reloadAction.renderer.value = g.memberGauge[0];
        game.reloadCounter.renderer.value = g.memberGauge[0];
        game.reloadAction.renderer.maximum = 1200.0f;
        game.reloadCounter.renderer.maximum = 1200.0f;
        game.reloadAction.SetPictureIndex(game.reloadPicture);
        game.reloadCounter.SetPictureIndex(world.GetItemCount(1));
        game.reloadActivator.SetPictureIndex(1);
        game.reloadActivator.SetEnabled(world.CanReloadSelected() ||
                                        world.QueryState(MWEngine::kStateFirstSelectedReloading));
        game.panel.SetItemsShown(false, true);
        for (size_t i = 0; i < 6; ++i) game.quickButtons[i].SetEnabled(world.HasPendingAction(1));
        game.hudDirty = 0;
        benchmark::DoNotOptimize(game.selectionButtons[0].renderer.value);
    }
}
BENCHMARK(BM_BareHudPass)->Unit(benchmark::kMicrosecond);

// The mission's folder: five members (all but Fenwu), the catalogues, the HUD pictures.
bool WriteMission()
{
    LevelBytes elements;
    elements.U32(28).U16(5);
    uint16_t x = 100;
    for (uint16_t type : {CharacterRecord::kBrannockTypeCode, CharacterRecord::kParsonTypeCode,
                          CharacterRecord::kHollisTypeCode, CharacterRecord::kOpalTypeCode,
                          CharacterRecord::kOlmedoTypeCode}) {
        elements.U16(type).Append(charactertest::Character(x, 100).Write());
        x = static_cast<uint16_t>(x + 60);
    }
    ResourceFileWriter writer;
    return charactertest::WriteCharacterSprite() &&
           HunkFile().Hunk("ELEM", elements).Save("levels/hudbench.mwd") &&
           CatalogueWriter::WriteSampleCatalogueFiles(".") &&
           UiPictureGroups::AddAll(writer, 180, 118, 40, 40, HudPictureGroups::kPanelContents) &&
           HudPictureGroups::AddAll(writer) && writer.WriteFile("hud.res");
}

} // namespace

int main(int argc, char** argv)
{
    if (!allocationhook::SeesAllocations()) {
        std::printf("the allocation hook counts nothing\n");
        return 1;
    }
    if (!OpenBenchGL(1024, 768)) return 1;
    const std::filesystem::path folder = EnterLevelFolder("mw_hudbench");
    if (!WriteMission()) {
        std::fprintf(stderr, "cannot write the mission\n");
        return 1;
    }
    VCDrawManager drawManager;
    drawManager.Initialize(1024, 768, 1);
    VCResourceManager resources;
    if (!resources.LoadResourceFile("hud.res")) return 1;
    VCThreadedInput input;
    MWMenu menu;
    MWSound sound;
    auto game = std::make_unique<MWGame>("hudbench", &input, &sound, &resources);
    if (!game->levelLoaded) {
        std::fprintf(stderr, "the mission's level did not load\n");
        return 1;
    }
    gGame = game.get();

    benchmark::Initialize(&argc, argv);
    VerdictReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    game.reset();
    std::filesystem::current_path(folder.parent_path());
    std::filesystem::remove_all(folder);

    const auto hud = reporter.microseconds.find("BM_HudFrame");
    const auto moving = reporter.microseconds.find("BM_HudFrameSelectionMoving");
    const auto bare = reporter.microseconds.find("BM_BareHudPass");
    if (hud == reporter.microseconds.end() || bare == reporter.microseconds.end() ||
        moving == reporter.microseconds.end())
        return 0;
    const double ratio = hud->second / bare->second;
    std::printf("%-44s %9.3f us   (target: under 20 us)\n", "head-up display frame", hud->second);
    std::printf("%-44s %9.3f us   (target: under 20 us)\n", "  with the selection moving",
                moving->second);
    std::printf("%-44s %9.3f us   (baseline)\n", "bare pass, same questions and fields",
                bare->second);
    std::printf("%-44s %9.2fx     (target: at most 2x)\n", "ratio", ratio);
    std::printf("%-44s %9zu       (target: 0)\n", "allocations while running",
                gAllocationsWhileRunning);
    const bool met = hud->second < 20.0 && moving->second < 20.0 && ratio <= 2.0 &&
                     gAllocationsWhileRunning == 0;
    std::printf("%s\n", met ? "targets met" : "TARGETS MISSED");
    // The short mode runs once and judges no figure.
    return met || BenchShort() ? 0 : 1;
}
