// The drawn fences of the camp and of San Vado stop walkers, played with the keys and the mouse:
// a member sent by a click to a point beyond a fence, where no gate lies on the straight way,
// goes round through a gate and never crosses a fence anywhere else; and the path finder's
// routes across a fence line go through its gates, never through the fence.
#include "AI/MWPathFinder.h"
#include "Elements/MWSprite.h"
#include "Flow/MWGame.h"
#include "Posse/MWBrannock.h"
#include "SampleData/InputRecording.h"
#include "SampleData/SampleCampLevel.h"
#include "SampleData/SampleLayout.h"
#include "SampleData/SampleLevel.h"
#include "SampleData/SampleTownLevel.h"
#include "World/MWEngine.h"
#include "support/Flow/FenceSteps.h"
#include "support/Flow/RecordedPlayFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace missionrun;
using Camp = SampleCampLevel;

// The ground a level's fences close: the ridge's in every level, the camp's own in the camp.
std::vector<LevelRectangle> FenceBlocks(bool camp)
{
    std::vector<LevelRectangle> blocks;
    for (const SampleFenceRun& run : SampleLayout::kFences)
        blocks.push_back(SampleLevel::FenceBlock(run));
    if (camp)
        for (const SampleFenceRun& run : Camp::kFences)
            blocks.push_back(SampleLevel::FenceBlock(run));
    return blocks;
}

// The first fence block the step meets (null: none).
const LevelRectangle* MetFence(const std::vector<LevelRectangle>& blocks, const VCGeoPoint2D& a,
                               const VCGeoPoint2D& b)
{
    for (const LevelRectangle& r : blocks)
        if (StepMeetsBox(a, b, r)) return &r;
    return nullptr;
}

struct FenceCase {
    const char* level;
    // Up to the view: a key selects Brannock, and the view may be scrolled.
    const char* opening;
    // Brannock's places in order, each clicked once he stands still at the one before; the
    // straight way to the last crosses a fence where it has no gate.
    std::vector<LevelPoint> places;
    // The fence line the last way must cross through a gate: along y (its y) or along x (its x),
    // and the gate's span along it.
    bool alongX;
    int16_t line;
    int16_t gate0, gate1;
};

const char* const kSelect = "2 key tap 1\n";
const char* const kOverTheCamp = "2 key tap 1\n3 key down Right\n23 key up Right\n";

// The cases: the road's lower fence right of its gate, in the camp and in the town, and the
// camp's west fence between its two gates.
FenceCase AcrossTheLowerRoadFence(const char* level)
{
    return {level,
            kSelect,
            {{900, 1340}},
            true,
            SampleLayout::kLowerRoadFenceY,
            SampleLayout::kLowerGateX0,
            SampleLayout::kLowerGateX1};
}
const FenceCase kCampRoad = AcrossTheLowerRoadFence(Camp::kLevelName);
const FenceCase kCampWest{Camp::kLevelName,
                          kOverTheCamp,
                          {{Camp::kCamp.x0 - 70, 936}, {Camp::kCamp.x0 + 70, 936}},
                          false,
                          Camp::kCamp.x0,
                          Camp::kPrisonerGateY0,
                          SampleLayout::kPond.y0};
const FenceCase kTownRoad = AcrossTheLowerRoadFence(SampleTownLevel::kLevelName);

