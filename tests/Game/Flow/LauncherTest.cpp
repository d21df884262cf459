// The launcher with missions that only answer a scripted result: search paths by edition and
// language, the order of the long-lived objects, what each run result leads to in and outside
// menu mode, the demo's one level, an empty campaign; and the shared small routines.
#include "Flow/Launcher.h"

#include "Common/GameSettings.h"
#include "Profile/MWCampaign.h"
#include "Profile/MWPlayerProfileManager.h"
#include "UI/MWMenu.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Input/VCInput.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "support/GLTestFixture.h"
#include "support/ScratchFolder.h"
#include "support/SdlEvents.h"
#include "support/UI/MenuScript.h"

#include "Platform/Shell.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Scripted {
    uint32_t result;
    uint32_t missionIndex = 0;
};

std::vector<std::string> gSteps;
std::deque<Scripted> gResults;
std::string gNamedLevel;
// The menu's pending request as each mission starts.
std::vector<uint16_t> gRequestsAtStart;

class ScriptedMission : public LauncherMission {
public:
    uint32_t Run() override
    {
        gRequestsAtStart.push_back(MWMenu::Current()->request);
        if (gResults.empty()) return 5;
        const Scripted next = gResults.front();
        gResults.pop_front();
        MWMenu::Current()->requestMission = static_cast<uint16_t>(next.missionIndex);
        return next.result;
    }
};

std::unique_ptr<LauncherMission> MakeScripted(const std::string&, VCThreadedInput*, MWSound*,
                                              VCResourceManager*)
{
    return std::make_unique<ScriptedMission>();
}

// A mission that waits for the pause key after a tap of it that lies wholly in the wait's first
// pass: the press and its release queued together. A wait that misses the press would run until
// the guard closes the window.
bool gWaitEndedByKey = false;

uint32_t CloseTheWindow(uint32_t, void*)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    return 0;
}

class TappedPauseMission : public LauncherMission {
public:
    explicit TappedPauseMission(VCThreadedInput* input) : m_input(input) {}
    uint32_t Run() override
    {
        m_input->PushSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_P));
        m_input->PushSdlEvent(Key(SDL_KEYUP, SDL_SCANCODE_P));
        const SDL_TimerID guard = SDL_AddTimer(10000, CloseTheWindow, nullptr);
        WaitForKeyPress(ScancodeToKeyIndex(SDL_SCANCODE_P), 0);
        gWaitEndedByKey = !QuitRequested;
        SDL_RemoveTimer(guard);
        return 5;
    }

private:
    VCThreadedInput* m_input;
};

std::unique_ptr<LauncherMission> MakeTappedPause(const std::string&, VCThreadedInput* input,
                                                 MWSound*, VCResourceManager*)
{
    return std::make_unique<TappedPauseMission>(input);
}

void Observe(const std::string& step)
{
    gSteps.push_back(step);
    if (step == "store settings" && !gNamedLevel.empty())
        GameSettings::Current().levelName = gNamedLevel;
}

void ObservePlay(MWCampaign::Play kind, const std::string& name)
{
    gSteps.push_back((kind == MWCampaign::Play::Cinematic ? "cinematic " : "slides ") + name);
}

constexpr const char* kCampaign = "[M1]\r\nlevel=L1\r\ncinematic=c1\r\nslide=s1\r\n"
                                  "[M2]\r\nlevel=L2\r\ncinematic=c2\r\nslide=s2\r\n"
                                  "[Final]\r\noutro=outro\r\ncredits=credits\r\n"
                                  "slidewin=win\r\nslideexit=exit\r\nhalverdane=logo\r\n";

