// The game's part of a regained focus: the translator forgets its keys, and an open menu
// keeps the shell from pressing Escape. The whole launcher from its menus, the window losing
// the focus in the camp and getting it back: the window shows the camp's own picture while it
// is away, and the camp's own menu over it as the menu opens.
#include "AI/MWPathFinder.h"
#include "Flow/Launcher.h"
#include "Flow/MWGame.h"
#include "Posse/MWGameInputTranslator.h"
#include "SampleData/InputRecording.h"
#include "SampleData/SampleRecordings.h"
#include "UI/MWMenu.h"
#include "World/MWEngine.h"
#include "support/Flow/MissionRunFixture.h"
#include "support/Flow/RecordedInputPlayer.h"
#include "support/Flow/SampleLauncherFixture.h"
#include "support/Flow/WindowPicture.h"
#include "support/SdlEvents.h"
#include "support/UI/MenuScript.h"

#include "Platform/FramePresentation.h"
#include "Platform/Shell.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

int EscapesQueued()
{
    SDL_Event events[8];
    const int count = SDL_PeepEvents(events, 8, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYUP);
    int escapes = 0;
    for (int i = 0; i < count; ++i) escapes += events[i].key.keysym.scancode == SDL_SCANCODE_ESCAPE;
    return escapes;
}

TEST(LauncherFocusTest, TranslatorKeysResetAndMenuHoldsBackEscape)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    ShellSetFocusHook(GameFocusRegained);
    Edition = 1;
    SDL_Event gained{};
    gained.type = SDL_WINDOWEVENT;
    gained.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_Event lost = gained;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;

    // Nothing exists yet: no menu is open, so Escape goes down and up.
    EXPECT_FALSE(GameFocusRegained());
    ShellEventFilter(lost);
    ShellEventFilter(gained);
    EXPECT_EQ(EscapesQueued(), 2);

    {
        MWGameInputTranslator translator;
        translator.previousKeys[17] = 1;
        translator.previousKeys[255] = 1;
        translator.record.watchMode = 1;
        translator.zoomKeyDown = 1;
        MWMenu menu;
        menu.menuOpen = true;
        ShellEventFilter(lost);
        ShellEventFilter(gained);
        EXPECT_EQ(EscapesQueued(), 0);
        EXPECT_EQ(translator.previousKeys[17], 0);
        EXPECT_EQ(translator.previousKeys[255], 0);
        EXPECT_EQ(translator.record.watchMode, 0);
        EXPECT_EQ(translator.zoomKeyDown, 0);
        menu.menuOpen = false;
        ShellEventFilter(lost);
        ShellEventFilter(gained);
        EXPECT_EQ(EscapesQueued(), 2);
    }
    EXPECT_EQ(MWGameInputTranslator::Current(), nullptr);
    EXPECT_EQ(MWMenu::Current(), nullptr);

    ShellSetFocusHook(nullptr);
    Edition = 0;
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// ---- the window's picture while the focus is away

// The part of the pixels equal in both, within a box of the 1024 x 768 picture (the window shows
// it whole, scaled); 0 for pictures of different sizes or none.
double SharedPart(const WindowPicture& a, const WindowPicture& b, int left, int top, int right,
                  int bottom)
{
    if (a.width != b.width || a.height != b.height || a.rgb.empty() || b.rgb.empty()) return 0.0;
    const double scale = a.width / 1024.0;
    const int x0 = static_cast<int>(left * scale), x1 = static_cast<int>(right * scale);
    const int y0 = static_cast<int>(top * scale), y1 = static_cast<int>(bottom * scale);
    int same = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const size_t at = (static_cast<size_t>(a.height - 1 - y) * a.width + x) * 3;
            same += a.rgb[at] == b.rgb[at] && a.rgb[at + 1] == b.rgb[at + 1] &&
                    a.rgb[at + 2] == b.rgb[at + 2];
            ++all;
        }
    return all == 0 ? 0.0 : double(same) / all;
}

// What the launcher showed, followed from the presentation and the run loop's pauses.
struct FocusWatch {
    WindowPicture shown;             // the last picture shown
    WindowPicture mainMenu;          // the main menu as it stood
    WindowPicture missionsMenu;      // the first mission's menu between missions
    WindowPicture lastCampFrame;     // the camp's frame shown as the focus went
    WindowPicture menuOpening;       // the first picture of the camp's own menu
    std::vector<WindowPicture> back; // shown from the focus's return to the menu's opening
    int mission = 0;
    bool away = false;
    bool returned = false;
    bool menuOpened = false;
    uint32_t pausesAway = 0;
    uint32_t pausesShowingTheCamp = 0;
    uint32_t shownSincePause = 0;
};
FocusWatch gWatch;
InputRecording gFirstMission;
std::unique_ptr<RecordedInputPlayer> gFirstPlayer;

void ReadWindow()
{
    WindowPicture& picture = gWatch.shown;
    ReadWindowPicture(picture);
    ++gWatch.shownSincePause;
    if (gWatch.away && gWatch.lastCampFrame.rgb.empty()) gWatch.lastCampFrame = picture;
    if (gWatch.returned && !gWatch.menuOpened) gWatch.back.push_back(picture);
}

