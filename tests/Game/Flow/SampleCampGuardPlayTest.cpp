// The camp's guard at his post, played with the keys and the mouse on the real camp, the routes
// found by the path finder's own thread as in the game: Brannock is sent into the ground south of
// the guard, each click given once the game shows what it waits for (Brannock standing at his
// last place, the guard's sweeping gaze turned to the far side, or the soldier on the round gone
// to the far corner of the camp). However he comes into the guard's cone, walking or standing
// still at its edge, he is noticed as soon as the sweep takes him in. Walking in and noticed
// close to the guard, or in the near half of the cone, he is shot from the post at once; noticed
// farther off, the guard first leaves his post to come and look, and shoots once he is near;
// standing still when noticed close, he is held at gunpoint (hands up) instead. Held, he is
// covered from the post with no shot while he keeps still; walking off, walking when the hold
// comes, or a noise behind the guard (the carrier running up) gets him shot from the post.
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWSprite.h"
#include "Flow/MWGame.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWOlmedo.h"
#include "SampleData/InputRecording.h"
#include "SampleData/SampleCampLevel.h"
#include "World/MWEngine.h"
#include "support/Flow/RecordedPlayFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace missionrun;
using Camp = SampleCampLevel;

// When the last click is given: at once, once the guard's gaze is swept to the far east (the
// last place then lies west of south, where the sweep comes back to later), or once the soldier on
// the first round has turned down the camp's east side, far from the guard (who then meets
// Brannock alone).
enum class LastClick {
    AtOnce,
    GazeSweptEast,
    RoundSoldierAway,
};

struct GuardCase {
    // Brannock's places in order, each clicked once he stands still at the one before.
    std::vector<LevelPoint> places;
    LastClick lastClickWhen = LastClick::AtOnce;
    // How far from the guard he is noticed.
    float noticedFrom = 0.0f, noticedTo = 0.0f;
    // Whether he stands still when the guard notices him.
    bool noticedStanding = false;
    // The alert the guard's first notice brings: 1, he comes to look; 2, he shoots.
    int32_t firstAlert = 0;
    // Held at gunpoint (his hands up) rather than shot at once.
    bool heldAtGunpoint = false;
    bool leavesPost = false;
};