class LauncherTest : public GLTestFixture {
protected:
    void SetUp() override
    {
        LinkShaderFolder();
        scratch = std::make_unique<ScratchDirectory>("launcher_");
        LinkShaderFolder();
        std::filesystem::create_directories("data/configuration");
        ClearSearchPaths();
        gSteps.clear();
        gResults.clear();
        gNamedLevel.clear();
        gRequestsAtStart.clear();
        SetLauncherMissionFactory(MakeScripted);
        SetLauncherObserver(Observe);
        MWCampaign::SetPlayObserver(ObservePlay);
        MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
        profile->currentMission = profile->highestMission = 0;
        Edition = 1;
        TextLanguage = 0;
        DemoLanguage = 0;
        QuitRequested = false;
    }
    void TearDown() override
    {
        SetLauncherMissionFactory(nullptr);
        SetLauncherObserver(nullptr);
        MWCampaign::SetPlayObserver(nullptr);
        ClearSearchPaths();
        GameSettings::Current() = GameSettings{};
        Edition = 0;
        scratch.reset();
    }

    static void WriteCampaign(const char* name, const std::string& text)
    {
        std::ofstream(std::string("data/configuration/") + name, std::ios::binary) << text;
    }

    // The steps that start with the prefix, in order.
    static std::vector<std::string> Steps(const std::vector<std::string>& prefixes)
    {
        std::vector<std::string> kept;
        for (const std::string& step : gSteps)
            for (const std::string& prefix : prefixes)
                if (step.rfind(prefix, 0) == 0) {
                    kept.push_back(step);
                    break;
                }
        return kept;
    }

    // The launcher with the quit flag down, the menus played by the script (a menu it does not
    // expect closes the window).
    int RunLauncher()
    {
        QuitRequested = false;
        return LauncherMain();
    }
    // The main menu's play and the mission menu's start.
    void PlayFromTheMenus() { script.Choose("main", 0).Choose("mission", 0); }

    std::unique_ptr<ScratchDirectory> scratch;
    MenuScript script;
};

TEST_F(LauncherTest, SearchPathsByEditionAndLanguage)
{
    // Text language index 0 to 5 gives languages 1, 2, 3, 6, 4, 5; the demo's index 0 to 3 the
    // first four of them.
    struct Case {
        int32_t edition;
        uint8_t languageIndex;
        std::vector<std::string> paths;
    } cases[] = {
        {2, 1, {"localisation_demo\\french\\", "localisation\\french\\", "demo\\"}},
        {2, 2, {"localisation_demo\\german\\", "localisation\\german\\", "demo\\"}},
        {2, 3, {"localisation_demo\\spanish\\", "localisation\\spanish\\", "demo\\"}},
        {2, 0, {"demo\\"}},
        {3, 2, {"localisation_addon\\english\\", "addon\\"}},
        {1, 1, {"localisation\\french\\"}},
        {1, 2, {"localisation\\german\\"}},
        {1, 4, {"localisation\\italian\\"}},
        {1, 5, {"localisation\\russian\\"}},
        {1, 3, {"localisation\\spanish\\"}},
        {1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.edition << " " << int(c.languageIndex));
        gSteps.clear();
        ClearSearchPaths();
        Edition = c.edition;
        TextLanguage = DemoLanguage = c.languageIndex;
        EXPECT_EQ(RunLauncher(), 0);
        std::vector<std::string> expected;
        for (const std::string& path : c.paths) expected.push_back("search path " + path);
        expected.push_back("search path localisation\\english\\");
        expected.push_back("search path ");
        EXPECT_EQ(Steps({"search path"}), expected);
        // The demo's and the add-on's profiles and saves carry their own prefix.
        const char* prefix = c.edition == 2 ? "Demo_" : c.edition == 3 ? "Addon_" : "";
        EXPECT_EQ(GameSettings::Current().profilePath, GetPrefPath() + prefix);
    }
}

