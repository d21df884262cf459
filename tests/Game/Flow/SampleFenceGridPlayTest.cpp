// Every fence of the three sample missions stops walkers and never strands one. At Quarry Ridge
// Brannock, sent by clicks as a player sends him, walks a tour of places on both sides of each
// fence run, each place straight across the fence from the one before or past it, near the
// fence and further off: every walk must end where it was clicked, and no step of his goes
// through a fence. Played at the first zoom (the view scrolled with the arrow keys to each
// place) and zoomed out (the whole ground in view), the routes found by the path finder's own
// thread. In the camp and in San Vado short tours, each from the mission's start, walk the
// fences the soldiers do not watch the same way. The tours of all three missions, each pair both
// ways, are routed by the path finder on the mission's loaded ground for both footprints.
#include "AI/MWPathFinder.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWSprite.h"
#include "Flow/MWGame.h"
#include "Posse/MWBrannock.h"
#include "SampleData/SampleCampLevel.h"
#include "SampleData/SampleLayout.h"
#include "SampleData/SampleLevel.h"
#include "SampleData/SampleTownLevel.h"
#include "World/MWEngine.h"
#include "support/Flow/FenceSteps.h"
#include "support/Flow/RecordedPlayFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace missionrun;
using Camp = SampleCampLevel;
using L = SampleLayout;

bool IsCamp(const char* level) { return std::string(level) == Camp::kLevelName; }

std::vector<SampleFenceRun> FenceRuns(const char* level)
{
    std::vector<SampleFenceRun> runs(L::kFences.begin(), L::kFences.end());
    if (IsCamp(level)) runs.insert(runs.end(), Camp::kFences.begin(), Camp::kFences.end());
    return runs;
}

// The ground the level closes to walking: the building, the pond and the fences.
std::vector<LevelRectangle> Blocks(const char* level)
{
    std::vector<LevelRectangle> blocks = SampleLevel::Blocks();
    if (IsCamp(level))
        for (const SampleFenceRun& run : Camp::kFences)
            blocks.push_back(SampleLevel::FenceBlock(run));
    return blocks;
}

// Open ground where a member stands with room to spare: well inside the level and clear of
// every block by more than the largest footprint.
bool IsOpenGround(const std::vector<LevelRectangle>& blocks, int x, int y)
{
    constexpr int kRoomX = 24, kRoomY = 20, kEdge = 48;
    if (x < kEdge || y < kEdge || x > L::kWidth - kEdge || y > L::kHeight - kEdge) return false;
    for (const LevelRectangle& r : blocks)
        if (x + kRoomX >= r.x0 && x - kRoomX <= r.x1 && y + kRoomY >= r.y0 && y - kRoomY <= r.y1)
            return false;
    return true;
}

// The tour: for each fence run, places along it (a fifth, half and four fifths of the way on a
// long run, its middle on a short one), each first on one side and then straight across on the
// other, by turns near the fence and further off. The walk from one place across to the next
// along the run crosses the fence too. `first` and `count` pick the runs (in FenceRuns' order)
// a shorter tour keeps to.
std::vector<LevelPoint> Tour(const char* level, size_t first = 0, size_t count = SIZE_MAX)
{
    const std::vector<LevelRectangle> blocks = Blocks(level);
    const std::vector<SampleFenceRun> runs = FenceRuns(level);
    std::vector<LevelPoint> tour;
    int turn = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        const SampleFenceRun& run = runs[i];
        if (i < first || i - first >= count) {
            turn += run.x1 - run.x0 + run.y1 - run.y0 >= 300 ? 3 : 1;
            continue;
        }
        const bool alongX = run.y0 == run.y1;
        const int from = alongX ? run.x0 : run.y0, to = alongX ? run.x1 : run.y1;
        const int length = to - from;
        std::vector<float> shares = {0.5f};
        if (length >= 300) shares = {0.2f, 0.5f, 0.8f};
        for (float share : shares) {
            const int along = from + int(std::lround(length * share));
            const int off = turn++ % 2 == 0 ? 40 : 110;
            const int line = alongX ? run.y0 : run.x0;
            for (int side : {-1, 1}) {
                // Measured from the fence block's side, so that both sides keep the same room.
                const int across = line + side * off + (alongX && side < 0 ? -4 : 0);
                const LevelPoint p = alongX ? LevelPoint{int16_t(along), int16_t(across)}
                                            : LevelPoint{int16_t(across), int16_t(along)};
                if (IsOpenGround(blocks, p.x, p.y)) tour.push_back(p);
            }
        }
    }
    return tour;
}

