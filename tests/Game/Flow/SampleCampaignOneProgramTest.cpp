// Two missions of our sample campaign played from their recordings one after the other in one
// program, as the launcher plays a campaign: the second ends in the same state, to the byte, as
// when it is played alone in a program of its own. Each play runs in a fresh process started by
// the comparison, so that the one program holds exactly the missions named. A mission leaves the
// program's random sequence where it found it.
#include "AI/MWPathFinder.h"
#include "Flow/MWGame.h"
#include "Platform/Shell.h"
#include "Platform/ShellRandom.h"
#include "Profile/MWPlayerProfile.h"
#include "Profile/MWPlayerProfileManager.h"
#include "SampleData/InputRecording.h"
#include "SampleData/SampleCampLevel.h"
#include "SampleData/SampleLayout.h"
#include "SampleData/SampleRecordings.h"
#include "UI/MWMenu.h"
#include "World/MWEngine.h"
#include "support/Flow/FinalStateSupport.h"
#include "support/Flow/RecordedInputPlayer.h"
#include "support/Flow/RecordedPlayFixture.h"
#include "support/UI/MenuScript.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace missionrun;
using R = SampleRecordings;

// The missions a play runs in order, by name ("ridge", "camp"), separated by spaces.
constexpr const char* kMissionsVariable = "MW_ONE_PROGRAM_MISSIONS";

// A mission played from its recording to its end screen, which the recording reaches before
// `lastFrame`, and the key that leaves that screen.
struct RecordedMission {
    std::string name;
    const char* level;
    std::string recording;
    std::string endPage;
    SDL_Scancode leaveKey;
    uint32_t lastFrame;
};

std::vector<RecordedMission> Missions()
{
    return {{"ridge", SampleLayout::kLevelName, R::FirstMissionVictory(), "victory",
             SDL_SCANCODE_SPACE, R::kFirstMissionFrames},
            {"camp", SampleCampLevel::kLevelName, R::CampDefeat(), "defeat", SDL_SCANCODE_ESCAPE,
             R::kCampDefeatFrames}};
}

class SampleCampaignOneProgramTest : public RecordedPlayFixture {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(EnterSample("sampleoneprogram_")); }

    // What one mission came to: the pages it opened, and the save written at its end screen
    // with the world's facts then.
    struct Play {
        std::vector<std::string> pages;
        std::vector<uint8_t> finalState;
        std::string facts;
    };

    // Plays the mission as the launcher does: a new mission object over the program's one input,
    // sound and resources, deleted when it ends.
    Play PlayMission(const RecordedMission& mission)
    {
        Play play;
        InputRecording recording;
        std::string error;
        EXPECT_TRUE(recording.Read(mission.recording, error)) << error;
        QuitRequested = false;
        MWGame& g = Make(mission.level);
        EXPECT_TRUE(g.levelLoaded) << mission.name;
        if (g.engine == nullptr) return play;
        g.engine->pathFinder->SetSynchronous(true);
        RecordedInputPlayer player(recording, *input);
        gEachFrame = [&](MWGame& game) {
            player.Feed(*game.engine, game.framesRun);
            if (game.framesRun > mission.lastFrame) QuitRequested = true;
        };
        const std::string prefix = MWPlayerProfileManager::GetActiveProfile()->GetFilePrefix();
        MenuScript script;
        script.Keys(mission.endPage, {mission.leaveKey}, 2, [&] {
            play.finalState = finalstate::SaveNow(g, "final", prefix + "final");
            play.facts = finalstate::Facts(*g.engine);
        });
        g.Run();
        play.pages = script.opened;
        gEachFrame = nullptr;
        game.reset();
        // As the launcher does once a mission is deleted: its objectives go with it.
        menu->objectives.RemoveAll();
        return play;
    }
};

