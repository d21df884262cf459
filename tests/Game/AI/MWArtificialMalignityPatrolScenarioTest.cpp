// Patrols on a level of our level writer, played in the mission's run loop with the real
// sequence manager and path finder: a villain walks his way from the level start (its level
// with a rally point, its log with a line of the test's own); two patrols
// keep step (one waits at a waypoint until the other reaches one of his) and look over at each
// other's way, over 3,000 ticks saved half-way and loaded back, against a golden step log.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "World/MWRallyPoint.h"
#include "support/AI/BranchTableSupport.h"
#include "support/AI/HostileScenarioSupport.h"

namespace {

using namespace hostilescenario;
using branchtable::BranchTable;

// Waypoint commands.
constexpr uint8_t kJumpToWaypoint = 2;
constexpr uint8_t kCheckFor = 8;
constexpr uint8_t kCheckForSynch = 9;

std::vector<uint8_t> Words(uint8_t command, std::initializer_list<uint16_t> words)
{
    std::vector<uint8_t> bytes{command};
    for (uint16_t word : words) {
        bytes.push_back(static_cast<uint8_t>(word & 0xFF));
        bytes.push_back(static_cast<uint8_t>(word >> 8));
    }
    return bytes;
}
// In either walking direction, always, the one command stream.
std::vector<uint8_t> Always(const std::vector<uint8_t>& commands)
{
    return BranchTable({{0, {{100, commands}}}});
}

class PatrolScenarioTest : public HostileScenarioFixture {};

TEST_F(PatrolScenarioTest, AVillainOfTheLevelWalksHisWayFromTheStart)
{
    ScenarioLevel level;
    // Out of the villain's sight, behind the building.
    level.Member(Layout::kStartX + 460, Layout::kStartY + 200);
    const uint16_t way = level.Way({{1500, 300}, {1700, 300}, {1700, 450}});
    level.Villain(1500, 300, way);
    LevelBytes rally;
    GeometryRecordWriter::Rally(rally, {{1600, 600}, 0xFFFF, 0}, 30);
    level.tactical.push_back(rally);
    MWGame& g = Start(level);
    ASSERT_TRUE(g.levelLoaded);
    ASSERT_EQ(Villains(*g.engine).size(), 1u);
    EXPECT_EQ(MWRallyPoint::GlobalList().GetCount(), 1u);
    const VCGeoPoint2D start = Villains(*g.engine)[0]->sprite->groundPoint;
    VCGeoPoint2D last;
    ScenarioHook hook;
    hook.frame = [](MWGame&, uint32_t tick, std::vector<std::string>& lines) {
        if (tick == 25) lines.push_back("25 half-way");
    };
    const ScenarioRun run = Play(g, {"a"}, 50, 0, hook, [&](MWGame& game, bool) {
        last = Villains(*game.engine)[0]->sprite->groundPoint;
    });
    EXPECT_EQ(run.lastTick, 50u);
    EXPECT_FALSE(run.loadedBack);
    const std::string log = Joined(run.saved);
    EXPECT_NE(log.find("1 a 2/125 alert 0"), std::string::npos) << log;
    EXPECT_NE(log.find("\n25 half-way\n"), std::string::npos) << log;
    EXPECT_GT(last.VectorFrom(start).Length(), 10.0f) << log;
}

// Patrol a walks a round above b's; at his waypoint 1 he looks over at b's way (CheckFor,
// 25 rounds: three look rounds). Patrol b waits at his waypoint 1 until a has reached his
// waypoint 2 (CheckForSynch). Both rounds end with a jump back to waypoint 0.
const VCGeoPoint2D kAWaypoint2(1650, 200);
const VCGeoPoint2D kBWaypoint1(1800, 420);

TEST_F(PatrolScenarioTest, TwoPatrolsKeepStepAndLookOverAtEachOther)
{
    ScenarioLevel level;
    // Far out of both patrols' sight.
    level.Member(150, 1400);
    const uint16_t wayA = level.Way({{1400, 300}, {1650, 300}, {1650, 200}, {1400, 200}},
                                    {{}, Always(Words(kCheckFor, {1, 25})), {},
                                     Always(Words(kJumpToWaypoint, {0}))});
    const uint16_t wayB = level.Way({{1500, 420}, {1800, 420}, {1800, 520}, {1500, 520}},
                                    {{}, Always(Words(kCheckForSynch, {0, 0, 2})), {},
                                     Always(Words(kJumpToWaypoint, {0}))});
    level.Villain(1400, 300, wayA, ScenarioLevel::kRifleman);
    level.Villain(1500, 420, wayB, ScenarioLevel::kGunman);
    MWGame& g = Start(level);
    ASSERT_TRUE(g.levelLoaded);
    {
        const auto villains = Villains(*g.engine);
        ASSERT_EQ(villains.size(), 2u);
        // The waypoint commands name the comrades by their places in the NPC list.
        ASSERT_EQ(villains[0]->npcIndex, 0);
        ASSERT_EQ(villains[1]->npcIndex, 1);
    }

    // Each of b's waits at his waypoint: where he stood, and where a stood when it ended.
    struct Wait {
        uint32_t from = 0, to = 0;
        VCGeoPoint2D b, a;
        int32_t aState = 0;
    };
    std::vector<Wait> waits;
    bool waiting = false;
    const ScenarioRun run = Play(g, {"a", "b"}, 3000, 1500, {}, [&](MWGame& game, bool loaded) {
        if (loaded) return;
        const auto villains = Villains(*game.engine);
        MWElementActorNPCVillain& a = *villains[0];
        MWElementActorNPCVillain& b = *villains[1];
        const bool now = b.state == 2 && b.behaviourCode == 150;
        if (now && !waiting) {
            waits.push_back({});
            waits.back().from = game.engine->tickCounter;
            waits.back().b = b.sprite->GetPosition();
        }
        if (!now && waiting) {
            waits.back().to = game.engine->tickCounter;
            waits.back().a = a.sprite->GetPosition();
            waits.back().aState = a.state;
        }
        waiting = now;
    });

    // The save and the load: the second half played again gives the same log.
    ASSERT_TRUE(run.savedAtHalf);
    ASSERT_TRUE(run.loadedBack);
    EXPECT_EQ(run.tickAfterLoad, 1501u);
    EXPECT_EQ(run.lastTick, 3000u);
    const std::string fromSave = Joined(run.saved, 1500);
    ASSERT_FALSE(fromSave.empty());
    EXPECT_EQ(Joined(run.loaded), fromSave);

    const std::string log = Joined(run.saved);
    // b waited at his waypoint 1 until a, on his round, reached waypoint 2, and went on then.
    ASSERT_FALSE(waits.empty()) << log;
    for (const Wait& wait : waits) {
        ASSERT_NE(wait.to, 0u) << "b still waits from tick " << wait.from << "\n" << log;
        EXPECT_GT(wait.to, wait.from + 50) << log;
        EXPECT_LT(wait.b.VectorFrom(kBWaypoint1).Length(), 4.0f) << wait.from;
        EXPECT_EQ(wait.aState, 2) << wait.to;
        EXPECT_LT(wait.a.VectorFrom(kAWaypoint2).Length(), 4.0f) << wait.to << "\n" << log;
    }
    // a looked over at b's way (4/116) and came back to his own: he walks on to his waypoint 2
    // afterwards.
    const size_t look = log.find(" a 4/116 ");
    ASSERT_NE(look, std::string::npos) << log;
    EXPECT_NE(log.find(" a 2/122 alert 0 at (1650,200) waypoint 3", look), std::string::npos)
        << log;

    CompareWithGolden("TwoPatrols.log", log);
}

} // namespace
