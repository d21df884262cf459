#include "Flow/MWGame.h"

#include "AI/MWArtificialIntelligence.h"
#include "Common/GameClock.h"
#include "Common/GameSettings.h"
#include "Common/MWCursorIds.h"
#include "Common/MWGameRecord.h"
#include "Common/MWRunningMission.h"
#include "Common/MakeBriefingPrefix.h"
#include "Elements/MWElementActorAnimal.h"
#include "Flow/Launcher.h"
#include "Platform/FramePresentation.h"
#include "Platform/Shell.h"
#include "Platform/ShellRandom.h"
#include "Posse/MWCheatConsole.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWGameInputTranslator.h"
#include "Profile/MWCampaign.h"
#include "Profile/MWPlayerProfileManager.h"
#include "Profile/MWSaveGame.h"
#include "ScriptCompiler/VirtualMachineLIB/VCSimpleVirtualMachine.h"
#include "Sound/MWSound.h"
#include "UI/MWDialogue.h"
#include "UI/MWMenu.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "VCLIBNG/Picture/VCPictureTarga.h"
#include "View/MWDrawManager.h"
#include "World/MWEngine.h"

#include <SDL.h>

#include <cstdio>
#include <optional>
#include <vector>

namespace {

MWGame* gGame = nullptr;
MWGame::FrameObserver gFrameObserver = nullptr;
constexpr const char* kGameSource = "..\\code\\Game\\MWGame";
constexpr const char* kQuickSaveName = MWQuickSaveGame::kFileName;
constexpr uint16_t kWatchCursor = MWCursorIds::kWatching;
constexpr uint16_t kExamineCursor = MWCursorIds::kExamine;
constexpr uint16_t kMarker = 0x7777;
// Save versions up to this one carry no quick-action blink words.
constexpr uint32_t kLastVersionWithoutBlinks = 270;
constexpr uint32_t kFramePeriodMs = 40;
constexpr uint32_t kFrameSleepBelowMs = 35;
constexpr int kLastScreenshot = 998;

void Report(int level, int line, const char* text)
{
    ReportMessage(level, kGameSource, line, "%s", text);
}

constexpr const char* kLoadFailed = "STRENG VERBOTEN : Load failed !";

std::string RestartSaveName() { return MakeBriefingPrefix() + "Restart"; }

MWPlayerProfile* ActiveProfile() { return MWPlayerProfileManager::GetActiveProfile(); }

uint32_t CurrentMissionIndex()
{
    const MWCampaign* campaign = MWCampaign::Instance();
    return campaign != nullptr ? campaign->currentMission : 0;
}

// What the menus and the script natives ask of the running mission.
uint16_t RunningPlayTime()
{
    const MWGame* game = MWGame::Instance();
    return game != nullptr ? game->playTimeMinutes : 0;
}

void ResetRunningQuickActions()
{
    if (MWGame* game = MWGame::Instance()) game->ResetQuickActionButtons();
}

// The interface times its double presses and key repeats on the game's clock, as the frames are
// paced: an unpaced replay's presses are as far apart as its frames, whatever the machine's speed.
uint32_t InterfaceNow() { return CurrentGameClock().now(); }

// Where the program's random sequence stood when the running mission was made. The mission
// draws from it (its level start before the behaviour seeds it, then its play); once it is
// deleted the sequence goes on from there again, so that the next mission starts as it would
// have in a program that played nothing before.
uint32_t gRandomBeforeMission = 1;

void InstallRunningMissionHooks()
{
    MWRunningMissionHooks hooks;
    hooks.playTimeMinutes = RunningPlayTime;
    hooks.resetQuickActionButtons = ResetRunningQuickActions;
    SetRunningMissionHooks(hooks);
}

} // namespace

MWGame::MWGame()
{
    gGame = this;
    InstallRunningMissionHooks();
    BuildHUD();
}