TEST_F(LauncherTest, LongLivedObjectsAreDeletedInReverseOrder)
{
    WriteCampaign("ridge.cpg", kCampaign);
    PlayFromTheMenus();
    EXPECT_EQ(RunLauncher(), 0);
    const std::vector<std::string> expected = {
        "create campaign", "create draw manager", "load profiles", "create resources",
        "create input",    "create menu",         "create sound",  "delete menu",
        "delete input",    "delete resources",    "delete sound",  "delete draw manager"};
    EXPECT_EQ(
        Steps({"create", "load", "delete menu", "delete i", "delete r", "delete s", "delete d"}),
        expected);
    const GameSettings& settings = GameSettings::Current();
    EXPECT_EQ(settings.versionBuild, 28);
    EXPECT_EQ(settings.versionText, "Release Version");
    EXPECT_EQ(settings.configurationFolder, "Data\\Configuration");
    EXPECT_EQ(settings.scriptOptions, 1);
    EXPECT_EQ(settings.profilePath, GetPrefPath());
    EXPECT_EQ(ScreenCentrePoint, VCGeoPoint2D(512.0f, 384.0f));
}

TEST_F(LauncherTest, RunResultsInMenuMode)
{
    struct Case {
        const char* what;
        std::vector<Scripted> results;
        std::vector<std::string> steps;
        uint32_t currentMission; // the profile's afterwards
    } cases[] = {
        {"1 plays the mission again without its cinematic, 5 returns to the main menu",
         {{1}, {5}},
         {"cinematic logo", "cinematic c1", "slides s1", "mission L1", "result 1", "slides s1",
          "mission L1", "result 5", "slides exit"},
         0},
        {"2 moves on; after the last mission the ending plays and no exit slide show",
         {{2}, {2}},
         {"cinematic logo", "cinematic c1", "slides s1", "mission L1", "result 2", "cinematic c2",
          "slides s2", "mission L2", "result 2", "cinematic outro", "slides win",
          "cinematic credits"},
         2},
        {"6 plays the saved game's mission, without its cinematic",
         {{6, 1}, {5}},
         {"cinematic logo", "cinematic c1", "slides s1", "mission L1", "result 6", "slides s2",
          "mission L2", "result 5", "slides exit"},
         1},
        {"3 and 4 change nothing",
         {{3}, {4}, {5}},
         {"cinematic logo", "cinematic c1", "slides s1", "mission L1", "result 3", "cinematic c1",
          "slides s1", "mission L1", "result 4", "cinematic c1", "slides s1", "mission L1",
          "result 5", "slides exit"},
         0},
    };
    WriteCampaign("ridge.cpg", kCampaign);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gSteps.clear();
        ClearSearchPaths();
        // The launcher loads the stored profiles: the case starts from a stored first mission.
        MWPlayerProfile* stored = MWPlayerProfileManager::GetActiveProfile();
        stored->currentMission = stored->highestMission = 0;
        MWPlayerProfileManager::Save();
        gResults.assign(c.results.begin(), c.results.end());
        PlayFromTheMenus();
        EXPECT_EQ(RunLauncher(), 0);
        EXPECT_TRUE(script.steps.empty());
        EXPECT_EQ(Steps({"cinematic", "slides", "mission", "result"}), c.steps);
        EXPECT_TRUE(gResults.empty());
        EXPECT_EQ(MWPlayerProfileManager::GetActiveProfile()->currentMission, c.currentMission);
    }
}

// After the last mission the mission menu's new campaign starts the first mission afresh, and
// its restart request is done with: the mission does not find it still pending.
TEST_F(LauncherTest, NewCampaignLeavesNoRestartPending)
{
    WriteCampaign("ridge.cpg", kCampaign);
    gResults.assign({{5}});
    // The profile the launcher loaded has won both missions; the mission menu's enabled buttons
    // are then load, options, new campaign and leave.
    const auto finished = [] {
        MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
        profile->currentMission = profile->highestMission = 2;
    };
    script.Choose("main", 0, 0, finished).Choose("mission", 2);
    EXPECT_EQ(RunLauncher(), 0);
    EXPECT_TRUE(script.steps.empty());
    EXPECT_EQ(Steps({"mission"}), std::vector<std::string>{"mission L1"});
    EXPECT_EQ(gRequestsAtStart, std::vector<uint16_t>{0});
    EXPECT_EQ(MWPlayerProfileManager::GetActiveProfile()->currentMission, 0u);
}

