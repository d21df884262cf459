// Our town mission played from recorded input, the path finder answering in the frame it is asked
// (as a replay must): the victory recording scrolls the view over the house and runs the gambler
// and the binder into the dark lane by it, which brings the villain out to his post; the gambler
// kicks him down and the binder ties him up; the mission ends won on the victory screen, where
// the state it ended in is saved. Two plays, each in a program of its own, end in the same
// bytes, and a quick save and load on the run to the lane in the same facts. From the lane, one
// click on the villain on his way out has the gambler walk up to him and kick him down, and a
// click on him where the kick shows ready sets her off at every stage of his walk to his post.
// Sent first straight up the ground left of the street and, once there, into the lane, a member
// walking (or running into the lane's top end, beside the roof) brings the villain out to his
// post with nobody alarmed, whenever he sets off; the gambler and then the binder too.
#include "AI/MWPathFinder.h"
#include "Common/MWCursorIds.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWSprite.h"
#include "Flow/MWGame.h"
#include "Platform/Shell.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOpal.h"
#include "Profile/MWPlayerProfileManager.h"
#include "SampleData/InputRecording.h"
#include "SampleData/SampleRecordings.h"
#include "SampleData/SampleTownLevel.h"
#include "SampleData/SampleTownScript.h"
#include "World/MWEngine.h"
#include "support/Flow/FinalStateSupport.h"
#include "support/Flow/RecordedInputPlayer.h"
#include "support/Flow/RecordedPlayFixture.h"
#include "support/Flow/TownVillainWatch.h"
#include "support/SdlEvents.h"
#include "support/UI/MenuScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace missionrun;
using Town = SampleTownLevel;
using R = SampleRecordings;

class SampleTownPlayTest : public RecordedPlayFixture {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(EnterSample("sampleplaytown_")); }

    // What one play of the town came to: the run's outcome, the frames at which the villain
    // came out, lay down and lay tied (0: never), and his posture and health at the end.
    struct Play : RecordedOutcome {
        TownVillainWatch villain;
        int villainPosture = -1;
        int villainHealth = -1;
    };

    // The run to the lane: the victory recording's input before its kick.
    static std::string RunToTheLane()
    {
        constexpr uint32_t kRecordedKick = 640;
        return RecordingBefore(R::TownVictory(), kRecordedKick);
    }

    // Plays the recording from the first frame to the victory screen, where the state is saved
    // and the screen left; with a quick save at frame `quickSave` when it is not 0, and a quick
    // load in the same frame when `quickLoad`.
    Play PlayTown(const std::string& text, uint32_t quickSave = 0, bool quickLoad = false)
    {
        Play play;
        RecordedRun run;
        run.level = Town::kLevelName;
        run.recording = text;
        run.lastFrame = R::kTownVictoryFrames;
        run.quickSave = quickSave;
        run.quickLoad = quickLoad;
        static_cast<RecordedOutcome&>(play) = PlayRecorded(
            run, [&](MWGame& game) { play.villain.Step(*game.engine, game.framesRun); },
            [&](MWGame& game) {
                play.villainPosture = TownVillainWatch::Posture(*game.engine);
                if (MWElementActorNPCVillain* villain = TownVillainWatch::Villain(*game.engine))
                    play.villainHealth = villain->health;
            });
        return play;
    }
};

TEST_F(SampleTownPlayTest, TheVictoryRecordingTakesTheVillainAliveAndEndsWon)
{
    const Play play = PlayTown(R::TownVictory());
    EXPECT_TRUE(play.recordingDone);
    EXPECT_EQ(play.result, MWGame::kWon);
    EXPECT_EQ(play.pages, std::vector<std::string>{"victory"});
    // Out of his house, kicked down, then tied: captured alive.
    EXPECT_NE(play.villain.outAt, 0u);
    EXPECT_GT(play.villain.downAt, play.villain.outAt);
    EXPECT_GT(play.villain.tiedAt, play.villain.downAt);
    ASSERT_NE(play.endFrame, 0u);
    EXPECT_GT(play.endFrame, play.villain.tiedAt);
    EXPECT_LT(play.endFrame, R::kTownVictoryFrames);
    EXPECT_EQ(play.villainPosture, SampleTownScript::kTiedPosture);
    EXPECT_GT(play.villainHealth, 0);
    EXPECT_FALSE(play.finalState.empty());
    std::printf("villain out at frame %u, down at %u, tied at %u; won at %u\n", play.villain.outAt,
                play.villain.downAt, play.villain.tiedAt, play.endFrame);
}