class SampleCampGuardPlayTest : public RecordedPlayFixture {
protected:
    static constexpr uint32_t kSecond = 25;
    static constexpr uint32_t kLastFrame = 3000;
    // Still for this many frames: he has stopped.
    static constexpr uint32_t kStopped = 5;
    // The gaze's eastward part near the end of its sweep.
    static constexpr float kSweptEast = 0.6f;
    // How near his place a stopped member is taken to stand there.
    static constexpr float kAtPlace = 12.0f;
    // The guard's state while he holds his enemies at gunpoint.
    static constexpr int32_t kHoldingAtGunpoint = 5;
    // The first round's soldier near the east corner of his round, far from the guard.
    static constexpr float kRoundsEastCorner = 1515.0f;

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(EnterSample("sampleplayguard_")); }

    struct GuardPlay {
        uint32_t lastClick = 0, noticed = 0, hit = 0;
        int32_t firstAlert = 0;
        float noticedAt = 0.0f;
        // The first frame the guard held him at gunpoint before any shot hit him (0: never).
        uint32_t heldUp = 0;
        bool standingWhenNoticed = false;
        bool leftPostBeforeHit = false;
    };

    // The camp up to a frame, left at the defeat page: Brannock selected and the view scrolled
    // over the camp.
    static RecordedRun OverTheCamp(uint32_t lastFrame)
    {
        RecordedRun run;
        run.level = Camp::kLevelName;
        run.recording = "2 key tap 1\n3 key down Right\n23 key up Right\n";
        run.endPage = "defeat";
        run.leaveKey = SDL_SCANCODE_ESCAPE;
        run.lastFrame = lastFrame;
        return run;
    }

    GuardPlay Play(const GuardCase& c)
    {
        GuardPlay play;
        RecordedRun run = OverTheCamp(kLastFrame);
        size_t next = 0;
        VCGeoPoint2D was;
        uint32_t still = 0;
        float lastGazeX = 0.0f;
        int16_t health = -1;
        // Routes found by the path finder's own thread, as the game finds them.
        run.synchronousPaths = false;
        PlayRecorded(run, [&](MWGame& game) {
            MWEngine& world = *game.engine;
            const uint32_t frame = game.framesRun;
            MWElementActorNPC* guard = PlacedNPC(world, Camp::kGuardElement);
            MWElementActorNPC* round = PlacedNPC(world, Camp::kFirstRoundsSoldier);
            MWBrannock* brannock = world.brannock;
            if (guard == nullptr || round == nullptr || brannock == nullptr || frame < 30) return;
            const VCGeoPoint2D b = brannock->sprite->groundPoint;
            still = b.x == was.x && b.y == was.y ? still + 1 : 0;
            was = b;
            const float gazeX = guard->vision.gaze.x;
            const bool turningBack = gazeX > kSweptEast && gazeX < lastGazeX;
            lastGazeX = gazeX;
            const auto at = [&](const LevelPoint& p) {
                return std::hypot(b.x - float(p.x), b.y - float(p.y)) < kAtPlace;
            };
            const VCGeoPoint2D r = round->sprite->groundPoint;
            const bool roundAway = r.x >= kRoundsEastCorner;
            const bool when = c.lastClickWhen == LastClick::AtOnce ||
                              (c.lastClickWhen == LastClick::GazeSweptEast && turningBack) ||
                              (c.lastClickWhen == LastClick::RoundSoldierAway && roundAway);
            const bool ready = next == 0 || (still >= kStopped && at(c.places[next - 1]));
            const bool last = next + 1 == c.places.size();
            if (next < c.places.size() && ready && (!last || when)) {
                GiveNow(world, {frame,
                                RecordedInput::Kind::Click,
                                {},
                                SDL_BUTTON_LEFT,
                                c.places[next].x,
                                c.places[next].y});
                if (last) play.lastClick = frame;
                ++next;
            }
            if (play.noticed == 0 && guard->alertState != 0) {
                play.noticed = frame;
                const VCGeoPoint2D g = guard->sprite->groundPoint;
                play.noticedAt = std::hypot(b.x - g.x, b.y - g.y);
                play.firstAlert = guard->alertState;
                play.standingWhenNoticed = still >= kStopped;
            }
            if (play.hit == 0 && play.heldUp == 0 && play.noticed != 0 &&
                guard->state == kHoldingAtGunpoint)
                play.heldUp = frame;
            if (play.hit == 0 && health >= 0 && brannock->health < health) {
                play.hit = frame;
                const VCGeoPoint2D g = guard->sprite->groundPoint;
                play.leftPostBeforeHit =
                    g.x != float(Camp::kGuardPost.x) || g.y != float(Camp::kGuardPost.y);
            }
            health = brannock->health;
        });
        std::printf("last click %u, noticed %u at %.0f (alert %d, %s), held up %u, hit %u%s\n",
                    play.lastClick, play.noticed, play.noticedAt, play.firstAlert,
                    play.standingWhenNoticed ? "standing" : "moving", play.heldUp, play.hit,
                    play.leftPostBeforeHit ? " by the guard off his post" : "");
        return play;
    }

    void ExpectNoticed(const GuardCase& c)
    {
        const GuardPlay play = Play(c);
        ASSERT_NE(play.lastClick, 0u) << "Brannock never reached his places";
        ASSERT_NE(play.noticed, 0u) << "the guard never noticed Brannock";
        EXPECT_GE(play.noticedAt, c.noticedFrom);
        EXPECT_LE(play.noticedAt, c.noticedTo);
        EXPECT_EQ(play.standingWhenNoticed, c.noticedStanding);
        EXPECT_EQ(play.firstAlert, c.firstAlert);
        if (c.heldAtGunpoint) {
            // His hands go up: no shot before that.
            EXPECT_NE(play.heldUp, 0u) << "not held at gunpoint before a shot";
            return;
        }
        EXPECT_EQ(play.heldUp, 0u) << "held at gunpoint";
        ASSERT_NE(play.hit, 0u) << "the guard never shot";
        EXPECT_EQ(play.leftPostBeforeHit, c.leavesPost);
        // Within a few seconds of the notice.
        EXPECT_LE(play.hit, play.noticed + 6 * kSecond);
    }
};

