// One mission being played: it owns the mission's world (MWEngine), the input translator, the
// overlay drawer and the head-up display, and runs the mission frame by frame. The launcher
// creates one per mission start, runs it once and deletes it; while it lives the rest of the
// game reaches it through Instance().
#pragma once

#include "Posse/GameInput.h"
#include "UI/MWMinimap.h"
#include "UI/MWUIRendererAlphaConstantCustom.h"
#include "UI/MWUIRendererCustom.h"
#include "UI/MWWidgetButtonTwin.h"
#include "VCLIBNG/Draw/SurfaceThumbnail.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "VCLIBNG/Input/VCMouseInput.h"
#include "VCLIBNG/UI/VCFramePannelFX.h"
#include "VCLIBNG/UI/VCFrameWnd.h"
#include "VCLIBNG/UI/VCUI.h"
#include "VCLIBNG/UI/VCUIRendererAlphaConstant.h"
#include "VCLIBNG/UI/VCUIRendererBitmap.h"
#include "VCLIBNG/UI/VCUIRendererShadow.h"
#include "VCLIBNG/UI/VCWidgetButton.h"
#include "VCLIBNG/UI/VCWidgetMultiPicture.h"
#include "VCLIBNG/UI/VCWidgetPicture.h"
#include "VCLIBNG/UI/VCWidgetRadioButton.h"
#include "VCLIBNG/UI/VCWidgetToggleButton.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class VCDrawManager;
class VCFile;
class VCPicture;
class VCResourceManager;
class VCThreadedInput;
class MWDrawManager;
class MWElement;
class MWEngine;
class MWGameInputTranslator;
class MWSound;

class MWGame {
public:
    // Run results.
    static constexpr uint32_t kRestart = 1;
    static constexpr uint32_t kWon = 2;
    static constexpr uint32_t kQuit = 5;
    static constexpr uint32_t kLoadOtherMission = 6;

    // Builds the mission: translator, script, world and level, head-up display, sounds.
    MWGame(std::string levelName, VCThreadedInput* input, MWSound* sound,
           VCResourceManager* resources);
    // A mission object without a level: only its part of a save (the world's tests save
    // without a mission).
    MWGame();
    virtual ~MWGame();
    MWGame(const MWGame&) = delete;
    MWGame& operator=(const MWGame&) = delete;

    // The running mission; null when none exists.
    static MWGame* Instance();

    // Plays the mission to its end: 1 restart, 2 won, 5 quit, 6 load another mission's save.
    uint32_t Run();
    // Its block of the save game, given the command record (none for the restart saves).
    bool Serialize(VCFile& file, GameInput* input);

    // The head-up display's texts: empty for 64 bytes or more, or for invalid UTF-8.
    static std::u16string MakeWidgetText(const std::string& text);
    // The four border segments beside the bottom corners, where the mouse starts no scrolling.
    void SetScrollExclusions();
    // After a load: the keyboard, the mouse and the one-pass flags start afresh.
    void ResetInputAfterLoad(GameInput& gameInput);
    // The command line's character source: the next character typed while the line is open
    // (SDL's text input, with Backspace 8 and Enter 13), 0 when none was.
    char NextTypedCharacter();

    // The head-up display (member bits are the posse bits; a slot is 0 to 6).
    void RelayoutHUD(uint16_t width, uint16_t height);
    void SetActionMode(uint16_t member, uint16_t slot);
    void ClearActionMode();
    static uint16_t ActionSlotOfType(uint16_t type);
    uint16_t CounterForReloadPicture(uint16_t picture);
    void StartQuickActionPreparation();
    void EndQuickActionPreparation(GameInput& gameInput);
    // As the end of a preparation, leaving "Clock", the cursor's mark and the buttons of
    // members with a prepared action alone.
    void ResetQuickActionButtons();
    void UpdateQuickActionBlink(GameInput& gameInput);
    void LoadShortcutKeys();
    // Before every load: a fallen member's portrait turns back to the living one (the refresh
    // after the load turns it again for a member still down).
    void RestoreSelectionPortraits();
    // Every frame: the widgets' events, then every widget from the record and the world.
    bool HandleHUDEvents(VCUIEvent* events, GameInput& gameInput, MWGameInputTranslator* keys);
    bool RefreshHUD(GameInput& gameInput, MWGameInputTranslator* keys);
    // The element the cursor is drawn for; null when none or gone since.
    MWElement* CursorElement() const;

