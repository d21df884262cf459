// The camp's guard at his post, played with the keys and the mouse on the real camp: Brannock is
// sent into the ground south of the guard, each click given once the game shows what it waits
// for (Brannock standing at his last place, the guard's sweeping gaze turned to the far side).
// However he comes into the guard's cone, walking or standing still at its edge, he is noticed
// as soon as the sweep takes him in. Walking in close to the guard, he is shot from the post at
// once; walking in from farther off, the guard first leaves his post to come and look, and shoots
// once he is near; standing still when noticed close, he is held at gunpoint instead (what the
// hold comes to is played in SampleCampHoldPlayTest).
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWSprite.h"
#include "Flow/MWGame.h"
#include "Posse/MWBrannock.h"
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

// Where the gaze stands when the last click is given: anywhere, or swept to the far east (the
// last place then lies west of south, where the sweep comes back to later).
enum class Gaze {
    Any,
    East
};

struct GuardCase {
    // Brannock's places in order, each clicked once he stands still at the one before.
    std::vector<LevelPoint> places;
    Gaze lastClickWhen = Gaze::Any;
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

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(EnterSample("sampleplayguard_")); }

    struct GuardPlay {
        uint32_t lastClick = 0, noticed = 0, hit = 0;
        int32_t firstAlert = 0;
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
        PlayRecorded(run, [&](MWGame& game) {
            MWEngine& world = *game.engine;
            const uint32_t frame = game.framesRun;
            MWElementActorNPC* guard = PlacedNPC(world, Camp::kGuardElement);
            MWBrannock* brannock = world.brannock;
            if (guard == nullptr || brannock == nullptr || frame < 30) return;
            const VCGeoPoint2D b = brannock->sprite->groundPoint;
            still = b.x == was.x && b.y == was.y ? still + 1 : 0;
            was = b;
            const float gazeX = guard->vision.gaze.x;
            const bool turningBack = gazeX > kSweptEast && gazeX < lastGazeX;
            lastGazeX = gazeX;
            const auto at = [&](const LevelPoint& p) {
                return std::hypot(b.x - float(p.x), b.y - float(p.y)) < kAtPlace;
            };
            const bool ready = next == 0 || (still >= kStopped && at(c.places[next - 1]));
            const bool last = next + 1 == c.places.size();
            if (next < c.places.size() && ready &&
                (!last || c.lastClickWhen == Gaze::Any || turningBack)) {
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
        std::printf("last click %u, noticed %u (alert %d, %s), held up %u, hit %u%s\n",
                    play.lastClick, play.noticed, play.firstAlert,
                    play.standingWhenNoticed ? "standing" : "moving", play.heldUp, play.hit,
                    play.leftPostBeforeHit ? " by the guard off his post" : "");
        return play;
    }

    void ExpectNoticed(const GuardCase& c)
    {
        const GuardPlay play = Play(c);
        ASSERT_NE(play.lastClick, 0u) << "Brannock never reached his places";
        ASSERT_NE(play.noticed, 0u) << "the guard never noticed Brannock";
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
// Each case a play of its own.
TEST_F(SampleCampGuardPlayTest, WalkingInCloseIsShotFromThePost)
{
    ExpectNoticed({{kOutsideFence, kBelowWall, {Camp::kGuardPost.x - 75, 1035}},
                   Gaze::East,
                   false,
                   2,
                   false,
                   false});
}

TEST_F(SampleCampGuardPlayTest, StandingStillAtTheConesEdgeIsNoticedWhenTheSweepComesAndHeldUp)
{
    ExpectNoticed({{kOutsideFence, kBelowWall, {Camp::kGuardPost.x - 85, 1000}},
                   Gaze::East,
                   true,
                   2,
                   true,
                   false});
}

TEST_F(SampleCampGuardPlayTest, WalkingInFromFarBringsTheGuardOffHisPostToShoot)
{
    ExpectNoticed(
        {{{Camp::kGuardPost.x, Camp::kGuardPost.y + 70}}, Gaze::Any, false, 1, false, true});
}

} // namespace