class SampleFenceGridPlayTest : public RecordedPlayFixture {
protected:
    // Frames a walk may take before it counts as lost; frames he may stand before his goal.
    static constexpr uint32_t kWalkFrames = 3000;
    static constexpr uint32_t kStoodFrames = 250;
    static constexpr uint32_t kStopped = 5;
    static constexpr float kAtPlace = 14.0f;
    // The part of the screen a place is clicked in at the first zoom: clear of the edges, where
    // the pointer scrolls the view, and of the portraits at the bottom.
    static constexpr float kLeft = 160, kRight = 860, kTop = 140, kBottom = 540;

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(EnterSample("samplefencegrid_")); }

    void Press(uint32_t type, SDL_Scancode key) { input->PushSdlEvent(::Key(type, key)); }

    // Whether a route starts at `from`, ends at `to` and none of its legs meets a block;
    // otherwise what is wrong with it.
    static std::string RouteFault(const std::vector<VCGeoPoint2D>& route, const LevelPoint& to,
                                  const std::vector<LevelRectangle>& blocks)
    {
        if (route.size() < 2) return "no route";
        if (std::fabs(route.back().x - to.x) > 1.0f || std::fabs(route.back().y - to.y) > 1.0f)
            return "the route ends at (" + std::to_string(int(route.back().x)) + ", " +
                   std::to_string(int(route.back().y)) + ")";
        for (size_t k = 0; k + 1 < route.size(); ++k)
            for (const LevelRectangle& r : blocks)
                if (StepMeetsBox(route[k], route[k + 1], r))
                    return "leg " + std::to_string(k) + " from (" +
                           std::to_string(int(route[k].x)) + ", " +
                           std::to_string(int(route[k].y)) + ") to (" +
                           std::to_string(int(route[k + 1].x)) + ", " +
                           std::to_string(int(route[k + 1].y)) + ") meets the block at (" +
                           std::to_string(r.x0) + ", " + std::to_string(r.y0) + ")";
        return {};
    }

    // The tour of the runs `first` to `first + count`, its first `places` places, walked by
    // clicks; it must hold at least `fewest`.
    void ExpectEveryWalkArrives(const char* level, bool zoomedOut, size_t first = 0,
                                size_t count = SIZE_MAX, size_t fewest = 20,
                                size_t places = SIZE_MAX)
    {
        std::vector<LevelPoint> tour = Tour(level, first, count);
        tour.resize(std::min(tour.size(), places));
        const std::vector<LevelRectangle> blocks = Blocks(level);
        ASSERT_GE(tour.size(), fewest);
        enum class Phase {
            Starting,
            Zooming,
            Scrolling,
            Pointing,
            Walking,
            Done
        };
        Phase phase = Phase::Starting;
        size_t next = 0;
        uint32_t clickedAt = 0, still = 0, steady = 0, zoomAskedAt = 0;
        bool marked = false, started = false;
        bool held[4] = {};
        const SDL_Scancode arrows[4] = {SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_UP,
                                        SDL_SCANCODE_DOWN};
        VCGeoPoint2D was, camera;
        // Where he stood when he was sent.
        LevelPoint from;
        // His step when he was clicked on, and the route the click gave him: where he stood
        // when it came, then its orders' points.
        const MWSequenceElement* stepAtClick = nullptr;
        std::vector<VCGeoPoint2D> given;
        std::vector<std::string> faults;
        size_t arrived = 0, untaken = 0, marksAtClick = 0, routesSeen = 0;
        RecordedRun run;
        run.level = level;
        run.recording = "2 key tap 1\n";
        run.endPage = "none";
        run.lastFrame = 200000;
        run.synchronousRoutes = false;
        const auto where = [](const LevelPoint& p) {
            return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
        };
        const auto release = [&] {
            for (int k = 0; k < 4; ++k)
                if (held[k]) {
                    Press(SDL_KEYUP, arrows[k]);
                    held[k] = false;
                }
        };
        const auto goOn = [&] {
            ++next;
            still = steady = 0;
            marked = false;
            phase = next == tour.size() ? Phase::Done
                    : zoomedOut         ? Phase::Pointing
                                        : Phase::Scrolling;
            if (phase == Phase::Done) QuitRequested = true;
        };
        PlayRecorded(run, [&](MWGame& game) {
            MWEngine& world = *game.engine;
            MWBrannock* brannock = world.brannock;
            const uint32_t frame = game.framesRun;
            if (brannock == nullptr) return;
            const VCGeoPoint2D b = brannock->sprite->groundPoint;
            if (brannock->health <= 0 && phase != Phase::Done) {
                faults.push_back("frame " + std::to_string(frame) + ": shot at (" +
                                 std::to_string(int(b.x)) + ", " + std::to_string(int(b.y)) +
                                 ") on the way to " + where(tour[next]));
                phase = Phase::Done;
                QuitRequested = true;
                return;
            }
            if (started)
                for (const LevelRectangle& r : blocks)
                    if (StepMeetsBox(was, b, r) && faults.size() < 40)
                        faults.push_back("frame " + std::to_string(frame) +
                                         ": a step through the block at (" + std::to_string(r.x0) +
                                         ", " + std::to_string(r.y0) + ")");
            still = started && b.x == was.x && b.y == was.y ? still + 1 : 0;
            was = b;
            started = true;
            steady = world.cameraPosition == camera ? steady + 1 : 0;
            camera = world.cameraPosition;
            const LevelPoint goal = next < tour.size() ? tour[next] : LevelPoint{};
            const VCGeoPoint2D onScreen((goal.x - camera.x) * world.zoom,
                                        (goal.y - camera.y) * world.zoom);
            switch (phase) {
            case Phase::Starting:
                if (frame < 30) return;
                if (!zoomedOut) {
                    phase = Phase::Scrolling;
                    return;
                }
                TapKey(SDL_SCANCODE_KP_MINUS);
                zoomAskedAt = frame;
                phase = Phase::Zooming;
                return;
            case Phase::Zooming:
                if (world.zoom == 0.5f && world.transitionRunning == 0 && steady >= 3)
                    phase = Phase::Pointing;
                else if (frame > zoomAskedAt + 600)
                    FAIL() << "the view never zoomed out";
                return;
            case Phase::Scrolling: {
                // The arrow keys held until the place lies well inside the view, then the view
                // let come to rest.
                const bool want[4] = {onScreen.x<kLeft, onScreen.x> kRight,
                                      onScreen.y<kTop, onScreen.y> kBottom};
                for (int k = 0; k < 4; ++k)
                    if (want[k] != held[k]) {
                        Press(want[k] ? SDL_KEYDOWN : SDL_KEYUP, arrows[k]);
                        held[k] = want[k];
                    }
                // A view that stands still with a key held is at the ground's edge.
                const bool wanted = want[0] || want[1] || want[2] || want[3];
                if ((!wanted && steady >= 3) || (wanted && steady >= 10)) {
                    release();
                    phase = Phase::Pointing;
                }
                return;
            }
            case Phase::Pointing: {
                // The pointer moved onto the place; the click once the game shows it there.
                const VCGeoPoint2D pointer = world.lastWorldPoint;
                if (std::fabs(pointer.x - goal.x) <= 1.0f &&
                    std::fabs(pointer.y - goal.y) <= 1.0f && steady >= 2) {
                    input->PushSdlEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
                    input->PushSdlEvent(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
                    clickedAt = frame;
                    marksAtClick = world.groundMarks.marks.size();
                    from = LevelPoint{int16_t(std::lround(b.x)), int16_t(std::lround(b.y))};
                    stepAtClick = brannock->currentStep;
                    given.clear();
                    still = 0;
                    phase = Phase::Walking;
                    return;
                }
                const VCGeoPoint2D now = input->GetCursorPoint();
                input->PushSdlEvent(Motion(int32_t(std::lround(onScreen.x - now.x)),
                                           int32_t(std::lround(onScreen.y - now.y))));
                return;
            }
            case Phase::Walking: {
                const uint32_t since = frame - clickedAt;
                if (world.groundMarks.marks.size() > marksAtClick) marked = true;
                const MWSequenceElement* step = brannock->currentStep;
                if (given.empty() && step != nullptr && step != stepAtClick &&
                    step->command == MWStepCommand::kFollowPath && !step->orders.empty()) {
                    given = {b};
                    for (const auto& order : step->orders) given.push_back(order->point);
                    ++routesSeen;
                }
                marksAtClick = std::min(marksAtClick, world.groundMarks.marks.size());
                if (!marked && since > 20) {
                    // The click fell where the ground is not clicked (the portraits).
                    std::printf("frame %u: the click on %s not taken\n", frame,
                                where(goal).c_str());
                    ++untaken;
                    goOn();
                    return;
                }
                const bool there = std::hypot(b.x - goal.x, b.y - goal.y) < kAtPlace;
                if (there && still >= kStopped) {
                    std::printf("frame %u: at %s after %u frames\n", frame, where(goal).c_str(),
                                since);
                    // The route the click gave him, as the path finder's thread found it.
                    const std::string routeFault = RouteFault(given, goal, blocks);
                    if (!routeFault.empty())
                        faults.push_back("sent from " + where(from) + " to " + where(goal) + ": " +
                                         routeFault);
                    ++arrived;
                    goOn();
                } else if (!there && (still >= kStoodFrames || since > kWalkFrames)) {
                    const std::string routeFault = RouteFault(given, goal, blocks);
                    faults.push_back(
                        std::string(still >= kStoodFrames ? "stood" : "still walking") + " at (" +
                        std::to_string(int(b.x)) + ", " + std::to_string(int(b.y)) +
                        "), sent from " + where(from) + " to " + where(goal) +
                        (routeFault.empty() ? "" : ", " + routeFault));
                    std::printf("frame %u: %s\n", frame, faults.back().c_str());
                    goOn();
                }
                return;
            }
            case Phase::Done: return;
            }
        });
        std::printf("%s, zoom %s: %zu places, %zu reached, %zu clicks not taken, %zu routes seen\n",
                    level, zoomedOut ? "0.5" : "1", tour.size(), arrived, untaken, routesSeen);
        for (const std::string& fault : faults) ADD_FAILURE() << fault;
        EXPECT_EQ(next, tour.size()) << "the tour stopped at place " << next;
        // A few places may lie under the portraits when the whole ground is in view; none at
        // the first zoom, where the view scrolls to each.
        EXPECT_LE(untaken, zoomedOut ? tour.size() / 4 : 0u);
        EXPECT_EQ(arrived + untaken, tour.size());
    }
    // The path finder's route on the loaded level for the footprint class (empty: none).
    static std::vector<VCGeoPoint2D> Route(MWEngine& world, const LevelPoint& from,
                                           const LevelPoint& to, uint16_t footprint)
    {
        MWPathFinder& finder = *world.pathFinder;
        if (!finder.FindPath(0, SampleLevel::kGroundArea, footprint, VCGeoPoint2D(from.x, from.y),
                             VCGeoPoint2D(to.x, to.y), 0))
            return {};
        return finder.result;
    }

    // Every pair of the tour, each way, asked of the loaded level's path finder for both
    // footprints (standing and low): each has a route from its start to its goal, and no leg
    // of it meets a fence.
    void ExpectEveryPairRouted(const char* level)
    {
        const std::vector<LevelPoint> tour = Tour(level);
        const std::vector<LevelRectangle> blocks = Blocks(level);
        ASSERT_GE(tour.size(), 20u);
        MWGame& game = Make(level);
        ASSERT_TRUE(game.levelLoaded) << level;
        ASSERT_NE(game.engine, nullptr);
        size_t routed = 0;
        for (size_t i = 0; i + 1 < tour.size(); ++i)
            for (const auto& [from, to] :
                 {std::pair(tour[i], tour[i + 1]), std::pair(tour[i + 1], tour[i])})
                for (uint16_t footprint : {0, 1}) {
                    SCOPED_TRACE(testing::Message()
                                 << "from (" << from.x << ", " << from.y << ") to (" << to.x << ", "
                                 << to.y << "), footprint " << footprint);
                    const std::vector<VCGeoPoint2D> route =
                        Route(*game.engine, from, to, footprint);
                    if (route.size() < 2) {
                        ADD_FAILURE() << "no route";
                        continue;
                    }
                    ++routed;
                    EXPECT_EQ(route.front(), VCGeoPoint2D(from.x, from.y));
                    const std::string fault = RouteFault(route, to, blocks);
                    EXPECT_TRUE(fault.empty()) << fault;
                }
        std::printf("%s: %zu routes of %zu\n", level, routed, 4 * (tour.size() - 1));
    }
};