// One play: the missions named in the environment, in order, in this program; the last one's
// final state written where the comparison below asks. Skipped when the program runs as a whole.
TEST_F(SampleCampaignOneProgramTest, OnePlayOfMissionsInOneProgram)
{
    const char* names = std::getenv(kMissionsVariable);
    if (finalstate::PlayOutput().empty() || names == nullptr)
        GTEST_SKIP() << "a play started by the comparison";
    std::istringstream list(names);
    std::string name;
    Play last;
    while (list >> name) {
        const std::vector<RecordedMission> missions = Missions();
        auto mission = missions.begin();
        while (mission != missions.end() && mission->name != name) ++mission;
        ASSERT_NE(mission, missions.end()) << name;
        last = PlayMission(*mission);
        EXPECT_EQ(last.pages, std::vector<std::string>{mission->endPage}) << name;
    }
    ASSERT_FALSE(last.finalState.empty());
    EXPECT_TRUE(finalstate::WritePlayOutput(last.finalState, last.facts));
}

// A mission's draws do not outlast it: once it is deleted, the program's random sequence goes on
// from where it stood when the mission was made.
TEST_F(SampleCampaignOneProgramTest, AMissionLeavesTheRandomSequenceWhereItFoundIt)
{
    ShellSeedRandom(777);
    const int32_t next = ShellRand();
    ShellSeedRandom(777);
    MWGame& g = Make(SampleLayout::kLevelName);
    ASSERT_TRUE(g.levelLoaded);
    g.engine->pathFinder->SetSynchronous(true);
    uint32_t during = 777;
    gEachFrame = [&](MWGame& game) {
        if (game.framesRun < 60) return;
        during = ShellRandomState();
        QuitRequested = true;
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    gEachFrame = nullptr;
    EXPECT_NE(during, 777u);
    game.reset();
    EXPECT_EQ(ShellRand(), next);
}

// Plays `second` alone and after `first` in one program, each in a fresh process, and checks
// the second ends in the same bytes and facts both times.
void ExpectTheSameEndAfter(const std::string& first, const std::string& second)
{
    const std::string play = "SampleCampaignOneProgramTest.OnePlayOfMissionsInOneProgram";
    const std::string folder = std::filesystem::temp_directory_path().string() + "/mw_oneprogram_" +
                               second + "_" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    ASSERT_EQ(::setenv(kMissionsVariable, second.c_str(), 1), 0);
    const auto alone = finalstate::PlayInFreshProcess(play, 0, false, folder + "/alone");
    ASSERT_EQ(::setenv(kMissionsVariable, (first + " " + second).c_str(), 1), 0);
    const auto after = finalstate::PlayInFreshProcess(play, 0, false, folder + "/after");
    ::unsetenv(kMissionsVariable);
    ASSERT_FALSE(alone.empty()) << folder;
    ASSERT_FALSE(after.empty()) << folder;
    EXPECT_EQ(finalstate::ReadFacts(folder + "/alone"), finalstate::ReadFacts(folder + "/after"));
    const std::vector<size_t> differ = finalstate::Differences(alone, after);
    EXPECT_TRUE(differ.empty()) << differ.size() << " of " << alone.size()
                                << " bytes differ, the first at " << differ[0] << " (" << folder
                                << ")";
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder);
}

// The campaign's order: the camp played after the ridge was won.
TEST(SampleCampaignOneProgramFinalStateTest, TheCampAfterTheRidgeEndsAsTheCampAlone)
{
    if (!finalstate::PlayOutput().empty()) GTEST_SKIP() << "this is a play";
    ExpectTheSameEndAfter("ridge", "camp");
}

// And the other way round: the ridge after the camp was lost.
TEST(SampleCampaignOneProgramFinalStateTest, TheRidgeAfterTheCampEndsAsTheRidgeAlone)
{
    if (!finalstate::PlayOutput().empty()) GTEST_SKIP() << "this is a play";
    ExpectTheSameEndAfter("camp", "ridge");
}

} // namespace
