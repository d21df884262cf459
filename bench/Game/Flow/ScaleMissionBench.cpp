// A mission at scale: the camp mission rewritten by our level writer with N soldiers on rounds of
// their own (every eighth one alerted and searching round his start), the six posse members and
// 2,000 effects, the path finder's worker serving the rounds' routes; without the camp's script,
// whose victory needs the prisoner. For each N given (64, 128
// and 256 by default): one tick in the mean of alternating timed batches (target: under 2 ms at
// 256), its cost per soldier beside the first N's (target: flat), the soldiers that walked in the
// timed ticks, and one whole frame (target: under 8 ms), beside a same-run bare loop of the
// elements' Update calls. Run under Xvfb: xvfb-run -a -s "-screen 0 1920x1080x24"
// build-rel/bench/ScaleMissionBench [64 128 256] [ticks=200] [frames=60]
#include "Common/GameClock.h"
#include "Common/GameSettings.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Flow/Launcher.h"
#include "Flow/MWGame.h"
#include "LevelWriter/CharacterRecord.h"
#include "LevelWriter/EffectRecord.h"
#include "LevelWriter/HunkFile.h"
#include "LevelWriter/LevelBytes.h"
#include "LevelWriter/NpcRecord.h"
#include "LevelWriter/WaysHunkWriter.h"
#include "Platform/Shell.h"
#include "Profile/MWPlayerProfileManager.h"
#include "SampleData/SampleCampLevel.h"
#include "SampleData/SampleCampSprites.h"
#include "SampleData/SampleLayout.h"
#include "SampleData/SampleLevel.h"
#include "Sound/MWSound.h"
#include "UI/MWMenu.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "World/MWEngine.h"
#include "support/BenchGL.h"
#include "support/BenchShort.h"
#include "support/HostileBenchSupport.h"
#include "support/SampleBenchFolder.h"
#include "support/SampleRunLoop.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Camp = SampleCampLevel;
using S = SampleCampSprites;

constexpr int kEffects = 2000;
// The soldiers' rifleman profile of the sample catalogue.
constexpr int32_t kRifleman = 100;
constexpr uint8_t kFacingRight = 4;
constexpr uint16_t kAlertedEvery = 8;
// Ticks before timing (the routes come from the worker), ticks timed in batches of this size.
const uint32_t kWarmTicks = BenchCount(100u, 5u);
uint32_t gTicks = BenchCount(200u, 10u);
constexpr uint32_t kTickBatch = 10;
uint32_t gFrames = BenchCount(60u, 3u);

std::vector<Clock::time_point> gFrameEnds;

void OnFrame(MWGame& game)
{
    gFrameEnds.push_back(Clock::now());
    if (gFrameEnds.size() >= gFrames + 1) QuitRequested = true;
    (void)game;
}

LevelBytes Typed(uint16_t typeCode, const LevelBytes& payload)
{
    LevelBytes b;
    b.U16(typeCode).Append(payload);
    return b;
}

// Start points of the soldiers on a grid over the ridge's open ground, clear of the building.
std::vector<LevelPoint> SoldierStarts(int count)
{
    std::vector<LevelPoint> starts;
    for (int row = 0; static_cast<int>(starts.size()) < count; ++row)
        for (int column = 0; column < 24 && static_cast<int>(starts.size()) < count; ++column) {
            const int x = 160 + column * 72 + (row % 2) * 30;
            const int y = 480 + (row % 14) * 68 + row / 14 * 11;
            if (x > 1080 && x < 1520 && y > 760 && y < 980) continue;
            starts.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)});
        }
    return starts;
}

LevelBytes Ways(const std::vector<LevelPoint>& starts)
{
    std::vector<WayRecord> ways;
    for (const LevelPoint& at : starts) {
        WayRecord way;
        const std::pair<int, int> corners[] = {{0, 0}, {48, 0}, {48, 40}, {0, 40}};
        for (size_t i = 0; i < 4; ++i) {
            std::vector<uint8_t> commands;
            if (i == 3) commands = SampleLevel::RestartCommands();
            WaypointRecord waypoint =
                WaypointRecord::Commands(static_cast<int16_t>(at.x + corners[i].first),
                                         static_cast<int16_t>(at.y + corners[i].second), commands);
            waypoint.sector = SampleLevel::kGroundArea;
            waypoint.layer = 0;
            way.waypoints.push_back(std::move(waypoint));
        }
        ways.push_back(std::move(way));
    }
    return WaysHunkWriter::Ways(ways);
}

