// The camp's guard holding Brannock at gunpoint, played as a player meets it: from the camp's
// start, with keys and clicks at screen points only, the routes found by the path finder's own
// thread, each click given once the game shows what it waits for (Brannock standing at his last
// place, the guard's sweeping gaze turned away, his hands drawn up), and his hands read off the
// frame the game drew. One standing still close to the guard is held: his hands go up and he is
// covered from the post with no shot while he keeps still. Walking off, or a noise behind the
// guard (the carrier running up) gets him shot from the post; so does walking off once the guard
// has turned to him, before his hands are up, and then they never go up. The carrier running in by
// the west gate along the store's front comes into the sight of those holding Brannock: seen, not
// heard, he ends the hold as he comes, and is held at gunpoint himself once he stands.
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWSprite.h"
#include "Flow/MWGame.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWOlmedo.h"
#include "SampleData/InputRecording.h"
#include "SampleData/SampleCampLevel.h"
#include "SampleData/SampleCampSprites.h"
#include "World/MWEngine.h"
#include "support/Flow/CampGuardPlayFixture.h"
#include "support/Flow/DrawnFigure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using namespace missionrun;
using Camp = SampleCampLevel;

// What Brannock does, or what happens, once his hands are seen up.
enum class Then {
    // He keeps still.
    Stands,
    // A second later he is sent off west, out of the camp.
    WalksOff,
    // He is sent off west a moment after the guard's figure turned to him, before his hands are
    // up.
    WalksOnceTheGuardTurned,
    // A second later the carrier walks to his place south-east of the camp, then runs up
    // behind the guard.
    RunBehindTheGuard,
    // A second later the carrier walks to the ground outside the west fence, then runs in by the
    // lower west gate along the store's front to just left of the crates.
    RunToTheCrates,
};

struct HoldRow {
    // Brannock's places in order, each clicked once he stands still at the one before; the last
    // once the guard's sweeping gaze is turned to the far east (when `afterTheSweep`).
    std::vector<LevelPoint> places;
    bool afterTheSweep = true;
    Then then = Then::Stands;
    // Whether he is shot, within two seconds of what ends the hold.
    bool shot = false;
};

// Where standing still brings the hold: at the edge of the guard's cone (kToTheConesEdge), or
// against the store's wall left of its door, where the round soldier comes by.
const std::vector<LevelPoint> kToTheWall{kOutsideFence, kBelowWall, {Camp::kGuardPost.x - 85, 968}};
// Along the wall foot, 60 west of the guard: inside the range in which the one who notices him
// shoots at once, whether he stands or walks, so standing still there brings no hold.
const std::vector<LevelPoint> kInShotRange{
    kOutsideFence, kBelowWall, {Camp::kGuardPost.x - 60, 962}};
// Where the carrier waits, far south-east of the guard, and where he then runs to: along the
// store's front east of the guard, behind his back while he faces Brannock.
const LevelPoint kCarrierWait{Camp::kGuardPost.x + 350, 1400};
const LevelPoint kBehindTheGuard{Camp::kGuardPost.x + 120, 960};
// Farther out on the cone's edge than kToTheConesEdge: there the soldier on the round, coming up
// the camp's west side, holds Brannock himself, and the guard goes back to his sweep.
const std::vector<LevelPoint> kFartherOnTheConesEdge{
    kOutsideFence, kBelowWall, {Camp::kGuardPost.x - 110, 1010}};
// The bare ground at the wall's foot just left of the two crates, west of the guard.
const LevelPoint kLeftOfTheCrates{1115, 966};