void ObserveFocusLauncher(const std::string& step)
{
    if (step.rfind("mission ", 0) == 0) ++gWatch.mission;
    if (step.rfind("result ", 0) == 0 && gWatch.mission == 2) QuitRequested = true;
}

void PlayToTheCampAndLoseTheFocus(MWGame& game)
{
    if (game.framesRun == 0 || game.input == nullptr || game.engine == nullptr) return;
    if (gWatch.mission == 1) {
        if (!gFirstPlayer) {
            game.engine->pathFinder->SetSynchronous(true);
            gFirstPlayer = std::make_unique<RecordedInputPlayer>(gFirstMission, *game.input);
        }
        gFirstPlayer->Feed(*game.engine, game.framesRun);
        if (game.framesRun > SampleRecordings::kFirstMissionFrames) QuitRequested = true;
        return;
    }
    // Mid-camp, with no key pressed, the window loses the focus: the shell reads it from SDL's
    // queue when this frame is shown.
    if (gWatch.mission == 2 && game.framesRun == 40) {
        SDL_Event lost = WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        ASSERT_EQ(SDL_PushEvent(&lost), 1);
        gWatch.away = true;
    }
}

// The run loop's pauses while the window has no focus; at the fifth the focus comes back.
void PauseAway(uint32_t ms)
{
    if (ms != 100 || !gWatch.away || gWatch.returned) return;
    if (WindowFocused) return;
    ++gWatch.pausesAway;
    if (gWatch.shownSincePause > 0 && gWatch.shown == gWatch.lastCampFrame)
        ++gWatch.pausesShowingTheCamp;
    gWatch.shownSincePause = 0;
    if (gWatch.pausesAway == 5) {
        SDL_Event gained = WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        ASSERT_EQ(SDL_PushEvent(&gained), 1);
        gWatch.returned = true;
    }
}

class LauncherFocusPlayTest : public missionrun::SampleLauncherFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(
            EnterLauncher("launcherfocus_", ObserveFocusLauncher, PlayToTheCampAndLoseTheFocus));
        std::string error;
        ASSERT_TRUE(gFirstMission.Read(SampleRecordings::FirstMissionVictory(), error)) << error;
        gWatch = FocusWatch{};
        gFirstPlayer.reset();
        ShellSetPresentObserver(ReadWindow);
        missionrun::gOnSleep = PauseAway;
        SDL_PumpEvents();
        SDL_FlushEvent(SDL_WINDOWEVENT);
    }
    void TearDown() override
    {
        ShellSetPresentObserver(nullptr);
        missionrun::gOnSleep = nullptr;
        SampleLauncherFixture::TearDown();
        gFirstPlayer.reset();
    }
};

TEST_F(LauncherFocusPlayTest, TheWindowShowsTheCampWhileAwayAndTheCampsMenuAsItOpens)
{
    MenuScript script;
    // The pictures of the pages shown before: the main menu, and the first mission's menu.
    script.Choose("main", 0, 3, [] { gWatch.mainMenu = gWatch.shown; });
    script.Choose("mission", 0, 3, [] { gWatch.missionsMenu = gWatch.shown; });
    script.Keys("victory", {SDL_SCANCODE_SPACE}, 2);
    // The Escape of the focus's return opens the camp's menu.
    script.Keys("mission", {}, 0, [] {
        gWatch.menuOpening = gWatch.shown;
        gWatch.menuOpened = true;
    });
    script.Close("mission", 3);
    EXPECT_EQ(LauncherMain(), 0);
    EXPECT_EQ(gWatch.mission, 2);
    EXPECT_TRUE(script.unscripted.empty());
    ASSERT_TRUE(gWatch.returned);
    ASSERT_TRUE(gWatch.menuOpened);
    ASSERT_FALSE(gWatch.mainMenu.rgb.empty());
    ASSERT_FALSE(gWatch.missionsMenu.rgb.empty());
    ASSERT_FALSE(gWatch.lastCampFrame.rgb.empty());

    // Away, the game pauses; at every pause the window has been shown the camp's frame of the
    // moment the focus went, and no other picture.
    EXPECT_EQ(gWatch.pausesAway, 5u);
    EXPECT_EQ(gWatch.pausesShowingTheCamp, gWatch.pausesAway);

    // Back: the camp's frames, then its menu, with the camp round its panels: never the main
    // menu's picture, nor the first mission's menu.
    gWatch.back.push_back(gWatch.menuOpening);
    for (const WindowPicture& picture : gWatch.back) {
        EXPECT_LT(SharedPart(picture, gWatch.mainMenu, 0, 0, 1024, 768), 0.2);
        EXPECT_LT(SharedPart(picture, gWatch.missionsMenu, 0, 0, 1024, 768), 0.2);
    }
    // Right of the objectives and above the buttons the menu shows the camp itself.
    EXPECT_GT(SharedPart(gWatch.menuOpening, gWatch.lastCampFrame, 700, 40, 1000, 380), 0.9);
}

} // namespace
