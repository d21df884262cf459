// Patrols on a level of our level writer, played in the mission's run loop with the real
// sequence manager and path finder: a villain walks his way from the level start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/AI/HostileScenarioSupport.h"

namespace {

using namespace hostilescenario;

class PatrolScenarioTest : public HostileScenarioFixture {};

TEST_F(PatrolScenarioTest, AVillainOfTheLevelWalksHisWayFromTheStart)
{
    ScenarioLevel level;
    // Out of the villain's sight, behind the building.
    level.Member(Layout::kStartX + 460, Layout::kStartY + 200);
    const uint16_t way = level.Way({{1500, 300}, {1700, 300}, {1700, 450}});
    level.Villain(1500, 300, way);
    MWGame& g = Start(level);
    ASSERT_TRUE(g.levelLoaded);
    ASSERT_EQ(Villains(*g.engine).size(), 1u);
    const VCGeoPoint2D start = Villains(*g.engine)[0]->sprite->groundPoint;
    VCGeoPoint2D last;
    const ScenarioRun run = Play(g, {"a"}, 50, 0, {}, [&](MWGame& game, bool) {
        last = Villains(*game.engine)[0]->sprite->groundPoint;
    });
    EXPECT_EQ(run.lastTick, 50u);
    const std::string log = Joined(run.saved);
    EXPECT_NE(log.find(" a 2/"), std::string::npos) << log;
    EXPECT_GT(last.VectorFrom(start).Length(), 10.0f) << log;
}

} // namespace