// Along the store's front to the ground below its wall, west of the guard and out of his cone.
const LevelPoint kOutsideFence{Camp::kCamp.x0 - 70, 1000};
const LevelPoint kBelowWall{Camp::kGuardPost.x - 105, 968};
// Where standing still brings the hold at gunpoint.
const std::vector<LevelPoint> kToTheConesEdge{
    kOutsideFence, kBelowWall, {Camp::kGuardPost.x - 85, 1000}};
// Where the carrier waits, far south-east of the guard, and where he then runs to: along the
// store's front east of the guard, behind his back while he faces Brannock.
const LevelPoint kCarrierWait{Camp::kGuardPost.x + 350, 1400};
const LevelPoint kBehindTheGuard{Camp::kGuardPost.x + 120, 960};

// What Brannock does, or what happens, once the guard turns to holding him at gunpoint.
enum class WhenHeld {
    // He keeps still.
    Stands,
    // A second after his hands are up he is sent off west, out of the camp.
    WalksOff,
    // He is sent off west as soon as the guard turns to holding him, before the hold comes.
    WalksAsTheHoldComes,
    // A second after his hands are up the carrier walks to his place south-east of the camp,
    // then runs up behind the guard.
    NoiseNearTheGuard,
};

// The hold at gunpoint of Brannock standing at the edge of the guard's cone, and what ends it.
class SampleCampHoldPlayTest : public SampleCampGuardPlayTest {
protected:
    // Brannock's actions: walking, his hands held up, lowering them.
    static constexpr int32_t kWalking = 3;
    static constexpr int32_t kHandsUp = 24;
    static constexpr int32_t kLoweringHands = 23;
    // The guard's behaviour while he turns to a noise.
    static constexpr int32_t kTurningToNoise = 192;
    static constexpr uint32_t kHoldWatched = 60 * kSecond;

    struct HoldPlay {
        uint32_t lastClick = 0;
        // The first frame the guard turned to holding him (his guarding state), the first the
        // hold came while Brannock walked (the guard his captor), the first his hands were held
        // up in it, and the frame of what was done then.
        uint32_t held = 0, heldWalking = 0, handsUp = 0, reacted = 0;
        // The last frame the guard still held him before any shot hit him.
        uint32_t lastHeld = 0;
        // The first frame his hands came down after they were up, and the first shot's (0:
        // never).
        uint32_t handsDown = 0, hit = 0;
        bool turnedToNoise = false;
        // Whether the guard had left his post by the first shot, or, without one, at all.
        bool guardLeftPost = false;
    };

