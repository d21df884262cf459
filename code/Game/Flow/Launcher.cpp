/*
 * Runs the game from start-up to shutdown: it creates the long-lived objects in a fixed order,
 * alternates between menus and missions, and deletes the objects at the end. The level to play
 * travels in the settings' levelName, which the campaign is asked to fill and StartMission reads.
 * A load or restart travels in the menu's request, which may stay pending until the new mission
 * picks it up. Each mission's result decides whether the inner loop plays on, returns to the main
 * menu or ends the program.
 */
#include "Flow/Launcher.h"

#include "Common/GameClock.h"
#include "Common/GameSettings.h"
#include "Flow/MWGame.h"
#include "Posse/MWGameInputTranslator.h"
#include "Profile/MWCampaign.h"
#include "Profile/MWPlayerProfileManager.h"
#include "Sound/MWSound.h"
#include "UI/MWMenu.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "VCLIBNG/Resource/VCResourceManager.h"

#include "Platform/FramePresentation.h"
#include "Platform/Language.h"
#include "Platform/Shell.h"

#include <SDL.h>

#include <array>
#include <cstring>

VCGeoPoint2D ScreenCentrePoint;

namespace {

constexpr const char* kLauncherSource = "Launcher";
// The levelName that stands for no level given at start-up; it switches the menus on.
constexpr const char* kNoLevel = "NoLevelSpecified";
// The one level that edition 2 plays.
constexpr const char* kDemoLevel = "Level_00";

LauncherMissionFactory gMissionFactory = nullptr;
LauncherObserver gObserver = nullptr;

void Note(const std::string& step)
{
    if (gObserver) gObserver(step);
}

void AddPath(const std::string& prefix)
{
    AddSearchPath(prefix);
    Note("search path " + prefix);
}

// Language folder, edition folder, English, then loose files.
void AddEditionSearchPaths(int32_t edition, int32_t language)
{
    // Indexed by language id. Slot 0 is empty, and ids outside 1 to 6 get an empty name below
    // instead of reading past the array.
    static constexpr const char* kLanguageNames[7] = {"",        "english", "french", "german",
                                                      "italian", "russian", "spanish"};
    const char* name = language >= 1 && language <= 6 ? kLanguageNames[language] : "";
    if (edition == 2) {
        if (language == 2 || language == 3 || language == 6) {
            AddPath(std::string("localisation_demo\\") + name + "\\");
            AddPath(std::string("localisation\\") + name + "\\");
        }
        AddPath("demo\\");
    } else if (edition == 3) {
        AddPath("localisation_addon\\english\\");
        AddPath("addon\\");
    } else if (edition == 1 && language >= 2 && language <= 6) {
        AddPath(std::string("localisation\\") + name + "\\");
    }
    AddPath("localisation\\english\\");
    AddPath("");
}

// Wraps MWGame as a LauncherMission and owns it. Making one already loads the level, in MWGame's
// constructor, and deleting it takes the world down.
class GameMission : public LauncherMission {
public:
    GameMission(const std::string& levelName, VCThreadedInput* input, MWSound* sound,
                VCResourceManager* resources)
        : m_game(std::make_unique<MWGame>(levelName, input, sound, resources))
    {}
    uint32_t Run() override { return m_game->Run(); }

private:
    std::unique_ptr<MWGame> m_game;
};

std::unique_ptr<LauncherMission> MakeGameMission(const std::string& levelName,
                                                 VCThreadedInput* input, MWSound* sound,
                                                 VCResourceManager* resources)
{
    return std::make_unique<GameMission>(levelName, input, sound, resources);
}

} // namespace

// The factory is read once, at the start of Main, so a later change has no effect on a running
// launcher.
void SetLauncherMissionFactory(LauncherMissionFactory factory) { gMissionFactory = factory; }

void SetLauncherObserver(LauncherObserver observer) { gObserver = observer; }

void SetLauncherInput(VCThreadedInput* input) { SetWaitInput(input); }

bool GameFocusRegained()
{
    // The world object clears its background-valid byte here once it exists.
    if (MWGameInputTranslator* translator = MWGameInputTranslator::Current())
        translator->ResetKeys();
    // The focus hook is installed before the menu is created, so a null menu counts as closed.
    const MWMenu* menu = MWMenu::Current();
    return menu && menu->menuOpen;
}