class SampleFencePlayTest : public RecordedPlayFixture {
protected:
    static constexpr uint32_t kLastFrame = 2500;
    static constexpr uint32_t kStopped = 5;
    static constexpr float kAtPlace = 12.0f;

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(EnterSample("sampleplayfence_")); }

    void ExpectKeptToTheGates(const FenceCase& c)
    {
        const std::vector<LevelRectangle> blocks =
            FenceBlocks(std::string(c.level) == Camp::kLevelName);
        RecordedRun run;
        run.level = c.level;
        run.recording = c.opening;
        run.endPage = "none";
        run.lastFrame = kLastFrame;
        size_t next = 0;
        uint32_t still = 0, arrived = 0;
        VCGeoPoint2D was;
        bool started = false;
        std::string crossed;
        // Where his last way crossed the line (NaN: not yet).
        float crossing = NAN;
        PlayRecorded(run, [&](MWGame& game) {
            MWEngine& world = *game.engine;
            MWBrannock* brannock = world.brannock;
            const uint32_t frame = game.framesRun;
            if (brannock == nullptr || frame < 30 || arrived != 0) return;
            const VCGeoPoint2D b = brannock->sprite->groundPoint;
            if (started) {
                if (const LevelRectangle* r = MetFence(blocks, was, b); r && crossed.empty())
                    crossed = "frame " + std::to_string(frame) + ": from (" +
                              std::to_string(was.x) + ", " + std::to_string(was.y) + ") to (" +
                              std::to_string(b.x) + ", " + std::to_string(b.y) +
                              ") through the fence at (" + std::to_string(r->x0) + ", " +
                              std::to_string(r->y0) + ")";
                const float wasOn = c.alongX ? was.y : was.x, isOn = c.alongX ? b.y : b.x;
                if (next == c.places.size() && (wasOn - c.line) * (isOn - c.line) <= 0 &&
                    wasOn != isOn)
                    crossing = c.alongX ? b.x : b.y;
            }
            still = started && b.x == was.x && b.y == was.y ? still + 1 : 0;
            was = b;
            started = true;
            const auto at = [&](const LevelPoint& p) {
                return std::hypot(b.x - float(p.x), b.y - float(p.y)) < kAtPlace;
            };
            if (next > 0 && still >= kStopped && at(c.places[next - 1])) {
                if (next == c.places.size()) {
                    arrived = frame;
                    QuitRequested = true;
                    return;
                }
            }
            const bool ready = next == 0 || (still >= kStopped && at(c.places[next - 1]));
            if (next < c.places.size() && ready) {
                const LevelPoint& p = c.places[next];
                GiveNow(world, {frame, RecordedInput::Kind::Click, {}, SDL_BUTTON_LEFT, p.x, p.y});
                ++next;
            }
        });
        std::printf("arrived at frame %u, crossed the line at %.1f\n", arrived, crossing);
        EXPECT_TRUE(crossed.empty()) << crossed;
        ASSERT_EQ(next, c.places.size()) << "Brannock never reached his places";
        EXPECT_NE(arrived, 0u) << "Brannock never came round to his last place";
        ASSERT_FALSE(std::isnan(crossing)) << "he never crossed the fence line";
        EXPECT_GT(crossing, float(c.gate0));
        EXPECT_LT(crossing, float(c.gate1));
    }

    // The path finder's route on the loaded level between the points, for the small footprint.
    static std::vector<VCGeoPoint2D> Route(MWEngine& world, const LevelPoint& from,
                                           const LevelPoint& to)
    {
        MWPathFinder& finder = *world.pathFinder;
        if (!finder.FindPath(0, SampleLevel::kGroundArea, 0, VCGeoPoint2D(from.x, from.y),
                             VCGeoPoint2D(to.x, to.y), 0))
            return {};
        return finder.result;
    }

    // Routes across every fence line of the level, each straight way blocked by a fence: each is
    // found, and none of its legs meets a fence.
    void ExpectRoutesThroughTheGates(const char* level, const std::vector<LevelPoint>& ends)
    {
        const std::vector<LevelRectangle> blocks =
            FenceBlocks(std::string(level) == Camp::kLevelName);
        MWGame& game = Make(level);
        ASSERT_TRUE(game.levelLoaded) << level;
        ASSERT_NE(game.engine, nullptr);
        for (size_t i = 0; i + 1 < ends.size(); i += 2) {
            const std::vector<VCGeoPoint2D> route = Route(*game.engine, ends[i], ends[i + 1]);
            SCOPED_TRACE(testing::Message()
                         << "from (" << ends[i].x << ", " << ends[i].y << ") to (" << ends[i + 1].x
                         << ", " << ends[i + 1].y << ")");
            ASSERT_GE(route.size(), 2u) << "no route";
            EXPECT_NE(MetFence(blocks, VCGeoPoint2D(ends[i].x, ends[i].y),
                               VCGeoPoint2D(ends[i + 1].x, ends[i + 1].y)),
                      nullptr)
                << "the straight way meets no fence";
            // More than the straight leg: it goes round.
            EXPECT_GT(route.size(), 2u);
            for (size_t k = 0; k + 1 < route.size(); ++k)
                EXPECT_EQ(MetFence(blocks, route[k], route[k + 1]), nullptr)
                    << "leg " << k << " from (" << route[k].x << ", " << route[k].y << ") to ("
                    << route[k + 1].x << ", " << route[k + 1].y << ") goes through a fence";
        }
    }
};

TEST_F(SampleFencePlayTest, CampRoadFenceSendsAMemberRoundByItsGate)
{
    ExpectKeptToTheGates(kCampRoad);
}

TEST_F(SampleFencePlayTest, CampWestFenceSendsAMemberRoundByAGate)
{
    ExpectKeptToTheGates(kCampWest);
}

TEST_F(SampleFencePlayTest, TownRoadFenceSendsAMemberRoundByItsGate)
{
    ExpectKeptToTheGates(kTownRoad);
}

// Pairs of ends on either side of a fence, straight across it away from its gates: the road's
// two fences, the yard's, and the camp's west and north sides.
TEST_F(SampleFencePlayTest, CampRoutesAcrossAFenceGoThroughItsGates)
{
    ExpectRoutesThroughTheGates(Camp::kLevelName, {{150, 1400},
                                                   {150, 1300},
                                                   {800, 1300},
                                                   {800, 1200},
                                                   {1000, 560},
                                                   {1000, 620},
                                                   {880, 760},
                                                   {1020, 760},
                                                   {880, 936},
                                                   {1020, 936},
                                                   {990, 650},
                                                   {990, 710}});
}

TEST_F(SampleFencePlayTest, TownRoutesAcrossAFenceGoThroughItsGates)
{
    ExpectRoutesThroughTheGates(SampleTownLevel::kLevelName,
                                {{150, 1400}, {150, 1300}, {800, 1300}, {800, 1200}});
}

} // namespace
