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
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EnterSample("sampleplaytown_"));
        prefix = MWPlayerProfileManager::GetActiveProfile()->GetFilePrefix();
    }

    // What one play of the town came to.
    struct Play {
        uint32_t result = 0;
        bool recordingDone = false;
        std::vector<std::string> pages;
        // The frames at which the villain came out, lay down and lay tied (0: never).
        TownVillainWatch villain;
        // The frame the mission ended at, and the villain's posture and health then.
        uint32_t endFrame = 0;
        int villainPosture = -1;
        int villainHealth = -1;
        // The save written at the victory screen, and the world's facts then.
        std::vector<uint8_t> finalState;
        std::string facts;
    };

    // Plays the recording from the first frame to the victory screen, where the state is saved
    // and the screen left; with a quick save at frame `quickSave` when it is not 0, and a quick
    // load in the same frame when `quickLoad`.
    Play PlayTown(const std::string& text, uint32_t quickSave = 0, bool quickLoad = false)
    {
        Play play;
        InputRecording recording;
        std::string error;
        EXPECT_TRUE(recording.Read(text, error)) << error;
        game.reset();
        QuitRequested = false;
        MWGame& g = Make(Town::kLevelName);
        EXPECT_TRUE(g.levelLoaded);
        if (g.engine == nullptr) return play;
        g.engine->pathFinder->SetSynchronous(true);
        RecordedInputPlayer player(recording, *input);
        gEachFrame = [&](MWGame& game) {
            MWEngine& world = *game.engine;
            player.Feed(world, game.framesRun);
            play.villain.Step(world, game.framesRun);
            // The quick save and load keys, each taken in the next frame's pass.
            if (quickSave != 0 && game.framesRun + 1 == quickSave) TapKey(SDL_SCANCODE_F5);
            if (quickSave != 0 && quickLoad &&
                game.framesRun + 1 == quickSave + finalstate::kLoadAfter)
                TapKey(SDL_SCANCODE_F9);
            if (game.framesRun > R::kTownVictoryFrames) QuitRequested = true;
        };
        const auto atEnd = [&] {
            play.endFrame = g.framesRun;
            play.villainPosture = TownVillainWatch::Posture(*g.engine);
            if (MWElementActorNPCVillain* villain = TownVillainWatch::Villain(*g.engine))
                play.villainHealth = villain->health;
            play.finalState = finalstate::SaveNow(g, "final", prefix + "final");
            play.facts = finalstate::Facts(*g.engine);
        };
        MenuScript script;
        script.Keys("victory", {SDL_SCANCODE_SPACE}, 2, atEnd);
        play.result = g.Run();
        play.recordingDone = player.Done();
        play.pages = script.opened;
        gEachFrame = nullptr;
        return play;
    }

    void TapKey(SDL_Scancode key)
    {
        input->PushSdlEvent(Key(SDL_KEYDOWN, key));
        input->PushSdlEvent(Key(SDL_KEYUP, key));
    }

    std::string prefix;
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
    // No recorded event lies between the save and the load, so that none is lost to the load.
    InputRecording recording;
    std::string error;
    ASSERT_TRUE(recording.Read(R::TownVictory(), error)) << error;
    for (const RecordedInput& event : recording.events)
        ASSERT_TRUE(event.tick < R::kTownVictoryMidway ||
                    event.tick > R::kTownVictoryMidway + finalstate::kLoadAfter)
            << event.tick;
    const auto [bytes, afterLoad] = finalstate::ExpectTheSameEndOverFourPlays(
        "SampleTownPlayTest.OnePlayOfTheVictoryRecording", R::kTownVictoryMidway, "townfinal");
    std::printf("town final state: %zu bytes, %zu differ after the load\n", bytes, afterLoad);
}

} // namespace