MWGame::MWGame(std::string levelName, VCThreadedInput* inputArgument, MWSound* soundArgument,
               VCResourceManager* resourcesArgument)
{
    const GameSettings& settings = GameSettings::Current();
    gRandomBeforeMission = ShellRandomState();
    playTimeMinutes = 0;
    gGame = this;
    InstallRunningMissionHooks();
    drawManager = VCDrawManager::gInstance;
    input = inputArgument;
    sound = soundArgument;
    resources = resourcesArgument;
    alternatePause = 0;
    hudDirty = 0;

    translator = new MWGameInputTranslator();
    preparingQuickAction = 0;
    const MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
    screenWidth = static_cast<uint16_t>(profile->graphicConfig.resolution.x);
    screenHeight = static_cast<uint16_t>(profile->graphicConfig.resolution.y);
    blinkActive = 0;
    blinkCount = blinkFrames = 0;
    if (settings.screenThumbnail != 0 && drawManager != nullptr)
        screenThumbnail.Create(*drawManager, "Marshwind.avi", kVCScreenSurfaceId,
                               settings.thumbnailScale);
    if (input != nullptr) input->SetCursorTarget(kVCScreenSurfaceId);
    if (settings.createViewSurface != 0 && drawManager != nullptr)
        drawManager->CreateViewSurface(VCGeoBoundingBox2D(0.0f, 0.0f, screenWidth, screenHeight));

    // The compiled script lies beside the level file, under the level's own name.
    VCSimpleVirtualMachine::Initialize(settings.levelsFolder + "\\" + levelName);
    overlayDrawer = new MWDrawManager(drawManager);
    if (input != nullptr) input->SetInputActive(0);
    engine = new MWEngine(drawManager, sound);
    ReportMessage(1, kGameSource, __LINE__, "Using state file named %s", levelName.c_str());
    levelLoaded = engine->LoadLevel(levelName);
    if (input != nullptr) input->SetInputActive(1);
    ui.SetDrawTarget(kVCScreenSurfaceId);
    ui.keyboard.SetClock(InterfaceNow);
    // The minimap is the root's first window, the dialogue window its last.
    BuildHUD();
    reloadPicture = 1;
    hoverReloadPicture = panelMember = actionType = hoverPanelPicture = 0;
    quickBlinkCount.fill(0);
    quickBlinkFrames.fill(0);

    engine->LoadOverlayResources(resources);
    if (drawManager != nullptr) drawManager->SetBlankFlag(false);
    if (sound != nullptr) sound->StartLevelSounds();
    engine->CreateMobileSoundSources();
    SetScrollExclusions();
    engine->dialogue.SetDrawTarget(kVCScreenSurfaceId);
    ui.AddWindow(&engine->dialogue);
    LoadShortcutKeys();
}

MWGame::~MWGame()
{
    if (engine != nullptr) {
        // Every sound stops before the world goes.
        if (sound != nullptr) sound->StopAll(1);
        VCSimpleVirtualMachine::Shutdown();
        ui.RemoveWindow(&engine->dialogue);
        delete engine;
        engine = nullptr;
        delete overlayDrawer;
        delete translator;
        ShellSeedRandom(gRandomBeforeMission);
    }
    if (gGame == this) gGame = nullptr;
}

MWGame* MWGame::Instance() { return gGame; }

bool SerializeGameRecord(VCFile& file, GameInput* input)
{
    MWGame* game = MWGame::Instance();
    std::unique_ptr<MWGame> stand;
    if (game == nullptr) game = (stand = std::make_unique<MWGame>()).get();
    return game->Serialize(file, input);
}

void MWGame::SetFrameObserver(FrameObserver observer) { gFrameObserver = observer; }

std::u16string MWGame::MakeWidgetText(const std::string& text) { return NarrowToWide(text); }

void MWGame::SetScrollExclusions()
{
    if (translator == nullptr) return;
    const MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
    const float w = profile->graphicConfig.resolution.x;
    const float h = profile->graphicConfig.resolution.y;
    translator->ClearNoScrollSegments();
    translator->AddNoScrollSegment({0.0f, h - 46.0f}, {0.0f, h - 3.0f});
    translator->AddNoScrollSegment({2.0f, h - 1.0f}, {46.0f, h - 1.0f});
    translator->AddNoScrollSegment({w - 46.0f, h - 1.0f}, {w - 3.0f, h - 1.0f});
    translator->AddNoScrollSegment({w - 1.0f, h - 3.0f}, {w - 1.0f, h - 46.0f});
}

void MWGame::StartMissionClock()
{
    if (clockStart == -1) clockStart = static_cast<int32_t>(CurrentGameClock().now() & 0x7FFFFFFF);
}

void MWGame::StopMissionClock()
{
    if (clockStart == -1) return;
    const uint32_t now = CurrentGameClock().now() & 0x7FFFFFFF;
    playTimeMs += (now - static_cast<uint32_t>(clockStart)) & 0x7FFFFFFF;
    playTimeMinutes = static_cast<uint16_t>(playTimeMs / 60000);
    clockStart = -1;
}

bool MWGame::LoadSave(const std::string& name, GameInput* gameInput)
{
    // A dialogue never runs on into the loaded game: the loaded one resumes from its block.
    engine->dialogue.Stop();
    RestoreSelectionPortraits();
    return engine->SaveOrLoadGame(name, gameInput, false);
}

void MWGame::ResetInputAfterLoad(GameInput& g)
{
    ui.ResetInput();
    for (uint8_t* flag :
         {&g.menuKeyHeld, &g.menuRequested, &g.scrollUp, &g.scrollDown, &g.scrollRight,
          &g.scrollLeft, &g.quickSave, &g.quickLoad, &g.commandLineOpen, &g.screenshot,
          &g.modifierHeld, &g.watchMode, &g.watchLatched, &g.examineMode, &g.defaultModeHeld,
          &g.cycleBeacon, &g.fixedKeyFlag, &g.planMode, &g.auxiliaryFlag})
        *flag = 0;
    g.auxiliaryWord = 0;
    g.mouseEvents = 0;
    SendHudToggle(g);
    if (engine->QueryState(MWEngine::kStateOrderByteSet) == 1) g.saveIndicator = 1;
}

