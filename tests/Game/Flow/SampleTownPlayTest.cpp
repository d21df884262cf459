// Our town mission played from recorded input, the path finder answering in the frame it is asked
// (as a replay must): the victory recording scrolls the view over the house and runs the gambler
// and the binder into the dark lane by it, which brings the villain out to his post; the gambler
// kicks him down and the binder ties him up; the mission ends won on the victory screen, where
// the state it ended in is saved. Two plays, each in a program of its own, end in the same
// bytes, and a quick save and load on the run to the lane in the same facts.
#include "AI/MWPathFinder.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Flow/MWGame.h"
#include "Platform/Shell.h"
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
