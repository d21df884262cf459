// The camp's guard at his post, played with the keys and the mouse on the real camp, the routes
// found by the path finder's own thread as in the game: Brannock is sent into the ground south of
// the guard, each click given once the game shows what it waits for (Brannock standing at his
// last place, the guard's sweeping gaze turned to the far side, or the soldier on the round gone
// to the far corner of the camp). However he comes into the guard's cone, walking or standing
// still at its edge, he is noticed as soon as the sweep takes him in. Walking in and noticed
// close to the guard, or in the near half of the cone, he is shot from the post at once; noticed
// farther off, the guard first leaves his post to come and look, and shoots once he is near;
// standing still when noticed close, he is held at gunpoint instead (what the hold comes to is
// played in SampleCampHoldPlayTest).
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWSprite.h"
#include "Flow/MWGame.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWOlmedo.h"
#include "SampleData/InputRecording.h"
#include "SampleData/SampleCampLevel.h"
#include "World/MWEngine.h"
#include "support/Flow/CampGuardPlayFixture.h"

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

class SampleCampGuardPlayTest : public CampGuardPlayFixture {
protected:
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

    GuardPlay Play(const GuardCase& c)
    {
        GuardPlay play;
        RecordedRun run = OverTheCamp(kLastFrame);
        size_t next = 0;
        VCGeoPoint2D was;
        uint32_t still = 0;
        float lastGazeX = 0.0f;
        int16_t health = -1;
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
    kToTheConesEdge, LastClick::GazeSweptEast, 60.0f, 100.0f, true, 2, true, false};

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

} // namespace