void MWGame::SendHudToggle(const GameInput& g)
{
    translator->SetCommandState(g.hudToggle != 0 ? MWGameInputTranslator::kSetHudToggle
                                                 : MWGameInputTranslator::kClearHudToggle);
}

void MWGame::WriteScreenshot(GameInput& g, VCPicture& picture)
{
    g.screenshot = 0;
    if (g.defaultModeHeld != 0) {
        // The demo leaves the whole-level picture empty.
        if (Edition != 2) engine->RenderWholeLevel(picture, g);
    } else if (drawManager != nullptr) {
        picture.GrabSurface(*drawManager, kVCScreenSurfaceId);
    }
    if (g.modifierHeld != 0) picture.MedianFilter(3, 3);
    char name[32];
    int number = 0;
    for (; number < kLastScreenshot; ++number) {
        std::snprintf(name, sizeof(name), "screen%03d.tga", number);
        if (!FileExists(name)) break;
    }
    std::snprintf(name, sizeof(name), "screen%03d.tga", number);
    picture.Save(name);
    picture.FreePixels();
}

// The run loop's own state, kept from frame to frame.
struct MWGame::RunState {
    explicit RunState(MWEngine* world) : dialogue(world->dialogue), console(world) {}

    GameSettings& settings = GameSettings::Current();
    const GameClock& clock = CurrentGameClock();
    MWMenu* menu = MWMenu::Current();
    MWDialogue& dialogue;
    MWCheatConsole console;
    VCPictureTarga picture;
    GameInput g;
    VCMouseInput record;
    std::array<uint8_t, 256> keys{};
    // Keys still down from before the mission took input (the menu over it, a movie, a dropped
    // queue): a held Escape let go after the menu would open it again.
    VCHeldOverKeys heldOver;
    uint8_t tickResult = MWEngine::kGoOn;
    uint32_t frameStart = 0;
    bool wasFocused = true;
    bool resumePending = false;
    bool clearEventsPending = false;
    bool consoleInputOff = false;
    bool menuPending = false;
    bool drawnInFocus = false;
    bool captureThumbnail = true;
    bool panelHidden = false;
    bool frozen = false;
    bool panelRebuildPending = false;
};

uint32_t MWGame::Run()
{
    RunState s(engine);
    // The command line's code words reach the alternate pause through its pointer.
    s.console.alternatePause = &alternatePause;
    s.g.memberHealth.fill(100);
    framesRun = 0;

    // A level that did not load is never played.
    if (!levelLoaded) return LeaveRun(kQuit);
    if (const RunExit exit = StartRun(s)) return LeaveRun(*exit);
    for (;;) {
        if (QuitRequested) return LeaveRun(kQuit);
        if (!HoldFocus(s)) continue;
        BeginFrame(s);
        if (const RunExit exit = RunEventPass(s)) return LeaveRun(*exit);
        NoteMenuRequest(s);
        UpdateInputControl(s);
        if (const RunExit exit = EndMission(s)) return LeaveRun(*exit);
        TickWorld(s);
        HandlePause(s);
        DrawWorld(s);
        PaceAndPresent(s);
    }
}

uint32_t MWGame::LeaveRun(uint32_t result)
{
    // Every return joins the path finder's worker.
    engine->StopPathFinder();
    return result;
}

void MWGame::SetInputActive(uint8_t on)
{
    if (input != nullptr) input->SetInputActive(on);
}

void MWGame::ClearInputEvents()
{
    if (input != nullptr) input->ClearEvents();
}

void MWGame::CentrePointer()
{
    ui.SetPointerPoint(ScreenCentrePoint);
    if (input != nullptr) input->SetCursorPoint(ScreenCentrePoint, input->GetHotSpot());
}

bool MWGame::CanSaveOrLoad()
{
    return engine->QueryState(MWEngine::kStateZoomOutPending) == 0 &&
           engine->QueryState(MWEngine::kStateZoomInPending) == 0;
}

bool MWGame::LoadOrRestart(const std::string& name, GameInput* with, int line, const char* failure)
{
    // A failed load may leave a half-loaded world: play on only from the restart save; false
    // when there is none either, and the mission must start afresh from its level.
    if (LoadSave(name, with)) return true;
    Report(1, line, failure);
    return LoadSave(RestartSaveName(), nullptr);
}