// Opal's kick on Don Esteban with a single click, given while he walks to his post and she
// stands in the lane where the victory recording's run takes her: her approach comes within
// earshot of him, where she walks softly, and ends beside him with the kick that lays him down.
TEST_F(SampleTownPlayTest, OneClickOnTheVillainWalkingToHisPostKicksHimDown)
{
    // Her key and her kick's action key, held as a hand presses it, before the click.
    constexpr uint32_t kClick = 552;
    std::string text = RunToTheLane();
    text += std::to_string(kClick - 12) + " key tap 4\n";
    text += std::to_string(kClick - 8) + " key down G\n";
    text += std::to_string(kClick - 2) + " key up G\n";
    // A click on a man picks him on his body, above his ground point.
    constexpr int kBodyHeight = 20;
    // The walk up to him and the kick take some 140 frames.
    constexpr uint32_t kKickedWithin = 250;

    TownVillainWatch villain;
    InputRecording click;
    VCGeoPoint2D opalAt;
    RecordedRun run;
    run.level = Town::kLevelName;
    run.recording = text;
    run.lastFrame = kClick + kKickedWithin;
    PlayRecorded(run, [&](MWGame& game) {
        MWEngine& world = *game.engine;
        if (world.opal != nullptr) opalAt = world.opal->sprite->groundPoint;
        if (!villain.Step(world, game.framesRun)) return;
        // Down is all this play asks.
        if (villain.downAt != 0) QuitRequested = true;
        if (game.framesRun != kClick) return;
        ASSERT_NE(villain.outAt, 0u) << "he is not out of his house by the click";
        const VCGeoPoint2D at = TownVillainWatch::Villain(world)->sprite->groundPoint;
        click.events.push_back({game.framesRun, RecordedInput::Kind::Click, SDL_SCANCODE_UNKNOWN,
                                SDL_BUTTON_LEFT, static_cast<int32_t>(std::lround(at.x)),
                                static_cast<int32_t>(std::lround(at.y)) - kBodyHeight});
        RecordedInputPlayer(click, *input).Feed(world, game.framesRun);
    });
    ASSERT_EQ(click.events.size(), 1u) << "the play ended before the click";
    EXPECT_NE(villain.downAt, 0u) << "Don Esteban is not down " << kKickedWithin
                                  << " frames after the click; Opal stands at (" << opalAt.x << ", "
                                  << opalAt.y << ")";
    std::printf("clicked at frame %u, he lay down at frame %u\n", kClick, villain.downAt);
}

// A press on the villain: the frame it is made in, how far above his ground point it is, and for
// how many frames the button is held (0: let go in the same frame).
struct KickPress {
    uint32_t frame;
    int height;
    uint32_t held;
};

