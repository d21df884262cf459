// The end of our sample campaign through the whole launcher, as the program runs it from its
// menus: the profile stands at the last mission (the town); the main menu's play and the mission
// menu's start play the town's movie and then the town, its recording wins it, and the launcher
// then plays the outro, the winners' slide show and the credits (the movies by the cinematic player on SDL's dummy audio
// driver, the slides by the slide-show player), finishes the campaign and goes back to the main
// menu, where the window closes. Every picture the window is shown from the debriefing to the
// outro's first is read from the window: the debriefing waits for its key, and no menu's picture
// comes between.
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
#include "support/Flow/WindowPicture.h"
#include "support/SdlEvents.h"
#include "support/UI/MenuScript.h"

#include "Platform/FramePresentation.h"
#include "Platform/RenderTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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

// ---- the pictures shown from the debriefing to the outro

// The part of the pixels equal in both; 0 for pictures of different sizes or none.
double SharedPart(const WindowPicture& a, const WindowPicture& b)
{
    if (a.width != b.width || a.height != b.height || a.rgb.empty()) return 0.0;
    size_t same = 0;
    for (size_t at = 0; at + 2 < a.rgb.size(); at += 3)
        same += a.rgb[at] == b.rgb[at] && a.rgb[at + 1] == b.rgb[at + 1] &&
                a.rgb[at + 2] == b.rgb[at + 2];
    return double(same) / double(a.rgb.size() / 3);
}

struct EndWatch {
    WindowPicture shown;                // the last picture shown
    WindowPicture mainMenu;             // the main menu as the game's start showed it
    WindowPicture missionMenu;          // the mission menu as it stood
    std::vector<WindowPicture> between; // from the debriefing's first to the outro's first
    bool menus = true;                  // the game's start, up to the town
    bool inTown = false;
    bool debriefing = false;
    bool outroShown = false;
    bool outroBeforeTheKey = false;
    bool keyStep = false;
    // The window away during the debriefing.
    bool away = false;
    bool returned = false;
    uint32_t pausesAway = 0;
    uint32_t pausesShowingTheDebriefing = 0;
    uint32_t shownSincePause = 0;
};
EndWatch gWatch;

void ReadWindow()
{
    // Only the pictures the checks compare are read: the slide show alone shows thousands.
    const bool wanted = gWatch.menus || gWatch.inTown || (gWatch.debriefing && !gWatch.outroShown);
    if (!wanted) return;
    WindowPicture& picture = gWatch.shown;
    ReadWindowPicture(picture);
    ++gWatch.shownSincePause;
    // A picture shown again and again is listed once.
    if (gWatch.debriefing && !gWatch.outroShown &&
        (gWatch.between.empty() || !(gWatch.between.back() == picture)))
        gWatch.between.push_back(picture);
}

void CountPicture(const oggdecoder::Packet&, ShaderProgram&, const RenderTarget&)
{
    ++gEndMoviePictures;
    // The outro's first picture ends the list once it is shown.
    if (gWatch.debriefing && !gWatch.outroShown) {
        bool outro = false;
        for (const std::string& step : gEndSteps) outro = outro || step.rfind("outro ", 0) == 0;
        if (outro) gWatch.outroShown = true;
    }
}

void PlayTheTown(MWGame& game)
{
    if (game.framesRun == 0 || game.engine == nullptr || game.input == nullptr) return;
    if (!gEndPlayer) gEndPlayer = std::make_unique<RecordedInputPlayer>(gEndRecording, *game.input);
    gEndPlayer->Feed(*game.engine, game.framesRun);
    gWatch.menus = false;
    gWatch.inTown = true;
    if (!gEndVillain.Step(*game.engine, game.framesRun) ||
        game.framesRun > SampleRecordings::kTownVictoryFrames)
        QuitRequested = true;
}

// The debriefing's first picture is the one its opening showed.
void DebriefingOpened()
{
    gWatch.menus = gWatch.inTown = false;
    gWatch.debriefing = true;
    gWatch.between.push_back(gWatch.shown);
}

// The debriefing's key, pressed at the given pass; whether the outro began before it.
void PressTheDebriefingsKey(MenuScript& script, uint32_t pass)
{
    script.Keys("victory", {SDL_SCANCODE_SPACE}, pass, [] {
        gWatch.keyStep = true;
        for (const std::string& step : gEndSteps)
            gWatch.outroBeforeTheKey = gWatch.outroBeforeTheKey || step.rfind("outro ", 0) == 0;
    });
}