MWGame::RunExit MWGame::StartRun(RunState& s)
{
    LoadShortcutKeys();
    if (input != nullptr) input->SetCursorShown(s.settings.hideCursor == 0 ? 1 : 0);
    translator->TranslateKeys(s.keys.data());
    ui.ProcessInput(s.record, s.keys.data(), true);
    CentrePointer();
    ClearInputEvents();
    s.record.dx = s.record.dy = s.record.wheel = 0;
    engine->StartPathFinder();
    // The start actions may ask for a member's number.
    MWElementActorPC::NumberPosse(engine->posseList);
    engine->RunSpecialActionsOfSelection();
    // The behaviour and the animals start before the restart save, which keeps them started.
    MWArtificialIntelligence::StartLevel();
    for (MWElementActorAnimal* animal : std::vector<MWElementActorAnimal*>(engine->animalList))
        if (animal != nullptr) animal->InitBehaviour();
    engine->CaptureThumbnail();
    engine->SaveOrLoadGame(RestartSaveName(), nullptr, true);
    if (s.menu != nullptr && s.menu->request == MenuRequestLoad) {
        if (!LoadOrRestart(s.menu->requestSaveName, &s.g, __LINE__, kLoadFailed)) return kRestart;
        s.menu->request = MenuRequestNone;
    }
    StartMissionClock();
    return std::nullopt;
}

bool MWGame::HoldFocus(RunState& s)
{
    // A lost window pauses the game until it is back. Each pause shows the last frame again: a
    // window system may give the window a fresh buffer while it is away (a compositor taking
    // the window back from the screen), which shows whatever its memory last held, earlier
    // screens' pictures, until the game presents again.
    if (s.g.focusLost != 0 || (s.wasFocused && !WindowFocused)) {
        s.wasFocused = false;
        s.resumePending = true;
        if (sound != nullptr) sound->PauseAll();
        s.g.focusLost = 0;
        WindowFocused = false;
        ShowLastFrameAgain();
        SleepTenthSecond();
        return false;
    }
    if (!WindowFocused) {
        ShowLastFrameAgain();
        SleepTenthSecond();
        return false;
    }
    if (s.resumePending) {
        translator->ResetKeys();
        s.keys.fill(0);
        if (sound != nullptr) sound->ResumeAll();
        s.resumePending = false;
    }
    s.wasFocused = true;
    return true;
}

void MWGame::ShowLastFrameAgain()
{
    // The screen still holds the frame last shown: nothing draws between a flip and the next
    // frame.
    if (drawManager != nullptr) drawManager->Flip();
}

void MWGame::BeginFrame(RunState& s)
{
    s.frameStart = s.clock.now();
    if (s.clearEventsPending) {
        CentrePointer();
        ClearInputEvents();
        s.clearEventsPending = false;
    }
}

MWGame::RunExit MWGame::RunEventPass(RunState& s)
{
    // The pause and the screenshot are taken after the pass: a tap of their keys counts in
    // whichever record of the pass it lies, not only in the last one.
    bool pause = false;
    bool screenshot = false;
    // Once per queued input record, once when none is queued.
    for (bool first = true; first || (input != nullptr && input->GetEventCount() > 0);
         first = false) {
        if (KeepCommandLine(s)) break;
        ReadInputRecord(s);
        pause = pause || s.g.pauseToggle != 0;
        screenshot = screenshot || s.g.screenshot != 0;
        if (const RunExit exit = EndBriefing(s)) return exit;
        if (const RunExit exit = RunMissionMenu(s)) return exit;
        if (const RunExit exit = QuickSaveAndLoad(s)) return exit;
        ApplySelectionKeys(s);
        ProcessHudAndOrders(s);
        // The records after the one that asks for the pause are the pause's own: its wait reads
        // them, so that a second tap already queued (or its press alone) ends the pause instead
        // of being taken here and lost to it.
        if (pause) break;
    }
    if (pause) s.g.pauseToggle = 1;
    if (screenshot) s.g.screenshot = 1;
    return std::nullopt;
}

bool MWGame::KeepCommandLine(RunState& s)
{
    GameInput& g = s.g;
    if (g.commandLineOpen != 0) {
        if (!s.consoleInputOff) {
            // The mission takes no input while the line is open; the keys type into the line.
            s.consoleInputOff = true;
            ClearInputEvents();
            SetInputActive(0);
            if (input != nullptr) input->SetTextInput(true);
            // From here on the typed keys reach the line; what was typed before is gone.
            SDL_Log("Command line: open");
        }
        if (!s.console.OnKey(NextTypedCharacter()))
            g.commandLineOpen = translator->record.commandLineOpen = 0;
        if (g.commandLineOpen != 0) {
            ShowCommandLine();
            if (drawManager != nullptr) drawManager->Flip();
            return true;
        }
    }
    if (s.consoleInputOff) {
        if (input != nullptr) input->SetTextInput(false);
        SetInputActive(1);
        s.consoleInputOff = false;
        s.clearEventsPending = true;
    }
    return false;
}