class SampleTownKickTest : public SampleTownPlayTest {
protected:
    // A click on a spot of his figure in the pass whose hover shows the kick ready there sets Opal
    // off toward him, with the kick kept for when she reaches him.
    void ExpectTheClickSetsOpalOff(const KickPress& press)
    {
        // Her key and her kick's action key, before he comes out.
        const std::string text = RunToTheLane() + "440 key tap 4\n444 key down G\n450 key up G\n";
        // Her approach starts within a tick or two of the order.
        constexpr uint32_t kSetOffWithin = 10;
        // The run loop's pace: the press is a hold once more than 100 ms old.
        constexpr uint32_t kFrameMs = 40;

        TownVillainWatch villain;
        bool ready = true;
        bool setOff = false;
        InputRecording move;
        RecordedRun run;
        run.level = Town::kLevelName;
        run.recording = text;
        run.lastFrame = press.frame + press.held + kSetOffWithin;
        PlayRecorded(run, [&](MWGame& game) {
            MWEngine& world = *game.engine;
            world.orderClock = [&game] { return game.framesRun * kFrameMs; };
            if (!villain.Step(world, game.framesRun) || world.opal == nullptr) return;
            MWElementActorNPCVillain* him = TownVillainWatch::Villain(world);
            const uint32_t frame = game.framesRun;
            if (frame + 1 == press.frame) {
                // The pointer goes onto him and the button down, taken in the next frame's passes.
                const VCGeoPoint2D at = him->sprite->groundPoint;
                move.events = {{frame, RecordedInput::Kind::Move, SDL_SCANCODE_UNKNOWN, 0,
                                static_cast<int32_t>(std::lround(at.x)),
                                static_cast<int32_t>(std::lround(at.y)) - press.height}};
                RecordedInputPlayer(move, *input).Feed(world, frame);
                input->PushSdlEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
            }
            if (frame + 1 == press.frame + press.held)
                input->PushSdlEvent(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
            // The hover of each pass from the press to the order, which comes at the release or
            // once the press is a hold.
            if (frame >= press.frame && frame <= press.frame + press.held && !setOff)
                ready = ready && world.cursorId == MWCursorIds::kKick;
            if (frame >= press.frame && world.opal->moveTarget == him &&
                world.opal->recordedSequence != nullptr) {
                setOff = true;
                QuitRequested = true;
            }
        });
        EXPECT_NE(villain.outAt, 0u);
        EXPECT_TRUE(ready) << "the pointer does not show the kick ready on him";
        EXPECT_TRUE(setOff) << "Opal is not on her way to kick him " << kSetOffWithin
                            << " frames after the click";
    }
};

// Anywhere on the villain's walk from his door to his post, and once he stands there, a click on
// him where the kick shows ready sets Opal off. He steps out at frame 450 and walks 4 level pixels
// every 3 frames, his picture some 15 wide, so that a pointer resting on his path is on him for 9
// to 15 frames only; a case a stage of his walk, each a play of its own.
TEST_F(SampleTownKickTest, AClickOnHimAtHisDoorSetsOpalOff)
{
    ExpectTheClickSetsOpalOff({452, 20, 0});
}
TEST_F(SampleTownKickTest, AClickOnHimOneStepOutSetsOpalOff)
{
    ExpectTheClickSetsOpalOff({471, 45, 0});
}
TEST_F(SampleTownKickTest, AClickOnHimTwoStepsOutSetsOpalOff)
{
    ExpectTheClickSetsOpalOff({490, 10, 0});
}
TEST_F(SampleTownKickTest, AClickOnHimAQuarterOfTheWaySetsOpalOff)
{
    ExpectTheClickSetsOpalOff({511, 30, 0});
}
TEST_F(SampleTownKickTest, AClickOnHimHalfWaySetsOpalOff)
{
    ExpectTheClickSetsOpalOff({530, 45, 0});
}
TEST_F(SampleTownKickTest, AClickOnHimPastHalfWaySetsOpalOff)
{
    ExpectTheClickSetsOpalOff({551, 20, 0});
}
TEST_F(SampleTownKickTest, AClickOnHimThreeQuartersOfTheWaySetsOpalOff)
{
    ExpectTheClickSetsOpalOff({570, 10, 0});
}
TEST_F(SampleTownKickTest, AClickOnHimNearlyAtHisPostSetsOpalOff)
{
    ExpectTheClickSetsOpalOff({589, 30, 0});
}
TEST_F(SampleTownKickTest, APressHeldOnHimAtHisPostSetsOpalOff)
{
    ExpectTheClickSetsOpalOff({620, 30, 4});
}

// One leg of the way into the lane: the member's key, the ground clicked, and whether the click
// is a double click (a run).
struct LaneLeg {
    SDL_Scancode member;
    int x;
    int y;
    bool run;
};

// A way into the lane as a player takes it, from the posse's corner: the first leg given at
// frame `setOff`, each further leg once the member of the leg before stands where it sent him.
struct WayIn {
    uint32_t setOff;
    std::vector<LaneLeg> legs;
};

class SampleTownLaneTest : public SampleTownPlayTest {
protected:
    // The way in brings Don Esteban out of his door to his post at the lane's foot, and nobody
    // (the soldiers, the townsfolk, nor he himself) notices a member or leaves his round for it.
    void ExpectHeComesOutWithNobodyAlerted(const WayIn& way)
    {
        // Opal selected, and the view scrolled up and a little right, as a player brings the
        // ground left of the street and the lane into it at once.
        const std::string text = "2 key tap 4\n4 key down Up\n20 key up Up\n"
                                 "22 key down Right\n32 key up Right\n";
        // A hand's pause before the next click, and the double click's second click.
        constexpr uint32_t kPause = 25;
        constexpr uint32_t kSecondClick = 4;
        // A member stands at his leg's point within a few level pixels of it.
        constexpr float kThere = 8.0f;
        // A walked leg takes up to some 550 frames; his walk out to his post 150.
        constexpr uint32_t kLegFrames = 650;
        constexpr uint32_t kWalkOutFrames = 300;

        TownVillainWatch villain;
        InputRecording legs;
        RecordedInputPlayer player(legs, *input);
        size_t given = 0;
        uint32_t lastClick = 0;
        SDL_Scancode selected = SDL_SCANCODE_4;
        uint32_t atPostAt = 0;
        bool allThere = false;
        uint32_t endFrame = 0;
        std::string alerted;
        const auto give = [&](uint32_t frame, const LaneLeg& leg) {
            using K = RecordedInput::Kind;
            if (leg.member != selected) {
                legs.events.push_back({frame, K::KeyTap, leg.member, 0, 0, 0});
                selected = leg.member;
                frame += kPause;
            }
            legs.events.push_back(
                {frame, K::Click, SDL_SCANCODE_UNKNOWN, SDL_BUTTON_LEFT, leg.x, leg.y});
            if (leg.run)
                legs.events.push_back({frame + kSecondClick, K::Click, SDL_SCANCODE_UNKNOWN,
                                       SDL_BUTTON_LEFT, leg.x, leg.y});
            lastClick = frame;
            ++given;
        };
        const auto memberOf = [](MWEngine& world, SDL_Scancode key) -> MWElementActor* {
            if (key == SDL_SCANCODE_2) return world.hollis;
            return world.opal;
        };
        const auto stands = [&](MWEngine& world, const LaneLeg& leg, uint32_t frame) {
            MWElementActor* member = memberOf(world, leg.member);
            const VCGeoPoint2D at = member->sprite->groundPoint;
            return frame > lastClick + kPause && member->GetActionCode() == 0 &&
                   std::fabs(at.x - float(leg.x)) < kThere &&
                   std::fabs(at.y - float(leg.y)) < kThere;
        };

        RecordedRun run;
        run.level = Town::kLevelName;
        run.recording = text;
        run.lastFrame = way.setOff + kLegFrames * uint32_t(way.legs.size()) + kWalkOutFrames;
        PlayRecorded(run, [&](MWGame& game) {
            MWEngine& world = *game.engine;
            const uint32_t frame = game.framesRun;
            if (!villain.Step(world, frame) || world.opal == nullptr) return;
            if (given == 0 && frame + 1 == way.setOff) give(frame + 1, way.legs[0]);
            if (given > 0 && given < way.legs.size() && legs.events.back().tick <= frame &&
                stands(world, way.legs[given - 1], frame))
                give(frame + kPause, way.legs[given]);
            player.Feed(world, frame);
            for (MWElementActorNPC* npc : world.npcList) {
                bool noticed = npc->alertState != 0;
                for (int32_t awareness : npc->awareness) noticed = noticed || awareness != 0;
                // Don Esteban's own walk out is his script's; the others keep their routine.
                const bool isHim = npc->reservedWord == Town::kVillainElement;
                if ((noticed || (!isHim && npc->state != 2)) && alerted.empty())
                    alerted = "element " + std::to_string(npc->reservedWord) + " at frame " +
                              std::to_string(frame) + ": state " + std::to_string(npc->state) +
                              "/" + std::to_string(npc->behaviourCode) + ", alert " +
                              std::to_string(npc->alertState);
            }
            MWElementActorNPCVillain* him = TownVillainWatch::Villain(world);
            const VCGeoPoint2D at = him->sprite->groundPoint;
            if (atPostAt == 0 && villain.outAt != 0 &&
                std::fabs(at.x - float(Town::kVillainPost.x)) < kThere &&
                std::fabs(at.y - float(Town::kVillainPost.y)) < kThere)
                atPostAt = frame;
            allThere =
                allThere || (given == way.legs.size() && stands(world, way.legs.back(), frame));
            if (atPostAt != 0 && allThere && endFrame == 0) {
                endFrame = frame;
                QuitRequested = true;
            }
        });
        EXPECT_EQ(given, way.legs.size()) << "a member did not reach his leg's point";
        EXPECT_TRUE(allThere) << "the last member does not stand where he was sent";
        EXPECT_NE(villain.outAt, 0u) << "Don Esteban did not come out";
        EXPECT_NE(atPostAt, 0u) << "Don Esteban did not reach his post at the lane's foot";
        EXPECT_TRUE(alerted.empty()) << "noticed: " << alerted;
        std::printf("out at frame %u, at his post at %u, the last member in place by %u\n",
                    villain.outAt, atPostAt, endFrame);
    }
};

// Straight up the ground left of the street, to the height of the house, then right into the
// lane: the townsfolk by the street lamp left of the pond are passed above, out of their sight.
// The first click in the starting corner's column, the second once the member stands there, in
// the lane's top end beside the house's roof, where not even a run is heard at the door.
constexpr LaneLeg kOpalUpTheSide{SDL_SCANCODE_4, 350, 850, false};
constexpr LaneLeg kOpalIntoTheLane{SDL_SCANCODE_4, 1020, 780, false};
constexpr LaneLeg Running(LaneLeg leg)
{
    leg.run = true;
    return leg;
}

TEST_F(SampleTownLaneTest, WalkingUpTheLeftSideThenIntoTheLaneAlarmsNobody)
{
    ExpectHeComesOutWithNobodyAlerted({60, {kOpalUpTheSide, kOpalIntoTheLane}});
}
TEST_F(SampleTownLaneTest, WalkingInFourSecondsLaterAlarmsNobody)
{
    ExpectHeComesOutWithNobodyAlerted({160, {kOpalUpTheSide, kOpalIntoTheLane}});
}
TEST_F(SampleTownLaneTest, WalkingInTenSecondsLaterAlarmsNobody)
{
    ExpectHeComesOutWithNobodyAlerted({310, {kOpalUpTheSide, kOpalIntoTheLane}});
}
TEST_F(SampleTownLaneTest, WalkingInToClicksElsewhereUpTheSideAndLowInTheLaneAlarmsNobody)
{
    ExpectHeComesOutWithNobodyAlerted(
        {60, {{SDL_SCANCODE_4, 280, 950, false}, {SDL_SCANCODE_4, 1070, 910, false}}});
}
TEST_F(SampleTownLaneTest, RunningUpTheSideAndIntoTheLanesTopAlarmsNobody)
{
    ExpectHeComesOutWithNobodyAlerted({60, {Running(kOpalUpTheSide), Running(kOpalIntoTheLane)}});
}
TEST_F(SampleTownLaneTest, RunningInSevenSecondsLaterAlarmsNobody)
{
    ExpectHeComesOutWithNobodyAlerted({235, {Running(kOpalUpTheSide), Running(kOpalIntoTheLane)}});
}
TEST_F(SampleTownLaneTest, OpalThenHollisWalkingTheSameWayAlarmsNobody)
{
    ExpectHeComesOutWithNobodyAlerted({60,
                                       {kOpalUpTheSide,
                                        kOpalIntoTheLane,
                                        {SDL_SCANCODE_2, 300, 850, false},
                                        {SDL_SCANCODE_2, 1050, 900, false}}});
}

} // namespace

