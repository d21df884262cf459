// A long seeded walk of a careless player through the front end of our sample campaign, in the
// whole launcher: the main menu, the mission menu between missions and inside one, Open a ride
// (its rows loaded), Keep a ride (a ride kept under a typed name), the picture show, the credits,
// the won missions' screens (each won from the mission's command line) up to the campaign's end
// and past it, the lost camp's (its defeat recording played from the camp's start), the movies
// and the winners' slide show skipped with Escape; Escape tapped or held down on the way (its
// repeat reaching the pages beneath), the quick save and load keys pressed in the missions. After
// every step the game still runs (only the walk's own end closes it), the profile stays the one
// it started with, and every time Open a ride opens its rows are the profile's: each mission
// reached under its title, with that mission's quick save and kept rides beneath it.
#include "Flow/Launcher.h"
#include "Flow/MWGame.h"
#include "Platform/Shell.h"
#include "Profile/MWCampaign.h"
#include "Profile/MWPlayerProfile.h"
#include "Profile/MWPlayerProfileManager.h"
#include "Profile/MWSaveGame.h"
#include "SampleData/InputRecording.h"
#include "SampleData/SampleCampLevel.h"
#include "SampleData/SampleRecordings.h"
#include "Sound/MWCinematicPlayer.h"
#include "UI/MWMenuPage.h"
#include "UI/MWUIRendererColumnListBox.h"
#include "UI/MWWidgetListBox.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "support/Flow/RecordedInputPlayer.h"
#include "support/Flow/SampleLauncherFixture.h"
#include "support/SdlEvents.h"

#include "Platform/FramePresentation.h"
#include "Platform/RenderTarget.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using missionrun::SampleLauncherFixture;
using SaveList = MWWidgetListBox<MWUIRendererColumnListBox, MWSaveGame*>;

constexpr int kActions = 160;
// Passes a page is given to take an action before the walk acts on it again.
constexpr uint32_t kSettlePasses = 2;
constexpr uint32_t kRetryPasses = 8;
// Frames of a mission between the walk's actions in it.
constexpr uint32_t kFramesPerAction = 25;
// Passes a held Escape repeats over before it is released.
constexpr int kHeldPasses = 5;

struct Walk {
    std::mt19937 random;
    int actions = 0;
    bool ended = false;
    bool inMission = false;
    // From the campaign's winners' slide show to its credits.
    bool inSlideShow = false;
    int held = 0;
    const MWMenuPage* lastPage = nullptr;
    uint32_t lastPass = 0;
    uint32_t nextMissionAction = 0;
    std::deque<std::function<void()>> missionKeys;
    const MWPlayerProfile* profile = nullptr;
    uint32_t highest = 0;
    int loadPagesChecked = 0;
    int rowsSeenMost = 0;
    int wins = 0;
    std::vector<std::string> trail;
    // The camp lost as its recording loses it, played from the camp's start.
    std::unique_ptr<RecordedInputPlayer> defeat;
    bool campStarted = false;
    int defeats = 0;
};
Walk gWalk;
InputRecording gCampDefeat;

VCThreadedInput* Input() { return VCThreadedInput::Current(); }

void Push(uint32_t type, SDL_Scancode key)
{
    if (VCThreadedInput* in = Input()) in->PushSdlEvent(Key(type, key));
}

void Tap(SDL_Scancode key)
{
    Push(SDL_KEYDOWN, key);
    Push(SDL_KEYUP, key);
}

void Type(const char* text)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::snprintf(event.text.text, sizeof event.text.text, "%s", text);
    if (VCThreadedInput* in = Input()) in->PushSdlEvent(event);
}

// The button'th enabled button of a column, from no light: Down to it, then Return.
void Choose(int button)
{
    for (int i = 0; i <= button; ++i) Tap(SDL_SCANCODE_DOWN);
    Tap(SDL_SCANCODE_RETURN);
}