LevelBytes Elements(const std::vector<LevelPoint>& starts)
{
    const std::vector<SampleEffect>& kinds = SampleLayout::Effects();
    LevelBytes b;
    b.U32(SampleLevel::kElementVersion)
        .U16(static_cast<uint16_t>(kEffects + 6 + static_cast<int>(starts.size())));
    for (int e = 0; e < kEffects; ++e) {
        SampleEffect effect = kinds[static_cast<size_t>(e) % kinds.size()];
        effect.left = static_cast<int16_t>(40 + (e * 97) % 1900);
        effect.top = static_cast<int16_t>(40 + (e * 61) % 1400);
        effect.behindBuilding = false;
        b.U16(EffectRecord::kTypeCode).Append(SampleLevel::EffectPayload(effect));
    }
    const uint16_t members[] = {
        CharacterRecord::kBrannockTypeCode, CharacterRecord::kParsonTypeCode,
        CharacterRecord::kHollisTypeCode,   CharacterRecord::kOpalTypeCode,
        CharacterRecord::kOlmedoTypeCode,   CharacterRecord::kFenwuTypeCode};
    const SampleHumanLook* looks[] = {&S::KnifeThrower(), &S::Shooter(), &S::Carrier()};
    for (int m = 0; m < 6; ++m) {
        CharacterRecord member;
        member.sprite =
            SampleLevel::PersonAt(*looks[m % 3], static_cast<int16_t>(240 + 50 * m), 1440, 0);
        member.startAction = 0;
        b.Append(Typed(members[m], member.Write()));
    }
    for (size_t s = 0; s < starts.size(); ++s) {
        NpcRecord npc;
        npc.sprite = SampleLevel::PersonAt(S::Soldier(), starts[s].x, starts[s].y, kFacingRight);
        npc.behaviour = NpcRecord::VillainPart(kRifleman, 0, 2, 0);
        npc.way = static_cast<uint16_t>(s);
        npc.initialAction = 0;
        b.Append(Typed(NpcRecord::kVillainTypeCode, npc.Write()));
    }
    return b;
}