TEST_F(SampleFenceGridPlayTest, RidgeAtTheFirstZoom)
{
    ExpectEveryWalkArrives(L::kLevelName, false);
}

TEST_F(SampleFenceGridPlayTest, RidgeZoomedOut) { ExpectEveryWalkArrives(L::kLevelName, true); }

// In the camp and in San Vado soldiers and townsfolk watch the road and the camp, and a member
// walked round them all would be shot or held before the tour's end: there the tour's pairs go
// to the path finder the orders ask.
TEST_F(SampleFenceGridPlayTest, CampRoutesEveryPairOfTheTour)
{
    ExpectEveryPairRouted(Camp::kLevelName);
}

TEST_F(SampleFenceGridPlayTest, TownRoutesEveryPairOfTheTour)
{
    ExpectEveryPairRouted(SampleTownLevel::kLevelName);
}

// Short tours from the mission's start, each over the fences of one stretch, on the ground the
// soldiers do not watch: the road's fences (above the road only those west of the camp and the
// square, the rest lying inside them), the yard's, and the camp's west side outside its fence and
// the first places along its top and east side, before a soldier's round comes there.
TEST_F(SampleFenceGridPlayTest, CampLowerRoadAtTheFirstZoom)
{
    ExpectEveryWalkArrives(Camp::kLevelName, false, 3, 3, 6);
}