void HoldEscape()
{
    Push(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    gWalk.held = kHeldPasses;
}

int Roll(int sides) { return std::uniform_int_distribution<int>(0, sides - 1)(gWalk.random); }

void Note(const std::string& what)
{
    if (std::getenv("MW_WALK_TRACE") != nullptr) std::fprintf(stderr, "walk: %s\n", what.c_str());
    gWalk.trail.push_back(what);
    if (gWalk.trail.size() > 40) gWalk.trail.erase(gWalk.trail.begin());
}

// ---- what Open a ride lists

void CheckTheRows(MWMenuPage& page)
{
    SaveList* list = nullptr;
    for (MWWidgetFocusable* focusable : page.window.GetLists())
        if (auto* rows = dynamic_cast<SaveList*>(focusable)) list = rows;
    ASSERT_NE(list, nullptr);
    MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
    ASSERT_NE(profile, nullptr);
    const MWCampaign* campaign = MWCampaign::Instance();
    ASSERT_NE(campaign, nullptr);
    const uint32_t missions = static_cast<uint32_t>(campaign->missions.size());
    ASSERT_EQ(missions, 3u);
    const uint32_t last = std::min(profile->highestMission, missions - 1);
    MWQuickSaveGame* quick = profile->GetQuickSave();
    quick->LoadHeader();
    uint16_t row = 0;
    const uint16_t count = list->GetCount();
    for (uint32_t mission = 0; mission <= last; ++mission) {
        SCOPED_TRACE(::testing::Message() << "mission " << mission);
        ASSERT_LT(row, count) << "a mission reached has no row";
        MWSaveGame* start = *list->GetValue(row++);
        EXPECT_NE(dynamic_cast<MWDefaultSaveGame*>(start), nullptr);
        EXPECT_EQ(start->missionIndex, static_cast<int32_t>(mission));
        const std::string& name = campaign->missions[mission].sectionName;
        EXPECT_EQ(start->title, std::u16string(name.begin(), name.end()));
        size_t expected = quick->IsValid() && quick->missionIndex == int32_t(mission) ? 1 : 0;
        for (uint32_t i = 0; i < profile->GetCustomSaves().GetCount(); ++i)
            expected +=
                (*profile->GetCustomSaves().GetAt(int32_t(i)))->missionIndex == int32_t(mission);
        size_t listed = 0;
        while (row < count && dynamic_cast<MWDefaultSaveGame*>(*list->GetValue(row)) == nullptr) {
            EXPECT_EQ((*list->GetValue(row))->missionIndex, int32_t(mission));
            ++listed;
            ++row;
        }
        EXPECT_EQ(listed, expected);
    }
    EXPECT_EQ(row, count) << "rows past the missions reached";
    ++gWalk.loadPagesChecked;
    gWalk.rowsSeenMost = std::max<int>(gWalk.rowsSeenMost, count);
}

// ---- the player's steps on each page

void ActOnMainMenu()
{
    const int r = Roll(10);
    if (r < 6) {
        Note("main: ride out");
        Choose(0);
    } else if (r < 8) {
        Note("main: picture show");
        Choose(2);
    } else {
        Note("main: who made it");
        Choose(3);
    }
}

void ActOnMissionMenu()
{
    const int r = Roll(20);
    if (gWalk.inMission) {
        // Ride out, open a ride, keep a ride, settings, ride again, leave ride.
        if (r < 6) {
            Note("mission menu: Escape resumes");
            Tap(SDL_SCANCODE_ESCAPE);
        } else if (r < 10) {
            Note("mission menu: open a ride");
            Choose(1);
        } else if (r < 14) {
            Note("mission menu: keep a ride");
            Choose(2);
        } else if (r < 15) {
            Note("mission menu: ride again");
            Choose(4);
        } else if (r < 18) {
            Note("mission menu: leave ride, yes");
            Choose(5);
            Choose(5);
        } else {
            Note("mission menu: Escape held");
            HoldEscape();
        }
        return;
    }
    const bool finished = gWalk.profile != nullptr && gWalk.profile->highestMission >= 3;
    // Between missions: ride out (off once the campaign is won), open a ride, settings, ride
    // again (only then), leave ride.
    if (r < 7) {
        Note(finished ? "mission menu: ride again" : "mission menu: ride out");
        Choose(finished ? 2 : 0);
    } else if (r < 13) {
        Note("mission menu: open a ride");
        Choose(finished ? 0 : 1);
    } else if (r < 14) {
        Note("mission menu: settings");
        Choose(finished ? 1 : 2);
    } else if (r < 16) {
        Note("mission menu: leave ride");
        Choose(3);
    } else if (r < 18) {
        Note("mission menu: Escape");
        Tap(SDL_SCANCODE_ESCAPE);
    } else {
        Note("mission menu: Escape held");
        HoldEscape();
    }
}

void ActOnLoadPage()
{
    const int r = Roll(10);
    if (r < 4) {
        Note("open a ride: Escape");
        Tap(SDL_SCANCODE_ESCAPE);
    } else if (r < 5) {
        Note("open a ride: Escape held");
        HoldEscape();
    } else {
        // Into the list, a row down it, and Return loads it.
        const int down = Roll(4);
        Note("open a ride: row " + std::to_string(down));
        Tap(SDL_SCANCODE_RIGHT);
        for (int i = 0; i < down; ++i) Tap(SDL_SCANCODE_DOWN);
        Tap(SDL_SCANCODE_RETURN);
    }
}

void ActOnSavePage()
{
    if (Roll(10) < 6) {
        Note("keep a ride: typed name");
        for (SDL_Scancode letter : {SDL_SCANCODE_R, SDL_SCANCODE_I, SDL_SCANCODE_D, SDL_SCANCODE_E})
            Tap(letter);
        Tap(SDL_SCANCODE_RETURN);
    } else {
        Note("keep a ride: Escape");
        Tap(SDL_SCANCODE_ESCAPE);
    }
}

void Act(MWMenuPage& page)
{
    const std::string name = page.name;
    if (name == "main")
        ActOnMainMenu();
    else if (name == "mission")
        ActOnMissionMenu();
    else if (name == "load")
        ActOnLoadPage();
    else if (name == "save")
        ActOnSavePage();
    else if (name == "victory") {
        Note("victory: a key");
        Tap(SDL_SCANCODE_SPACE);
    } else if (name == "defeat") {
        ++gWalk.defeats;
        Note("defeat: a button");
        Choose(Roll(3));
    } else if (name == "movies") {
        Note("picture show: back");
        if (Roll(2) == 0)
            Tap(SDL_SCANCODE_ESCAPE);
        else
            HoldEscape();
    } else if (name == "confirm") {
        Note("confirm: the right button");
        Tap(SDL_SCANCODE_RIGHT);
        Tap(SDL_SCANCODE_RETURN);
    } else {
        Note(name + ": Escape");
        Tap(SDL_SCANCODE_ESCAPE);
    }
}

void ObservePage(MWMenuPage& page)
{
    if (gWalk.ended) return;
    MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
    if (gWalk.profile == nullptr) gWalk.profile = profile;
    EXPECT_EQ(profile, gWalk.profile) << "another profile became active";
    if (profile != nullptr) {
        EXPECT_GE(profile->highestMission, gWalk.highest) << "the furthest mission went back";
        gWalk.highest = std::max(gWalk.highest, profile->highestMission);
    }
    if (page.pass == 0) gWalk.lastPage = nullptr;
    if (std::strcmp(page.name, "load") == 0 && page.pass == 1) {
        SCOPED_TRACE(::testing::Message()
                     << "after: " << (gWalk.trail.empty() ? "" : gWalk.trail.back()));
        CheckTheRows(page);
    }
    if (gWalk.held > 0) {
        Push(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
        if (--gWalk.held == 0) Push(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
        return;
    }
    if (page.pass < kSettlePasses) return;
    if (gWalk.lastPage == &page && page.pass < gWalk.lastPass + kRetryPasses) return;
    gWalk.lastPage = &page;
    gWalk.lastPass = page.pass;
    if (++gWalk.actions > kActions) {
        gWalk.ended = true;
        QuitRequested = true;
        return;
    }
    Act(page);
}

// ---- in a mission

void ActInMission()
{
    const int r = Roll(20);
    if (r < 7) {
        Note("mission: Escape");
        gWalk.missionKeys.push_back([] { Tap(SDL_SCANCODE_ESCAPE); });
    } else if (r < 10) {
        Note("mission: F5");
        gWalk.missionKeys.push_back([] { Tap(SDL_SCANCODE_F5); });
    } else if (r < 12) {
        Note("mission: F9");
        gWalk.missionKeys.push_back([] { Tap(SDL_SCANCODE_F9); });
    } else if (r < 18) {
        // Left Shift and F11 open the command line; the code word and Return win the mission.
        Note("mission: won from the command line");
        gWalk.missionKeys.push_back([] {
            Push(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT);
            Tap(SDL_SCANCODE_F11);
            Push(SDL_KEYUP, SDL_SCANCODE_LSHIFT);
        });
        gWalk.missionKeys.push_back([] {});
        gWalk.missionKeys.push_back([] { Type("vesko"); });
        gWalk.missionKeys.push_back([] { Tap(SDL_SCANCODE_RETURN); });
    } else {
        Note("mission: Escape held");
        gWalk.missionKeys.push_back([] { HoldEscape(); });
    }
}

void EachFrame(MWGame& game)
{
    if (gWalk.ended) return;
    gWalk.inMission = true;
    gWalk.lastPage = nullptr;
    if (gWalk.held > 0) {
        Push(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
        if (--gWalk.held == 0) Push(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
        return;
    }
    if (gWalk.campStarted) {
        gWalk.campStarted = false;
        // The first camp is always lost, a later one now and then.
        if ((gWalk.defeats == 0 || Roll(3) == 0) && game.input != nullptr) {
            Note("mission: the camp walked into the guard's view");
            gWalk.defeat = std::make_unique<RecordedInputPlayer>(gCampDefeat, *game.input);
        }
    }
    if (gWalk.defeat) {
        if (game.engine != nullptr) gWalk.defeat->Feed(*game.engine, game.framesRun);
        if (!gWalk.defeat->Done() || game.framesRun < SampleRecordings::kCampDefeatFrames) return;
        gWalk.defeat.reset();
    }
    if (!gWalk.missionKeys.empty()) {
        std::function<void()> next = std::move(gWalk.missionKeys.front());
        gWalk.missionKeys.pop_front();
        next();
        return;
    }
    if (game.framesRun < gWalk.nextMissionAction) return;
    gWalk.nextMissionAction = game.framesRun + kFramesPerAction;
    if (++gWalk.actions > kActions) {
        gWalk.ended = true;
        QuitRequested = true;
        return;
    }
    ActInMission();
}

void ObserveStep(const std::string& step)
{
    if (step.rfind("mission ", 0) == 0) {
        gWalk.nextMissionAction = kFramesPerAction;
        gWalk.missionKeys.clear();
        gWalk.defeat.reset();
        gWalk.campStarted = step == std::string("mission ") + SampleCampLevel::kLevelName;
    }
    if (step.rfind("slide show ", 0) == 0) gWalk.inSlideShow = true;
    if (step.rfind("credits ", 0) == 0) gWalk.inSlideShow = false;
    if (step.rfind("result ", 0) == 0) {
        gWalk.inMission = false;
        if (step == "result 2") ++gWalk.wins;
        gWalk.defeat.reset();
    }
}

// Every movie is skipped with Escape as it shows its first pictures.
void SkipTheMovie(const oggdecoder::Packet&, ShaderProgram&, const RenderTarget&)
{
    Tap(SDL_SCANCODE_ESCAPE);
}

// The winners' slide show is ended with Escape as it shows.
void SkipTheSlides()
{
    if (gWalk.inSlideShow) Tap(SDL_SCANCODE_ESCAPE);
}

class FrontEndWalkTest : public SampleLauncherFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EnterLauncher("frontendwalk_", ObserveStep, EachFrame));
        std::string failed;
        ASSERT_TRUE(gCampDefeat.Read(SampleRecordings::CampDefeat(), failed)) << failed;
        MWMenuPage::SetPageObserver(ObservePage);
        MWCinematicPlayer::SetFrameObserver(SkipTheMovie);
        ShellSetPresentObserver(SkipTheSlides);
    }
    void TearDown() override
    {
        MWMenuPage::SetPageObserver(nullptr);
        MWCinematicPlayer::SetFrameObserver(nullptr);
        ShellSetPresentObserver(nullptr);
        gWalk = Walk{};
        SampleLauncherFixture::TearDown();
    }

    void WalkWithSeed(uint32_t seed)
    {
        gWalk = Walk{};
        gWalk.random.seed(seed);
        EXPECT_EQ(LauncherMain(), 0);
        std::string trail;
        for (const std::string& step : gWalk.trail) trail += "\n  " + step;
        EXPECT_TRUE(gWalk.ended) << "the game ended before the walk did; its last steps:" << trail;
        std::printf("%d actions, %d wins, %d defeat screens, Open a ride checked %d times (at most "
                    "%d rows)\n",
                    gWalk.actions, gWalk.wins, gWalk.defeats, gWalk.loadPagesChecked,
                    gWalk.rowsSeenMost);
        EXPECT_GT(gWalk.loadPagesChecked, 0);
    }
};

TEST_F(FrontEndWalkTest, ACarelessPlayersFirstWalk) { WalkWithSeed(20261226u); }

} // namespace