// The camp's level file with its ways and elements hunks replaced.
bool WriteScaledLevel(int soldiers)
{
    const std::string path = std::string("data/levels/") + Camp::kLevelName + ".mwd";
    static const std::vector<uint8_t> camp = LevelBytes::ReadFile(path);
    const std::vector<LevelPoint> starts = SoldierStarts(soldiers);
    HunkFile level;
    size_t at = 0;
    while (at + 8 <= camp.size()) {
        const std::string tag(reinterpret_cast<const char*>(&camp[at]), 4);
        const uint32_t length = static_cast<uint32_t>(camp[at + 4] | camp[at + 5] << 8 |
                                                      camp[at + 6] << 16 | camp[at + 7] << 24);
        if (length > camp.size() - at - 8) return false;
        LevelBytes payload;
        if (tag == "WAYS")
            payload = Ways(starts);
        else if (tag == "ELEM")
            payload = Elements(starts);
        else
            payload.Append(std::vector<uint8_t>(camp.begin() + static_cast<long>(at) + 8,
                                                camp.begin() + static_cast<long>(at + 8 + length)));
        level.Hunk(tag, payload);
        at += 8 + length;
    }
    // The camp's script answers won without its prisoner: this mission runs without one.
    std::filesystem::remove(std::string("data/levels/") + Camp::kLevelName + ".scb");
    return at == camp.size() && level.Save(path);
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Figures {
    int soldiers = 0;
    double tick = 0.0, bareTick = 0.0, frame = 0.0;
    int walked = 0, searching = 0;
};

bool Measure(int soldiers, VCThreadedInput& input, MWSound& sound, VCResourceManager& resources,
             Figures& out)
{
    if (!WriteScaledLevel(soldiers)) return false;
    MWGame game(Camp::kLevelName, &input, &sound, &resources);
    if (!game.levelLoaded) return false;
    MWEngine& world = *game.engine;
    out.soldiers = static_cast<int>(world.npcList.size());

    // Whole frames first, through the run loop.
    QuitRequested = false;
    gFrameEnds.clear();
    game.Run();
    if (gFrameEnds.size() >= 2)
        out.frame = Ms(gFrameEnds.back() - gFrameEnds.front()) / double(gFrameEnds.size() - 1);

    // Every eighth soldier alerted and searching round where he stands.
    std::vector<MWElementActorNPCVillain*> villains;
    for (MWElementActorNPC* npc : world.npcList)
        if (auto* villain = dynamic_cast<MWElementActorNPCVillain*>(npc))
            villains.push_back(villain);
    for (size_t v = 0; v < villains.size(); v += kAlertedEvery) {
        const VCGeoPoint2D at = villains[v]->GetPosition();
        villains[v]->alertState = 1;
        villains[v]->StartSearch(Spot(at.x, at.y, 0), 120, 0, MWArtificialMalignity::kAnyFacing);
        ++out.searching;
    }
    // The run loop stopped the path finder when it ended.
    world.StartPathFinder();
    for (uint32_t i = 0; i < kWarmTicks; ++i) {
        world.Tick();
        // The worker finds the routes in its own thread.
        if (i % 4 == 0) SDL_Delay(1);
    }
    std::vector<VCGeoPoint2D> before;
    for (MWElementActorNPCVillain* v : villains) before.push_back(v->GetPosition());
    Clock::duration ticks{}, bare{};
    for (uint32_t batch = 0; batch < gTicks / kTickBatch; ++batch) {
        auto start = Clock::now();
        for (uint32_t i = 0; i < kTickBatch; ++i) world.Tick();
        ticks += Clock::now() - start;
        start = Clock::now();
        for (uint32_t i = 0; i < kTickBatch; ++i)
            for (MWElement* element : world.elementList) element->Update();
        bare += Clock::now() - start;
    }
    for (size_t v = 0; v < villains.size(); ++v)
        if (villains[v]->GetPosition() != before[v]) ++out.walked;
    out.tick = Ms(ticks) / gTicks;
    out.bareTick = Ms(bare) / gTicks;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> counts;
    for (int a = 1; a < argc; ++a) {
        // "ticks=N" times N ticks instead of 200, "frames=N" N frames instead of 60 (for a
        // profile of the tick or of the frame).
        const std::string argument = argv[a];
        if (argument.rfind("ticks=", 0) == 0)
            gTicks = static_cast<uint32_t>(
                std::max(static_cast<int>(kTickBatch), std::atoi(argument.c_str() + 6)));
        else if (argument.rfind("frames=", 0) == 0)
            gFrames = static_cast<uint32_t>(std::max(2, std::atoi(argument.c_str() + 7)));
        else
            counts.push_back(std::atoi(argv[a]));
    }
    if (counts.empty())
        counts = BenchShort() ? std::vector<int>{64} : std::vector<int>{64, 128, 256};
    if (!OpenBenchGL(1024, 768)) return 1;
    std::filesystem::path folder;
    if (!EnterSampleFolder("mw_scalemission", folder)) return 1;
    GameSettings::Current().hideCursor = 1;
    MWPlayerProfileManager::Load();
    ScreenCentrePoint = VCGeoPoint2D(512.0f, 384.0f);

    SampleRunLoop loop(OnFrame);
    VCResourceManager& resources = loop.resources;
    VCThreadedInput& input = loop.input;
    MWSound& sound = loop.sound;

    int failed = 0;
    double firstPerSoldier = 0.0;
    for (int count : counts) {
        Figures f;
        if (!Measure(count, input, sound, resources, f)) {
            std::fprintf(stderr, "the mission with %d soldiers does not load\n", count);
            failed = 1;
            break;
        }
        const double perSoldier = f.tick * 1000.0 / f.soldiers;
        if (firstPerSoldier == 0.0) firstPerSoldier = perSoldier;
        std::printf("%3d soldiers (%d searching, %d walked): tick %.3f ms (target < 2 ms at 256), "
                    "%.2f us a soldier, %.2fx the first count's (target flat); bare updates "
                    "%.3f ms; frame %.3f ms (target < 8 ms)\n",
                    f.soldiers, f.searching, f.walked, f.tick, perSoldier,
                    perSoldier / firstPerSoldier, f.bareTick, f.frame);
    }

    MWGame::SetFrameObserver(nullptr);
    SetGameClock(nullptr);
    std::filesystem::current_path(folder.parent_path());
    std::filesystem::remove_all(folder);
    return failed;
}