namespace {

// The launcher's long-lived objects and the state of its loop of menus and missions.
class GameLauncher {
public:
    int Main();

private:
    // Two flags end the program: the settings' own request, which the launcher and its menus'
    // results set, and the global QuitRequested, which MWGame's run loop also obeys.
    bool Quit() const { return m_settings.quitRequested != 0 || QuitRequested; }
    void CreateCampaignAndSettings();
    void CreateLongLivedObjects();
    void LoadCampaignAndResources();
    void StartInputAndLogos();
    bool ChooseMission();
    void PlayMissions();
    // What the mission start found: play the level, look for the next one, or stop playing.
    enum class MissionStart {
        // Play means levelName is ready to run; NextLevel makes PlayMissions call StartMission
        // again with the newly selected name; Stop leaves the inner loop at once.
        Play,
        NextLevel,
        Stop
    };
    MissionStart StartMission();
    void RunMission();
    void ApplyMissionResult(uint32_t result);
    void FinishCampaign();
    void ShutDown();

    LauncherMissionFactory m_makeMission = nullptr;
    MWCampaign m_campaign;
    GameSettings& m_settings = GameSettings::Current();
    // These raw pointers are created during start-up and deleted in ShutDown, except m_profile,
    // which belongs to the profile manager.
    VCDrawManager* m_drawManager = nullptr;
    VCResourceManager* m_resources = nullptr;
    VCThreadedInput* m_input = nullptr;
    MWMenu* m_menu = nullptr;
    MWSound* m_sound = nullptr;
    MWPlayerProfile* m_profile = nullptr;
    // Decided once, from the level name at start-up. Without menus the named level is played
    // directly, and quitting it ends the program.
    bool m_menuMode = false;
    // Covers only the cinematic before a mission; the slide show plays whatever its value.
    bool m_playCinematic = true;
    bool m_backToMainMenu = false;
    // Cleared when the campaign is finished and not set again, so ShutDown then leaves out the
    // exit slide show.
    bool m_exitSlideShow = true;
};

int GameLauncher::Main()
{
    ShellSetFocusHook(GameFocusRegained);
    m_makeMission = gMissionFactory ? gMissionFactory : MakeGameMission;
    CreateCampaignAndSettings();
    CreateLongLivedObjects();
    LoadCampaignAndResources();
    StartInputAndLogos();
    while (!Quit()) {
        // Main menu.
        m_playCinematic = true;
        if (m_menuMode && !m_menu->RunMainMenu()) m_settings.quitRequested = 1;
        // Fetched again after each main menu, so that the choices below work on the profile that
        // is active now.
        m_profile = MWPlayerProfileManager::GetActiveProfile();
        if (Quit()) break;
        // Leaving the mission menu leads back to the main menu, not out of the program.
        if (!ChooseMission()) continue;
        PlayMissions();
    }
    ShutDown();
    return 0;
}

// 1 to 5: campaign, settings, search paths (the screen saver and the window icon have no part
// to play under SDL here).
void GameLauncher::CreateCampaignAndSettings()
{
    Note("create campaign");
    // SDL's screen saver call needs the video subsystem, so a run without video skips it.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_DisableScreenSaver();
    m_settings.StoreStartValues(Edition, GetPrefPath());
    Note("store settings");
    SDL_Log("Launcher: edition %d, language %d", static_cast<int>(Edition), LauncherLanguageId());
    // The search paths are in place before the profiles, the campaign and the resource files are
    // loaded.
    AddEditionSearchPaths(Edition, LauncherLanguageId());
}

// 6 to 9: the long-lived objects and the screen.
void GameLauncher::CreateLongLivedObjects()
{
    m_drawManager = new VCDrawManager();
    Note("create draw manager");
    MWPlayerProfileManager::Load();
    Note("load profiles");
    m_resources = new VCResourceManager();
    Note("create resources");
    m_input = new VCThreadedInput();
    SetWaitInput(m_input);
    Note("create input");
    m_menu = new MWMenu(m_input);
    Note("create menu");
    // The screen can be initialised only now, because its size comes from the active profile,
    // which needs the profiles loaded first.
    m_profile = MWPlayerProfileManager::GetActiveProfile();
    const VCGeoVector2D resolution = m_profile->graphicConfig.resolution;
    m_drawManager->Initialize(static_cast<uint16_t>(resolution.x),
                              static_cast<uint16_t>(resolution.y), 1);
}

// 10 to 13: campaign file, first mission, sound, resource files.
void GameLauncher::LoadCampaignAndResources()
{
    m_campaign.Load(Edition == 2 ? "Data\\Configuration\\demo.cpg"
                                 : "Data\\Configuration\\Ridge.cpg");
    // Tested before SelectMission is handed the same levelName, since the marker is gone once a
    // real level name replaces it.
    m_menuMode = m_settings.levelName == kNoLevel;
    if (m_menuMode) m_campaign.SelectMission(MWCampaign::kFirstMission, m_settings.levelName);
    m_sound = new MWSound();
    Note("create sound");
    // A failure here is only reported: the sound object stays and is still passed to the missions.
    if (!m_sound->ReloadProfileSettings())
        ReportMessage(1, kLauncherSource, 817, "WARNING: sound initialisation failed");
    for (const char* file : {"Data\\Interface\\default.res", "Data\\Interface\\Texts.res",
                             "Data\\Sounds\\Expressions\\Expressions.res"})
        m_resources->LoadResourceFile(file);
}

// 14 to 16: cursor, input, the logos.
void GameLauncher::StartInputAndLogos()
{
    const VCGeoVector2D resolution = m_profile->graphicConfig.resolution;
    m_input->SetCursorTarget(kVCScreenSurfaceId);
    m_input->SetCursorShown(m_settings.hideCursor == 0 ? 1 : 0);
    m_input->SetCursorPoint(VCGeoPoint2D(0.0f, 0.0f), VCGeoPoint2D(0.0f, 0.0f));
    m_input->Start();
    m_input->SetCursor(kMenuCursor, 1);
    // Set before the first menu or mission centres its pointer; a resolution of 1024 by 768 gives
    // 512, 384.
    ScreenCentrePoint = VCGeoPoint2D(resolution.x * 0.5f, resolution.y * 0.5f);
    // Drops a quit request left in the settings by start-up; one made during the logos still
    // counts when the main loop begins.
    m_settings.quitRequested = 0;
    m_input->SetInputActive(0);
    m_campaign.PlayPublisherLogo();
    m_campaign.PlayDeveloperLogo();
    m_campaign.PlayDemoCinematic();
    m_input->SetInputActive(1);
}

// The mission menu picks the mission (or a save of one); false when it was left for the main
// menu.
bool GameLauncher::ChooseMission()
{
    if (m_menuMode && !m_menu->RunMissionMenu(0, nullptr, 0)) return false;
    // Still set from the last return to the main menu; left so, it would keep PlayMissions from
    // running at all.
    m_backToMainMenu = false;
    if (!m_menuMode) return true;
    bool selected;
    if (m_menu->request == MenuRequestLoad) {
        selected = m_campaign.SelectMission(MWCampaign::kMissionAt, m_settings.levelName,
                                            m_menu->requestMission);
        m_profile->SetCurrentMission(m_menu->requestMission);
        m_playCinematic = false;
        // With a save name the request stays pending: MWGame's StartRun loads that save and clears
        // it. Without one the mission starts from its beginning, so nothing may remain to be
        // loaded.
        if (m_menu->requestSaveName.empty()) m_menu->request = MenuRequestNone;
    } else {
        selected = m_campaign.SelectMission(MWCampaign::kMissionAt, m_settings.levelName,
                                            m_profile->currentMission);
        // A new campaign's restart is carried out here, by starting the mission afresh; left
        // pending, it would restart the mission again when its menu is next resumed.
        if (m_menu->request == MenuRequestRestart) m_menu->request = MenuRequestNone;
    }
    // No such mission: nothing to play.
    if (!selected) m_settings.levelName.clear();
    // True even when no mission was found: the empty name makes StartMission ask the campaign for
    // the next one.
    return true;
}

void GameLauncher::PlayMissions()
{
    while (!m_backToMainMenu && !Quit()) {
        const MissionStart start = StartMission();
        if (start == MissionStart::Stop) break;
        if (start == MissionStart::Play) RunMission();
    }
}

GameLauncher::MissionStart GameLauncher::StartMission()
{
    if (m_menuMode) {
        // The earlier state is put back afterwards rather than input being switched on regardless.
        const uint8_t wasActive = gInputActive;
        m_input->SetInputActive(0);
        if (m_playCinematic) m_campaign.PlayCurrentCinematic();
        m_campaign.PlayCurrentSlideShow();
        m_input->SetInputActive(wasActive);
    }
    // An empty name fails this test too, so edition 2 quits here instead of looking for a next
    // mission.
    if (Edition == 2 && m_settings.levelName != kDemoLevel) {
        m_settings.quitRequested = 1;
        return MissionStart::Stop;
    }
    if (!m_settings.levelName.empty()) return MissionStart::Play;
    // Past the last mission there is nothing to play: never spin here.
    if (!m_campaign.SelectMission(MWCampaign::kNextMission, m_settings.levelName)) {
        m_settings.levelName.clear();
        if (m_menuMode)
            m_backToMainMenu = true;
        else
            m_settings.quitRequested = 1;
    }
    return MissionStart::NextLevel;
}

void GameLauncher::RunMission()
{
    std::unique_ptr<LauncherMission> mission =
        m_makeMission(std::string(m_settings.levelName), m_input, m_sound, m_resources);
    Note("mission " + m_settings.levelName);
    // Done after the mission is made, because MWGame's constructor creates the translator; a
    // mission from another factory may have none.
    if (MWGameInputTranslator* translator = MWGameInputTranslator::Current())
        translator->ResetKeys();
    m_profile->StartPlayTime();
    const uint32_t result = mission->Run();
    Note("result " + std::to_string(result));
    // Applied before the profiles are saved, so that a won mission's progress is part of what Save
    // writes.
    ApplyMissionResult(result);
    m_profile->StopPlayTime();
    MWPlayerProfileManager::Save();
    mission.reset();
    Note("delete mission");
    // Empties the menu's objectives so that the next mission does not start with this one's.
    m_menu->objectives.RemoveAll();
}

void GameLauncher::ApplyMissionResult(uint32_t result)
{
    switch (result) {
    // levelName stays as it is, so PlayMissions starts the same level again, from a named save if
    // one is still requested.
    case MWGame::kRestart:
        if (m_menu->requestSaveName.empty()) m_menu->request = MenuRequestNone;
        m_playCinematic = false;
        break;
    case MWGame::kWon:
        m_profile->AdvanceMission();
        // Compared after the advance: with 12 missions, a currentMission of 12 means the last one
        // has been won.
        if (m_profile->currentMission < m_campaign.missions.size()) {
            m_campaign.SelectMission(MWCampaign::kNextMission, m_settings.levelName);
            m_playCinematic = true;
        } else {
            FinishCampaign();
        }
        break;
    case MWGame::kQuit:
        m_backToMainMenu = true;
        // Without menus there is no main menu to return to, so the program ends.
        if (!m_menuMode) m_settings.quitRequested = 1;
        break;
    // The mission that was left could not load another level's save; the pending request is
    // carried out by the mission started next.
    case MWGame::kLoadOtherMission:
        m_profile->SetCurrentMission(m_menu->requestMission);
        m_campaign.SelectMission(MWCampaign::kMissionAt, m_settings.levelName,
                                 m_menu->requestMission);
        if (m_menu->requestSaveName.empty()) m_menu->request = MenuRequestNone;
        m_playCinematic = false;
        break;
    // Other results change nothing, so the same level is started again.
    default: break;
    }
}

// The last mission won: the outro, the winners' slide show and the credits.
void GameLauncher::FinishCampaign()
{
    // Input stays off through all the closing pages and comes back for the main menu.
    m_input->SetInputActive(0);
    Note("outro " + m_campaign.outro);
    m_campaign.PlayOutro();
    Note("slide show " + m_campaign.slideWin);
    m_campaign.PlaySlideShow(m_campaign.slideWin, m_campaign.finalSlideDelay);
    Note("credits " + m_campaign.credits);
    m_campaign.PlayCredits();
    Note("campaign finished");
    m_input->SetInputActive(1);
    m_backToMainMenu = true;
    m_exitSlideShow = false;
    m_playCinematic = true;
}

void GameLauncher::ShutDown()
{
    m_input->SetInputActive(0);
    if (m_exitSlideShow) m_campaign.PlaySlideShow(m_campaign.slideExit, m_campaign.finalSlideDelay);
    m_input->Stop();
    // The menu was made with the input, so it is deleted first.
    delete m_menu;
    Note("delete menu");
    // Cleared before the input is deleted, so that the shared waits are not left with a dangling
    // pointer.
    SetWaitInput(nullptr);
    delete m_input;
    Note("delete input");
    delete m_resources;
    Note("delete resources");
    delete m_sound;
    Note("delete sound");
    delete m_drawManager;
    Note("delete draw manager");
    ShellSetFocusHook(nullptr);
}

} // namespace

int LauncherMain()
{
    GameLauncher launcher;
    return launcher.Main();
}