class SampleCampHoldPlayTest : public CampGuardPlayFixture {
protected:
    static constexpr uint32_t kHoldWatched = 60 * kSecond;
    // His behaviour once a noise reaches him while he guards one.
    static constexpr int32_t kHearingANoise = 192;
    // A player's quickest click after he sees the guard turn to him: a quarter of a second, well
    // before the hold's hands-up step, which comes over a second after the turn.
    static constexpr uint32_t kReaction = 6;

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(EnterSample("sampleplayhold_")); }

    struct HoldPlay {
        uint32_t lastClick = 0;
        // Whether his standing picture, read once he stood at his last place, showed no hands
        // over his hat.
        bool standingSeenDown = false;
        // The first frame the guard's drawn figure turned from the way it faced at the post
        // (his notice), the first frame Brannock's hands were drawn up, the frame of what was done then, the
        // first frame after it they were drawn down again, and the first shot's (0: never).
        uint32_t guardTurned = 0, handsUp = 0, reacted = 0, handsDown = 0, hit = 0;
        // The last frame before any shot his hands were drawn up.
        uint32_t lastUp = 0;
        // The frame the carrier's run began, and whether the guard was drawn facing the
        // carrier's side, away from Brannock, after it.
        uint32_t runFrom = 0, heard = 0;
        bool guardFacedTheRunner = false;
        // The first frame the carrier stood still after his run began, where he stood then, and
        // the first frame after it his hands were drawn up.
        uint32_t runnerStopped = 0, runnerUp = 0;
        VCGeoPoint2D runnerAt;
        // The first frame after the run began the guard was drawn facing the wall's foot west of
        // him, where the carrier runs, rather than Brannock south-west of him.
        uint32_t turnedWest = 0;
        bool guardLeftPost = false;
    };

    HoldPlay Play(const HoldRow& row, uint32_t lastFrame)
    {
        HoldPlay play;
        RecordedRun run = OverTheCamp(lastFrame);
        const SampleHumanLook& look = SampleCampSprites::KnifeThrower();
        const SampleHumanLook& carrierLook = SampleCampSprites::Carrier();
        const bool toTheCrates = row.then == Then::RunToTheCrates;
        size_t next = 0;
        VCGeoPoint2D was, carrierWas;
        uint32_t still = 0, carrierStill = 0, carrierKey = 0, carrierRun = 0;
        float lastGazeX = 0.0f;
        int16_t health = -1;
        uint16_t postFacing = 0xFFFF;
        const auto click = [this](MWEngine& world, uint32_t frame, const LevelPoint& p) {
            GiveNow(world, {frame, RecordedInput::Kind::Click, {}, SDL_BUTTON_LEFT, p.x, p.y});
        };
        PlayRecorded(run, [&](MWGame& game) {
            MWEngine& world = *game.engine;
            const uint32_t frame = game.framesRun;
            MWElementActorNPC* guard = PlacedNPC(world, Camp::kGuardElement);
            MWBrannock* brannock = world.brannock;
            if (guard == nullptr || brannock == nullptr || world.olmedo == nullptr || frame < 30)
                return;
            const VCGeoPoint2D b = brannock->sprite->groundPoint;
            still = b.x == was.x && b.y == was.y ? still + 1 : 0;
            was = b;
            const VCGeoPoint2D o = world.olmedo->sprite->groundPoint;
            carrierStill = o.x == carrierWas.x && o.y == carrierWas.y ? carrierStill + 1 : 0;
            carrierWas = o;
            const float gazeX = guard->vision.gaze.x;
            const bool turningBack = gazeX > kSweptEast && gazeX < lastGazeX;
            lastGazeX = gazeX;
            const uint16_t facing = guard->sprite->direction;
            if (postFacing == 0xFFFF) postFacing = facing;
            const bool up =
                drawManager != nullptr && HandsDrawnUp(*drawManager, world, *brannock, look);

            // His way to his last place.
            const auto at = [&](const LevelPoint& p) {
                return std::hypot(b.x - float(p.x), b.y - float(p.y)) < kAtPlace;
            };
            const bool ready = next == 0 || (still >= kStopped && at(row.places[next - 1]));
            const bool last = next + 1 == row.places.size();
            if (next < row.places.size() && ready && (!last || !row.afterTheSweep || turningBack)) {
                click(world, frame, row.places[next]);
                if (last) play.lastClick = frame;
                ++next;
            }
            if (next == row.places.size() && play.lastClick != 0 && still == kStopped &&
                at(row.places.back()) && play.guardTurned == 0)
                play.standingSeenDown = !up;

            if (play.lastClick != 0 && play.guardTurned == 0 && facing != postFacing)
                play.guardTurned = frame;
            // Sent off west as soon as a player can once the guard's figure turned to him.
            if (play.guardTurned != 0 && play.reacted == 0 &&
                row.then == Then::WalksOnceTheGuardTurned &&
                frame == play.guardTurned + kReaction) {
                play.reacted = frame;
                click(world, frame, kOutsideFence);
            }
            if (play.hit == 0 && up) {
                if (play.handsUp == 0) play.handsUp = frame;
                play.lastUp = frame;
            }
            if (play.reacted != 0 && play.handsUp != 0 && play.handsDown == 0 && !up &&
                frame > play.reacted)
                play.handsDown = frame;

            // A second after his hands are seen up: he walks off, or the carrier is taken.
            if (play.handsUp != 0 && play.reacted == 0 && frame == play.handsUp + kSecond) {
                play.reacted = frame;
                if (row.then == Then::WalksOff) click(world, frame, kOutsideFence);
                if (row.then == Then::RunBehindTheGuard || toTheCrates) {
                    TapKey(SDL_SCANCODE_5);
                    carrierKey = frame;
                }
            }
            // The carrier selected walks to his place; once he stands there, a double click
            // sends him running up behind the guard, or in along the store's front.
            if (carrierKey != 0 && frame == carrierKey + kStopped)
                click(world, frame, toTheCrates ? kOutsideFence : kCarrierWait);
            if (carrierKey != 0 && carrierRun == 0 && frame > carrierKey + 2 * kStopped &&
                carrierStill >= kStopped)
                carrierRun = frame;
            if (carrierRun != 0 && (frame == carrierRun || frame == carrierRun + 2))
                click(world, frame, toTheCrates ? kLeftOfTheCrates : kBehindTheGuard);
            if (carrierRun != 0 && play.runFrom == 0) play.runFrom = frame;
            if (play.runFrom != 0 && play.runnerStopped == 0 && frame > play.runFrom + kStopped &&
                carrierStill >= kStopped) {
                play.runnerStopped = frame;
                play.runnerAt = o;
            }
            if (play.runnerStopped != 0 && play.runnerUp == 0 && drawManager != nullptr &&
                HandsDrawnUp(*drawManager, world, *world.olmedo, carrierLook))
                play.runnerUp = frame;
            // The 16 ways count round from the north through the east: 12 is the west, 14 the
            // north-west; Brannock stands a way short of the west, at 11.
            if (play.runFrom != 0 && play.turnedWest == 0 && facing >= 12 && facing <= 14)
                play.turnedWest = frame;
            if (play.runFrom != 0 && play.heard == 0 && guard->behaviourCode == kHearingANoise)
                play.heard = frame;
            // Facing the east half, the carrier's side, away from Brannock west of him.
            if (carrierRun != 0 && play.hit == 0 && facing >= 2 && facing <= 6)
                play.guardFacedTheRunner = true;

            const VCGeoPoint2D g = guard->sprite->groundPoint;
            // A step aside as the round soldier passes is not coming off the post to look.
            const bool atPost = std::hypot(g.x - float(Camp::kGuardPost.x),
                                           g.y - float(Camp::kGuardPost.y)) < kAtPlace;
            if (play.lastClick != 0 && play.hit == 0 && !atPost) play.guardLeftPost = true;
            if (play.hit == 0 && health >= 0 && brannock->health < health) play.hit = frame;
            health = brannock->health;
        });
        std::printf("last click %u (standing seen %s), guard turned %u, hands up %u, reacted %u, "
                    "last up %u, hands down %u, run %u, heard %u, hit %u, runner stopped %u at "
                    "(%.0f, %.0f), runner's hands up %u, guard turned west %u%s%s\n",
                    play.lastClick, play.standingSeenDown ? "hands down" : "hands up",
                    play.guardTurned, play.handsUp, play.reacted, play.lastUp, play.handsDown,
                    play.runFrom, play.heard, play.hit, play.runnerStopped, play.runnerAt.x,
                    play.runnerAt.y, play.runnerUp, play.turnedWest,
                    play.guardFacedTheRunner ? ", the guard faced the runner" : "",
                    play.guardLeftPost ? ", the guard off his post" : "");
        return play;
    }

    void Expect(const HoldRow& row)
    {
        const uint32_t watched = row.shot ? kLastFrame : kLastFrame + kHoldWatched;
        const HoldPlay play = Play(row, watched);
        ASSERT_NE(play.lastClick, 0u) << "Brannock never reached his places";
        EXPECT_TRUE(play.standingSeenDown) << "his standing picture shows hands over his hat";
        ASSERT_NE(play.guardTurned, 0u) << "the guard never turned to him";
        EXPECT_FALSE(play.guardLeftPost) << "the guard came off his post";
        if (row.then == Then::WalksOnceTheGuardTurned) {
            // His walk under way ends the hold before its hands-up step comes.
            ASSERT_NE(play.hit, 0u) << "never shot";
            EXPECT_EQ(play.handsUp, 0u) << "his hands were drawn up";
            EXPECT_LE(play.hit, play.reacted + 2 * kSecond);
            return;
        }
        ASSERT_NE(play.handsUp, 0u) << "his hands were never drawn up";
        if (!row.shot) {
            EXPECT_EQ(play.hit, 0u) << "shot while held";
            EXPECT_GE(play.lastUp, play.handsUp + kHoldWatched) << "his hands came down";
            return;
        }
        ASSERT_NE(play.hit, 0u) << "never shot";
        ASSERT_NE(play.reacted, 0u);
        // What ended the hold brings the shot soon, his hands drawn down by then.
        EXPECT_NE(play.handsDown, 0u) << "his hands were never drawn down";
        EXPECT_LE(play.handsDown, play.hit);
        if (row.then == Then::WalksOff) {
            EXPECT_LE(play.hit, play.reacted + 2 * kSecond);
        }
        if (row.then == Then::RunBehindTheGuard) {
            // He hears the run behind him but does not turn to a noise at his back: his gaze
            // stays on Brannock, and the shot comes a few seconds after he heard it.
            ASSERT_NE(play.runFrom, 0u) << "the carrier never ran";
            ASSERT_NE(play.heard, 0u) << "the guard never heard the run";
            EXPECT_FALSE(play.guardFacedTheRunner) << "the guard turned to the run behind him";
            EXPECT_GT(play.hit, play.heard);
            EXPECT_LE(play.hit, play.heard + 5 * kSecond);
        }
    }
};

