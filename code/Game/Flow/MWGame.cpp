#include "Flow/MWGame.h"

#include "Common/GameClock.h"
#include "Common/GameSettings.h"
#include "Common/SerializePlaceholderTag.h"
#include "Flow/Launcher.h"
#include "Flow/MWCampaign.h"
#include "Flow/MWPlayerProfileManager.h"
#include "Flow/MakeBriefingPrefix.h"
#include "Platform/FramePresentation.h"
#include "Platform/Shell.h"
#include "Posse/MWCheatConsole.h"
#include "Posse/MWGameInputTranslator.h"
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

#include <cstdio>

namespace {

MWGame* gGame = nullptr;
MWGame::FrameObserver gFrameObserver = nullptr;
constexpr const char* kSourcePath = "..\\code\\Game\\MWGame";
constexpr const char* kQuickSaveName = "quicksave";
constexpr uint16_t kMenuCursor = 110;
constexpr uint16_t kWatchCursor = 115;
constexpr uint16_t kExamineCursor = 258;
constexpr uint16_t kMarker = 0x7777;
// Save versions up to this one carry no quick-action blink words.
constexpr uint32_t kLastVersionWithoutBlinks = 270;
constexpr uint32_t kFramePeriodMs = 40;
constexpr uint32_t kFrameSleepBelowMs = 35;
constexpr uint32_t kSlowFramePeriodMs = 400;
constexpr uint32_t kSlowFrameSleepBelowMs = 395;
constexpr int kLastScreenshot = 998;

void Report(int level, int line, const char* text)
{
    ReportMessage(level, kSourcePath, line, "%s", text);
}

std::string RestartSaveName() { return MakeBriefingPrefix() + "Restart"; }

} // namespace

MWGame::MWGame() { gGame = this; }

MWGame::MWGame(std::string levelName, VCThreadedInput* inputArgument, MWSound* soundArgument,
               VCResourceManager* resourcesArgument)
{
    const GameSettings& settings = GameSettings::Current();
    playTimeMinutes = 0;
    gGame = this;
    drawManager = VCDrawManager::gInstance;
    input = inputArgument;
    sound = soundArgument;
    resources = resourcesArgument;
    alternatePause = 0;
    hudDirty = 0;
    ui.input = input;

    translator = new MWGameInputTranslator();
    preparingQuickAction = 0;
    const MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
    screenWidth = static_cast<uint16_t>(profile->graphicConfig.resolution.x);
    screenHeight = static_cast<uint16_t>(profile->graphicConfig.resolution.y);
    blinkActive = 0;
    blinkCount = blinkFrames = 0;
    if (settings.screenThumbnail != 0 && drawManager != nullptr)
        screenThumbnail.Create(*drawManager, "Marshwind.avi", VCScreenSurfaceId,
                               settings.thumbnailScale);
    if (input != nullptr) input->SetCursorTarget(VCScreenSurfaceId);
    if (settings.createViewSurface != 0 && drawManager != nullptr)
        drawManager->CreateViewSurface(VCGeoBoundingBox2D(0.0f, 0.0f, screenWidth, screenHeight));

    // The compiled script lies beside the level file, under the level's own name.
    VCSimpleVirtualMachine::Initialize(settings.levelsFolder + "\\" + levelName);
    overlayDrawer = new MWDrawManager();
    if (input != nullptr) input->SetInputActive(0);
    engine = new MWEngine(drawManager, sound);
    ReportMessage(1, kSourcePath, __LINE__, "Using state file named %s", levelName.c_str());
    levelLoaded = engine->LoadLevel(levelName);
    if (input != nullptr) input->SetInputActive(1);
    ui.SetDrawTarget(VCScreenSurfaceId);

    // The head-up display: selection buttons of absent members are disabled; the "Reload
    // Pannel" window starts hidden.
    reloadPanelShown = 0;
    reloadPicture = 1;
    hoverReloadPicture = panelMember = actionType = hoverPanelPicture = 0;
    quickBlinkCount.fill(0);
    quickBlinkFrames.fill(0);

    engine->LoadOverlayResources(resources);
    if (drawManager != nullptr) drawManager->SetBlankFlag(false);
    if (sound != nullptr) sound->StartLevelSounds();
    engine->CreateMobileSoundSources();
    SetScrollExclusions();
}

