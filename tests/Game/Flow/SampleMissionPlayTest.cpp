// Our sample mission played in process as a player would: mouse motion, clicks and keys pushed
// through the input queue, read by the input translator, turned into orders by the order
// dispatcher, the routes found by the path finder's worker thread. A click selects the posse
// member; a click behind the building walks him round it to the spot, a click beyond the pond
// round its water; a double click runs him there sooner; the townsman walks his rounds in order
// and starts them again; a quick save in mid-walk and a quick load carry on from where the save
// was made. The load shows its progress on the loading screen before the first frame. In a window
// of 1280 x 1024, a click just below the house's door leaves the member standing there, a click on
// the door takes him in, and the door's highlight covers the door as drawn and no ground.
#include "AI/MWArtificialIntelligence.h"
#include "AI/MWStepCommands.h"
#include "Common/GameClock.h"
#include "Common/MWCursorIds.h"
#include "Elements/MWElementActorNPCCivilian.h"
#include "Elements/MWSprite.h"
#include "Flow/Launcher.h"
#include "Flow/MWGame.h"
#include "Platform/FramePresentation.h"
#include "Platform/RenderTarget.h"
#include "Platform/Shell.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWParson.h"
#include "Profile/MWPlayerProfile.h"
#include "Profile/MWPlayerProfileManager.h"
#include "SampleData/SampleData.h"
#include "SampleData/SampleLayout.h"
#include "UI/MWLoadingScreen.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Input/VCInput.h"
#include "VCLIBNG/Picture/VCPictureTarga.h"
#include "World/MWEngine.h"
#include "World/MWSaveGameRows.h"
#include "World/MWSector.h"
#include "support/Flow/FinalStateSupport.h"
#include "support/Flow/MissionRunFixture.h"
#include "support/Flow/SampleMissionFixture.h"
#include "support/GLTestFixture.h"
#include "support/SdlEvents.h"
#include "support/UI/MenuScript.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace missionrun;
using L = SampleLayout;

// Behind the building's left end, seen from the member, clear of the roof's picture: the straight
// line there crosses the building, so the route must go round it.
const VCGeoPoint2D kBehind(1060.0f, 700.0f);
// Beyond the pond, seen from the member: the straight line there crosses the water.
const VCGeoPoint2D kAcrossPond(900.0f, 1240.0f);
// The interface takes a second release this many frames after a click for its double click:
// the order to walk waits longer after the click that selects.
constexpr uint32_t kSelectFrame = 2;
constexpr uint32_t kOrderFrame = kSelectFrame + 20;
// Frames allowed for a walk round the building, and for the townsman's rounds and a bit.
constexpr uint32_t kWalkFrames = 1500;
constexpr uint32_t kRoundsFrames = 4000;

// The window of the report on the house's door: 1280 x 1024, on which the game's frame is shown
// letter-boxed, scaled by 1.25.
constexpr int kReportWindowWidth = 1280;
constexpr int kReportWindowHeight = 1024;
// The frame the draw manager of these tests draws.
constexpr uint32_t kFrameWidth = 1024;
constexpr uint32_t kFrameHeight = 768;
// The door drawn on the house's front wall, and the middle of its picture.
const SampleBox& kDoor = L::kDoor;
const VCGeoPoint2D kOnTheDoor((kDoor.x0 + kDoor.x1) / 2.0f, (kDoor.y0 + kDoor.y1) / 2.0f);

// A clock that stands still while frozen, so that the play time of two saves made in one pass
// agrees; otherwise a millisecond a reading, as the fixture's.
bool gFrozen = false;
uint32_t FreezableNow() { return gFrozen ? gNow : gNow++; }
const GameClock kFreezableClock{FreezableNow, FakeSleep};

void FixedDate(SystemTime& date)
{
    date = SystemTime{};
    date.year = 2026;
    date.month = 12;
    date.day = 15;
}

using finalstate::ReadBytes;

bool InsideFootprint(const VCGeoPoint2D& p)
{
    const SampleBox& f = L::kFootprint;
    return p.x > f.x0 && p.x < f.x1 && p.y > f.y0 && p.y < f.y1;
}

// Inside the painted water's ellipse.
bool InsideWater(const VCGeoPoint2D& p)
{
    const SampleBox& w = L::kPond;
    const float dx = (p.x - (w.x0 + w.x1) / 2.0f) / (w.Width() / 2.0f);
    const float dy = (p.y - (w.y0 + w.y1) / 2.0f) / (w.Height() / 2.0f);
    return dx * dx + dy * dy < 1.0f;
}

// The play-time test's clock: the fixture's, and the second tap of the pause key pushed once the
// pause has begun (input off, both clocks stopped, the pause screen next), after which the clock
// jumps by the pause's three minutes.
MWGame* gPausingGame = nullptr;
VCThreadedInput* gPauseInput = nullptr;
bool gPauseArmed = false;
bool gPauseTaken = false;
bool gPauseJumpPending = false;
constexpr uint32_t kPauseMs = 3 * 60000;

uint32_t PausingNow()
{
    if (gPauseJumpPending) {
        gPauseJumpPending = false;
        gNow += kPauseMs;
    }
    const MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
    if (gPauseArmed && gInputActive == 0 && gPausingGame->clockStart == -1 &&
        profile->playClockRunning) {
        gPauseArmed = false;
        gPauseTaken = gPauseJumpPending = true;
        gPauseInput->PushSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_P));
        gPauseInput->PushSdlEvent(Key(SDL_KEYUP, SDL_SCANCODE_P));
    }
    return gNow++;
}
const GameClock kPausingClock{PausingNow, FakeSleep};

