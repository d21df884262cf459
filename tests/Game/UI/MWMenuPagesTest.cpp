// The main menu and the mission menu run as the player meets them, on real surfaces with our
// sample interface data, a scripted player at the keyboard and pointer: what each button does
// by mode, what the pages leave in the menu object, the statistics and objectives they draw,
// Escape on them and on the pages they open, and that every page ends when the window is closed.
#include "UI/MWMenu.h"

#include "BootMenuAssets/PixelFont.h"
#include "Common/GameSettings.h"
#include "Platform/RwFile.h"
#include "Posse/GameInput.h"
#include "Profile/MWCampaign.h"
#include "Profile/MWPlayerProfile.h"
#include "Profile/MWPlayerProfileManager.h"
#include "Profile/MWSaveGame.h"
#include "SampleData/SampleData.h"
#include "SampleData/SampleLayout.h"
#include "SampleData/SampleMenus.h"
#include "Sound/MWSound.h"
#include "UI/MWDialogue.h"
#include "UI/MWMenuPage.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Font/VCFont.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "VCLIBNG/Text/VCFontRenderer.h"
#include "World/MWEngine.h"
#include "support/GLTestFixture.h"
#include "support/ScratchFolder.h"
#include "support/SdlEvents.h"
#include "support/UI/MenuPagesFixture.h"
#include "support/UI/MenuScript.h"
#include "support/UI/TextLineRows.h"

#include "Platform/Shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class MenuPagesTest : public MenuPagesFixture {};

// ---------------------------------------------------------------------------------------------
// Main menu