namespace {

// One play of the victory recording in a program of its own, its final state written where the
// comparison below asks; skipped when the test program runs as a whole.
TEST_F(SampleTownPlayTest, OnePlayOfTheVictoryRecording)
{
    if (finalstate::PlayOutput().empty()) GTEST_SKIP() << "a play started by the comparison";
    const Play play =
        PlayTown(R::TownVictory(), finalstate::PlayQuickSaveFrame(), finalstate::PlayQuickLoads());
    EXPECT_EQ(play.pages, std::vector<std::string>{"victory"});
    EXPECT_EQ(play.villainPosture, SampleTownScript::kTiedPosture);
    ASSERT_FALSE(play.finalState.empty());
    EXPECT_TRUE(finalstate::WritePlayOutput(play.finalState, play.facts));
}

// Two runs of the victory recording end in the same bytes; a run with a quick save while the two
// run for the lane and a quick load after it ends in the facts (and all but the load's numbering
// of the bytes) of the run that only saved at the same frame.
TEST(SampleTownFinalStateTest, TheVictoryEndsInTheSameBytesOverTwoRunsAndAfterAQuickLoad)
{
    if (!finalstate::PlayOutput().empty()) GTEST_SKIP() << "this is a play";
    ASSERT_NO_FATAL_FAILURE(
        finalstate::ExpectNoEventBetweenSaveAndLoad(R::TownVictory(), R::kTownVictoryMidway));
    const auto [bytes, afterLoad] = finalstate::ExpectTheSameEndOverFourPlays(
        "SampleTownPlayTest.OnePlayOfTheVictoryRecording", R::kTownVictoryMidway, "townfinal");
    std::printf("town final state: %zu bytes, %zu differ after the load\n", bytes, afterLoad);
}

} // namespace