// What one refresh of the loading screen showed: the share of the load done, and how many pixels
// between the texts were those of the empty and of the full picture.
struct LoadingShot {
    float fraction = 0.0f;
    size_t empty = 0;
    size_t full = 0;
    bool beforeFirstFrame = false;
};
std::vector<LoadingShot> gLoadingShots;
bool gFirstFrameSeen = false;

void ReadLoadingScreen(const MWLoadingScreen& screen)
{
    VCDrawManager* draw = screen.drawManager;
    VCViewport shown;
    VCViewport empty;
    VCViewport full;
    if (!draw->LockViewport(kVCScreenSurfaceId, shown, kVCLockRead)) return;
    const bool pictures = draw->LockViewport(screen.emptyPicture, empty, kVCLockRead) &&
                          draw->LockViewport(screen.fullPicture, full, kVCLockRead);
    LoadingShot shot;
    shot.fraction = screen.done / screen.total;
    shot.beforeFirstFrame = !gFirstFrameSeen;
    // The version label lies in the top rows and the hint near the bottom.
    for (size_t i = size_t(screen.width) * 40;
         pictures && i < size_t(screen.width) * (screen.height - 80); ++i) {
        if (empty.pixels[i] == full.pixels[i]) continue;
        shot.empty += shown.pixels[i] == empty.pixels[i];
        shot.full += shown.pixels[i] == full.pixels[i];
    }
    if (pictures) {
        draw->ReleaseViewport(full);
        draw->ReleaseViewport(empty);
    }
    draw->ReleaseViewport(shown);
    gLoadingShots.push_back(shot);
}

// What a member sent with one click did: the pointer's verdict just before the click, whether he
// went into the house, whether he ended standing still, and where he was last.
struct Sent {
    uint16_t cursor = 0;
    bool onTheDoor = false;
    bool wentIn = false;
    bool stood = false;
    VCGeoPoint2D at;
    // Whether he has taken his first step, and for how many frames since he has not moved.
    bool moved = false;
    uint32_t still = 0;
};