void MWGame::ReadInputRecord(RunState& s)
{
    VCMouseInput& record = s.record;
    if (input != nullptr) input->PopEventHoldingOver(record, s.keys.data(), s.heldOver);
    if (s.settings.logMouseMotion != 0) {
        if (record.dx != 0) ReportMessage(1, kGameSource, __LINE__, "Mouse X change %d", record.dx);
        if (record.dy != 0) ReportMessage(1, kGameSource, __LINE__, "Mouse Y change %d", record.dy);
        if (record.wheel != 0)
            ReportMessage(1, kGameSource, __LINE__, "Mouse Z change %d", record.wheel);
    }
    s.g = translator->TranslateKeys(s.keys.data());
    s.g = translator->TranslateMouse(ui.GetPointerPoint(), record.wheel);
}

MWGame::RunExit MWGame::EndBriefing(RunState& s)
{
    // The cut-scene's end marks the briefing over.
    if (engine->normalPlay != 1 || engine->skipSaveName.empty()) return std::nullopt;
    SetInputActive(0);
    engine->CaptureThumbnail();
    engine->skipSaveName.clear();
    CentrePointer();
    SetInputActive(1);
    if (s.settings.quitAfterBriefing != 0) return kQuit;
    return std::nullopt;
}

MWGame::RunExit MWGame::RunMissionMenu(RunState& s)
{
    // The menu opens once a frame has been drawn without the head-up display.
    if (!s.menuPending || !s.drawnInFocus) return std::nullopt;
    PrepareForMenu(s);
    const uint32_t currentMission = CurrentMissionIndex();
    if (!ShowMissionMenu(s)) return kQuit;
    ApplyMenuSettings(s);
    if (const RunExit exit = HandleMenuRequest(s, currentMission)) return exit;
    LoadShortcutKeys();
    SetInputActive(1);
    return std::nullopt;
}

void MWGame::PrepareForMenu(RunState& s)
{
    s.menuPending = false;
    s.g.menuKeyHeld = s.g.menuRequested = 0;
    translator->SetCommandState(MWGameInputTranslator::kClearMenuRequested);
    if (s.captureThumbnail) engine->CaptureThumbnail();
    engine->ExecuteViewCommand(MWEngine::kViewClearOrderByte);
    SetInputActive(1);
    cursorIndicator = 0;
    s.g.saveIndicator = 0;
    if (s.dialogue.IsShown() && s.panelRebuildPending) {
        s.dialogue.RebuildPanel();
        s.panelRebuildPending = false;
    }
    if (s.settings.screenThumbnail != 0) screenThumbnail.Release();
    if (sound != nullptr) sound->PauseAll();
    if (input != nullptr) input->SetCursorShown(0);
}

bool MWGame::ShowMissionMenu(RunState& s)
{
    MWMenu* menu = s.menu;
    StopMissionClock();
    ActiveProfile()->StopPlayTime();
    bool stay = false;
    if (menu != nullptr)
        // The briefing runs from its cut-scene's start to its end.
        stay = engine->savedCutSceneByte != 0
                   ? menu->RunMissionMenu(2, &s.g, 0)
                   : menu->RunMissionMenu(1, &s.g, engine->showAllObjectives);
    StartMissionClock();
    ActiveProfile()->StartPlayTime();
    if (menu != nullptr && menu->request == MenuRequestRelayout) {
        s.menuPending = true;
        menu->request = MenuRequestNone;
        HideOneFrame();
        s.captureThumbnail = false;
    } else {
        if (sound != nullptr) sound->ResumeAll();
        s.captureThumbnail = true;
    }
    return stay;
}

void MWGame::ApplyMenuSettings(RunState& s)
{
    if (s.panelHidden) {
        reloadWindow.SetShown(true);
        s.panelHidden = false;
    }
    translator->LoadKeyBindings();
    const VCGeoVector2D resolution = ActiveProfile()->graphicConfig.resolution;
    if (static_cast<uint16_t>(resolution.x) != screenWidth ||
        static_cast<uint16_t>(resolution.y) != screenHeight) {
        screenWidth = static_cast<uint16_t>(resolution.x);
        screenHeight = static_cast<uint16_t>(resolution.y);
        RelayoutHUD(screenWidth, screenHeight);
        engine->RebuildViewSurfaces();
        s.panelRebuildPending = true;
    }
    engine->ApplyProfileSettings();
    engine->cursorBusy = 0;
    ui.SetDrawTarget(kVCScreenSurfaceId);
    SetInputActive(0);
    CentrePointer();
    ClearInputEvents();
}

MWGame::RunExit MWGame::HandleMenuRequest(RunState& s, uint32_t currentMission)
{
    if (s.menu->request != MenuRequestSkipBriefing)
        return LoadOrRestartFromMenu(s, currentMission, false);
    s.menu->request = MenuRequestNone;
    if (!FileExists(engine->skipSaveName)) {
        ReportMessage(1, kGameSource, 1125, "No skip data found, name was %s",
                      engine->skipSaveName.c_str());
        return std::nullopt;
    }
    if (!LoadOrRestart(engine->skipSaveName, &s.g, __LINE__, kLoadFailed)) return kRestart;
    ResetInputAfterLoad(s.g);
    s.clearEventsPending = true;
    return std::nullopt;
}