MWGame::~MWGame()
{
    if (engine != nullptr) {
        // Every sound stops before the world goes.
        if (sound != nullptr) sound->StopAll(1);
        VCSimpleVirtualMachine::Shutdown();
        delete engine;
        engine = nullptr;
        delete overlayDrawer;
        delete translator;
    }
    if (gGame == this) gGame = nullptr;
}

MWGame* MWGame::Instance() { return gGame; }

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

void MWGame::CopyActionKeysToHud()
{
    for (uint16_t action = 0; action < hudShortcutKeys.size(); ++action)
        hudShortcutKeys[action] = translator->GetActionKey(action);
}

bool MWGame::LoadSave(const std::string& name, GameInput* gameInput)
{
    return engine->SaveOrLoadGame(name, gameInput, false);
}

void MWGame::ResetInputAfterLoad(GameInput& g)
{
    ui.ResetKeyboardAndMouse();
    for (uint8_t* flag :
         {&g.menuKeyHeld, &g.menuRequested, &g.scrollUp, &g.scrollDown, &g.scrollRight,
          &g.scrollLeft, &g.quickSave, &g.quickLoad, &g.commandLineOpen, &g.screenshot,
          &g.modifierHeld, &g.watchMode, &g.watchLatched, &g.examineMode, &g.defaultModeHeld,
          &g.cycleBeacon, &g.fixedKeyFlag, &g.planMode, &g.auxiliaryFlag})
        *flag = 0;
    g.auxiliaryWord = 0;
    g.mouseEvents = 0;
    translator->SetCommandState(g.hudToggle != 0 ? 4 : 5);
    if (engine->QueryState(16) == 1) g.saveIndicator = 1;
}