class SampleMissionPlayTest : public SampleMissionFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartSampleServices("sampleplay_"));
        SetGameClock(&kFreezableClock);
        gFrozen = false;
        MWSaveGameRows::gDateSource = FixedDate;
        MWArtificialIntelligence::gSeedClock = [] { return 1234u; };
        ScreenCentrePoint = VCGeoPoint2D(512.0f, 384.0f);
    }
    void TearDown() override
    {
        if (savedWindowWidth != 0) {
            SDL_SetWindowSize(GLTestFixture::Window(), savedWindowWidth, savedWindowHeight);
            ResetWindowTarget();
        }
        MWSaveGameRows::gDateSource = LocalDateTime;
        MWArtificialIntelligence::gSeedClock = savedSeedClock;
        MissionRunFixture::TearDown();
    }

    // Shows the frames in the report's window; answers the scale they are shown at. The pointer
    // moves by the mouse's motion in the frame's pixels, so a spot n pixels of that window below
    // a point of the view lies n / scale below it in the level (zoom 1).
    float ShowInReportWindow()
    {
        SDL_GetWindowSize(GLTestFixture::Window(), &savedWindowWidth, &savedWindowHeight);
        SDL_SetWindowSize(GLTestFixture::Window(), kReportWindowWidth, kReportWindowHeight);
        ResetWindowTarget();
        EXPECT_EQ(WindowSize.width, kReportWindowWidth);
        EXPECT_EQ(WindowSize.height, kReportWindowHeight);
        const LetterBox shown =
            ComputeLetterBox(static_cast<uint32_t>(WindowSize.width),
                             static_cast<uint32_t>(WindowSize.height), kFrameWidth, kFrameHeight);
        return static_cast<float>(shown.width) / static_cast<float>(kFrameWidth);
    }
    // The ground under the door's middle, this many pixels of the report's window below the
    // door as drawn (at the scale the window shows the frame).
    static VCGeoPoint2D BelowTheDoor(float windowPixels, float scale, float x = kOnTheDoor.x)
    {
        return VCGeoPoint2D(x, static_cast<float>(kDoor.y1) + windowPixels / scale);
    }
    static bool InTheHouse(const MWElementActorPC& member)
    {
        const MWSector* area = member.sprite->motionArea;
        return area != nullptr && (area->kindBits & MWSector::kKindBuilding) != 0;
    }
    // The pointer's verdict on what lies under it: the door (its polygon) or not.
    static bool PointerOnTheDoor(MWEngine& world)
    {
        const MWSector* picked =
            world.pickedSector >= 0 && world.pickedSector <= 0xFFFF
                ? world.grid.GetSector(static_cast<uint16_t>(world.pickedSector))
                : nullptr;
        return picked != nullptr && (picked->kindBits & MWSector::kKindDoor) != 0;
    }
    // The screen's pixels over a box of the level, the view's position as it stands.
    std::vector<uint16_t> LevelPixels(const MWEngine& world, int x0, int y0, int x1, int y1)
    {
        const VCGeoPoint2D at(world.cameraPosition.x, world.cameraPosition.y);
        return ScreenPixels(*drawManager, VCGeoBoundingBox2D(VCGeoPoint2D(x0 - at.x, y0 - at.y),
                                                             VCGeoPoint2D(x1 - at.x, y1 - at.y)));
    }

    // One frame of sending a member with a click on the spot, `frame` counted from his start:
    // he is selected at the select frame, the pointer rests on the spot the frame before the
    // order's and clicks there, and he is followed; he has stood once still for ten frames after
    // his first step.
    void SendFrame(MWEngine& world, MWElementActorPC& member, uint32_t frame,
                   const VCGeoPoint2D& spot, Sent& sent)
    {
        const VCGeoPoint2D at = member.GetPosition();
        if (frame == kSelectFrame) {
            PointAt(world, OnBody(member));
            Click();
        } else if (frame + 1 == kOrderFrame) {
            PointAt(world, spot);
        } else if (frame == kOrderFrame) {
            sent.cursor = world.cursorId;
            sent.onTheDoor = PointerOnTheDoor(world);
            Click();
        } else if (frame > kOrderFrame) {
            sent.moved = sent.moved || at != sent.at;
            sent.still = sent.moved && at == sent.at ? sent.still + 1 : 0;
        }
        sent.wentIn = sent.wentIn || InTheHouse(member);
        sent.at = at;
        if (sent.still == 10) sent.stood = true;
    }

    // Selects the member, sends him with a click on the spot and follows him until he has stood
    // still for ten frames after his first step, or until the frame limit.
    Sent SendAndFollow(MWGame& g, const VCGeoPoint2D& spot)
    {
        Sent sent;
        gEachFrame = [&](MWGame& game) {
            MWEngine& world = *game.engine;
            MWElementActorPC* member = Member(world);
            if (member == nullptr || game.framesRun > kWalkFrames) {
                QuitRequested = true;
                return;
            }
            SendFrame(world, *member, game.framesRun, spot, sent);
            if (sent.stood) QuitRequested = true;
        };
        QuitRequested = false;
        EXPECT_EQ(g.Run(), MWGame::kQuit);
        return sent;
    }

    int savedWindowWidth = 0;
    int savedWindowHeight = 0;

    MWGame& Make() { return MissionRunFixture::Make(L::kLevelName); }

    uint32_t (*savedSeedClock)() = MWArtificialIntelligence::gSeedClock;

    void Tap(SDL_Scancode key)
    {
        input->PushSdlEvent(Key(SDL_KEYDOWN, key));
        input->PushSdlEvent(Key(SDL_KEYUP, key));
    }

    static MWElementActorPC* Member(MWEngine& world)
    {
        return world.posseList.GetCount() > 0 ? *world.posseList.GetAt(0) : nullptr;
    }
    static MWElementActorNPCCivilian* Townsman(MWEngine& world)
    {
        for (MWElement* element : world.elementList)
            if (auto* civilian = dynamic_cast<MWElementActorNPCCivilian*>(element)) return civilian;
        return nullptr;
    }
    // A point on the member's body, above his ground point, where a click picks him.
    static VCGeoPoint2D OnBody(MWElementActorPC& member)
    {
        const VCGeoPoint2D at = member.GetPosition();
        return VCGeoPoint2D(at.x, at.y - 20.0f);
    }

    // What one walk to the spot behind the building did.
    struct Walk {
        bool selected = false;
        bool ordered = false;
        uint32_t frames = 0; // from the order to the stop there, 0 when he never stopped there
        float arrivalDistance = 0.0f;
        float finalDistance = 0.0f; // from the spot when he stopped there, or when the time ran out
        bool crossedBuilding = false;
        bool crossedWater = false;
        // Whether he ran on any frame, and whether he was still the one selected at the end.
        bool ran = false;
        bool stillSelected = false;
    };

    // A ground click soon after the one that selected him set him walking there.
    static void ExpectAQuickGroundClickWalksHim(const Walk& walk)
    {
        EXPECT_TRUE(walk.selected);
        EXPECT_TRUE(walk.ordered);
        EXPECT_NE(walk.frames, 0u);
        EXPECT_FALSE(walk.ran);
    }

    // How far past his arrival distance a step's rounding may leave him.
    static constexpr float kArrivalRounding = 1.0f;
    // Selects the member, sends him behind the building or to the target (with a double click:
    // running) and follows him until he stands still there. With an order frame of its own, the
    // ground click comes that soon after the click that selects him, the pointer moving there
    // a step each frame in between, as a hand moves it.
    Walk WalkBehind(bool run, VCGeoPoint2D target = kBehind, uint32_t orderFrame = kOrderFrame)
    {
        Walk walk;
        MWGame& g = Make();
        EXPECT_TRUE(g.levelLoaded);
        uint32_t orderedAt = 0;
        VCGeoPoint2D last, bodyClicked;
        uint32_t still = 0;
        gEachFrame = [&](MWGame& game) {
            MWEngine& world = *game.engine;
            MWElementActorPC* member = Member(world);
            if (member == nullptr) {
                QuitRequested = true;
                return;
            }
            const VCGeoPoint2D at = member->GetPosition();
            if (game.framesRun == kSelectFrame) {
                bodyClicked = OnBody(*member);
                PointAt(world, bodyClicked);
                Click();
            } else if (orderFrame != kOrderFrame && game.framesRun > kSelectFrame &&
                       game.framesRun < orderFrame) {
                const float t =
                    float(game.framesRun - kSelectFrame) / float(orderFrame - kSelectFrame);
                PointAt(world, VCGeoPoint2D(bodyClicked.x + (target.x - bodyClicked.x) * t,
                                            bodyClicked.y + (target.y - bodyClicked.y) * t));
            } else if (game.framesRun == orderFrame) {
                walk.selected =
                    world.selection.GetCount() == 1 && *world.selection.GetAt(0) == member;
                PointAt(world, target);
                Click();
                last = at;
            } else if (game.framesRun > orderFrame) {
                // A double click's second half comes a frame or two after the first, once the
                // walk is under way.
                if (run && game.framesRun == orderFrame + 2) Click();
                const int32_t action = member->GetActionCode();
                walk.ran = walk.ran || action == MWActionCode::kRun ||
                           action == MWActionCode::kRun2 || action == MWActionCode::kRun3 ||
                           action == MWActionCode::kRun4;
                walk.stillSelected =
                    world.selection.GetCount() == 1 && *world.selection.GetAt(0) == member;
                if (orderedAt == 0 && at.VectorFrom(last).Length() > 0.0f) {
                    walk.ordered = true;
                    orderedAt = game.framesRun;
                }
                // Every stretch between two frames keeps outside the building and the water.
                for (int step = 0; step <= 8; ++step) {
                    const float t = static_cast<float>(step) / 8.0f;
                    const VCGeoPoint2D p(last.x + (at.x - last.x) * t,
                                         last.y + (at.y - last.y) * t);
                    walk.crossedBuilding = walk.crossedBuilding || InsideFootprint(p);
                    walk.crossedWater = walk.crossedWater || InsideWater(p);
                }
                walk.arrivalDistance =
                    std::max(walk.arrivalDistance, member->sprite->arrivalDistance);
                still = at == last ? still + 1 : 0;
                last = at;
                walk.finalDistance = at.VectorFrom(target).Length();
                // He has arrived once he stands still at the spot: on the way he may wait a
                // while for someone in his path to step aside.
                if (orderedAt != 0 && still == 10 &&
                    walk.finalDistance <= member->sprite->arrivalDistance + kArrivalRounding) {
                    walk.frames = game.framesRun - 10 - orderedAt;
                    QuitRequested = true;
                }
            }
            if (game.framesRun > kWalkFrames) QuitRequested = true;
            // A click soon after the selecting one that set him off did so at once.
            if (orderFrame != kOrderFrame && orderedAt == 0 && game.framesRun > orderFrame + 50)
                QuitRequested = true;
        };
        QuitRequested = false;
        EXPECT_EQ(g.Run(), MWGame::kQuit);
        return walk;
    }
};