MWGame::RunExit MWGame::LoadOrRestartFromMenu(RunState& s, uint32_t currentMission,
                                              bool afterMissionEnd)
{
    MWMenu* menu = s.menu;
    const uint16_t request = menu->request;
    if (request != MenuRequestLoad && request != MenuRequestRestart) return std::nullopt;
    // Another mission's save or restart is the launcher's: it starts that mission afresh.
    if (menu->requestMission != currentMission) {
        if (!afterMissionEnd && sound != nullptr) sound->PauseAll();
        return request == MenuRequestLoad ? kLoadOtherMission : kRestart;
    }
    if (request == MenuRequestLoad) {
        const bool named = !menu->requestSaveName.empty();
        if (!LoadOrRestart(named ? menu->requestSaveName : RestartSaveName(),
                           named ? &s.g : nullptr, __LINE__, kLoadFailed))
            return kRestart;
        if (afterMissionEnd && sound != nullptr) sound->ResumeAll();
        menu->request = MenuRequestNone;
        if (afterMissionEnd) s.g.hudToggle = 1;
        ResetInputAfterLoad(s.g);
        return std::nullopt;
    }
    if (!LoadSave(RestartSaveName(), nullptr)) return kRestart;
    menu->request = MenuRequestNone;
    // After the end screen the mission's resume takes the input back by itself.
    if (!afterMissionEnd) {
        s.g.hudToggle = 1;
        ResetInputAfterLoad(s.g);
        SetInputActive(0);
    }
    return std::nullopt;
}

MWGame::RunExit MWGame::QuickSaveAndLoad(RunState& s)
{
    GameInput& g = s.g;
    if (g.quickSave != 0) {
        if (s.dialogue.IsIdle() && CanSaveOrLoad()) {
            engine->CaptureThumbnail();
            if (!engine->SaveOrLoadGame(kQuickSaveName, &g, true))
                Report(1, 1143, "STRENG VERBOTEN : QuickSave failed !");
        }
        g.quickSave = 0;
    }
    if (g.quickLoad != 0 && CanSaveOrLoad() &&
        FileExists(ActiveProfile()->GetFilePrefix() + kQuickSaveName)) {
        if (!LoadOrRestart(kQuickSaveName, &g, 1159, "STRENG VERBOTEN : QuickSave failed !"))
            return kRestart;
        g.quickLoad = 0;
        ResetInputAfterLoad(g);
    }
    if (s.settings.quickLoadAtStart != 0) {
        if (!LoadOrRestart(kQuickSaveName, &g, 1172,
                           "STRENG VERBOTEN : Command line QuickLoad failed !"))
            return kRestart;
        s.settings.quickLoadAtStart = 0;
        ResetInputAfterLoad(g);
    }
    return std::nullopt;
}

void MWGame::ApplySelectionKeys(RunState& s)
{
    EnableHudWindows(engine->cutSceneFlag == 0);
    if (s.g.deselectAll != 0) {
        engine->SelectByMask(MWEngine::kSelectNone);
        ClearActionMode();
    }
    if (s.g.selectAll != 0) {
        engine->SelectByMask(MWEngine::kSelectWholePosse);
        ClearActionMode();
    }
    if (s.g.cancelPlans != 0) {
        engine->CancelPendingActions(selectionMask);
        translator->SetCommandState(MWGameInputTranslator::kClearPlanMode);
        preparingQuickAction = 0;
        EndQuickActionPreparation(s.g);
    }
}

void MWGame::ProcessHudAndOrders(RunState& s)
{
    GameInput& g = s.g;
    // A full pass: the head-up display takes the pointer and the keys, not only their state.
    VCUIEvent* hudEvent = ui.ProcessInput(s.record, s.keys.data(), false);
    s.record.dx = s.record.dy = s.record.wheel = 0;
    g.mousePoint = ui.GetPointerPoint();
    g.mouseEvents = engine->cutSceneFlag != 0 || !ui.mouse ? 0 : ui.mouse->flags;
    mouseMoved = g.mousePoint != lastMousePoint ? 1 : 0;
    lastMousePoint = g.mousePoint;
    HandleHUDEvents(hudEvent, g, translator);
    SendHudToggle(g);
    if (hudEvent != nullptr) {
        g.mouseEvents = 0;
        if (input != nullptr) input->SetCursor(kMenuCursor, 1);
    }
    g.actionMode = actionType;
    if (!engine->CanZoomOut()) g.zoomOut = 0;
    if (!engine->CanZoomIn()) g.zoomIn = 0;
    engine->UpdateCamera(g);
    g.zoomIn = g.zoomOut = 0;
    engine->TuneViewOverlay(g);
    if (input != nullptr) {
        const int32_t step = input->TakeWheelStep();
        if (step == VCThreadedInput::WheelStepUp) g.wheelUp = 1;
        if (step == VCThreadedInput::WheelStepDown) g.wheelDown = 1;
    }
    engine->ProcessOrders(g);
    RefreshHUD(g, translator);
    // The head-up display took this record: its cursor stays.
    if (hudEvent != nullptr) return;
    if (g.watchMode == 0 && g.examineMode == 0 && input != nullptr && g.cursorId != 0)
        input->SetCursor(g.cursorId, g.cursorProgressShown == 0 ? 1 : 0);
    g.cursorProgressShown = 0;
    // The cursor's tint strength follows the orders' gauge (the range of a shot, say).
    if (input != nullptr) input->tintPercent = g.cursorGauge;
    if (input != nullptr && g.watchMode != 0) input->SetCursor(kWatchCursor, 1);
    if (input != nullptr && g.examineMode != 0) input->SetCursor(kExamineCursor, 1);
}