    HoldPlay PlayHold(WhenHeld then, uint32_t lastFrame)
    {
        HoldPlay play;
        RecordedRun run = OverTheCamp(lastFrame);
        const std::vector<LevelPoint>& places = kToTheConesEdge;
        size_t next = 0;
        VCGeoPoint2D was, carrierWas;
        uint32_t still = 0, carrierStill = 0, carrierKey = 0, carrierRun = 0;
        float lastGazeX = 0.0f;
        int16_t health = -1;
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
            const int32_t action = brannock->GetActionCode();

            // His way to the cone's edge, the last click once the gaze is swept east.
            const auto at = [&](const LevelPoint& p) {
                return std::hypot(b.x - float(p.x), b.y - float(p.y)) < kAtPlace;
            };
            const bool ready = next == 0 || (still >= kStopped && at(places[next - 1]));
            const bool last = next + 1 == places.size();
            if (next < places.size() && ready && (!last || turningBack)) {
                click(world, frame, places[next]);
                if (last) play.lastClick = frame;
                ++next;
            }

            const bool holding = guard->state == kHoldingAtGunpoint;
            if (play.hit == 0 && play.held == 0 && holding) {
                play.held = frame;
                if (then == WhenHeld::WalksAsTheHoldComes) {
                    play.reacted = frame;
                    click(world, frame, kOutsideFence);
                }
            }
            if (play.held != 0 && play.heldWalking == 0 && action == kWalking &&
                brannock->linkedActor == guard)
                play.heldWalking = frame;
            if (play.held != 0 && play.hit == 0 && holding) play.lastHeld = frame;
            if (play.held != 0 && holding && guard->behaviourCode == kTurningToNoise)
                play.turnedToNoise = true;
            if (play.held != 0 && play.handsUp == 0 && holding && action == kHandsUp)
                play.handsUp = frame;
            if (play.handsUp != 0 && play.handsDown == 0 && action == kLoweringHands)
                play.handsDown = frame;

            // A second after his hands are up: he walks off, or the carrier is taken.
            if (play.handsUp != 0 && play.reacted == 0 && frame == play.handsUp + kSecond) {
                play.reacted = frame;
                if (then == WhenHeld::WalksOff) click(world, frame, kOutsideFence);
                if (then == WhenHeld::NoiseNearTheGuard) {
                    TapKey(SDL_SCANCODE_5);
                    carrierKey = frame;
                }
            }
            // The carrier selected walks to his place; once he stands there, a double click
            // sends him running up behind the guard.
            if (carrierKey != 0 && frame == carrierKey + kStopped)
                click(world, frame, kCarrierWait);
            if (carrierKey != 0 && carrierRun == 0 && frame > carrierKey + 2 * kStopped &&
                carrierStill >= kStopped)
                carrierRun = frame;
            if (carrierRun != 0 && (frame == carrierRun || frame == carrierRun + 2))
                click(world, frame, kBehindTheGuard);

            const VCGeoPoint2D g = guard->sprite->groundPoint;
            const bool atPost =
                g.x == float(Camp::kGuardPost.x) && g.y == float(Camp::kGuardPost.y);
            if (play.held != 0 && play.hit == 0 && !atPost) play.guardLeftPost = true;
            if (play.hit == 0 && health >= 0 && brannock->health < health) play.hit = frame;
            health = brannock->health;
        });
        std::printf("last click %u, held %u (walking from %u), hands up %u, reacted %u, "
                    "last held %u, hands down %u, hit %u%s%s\n",
                    play.lastClick, play.held, play.heldWalking, play.handsUp, play.reacted,
                    play.lastHeld, play.handsDown, play.hit,
                    play.turnedToNoise ? ", turned to a noise" : "",
                    play.guardLeftPost ? ", the guard off his post" : "");
        return play;
    }
};

// How the guard meets Brannock walking or standing in his cone, one play each.
const GuardCase kWalkingInClose{{kOutsideFence, kBelowWall, {Camp::kGuardPost.x - 30, 1000}},
                                LastClick::GazeSweptEast,
                                30.0f,
                                80.0f,
                                false,
                                2,
                                false,
                                false};
// From the west fence to 60 south-west of the guard, the round's soldier far off: noticed in the
// near half of the cone, he is shot from the post all the same.
const GuardCase kWalkingInAt100To120{{kOutsideFence, {Camp::kGuardPost.x - 45, 1005}},
                                     LastClick::RoundSoldierAway,
                                     95.0f,
                                     125.0f,
                                     false,
                                     2,
                                     false,
                                     false};
const GuardCase kWalkingInFromFar{{kOutsideFence, {Camp::kGuardPost.x, Camp::kGuardPost.y + 140}},
                                  LastClick::RoundSoldierAway,
                                  150.0f,
                                  400.0f,
                                  false,
                                  1,
                                  false,
                                  true};
const GuardCase kStandingAtTheConesEdge{
    {kOutsideFence, kBelowWall, {Camp::kGuardPost.x - 85, 1000}},
    LastClick::GazeSweptEast,
    60.0f,
    100.0f,
    true,
    2,
    true,
    false};

