// Our town mission with every element in play: the gambler and the binder in the lane by the
// house, which has brought the villain out, the soldiers on their rounds and at the door, the
// townsfolk in the street, the effects. One tick of the mission beside a same-run bare loop of
// the same elements' Update calls. Target: within 2x.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1920x1080x24" build-rel/bench/SampleTownTickBench
#include "Common/GameClock.h"
#include "Common/GameSettings.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementProjectile.h"
#include "Flow/Launcher.h"
#include "Flow/MWGame.h"
#include "Platform/Shell.h"
#include "Posse/GameInput.h"
#include "Posse/MWBrannock.h"
#include "Profile/MWPlayerProfileManager.h"
#include "SampleData/SampleTownLevel.h"
#include "Sound/MWSound.h"
#include "UI/MWMenu.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "World/MWEngine.h"
#include "support/BenchGL.h"
#include "support/BenchShort.h"
#include "support/SampleBenchFolder.h"
#include "support/SampleRunLoop.h"
#include "support/VerdictReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The frames the mission may take to bring the villain out.
constexpr uint32_t kMostFrames = 2000;
// The move code of a walk.
constexpr uint32_t kWalk = 3;
// Where the two wait in the lane.
const VCGeoPoint2D kLane(1030.0f, 790.0f);

// Ticks timed: a minute and a half of play, in which nobody ends the mission.
constexpr int64_t kTicks = 2000;
MWEngine* gWorld = nullptr;
// Ticks that answered anything but "go on": an ended mission ticks for nothing.
uint32_t gEndedTicks = 0;
MWElementActorNPCVillain* gVillain = nullptr;

// Brannock's knife while it is in his hand.
bool IsHeldKnife(const MWEngine& world, const MWElement* element)
{
    return world.brannock != nullptr && world.brannock->HasThrowingWeapon() &&
           element == world.brannock->dagger;
}

MWElementActorNPCVillain* TownVillain(MWEngine& world)
{
    for (MWElementActorNPC* npc : world.npcList)
        if (auto* villain = dynamic_cast<MWElementActorNPCVillain*>(npc);
            villain != nullptr && villain->reservedWord == SampleTownLevel::kVillainElement)
            return villain;
    return nullptr;
}

// Sends the two into the lane at the first frame; ends the run once the villain is out.
void BringOutTheVillain(MWGame& game)
{
    MWEngine& world = *game.engine;
    if (game.framesRun == 1) {
        GameInput record;
        world.SelectByMask(MWEngine::kBitOpal | MWEngine::kBitHollis);
        world.MoveSelectionTo(record, kLane, kWalk);
    }
    MWElementActorNPCVillain* villain = TownVillain(world);
    if ((villain != nullptr && villain->active != 0) || game.framesRun >= kMostFrames)
        QuitRequested = true;
}

void BM_TownTick(benchmark::State& state)
{
    for (auto _ : state)
        if (gWorld->Tick() != MWEngine::kGoOn) ++gEndedTicks;
}
BENCHMARK(BM_TownTick)->Unit(benchmark::kMicrosecond)->Iterations(BenchCount(kTicks));

void BM_BareElementUpdates(benchmark::State& state)
{
    for (auto _ : state)
        for (MWElement* element : gWorld->elementList) benchmark::DoNotOptimize(element->Update());
}
BENCHMARK(BM_BareElementUpdates)->Unit(benchmark::kMicrosecond)->Iterations(BenchCount(kTicks));

// The run's processor time per iteration as well: on a machine shared with other work, a run
// that was set aside for a while keeps its processor time.
class CpuVerdictReporter : public VerdictReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                cpuMicroseconds[run.benchmark_name()] =
                    run.cpu_accumulated_time * 1e6 / static_cast<double>(run.iterations);
        VerdictReporter::ReportRuns(runs);
    }
    std::map<std::string, double> cpuMicroseconds;
};

} // namespace

int main(int argc, char** argv)
{
    if (!OpenBenchGL(1024, 768)) return 1;
    std::filesystem::path folder;
    if (!EnterSampleFolder("mw_sampletown", folder)) return 1;
    GameSettings::Current().hideCursor = 1;
    MWPlayerProfileManager::Load();
    ScreenCentrePoint = VCGeoPoint2D(512.0f, 384.0f);

    SampleRunLoop loop(BringOutTheVillain);
    VCResourceManager& resources = loop.resources;
    VCThreadedInput& input = loop.input;
    MWSound& sound = loop.sound;
    auto game = std::make_unique<MWGame>(SampleTownLevel::kLevelName, &input, &sound, &resources);
    if (!game->levelLoaded) {
        std::fprintf(stderr, "the town's level does not load\n");
        return 1;
    }
    QuitRequested = false;
    game->Run();
    QuitRequested = false;
    gWorld = game->engine;
    gVillain = TownVillain(*gWorld);
    // Brannock's knife stays out of play while he holds it; everything else must tick.
    size_t active = 0;
    for (const MWElement* element : gWorld->elementList)
        active += element->active != 0 || IsHeldKnife(*gWorld, element) ? 1 : 0;
    if (gVillain == nullptr || gVillain->active == 0 || active != gWorld->elementList.size()) {
        std::fprintf(stderr, "not every element is in play (%zu of %zu)\n", active,
                     gWorld->elementList.size());
        return 1;
    }
    // The run loop stopped the path finder when it ended.
    gWorld->StartPathFinder();

    benchmark::Initialize(&argc, argv);
    CpuVerdictReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    gWorld->StopPathFinder();
    game.reset();
    MWGame::SetFrameObserver(nullptr);
    SetGameClock(nullptr);
    std::filesystem::current_path(folder.parent_path());
    std::filesystem::remove_all(folder);

    // The names carry their fixed iteration count.
    const auto figure = [](const std::map<std::string, double>& figures, const std::string& name) {
        const auto found = figures.lower_bound(name);
        return found != figures.end() && found->first.rfind(name, 0) == 0 ? found->second : 0.0;
    };
    const double tick = figure(reporter.cpuMicroseconds, "BM_TownTick");
    const double bare = figure(reporter.cpuMicroseconds, "BM_BareElementUpdates");
    if (tick == 0.0 || bare == 0.0) return 0;
    const double ratio = tick / bare;
    std::printf("%-44s %9zu\n", "elements in play (a held knife waits)", active);
    std::printf("%-44s %9.3f us\n", "one tick of the town mission (processor)", tick);
    std::printf("%-44s %9.3f us   (baseline)\n", "bare loop of the updates (processor)", bare);
    std::printf("%-44s %9.2fx     (target: at most 2x)\n", "tick ratio to the bare loop", ratio);
    std::printf("%-44s %9u       (target: 0)\n", "ticks after the mission ended", gEndedTicks);
    const bool met = ratio <= 2.0 && gEndedTicks == 0;
    std::printf("%s\n", met ? "targets met" : "TARGETS MISSED");
    // The short mode runs once and judges no figure.
    return met || BenchShort() ? 0 : 1;
}