TEST_F(SampleFenceGridPlayTest, CampLowerRoadZoomedOut)
{
    ExpectEveryWalkArrives(Camp::kLevelName, true, 3, 3, 6);
}

TEST_F(SampleFenceGridPlayTest, CampUpperRoadAtTheFirstZoom)
{
    ExpectEveryWalkArrives(Camp::kLevelName, false, 0, 3, 7, 7);
}

TEST_F(SampleFenceGridPlayTest, CampUpperRoadZoomedOut)
{
    ExpectEveryWalkArrives(Camp::kLevelName, true, 0, 3, 7, 7);
}

TEST_F(SampleFenceGridPlayTest, CampYardAtTheFirstZoom)
{
    ExpectEveryWalkArrives(Camp::kLevelName, false, 6, 1, 5);
}

TEST_F(SampleFenceGridPlayTest, CampYardZoomedOut)
{
    ExpectEveryWalkArrives(Camp::kLevelName, true, 6, 1, 5);
}

TEST_F(SampleFenceGridPlayTest, CampWestSideAtTheFirstZoom)
{
    ExpectEveryWalkArrives(Camp::kLevelName, false, 11, 3, 5);
}

TEST_F(SampleFenceGridPlayTest, CampWestSideZoomedOut)
{
    ExpectEveryWalkArrives(Camp::kLevelName, true, 11, 3, 5);
}

