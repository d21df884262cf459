// Our sample campaign played from recorded input: the first mission's recording, fed through the
// input queue from the first frame after the briefing, sends both members to the door step; the
// level script's victory check then ends the mission won, the victory screen shows, and the
// campaign's next mission is the camp. A quick save in mid-recording and a quick load a few frames
// on lead to the same end; played in programs of their own, two runs end in the same bytes, and
// the run with the load in the facts of the run that only saved. The whole launcher, started on the first mission, plays it from the
// recording to victory and goes on to the camp, whose level is not there yet: it quits.
#include "AI/MWArtificialIntelligence.h"
#include "AI/MWPathFinder.h"
#include "Common/GameSettings.h"
#include "Flow/Launcher.h"
#include "Flow/MWGame.h"
#include "Platform/Shell.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWParson.h"
#include "Profile/MWCampaign.h"
#include "Profile/MWPlayerProfile.h"
#include "Profile/MWPlayerProfileManager.h"
#include "SampleData/InputRecording.h"
#include "SampleData/SampleConfiguration.h"
#include "SampleData/SampleData.h"
#include "SampleData/SampleLayout.h"
#include "SampleData/SampleRecordings.h"
#include "World/MWEngine.h"
#include "World/MWSaveGameRows.h"
#include "support/Flow/FinalStateSupport.h"
#include "support/Flow/MissionRunFixture.h"
#include "support/Flow/RecordedInputPlayer.h"
#include "support/Flow/RecordedPlayFixture.h"
#include "support/Flow/SampleLauncherFixture.h"
#include "support/UI/MenuScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace missionrun;
using L = SampleLayout;

class SampleCampaignPlayTest : public RecordedPlayFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EnterSample("samplecampaign_"));
        std::string error;
        ASSERT_TRUE(recording.Read(SampleRecordings::FirstMissionVictory(), error)) << error;
    }

    static bool OnTheStep(const MWElementActorPC* member)
    {
        if (member == nullptr) return false;
        const VCGeoPoint2D at = member->GetPosition();
        return L::kDoorStep.Contains(static_cast<int>(at.x), static_cast<int>(at.y));
    }

    // What one play of the first mission came to.
    struct Play {
        uint32_t result = 0;
        bool recordingDone = false;
        // The last frame the run loop ran, and the first at which both stood on the step.
        uint32_t lastFrame = 0;
        uint32_t bothOnStep = 0;
        bool brannockOnStep = false;
        bool parsonOnStep = false;
        std::vector<std::string> pages;
        // The save written at the victory screen, and the world's facts then.
        std::vector<uint8_t> finalState;
        std::string facts;
    };

    // Plays the first mission's recording to its end; `extra` may add keys at a frame.
    Play PlayFirstMission(const std::function<void(MWGame&)>& extra = {})
    {
        Play play;
        MWGame& g = Make(L::kLevelName);
        EXPECT_TRUE(g.levelLoaded);
        // Routes found in the frame they are asked for, as a replay must have them.
        if (g.engine != nullptr) g.engine->pathFinder->SetSynchronous(true);
        RecordedInputPlayer player(recording, *input);
        gEachFrame = [&](MWGame& game) {
            MWEngine& world = *game.engine;
            player.Feed(world, game.framesRun);
            if (extra) extra(game);
            play.lastFrame = game.framesRun;
            play.brannockOnStep = OnTheStep(world.brannock);
            play.parsonOnStep = OnTheStep(world.parson);
            if (play.bothOnStep == 0 && play.brannockOnStep && play.parsonOnStep)
                play.bothOnStep = game.framesRun;
            if (game.framesRun > SampleRecordings::kFirstMissionFrames) QuitRequested = true;
        };
        const std::string prefix = MWPlayerProfileManager::GetActiveProfile()->GetFilePrefix();
        MenuScript script;
        script.Keys("victory", {SDL_SCANCODE_SPACE}, 2, [&] {
            play.finalState = finalstate::SaveNow(g, "final", prefix + "final");
            play.facts = finalstate::Facts(*g.engine);
        });
        play.result = g.Run();
        play.recordingDone = player.Done();
        play.pages = script.opened;
        return play;
    }

    InputRecording recording;
};