// Each row a play of its own.
TEST_F(SampleCampHoldPlayTest, StandingStillCloseIsHeldHandsUpAndNotShot)
{
    Expect({kToTheConesEdge, true, Then::Stands, false});
}

TEST_F(SampleCampHoldPlayTest, StandingBesideHimAtTheWallIsHeldHandsUpAndNotShot)
{
    Expect({kToTheWall, false, Then::Stands, false});
}

// Standing still nearer to the guard than his shooting range is no hold: once his gaze finds
// him he turns to him and shoots from the post before his hands can go up (only one who lives
// through the shots may be held after them).
TEST_F(SampleCampHoldPlayTest, StandingStillWithinHisShootingRangeIsShotFromThePostHandsDown)
{
    const HoldPlay play = Play({kInShotRange, false, Then::Stands, true}, kLastFrame);
    ASSERT_NE(play.lastClick, 0u) << "Brannock never reached his places";
    ASSERT_NE(play.guardTurned, 0u) << "the guard never turned to him";
    ASSERT_NE(play.hit, 0u) << "never shot";
    EXPECT_LE(play.hit, play.guardTurned + 3 * kSecond);
    EXPECT_EQ(play.handsUp, 0u) << "his hands were drawn up before the shot";
    EXPECT_FALSE(play.guardLeftPost) << "the guard came off his post";
}