TEST_F(SampleFenceGridPlayTest, CampTopAndEastSideAtTheFirstZoom)
{
    ExpectEveryWalkArrives(Camp::kLevelName, false, 7, 2, 5, 5);
}

TEST_F(SampleFenceGridPlayTest, TownLowerRoadAtTheFirstZoom)
{
    ExpectEveryWalkArrives(SampleTownLevel::kLevelName, false, 3, 3, 6);
}

TEST_F(SampleFenceGridPlayTest, TownLowerRoadZoomedOut)
{
    ExpectEveryWalkArrives(SampleTownLevel::kLevelName, true, 3, 3, 6);
}

TEST_F(SampleFenceGridPlayTest, TownUpperRoadAtTheFirstZoom)
{
    ExpectEveryWalkArrives(SampleTownLevel::kLevelName, false, 0, 3, 8, 8);
}

TEST_F(SampleFenceGridPlayTest, TownUpperRoadZoomedOut)
{
    ExpectEveryWalkArrives(SampleTownLevel::kLevelName, true, 0, 3, 8, 8);
}

TEST_F(SampleFenceGridPlayTest, TownYardAtTheFirstZoom)
{
    ExpectEveryWalkArrives(SampleTownLevel::kLevelName, false, 6, 1, 6);
}

TEST_F(SampleFenceGridPlayTest, TownYardZoomedOut)
{
    ExpectEveryWalkArrives(SampleTownLevel::kLevelName, true, 6, 1, 6);
}

TEST_F(SampleFenceGridPlayTest, RidgeRoutesEveryPairOfTheTour)
{
    ExpectEveryPairRouted(L::kLevelName);
}

} // namespace