TEST_F(SampleCampGuardPlayTest, WalkingInCloseIsShotFromThePost) { ExpectNoticed(kWalkingInClose); }

TEST_F(SampleCampGuardPlayTest, WalkingInNoticedAt100To120IsShotFromThePost)
{
    ExpectNoticed(kWalkingInAt100To120);
}

TEST_F(SampleCampGuardPlayTest, WalkingInFromFarBringsTheGuardOffHisPostToShoot)
{
    ExpectNoticed(kWalkingInFromFar);
}

TEST_F(SampleCampGuardPlayTest, StandingStillAtTheConesEdgeIsNoticedWhenTheSweepComesAndHeldUp)
{
    ExpectNoticed(kStandingAtTheConesEdge);
}

// Held and left standing with his hands up: the guard keeps him at gunpoint from his post,
// and no shot comes.
TEST_F(SampleCampHoldPlayTest, HeldAndLeftStandingForAMinuteIsKeptAtGunpointFromThePost)
{
    const HoldPlay play = PlayHold(WhenHeld::Stands, kLastFrame + kHoldWatched);
    ASSERT_NE(play.handsUp, 0u) << "never held with his hands up";
    EXPECT_EQ(play.hit, 0u) << "shot while held";
    EXPECT_EQ(play.handsDown, 0u) << "his hands came down";
    EXPECT_GE(play.lastHeld, play.handsUp + kHoldWatched) << "the hold ended";
    EXPECT_FALSE(play.guardLeftPost);
}

// Walking off once held: the guard hears of it and shoots him at once, from his post.
TEST_F(SampleCampHoldPlayTest, HeldAndThenWalkingOffIsShotFromThePost)
{
    const HoldPlay play = PlayHold(WhenHeld::WalksOff, kLastFrame);
    ASSERT_NE(play.handsUp, 0u) << "never held with his hands up";
    ASSERT_NE(play.reacted, 0u);
    // He lowers his hands to go, and that ends the hold.
    EXPECT_GT(play.handsDown, play.reacted);
    EXPECT_LT(play.lastHeld, play.handsDown + kSecond);
    ASSERT_NE(play.hit, 0u) << "walked off unharmed";
    EXPECT_LE(play.hit, play.reacted + 2 * kSecond);
    EXPECT_FALSE(play.guardLeftPost);
}

// Walking when the hold comes: he breaks it at once and is shot, from the post.
TEST_F(SampleCampHoldPlayTest, WalkingWhenTheHoldComesIsShotFromThePost)
{
    const HoldPlay play = PlayHold(WhenHeld::WalksAsTheHoldComes, kLastFrame);
    ASSERT_NE(play.heldWalking, 0u) << "the hold never came while he walked";
    ASSERT_NE(play.hit, 0u) << "walked off unharmed";
    EXPECT_LE(play.hit, play.heldWalking + 2 * kSecond);
    EXPECT_FALSE(play.guardLeftPost);
}

// A noise behind the guard while he holds him: he turns to it, turns back and shoots him from
// his post; Brannock's hands come down as the hold ends.
TEST_F(SampleCampHoldPlayTest, HeldAndThenANoiseNearTheGuardIsShotFromThePost)
{
    const HoldPlay play = PlayHold(WhenHeld::NoiseNearTheGuard, kLastFrame + kHoldWatched);
    ASSERT_NE(play.handsUp, 0u) << "never held with his hands up";
    ASSERT_TRUE(play.turnedToNoise) << "the guard never heard the carrier";
    ASSERT_NE(play.hit, 0u) << "never shot";
    EXPECT_GT(play.hit, play.lastHeld);
    EXPECT_LE(play.hit, play.lastHeld + 2 * kSecond);
    EXPECT_GT(play.handsDown, play.reacted);
    EXPECT_LE(play.handsDown, play.hit);
    EXPECT_FALSE(play.guardLeftPost);
}

} // namespace