TEST_F(SampleMissionPlayTest, AClickSelectsTheMemberAndAClickBehindTheBuildingWalksHimRoundIt)
{
    // The straight line from his spot to the target runs through the building.
    bool straightCrosses = false;
    const VCGeoPoint2D start(L::kMemberX, L::kMemberY);
    for (int step = 0; step <= 100; ++step) {
        const float t = static_cast<float>(step) / 100.0f;
        straightCrosses =
            straightCrosses || InsideFootprint(VCGeoPoint2D(start.x + (kBehind.x - start.x) * t,
                                                            start.y + (kBehind.y - start.y) * t));
    }
    ASSERT_TRUE(straightCrosses);
    const Walk walk = WalkBehind(false);
    EXPECT_TRUE(walk.selected);
    EXPECT_TRUE(walk.ordered);
    EXPECT_NE(walk.frames, 0u);
    EXPECT_FALSE(walk.crossedBuilding);
    // He stops within his arrival distance of the spot (a step's rounding besides).
    EXPECT_LE(walk.finalDistance, walk.arrivalDistance + 1.0f);
}

// The pond's water is no walkable ground: a click beyond it walks him round it to the spot.
TEST_F(SampleMissionPlayTest, AClickBeyondThePondWalksHimRoundTheWater)
{
    bool straightCrosses = false;
    const VCGeoPoint2D start(L::kMemberX, L::kMemberY);
    for (int step = 0; step <= 100; ++step) {
        const float t = static_cast<float>(step) / 100.0f;
        straightCrosses =
            straightCrosses || InsideWater(VCGeoPoint2D(start.x + (kAcrossPond.x - start.x) * t,
                                                        start.y + (kAcrossPond.y - start.y) * t));
    }
    ASSERT_TRUE(straightCrosses);
    const Walk walk = WalkBehind(false, kAcrossPond);
    EXPECT_TRUE(walk.ordered);
    EXPECT_NE(walk.frames, 0u);
    EXPECT_FALSE(walk.crossedWater);
    EXPECT_FALSE(walk.crossedBuilding);
    EXPECT_LE(walk.finalDistance, walk.arrivalDistance + 1.0f);
}