TEST_F(LauncherTest, NamedLevelPlaysAtOnceAndQuitsOnResult5)
{
    WriteCampaign("ridge.cpg", kCampaign);
    gNamedLevel = "Direct";
    gResults = {{2}, {5}};
    EXPECT_EQ(RunLauncher(), 0);
    // No menus, cinematics or slide shows; won moves on to the campaign's next mission.
    EXPECT_EQ(Steps({"cinematic c", "slides", "mission", "result"}),
              (std::vector<std::string>{"mission Direct", "result 2", "mission L2", "result 5",
                                        "slides exit"}));
    EXPECT_EQ(GameSettings::Current().quitRequested, 1);
}

TEST_F(LauncherTest, DemoPlaysOnlyItsOneLevel)
{
    Edition = 2;
    for (const char* level : {"Level_01", "Level_00"}) {
        SCOPED_TRACE(level);
        gSteps.clear();
        ClearSearchPaths();
        WriteCampaign("demo.cpg", std::string("[D]\r\nlevel=") + level + "\r\n");
        gResults = {{5}};
        PlayFromTheMenus();
        EXPECT_EQ(RunLauncher(), 0);
        EXPECT_EQ(Steps({"mission"}).size(), std::string(level) == "Level_00" ? 1u : 0u);
    }
}

TEST_F(LauncherTest, EmptyOrMissingCampaignEnds)
{
    for (const char* text : std::vector<const char*>{"", "; nothing but a comment\r\n", nullptr}) {
        gSteps.clear();
        ClearSearchPaths();
        std::filesystem::remove("data/configuration/ridge.cpg");
        if (text != nullptr) WriteCampaign("ridge.cpg", text);
        // No mission to start: the mission menu offers no start, and is left.
        script.Choose("main", 0).Leave("mission");
        EXPECT_EQ(RunLauncher(), 0);
        EXPECT_TRUE(script.steps.empty());
        EXPECT_TRUE(Steps({"mission"}).empty());
    }
}

// The pause's wait ends on a press anywhere among the records of a pass, not on the key's state
// after them.
TEST_F(LauncherTest, ATapWithinOnePassEndsTheKeyWait)
{
    WriteCampaign("ridge.cpg", kCampaign);
    SetLauncherMissionFactory(MakeTappedPause);
    gWaitEndedByKey = false;
    PlayFromTheMenus();
    EXPECT_EQ(RunLauncher(), 0);
    EXPECT_EQ(Steps({"result"}), std::vector<std::string>{"result 5"});
    EXPECT_TRUE(gWaitEndedByKey);
}

