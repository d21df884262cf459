// The end of our sample campaign through the whole launcher, as the program runs it from its
// menus: the profile stands at the last mission (the town); the main menu's play and the mission
// menu's start play the town's movie and then the town, its recording wins it, and the launcher
// then plays the outro, the winners' slide show and the credits (the movies by the cinematic player on SDL's dummy audio
// driver, the slides by the slide-show player), finishes the campaign and goes back to the main
// menu, where the window closes.
#include "Flow/Launcher.h"
#include "Flow/MWGame.h"
#include "Platform/Shell.h"
#include "Profile/MWPlayerProfile.h"
#include "Profile/MWPlayerProfileManager.h"
#include "SampleData/InputRecording.h"
#include "SampleData/SampleCinematics.h"
#include "SampleData/SampleRecordings.h"
#include "SampleData/SampleTownLevel.h"
#include "Sound/MWCinematicPlayer.h"
#include "support/Flow/MissionRunFixture.h"
#include "support/Flow/RecordedInputPlayer.h"
#include "support/Flow/SampleLauncherFixture.h"
#include "support/Flow/TownVillainWatch.h"
#include "support/UI/MenuScript.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using missionrun::SampleLauncherFixture;

std::vector<std::string> gEndSteps;
InputRecording gEndRecording;
std::unique_ptr<RecordedInputPlayer> gEndPlayer;
TownVillainWatch gEndVillain;
size_t gEndMoviePictures = 0;

void ObserveEnd(const std::string& step)
{
    gEndSteps.push_back(step);
    // The profile the launcher loaded stands at the last mission.
    if (step == "load profiles") {
        MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
        profile->currentMission = profile->highestMission = 2;
    }
    // The movie just played, by the pictures the player showed: the town's before the town, the
    // outro before the slide show, the credits before the end.
    if (step == std::string("mission ") + SampleTownLevel::kLevelName ||
        step.rfind("slide show ", 0) == 0 || step == "campaign finished")
        gEndSteps.push_back("pictures " + std::to_string(MWCinematicPlayer::LastFramesShown()));
}

void PlayTheTown(MWGame& game)
{
    if (game.framesRun == 0 || game.engine == nullptr || game.input == nullptr) return;
    if (!gEndPlayer) gEndPlayer = std::make_unique<RecordedInputPlayer>(gEndRecording, *game.input);
    gEndPlayer->Feed(*game.engine, game.framesRun);
    if (!gEndVillain.Step(*game.engine, game.framesRun) ||
        game.framesRun > SampleRecordings::kTownVictoryFrames)
        QuitRequested = true;
}

void CountPicture(const oggdecoder::Packet&, ShaderProgram&, const RenderTarget&)
{
    ++gEndMoviePictures;
}

class SampleCampaignEndTest : public SampleLauncherFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EnterLauncher("samplecampaignend_", ObserveEnd, PlayTheTown));
        std::string failed;
        ASSERT_TRUE(gEndRecording.Read(SampleRecordings::TownVictory(), failed)) << failed;
        gEndSteps.clear();
        gEndPlayer.reset();
        gEndVillain = TownVillainWatch{};
        gEndMoviePictures = 0;
        MWCinematicPlayer::SetFrameObserver(CountPicture);
    }
    void TearDown() override
    {
        MWCinematicPlayer::SetFrameObserver(nullptr);
        gEndPlayer.reset();
        SampleLauncherFixture::TearDown();
    }
};

TEST_F(SampleCampaignEndTest, WinningTheLastMissionPlaysTheOutroTheSlideShowAndTheCredits)
{
    MenuScript script;
    script.Choose("main", 0).Choose("mission", 0);
    script.Keys("victory", {SDL_SCANCODE_SPACE}, 2);
    EXPECT_EQ(LauncherMain(), 0);
    ASSERT_NE(gEndPlayer, nullptr);
    EXPECT_TRUE(gEndPlayer->Done());
    EXPECT_NE(gEndVillain.tiedAt, 0u);
    std::printf("villain out at frame %u, down at %u, tied at %u\n", gEndVillain.outAt,
                gEndVillain.downAt, gEndVillain.tiedAt);
    std::vector<std::string> end;
    std::vector<size_t> pictures;
    for (const std::string& step : gEndSteps) {
        if (step.rfind("pictures ", 0) == 0) pictures.push_back(std::stoul(step.substr(9)));
        for (const char* prefix :
             {"mission ", "result ", "outro ", "slide show ", "credits ", "campaign "})
            if (step.rfind(prefix, 0) == 0) end.push_back(step);
    }
    EXPECT_EQ(end,
              (std::vector<std::string>{
                  std::string("mission ") + SampleTownLevel::kLevelName, "result 2",
                  std::string("outro ") + SampleCinematics::kOutroName,
                  std::string("slide show ") + SampleCinematics::kSlideShowName,
                  std::string("credits ") + SampleCinematics::kCreditsName, "campaign finished"}));
    // The movies played through: the town's pictures, the outro's 75 and the credits' own, less
    // any the player let go when late (the count it keeps is the last movie's).
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_GE(pictures[0], SampleCinematics::kTownFrames * 8 / 10);
    EXPECT_LE(pictures[0], SampleCinematics::kTownFrames);
    EXPECT_GE(pictures[1], 60u);
    EXPECT_LE(pictures[1], 75u);
    EXPECT_GE(pictures[2], SampleCinematics::kCreditsFrames * 8 / 10);
    EXPECT_LE(pictures[2], SampleCinematics::kCreditsFrames);
    EXPECT_EQ(gEndMoviePictures, pictures[0] + pictures[1] + pictures[2]);
    // Past the last mission: the profile's mission index is the campaign's length.
    EXPECT_EQ(MWPlayerProfileManager::GetActiveProfile()->currentMission, 3u);
    // Back at the main menu, which the script leaves by closing the window.
    EXPECT_EQ(script.opened, (std::vector<std::string>{"main", "mission", "victory", "main"}));
}

} // namespace