// The level's load shows on the loading screen as it goes, before the mission's first frame:
// part-way through, some of the screen still shows the empty picture and some the full one.
TEST_F(SampleMissionPlayTest, TheLoadingScreenShowsTheLoadGoingBeforeTheFirstFrame)
{
    gLoadingShots.clear();
    gFirstFrameSeen = false;
    MWLoadingScreen::SetRefreshObserver(ReadLoadingScreen);
    MWGame& g = Make();
    MWLoadingScreen::SetRefreshObserver(nullptr);
    ASSERT_TRUE(g.levelLoaded);
    gEachFrame = [](MWGame&) {
        gFirstFrameSeen = true;
        QuitRequested = true;
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    ASSERT_FALSE(gLoadingShots.empty());
    const auto partWay =
        std::find_if(gLoadingShots.begin(), gLoadingShots.end(), [](const LoadingShot& shot) {
            return shot.fraction > 0.05f && shot.fraction < 0.95f && shot.empty > 1000 &&
                   shot.full > 1000;
        });
    EXPECT_NE(partWay, gLoadingShots.end());
    EXPECT_TRUE(std::all_of(gLoadingShots.begin(), gLoadingShots.end(),
                            [](const LoadingShot& shot) { return shot.beforeFirstFrame; }));
    // The last refresh shows the whole load done.
    EXPECT_FLOAT_EQ(gLoadingShots.back().fraction, 1.0f);
    EXPECT_EQ(gLoadingShots.back().empty, 0u);
    EXPECT_TRUE(gFirstFrameSeen);
}

TEST_F(SampleMissionPlayTest, ADoubleClickRunsTheSameRouteSooner)
{
    const Walk walking = WalkBehind(false);
    game.reset();
    const Walk running = WalkBehind(true);
    ASSERT_NE(walking.frames, 0u);
    ASSERT_NE(running.frames, 0u);
    EXPECT_FALSE(running.crossedBuilding);
    EXPECT_LE(running.finalDistance, running.arrivalDistance + 1.0f);
    EXPECT_LT(running.frames * 4, walking.frames * 3)
        << "walking " << walking.frames << " frames, running " << running.frames;
}

// A player's hand: the click on the member, the pointer moved to the ground, the click there
// well within the interface's double-click window (a few frames after the first, at 25 a
// second): he walks there. Each a play of its own.
constexpr VCGeoPoint2D kBesideTheMember(L::kMemberX + 30.0f, L::kMemberY);

TEST_F(SampleMissionPlayTest, AClickBehindTheBuildingATenthAfterTheSelectingClickWalksHim)
{
    ExpectAQuickGroundClickWalksHim(WalkBehind(false, kBehind, kSelectFrame + 3));
}

TEST_F(SampleMissionPlayTest, AClickBehindTheBuildingAThirdOfASecondAfterTheSelectingClickWalksHim)
{
    ExpectAQuickGroundClickWalksHim(WalkBehind(false, kBehind, kSelectFrame + 8));
}

TEST_F(SampleMissionPlayTest, AClickJustBesideHimSoonAfterTheSelectingClickWalksHimThere)
{
    ExpectAQuickGroundClickWalksHim(WalkBehind(false, kBesideTheMember, kSelectFrame + 5));
}

// The second click where the first was: a double click on a member who stands, which leaves him
// standing, selected.
TEST_F(SampleMissionPlayTest, ASecondClickOnTheMemberSoonAfterTheFirstLeavesHimStandingSelected)
{
    const Walk walk =
        WalkBehind(false, VCGeoPoint2D(L::kMemberX, L::kMemberY - 20.0f), kSelectFrame + 5);
    EXPECT_TRUE(walk.selected);
    EXPECT_FALSE(walk.ordered);
    EXPECT_TRUE(walk.stillSelected);
}

TEST_F(SampleMissionPlayTest, TheTownsmanWalksHisRoundsInOrderAndStartsAgain)
{
    MWGame& g = Make();
    ASSERT_TRUE(g.levelLoaded);
    const auto& rounds = L::Rounds();
    std::vector<size_t> visits;
    gEachFrame = [&](MWGame& game) {
        MWElementActorNPCCivilian* townsman = Townsman(*game.engine);
        if (townsman == nullptr) {
            QuitRequested = true;
            return;
        }
        const VCGeoPoint2D at = townsman->GetPosition();
        for (size_t i = 0; i < rounds.size(); ++i) {
            const VCGeoPoint2D p(rounds[i].first, rounds[i].second);
            if (at.VectorFrom(p).Length() <= 6.0f && (visits.empty() || visits.back() != i))
                visits.push_back(i);
        }
        // Round once, then on to the second waypoint of the next round.
        if (visits.size() >= rounds.size() + 2 || game.framesRun > kRoundsFrames)
            QuitRequested = true;
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    ASSERT_EQ(visits.size(), rounds.size() + 2) << "reached " << visits.size() << " waypoints";
    for (size_t i = 0; i < visits.size(); ++i) EXPECT_EQ(visits[i], i % rounds.size()) << i;
}

TEST_F(SampleMissionPlayTest, AQuickSaveInMidWalkLoadsBackAndTheWalkGoesOn)
{
    MWGame& g = Make();
    ASSERT_TRUE(g.levelLoaded);
    const std::string saveFile =
        MWPlayerProfileManager::GetActiveProfile()->GetFilePrefix() + "quicksave";
    constexpr uint32_t kSaveFrame = 60;
    constexpr uint32_t kLoadFrame = 100;
    std::vector<uint8_t> first, second;
    VCGeoPoint2D memberAtSave, townsmanAtSave, memberAtLoad, townsmanAtLoad, memberBeforeLoad;
    constexpr float kNearTheSpot = 16.0f;
    float finalDistance = -1.0f;
    bool stoodThere = false;
    bool walkingAfterLoad = false;
    VCGeoPoint2D last;
    uint32_t still = 0;
    gEachFrame = [&](MWGame& game) {
        MWEngine& world = *game.engine;
        MWElementActorPC* member = Member(world);
        MWElementActorNPCCivilian* townsman = Townsman(world);
        if (member == nullptr || townsman == nullptr) {
            QuitRequested = true;
            return;
        }
        const VCGeoPoint2D at = member->GetPosition();
        const uint32_t frame = game.framesRun;
        if (frame == kSelectFrame) {
            PointAt(world, OnBody(*member));
            Click();
        } else if (frame == kOrderFrame) {
            PointAt(world, kBehind);
            Click();
        } else if (frame == kSaveFrame - 1) {
            // Saved in the next frame's pass, before its tick.
            memberAtSave = at;
            townsmanAtSave = townsman->GetPosition();
            Tap(SDL_SCANCODE_F5);
        } else if (frame == kSaveFrame) {
            first = ReadBytes(saveFile);
        } else if (frame == kLoadFrame - 1) {
            memberBeforeLoad = at;
            // Load, then save again at once, in one pass with the clock held; the frame's pacing
            // lets it go on.
            gFrozen = true;
            gOnSleep = [](uint32_t) { gFrozen = false; };
            Tap(SDL_SCANCODE_F9);
            Tap(SDL_SCANCODE_F5);
        } else if (frame == kLoadFrame) {
            gFrozen = false;
            second = ReadBytes(saveFile);
        }
        if (frame == kLoadFrame) {
            memberAtLoad = at;
            townsmanAtLoad = townsman->GetPosition();
        }
        if (frame > kLoadFrame) {
            walkingAfterLoad = walkingAfterLoad || at != last;
            still = at == last ? still + 1 : 0;
            finalDistance = at.VectorFrom(kBehind).Length();
            // The walk's end: standing still at the spot (on the way he may wait a while for
            // someone in his path to step aside).
            if (still == 10 && finalDistance <= kNearTheSpot) {
                stoodThere = true;
                QuitRequested = true;
            }
        }
        last = at;
        if (frame > kWalkFrames) QuitRequested = true;
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    // Mid-walk: he had left his spot at the save and went on after it.
    EXPECT_GT(memberAtSave.VectorFrom(VCGeoPoint2D(L::kMemberX, L::kMemberY)).Length(), 10.0f);
    EXPECT_GT(memberBeforeLoad.VectorFrom(memberAtSave).Length(), 10.0f);
    // The load puts both back where the save found them (one tick on).
    EXPECT_LT(memberAtLoad.VectorFrom(memberAtSave).Length(), 8.0f);
    EXPECT_LT(townsmanAtLoad.VectorFrom(townsmanAtSave).Length(), 8.0f);
    // The walk goes on to its end.
    EXPECT_TRUE(walkingAfterLoad);
    EXPECT_TRUE(stoodThere);
    EXPECT_GE(finalDistance, 0.0f);
    EXPECT_LE(finalDistance, kNearTheSpot);
    // Saved again straight after the load, with no tick between: the same bytes, thumbnail
    // included (the screen still showed the game that was left, so the loaded picture stands),
    // but for the grid's obstacles-changed flag, which every load sets so that the next tick
    // refreshes the obstacles, and the sequences' three serial counters, which a load leaves
    // above the saved ones by the objects it made.
    ASSERT_EQ(second.size(), first.size());
    std::vector<size_t> differ;
    for (size_t i = 0; i < first.size(); ++i)
        if (first[i] != second[i]) differ.push_back(i);
    ASSERT_GE(differ.size(), 2u);
    EXPECT_EQ(first[differ[0]], 0);
    EXPECT_EQ(second[differ[0]], 1);
    EXPECT_LT(differ.back() - differ[1], 12u) << "bytes " << differ[1] << " to " << differ.back();
}

// The cursor is drawn over everything the frame holds: over the building's masked walls and over
// the member in front of them, its pixels change the screen where it stands, as they do once the
// pointer has left and the same spot shows the world alone.
TEST_F(SampleMissionPlayTest, TheCursorShowsOverTheWallsAndTheMember)
{
    // The cursors, as the launcher loads them.
    ASSERT_TRUE(resources->LoadResourceFile("Data\\Interface\\default.res"));
    MWGame& g = Make();
    ASSERT_TRUE(g.levelLoaded);
    struct Spot {
        const char* what;
        VCGeoPoint2D at;
    };
    const Spot spots[] = {{"wall", VCGeoPoint2D((L::kWalls.x0 + L::kDoor.x0) / 2.0f,
                                                (L::kWalls.y0 + L::kWalls.y1) / 2.0f)},
                          {"member", VCGeoPoint2D(L::kMemberX, L::kMemberY - 20.0f)},
                          {"ground", VCGeoPoint2D(L::kMemberX + 150.0f, L::kMemberY + 60.0f)}};
    constexpr int kBox = 32;
    // The screen's pixels of the box centred on the spot, as the frame left them (the arrows
    // point at the spot, the other cursors are centred on it).
    const auto grab = [&](MWGame& game, const VCGeoPoint2D& at) {
        VCPictureTarga picture;
        std::vector<uint16_t> pixels;
        if (!picture.GrabSurface(*drawManager, kVCScreenSurfaceId)) return pixels;
        const auto* rows = reinterpret_cast<const uint16_t*>(picture.GetPixels());
        const uint32_t pitch = picture.GetPitch() / 2;
        const int x0 = static_cast<int>(at.x - game.engine->cameraPosition.x) - kBox / 2;
        const int y0 = static_cast<int>(at.y - game.engine->cameraPosition.y) - kBox / 2;
        for (int y = y0; y < y0 + kBox; ++y)
            for (int x = x0; x < x0 + kBox; ++x) pixels.push_back(rows[y * pitch + x]);
        return pixels;
    };
    std::vector<uint16_t> with[std::size(spots)], without[std::size(spots)];
    uint16_t cursors[std::size(spots)] = {};
    constexpr uint32_t kFirstSpotFrame = kOrderFrame;
    gEachFrame = [&](MWGame& game) {
        // The member selected first (the pointer then takes the cursors of a walk); two frames a
        // spot: the pointer there, then away on open ground.
        const uint32_t frame = game.framesRun;
        if (frame == kSelectFrame) {
            PointAt(*game.engine, OnBody(*Member(*game.engine)));
            Click();
        }
        if (frame < kFirstSpotFrame) return;
        const size_t spot = (frame - kFirstSpotFrame) / 3;
        if (spot >= std::size(spots)) {
            QuitRequested = true;
            return;
        }
        const VCGeoPoint2D at = spots[spot].at;
        switch ((frame - kFirstSpotFrame) % 3) {
        case 0: PointAt(*game.engine, at); break;
        case 1:
            with[spot] = grab(game, at);
            cursors[spot] = input->GetCursorId();
            PointAt(*game.engine, VCGeoPoint2D(L::kMemberX - 150.0f, L::kMemberY + 60.0f));
            break;
        default: without[spot] = grab(game, at); break;
        }
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    for (size_t i = 0; i < std::size(spots); ++i) {
        SCOPED_TRACE(std::string(spots[i].what) + ", cursor " + std::to_string(cursors[i]));
        ASSERT_EQ(with[i].size(), size_t{kBox * kBox});
        ASSERT_EQ(without[i].size(), size_t{kBox * kBox});
        int differing = 0;
        for (size_t p = 0; p < with[i].size(); ++p) differing += with[i][p] != without[i][p];
        EXPECT_GT(differing, 40);
    }
}

// The profile's play time counts every minute played in the mission: twenty minutes with a pause
// of three (not counted; its key tapped with other input in the same frame), a quick save and a
// quick load that takes the mission's own time back, and the same twenty minutes once the
// profiles are written and read again.
TEST_F(SampleMissionPlayTest, PlayTimeCountsThroughAPauseASaveAndALoad)
{
    MWGame& g = Make();
    ASSERT_TRUE(g.levelLoaded);
    SetLauncherInput(input.get());
    SetGameClock(&kPausingClock);
    gPausingGame = &g;
    gPauseInput = input.get();
    gPauseArmed = gPauseTaken = gPauseJumpPending = false;
    MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
    profile->playTimeMs = profile->playMinutes = 0;
    // The launcher's part: the clock runs while the mission does.
    profile->StartPlayTime();
    gEachFrame = [&](MWGame& game) {
        const uint32_t frame = game.framesRun;
        // Five minutes pass at frames 10, 20, 30 and 40.
        if (frame % 10 == 0 && frame >= 10 && frame <= 40) gNow += 5 * 60000;
        if (frame == 15) Tap(SDL_SCANCODE_F5);
        if (frame == 25) {
            // The tap pauses though other input follows it in the same frame.
            Tap(SDL_SCANCODE_P);
            input->PushSdlEvent(Motion(1, 0));
            gPauseArmed = true;
        }
        if (frame == 35) Tap(SDL_SCANCODE_F9);
        if (frame == 50) QuitRequested = true;
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    profile->StopPlayTime();
    SetLauncherInput(nullptr);
    EXPECT_TRUE(gPauseTaken);
    // The frames' own pacing adds a few seconds.
    EXPECT_EQ(profile->playMinutes, 20u) << profile->playTimeMs << " ms";
    // The mission's own time went back to the quick save's.
    EXPECT_LT(g.playTimeMs, 15u * 60000u);
    const uint32_t played = profile->playTimeMs;
    ASSERT_TRUE(MWPlayerProfileManager::Save());
    ASSERT_TRUE(MWPlayerProfileManager::Load());
    const MWPlayerProfile* read = MWPlayerProfileManager::GetActiveProfile();
    EXPECT_EQ(read->playTimeMs, played);
    EXPECT_EQ(read->playMinutes, 20u);
}

// The report's clicks, 5 and 8 pixels of its window below the door as drawn: the pointer there
// shows the walk and no door, and the member sent there does not go into the house: he stands on
// the ground where he was sent (his box pushed off the wall at most).
TEST_F(SampleMissionPlayTest, AMemberSentJustBelowTheDoorStandsThere)
{
    const float scale = ShowInReportWindow();
    EXPECT_FLOAT_EQ(scale, 1.25f);
    for (const float windowPixels : {5.0f, 8.0f}) {
        SCOPED_TRACE(std::to_string(windowPixels) + " pixels below the door");
        const VCGeoPoint2D spot = BelowTheDoor(windowPixels, scale);
        game.reset();
        MWGame& g = Make();
        ASSERT_TRUE(g.levelLoaded);
        const Sent sent = SendAndFollow(g, spot);
        EXPECT_EQ(sent.cursor, MWCursorIds::kWalk);
        EXPECT_FALSE(sent.onTheDoor);
        EXPECT_FALSE(sent.wentIn);
        EXPECT_TRUE(sent.stood);
        EXPECT_NEAR(sent.at.x, spot.x, 1.0f);
        EXPECT_NEAR(sent.at.y, spot.y, 2.0f);
        EXPECT_GT(sent.at.y, kDoor.y1) << "he stands below the door";
    }
}

// As the README has it: both members on the ground just in front of the door win the mission,
// each sent with a click just below the door (5 and 8 pixels of the report's window, a door's
// width apart), the second once the first stands there. Neither goes into the house.
TEST_F(SampleMissionPlayTest, BothMembersSentJustBelowTheDoorWinTheMission)
{
    const float scale = ShowInReportWindow();
    const VCGeoPoint2D spots[] = {BelowTheDoor(5.0f, scale, kDoor.x0 + 8.0f),
                                  BelowTheDoor(8.0f, scale, kDoor.x1 - 8.0f)};
    MWGame& g = Make();
    ASSERT_TRUE(g.levelLoaded);
    Sent sent[2];
    // The frame at which the first stood still for ten frames after his first step: the
    // second's turn begins there.
    uint32_t secondFrom = 0;
    gEachFrame = [&](MWGame& game) {
        MWEngine& world = *game.engine;
        MWElementActorPC* members[] = {world.brannock, world.parson};
        if (members[0] == nullptr || members[1] == nullptr || game.framesRun > kWalkFrames) {
            QuitRequested = true;
            return;
        }
        SendFrame(world, *members[0], game.framesRun, spots[0], sent[0]);
        if (secondFrom != 0)
            SendFrame(world, *members[1], game.framesRun - secondFrom, spots[1], sent[1]);
        else if (sent[0].stood)
            secondFrom = game.framesRun;
    };
    MenuScript script;
    script.Keys("victory", {SDL_SCANCODE_SPACE});
    QuitRequested = false;
    EXPECT_EQ(g.Run(), MWGame::kWon);
    EXPECT_EQ(script.opened, std::vector<std::string>{"victory"});
    EXPECT_TRUE(sent[0].stood);
    EXPECT_NEAR(sent[0].at.x, spots[0].x, 1.0f);
    EXPECT_NEAR(sent[0].at.y, spots[0].y, 2.0f);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "Brannock" : "Parson");
        EXPECT_EQ(sent[i].cursor, MWCursorIds::kWalk);
        EXPECT_FALSE(sent[i].onTheDoor);
        EXPECT_FALSE(sent[i].wentIn);
        EXPECT_TRUE(
            L::kDoorStep.Contains(static_cast<int>(sent[i].at.x), static_cast<int>(sent[i].at.y)));
    }
}

// A click on the door as drawn, in its middle or on its lowest row, shows the door's pointer and
// takes the member through it into the house, where he stands.
TEST_F(SampleMissionPlayTest, AClickOnTheDoorTakesTheMemberIntoTheHouse)
{
    ShowInReportWindow();
    for (const VCGeoPoint2D& spot : {kOnTheDoor, VCGeoPoint2D(kOnTheDoor.x, kDoor.y1 - 1.0f)}) {
        SCOPED_TRACE("clicked at " + std::to_string(spot.y));
        game.reset();
        MWGame& g = Make();
        ASSERT_TRUE(g.levelLoaded);
        const Sent sent = SendAndFollow(g, spot);
        EXPECT_EQ(sent.cursor, MWCursorIds::kDoor);
        EXPECT_TRUE(sent.onTheDoor);
        EXPECT_TRUE(sent.wentIn);
        EXPECT_TRUE(sent.stood);
        EXPECT_TRUE(InTheHouse(*Member(*g.engine)));
        EXPECT_LT(sent.at.y, kDoor.y1);
    }
}

// The door's highlight is its pick shape filled: with the pointer on the door every pixel of the
// door as drawn is tinted and no pixel of the ground below it; with the pointer just below the
// door nothing is. The townsman is let walk on past the door first.
TEST_F(SampleMissionPlayTest, TheDoorsHighlightCoversTheDoorAsDrawnAndNoGround)
{
    const float scale = ShowInReportWindow();
    MWGame& g = Make();
    ASSERT_TRUE(g.levelLoaded);
    // The door and ten rows of the ground below it.
    constexpr int kGroundRows = 10;
    const int doorPixels = kDoor.Width() * kDoor.Height();
    std::vector<uint16_t> plain, onDoor, belowDoor;
    uint32_t away = 0;
    gEachFrame = [&](MWGame& game) {
        MWEngine& world = *game.engine;
        MWElementActorPC* member = Member(world);
        MWElementActorNPCCivilian* townsman = Townsman(world);
        if (member == nullptr || townsman == nullptr || game.framesRun > kRoundsFrames) {
            QuitRequested = true;
            return;
        }
        if (game.framesRun == kSelectFrame) {
            PointAt(world, OnBody(*member));
            Click();
            return;
        }
        if (away == 0) {
            if (game.framesRun > kOrderFrame &&
                townsman->GetPosition().VectorFrom(kOnTheDoor).Length() > 200.0f)
                away = game.framesRun;
            return;
        }
        const auto grab = [&] {
            return LevelPixels(world, kDoor.x0, kDoor.y0, kDoor.x1, kDoor.y1 + kGroundRows);
        };
        // Each spot: the pointer there, then the next frame's picture.
        switch (game.framesRun - away) {
        case 0: PointAt(world, VCGeoPoint2D(L::kMemberX, L::kMemberY + 80.0f)); break;
        case 1:
            plain = grab();
            PointAt(world, kOnTheDoor);
            break;
        case 2:
            onDoor = grab();
            PointAt(world, BelowTheDoor(5.0f, scale));
            break;
        default: belowDoor = grab(); QuitRequested = true;
        }
    };
    QuitRequested = false;
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    ASSERT_NE(away, 0u) << "the townsman stayed by the door";
    const size_t all = static_cast<size_t>(kDoor.Width()) * (kDoor.Height() + kGroundRows);
    ASSERT_EQ(plain.size(), all);
    ASSERT_EQ(onDoor.size(), all);
    ASSERT_EQ(belowDoor.size(), all);
    int doorTinted = 0, groundTinted = 0, tintedBelow = 0;
    for (size_t i = 0; i < all; ++i) {
        const bool onTheDoorsPicture = static_cast<int>(i) < doorPixels;
        (onTheDoorsPicture ? doorTinted : groundTinted) += onDoor[i] != plain[i];
        tintedBelow += belowDoor[i] != plain[i];
    }
    EXPECT_EQ(doorTinted, doorPixels);
    EXPECT_EQ(groundTinted, 0);
    EXPECT_EQ(tintedBelow, 0);
}

} // namespace