void MWGame::NoteMenuRequest(RunState& s)
{
    CopyActionSlotKeys();
    // The menu opens on a later frame, drawn without the head-up display.
    if (s.g.menuRequested != 0 || (s.menuPending && !s.drawnInFocus)) {
        HideOneFrame();
        s.g.menuRequested = 0;
        s.menuPending = true;
        if (input != nullptr) input->SetCursorShown(0);
        if (reloadWindow.IsShown()) {
            reloadWindow.SetShown(false);
            s.panelHidden = true;
        }
    }
}

void MWGame::UpdateInputControl(RunState& s)
{
    if (s.g.commandLineOpen != 0) return;
    const uint8_t control = engine->cutSceneFlag == 0 ? 1 : 0;
    if (gInputActive == 0 && control != 0) {
        SetInputActive(1);
        CentrePointer();
    } else {
        SetInputActive(control);
    }
}

MWGame::RunExit MWGame::EndMission(RunState& s)
{
    if (s.tickResult == MWEngine::kMissionWon) {
        engine->StopPathFinder();
        if (sound != nullptr) sound->PauseAll();
        StopMissionClock();
        SetInputActive(1);
        if (input != nullptr) input->SetCursor(kMenuCursor, 1);
        if (s.menu != nullptr) s.menu->RunMissionEndScreen(1);
        return kWon;
    }
    if (s.tickResult != MWEngine::kMissionFailed) return std::nullopt;
    engine->StopPathFinder();
    SetInputActive(1);
    StopMissionClock();
    if (sound != nullptr) sound->PauseAll();
    const uint32_t currentMission = CurrentMissionIndex();
    if (s.menu == nullptr || !s.menu->RunMissionEndScreen(0)) return kQuit;
    if (const RunExit exit = LoadOrRestartFromMenu(s, currentMission, true)) return exit;
    // The mission goes on from the loaded game: its path finder with it.
    engine->StartPathFinder();
    StartMissionClock();
    CentrePointer();
    ClearInputEvents();
    return std::nullopt;
}

void MWGame::TickWorld(RunState& s)
{
    if (s.g.commandLineOpen != 0 || !s.dialogue.IsIdle() || s.frozen) return;
    s.tickResult = engine->Tick();
    if (s.tickResult == MWEngine::kMissionFailed || s.tickResult == MWEngine::kMissionWon) {
        reloadWindow.SetShown(false);
        panel.skipDraw = 1;
    }
}

void MWGame::HandlePause(RunState& s)
{
    if (s.g.pauseToggle == 0) return;
    // The alternate pause freezes the world without the pause screen.
    if (alternatePause != 0) {
        s.frozen = !s.frozen;
        return;
    }
    if (sound != nullptr) sound->PauseAll();
    SetInputActive(0);
    StopMissionClock();
    ActiveProfile()->StopPlayTime();
    if (s.menu != nullptr)
        s.menu->RunPauseScreen(translator->GetActionKey(MWGameInputTranslator::kActionPause));
    // The keys start afresh: what was pressed or let go in the pause reaches the game no more.
    translator->ResetKeys();
    s.keys.fill(0);
    StartMissionClock();
    ActiveProfile()->StartPlayTime();
    SetInputActive(1);
    if (sound != nullptr) sound->ResumeAll();
}

void MWGame::DrawWorld(RunState& s)
{
    GameInput& g = s.g;
    const bool focusedBefore = WindowFocused;
    if (g.commandLineOpen == 0) engine->DrawFrame(g);
    s.drawnInFocus = focusedBefore && WindowFocused;

    if (blinkActive != 0) {
        if (blinkVisible != 0)
            beaconLeft.ShowState(beaconLeft.visualState == BeaconButton::kClicked
                                     ? BeaconButton::kClicked
                                     : BeaconButton::kHover);
        if (blinkFrames > 0) --blinkFrames;
        if (blinkFrames == 0) {
            blinkFrames = 5;
            blinkVisible ^= 1;
            if (blinkVisible != 0 && blinkCount > 0 && --blinkCount == 0) blinkActive = 0;
        }
    }
    UpdateQuickActionBlink(g);
    ui.Update(engine->tickCounter);
    if (g.thumbnail != 0 && s.settings.thumbnailPeriod != 0 &&
        engine->tickCounter % s.settings.thumbnailPeriod == 0) {
        if (s.settings.thumbnailAveraged != 0)
            screenThumbnail.UpdateAveraged();
        else
            screenThumbnail.UpdatePointSampled();
    }
    if (g.screenshot != 0) WriteScreenshot(g, s.picture);
}