// The launcher run with the script up to the main menu after the outro, where the window closes:
// the pages opened in turn, and the outro not begun before the debriefing's key.
void RunToTheMainMenu(MenuScript& script)
{
    script.Close("main");
    EXPECT_EQ(LauncherMain(), 0);
    EXPECT_EQ(script.opened, (std::vector<std::string>{"main", "mission", "victory", "main"}));
    EXPECT_TRUE(gWatch.keyStep);
    EXPECT_FALSE(gWatch.outroBeforeTheKey);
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
        gWatch = EndWatch{};
        MWCinematicPlayer::SetFrameObserver(CountPicture);
    }
    void TearDown() override
    {
        ShellSetPresentObserver(nullptr);
        missionrun::gOnSleep = nullptr;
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

// Won with no key pressed, the debriefing stays; once its key is pressed the outro follows, and
// from the debriefing's first picture to the outro's first the window is shown the debriefing and
// the black the outro starts on, never a menu's picture (the main menu of the game's start, with
// its figures of then, or the mission menu).
TEST_F(SampleCampaignEndTest, FromTheDebriefingToTheOutroNoMenuPictureIsShown)
{
    constexpr uint32_t kPassesWithoutKey = 40;
    ShellSetPresentObserver(ReadWindow);
    MenuScript script;
    script.Choose("main", 0, 3, [] { gWatch.mainMenu = gWatch.shown; });
    script.Choose("mission", 0, 3, [] { gWatch.missionMenu = gWatch.shown; });
    script.Keys("victory", {}, 0, DebriefingOpened);
    PressTheDebriefingsKey(script, kPassesWithoutKey);
    RunToTheMainMenu(script);
    ASSERT_TRUE(gWatch.outroShown);
    ASSERT_FALSE(gWatch.mainMenu.rgb.empty());
    ASSERT_FALSE(gWatch.missionMenu.rgb.empty());
    ASSERT_GE(gWatch.between.size(), 2u);

    // The debriefing as its opening showed it.
    const WindowPicture& debriefing = gWatch.between.front();
    EXPECT_LT(SharedPart(debriefing, gWatch.mainMenu), 0.2);
    for (size_t i = 0; i < gWatch.between.size(); ++i) {
        const WindowPicture& picture = gWatch.between[i];
        EXPECT_LT(SharedPart(picture, gWatch.mainMenu), 0.2) << "picture " << i;
        EXPECT_LT(SharedPart(picture, gWatch.missionMenu), 0.2) << "picture " << i;
        // Each is the debriefing (its pointer drawn where it stands) or the outro's black.
        const bool black =
            std::all_of(picture.rgb.begin(), picture.rgb.end(), [](uint8_t c) { return c == 0; });
        EXPECT_TRUE(black || SharedPart(picture, debriefing) > 0.95) << "picture " << i;
    }
}

// The debriefing's pauses while the window has no focus; at the fifth the focus comes back.
void PauseAway(uint32_t ms)
{
    if (ms != 100 || !gWatch.away || gWatch.returned || WindowFocused) return;
    ++gWatch.pausesAway;
    if (gWatch.shownSincePause > 0 && !gWatch.between.empty() &&
        SharedPart(gWatch.shown, gWatch.between.front()) > 0.95)
        ++gWatch.pausesShowingTheDebriefing;
    gWatch.shownSincePause = 0;
    if (gWatch.pausesAway == 5) {
        SDL_Event gained = WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        ASSERT_EQ(SDL_PushEvent(&gained), 1);
        gWatch.returned = true;
    }
}

// With no key pressed, the window loses the focus on the debriefing and gets it back: at every
// pause while away the window has been shown the debriefing again (not what the window system
// kept of an earlier screen), and the regained focus does not end it as a key would: it stays
// until its key, and only then the outro plays.
TEST_F(SampleCampaignEndTest, AFocusLostOnTheDebriefingShowsItAgainAndDoesNotEndIt)
{
    constexpr uint32_t kPassesToTheKey = 40;
    ShellSetPresentObserver(ReadWindow);
    missionrun::gOnSleep = PauseAway;
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_WINDOWEVENT);
    MenuScript script;
    script.Choose("main", 0).Choose("mission", 0);
    script.Keys("victory", {}, 0, DebriefingOpened);
    // The shell reads the loss from SDL's queue when this pass's picture is shown.
    script.Keys("victory", {}, 3, [] {
        SDL_Event lost = WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        ASSERT_EQ(SDL_PushEvent(&lost), 1);
        gWatch.away = true;
    });
    PressTheDebriefingsKey(script, kPassesToTheKey);
    RunToTheMainMenu(script);
    ASSERT_TRUE(gWatch.returned);
    EXPECT_EQ(gWatch.pausesAway, 5u);
    EXPECT_EQ(gWatch.pausesShowingTheDebriefing, gWatch.pausesAway);
    EXPECT_TRUE(gWatch.outroShown);
}

} // namespace