TEST_F(SampleCampHoldPlayTest, HeldThenWalkingOffLowersTheHandsAndIsShotFromThePost)
{
    Expect({kToTheConesEdge, true, Then::WalksOff, true});
}

TEST_F(SampleCampHoldPlayTest, HeldThenARunBehindTheGuardIsShotFromThePost)
{
    Expect({kToTheConesEdge, true, Then::RunBehindTheGuard, true});
}

// The carrier running in by the west gate along the store's front comes into the gaze of those
// who hold Brannock long before he is behind the guard: he is seen, not heard. Brannock's hands
// come down while the carrier is still on his way and he is shot from the post soon after, the
// guard's figure still turned to him; the carrier, standing, is held at gunpoint in his turn.
TEST_F(SampleCampHoldPlayTest, HeldThenARunAlongTheStoresFrontIsSeenAndTheHeldOneShot)
{
    const HoldPlay play =
        Play({kToTheConesEdge, true, Then::RunToTheCrates, true}, kLastFrame + kHoldWatched);
    ASSERT_NE(play.lastClick, 0u) << "Brannock never reached his places";
    ASSERT_NE(play.handsUp, 0u) << "his hands were never drawn up";
    ASSERT_NE(play.runFrom, 0u) << "the carrier never ran";
    EXPECT_EQ(play.heard, 0u) << "the guard turned to a noise";
    ASSERT_NE(play.handsDown, 0u) << "his hands were never drawn down";
    EXPECT_GT(play.handsDown, play.runFrom);
    EXPECT_LE(play.handsDown, play.runFrom + 5 * kSecond);
    ASSERT_NE(play.runnerStopped, 0u) << "the carrier never stood still";
    EXPECT_LT(play.handsDown, play.runnerStopped) << "the hold lasted till the carrier stood";
    EXPECT_LT(play.runnerAt.x, float(kLeftOfTheCrates.x) + kAtPlace)
        << "the carrier stood beyond the crates";
    ASSERT_NE(play.hit, 0u) << "never shot";
    EXPECT_LE(play.hit, play.handsDown + 2 * kSecond);
    EXPECT_TRUE(play.turnedWest == 0 || play.turnedWest > play.hit)
        << "the guard turned west to the carrier before the shot";
    EXPECT_FALSE(play.guardLeftPost) << "the guard came off his post";
    EXPECT_NE(play.runnerUp, 0u) << "the carrier's hands were never drawn up";
}