TEST_F(SampleCampaignPlayTest, TheFirstMissionsRecordingWinsItAndTheCampaignMovesOnToTheCamp)
{
    const Play play = PlayFirstMission();
    EXPECT_EQ(play.result, MWGame::kWon);
    EXPECT_TRUE(play.recordingDone);
    EXPECT_EQ(play.pages, std::vector<std::string>{"victory"});
    // Won only once both stood on the step, and within the next victory check.
    ASSERT_NE(play.bothOnStep, 0u);
    EXPECT_TRUE(play.brannockOnStep);
    EXPECT_TRUE(play.parsonOnStep);
    EXPECT_GE(play.lastFrame, play.bothOnStep);
    EXPECT_LE(play.lastFrame, play.bothOnStep + 80);

    // The campaign's next mission after the first one won is the camp.
    MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
    profile->currentMission = 0;
    MWCampaign campaign;
    ASSERT_TRUE(campaign.Load("Data\\Configuration\\Ridge.cpg"));
    std::string level;
    ASSERT_TRUE(campaign.SelectMission(MWCampaign::kFirstMission, level));
    EXPECT_EQ(level, L::kLevelName);
    profile->AdvanceMission();
    EXPECT_EQ(profile->currentMission, 1u);
    ASSERT_TRUE(campaign.SelectMission(MWCampaign::kNextMission, level));
    EXPECT_EQ(level, SampleConfiguration::kCampLevelName);
}

// One member alone on the step does not win: the recording cut after the first member's walk
// plays until the guard frame and the mission goes on.
TEST_F(SampleCampaignPlayTest, OneMemberOnTheStepIsNoVictory)
{
    recording.events.resize(2);
    const Play play = PlayFirstMission();
    EXPECT_EQ(play.result, MWGame::kQuit);
    EXPECT_TRUE(play.brannockOnStep);
    EXPECT_FALSE(play.parsonOnStep);
    EXPECT_TRUE(play.pages.empty());
}

// One play of the first mission's recording in a program of its own, with a quick save (and a
// load) when asked, its final state written where the comparison below asks; skipped when the
// test program runs as a whole.
TEST_F(SampleCampaignPlayTest, OnePlayOfTheFirstMissionsRecording)
{
    if (finalstate::PlayOutput().empty()) GTEST_SKIP() << "a play started by the comparison";
    const uint32_t save = finalstate::PlayQuickSaveFrame();
    const bool load = finalstate::PlayQuickLoads();
    const auto tap = [this](SDL_Scancode key) {
        input->PushSdlEvent(Key(SDL_KEYDOWN, key));
        input->PushSdlEvent(Key(SDL_KEYUP, key));
    };
    const Play play = PlayFirstMission([&](MWGame& game) {
        if (save != 0 && game.framesRun + 1 == save) tap(SDL_SCANCODE_F5);
        if (save != 0 && load && game.framesRun + 1 == save + finalstate::kLoadAfter)
            tap(SDL_SCANCODE_F9);
    });
    EXPECT_EQ(play.result, MWGame::kWon);
    ASSERT_FALSE(play.finalState.empty());
    EXPECT_TRUE(finalstate::WritePlayOutput(play.finalState, play.facts));
}

// Two runs of the first mission's recording end in the same bytes; a run with a quick save in
// mid-recording and a quick load after it ends in the facts (and all but the load's
// numbering of the bytes) of the run that saved at the same frame.
TEST(SampleCampaignFinalStateTest, TheVictoryEndsInTheSameBytesOverTwoRunsAndAfterAQuickLoad)
{
    if (!finalstate::PlayOutput().empty()) GTEST_SKIP() << "this is a play";
    finalstate::ExpectTheSameEndOverFourPlays(
        "SampleCampaignPlayTest.OnePlayOfTheFirstMissionsRecording",
        SampleRecordings::kFirstMissionMidway, "ridgefinal");
}