    uint16_t screenWidth = 0;
    uint16_t screenHeight = 0;
    VCThreadedInput* input = nullptr;
    VCDrawManager* drawManager = nullptr;
    VCResourceManager* resources = nullptr;
    MWEngine* engine = nullptr;
    MWSound* sound = nullptr;
    MWDrawManager* overlayDrawer = nullptr;
    MWGameInputTranslator* translator = nullptr;
    uint8_t preparingQuickAction = 0;
    uint8_t hudDirty = 0;
    uint8_t alternatePause = 0;
    uint16_t reloadPicture = 0;
    uint16_t hoverReloadPicture = 0;
    uint16_t panelMember = 0;
    uint16_t actionType = 0;
    uint16_t selectionMask = 0;
    uint16_t hoverPanelPicture = 0;
    uint16_t panelPicture = 0;
    VCGeoPoint2D lastMousePoint;
    uint8_t mouseMoved = 0;
    VCUI ui;
    // The head-up display's windows and widgets (they live as long as the mission).
    using SelectionButton = VCWidgetRadioButton<MWUIRendererCustom>;
    using QuickButton = VCWidgetButton<VCUIRendererShadow>;
    using HudButton = VCWidgetButton<VCUIRendererBitmap>;
    using HudPicture = VCWidgetPicture<VCUIRendererBitmap>;
    using HudToggle = VCWidgetToggleButton<VCUIRendererBitmap>;
    using BeaconButton = MWWidgetButtonTwin<VCUIRendererBitmap>;
    using ActionButton = VCWidgetRadioButton<VCUIRendererAlphaConstant>;
    using ReloadGauge = VCWidgetMultiPicture<MWUIRendererAlphaConstantCustom>;
    using ReloadPicture = VCWidgetMultiPicture<VCUIRendererAlphaConstant>;
    VCFrameWnd selectionWindow;
    VCFrameWnd reloadWindow;
    // Posse order: Brannock, Parson, Hollis, Opal, Olmedo ("Tully"), Fenwu.
    std::array<SelectionButton, 6> selectionButtons;
    // Character order: Brannock, Hollis, Parson, Opal, Olmedo, Fenwu.
    std::array<QuickButton, 6> quickButtons;
    HudButton quickStart;
    HudPicture gapFiller;
    HudPicture clockFrame;
    HudButton clock;
    HudToggle downArrow;
    HudToggle upArrow;
    HudToggle locker;
    HudButton view;
    HudPicture zoomFrame;
    HudButton zoomInButton;
    HudButton zoomOutButton;
    HudButton triangle;
    BeaconButton beaconLeft;
    BeaconButton beaconRight;
    std::array<ActionButton, 5> actionButtons;
    ReloadGauge reloadAction;
    ReloadGauge reloadCounter;
    ReloadPicture reloadActivator;
    ReloadPicture reloadCounterTenths;
    // What the cursor drawing reads: the element under the order (a handle, 0 none, resolved
    // each time it is asked for), the save indicator and the quick-action preparation mark.
    uint32_t cursorElement = 0;
    uint8_t cursorIndicator = 0;
    uint8_t cursorPreparing = 0;
    int32_t previewFrames = 0;
    int32_t reloadFade = 0;
    MWMinimap minimap;
    // The portrait panel over the action buttons; its state closes the mission's save block.
    VCFramePannelFX panel;
    uint8_t blinkActive = 0;
    uint8_t blinkVisible = 0;
    uint16_t blinkCount = 0;
    uint16_t blinkFrames = 0;
    uint16_t playTimeMinutes = 0;
    uint32_t playTimeMs = 0;
    // -1 while the mission clock is stopped.
    int32_t clockStart = -1;
    std::array<uint16_t, 6> quickBlinkCount{};
    std::array<uint16_t, 6> quickBlinkFrames{};

    // Called at the end of every frame, before the flip (tests and the benchmark follow the
    // frames here); null for none.
    using FrameObserver = void (*)(MWGame& game);
    static void SetFrameObserver(FrameObserver observer);

    // The down-scaled copy of the screen, kept while the settings ask for one.
    SurfaceThumbnail screenThumbnail;