void MWGame::PaceAndPresent(RunState& s)
{
    GameInput& g = s.g;
    // At most 25 frames per second.
    if (drawManager != nullptr) drawManager->SetBlankFlag(g.commandLineOpen != 0);
    if (g.commandLineOpen == 0 && g.thumbnail == 0) {
        for (uint32_t elapsed = s.clock.now() - s.frameStart; elapsed < kFramePeriodMs;
             elapsed = s.clock.now() - s.frameStart)
            if (elapsed < kFrameSleepBelowMs) s.clock.sleepMs(1);
    }
    if (sound != nullptr) sound->Update();
    if (input != nullptr) {
        input->pulseMode = g.distanceShown;
        input->lensValue = g.cursorDistance;
    }
    if (!s.menuPending && s.tickResult != MWEngine::kMissionFailed &&
        s.tickResult != MWEngine::kMissionWon && input != nullptr)
        input->DrawCursor();
    if (gFrameObserver) gFrameObserver(*this);
    if (drawManager != nullptr)
        drawManager->Flip();
    else
        PresentFrame(RenderTarget{}, nullptr, false);
    g.distanceShown = 0;
    ++framesRun;
}

bool MWGame::Serialize(VCFile& file, GameInput* gameInput)
{
    const bool reading = file.IsReading();
    const bool clockWasRunning = clockStart != -1;
    if (!reading) StopMissionClock();
    bool ok = true;
    const auto field = [&](auto& value) {
        if (!ok) return;
        if (file.Serialize(&value, sizeof(value)) != VCFileNoError) {
            ReportMessage(0, kGameSource, __LINE__, "Serialize failed reason is %s",
                          file.GetErrorText().c_str());
            ok = false;
        }
    };
    GameSettings& settings = GameSettings::Current();
    uint16_t type =
        !reading && gameInput != nullptr && gameInput->defaultModeHeld != 0 ? 0 : actionType;
    field(hoverPanelPicture);
    field(hoverReloadPicture);
    field(type);
    field(panelPicture);
    field(selectionMask);
    field(panelMember);
    field(reloadPicture);
    field(blinkFrames);
    field(blinkCount);
    if (!reading || file.version < 256 || file.version > kLastVersionWithoutBlinks) {
        for (uint16_t& frames : quickBlinkFrames) field(frames);
        for (uint16_t& count : quickBlinkCount) field(count);
    }
    uint8_t scriptOptions = settings.scriptOptions;
    field(scriptOptions);
    field(settings.saveOption);
    uint8_t quickStartEnabled = quickStart.enabled;
    field(quickStartEnabled);
    std::array<uint8_t, 6> pending{};
    MWEngine* world = engine != nullptr ? engine : MWEngine::Instance();
    for (size_t i = 0; i < pending.size(); ++i) {
        if (!reading && world != nullptr)
            pending[i] = world->HasPendingAction(MWEngine::kPosseBits[i]) ? 1 : 0;
        field(pending[i]);
    }
    uint16_t marker = kMarker;
    field(marker);
    if (!reading || marker == kMarker) {
        field(playTimeMs);
        playTimeMinutes = static_cast<uint16_t>(playTimeMs / 60000);
    } else {
        // An older save: its minutes only.
        playTimeMinutes = marker;
        playTimeMs = uint32_t{marker} * 60000;
    }
    if (clockWasRunning) {
        // A load counts play time from here: the time spent in the game that was left is not
        // the loaded game's.
        if (reading) clockStart = -1;
        StartMissionClock();
    }
    if (!ok) return false;
    if (reading) {
        actionType = type;
        // A game saved with the other script option holds, or lacks, the script's state.
        if (scriptOptions != settings.scriptOptions) {
            ReportMessage(1, kGameSource, __LINE__,
                          "HALT ! VERBOTEN ! : Inconsistent global options (script) in game & "
                          "saved game !");
            return false;
        }
        ApplyLoadedButtons(quickStartEnabled, pending);
        if (world != nullptr) {
            for (uint16_t bit : MWEngine::kPosseBits)
                if ((selectionMask & bit) != 0 && !world->IsMemberPresent(bit)) selectionMask = 0;
            RebuildHudAfterLoad(*world);
        } else {
            selectionMask = 0;
        }
    }
    return panel.Serialize(file);
}