TEST_F(SampleCampaignPlayTest, AQuickSaveAndLoadInMidRecordingEndsTheSame)
{
    constexpr uint32_t kSave = SampleRecordings::kFirstMissionMidway;
    constexpr uint32_t kLoad = kSave + 6;
    // No recorded event lies between the save and the load, so that none is lost to the load.
    for (const RecordedInput& event : recording.events)
        ASSERT_TRUE(event.tick <= kSave || event.tick > kLoad) << event.tick;
    const std::string saveFile =
        MWPlayerProfileManager::GetActiveProfile()->GetFilePrefix() + "quicksave";
    VCGeoPoint2D atSave, atLoad;
    bool loaded = false;
    const Play play = PlayFirstMission([&](MWGame& game) {
        MWElementActorPC* brannock = game.engine->brannock;
        if (brannock == nullptr) return;
        if (game.framesRun == kSave - 1) {
            atSave = brannock->GetPosition();
            input->PushSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_F5));
            input->PushSdlEvent(Key(SDL_KEYUP, SDL_SCANCODE_F5));
        } else if (game.framesRun == kLoad - 1) {
            input->PushSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_F9));
            input->PushSdlEvent(Key(SDL_KEYUP, SDL_SCANCODE_F9));
        } else if (game.framesRun == kLoad) {
            atLoad = brannock->GetPosition();
            loaded = true;
        }
    });
    ASSERT_TRUE(loaded);
    // Mid-walk at the save; the load put him back there (a tick on).
    EXPECT_GT(atSave.VectorFrom(VCGeoPoint2D(L::kMemberX, L::kMemberY)).Length(), 5.0f);
    EXPECT_LT(atLoad.VectorFrom(atSave).Length(), 8.0f);
    EXPECT_EQ(play.result, MWGame::kWon);
    EXPECT_TRUE(play.recordingDone);
    EXPECT_EQ(play.pages, std::vector<std::string>{"victory"});
    EXPECT_TRUE(play.brannockOnStep);
    EXPECT_TRUE(play.parsonOnStep);
}

// The launcher as the program runs it, on the first mission named at start-up, every mission a
// real one; the recording fed from each frame of the first.
std::vector<std::string> gLauncherSteps;
std::unique_ptr<RecordedInputPlayer> gLauncherPlayer;
InputRecording gLauncherRecording;

void ObserveLauncher(const std::string& step)
{
    gLauncherSteps.push_back(step);
    if (step == "store settings") GameSettings::Current().levelName = L::kLevelName;
}

void FeedLauncherMission(MWGame& game)
{
    // Once the first mission has ended, the next one is only started and left.
    for (const std::string& step : gLauncherSteps)
        if (step.rfind("result ", 0) == 0) QuitRequested = true;
    if (QuitRequested || game.framesRun == 0 || game.input == nullptr) return;
    if (!gLauncherPlayer)
        gLauncherPlayer = std::make_unique<RecordedInputPlayer>(gLauncherRecording, *game.input);
    gLauncherPlayer->Feed(*game.engine, game.framesRun);
    if (game.framesRun > SampleRecordings::kFirstMissionFrames) QuitRequested = true;
}

class SampleCampaignLauncherTest : public SampleLauncherFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(
            EnterLauncher("samplelauncher_", ObserveLauncher, FeedLauncherMission));
        std::string error;
        ASSERT_TRUE(gLauncherRecording.Read(SampleRecordings::FirstMissionVictory(), error))
            << error;
        gLauncherSteps.clear();
        gLauncherPlayer.reset();
        MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
        profile->currentMission = profile->highestMission = 0;
    }
    void TearDown() override
    {
        SampleLauncherFixture::TearDown();
        gLauncherPlayer.reset();
    }
};

TEST_F(SampleCampaignLauncherTest, TheLauncherPlaysTheFirstMissionToVictoryAndGoesOnToTheCamp)
{
    MenuScript script;
    script.Keys("victory", {SDL_SCANCODE_SPACE}, 2);
    EXPECT_EQ(LauncherMain(), 0);
    ASSERT_NE(gLauncherPlayer, nullptr);
    EXPECT_TRUE(gLauncherPlayer->Done());
    EXPECT_EQ(script.opened, std::vector<std::string>{"victory"});
    std::vector<std::string> missions;
    for (const std::string& step : gLauncherSteps)
        if (step.rfind("mission ", 0) == 0 || step.rfind("result ", 0) == 0)
            missions.push_back(step);
    // Won (2), then the camp, left at once (5); while its level is not written, it does not load,
    // which ends the run the same way.
    EXPECT_EQ(missions, (std::vector<std::string>{"mission sample_01", "result 2",
                                                  "mission sample_02", "result 5"}));
    EXPECT_EQ(MWPlayerProfileManager::GetActiveProfile()->currentMission, 1u);
}

} // namespace