void MWGame::WriteScreenshot(GameInput& g, VCPicture& picture)
{
    g.screenshot = 0;
    if (g.defaultModeHeld != 0) {
        // The demo leaves the whole-level picture empty.
        if (Edition != 2) engine->RenderWholeLevel(picture, g);
    } else if (drawManager != nullptr) {
        picture.GrabSurface(*drawManager, VCScreenSurfaceId);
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

uint32_t MWGame::Run()
{
    GameSettings& settings = GameSettings::Current();
    const GameClock& clock = CurrentGameClock();
    MWMenu* menu = MWMenu::Current();
    MWDialogue& dialogue = engine->dialogue;
    MWCheatConsole console(engine);
    VCPictureTarga picture;
    GameInput g;
    g.memberHealth.fill(100);
    VCMouseInput record;
    std::array<uint8_t, 256> keys{};
    uint8_t tickResult = MWEngine::kGoOn;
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
    framesRun = 0;

    // Every return joins the path finder's worker.
    const auto leave = [&](uint32_t result) {
        engine->StopPathFinder();
        return result;
    };
    const auto profile = [] { return MWPlayerProfileManager::GetActiveProfile(); };
    const auto setInput = [&](uint8_t on) {
        if (input != nullptr) input->SetInputActive(on);
    };
    const auto clearEvents = [&] {
        if (input != nullptr) input->ClearEvents();
    };
    const auto canSaveOrLoad = [&] {
        return engine->QueryState(12) == 0 && engine->QueryState(11) == 0;
    };
    // A failed load may leave a half-loaded world: play on only from the restart save; false
    // when there is none either, and the mission must start afresh from its level.
    const auto loadOrRestart = [&](const std::string& name, GameInput* with, int line,
                                   const char* failure) {
        if (LoadSave(name, with)) return true;
        Report(1, line, failure);
        return LoadSave(RestartSaveName(), nullptr);
    };

    // A level that did not load is never played.
    if (!levelLoaded) return leave(kQuit);

    CopyActionKeysToHud();
    if (input != nullptr) input->SetCursorShown(settings.hideCursor == 0 ? 1 : 0);
    translator->TranslateKeys(keys.data());
    ui.Update();
    ui.SetMousePoint(ScreenCentrePoint);
    clearEvents();
    ui.ResetMouseMotion();
    engine->StartPathFinder();
    engine->RunSpecialActionsOfSelection();
    engine->CaptureThumbnail();
    engine->SaveOrLoadGame(RestartSaveName(), nullptr, true);
    if (menu != nullptr && menu->saveRequest == MWMenu::kLoadRequest) {
        if (!loadOrRestart(menu->saveFileName, &g, __LINE__, "STRENG VERBOTEN : Load failed !"))
            return leave(kRestart);
        menu->saveRequest = 0;
    }
    StartMissionClock();

    for (;;) {
        if (QuitRequested) return leave(kQuit);

        // Focus: a lost window pauses the game until it is back.
        if (g.focusLost != 0 || (wasFocused && !WindowFocused)) {
            wasFocused = false;
            resumePending = true;
            if (sound != nullptr) sound->PauseAll();
            g.focusLost = 0;
            WindowFocused = false;
            SleepTenthSecond();
            continue;
        }
        if (!WindowFocused) {
            SleepTenthSecond();
            continue;
        }
        if (resumePending) {
            translator->ResetKeys();
            keys.fill(0);
            if (sound != nullptr) sound->ResumeAll();
            resumePending = false;
        }
        wasFocused = true;
        const uint32_t frameStart = clock.now();
        if (clearEventsPending) {
            ui.SetMousePoint(ScreenCentrePoint);
            clearEvents();
            clearEventsPending = false;
        }

        // The event pass: once per queued input record, once when none is queued.
        for (bool first = true; first || (input != nullptr && input->GetEventCount() > 0);
             first = false) {
            if (g.commandLineOpen != 0) {
                if (drawManager != nullptr) drawManager->Flip();
                if (!consoleInputOff) {
                    consoleInputOff = true;
                    clearEvents();
                    setInput(0);
                }
                if (!console.OnKey(0)) g.commandLineOpen = translator->record.commandLineOpen = 0;
                if (g.commandLineOpen != 0) break;
            }
            if (consoleInputOff) {
                setInput(1);
                consoleInputOff = false;
                clearEventsPending = true;
            }
            if (input != nullptr) input->PopEvent(record, keys.data());
            if (settings.logMouseMotion != 0) {
                if (record.dx != 0)
                    ReportMessage(1, kSourcePath, __LINE__, "Mouse X change %d", record.dx);
                if (record.dy != 0)
                    ReportMessage(1, kSourcePath, __LINE__, "Mouse Y change %d", record.dy);
                if (record.wheel != 0)
                    ReportMessage(1, kSourcePath, __LINE__, "Mouse Z change %d", record.wheel);
            }
            g = translator->TranslateKeys(keys.data());
            g = translator->TranslateMouse(ui.mousePoint, record.wheel);

            if (engine->briefingEnded == 1 && !engine->skipSaveName.empty()) {
                setInput(0);
                engine->CaptureThumbnail();
                engine->skipSaveName.clear();
                ui.SetMousePoint(ScreenCentrePoint);
                setInput(1);
                if (settings.quitAfterBriefing != 0) return leave(kQuit);
            }

            if (menuPending && drawnInFocus) {
                menuPending = false;
                g.menuKeyHeld = g.menuRequested = 0;
                translator->SetCommandState(10);
                if (captureThumbnail) engine->CaptureThumbnail();
                engine->ExecuteViewCommand(17);
                setInput(1);
                g.saveIndicator = 0;
                // The dialogue window rebuilds its panel by itself once it exists.
                if (dialogue.active != 0 && panelRebuildPending) panelRebuildPending = false;
                if (settings.screenThumbnail != 0) screenThumbnail.Release();
                if (sound != nullptr) sound->PauseAll();
                if (input != nullptr) input->SetCursorShown(0);
                const MWCampaign* campaign = MWCampaign::Instance();
                const uint32_t currentMission = campaign ? campaign->currentMission : 0;
                StopMissionClock();
                profile()->StopPlayTime();
                bool stay = false;
                if (menu != nullptr)
                    stay = engine->briefingRunning != 0
                               ? menu->RunMissionMenu(2)
                               : menu->RunMissionMenu(1, engine->showAllObjectives);
                StartMissionClock();
                profile()->StartPlayTime();
                if (menu != nullptr && menu->saveRequest == MWMenu::kRelayoutRequest) {
                    menuPending = true;
                    menu->saveRequest = 0;
                    upperPanelHidden = dialogueHidden = 1;
                    captureThumbnail = false;
                } else {
                    if (sound != nullptr) sound->ResumeAll();
                    captureThumbnail = true;
                }
                if (!stay) return leave(kQuit);
                if (panelHidden) {
                    reloadPanelShown = 1;
                    panelHidden = false;
                }
                translator->LoadKeyBindings();
                const VCGeoVector2D resolution = profile()->graphicConfig.resolution;
                if (static_cast<uint16_t>(resolution.x) != screenWidth ||
                    static_cast<uint16_t>(resolution.y) != screenHeight) {
                    screenWidth = static_cast<uint16_t>(resolution.x);
                    screenHeight = static_cast<uint16_t>(resolution.y);
                    SetScrollExclusions();
                    engine->RebuildViewSurfaces();
                    panelRebuildPending = true;
                }
                engine->ApplyProfileSettings();
                engine->cursorBusy = 0;
                ui.SetDrawTarget(VCScreenSurfaceId);
                setInput(0);
                ui.SetMousePoint(ScreenCentrePoint);
                clearEvents();
                const uint8_t request = menu->saveRequest;
                if (request == MWMenu::kLoadRequest) {
                    if (menu->missionIndex != currentMission) {
                        if (sound != nullptr) sound->PauseAll();
                        return leave(kLoadOtherMission);
                    }
                    const bool named = !menu->saveFileName.empty();
                    if (!loadOrRestart(named ? menu->saveFileName : RestartSaveName(),
                                       named ? &g : nullptr, __LINE__,
                                       "STRENG VERBOTEN : Load failed !"))
                        return leave(kRestart);
                    menu->saveRequest = 0;
                    ResetInputAfterLoad(g);
                } else if (request == MWMenu::kRestartRequest) {
                    if (menu->missionIndex != currentMission) {
                        if (sound != nullptr) sound->PauseAll();
                        return leave(kRestart);
                    }
                    if (!LoadSave(RestartSaveName(), nullptr)) return leave(kRestart);
                    menu->saveRequest = 0;
                    g.hudToggle = 1;
                    ResetInputAfterLoad(g);
                    setInput(0);
                } else if (request == MWMenu::kSkipBriefingRequest) {
                    menu->saveRequest = 0;
                    if (FileExists(engine->skipSaveName)) {
                        if (!loadOrRestart(engine->skipSaveName, &g, __LINE__,
                                           "STRENG VERBOTEN : Load failed !"))
                            return leave(kRestart);
                        ResetInputAfterLoad(g);
                        clearEventsPending = true;
                    } else {
                        ReportMessage(1, kSourcePath, 1125, "No skip data found, name was %s",
                                      engine->skipSaveName.c_str());
                    }
                }
                CopyActionKeysToHud();
                setInput(1);
            }

            if (g.quickSave != 0) {
                if (dialogue.IsIdle() && canSaveOrLoad()) {
                    engine->CaptureThumbnail();
                    if (!engine->SaveOrLoadGame(kQuickSaveName, &g, true))
                        Report(1, 1143, "STRENG VERBOTEN : QuickSave failed !");
                }
                g.quickSave = 0;
            }
            if (g.quickLoad != 0 && canSaveOrLoad() &&
                FileExists(profile()->folderPrefix + kQuickSaveName)) {
                if (!loadOrRestart(kQuickSaveName, &g, 1159,
                                   "STRENG VERBOTEN : QuickSave failed !"))
                    return leave(kRestart);
                g.quickLoad = 0;
                ResetInputAfterLoad(g);
            }
            if (settings.quickLoadAtStart != 0) {
                if (!loadOrRestart(kQuickSaveName, &g, 1172,
                                   "STRENG VERBOTEN : Command line QuickLoad failed !"))
                    return leave(kRestart);
                settings.quickLoadAtStart = 0;
                ResetInputAfterLoad(g);
            }

            hudWindowsEnabled = engine->cutSceneFlag != 0 ? 0 : 1;
            if (g.deselectAll != 0) {
                engine->SelectByMask(0);
                actionType = 0;
            }
            if (g.selectAll != 0) {
                engine->SelectByMask(0x25F);
                actionType = 0;
            }
            if (g.cancelPlans != 0) {
                engine->CancelPendingActions(selectionMask);
                translator->SetCommandState(3);
                preparingQuickAction = 0;
            }

            VCUIEvent* hudEvent = ui.ProcessInput(record, keys.data(), engine->uiBlocking);
            record.dx = record.dy = record.wheel = 0;
            g.mousePoint = ui.mousePoint;
            g.mouseEvents = engine->cutSceneFlag != 0 ? 0 : ui.mouseFlags;
            mouseMoved = g.mousePoint != lastMousePoint ? 1 : 0;
            lastMousePoint = g.mousePoint;
            translator->SetCommandState(g.hudToggle != 0 ? 4 : 5);
            if (hudEvent != nullptr) {
                g.mouseEvents = 0;
                if (input != nullptr) input->SetCursor(kMenuCursor, 1);
            }
            g.actionMode = actionType;
            if (!engine->CanZoomOut()) g.zoomOut = 0;
            if (!engine->CanZoomIn()) g.zoomIn = 0;
            engine->UpdateCamera(g);
            g.zoomIn = g.zoomOut = 0;
            if (input != nullptr) {
                const int32_t step = input->TakeWheelStep();
                if (step == VCThreadedInput::WheelStepUp) g.wheelUp = 1;
                if (step == VCThreadedInput::WheelStepDown) g.wheelDown = 1;
            }
            engine->ProcessOrders(g);
            if (hudEvent != nullptr) continue;
            if (g.watchMode == 0 && g.examineMode == 0 && input != nullptr && g.cursorId != 0)
                input->SetCursor(g.cursorId, g.cursorProgressShown == 0 ? 1 : 0);
            g.cursorProgressShown = 0;
            ui.ResetMouseMotion();
            if (input != nullptr && g.watchMode != 0) input->SetCursor(kWatchCursor, 1);
            if (input != nullptr && g.examineMode != 0) input->SetCursor(kExamineCursor, 1);
        }

        CopyActionKeysToHud();
        if (g.menuRequested != 0 || (menuPending && !drawnInFocus)) {
            upperPanelHidden = dialogueHidden = 1;
            g.menuRequested = 0;
            menuPending = true;
            if (input != nullptr) input->SetCursorShown(0);
            if (reloadPanelShown != 0) {
                reloadPanelShown = 0;
                panelHidden = true;
            }
        }
        if (g.commandLineOpen == 0) {
            const uint8_t control = engine->cutSceneFlag == 0 ? 1 : 0;
            if (gInputActive == 0 && control != 0) {
                setInput(1);
                ui.SetMousePoint(ScreenCentrePoint);
            } else {
                setInput(control);
            }
        }

        if (tickResult == MWEngine::kMissionWon) {
            engine->StopPathFinder();
            if (sound != nullptr) sound->PauseAll();
            StopMissionClock();
            setInput(1);
            if (input != nullptr) input->SetCursor(kMenuCursor, 1);
            if (menu != nullptr) menu->RunMissionEndScreen(1);
            return leave(kWon);
        }
        if (tickResult == MWEngine::kMissionFailed) {
            engine->StopPathFinder();
            setInput(1);
            StopMissionClock();
            if (sound != nullptr) sound->PauseAll();
            const MWCampaign* campaign = MWCampaign::Instance();
            const uint32_t currentMission = campaign ? campaign->currentMission : 0;
            if (menu == nullptr || !menu->RunMissionEndScreen(0)) return leave(kQuit);
            if (menu->saveRequest == MWMenu::kLoadRequest) {
                if (menu->missionIndex != currentMission) return leave(kLoadOtherMission);
                const bool named = !menu->saveFileName.empty();
                if (!loadOrRestart(named ? menu->saveFileName : RestartSaveName(),
                                   named ? &g : nullptr, __LINE__,
                                   "STRENG VERBOTEN : Load failed !"))
                    return leave(kRestart);
                if (sound != nullptr) sound->ResumeAll();
                menu->saveRequest = 0;
                g.hudToggle = 1;
                ResetInputAfterLoad(g);
            } else if (menu->saveRequest == MWMenu::kRestartRequest) {
                if (menu->missionIndex != currentMission) return leave(kRestart);
                if (!LoadSave(RestartSaveName(), nullptr)) return leave(kRestart);
                menu->saveRequest = 0;
            }
            // The mission goes on from the loaded game: its path finder with it.
            engine->StartPathFinder();
            StartMissionClock();
            ui.SetMousePoint(ScreenCentrePoint);
            clearEvents();
        }

        if (g.commandLineOpen == 0 && dialogue.IsIdle() && !frozen) {
            tickResult = engine->Tick();
            if (tickResult == MWEngine::kMissionFailed || tickResult == MWEngine::kMissionWon) {
                reloadPanelShown = 0;
                upperPanelHidden = 1;
            }
        }

        if (g.pauseToggle != 0) {
            if (alternatePause == 0) {
                if (sound != nullptr) sound->PauseAll();
                setInput(0);
                StopMissionClock();
                profile()->StopPlayTime();
                if (menu != nullptr) menu->RunPauseScreen(translator->GetActionKey(17));
                StartMissionClock();
                profile()->StartPlayTime();
                setInput(1);
                if (sound != nullptr) sound->ResumeAll();
            } else {
                frozen = !frozen;
            }
        }

        const bool focusedBefore = WindowFocused;
        if (g.commandLineOpen == 0) engine->DrawFrame(g);
        drawnInFocus = focusedBefore && WindowFocused;

        if (blinkActive != 0) {
            if (blinkFrames > 0) --blinkFrames;
            if (blinkFrames == 0) {
                blinkFrames = 5;
                blinkVisible ^= 1;
                if (blinkVisible != 0 && blinkCount > 0 && --blinkCount == 0) blinkActive = 0;
            }
        }
        ui.Update();
        if (g.thumbnail != 0 && settings.thumbnailPeriod != 0 &&
            engine->tickCounter % settings.thumbnailPeriod == 0) {
            if (settings.thumbnailAveraged != 0)
                screenThumbnail.UpdateAveraged();
            else
                screenThumbnail.UpdatePointSampled();
        }
        if (g.screenshot != 0) WriteScreenshot(g, picture);

        // At most 25 frames per second (2.5 in slow motion).
        if (drawManager != nullptr) drawManager->SetBlankFlag(g.commandLineOpen != 0);
        if (g.commandLineOpen == 0 && g.thumbnail == 0) {
            const uint32_t period = g.slowMotion != 0 ? kSlowFramePeriodMs : kFramePeriodMs;
            const uint32_t sleepBelow =
                g.slowMotion != 0 ? kSlowFrameSleepBelowMs : kFrameSleepBelowMs;
            for (uint32_t elapsed = clock.now() - frameStart; elapsed < period;
                 elapsed = clock.now() - frameStart)
                if (elapsed < sleepBelow) clock.sleepMs(1);
        }
        if (sound != nullptr) sound->Update();
        if (!menuPending && tickResult != MWEngine::kMissionFailed &&
            tickResult != MWEngine::kMissionWon && input != nullptr)
            input->DrawCursor();
        if (gFrameObserver) gFrameObserver(*this);
        if (drawManager != nullptr)
            drawManager->Flip();
        else
            PresentFrame(RenderTarget{}, nullptr, false);
        g.distanceShown = 0;
        ++framesRun;
    }
}

bool MWGame::Serialize(VCFile& file, GameInput* gameInput)
{
    const bool reading = file.IsReading();
    const bool clockWasRunning = clockStart != -1;
    if (!reading) StopMissionClock();
    bool ok = true;
    const auto field = [&](auto& value) {
        if (!ok) return;
        if (file.Serialize(&value, sizeof(value)) != VCFILE_NO_ERROR) {
            ReportMessage(0, kSourcePath, __LINE__, "Serialize failed reason is %s",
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
    if (!reading && clockWasRunning) StartMissionClock();
    if (!ok) return false;
    if (reading) {
        actionType = type;
        // A game saved with the other script option holds, or lacks, the script's state.
        if (scriptOptions != settings.scriptOptions) {
            ReportMessage(1, kSourcePath, __LINE__,
                          "HALT ! VERBOTEN ! : Inconsistent global options (script) in game & "
                          "saved game !");
            return false;
        }
        for (size_t i = 0; i < pending.size(); ++i) {
            quickButtonEnabled[i] = pending[i];
            if (pending[i] != 0) quickButtonPicture[i] = 107;
        }
        if (world != nullptr) {
            for (uint16_t bit : MWEngine::kPosseBits)
                if ((selectionMask & bit) != 0 && !world->IsMemberPresent(bit)) selectionMask = 0;
            world->SelectByMask(0);
            int members = 0;
            for (int bit = 0; bit < 7; ++bit) members += (selectionMask >> bit) & 1;
            if (members == 1) world->SelectByMask(selectionMask);
        } else {
            selectionMask = 0;
        }
    }
    return SerializePlaceholderTag(file, "PANL");
}