// Escape held down goes back one page only: the key-downs its repeat queues while the next page
// opens under it are no press of that page's (the main menu's leave would end the game). Once the
// key is up, a fresh press goes back again.
TEST_F(LauncherTest, AHeldEscapeGoesBackOnePageOnly)
{
    WriteCampaign("ridge.cpg", kCampaign);
    const auto push = [](uint32_t type) {
        return [type] { MWMenu::Current()->input->PushSdlEvent(Key(type, SDL_SCANCODE_ESCAPE)); };
    };
    struct Case {
        const char* what;
        // How the script reaches the page left with Escape: the main menu's and the mission
        // menu's buttons (the button'th enabled one).
        std::vector<std::pair<const char*, int>> path;
        const char* heldOn;
        const char* backOn;
        // The pages opened; the last one is closed by the script.
        std::vector<std::string> opened;
    } cases[] = {
        {"Open a ride back to the mission menu",
         {{"main", 0}, {"mission", 1}},
         "load",
         "mission",
         {"main", "mission", "load", "main"}},
        {"the picture show back to the main menu",
         {{"main", 2}},
         "movies",
         "main",
         {"main", "movies"}},
        {"the mission menu back to the main menu",
         {{"main", 0}},
         "mission",
         "main",
         {"main", "mission", "main"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script.steps.clear();
        script.opened.clear();
        script.unscripted.clear();
        for (const auto& [page, button] : c.path) script.Choose(page, button);
        script.Keys(c.heldOn, {}, 1, push(SDL_KEYDOWN));
        // The held key's repeat, a key-down at each pass of the page beneath, then its release.
        for (int repeat = 0; repeat < 4; ++repeat) script.Keys(c.backOn, {}, 1, push(SDL_KEYDOWN));
        script.Keys(c.backOn, {}, 1, push(SDL_KEYUP));
        // A fresh press on the mission menu leaves it; the main menu is closed.
        if (std::string(c.backOn) == "mission") script.Keys(c.backOn, {SDL_SCANCODE_ESCAPE}, 1);
        script.Close("main", 1);
        EXPECT_EQ(RunLauncher(), 0);
        EXPECT_TRUE(script.steps.empty());
        EXPECT_TRUE(script.unscripted.empty()) << script.unscripted.front();
        EXPECT_EQ(script.opened, c.opened);
    }
}

// A tap of Escape that leaves a page, its release and the next press queued once the page
// beneath is back but before it takes input (a quick player, a slow machine): that press is the
// page beneath's own, and it goes back again.
TEST_F(LauncherTest, AFreshEscapeQueuedBeforeThePageBeneathTakesInputGoesBackAgain)
{
    WriteCampaign("ridge.cpg", kCampaign);
    const auto push = [](std::vector<uint32_t> types) {
        return [types] {
            for (uint32_t type : types)
                MWMenu::Current()->input->PushSdlEvent(Key(type, SDL_SCANCODE_ESCAPE));
        };
    };
    script.Choose("main", 0).Choose("mission", 1);
    script.Keys("load", {}, 1, push({SDL_KEYDOWN}));
    script.Keys("mission", {}, 1, push({SDL_KEYUP, SDL_KEYDOWN}));
    script.Keys("main", {}, 1, push({SDL_KEYUP}));
    script.Close("main", 1);
    EXPECT_EQ(RunLauncher(), 0);
    EXPECT_TRUE(script.steps.empty());
    EXPECT_EQ(script.opened, (std::vector<std::string>{"main", "mission", "load", "main"}));
}

TEST(LauncherRoutinesTest, NarrowToWide)
{
    EXPECT_EQ(NarrowToWide(std::string(63, 'a')), std::u16string(63, u'a'));
    EXPECT_EQ(NarrowToWide(std::string(64, 'a')), u"");
    EXPECT_EQ(NarrowToWide("Caf\xC3\xA9 \xF0\x9F\x90\x8E"), u"Caf\u00E9 \U0001F40E");
    for (const char* invalid : {"\xC3", "a\x80", "\xC0\xAF", "\xED\xA0\x80", "\xF8\x88\x80\x80"})
        EXPECT_EQ(NarrowToWide(invalid), u"") << invalid;
}

TEST(LauncherRoutinesTest, TaskSwitchKeysAreConsumedOnce)
{
    struct Case {
        std::vector<uint8_t> down;
        bool fires;
    } cases[] = {
        {{0x0F, 0x38}, true}, {{0x0F, 0xB8}, true}, {{0x01, 0x1D}, true},
        {{0x01, 0x9D}, true}, {{0x0F}, false},      {{0x38, 0x01}, false},
    };
    for (const Case& c : cases) {
        std::array<uint8_t, 256> keys{};
        for (uint8_t key : c.down) keys[key] = 1;
        keys[0x20] = 1;
        WindowFocused = true;
        PlatformFocusLost = 1;
        EXPECT_EQ(CheckTaskSwitchKeys(keys.data()), c.fires);
        // Held on, the combination does not fire again: its keys were cleared.
        EXPECT_FALSE(CheckTaskSwitchKeys(keys.data()));
        EXPECT_EQ(keys[0x20], 1);
        EXPECT_EQ(WindowFocused, !c.fires);
    }
    // A focus loss the platform reported counts once.
    std::array<uint8_t, 256> none{};
    WindowFocused = false;
    PlatformFocusLost = 1;
    EXPECT_TRUE(CheckTaskSwitchKeys(none.data()));
    EXPECT_FALSE(CheckTaskSwitchKeys(none.data()));
    WindowFocused = true;
    PlatformFocusLost = 0;
}

} // namespace