// Held by the soldier on the round alone, the guard back at his sweep, the run along the store's
// front ends the hold in the same way, but which of the two sees the runner first decides what
// follows, as the routes come from the path finder's thread: either no shot, the soldier on the
// round holding the carrier and the guard coming off his post to hold Brannock again, his hands
// drawn up again; or the guard's figure turned west onto the carrier while Brannock is shot.
TEST_F(SampleCampHoldPlayTest, HeldByTheRoundSoldierThenARunAlongTheStoresFrontEndsTheHold)
{
    const HoldPlay play = Play({kFartherOnTheConesEdge, true, Then::RunToTheCrates, false},
                               kLastFrame + kHoldWatched);
    ASSERT_NE(play.lastClick, 0u) << "Brannock never reached his places";
    ASSERT_NE(play.handsUp, 0u) << "his hands were never drawn up";
    ASSERT_NE(play.runFrom, 0u) << "the carrier never ran";
    EXPECT_EQ(play.heard, 0u) << "the guard turned to a noise";
    ASSERT_NE(play.handsDown, 0u) << "his hands were never drawn down";
    EXPECT_GT(play.handsDown, play.runFrom);
    ASSERT_NE(play.runnerStopped, 0u) << "the carrier never stood still";
    EXPECT_LT(play.handsDown, play.runnerStopped) << "the hold lasted till the carrier stood";
    EXPECT_NE(play.runnerUp, 0u) << "the carrier's hands were never drawn up";
    if (play.hit == 0) {
        EXPECT_GT(play.lastUp, play.handsDown + kHoldWatched)
            << "his hands were not drawn up again";
        EXPECT_TRUE(play.guardLeftPost) << "the guard stayed at his post";
    } else {
        EXPECT_LE(play.hit, play.handsDown + 2 * kSecond);
        ASSERT_NE(play.turnedWest, 0u) << "the guard never turned west to the carrier";
        EXPECT_LE(play.turnedWest, play.hit + 2 * kSecond);
    }
}

TEST_F(SampleCampHoldPlayTest, WalkingOffOnceTheGuardTurnedIsShotFromThePostHandsDown)
{
    Expect({kToTheConesEdge, true, Then::WalksOnceTheGuardTurned, true});
}

} // namespace