TEST_F(MenuPagesTest, MainMenuButtons)
{
    struct Case {
        int button;
        bool result;
        std::vector<std::string> opened;
        std::vector<std::string> played;
    } cases[] = {
        {0, true, {"main"}, {}},
        {4, false, {"main"}, {}},
        // The others come back to the menu, which the closed window then ends.
        {1, false, {"main", "profiles"}, {}},
        {2, false, {"main", "movies"}, {}},
        {3, false, {"main"}, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        campaign.credits = "";
        if (c.button == 3) campaign.credits = "the_credits";
        std::vector<std::string> played = c.played;
        if (c.button == 3) played = {"the_credits"};
        QuitRequested = false;
        Played().clear();
        script->opened.clear();
        script->Choose("main", c.button);
        // The profiles and movies pages are closed with the window, which ends the menu too.
        if (c.button == 3) script->Close("main", 5);
        if (c.button == 1) script->Close("profiles");
        if (c.button == 2) script->Close("movies");
        EXPECT_EQ(menu->RunMainMenu(), c.result);
        EXPECT_EQ(script->opened, c.opened);
        EXPECT_EQ(Played(), played);
        EXPECT_TRUE(script->steps.empty());
    }
}

TEST_F(MenuPagesTest, StatisticsShowTheMissionOneBasedOrTheFinishedLine)
{
    const std::u16string texts[5] = {u"Rider", u"Current", u"Furthest", u"Time", u"All done"};
    profile->name = u"Ada";
    profile->playMinutes = 75;
    struct Case {
        uint32_t current;
        uint32_t highest;
        const char16_t* text;
    } cases[] = {
        {0, 0, u"Rider : Ada\nCurrent : 1\nFurthest : 0\nTime : 75 min"},
        {2, 3, u"Rider : Ada\nCurrent : 3\nFurthest : 3\nTime : 75 min"},
        {4, 4, u"Rider : Ada\nAll done\nFurthest : 4\nTime : 75 min"},
    };
    for (const Case& c : cases) {
        profile->currentMission = c.current;
        profile->highestMission = c.highest;
        EXPECT_EQ(MWMenu::FormatStatistics(*profile, 4, texts), c.text);
    }
    // A long name is cut to the buffer's 1,023 characters.
    profile->name = std::u16string(2000, u'x');
    EXPECT_EQ(MWMenu::FormatStatistics(*profile, 4, texts).size(), 1023u);
}

// The statistics are drawn again, into the page's background, as soon as another profile is
// active; with none active nothing is drawn.
TEST_F(MenuPagesTest, AnotherProfileRedrawsTheStatistics)
{
    MWPlayerProfileManager& profiles = MWPlayerProfileManager::Instance();
    MWPlayerProfile* other = profiles.AddProfile(u"Wilhelmina Quarrington");
    ASSERT_NE(other, nullptr);
    const VCGeoBoundingBox2D box = MWMenuPage::Place(60, 175, 400, 400);
    std::vector<uint32_t> sums;
    auto sample = [&] {
        // What the screen shows of the statistics box.
        VCViewport view;
        uint32_t sum = 0;
        if (!draw.LockViewport(kVCScreenSurfaceId, view, kVCLockRead)) return;
        for (int y = static_cast<int>(box.min.y); y < static_cast<int>(box.max.y); ++y)
            for (int x = static_cast<int>(box.min.x); x < static_cast<int>(box.max.x); ++x)
                sum = sum * 31 + view.pixels[y * (view.pitch / 2) + x];
        draw.ReleaseViewport(view);
        sums.push_back(sum);
    };
    script->Keys("main", {}, 3, sample);
    script->Keys("main", {}, 4, [&] { profiles.activeProfile = other; });
    script->Keys("main", {}, 7, sample);
    script->Keys("main", {}, 8, [&] { profiles.activeProfile = profile; });
    script->Keys("main", {}, 11, sample);
    script->Close("main", 12);
    EXPECT_FALSE(menu->RunMainMenu());
    ASSERT_EQ(sums.size(), 3u);
    EXPECT_NE(sums[0], sums[1]);
    EXPECT_EQ(sums[0], sums[2]);
    EXPECT_TRUE(script->unscripted.empty());
}

// The rider box's four lines stand apart on the screen: rows of background between each line's
// capitals and the next's, at least two of the font's pixels, its stroke's width, high.
TEST_F(MenuPagesTest, TheRiderBoxLinesStandApart)
{
    profile->name = u"Eli Brannock";
    const VCGeoBoundingBox2D box = MWMenuPage::Place(60, 175, 400, 400);
    std::vector<uint16_t> screen;
    script->Keys("main", {}, 3, [&] { screen = textlines::Screen(draw); });
    script->Close("main", 4);
    EXPECT_FALSE(menu->RunMainMenu());
    const SampleMenus::Font& entries = SampleMenus::Fonts()[4];
    ASSERT_NE(std::string(entries.file).find("entries_1"), std::string::npos);
    const auto runs = textlines::InkRuns(
        screen, draw.GetScreenWidth(), static_cast<int>(box.min.x), static_cast<int>(box.min.y),
        static_cast<int>(box.max.x), static_cast<int>(box.max.y), entries.ink);
    textlines::ExpectApart(runs, 4, PixelFont::kGlyphHeight * entries.scale, 2 * entries.scale);
}

// A profile chosen in the profiles page with another screen size: the back buffer takes the
// size, the cursor stays inside it and the page is laid out again for it.
TEST_F(MenuPagesTest, ResolutionChangeRebuildsTheMainMenu)
{
    MWPlayerProfileManager& profiles = MWPlayerProfileManager::Instance();
    MWPlayerProfile* other = profiles.AddProfile(u"Wide");
    ASSERT_NE(other, nullptr);
    other->graphicConfig.SetResolution(VCGeoVector2D(1280, 960));
    script->Choose("main", 1);
    // The second profile's field, then the choose button.
    script->Keys("profiles", {}, 0, [this] { ClickAt(200, 198); });
    script->Keys("profiles", {}, 2, [this] { ClickAt(543, 350); });
    // The page opens again, laid out for the new size, and plays.
    script->Choose("main", 0);
    EXPECT_TRUE(menu->RunMainMenu());
    EXPECT_EQ(script->opened, (std::vector<std::string>{"main", "profiles", "main"}));
    EXPECT_EQ(draw.GetScreenWidth(), 1280);
    EXPECT_EQ(draw.GetScreenHeight(), 960);
    EXPECT_EQ(input->GetCursorBounds().max, VCGeoPoint2D(1280, 960));
    EXPECT_EQ(MWMenuPage::MenuOffset(), VCGeoVector2D(320, 240));
    profiles.activeProfile = profile;
    draw.ResizeBackBuffer(1024, 768);
}

// In the demo the movies and credits buttons do nothing, by keyboard or pointer: the keys step
// over them and a click on them is not an activation.
TEST_F(MenuPagesTest, DemoMoviesAndCreditsAreInert)
{
    Edition = 2;
    campaign.credits = "the_credits";
    // Three Downs reach the quit button past the two disabled ones.
    script->Choose("main", 2);
    EXPECT_FALSE(menu->RunMainMenu());
    EXPECT_TRUE(Played().empty());
    EXPECT_EQ(script->opened, std::vector<std::string>{"main"});

    // The pointer onto the credits button's middle, a click, then the window closes.
    QuitRequested = false;
    script->opened.clear();
    const VCGeoBoundingBox2D credits = MWMenuPage::Place(467, 404, 620, 430);
    const VCGeoPoint2D middle((credits.min.x + credits.max.x) / 2,
                              (credits.min.y + credits.max.y) / 2);
    script->Keys("main", {}, 0, [&] {
        const VCGeoPoint2D at = input->GetCursorPoint();
        input->PushSdlEvent(
            Motion(static_cast<int32_t>(middle.x - at.x), static_cast<int32_t>(middle.y - at.y)));
        input->PushSdlEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
        input->PushSdlEvent(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
    });
    script->Close("main", 6);
    EXPECT_FALSE(menu->RunMainMenu());
    EXPECT_TRUE(Played().empty());
    EXPECT_EQ(script->opened, std::vector<std::string>{"main"});
}

// ---------------------------------------------------------------------------------------------
// Mission menu

struct MissionCase {
    uint32_t mode;
    int button; // among the enabled ones, from the top
    bool result;
    uint16_t request;
    std::vector<std::string> opened;
};

TEST_F(MenuPagesTest, MissionMenuButtonsByMode)
{
    GameInput commands;
    // Enabled buttons by mode: 0 (campaign running) start, load, options, leave; 1 resume,
    // load, save, options, restart, leave; 2 resume, load, options (no skip data), end of the
    // briefing, leave.
    const MissionCase cases[] = {
        {0, 0, true, 0, {"mission"}},
        {0, 1, false, 0, {"mission", "load"}},
        {0, 2, false, 0, {"mission", "options"}},
        {0, 3, false, 0, {"mission"}},
        {1, 0, true, 0, {"mission"}},
        {1, 1, false, 0, {"mission", "load"}},
        {1, 2, false, 0, {"mission", "save"}},
        {1, 3, false, 0, {"mission", "options"}},
        {1, 4, true, 4, {"mission"}},
        {2, 0, true, 0, {"mission"}},
        {2, 2, false, 0, {"mission", "options"}},
        {2, 3, true, 0, {"mission"}},
    };
    for (const MissionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " button " << c.button);
        QuitRequested = false;
        script->opened.clear();
        script->steps.clear();
        menu->request = 0;
        profile->currentMission = 0;
        script->Choose("mission", c.button);
        // The nested pages come back; the window's close then ends the menu.
        if (!c.result) script->Close("mission", 5);
        EXPECT_EQ(menu->RunMissionMenu(c.mode, c.mode == 0 ? nullptr : &commands, 0), c.result);
        EXPECT_EQ(menu->request, c.request);
        EXPECT_EQ(script->opened, c.opened);
        EXPECT_FALSE(menu->menuOpen);
    }
}

// The start button continues from the most recent save only when it is of the current mission;
// after the last mission it is off and the new campaign starts again at the first.
TEST_F(MenuPagesTest, MissionMenuStartAndNewCampaign)
{
    script->Choose("mission", 0);
    EXPECT_TRUE(menu->RunMissionMenu(0, nullptr, 0));
    EXPECT_EQ(menu->request, 0);

    FinishCampaign();
    // Enabled: load, options, new campaign, leave.
    script->Choose("mission", 2);
    EXPECT_TRUE(menu->RunMissionMenu(0, nullptr, 0));
    EXPECT_EQ(menu->request, 4);
    EXPECT_EQ(menu->requestMission, 0);
    EXPECT_TRUE(menu->requestSaveName.empty());
    EXPECT_EQ(profile->currentMission, 0u);
}

// With a save of the current mission the start button continues from the most recent one; the
// newest save of another mission is passed over.
TEST_F(MenuPagesTest, MissionMenuContinuesFromTheMostRecentSave)
{
    MWCustomSaveGame* older = profile->AddCustomSave(0);
    older->date = SystemTime{2026, 3, 2, 1, 10, 0, 0, 0};
    MWCustomSaveGame* newer = profile->AddCustomSave(0);
    newer->date = SystemTime{2026, 3, 2, 1, 11, 0, 0, 0};
    script->Choose("mission", 0);
    EXPECT_TRUE(menu->RunMissionMenu(0, nullptr, 0));
    EXPECT_EQ(menu->request, 1);
    EXPECT_EQ(menu->requestMission, 0);
    EXPECT_EQ(menu->requestSaveName, newer->GetFileName());

    MWCustomSaveGame* elsewhere = profile->AddCustomSave(1);
    elsewhere->date = SystemTime{2026, 3, 3, 2, 0, 0, 0, 0};
    menu->request = 0;
    menu->requestSaveName.clear();
    script->Choose("mission", 0);
    EXPECT_TRUE(menu->RunMissionMenu(0, nullptr, 0));
    EXPECT_EQ(menu->request, 0);
    EXPECT_TRUE(menu->requestSaveName.empty());
}

// During the briefing of the sample mission: the skip button is on once the skip-data file
// exists and asks to skip; the end-of-briefing button reads the briefing save back into the
// running world.
TEST_F(MenuPagesTest, BriefingSkipAndTheBriefingSave)
{
    MWSound sound;
    MWEngine engine(&draw, &sound);
    ASSERT_TRUE(engine.LoadLevel(SampleLayout::kLevelName));
    GameInput commands;

    // Without the skip data the enabled buttons are resume, load, options, end, leave.
    engine.skipSaveName = "skipdata.sav";
    script->Choose("mission", 2);
    script->Close("mission", 5);
    EXPECT_FALSE(menu->RunMissionMenu(2, &commands, 0));
    EXPECT_EQ(menu->request, 0);
    EXPECT_EQ(script->opened, (std::vector<std::string>{"mission", "options"}));
    std::ofstream(engine.skipSaveName, std::ios::binary) << "skip";
    // The window's close asked the program to quit.
    QuitRequested = false;
    script->steps.clear();
    script->opened.clear();
    script->Choose("mission", 2);
    EXPECT_TRUE(menu->RunMissionMenu(2, &commands, 0));
    EXPECT_EQ(menu->request, 3);
    EXPECT_EQ(script->opened, std::vector<std::string>{"mission"});

    engine.tickCounter = 4321;
    ASSERT_TRUE(engine.SaveBriefingGame());
    EXPECT_TRUE(std::filesystem::exists(
        RwNormalisePath((profile->GetFilePrefix() + "Briefing_Current").c_str())));
    engine.tickCounter = 5;
    menu->request = 0;
    script->steps.clear();
    script->Choose("mission", 4);
    EXPECT_TRUE(menu->RunMissionMenu(2, &commands, 0));
    EXPECT_EQ(menu->request, 0);
    EXPECT_EQ(engine.tickCounter, 4321u);
}

TEST_F(MenuPagesTest, SaveIsOffWhileADialogueRuns)
{
    MWDialogue dialogue;
    dialogue.playing = 1;
    GameInput commands;
    // The third enabled button is then the options button.
    script->Choose("mission", 2);
    script->Close("mission", 5);
    EXPECT_FALSE(menu->RunMissionMenu(1, &commands, 0));
    EXPECT_EQ(script->opened, (std::vector<std::string>{"mission", "options"}));
}

TEST_F(MenuPagesTest, MenuKeyResumesAndLeaveNeedsTwoPresses)
{
    GameInput commands;
    for (uint32_t mode : {1u, 2u}) {
        SCOPED_TRACE(mode);
        QuitRequested = false;
        script->Keys("mission", {SDL_SCANCODE_ESCAPE});
        EXPECT_TRUE(menu->RunMissionMenu(mode, &commands, 0));

        // The first press arms the leave button; the window's close ends the menu then.
        const int leave = mode == 1 ? 5 : 4;
        script->Choose("mission", leave);
        script->Close("mission", 5);
        EXPECT_FALSE(menu->RunMissionMenu(mode, &commands, 0));
        EXPECT_TRUE(QuitRequested);

        // A second press leaves.
        QuitRequested = false;
        script->Choose("mission", leave);
        script->Choose("mission", leave, 4);
        EXPECT_FALSE(menu->RunMissionMenu(mode, &commands, 0));
        EXPECT_FALSE(QuitRequested);
        EXPECT_TRUE(script->steps.empty());
    }
    // In the front end one press leaves.
    script->Choose("mission", 3);
    EXPECT_FALSE(menu->RunMissionMenu(0, nullptr, 0));
    EXPECT_FALSE(QuitRequested);
}

// A true answer of the options page lays the front end's page out again without leaving it,
// and in a mission leaves with request 5; a true answer of the load page leaves with true.
TEST_F(MenuPagesTest, OptionsAndLoadAnswers)
{
    GameInput commands;
    // The graphics page asks for a new layout: the options page is built again at once, and
    // when it is left it answers true.
    script->Choose("mission", 2);
    script->Choose("options", 0);
    script->Leave("graphics");
    script->Leave("options");
    script->Close("mission");
    EXPECT_FALSE(menu->RunMissionMenu(0, nullptr, 0));
    // The page was built again: a second opening, ended by the close.
    EXPECT_EQ(script->opened,
              (std::vector<std::string>{"mission", "options", "graphics", "options", "mission"}));
    EXPECT_EQ(menu->request, 0);
    for (uint32_t mode : {1u, 2u}) {
        QuitRequested = false;
        menu->request = 0;
        script->Choose("mission", mode == 1 ? 3 : 2);
        script->Choose("options", 0);
        script->Leave("graphics");
        script->Leave("options");
        EXPECT_TRUE(menu->RunMissionMenu(mode, &commands, 0));
        EXPECT_EQ(menu->request, 5);
    }
    for (uint32_t mode : {0u, 1u, 2u}) {
        QuitRequested = false;
        menu->request = 0;
        script->Choose("mission", 1);
        // The list takes the focus, which selects the first mission's start, and Enter loads it.
        script->Keys("load", {SDL_SCANCODE_LEFT, SDL_SCANCODE_RETURN}, 0, [&] {
            // The pointer off the list first, which would take the keyboard's focus back.
            const VCGeoPoint2D at = input->GetCursorPoint();
            input->PushSdlEvent(Motion(static_cast<int32_t>(-at.x), static_cast<int32_t>(-at.y)));
        });
        EXPECT_TRUE(menu->RunMissionMenu(mode, mode == 0 ? nullptr : &commands, 0));
        EXPECT_EQ(menu->request, MenuRequestLoad);
    }
}

TEST_F(MenuPagesTest, MenuOpenOnlyDuringTheCall)
{
    std::vector<bool> seen;
    script->Close("mission", 0, [&] { seen.push_back(menu->menuOpen); });
    EXPECT_FALSE(menu->menuOpen);
    EXPECT_FALSE(menu->RunMissionMenu(0, nullptr, 0));
    EXPECT_EQ(seen, std::vector<bool>{true});
    EXPECT_FALSE(menu->menuOpen);
}

// Escape leaves the main menu, so the Escape a regained focus presses must not reach it: the
// menu is marked open for the call, and left as it was after it.
TEST_F(MenuPagesTest, MainMenuHoldsBackTheFocusEscape)
{
    std::vector<bool> seen;
    script->Close("main", 0, [&] { seen.push_back(menu->menuOpen); });
    EXPECT_FALSE(menu->RunMainMenu());
    EXPECT_EQ(seen, std::vector<bool>{true});
    EXPECT_FALSE(menu->menuOpen);
}

// The mission-end screen opens the load page outside the other menus: the page holds the focus
// Escape back itself.
TEST_F(MenuPagesTest, LoadPageHoldsBackTheFocusEscape)
{
    std::vector<bool> seen;
    script->Close("load", 0, [&] { seen.push_back(menu->menuOpen); });
    EXPECT_FALSE(menu->RunLoadPage());
    EXPECT_EQ(seen, std::vector<bool>{true});
    EXPECT_FALSE(menu->menuOpen);
}

// Escape as the page's way back: the main menu's leave (the page answers false), and the mission
// menu's leave between missions.
TEST_F(MenuPagesTest, EscapeLeavesTheMainAndMissionMenus)
{
    script->Keys("main", {SDL_SCANCODE_ESCAPE});
    EXPECT_FALSE(menu->RunMainMenu());
    EXPECT_FALSE(QuitRequested) << "left by Escape, not by the window";
    EXPECT_TRUE(script->steps.empty());
    script->Keys("mission", {SDL_SCANCODE_ESCAPE});
    EXPECT_FALSE(menu->RunMissionMenu(0, nullptr, 0));
    EXPECT_FALSE(QuitRequested);
    EXPECT_EQ(menu->request, MenuRequestNone);
}

// Escape on the pages these menus open leaves each as its back button does: what the page
// answers, and nothing kept of a binding changed on the key page; on the save page even while the
// name is being typed.
TEST_F(MenuPagesTest, EscapeLeavesTheOtherPagesAsTheirBackButtons)
{
    GameInput commands;
    const auto keys = profile->activeKeys.codes;
    // The pointer off the page, where it takes nothing from the keyboard.
    auto away = [this] {
        const VCGeoPoint2D at = input->GetCursorPoint();
        input->PushSdlEvent(Motion(static_cast<int32_t>(-at.x), static_cast<int32_t>(-at.y)));
    };
    struct Case {
        const char* page;
        // Keys at the first pass and, two passes later, the keys before Escape.
        std::vector<SDL_Scancode> first, then;
        std::function<bool()> run;
        bool result;
    } cases[] = {
        {"graphics", {}, {}, [&] { return menu->RunGraphicsPage(); }, true},
        {"sound", {}, {}, [&] { return menu->RunSoundPage(); }, true},
        // The first action's row waits, takes "3", and the change is dropped.
        {"keys",
         {SDL_SCANCODE_LEFT, SDL_SCANCODE_RETURN},
         {SDL_SCANCODE_3},
         [&] { return menu->RunKeyConfigPage(); },
         false},
        {"load", {}, {}, [&] { return menu->RunLoadPage(); }, false},
        {"save", {}, {SDL_SCANCODE_A}, [&] { return menu->RunSavePage(&commands); }, false},
        {"movies", {}, {}, [&] { return menu->RunMoviesPage(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        QuitRequested = false;
        script->Keys(c.page, c.first, 0, away);
        std::vector<SDL_Scancode> then = c.then;
        then.push_back(SDL_SCANCODE_ESCAPE);
        script->Keys(c.page, then, 2);
        EXPECT_EQ(c.run(), c.result);
        EXPECT_FALSE(QuitRequested) << "left by Escape, not by the window";
        EXPECT_TRUE(script->steps.empty());
        script->steps.clear();
    }
    EXPECT_EQ(profile->activeKeys.codes, keys);
    EXPECT_EQ(menu->request, MenuRequestNone);
}

TEST_F(MenuPagesTest, EveryPageEndsOnTheQuitFlag)
{
    GameInput commands;
    QuitRequested = true;
    EXPECT_FALSE(menu->RunMainMenu());
    for (uint32_t mode : {0u, 1u, 2u})
        EXPECT_FALSE(menu->RunMissionMenu(mode, mode == 0 ? nullptr : &commands, 0));
    EXPECT_FALSE(menu->menuOpen);
}

// The objectives panel lists the objectives given so far; an id outside the level's text table
// shows nothing (the panel is drawn as without it), and show-all lists every text of the table.
TEST_F(MenuPagesTest, ObjectivesPanelSkipsUnknownIds)
{
    MWDialogue dialogue;
    dialogue.menuTextResource = 202;
    dialogue.menuTextIds = {153, 154};
    VCFont openFont;
    VCFont doneFont;
    ASSERT_TRUE(openFont.Load(MWMenuPage::kListFonts[0]));
    ASSERT_TRUE(doneFont.Load(MWMenuPage::kListFonts[2]));
    VCFontRenderer open(&openFont, 0);
    VCFontRenderer done(&doneFont, 0);
    const VCGeoBoundingBox2D panel = MWMenuPage::Place(463, 265, 633, 480);
    auto draw_ = [&](std::vector<std::pair<int32_t, bool>> entries, uint8_t showAll) {
        menu->objectives.RemoveAll();
        for (const auto& [id, isDone] : entries) {
            menu->AddObjective(id);
            if (isDone) menu->CompleteObjective(id);
        }
        const VCSurfaceId background = draw.CreateSurface(1024, 768, 0);
        draw.Fill(background, nullptr, 0, 0);
        menu->DrawObjectivesPanel(background, panel, showAll, &open, &done);
        std::vector<uint16_t> pixels;
        VCViewport view;
        if (draw.LockViewport(background, view, kVCLockRead)) {
            for (int y = 0; y < 768; ++y)
                for (int x = 0; x < 1024; ++x)
                    pixels.push_back(view.pixels[y * (view.pitch / 2) + x]);
            draw.ReleaseViewport(view);
        }
        draw.DeleteSurface(background);
        return pixels;
    };
    const auto empty = draw_({}, 0);
    const auto one = draw_({{0, false}}, 0);
    ASSERT_FALSE(one.empty());
    EXPECT_NE(one, empty) << "the objective's text is drawn";
    EXPECT_EQ(draw_({{0, false}, {2, false}, {-1, false}, {70000, false}}, 0), one);
    EXPECT_NE(draw_({{0, true}}, 0), one) << "a done objective in the other font";
    EXPECT_EQ(draw_({}, 1), draw_({{0, true}, {1, true}}, 0)) << "show-all: every text, done";
}

// A mission index past the campaign's list shows neither a stale map nor a marker: the page
// still opens and ends.
TEST_F(MenuPagesTest, NoMissionShowsNoMarker)
{
    campaign.currentMission = 7;
    script->Close("mission", 2);
    EXPECT_FALSE(menu->RunMissionMenu(0, nullptr, 0));
}

// Without an active profile the main menu lays itself out for 1024 x 768.
TEST_F(MenuPagesTest, MainMenuWithoutAProfile)
{
    MWPlayerProfileManager& profiles = MWPlayerProfileManager::Instance();
    profiles.activeProfile = nullptr;
    EXPECT_EQ(MWMenuPage::Resolution(), VCGeoVector2D(1024, 768));
    EXPECT_EQ(MWMenuPage::MenuOffset(), VCGeoVector2D(192, 144));
    script->Choose("main", 0);
    EXPECT_TRUE(menu->RunMainMenu());
    profiles.activeProfile = profile;
}

} // namespace
