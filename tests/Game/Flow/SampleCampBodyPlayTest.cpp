// The knifed guard's body on the real camp, played with the keys and the mouse: Brannock waits
// outside the camp's west fence while the soldier on the first round comes up the west side,
// sets off to the ground below the store's wall once that soldier has walked east past the
// guard, throws his knife at the guard once he stands there, and walks back out past the fence.
// Olmedo and Parson stay where they start, and nobody carries the prisoner out, so the mission
// goes on. The soldiers on their rounds walk on; the first that comes by the guard's post sees the
// body: he stops, looks at it and, after a while, walks up to it and looks about there.
#include "AI/MWArtificialMalignity.h"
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

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace missionrun;
using Camp = SampleCampLevel;

class SampleCampBodyPlayTest : public RecordedPlayFixture {
protected:
    static constexpr uint32_t kSecond = 25;
    static constexpr uint32_t kLastFrame = 9000;
    // Brannock's wait outside the fence, where he throws from, and how near a stopped man stands
    // at his place.
    static constexpr int kWaitX = Camp::kCamp.x0 - 70, kWaitY = 1000;
    static constexpr int kThrowX = Camp::kGuardPost.x - 105, kThrowY = 968;
    static constexpr float kAtPlace = 15.0f;
    static constexpr uint32_t kStopped = 5;
    // The knife comes out this many frames after its key; the guard is picked on his body.
    static constexpr uint32_t kKeyHeld = 6;
    static constexpr uint32_t kDrawn = 30;
    static constexpr int kBodyHeight = 20;
    // How long the play watches on after the finder has looked about at the body.
    static constexpr uint32_t kWatchedAfter = 2 * kSecond;

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(EnterSample("sampleplaybody_")); }

    // What the play came to, by frame (0: never).
    struct BodyPlay {
        uint32_t guardDown = 0, backOut = 0;
        // The first soldier to find the body: the frame he saw it (he stops and looks at it,
        // alerted), the frame he set off to it and the frame he looked about at it.
        uint16_t finder = 0;
        uint32_t found = 0, goesToIt = 0, looksAbout = 0;
        float distanceWhenFound = 0.0f, distanceWhenThere = 0.0f;
        int32_t alertWhenFound = 0;
        // The first frame any soldier on a round knew of a member, and which.
        uint32_t memberNoticed = 0;
        uint16_t noticer = 0;
    };

    BodyPlay Play()
    {
        BodyPlay play;
        RecordedRun run;
        run.level = Camp::kLevelName;
        // Brannock selected, the view scrolled half way over the camp, Brannock to the fence.
        run.recording = "2 key tap 1\n3 key down Right\n23 key up Right\n30 mouse click left " +
                        std::to_string(kWaitX) + " " + std::to_string(kWaitY) + "\n";
        run.endPage = "defeat";
        run.leaveKey = SDL_SCANCODE_ESCAPE;
        run.lastFrame = kLastFrame;
        InputRecording steps;
        size_t fed = 0;
        using K = RecordedInput::Kind;
        const auto step = [&](uint32_t start, std::vector<RecordedInput> inputs) {
            for (RecordedInput& input : inputs) {
                input.tick += start;
                input.button = SDL_BUTTON_LEFT;
                steps.events.push_back(input);
            }
        };
        bool westLeg = false, setOff = false, standing = false;
        VCGeoPoint2D was;
        uint32_t still = 0;
        PlayRecorded(run, [&](MWGame& game) {
            MWEngine& world = *game.engine;
            const uint32_t frame = game.framesRun;
            MWElementActorNPC* guard = nullptr;
            std::vector<MWElementActorNPC*> rounds;
            for (MWElementActorNPC* npc : world.npcList) {
                if (npc->reservedWord == Camp::kGuardElement) guard = npc;
                if (npc->reservedWord == Camp::kFirstRoundsSoldier ||
                    npc->reservedWord == Camp::kSecondRoundsSoldier)
                    rounds.push_back(npc);
            }
            MWBrannock* brannock = world.brannock;
            if (guard == nullptr || rounds.size() != 2 || brannock == nullptr) return;
            const VCGeoPoint2D b = brannock->sprite->groundPoint;
            still = b.x == was.x && b.y == was.y ? still + 1 : 0;
            was = b;
            const auto at = [&](int x, int y) {
                return still >= kStopped && std::hypot(b.x - float(x), b.y - float(y)) < kAtPlace;
            };
            // The first round's soldier up the west side, then east past the guard: Brannock sets
            // off to the wall.
            MWElementActorNPC* first =
                rounds[0]->reservedWord == Camp::kFirstRoundsSoldier ? rounds[0] : rounds[1];
            const VCGeoPoint2D s = first->sprite->groundPoint;
            if (s.x < Camp::kGuardPost.x - 150 && s.y > 1050) westLeg = true;
            if (!setOff && westLeg && s.y < 1015 && s.x >= Camp::kGuardPost.x &&
                at(kWaitX, kWaitY)) {
                setOff = true;
                step(frame,
                     {{0, K::KeyTap, SDL_SCANCODE_1}, {10, K::Click, {}, 0, kThrowX, kThrowY}});
            }
            if (setOff && !standing && at(kThrowX, kThrowY)) {
                standing = true;
                const int guardX = Camp::kGuardPost.x, guardY = Camp::kGuardPost.y - kBodyHeight;
                step(frame, {{0, K::KeyTap, SDL_SCANCODE_1},
                             {2, K::KeyDown, SDL_SCANCODE_F},
                             {2 + kKeyHeld, K::KeyUp, SDL_SCANCODE_F},
                             {kDrawn, K::Move, {}, 0, guardX, guardY},
                             {kDrawn + 5, K::Click, {}, 0, guardX, guardY}});
            }
            // The guard down, Brannock back out past the fence once he has the knife thrown.
            if (play.guardDown == 0 && guard->health <= 0) play.guardDown = frame;
            if (play.guardDown != 0 && play.backOut == 0 && brannock->holdsDagger == 0 &&
                still >= kStopped) {
                play.backOut = frame;
                step(frame,
                     {{0, K::KeyTap, SDL_SCANCODE_1}, {10, K::Click, {}, 0, kWaitX, kWaitY}});
            }
            for (MWElementActorNPC* soldier : rounds) {
                const float distance =
                    std::hypot(soldier->sprite->groundPoint.x - guard->sprite->groundPoint.x,
                               soldier->sprite->groundPoint.y - guard->sprite->groundPoint.y);
                if (play.memberNoticed == 0 &&
                    std::any_of(std::begin(soldier->awareness), std::end(soldier->awareness),
                                [](int32_t a) { return a > 0; })) {
                    play.memberNoticed = frame;
                    play.noticer = soldier->reservedWord;
                }
                if (play.guardDown == 0 || soldier->watchedActor != guard) continue;
                if (play.found == 0 && soldier->state == MWArtificialMalignity::kStateSearching &&
                    soldier->behaviourCode == 11) {
                    play.finder = soldier->reservedWord;
                    play.found = frame;
                    play.distanceWhenFound = distance;
                    play.alertWhenFound = soldier->alertState;
                }
                if (soldier->reservedWord != play.finder || play.found == 0) continue;
                if (play.goesToIt == 0 &&
                    soldier->state == MWArtificialMalignity::kStateSearching &&
                    soldier->behaviourCode == 9)
                    play.goesToIt = frame;
                if (play.looksAbout == 0 &&
                    soldier->state == MWArtificialMalignity::kStateLooking &&
                    soldier->behaviourCode == 83) {
                    play.looksAbout = frame;
                    play.distanceWhenThere = distance;
                }
            }
            if (play.looksAbout != 0 && frame > play.looksAbout + kWatchedAfter)
                QuitRequested = true;
            std::stable_sort(
                steps.events.begin() + static_cast<std::ptrdiff_t>(fed), steps.events.end(),
                [](const RecordedInput& a, const RecordedInput& b) { return a.tick < b.tick; });
            while (fed < steps.events.size() && steps.events[fed].tick <= frame)
                GiveNow(world, steps.events[fed++]);
        });
        std::printf("guard down %u, back out %u; soldier %u found the body at %u (%.0f off), went "
                    "to it at %u, looked about at %u (%.0f off); member noticed at %u by %u\n",
                    play.guardDown, play.backOut, play.finder, play.found, play.distanceWhenFound,
                    play.goesToIt, play.looksAbout, play.distanceWhenThere, play.memberNoticed,
                    play.noticer);
        return play;
    }
};

TEST_F(SampleCampBodyPlayTest, TheSoldierOnTheRoundFindsTheKnifedGuardAndLooksAboutAtHisBody)
{
    const BodyPlay play = Play();
    ASSERT_NE(play.guardDown, 0u) << "the knife did not take the guard down";
    ASSERT_NE(play.found, 0u) << "no soldier on a round found the guard's body";
    EXPECT_TRUE(play.memberNoticed == 0 || play.memberNoticed > play.found)
        << "a member was noticed before the body was found";
    // Alerted by the body, not yet knowing of anyone.
    EXPECT_EQ(play.alertWhenFound, 1);
    EXPECT_GT(play.goesToIt, play.found) << "the finder did not set off to the body";
    EXPECT_GT(play.looksAbout, play.goesToIt) << "the finder did not look about at the body";
    EXPECT_LT(play.distanceWhenThere, 60.0f);
}

} // namespace