    // Whether the level loaded: a level that did not is never played.
    bool levelLoaded = false;
    // Frames run by the last Run, and screenshots written.
    uint32_t framesRun = 0;

private:
    // The run loop: its state, and the phases of a frame. A phase that ends the mission gives
    // Run's result; none while the mission goes on.
    struct RunState;
    using RunExit = std::optional<uint32_t>;
    uint32_t LeaveRun(uint32_t result);
    RunExit StartRun(RunState& state);
    bool HoldFocus(RunState& state);
    void ShowLastFrameAgain();
    void BeginFrame(RunState& state);
    RunExit RunEventPass(RunState& state);
    bool KeepCommandLine(RunState& state);
    // The command line's print page on the blanked screen, in the tooltip font.
    void ShowCommandLine();
    void ReadInputRecord(RunState& state);
    RunExit EndBriefing(RunState& state);
    RunExit RunMissionMenu(RunState& state);
    void PrepareForMenu(RunState& state);
    bool ShowMissionMenu(RunState& state);
    void ApplyMenuSettings(RunState& state);
    RunExit HandleMenuRequest(RunState& state, uint32_t currentMission);
    // The load or restart that the mission menu or the end screen asked for.
    RunExit LoadOrRestartFromMenu(RunState& state, uint32_t currentMission, bool afterMissionEnd);
    RunExit QuickSaveAndLoad(RunState& state);
    void ApplySelectionKeys(RunState& state);
    void ProcessHudAndOrders(RunState& state);
    void NoteMenuRequest(RunState& state);
    void UpdateInputControl(RunState& state);
    RunExit EndMission(RunState& state);
    void TickWorld(RunState& state);
    void HandlePause(RunState& state);
    void DrawWorld(RunState& state);
    void PaceAndPresent(RunState& state);

    void SetInputActive(uint8_t on);
    void ClearInputEvents();
    // Puts both the head-up display's pointer and the input's cursor at the screen's centre.
    void CentrePointer();
    // Neither zoom change is pending.
    bool CanSaveOrLoad();
    // Loads the save, else the restart save after reporting the failure; false when neither
    // loads.
    bool LoadOrRestart(const std::string& name, GameInput* gameInput, int line,
                       const char* failure);
    void SendHudToggle(const GameInput& gameInput);
    void StartMissionClock();
    void StopMissionClock();
    // Loads a save with the record (none for the restart save); false after a report.
    bool LoadSave(const std::string& name, GameInput* gameInput);
    void WriteScreenshot(GameInput& gameInput, VCPicture& picture);

    // Head-up display steps.
    void BuildHUD();
    void AddSelectionWidgets(float width);
    void PlaceSelectionWidgets(float width, const VCGeoPoint2D& corner, bool move);
    void AddPanelWidgets();
    void CopyActionSlotKeys();
    void EnableHudWindows(bool on);
    // The selected member's pictures and available actions on the five action buttons.
    void ShowMemberActions(uint16_t bit);
    void SetActionFlags(uint16_t bit);
    // The every-frame flags of the member at a posse place.
    void ApplyAvailableActions(size_t index);
    void EndPreparationFromInput(GameInput& gameInput);
    void RebuildHudAfterLoad(MWEngine& world);
    // The loaded "Quick Start" flag and prepared actions (posse order) on their buttons.
    void ApplyLoadedButtons(uint8_t quickStartOn, const std::array<uint8_t, 6>& pending);
    // The "Upper Pannel" and the dialogue window skip their next frame (the menu's picture).
    void HideOneFrame();
    // Input steps.
    void HandleActivation(const VCUIEvent& event, GameInput& gameInput);
    void HandleActivatedAgain(const VCUIEvent& event, GameInput& gameInput);
    void HandleActionButton(size_t slot, GameInput& gameInput);
    bool HandleHover(const VCUIEvent& event);
    void HandleRightClick(const VCUIEvent& event, GameInput& gameInput, bool& modeDropped);
    void HandleSelectionClick(uint16_t bit, GameInput& gameInput);
    void EndHudEvents(GameInput& gameInput, bool pointerRests);
    void RunQuickStart(GameInput& gameInput);
    // Refresh steps.
    void RefreshPortraits(GameInput& gameInput);
    void RefreshPanelForSelection(GameInput& gameInput, int members);
    void RefreshMember(size_t index, GameInput& gameInput, bool changed, int members);
    void RefreshArrows();
    void RefreshViewButtons(GameInput& gameInput);
    void RefreshCounters();
    void RefreshHollisStance(int members);
};
