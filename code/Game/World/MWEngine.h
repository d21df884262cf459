// The world of one running mission: it loads the level, owns every element and the level's
// geometry database, advances the simulation tick by tick and is the level script's machine
// ("StartUp"). MWGame creates one per mission; the rest of the system reaches it through
// MWEngine::Instance.
#pragma once

#include "AI/MWBroadcastEvent.h"
#include "AI/MWHikingGuide.h"
#include "AI/MWParkingAttendant.h"
#include "AI/MWSequenceManager.h"
#include "Common/MWCursorIds.h"
#include "Elements/MWArmsTrader.h"
#include "Elements/MWFrameHolder.h"
#include "Elements/MWPsychoanalyst.h"
#include "Posse/GameInput.h"
#include "Posse/MWPowderMark.h"
#include "ScriptAPI/IEngineScript.h"
#include "ScriptAPI/VMCoreCustom.h"
#include "UI/MWDialogue.h"
#include "VCLIBNG/Containers/CursorList.h"
#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Geometry/MWVector3D.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "VCLIBNG/Geometry/VCGeoSegment2D.h"
#include "VCLIBNG/Geometry/VCGeoVector2D.h"
#include "VCLIBNG/Picture/VCPictureSixteen.h"
#include "View/MWBeacon.h"
#include "View/MWGroundMark.h"
#include "View/MWSelectionMark.h"
#include "View/MWTitBit.h"
#include "World/MWFastFindGrid.h"

class MWSaveGameRows;
class MWSaveRecord;

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class VCDrawManager;
class VCFontRenderer;
class VCMouseCursor;
class MWConnection;
class MWSector;
class VCResourceManager;
class VCPicture;
class MWElement;
class MWElementActor;
class MWElementEvent;
class MWElementActorPC;
class MWElementActorNPC;
class MWElementActorHuman;
class MWSequence;
class MWElementActorAnimal;
class MWElementActorHorse;
class MWElementMobile;
class MWElementProjectile;
class MWElementFactory;
class MWBrannock;
class MWParson;
class MWOlmedo;
class MWHollis;
class MWOpal;
class MWFenwu;
class MWPathFinder;
struct MWPathRequest;
class MWSequenceElement;
class MWPatch;
class MWShadowPolygon;
class MWSound;
class MWWaypoint;
struct GameInput;

// The world's tick counter while a world lives, for level objects that stamp ticks; null
// between missions.
inline uint32_t* gEngineTickCounter = nullptr;

class MWEngine : public VMCoreCustom, public IEngineScript {
public:
    // Results of Tick.
    static constexpr uint8_t kGoOn = 0;
    static constexpr uint8_t kMissionFailed = 1;
    static constexpr uint8_t kMissionWon = 2;
    // What a hunk reader answers when its hunk cannot be read: never a payload's length.
    static constexpr uint32_t kHunkFailed = 0xFFFFFFFFu;
    // Posse bits.
    static constexpr uint16_t kBitBrannock = 1;
    static constexpr uint16_t kBitParson = 2;
    static constexpr uint16_t kBitHollis = 4;
    static constexpr uint16_t kBitOpal = 8;
    static constexpr uint16_t kBitOlmedo = 16;
    static constexpr uint16_t kBitFenwu = 64;
    static constexpr uint16_t kBitBeacon = 128;
    static constexpr uint16_t kBitViewCone = 256;
    // Rows of the head-up display at the bottom of the view.
    static constexpr float kHudHeight = 40.0f;
    static constexpr uint32_t kScrollSteps = 31;

    MWEngine(VCDrawManager* drawManager, MWSound* sound);
    ~MWEngine() override;
    MWEngine(const MWEngine&) = delete;
    MWEngine& operator=(const MWEngine&) = delete;

    // The running mission's world; null when none runs.
    static MWEngine* Instance();

    // Diagnostics of the world go to the shell's sink and, when set, to this observer too.
    using ReportObserver = void (*)(const std::string& text);
    static void SetReportObserver(ReportObserver observer);

    // Level load: both passes over the level file, then the post-load steps.
    bool LoadLevel(const std::string& levelName);
    uint32_t LoadBackgroundHunk(VCFile& file);
    uint32_t LoadElementHunk(VCFile& file);
    uint32_t LoadMiscHunk(VCFile& file);
    uint32_t LoadMobileHunk(VCFile& file);
    uint32_t LoadPatchHunk(VCFile& file);
    bool LoadOverlayResources(VCResourceManager* resources);
    void RebuildPosseList();

    // One simulation step: kGoOn, kMissionFailed or kMissionWon.
    uint8_t Tick();

    // Engine events, paths and collisions.
    void AddAnimalAlert(MWElementActor* animal, MWElementActor* master, uint16_t value);
    void AlertAnimalsByNoise(float x, float y, float z, uint16_t radius);
    void LogBroadcastEvent(const MWBroadcastEvent& event);
    void ApplyMobileCollisions();
    void DeliverPaths(const VCGeoBoundingBox2D& viewBox);
    void DropFailedPathRequests(const MWElementActor* actor);
    bool DeactivateElement(MWElement* element);
    void BuildRectangleOutline(const VCGeoPoint2D& corner1, const VCGeoPoint2D& corner2);
    void BuildPathOutline(const std::vector<MWWaypoint*>& range, uint16_t segment);
    void DeleteDebugPathList();
    void DeletePointerList();
    void DrawEffectsInViewCone(const MWShadowPolygon* cone);
    bool ApplyProfileSettings();
    void CreateMobileSoundSources();

    // Camera centring.
    bool CenterOnMember(uint16_t bit);
    void CenterCameraOnElement(const MWElement* element);
    void CenterCameraOnPoint(const VCGeoPoint2D& point);
    void PlaceCamera(const VCGeoPoint2D& point);

    // A posse member by its bit; null for absent members and other values.
    MWElementActorPC* GetMember(uint16_t bit) const;
    // Stable sort of the element list by drawing order.
    void SortElementsForDrawing();

    // Element references of saves: the id, -1 for none; read back through FindElementById.
    bool SerializeElementRef(VCFile& file, MWElement*& element);
    MWElement* FindElementById(uint32_t id) const;

    // The world's state, read and written by the subsystems around it.

    // A debug marker of the view.
    struct DebugMarker {
        MWVector3D point;
        uint16_t value = 0;
    };
    // An outline that the view draws for debugging: segments, one colour each, and the
    // waypoint range it shows (none for a box).
    struct OutlineRecord {
        std::vector<VCGeoSegment2D> segments;
        uint8_t segmentsChanged = 0;
        std::vector<uint16_t> colours;
        const std::vector<MWWaypoint*>* range = nullptr;
    };
    struct AnimalAlert {
        MWElementActor* animal = nullptr;
        MWElementActor* master = nullptr;
        uint16_t value = 0;
    };
    // A record of the order code (a struck element's marker: kind and position).
    struct PointerRecord {
        uint16_t kind = 0;
        VCGeoPoint2D position;
    };
    // The view's scroll, fade and zoom state, saved as one block.
    struct ViewState {
        std::array<VCSurfaceId, 2> fadeSurfaces{};
        std::array<uint8_t, 2> fadeFlags{};
        std::array<std::array<int32_t, kScrollSteps>, 2> scrollSpeeds{};
        uint16_t zoomStep = 1;
        std::array<float, 3> zoomLevels{0.5f, 1.0f, 2.0f};
        // Set while a zoom change waits for the next drawn frame.
        std::array<uint8_t, 2> zoomPending{};
        // Key and edge scrolling per axis (0 horizontal, 1 vertical): the place in the speed
        // table, and 1 while the scroll runs towards smaller coordinates (left, up).
        std::array<uint16_t, 2> scrollIndex{};
        std::array<uint8_t, 2> scrollBackwards{};
    };

    // Elements: every element of the world (owned), and the items the posse carries (owned,
    // neither updated nor drawn).
    std::vector<MWElement*> elementList;
    uint8_t elementListChanged = 0;
    std::vector<MWElement*> carriedItems;
    // Selection, level name, cut-scene and hold bytes.
    CursorList<MWElementActorPC*> selection;
    std::string levelName;
    uint32_t loadedElementCount = 0;
    std::string reservedText;
    uint8_t cutSceneFlag = 0;
    uint8_t holdByte = 0;
    // Set from a cut-scene's start to its end (sequence commands 13 and 14): the level's
    // briefing runs, and the mission menu offers its skip.
    uint8_t savedCutSceneByte = 0;
    uint8_t restoreModePending = 0;
    // View references.
    MWElement* viewConeElement = nullptr;
    MWElement* secondViewElement = nullptr;
    MWElement* trackedElement = nullptr;
    MWElement* focusElement = nullptr;
    // Thumbnail, frame cache, dialogue window, geometry, sequences.
    VCPictureSixteen thumbnail;
    // Set by a load, cleared by the next drawn frame: until then the screen still shows the
    // game that was left, and the loaded thumbnail is the picture of what is running.
    uint8_t thumbnailFromLoad = 0;
    MWFrameHolder frameHolder;
    MWDialogue dialogue;
    MWFastFindGrid grid;
    MWSequenceManager sequenceManager;
    MWSequenceElement* cameraTravelStep = nullptr;
    // View-cone pools, marks and beacons, order state, the spare projectile (owned).
    // The one view-cone drawer of the world; every NPC keeps its pointer.
    std::unique_ptr<MWShadowPolygon> shadowPolygon;
    MWSelectionMark selectionMark;
    MWGroundMark groundMarks;
    MWBeacon beacon;
    MWPowderMark powderMarks;
    MWTitBit titBits;
    // The actor and target of an element-directed throw preview; cleared on every mode change.
    MWElement* previewThrower = nullptr;
    MWElement* previewTarget = nullptr;
    uint8_t previewShown = 0;
    std::unique_ptr<MWElementProjectile> previewProjectile;
    // Debug markers, camera, view surfaces, zoom and cursor.
    CursorList<DebugMarker> debugMarkers;
    VCGeoBoundingBox2D markedBox;
    uint8_t markedBoxShown = 0;
    VCGeoPoint2D cameraPosition{800.0f, 500.0f};
    VCGeoPoint2D previousCamera;
    VCGeoPoint2D cameraTarget{-1.0f, -1.0f};
    VCGeoPoint2D travelEnd;
    uint16_t travelDuration = 0;
    uint8_t backgroundValid = 0;
    VCSurfaceId backgroundSurface = 0;
    VCSurfaceId minimapSurface = 0;
    VCSurfaceId viewSurface = 0;
    VCGeoVector2D viewSize;
    // The level's size in pixels, from its background picture.
    VCGeoVector2D levelSize;
    float zoom = 1.0f;
    float savedZoom = 1.0f;
    float targetZoom = 1.0f;
    ViewState viewState;
    uint16_t cursorId = 110;
    uint16_t cursorSecond = 0;
    // Managers, tick and play time, victory request, mission flags.
    VCDrawManager* drawManager = nullptr;
    uint32_t tickCounter = 0;
    uint32_t playSeconds = 0;
    uint32_t startTime = 0;
    uint8_t victoryCheckRequest = 0;
    float cameraSpeed = 1.0f;
    uint8_t watchLevelArmed = 0;
    uint8_t wonFlag = 0;
    // The closing text the mission-end screen shows, chosen by the level script, or by the
    // engine when a member or a civilian dies.
    int32_t defeatTextIndex = 0;
    // One point of the jump or throw arc the order preview draws: kind 0 is the start.
    struct JumpPreviewPoint {
        MWVector3D point;
        uint16_t kind = 0;
    };
    std::vector<JumpPreviewPoint> jumpPreviewPath;
    // Cleared by a cut-scene's start, set by its end: the briefing is over.
    uint8_t normalPlay = 0;
    // The posse (also entries of the element list) and the lists of actors by kind.
    MWBrannock* brannock = nullptr;
    MWParson* parson = nullptr;
    MWOlmedo* olmedo = nullptr;
    MWHollis* hollis = nullptr;
    MWOpal* opal = nullptr;
    MWFenwu* fenwu = nullptr;
    CursorList<MWElementActorPC*> posseList;
    std::vector<MWElementActorNPC*> npcList;
    // The NPC whose alert raised the level's alert the last time; null until one does.
    MWElementActorNPC* alarmRaiser = nullptr;
    std::vector<MWElementActor*> actorList;
    // Sets the actor list's changed byte; actors call it as they join or leave.
    void NoteActorListChanged() { m_listChanged.actorList = 1; }
    // The same for the NPC list, which NPCs join on construction and empty on destruction.
    void NoteNpcListChanged() { m_listChanged.npcList = 1; }
    bool HasNpcListChanged() const { return m_listChanged.npcList != 0; }
    std::vector<MWElementActorHorse*> horseList;
    void NoteHorseListChanged() { m_listChanged.horseList = 1; }
    bool HasHorseListChanged() const { return m_listChanged.horseList != 0; }
    // The animals of the level; each animal joins on construction and leaves on destruction.
    std::vector<MWElementActorAnimal*> animalList;
    void NoteAnimalListChanged() { m_listChanged.animalList = 1; }
    bool HasAnimalListChanged() const { return m_listChanged.animalList != 0; }
    std::vector<MWElementMobile*> mobileList;
    MWElementMobile* mainMobile = nullptr;
    // Action state, path finder (owned), sound, waypoints.
    uint8_t actionReset = 0;
    uint16_t currentActionMode = 0;
    std::unique_ptr<MWPathFinder> pathFinder;
    MWSound* sound = nullptr;
    MWHikingGuide hikingGuide;
    // Broadcast event log, wait steps.
    uint8_t eventLogSwitch = 0;
    CursorList<MWBroadcastEvent> eventLog;
    CursorList<uint16_t> eventLogValues;
    CursorList<MWSequenceElement*> waitList;
    // Script globals and text, notices, level settings and ambient events.
    std::vector<int32_t> scriptGlobals;
    uint8_t scriptGlobalsChanged = 0;
    uint8_t scriptTextShown = 0;
    std::u16string scriptText;
    uint32_t scriptTextId = 0;
    uint8_t savedNotice = 0;
    uint8_t loadedNotice = 0;
    uint16_t noticeCountdown = 0;
    uint8_t maskFlag = 0;
    uint8_t miscLevelByte = 0;
    uint16_t tint = 0;
    uint8_t ambientSwitch = 0;
    uint8_t flashFlag = 0;
    // The two ambient thresholds start as one word of 1023 (start 1023, end 0).
    uint16_t ambientStart = 1023;
    uint16_t ambientEnd = 0;
    uint32_t ambientCounter = 0;
    uint32_t firstFlashTick = 0;
    uint32_t secondFlashTick = 0;
    // The level vector of the MISC hunk, in units per tick.
    VCGeoVector2D levelVector{-2.0f, 1.0f};
    // Animal alerts, debug outlines, order records, level flags, failed path requests.
    CursorList<OutlineRecord*> outlines;
    CursorList<PointerRecord*> pointerList;
    // The level is "Level_25" or "level_25": its double-size mode, every figure drawn twice as
    // large.
    uint8_t level25Flag = 0;
    uint8_t stashedSelection = 0;
    uint32_t saveVersion = 0;
    CursorList<MWPathRequest*> failedPathRequests;
    uint32_t mode5WalkStyle = 3;

    // Makes the level's elements from their type codes; the default table unless a test or
    // tool installs its own.
    const MWElementFactory* elementFactory = nullptr;

    // Save games. The whole mission's state in one file, both directions through one routine
    // (true writes). A load that answers false may have changed part of the world: the game
    // flow then restarts the mission. The path finder's worker is stopped for the whole
    // transfer and restarted after it when it was running and the transfer succeeded.
    bool SaveOrLoadGame(const std::string& fileName, GameInput* input, bool write);
    // The save that a cut-scene's start writes: "Briefing_Current", no command record.
    bool SaveBriefingGame();
    // Reads that save back into the running mission (the mission menu's return to the briefing).
    bool LoadBriefingGame();
    // The screen, block-averaged into the 160 x 120 save thumbnail; right after a load, before
    // a frame is drawn, the loaded thumbnail stays.
    bool CaptureThumbnail();
    // A 16-bit count (length + 1) and the bytes with their terminating zero.
    bool SerializeString(VCFile& file, std::string& text);
    // A 16-bit character count and the UTF-16 characters, no terminator.
    bool SerializeWideString(VCFile& file, std::u16string& text);

    // The current save format.
    static constexpr uint32_t kSaveVersion = 295;

    uint8_t secondCameraByte = 0;
    // ---------------------------------------------------------------------------------------
    // Posse, selection and display queries; sequence commands.

    // Every posse bit in the order the bit values run.
    static constexpr uint16_t kPosseBits[6] = {kBitBrannock, kBitParson, kBitHollis,
                                               kBitOpal,     kBitOlmedo, kBitFenwu};

    // Queries. A bit, index or type that names no present member answers false or 0.
    bool IsMemberPresent(uint16_t bit) const;
    // Present, health above 0, not stunned, actor-active.
    bool IsMemberReady(uint16_t bit) const;
    bool HasPendingAction(uint16_t bit) const;
    // Hollis (4) and Olmedo (16) only: their alternate action is working a mounted gun.
    bool MemberHasAlternateAction(uint16_t bit) const;
    bool HasAlternateActionChanged(uint16_t bit);
    bool IsMemberBlocked(uint16_t bit) const;
    bool IsActionBlockedFor(const MWElementActor* actor) const;
    uint16_t GetMemberActionCode(uint16_t bit) const;
    bool CanReloadSelected();
    bool AnySelectedHasAbility0();
    uint16_t GetItemCount(uint16_t index);
    bool IsActionAvailable(uint16_t type);
    // The questions QueryState answers; any other index answers 0.
    static constexpr uint16_t kStateBeaconOff = 0;
    static constexpr uint16_t kStateBeaconHumans = 3;
    static constexpr uint16_t kStateBeaconCycle = 4;
    static constexpr uint16_t kStateFollowing = 5;
    static constexpr uint16_t kStateZoomInPending = 11;
    static constexpr uint16_t kStateZoomOutPending = 12;
    static constexpr uint16_t kStateFirstSelectedReloading = 13;
    static constexpr uint16_t kStateLevelDarkening = 14;
    static constexpr uint16_t kStateTintColour = 15;
    static constexpr uint16_t kStateOrderByteSet = 16;
    uint32_t QueryState(uint16_t index);
    // The member at a place of the posse list; null past the list.
    MWElementActorPC* GetPlayerCharacter(uint32_t index);

    // Changes of the selection and the orders.
    static constexpr uint16_t kAcknowledgeFlag = 0x200;
    // SelectByMask with no bits empties the selection.
    static constexpr uint16_t kSelectNone = 0;
    static constexpr uint16_t kAllPosseBits =
        kBitBrannock | kBitParson | kBitHollis | kBitOpal | kBitOlmedo | kBitFenwu;
    static constexpr uint16_t kSelectWholePosse = kAllPosseBits | kAcknowledgeFlag;
    uint16_t SelectByMask(uint16_t flags);
    void ApplyActionModeToSelection();
    void DeselectByMask(uint16_t flags);
    bool DeselectMember(MWElementActorPC* member);
    bool CancelPendingActions(uint16_t mask);
    bool HighlightMembers(uint16_t mask);
    bool ExecutePreparedActions(uint16_t mask, GameInput& record);
    void SetSelectionPosture(GameInput& record, bool sneak);
    bool PrepareSpareProjectile();
    void RunSpecialActionsOfSelection();
    // The commands ExecuteViewCommand carries out; any other is refused.
    static constexpr uint16_t kViewBeaconOff = 0;
    static constexpr uint16_t kViewNextBeaconElement = 1;
    static constexpr uint16_t kViewPreviousBeaconElement = 2;
    static constexpr uint16_t kViewFocusRemembered = 5;
    static constexpr uint16_t kViewStopFollowing = 6;
    static constexpr uint16_t kViewNothing = 7;
    static constexpr uint16_t kViewForgetInspected = 8;
    static constexpr uint16_t kViewClearOrderByte = 17;
    bool ExecuteViewCommand(uint16_t command);
    void ShowScriptText(uint32_t entry);
    void StrikeElement(MWElement* element);
    void StartPathFinder();
    void StopPathFinder();

    // Sequence commands carried out by the world; other commands leave the step as it is.
    void ExecuteSequenceCommand(MWSequenceElement* step);
    // Holds the selection during a cut-scene and gives it back after, in a fixed order.
    void SetCutSceneMode(bool on);
    // The briefing save that a cut-scene start asked for, run by the tick once the sequence
    // manager's loop is over (the save purges sequences).
    void RunPendingBriefingSave();

    // State of these operations.
    uint8_t followFlag = 0;
    uint8_t briefingSavePending = 0;
    uint32_t briefingSaves = 0;

    uint32_t framesDrawn = 0;
    // The save that skips the briefing ("Data\Levels\Briefing\" + a script string).
    std::string skipSaveName;
    uint8_t showAllObjectives = 0;
    uint8_t cursorBusy = 0;

    // Step lifetimes: before the sequence manager frees steps, every step pointer the world
    // holds (wait list, camera step, dialogue, path requests) lets go of those that go.
    void ForgetSequenceSteps(const std::function<bool(const MWSequenceElement*)>& gone);
    // ---------------------------------------------------------------------------------------
    // Picking under the cursor and selection queries.
    //
    // The pickers walk their list from the last entry (drawn on top) to the first and stop at
    // the first element that accepts the pick type there; the element goes to `picked` when
    // the caller gives a place for it.
    bool PickElementType3(const VCGeoPoint2D& point, MWElement** picked = nullptr);
    bool PickElementType6(const VCGeoPoint2D& point, MWElement** picked = nullptr);
    // Asks horses, human NPCs and targets only.
    bool PickElementType5(const VCGeoPoint2D& point, MWElement** picked = nullptr);
    bool PickElementType12(const VCGeoPoint2D& point, MWElement** picked = nullptr);
    bool PickNpc(const VCGeoPoint2D& point, int pickType, MWElement** picked = nullptr);
    bool PickVillainType14(const VCGeoPoint2D& point, MWElement** picked = nullptr);
    // Villains within 1000 units of Olmedo on the ground plane; false without Olmedo.
    bool PickVillainNearOlmedo(const VCGeoPoint2D& point, MWElement** picked = nullptr);
    bool PickNpcType11(const VCGeoPoint2D& point, MWElement** picked = nullptr);
    bool PickPosseMember(const VCGeoPoint2D& point, int pickType, MWElement** picked = nullptr);
    // The element Brannock's dagger reaches and sees at the point; false without Brannock.
    bool PickDaggerTarget(const VCGeoPoint2D& point, MWElement** picked = nullptr);
    // The point the dagger flies to on an element.
    static MWVector3D DaggerAimPoint(MWElement* element);
    bool IsSelectionBlocked() const;
    bool IsFirstSelected(uint16_t bit);
    // Leaves the selection's cursor on the element, or marked invalid when it is not selected.
    bool SeekSelected(MWElementActorPC* member);
    bool IsFirstSelectedStanding();
    bool IsSelectionPostureMixed();
    bool IsFirstSelectedInAction6Or10();
    bool HasWatchedOrBeaconElements() const;

    // Door and building-entrance cursors.
    static constexpr uint16_t kCursorDoor = MWCursorIds::kDoor;
    static constexpr uint16_t kCursorDoorCivilians = MWCursorIds::kDoorCivilians;
    static constexpr uint16_t kCursorDoorVillains = MWCursorIds::kDoorVillains;
    static constexpr uint16_t kCursorDoorEmpty = MWCursorIds::kDoorEmpty;
    static constexpr uint16_t kCursorLocked = MWCursorIds::kLocked;
    static constexpr uint16_t kCursorLockedCivilians = MWCursorIds::kLockedCivilians;
    static constexpr uint16_t kCursorLockedVillains = MWCursorIds::kLockedVillains;
    static constexpr uint16_t kCursorLockedEmpty = MWCursorIds::kLockedEmpty;
    static constexpr uint16_t kCursorParsonPicks = MWCursorIds::kParsonPicks;
    static constexpr uint16_t kCursorParsonCannot = MWCursorIds::kParsonCannot;
    static constexpr uint16_t kCursorRestricted = MWCursorIds::kRestricted;
    static constexpr uint16_t kCursorRestrictedMayPass = MWCursorIds::kRestrictedMayPass;
    // The cursor over a door (null: none under the cursor); counts still passes near a
    // building door and may add the occupancy tooltip once.
    uint16_t GetDoorCursor(GameInput& record, const MWConnection* connection);

    // What the order passes leave for these queries: the selection mask shown, passes the
    // cursor's world point stood still, that point and the layer under it (-1 none).
    uint16_t shownSelectionMask = 0;
    int32_t stillPasses = 0;
    VCGeoPoint2D lastWorldPoint;
    int16_t pickedLayer = -1;
    // Still passes over a building door with a member near; stops at its top.
    uint16_t doorHoverCounter = 0;
    // The cursor's progress frame in percent, last set; handed on to the cursor when one is
    // attached.
    float cursorProgress = 0.0f;
    VCMouseCursor* mouseCursor = nullptr;
    // ---------------------------------------------------------------------------------------
    // Order dispatcher: one pass of the command record into the player's orders.

    static constexpr uint16_t kActionModeCount = 31;
    // The pass's cursor gauge colour outside the shooting and throwing cursors.
    static constexpr uint16_t kPlainCursorColour = 70;
    // A left press held this long (ms) becomes a hold.
    static constexpr uint32_t kHoldDelay = 100;
    // A second click this soon (ms) and this near (world units, each axis) is a double click.
    static constexpr uint32_t kDoubleClickTime = 499;
    static constexpr float kDoubleClickDistance = 10.0f;

    // One pass; false when the cut-scene flag cut it short.
    bool ProcessOrders(GameInput& record);
    // Every field of the passes that no saved game holds back to its start; the next pass takes
    // the mode from its record.
    void ResetOrderState();
    // Whether the selection still has what the mode needs (the dispatcher's own test).
    bool IsModeStillAvailable(uint16_t mode) const;
    // What changing modes does: the leave gets a record of its own (only `planMode` of the
    // pass) besides the pass record; the enter gets the pass record.
    void LeaveActionMode(uint16_t mode, GameInput& leaveRecord, GameInput& passRecord);
    void EnterActionMode(uint16_t mode, GameInput& record);
    // The mouse phase of a pass: hovers, drags, press and hold, click, cancel, double click. A
    // double click may move the point back to the first click's.
    void RunMousePhase(GameInput& record, VCGeoPoint2D& point, uint32_t now);
    void RunClick(GameInput& record, const VCGeoPoint2D& point);
    bool IsDoubleClick(const VCGeoPoint2D& point, uint32_t now) const;
    // Whether a click at the point now lies near enough and soon enough after the last click
    // to be its second half (the pending first half aside).
    bool IsNearAndSoonAfterLastClick(const VCGeoPoint2D& point, uint32_t now) const;

    // The millisecond clock of the passes (wraps; only differences count): the game clock unless
    // a test sets its own.
    std::function<uint32_t()> orderClock = DefaultOrderClock;
    static uint32_t DefaultOrderClock();

    // The operations one mode offers; an empty entry: the mode has none of that kind. Each gets
    // the pass record and the world point ((0, 0) for enter and leave). The dispatcher decides
    // when each runs; tests replace entries to record the calls.
    using ModeOperation = std::function<void(MWEngine&, GameInput&, const VCGeoPoint2D&)>;
    struct ModeOperations {
        ModeOperation enter;
        // Replaces the default leave.
        ModeOperation leave;
        ModeOperation hover;
        // The shot fired when the button goes down, and the planning press.
        ModeOperation press;
        ModeOperation planningPress;
        // Every pass while the button is held: firing, and its planning form.
        ModeOperation holdFire;
        ModeOperation planningHoldFire;
        // Once the press is older than the hold delay, every pass.
        ModeOperation hold;
        ModeOperation click;
        ModeOperation doubleClick;
        ModeOperation cancel;
    };
    using ModeOperationTable = std::array<ModeOperations, kActionModeCount>;
    static ModeOperationTable DefaultModeOperations();
    ModeOperationTable modeOperations = DefaultModeOperations();
    // The entry of a mode; an empty one past the table.
    const ModeOperations& OperationsOf(uint16_t mode) const;

    // The pass state. The mode in force is `currentActionMode`; `cursorId`, `previewShown`,
    // `previewThrower`, `previewTarget`, `pickedSector`, `pickedLayer`, `shownSelectionMask`,
    // `stillPasses`, `lastWorldPoint`, `restoreModePending` and `watchLevelArmed` live above.
    uint16_t savedActionMode = 0;
    uint8_t defaultModeActive = 0;
    uint8_t lastPlanMode = 0;
    // A press or hold already acted: the next click or double click is consumed.
    uint8_t swallowNextClick = 0;
    // A hold committed an order: no press, hold or drag until the next click clears it.
    uint8_t holdCommitted = 0;
    // Set when a script changes an action's availability: the next pass re-checks the mode.
    uint8_t recheckModePending = 0;
    VCGeoPoint2D throwPreviewPoint;
    // `stillPasses` does not count until the cursor moves.
    uint8_t stillCountFrozen = 0;
    uint16_t rangePercent = 0;
    uint8_t freeClickAllowed = 0;
    uint32_t pressTime = 0;
    uint8_t clickPending = 0;
    uint32_t lastClickTime = 0;
    VCGeoPoint2D lastClickPoint;
    uint8_t lastClickPlanMode = 0;
    uint16_t lastClickMode = 0;
    uint16_t previousMouseEvents = 0;
    // The watch level 0 to 6 of the pocket watch's mode.
    uint16_t watchLevel = 0;
    // What the current press tracks, and whether it added a planned target.
    MWElement* heldTarget = nullptr;
    uint8_t planTargetAdded = 0;
    // The door or entrance the default hover walks to; a mode change forgets it.
    MWElement* pointerEntrance = nullptr;
    // Where the default click walks to for that entrance: the entrance's inner point.
    VCGeoPoint2D pointerEntryPoint;
    // The target the last click of a mode that keeps one acted on; its double click acts on it
    // again.
    MWElement* doubleClickTarget = nullptr;
    // The selection rectangles: the anchor and whether the left or the right drag runs.
    VCGeoPoint2D dragStart;
    uint8_t leftDragStarted = 0;
    uint8_t rightDragStarted = 0;
    // ---------------------------------------------------------------------------------------
    // Rules that every mode's handlers share.

    // The walking styles of an order: a walk, a run for a double click.
    static constexpr int32_t kWalkStyle = 3;
    static constexpr int32_t kRunStyle = 5;
    // The element drawn on top (the last of the element list) that accepts the action type at
    // the point from the actor (null: asked without one); null when none does.
    MWElement* FindTopmostTarget(const VCGeoPoint2D& point, MWElementActor* actor, int type);
    // Queues the sequence and the actor says voice line 1. Without a route (routeFound false)
    // the actor says voice line 5 instead and the sequence is deleted. A null sequence only
    // speaks line 5. Answers whether it was queued.
    bool HandOverOrder(MWSequence* sequence, MWElementActorHuman* actor, bool routeFound = true);
    // An order on a target in close reach: walk up to it when far, then act.
    struct ApproachOrder {
        // Who walks and acts, and whose plan it becomes while planning (the actor when null).
        MWElementActor* actor = nullptr;
        MWElementActorPC* owner = nullptr;
        MWElement* target = nullptr;
        // The action steps; the call owns them.
        MWSequence* action = nullptr;
        // The animation whose hot point is the actor's reach.
        uint32_t animation = 0;
        // The mode counts the target as far in a case of its own.
        bool forceFar = false;
        // Where the approach stops; 0 for the reach animation's hot-point distance.
        float stoppingDistance = 0.0f;
    };
    // Far (planning, the reach more than 5 units from the target, or forced): the action becomes
    // the actor's recorded sequence (planning: the owner's planned joint action) and a single
    // approach step (1, 81) is queued (planning: planned); near: the action is queued. A double
    // click runs. Answers the owner's SetPlannedAction while planning, else whether anything
    // was queued. The marker and the end of planning are the caller's.
    bool ApproachAndAct(const GameInput& record, const ApproachOrder& order);
    // A planned action's marker: a tit-bit over an element, or at a point on the pointer's
    // layer, with the mode's picture; the run flag for a planned run.
    struct PlanMarker {
        uint16_t picture = 0;
        MWElement* over = nullptr;
        MWVector3D point;
        bool run = false;
        // The layer of a marker at a point; below 0 the pointer's.
        int32_t layer = -1;
    };
    // Stores the sequence as the owner's planned action (owned from then on), adds the marker,
    // owned by the owner, and applies the plan lock (ApplyPlanLock) unless the mode waives it.
    // Answers SetPlannedAction (false while a chain may grow).
    bool StorePlan(const GameInput& record, MWElementActorPC* owner, MWSequence* plan,
                   const PlanMarker& marker, bool locks = true);
    // Adds the marker of a plan stored otherwise (by ApproachAndAct), owned by the owner.
    void AddPlanMarker(MWElementActorPC* owner, const PlanMarker& marker);
    // The target of a mode that acts on one: the double click's kept target, else the topmost
    // that answers the type for the first selected member (kept for a double click), through
    // the held-button rule; null when there is none or the held button saw it already.
    MWElement* PickModeTarget(GameInput& record, const VCGeoPoint2D& point, int type);
    // The dagger throw's range percent at the distance, by day or by night.
    static uint16_t DaggerRangePercent(float distance, bool night);
    // The watch's alarm delay in ticks at a wheel level: 125 a level, at least 1.
    static uint16_t WatchDelay(uint16_t level);
    // Parson's planned shot with his second firearm at the target or the point; when the plan
    // is taken its marker is placed, the mode left and planning ended. Answers whether it was.
    bool PlanSecondFirearmShot(GameInput& record, MWElement* target, const VCGeoPoint2D& point);
    // The end of planning: `planMode` cleared, both action modes 0 and, when asked, the owner's
    // running steps cancelled from priority 8.
    void EndPlanning(GameInput& record, MWElementActorPC* owner, bool cancelSteps);
    // A member that planned in actor state 9 or 4, or inside a building sector (0x2000), has its
    // abilities locked; never on a double click. Answers whether it locked them.
    bool ApplyPlanLock(const GameInput& record, MWElementActorPC* member);
    // The held-button rule: a new target is stored in `heldTarget` with `swallowNextClick` (and
    // `holdCommitted` when committing) and answers true; the same target answers false; no
    // target clears `heldTarget` (and `doubleClickTarget` when the mode keeps one), false.
    bool TrackHeldTarget(MWElement* target, bool committing, bool keepsDoubleClickTarget);
    // Whether the 3-D point under the pointer lies within the throw's squared limit from the
    // thrower (the vertical part counted 1.33 times; strictly less is in range).
    bool IsInThrowRange(const MWElement* thrower, const VCGeoPoint2D& point, float limitSquared);
    // An order to put something down at a point.
    struct PlaceOrder {
        MWElementActorPC* owner = nullptr;
        // The step command of the mode's action and the marker of its plan.
        int32_t command = 0;
        uint16_t marker = 0;
        float stoppingDistance = 0.0f;
        int32_t style = kWalkStyle;
        // Leave a ground mark at the spot: on the owner's layer, or on the pointer's.
        bool groundMark = false;
        bool markOnPickedLayer = false;
        // Free the box facing the pointer point instead of straight out of the lines.
        bool facePointer = false;
        // The action step's first parameter (the watch's alarm delay).
        uint16_t parameter = 0;
        // Only the walk to the spot: no action step, and nothing stored while planning (the
        // first click of a placing that a second click completes).
        bool walkOnly = false;
    };
    // Frees the owner's posture box at the point in `pickedLayer` (voice line 5 when it cannot)
    // and walks there to act, or plans the walk (1, 81) with the action as the joint plan and
    // ends planning. Answers whether an order was queued or planned.
    bool PlaceAtPoint(GameInput& record, const VCGeoPoint2D& point, const PlaceOrder& order);
    // ---------------------------------------------------------------------------------------
    // Throw preview and firing spots.

    // The new `previewShown` for a throw towards the cursor.
    bool UpdateThrowPreview(const VCGeoPoint2D& previewPoint, const VCGeoPoint2D& point);
    bool FindFiringSpotForPoint(VCGeoPoint2D& spot, uint16_t& direction, uint8_t& side,
                                MWElementActorPC* actor, const MWVector3D& target);
    bool FindFiringSpotForElement(VCGeoPoint2D& spot, uint16_t& direction, uint8_t& side,
                                  MWElementActorPC* actor, MWElement* target);
    // ---------------------------------------------------------------------------------------
    // The action modes' operations, each with the pass record and the world point.

    // Shooting and mounted guns.
    void HoverShootMode(GameInput& record, const VCGeoPoint2D& point);
    void EnterShootMode(GameInput& record, const VCGeoPoint2D& point);
    void LeaveShootMode(GameInput& record, const VCGeoPoint2D& point);
    void ShootAtPointer(GameInput& record, const VCGeoPoint2D& point);
    void PlanShotWhileHeld(GameInput& record, const VCGeoPoint2D& point);
    void FireMountedGun(GameInput& record, const VCGeoPoint2D& point);
    void PlanMountedGunShot(GameInput& record, const VCGeoPoint2D& point);
    void HoverMountedGunMode(GameInput& record, const VCGeoPoint2D& point);
    void LeaveMountedGunMode(GameInput& record, const VCGeoPoint2D& point);
    // Brannock.
    void HoverCloseCombatMode(GameInput& record, const VCGeoPoint2D& point);
    void ExecuteCloseCombatMode(GameInput& record, const VCGeoPoint2D& point);
    void HoverWatchMode(GameInput& record, const VCGeoPoint2D& point);
    void ExecuteWatchMode(GameInput& record, const VCGeoPoint2D& point);
    void CancelWatchMode(GameInput& record, const VCGeoPoint2D& point);
    void HoverDaggerMode(GameInput& record, const VCGeoPoint2D& point);
    void ExecuteDaggerMode(GameInput& record, const VCGeoPoint2D& point);
    void HoverDaggerThrowMode(GameInput& record, const VCGeoPoint2D& point);
    void ExecuteDaggerThrowMode(GameInput& record, const VCGeoPoint2D& point);
    void EnterDaggerThrowMode(GameInput& record, const VCGeoPoint2D& point);
    void LeaveDaggerThrowMode(GameInput& record, const VCGeoPoint2D& point);
    void CancelBrannockMode(GameInput& record, const VCGeoPoint2D& point);
    // Parson.
    void HoverHealMode(GameInput& record, const VCGeoPoint2D& point);
    void ExecuteHealMode(GameInput& record, const VCGeoPoint2D& point);
    void HoverSecondFirearmMode(GameInput& record, const VCGeoPoint2D& point);
    void EnterSecondFirearmMode(GameInput& record, const VCGeoPoint2D& point);
    void LeaveSecondFirearmMode(GameInput& record, const VCGeoPoint2D& point);
    void ShootSecondFirearm(GameInput& record, const VCGeoPoint2D& point);
    void PlanSecondFirearmWhileHeld(GameInput& record, const VCGeoPoint2D& point);
    void HoverParsonPlaceMode(GameInput& record, const VCGeoPoint2D& point);
    void ExecuteParsonPlaceMode(GameInput& record, const VCGeoPoint2D& point);
    void HoverParsonThrowMode(GameInput& record, const VCGeoPoint2D& point);
    void ExecuteParsonThrowMode(GameInput& record, const VCGeoPoint2D& point);
    void HoverLevelVectorMode(GameInput& record, const VCGeoPoint2D& point);
    void ExecuteLevelVectorMode(GameInput& record, const VCGeoPoint2D& point);
    void CancelParsonMode(GameInput& record, const VCGeoPoint2D& point);
    // Hollis.
    void HoverHollisThrowMode(GameInput& record, const VCGeoPoint2D& point);
    void ExecuteHollisThrowMode(GameInput& record, const VCGeoPoint2D& point);
    void HoverHollisPlaceMode(GameInput& record, const VCGeoPoint2D& point);
    void ExecuteHollisPlaceMode(GameInput& record, const VCGeoPoint2D& point);
    void HoverChargeMode(GameInput& record, const VCGeoPoint2D& point);
    void ExecuteChargeMode(GameInput& record, const VCGeoPoint2D& point);
    void HoverTieUpMode(GameInput& record, const VCGeoPoint2D& point);
    void ExecuteTieUpMode(GameInput& record, const VCGeoPoint2D& point);
    void CancelHollisMode(GameInput& record, const VCGeoPoint2D& point);
    // Opal.
    void HoverMirrorMode(GameInput& record, const VCGeoPoint2D& point);
    void EnterMirrorMode(GameInput& record, const VCGeoPoint2D& point);
    void LeaveMirrorMode(GameInput& record, const VCGeoPoint2D& point);
    void PlanMirrorMode(GameInput& record, const VCGeoPoint2D& point);
    void PlanMirrorWhileHeld(GameInput& record, const VCGeoPoint2D& point);
    void HoverOpalThrowMode(GameInput& record, const VCGeoPoint2D& point);
    void ExecuteOpalThrowMode(GameInput& record, const VCGeoPoint2D& point);
    void HoverPoseMode(GameInput& record, const VCGeoPoint2D& point);
    void ExecutePoseMode(GameInput& record, const VCGeoPoint2D& point);
    void EndPoseMode(GameInput& record, const VCGeoPoint2D& point);
    void HoverKickMode(GameInput& record, const VCGeoPoint2D& point);
    void ExecuteKickMode(GameInput& record, const VCGeoPoint2D& point);
    void CancelOpalMode(GameInput& record, const VCGeoPoint2D& point);
    // Olmedo.
    void HoverOlmedoLastingMode(GameInput& record, const VCGeoPoint2D& point);
    void ExecuteOlmedoLastingMode(GameInput& record, const VCGeoPoint2D& point);
    void EndOlmedoLastingMode(GameInput& record, const VCGeoPoint2D& point);
    void HoverOlmedoPlaceMode(GameInput& record, const VCGeoPoint2D& point);
    void ExecuteOlmedoPlaceMode(GameInput& record, const VCGeoPoint2D& point);
    void CancelOlmedoMode(GameInput& record, const VCGeoPoint2D& point);
    void HoverOlmedoStepMode(GameInput& record, const VCGeoPoint2D& point);
    void ExecuteOlmedoStepMode(GameInput& record, const VCGeoPoint2D& point);
    void HoverOlmedoThrowMode(GameInput& record, const VCGeoPoint2D& point);
    void ExecuteOlmedoThrowMode(GameInput& record, const VCGeoPoint2D& point);
    void ThrowStoneWhileHeld(GameInput& record, const VCGeoPoint2D& point);
    // Fenwu.
    void HoverCallMode(GameInput& record, const VCGeoPoint2D& point);
    void ExecuteCallMode(GameInput& record, const VCGeoPoint2D& point);
    void HoverFenwuThrowMode(GameInput& record, const VCGeoPoint2D& point);
    void ExecuteFenwuThrowMode(GameInput& record, const VCGeoPoint2D& point);
    void HoverPeanutThrowMode(GameInput& record, const VCGeoPoint2D& point);
    void ExecutePeanutThrowMode(GameInput& record, const VCGeoPoint2D& point);
    void HoverCompanionMode(GameInput& record, const VCGeoPoint2D& point);
    void SendCompanionMode(GameInput& record, const VCGeoPoint2D& point);
    void RecallCompanion(GameInput& record, const VCGeoPoint2D& point);
    // ---------------------------------------------------------------------------------------
    // Selection upkeep, box selection, reload and the end-of-pass tools.

    // Fills the posse fields of the record and drops members out of control from the selection.
    void FillPosseInput(GameInput& record);
    // True when any selected member needed reloading.
    bool ReloadSelection();
    // The members inside a dragged box join (answers how many) or leave (answers 0).
    uint32_t AddMembersInBox(GameInput& record, const VCGeoBoundingBox2D& box);
    uint32_t RemoveMembersInBox(GameInput& record, const VCGeoBoundingBox2D& box);
    // The action mode follows the selection's shooting stance.
    void SyncShootingMode();
    // The end-of-pass tools: examine, and watch (inspecting an NPC's view, placing the beacon).
    // Always true.
    bool RunWatchAndExamineTools(GameInput& record, const VCGeoPoint2D& point);
    // The selected members' range gauge and their turning towards the pointer.
    void UpdateSelectionPreview(GameInput& record, const VCGeoPoint2D& point);
    // Flips the game setting that makes the watch tool record what it inspects for debugging.
    void ToggleInspectionDebug();
    bool IsInspectionDebugOn() const;
    // The dialogue play-through from the level's first dialogue: the tick plays them one after
    // the other while the dialogue window is idle.
    void StartDialoguePlayThrough();
    // Whether the mission is lost: a member dying, or a civilian killed without a marked hit
    // (which also picks the end text and closes the minimap, as the tick's test does).
    bool HasMissionFailed();
    // The play-through's switch (1 while on) and the next dialogue it plays.
    uint8_t GetDialoguePlayThroughMode() const { return m_playThrough.on; }
    uint16_t GetDialoguePlayThroughIndex() const { return m_playThrough.index; }

    // 1 when the last box selection took two or more members; such a group hands action mode
    // 0 back to its members when it is dropped.
    uint8_t boxSelectedGroup = 0;
    // The inspected NPC (`viewConeElement`) before the last right click of the watch tool; it
    // is only compared, never followed.
    MWElement* lastInspectedElement = nullptr;
    // After that right click nothing is inspected until the pointer has left that NPC.
    uint8_t inspectionSuspended = 0;
    // What the watch tool inspected last while the inspection debug setting is on.
    MWElement* debugInspectedElement = nullptr;
    // ---------------------------------------------------------------------------------------
    // Group moves.

    // Sends every selected member to the point; ends any planning.
    void MoveSelectionTo(GameInput& record, const VCGeoPoint2D& destination, uint32_t moveCode);
    // Queues one member's walk with its arrival step, or plans it while planning is on. True
    // when a walk was queued.
    bool BuildActionSequence(GameInput& record, MWElementActorPC* member, uint32_t moveCode,
                             const VCGeoPoint2D& start, MWSector* startSector, uint16_t startLayer,
                             const VCGeoPoint2D& destination, MWSector* destinationSector,
                             uint16_t destinationLayer);
    // ---------------------------------------------------------------------------------------
    // The default mode: select, move, use.

    void HoverDefaultMode(GameInput& record, const VCGeoPoint2D& point);
    void ClickDefaultMode(GameInput& record, const VCGeoPoint2D& point);
    void DoubleClickDefaultMode(GameInput& record, const VCGeoPoint2D& point);
    void CancelDefaultMode(GameInput& record, const VCGeoPoint2D& point);
    // The click while nothing is selected.
    void ClickToSelect(GameInput& record, const VCGeoPoint2D& point);
    // The hover's verdict: the ground under the pointer may be walked to.
    uint8_t walkTargetValid = 0;
    // True when a selection rectangle was released.
    bool TrackLeftDrag(GameInput& record, const VCGeoPoint2D& point);
    bool TrackRightDrag(GameInput& record, const VCGeoPoint2D& point);
    // ---------------------------------------------------------------------------------------
    // Element event chains.

    // Carries out a chain returned by an element's draw or cursor query: cursor records set
    // the current cursor (the last one wins), sound records play or hand over sounds. Answers
    // the number of records visited; a null chain visits none.
    uint32_t DispatchElementEvents(const MWElementEvent* chain);
    // ---------------------------------------------------------------------------------------
    // Camera.
    //
    // The camera lives in the fields above under these names: origin `cameraPosition`, last
    // drawn origin and zoom `previousCamera` and `savedZoom`, requested zoom `targetZoom` (-1
    // none), zoom index `viewState.zoomStep`, zoom-in and zoom-out pending
    // `viewState.zoomPending[0]` and `[1]`, view surface valid `backgroundValid`, transition
    // surfaces A and B `viewState.fadeSurfaces[0]` and `[1]` (one of them is the view surface
    // while a transition runs), travel target origin `cameraTarget` (x -1 none), travel target
    // point `travelEnd`, fixed travel speed `travelDuration` (0 ramps), ramp speed
    // `cameraSpeed`, waiting step `cameraTravelStep`, followed element `trackedElement`,
    // following `followFlag`, remembered element `focusElement`, inspected NPC
    // `viewConeElement`. Setting the origin keeps it even at zoom 0.5: `PlaceCamera`.

    // What DrawFrame must do with the view this frame.
    static constexpr uint8_t kViewScroll = 1;
    static constexpr uint8_t kViewRedraw = 2;
    static constexpr uint8_t kViewZoomStart = 3;
    static constexpr uint8_t kViewZoomStep = 4;
    static constexpr uint8_t kViewUnchanged = 5;
    // Frames of one follow period.
    static constexpr uint16_t kFollowPeriod = 15;
    static constexpr uint16_t kLastScrollIndex = 31;

    // The per-frame camera step: scrolling, following, travel, zoom requests and the beacon
    // keys. It never draws; it leaves `viewRequest` for DrawFrame.
    void UpdateCamera(GameInput& input);
    // The run loop's tuning of the view's test overlay with the scroll keys; while the watch
    // tool is latched the record goes to the camera update instead.
    void TuneViewOverlay(const GameInput& record);
    // The view's test overlay: its eye point and its cone's direction, float and 16-bit
    // settings. Only the tuning changes them.
    struct ViewOverlay {
        MWVector3D eye{1716.0f, 534.0f, 100.0f};
        VCGeoVector2D direction{1.0f, 0.0f};
        float floatSetting = 0.0f;
        uint16_t setting = 0;
    };
    ViewOverlay viewOverlay;
    // Whether a zoom step in or out may start now.
    bool CanZoomIn() const;
    bool CanZoomOut() const;
    // Makes an element the followed one; none only stops following. Dead or stunned elements
    // are ignored.
    void FocusOnElement(MWElement* element);
    // After a change of the screen size: the view surface anew, the camera re-centred, a
    // running zoom transition ended. Always true.
    bool RebuildViewSurfaces();
    // Clamps an origin of the caller into the level; true when a coordinate was below zero.
    bool ClampCamera(VCGeoPoint2D& origin) const;
    // Trims `cameraMove` so that the view stays inside the level (a trimmed axis stops its
    // scroll); true when nothing was trimmed.
    bool ClampCameraToLevel();
    // Ends a running zoom transition at once: the finished picture goes to the screen, the
    // transition's own surface is deleted, the pending byte clears and the last drawn origin
    // and zoom become the current ones.
    void EndZoomTransition();
    // Pixels per frame of a speed index (0 stands still).
    float ScrollSpeed(uint32_t axis, uint16_t index) const;

    uint8_t viewRequest = kViewRedraw;
    // The zoom transition of DrawFrame has started and not yet ended.
    uint8_t transitionRunning = 0;
    // The displacement of the origin decided for this frame, in level pixels.
    VCGeoPoint2D cameraMove;
    // Zoom requests that came while the camera scrolled: in, out.
    std::array<uint8_t, 2> deferredZoom{};
    // Following: the screen point the element is held at, the move of each frame of a period
    // and the frames left in it.
    VCGeoPoint2D followAnchor;
    uint16_t followCountdown = 0;
    // The two debug text browsers of the typed command line: on bytes and indexes.
    std::array<uint8_t, 2> textBrowseMode{};
    std::array<uint16_t, 2> textBrowseIndex{};
    // ---------------------------------------------------------------------------------------
    // Frame drawing.

    // Frames of a zoom transition.
    static constexpr uint16_t kZoomSteps = 8;
    // The default mouse cursor.
    static constexpr uint16_t kDefaultCursor = MWCursorIds::kWalk;
    // Frames that the saved and loaded messages stay.
    static constexpr uint16_t kMessageFrames = 75;

    // Draws one frame of the mission view onto the back buffer: carries out the view request,
    // then the world, the listener, the marked box, the storm and the text layer.
    void DrawFrame(GameInput& input);
    // The world over whatever the target holds: elements in draw order, marks, icons, overlays.
    void DrawWorld(VCSurfaceId target, GameInput& input);
    // The visible part of the level's background, scaled, onto the map area of a surface.
    bool DrawBackground(VCSurfaceId surface);
    // The rubber-band box of a drag, shown in the next frame only.
    void SetMarkedBox(const VCGeoPoint2D& first, const VCGeoPoint2D& second, uint16_t colour);
    // The whole level at zoom 1 into the picture, tile by tile through the frame pass; the
    // camera is put back afterwards.
    bool RenderWholeLevel(VCPicture& picture, GameInput& input);
    // A point along a shot, drawn as a dash this frame or the next.
    void AddShotTrace(const MWVector3D& point, bool nextFrame);
    // The points of this frame's or the next frame's shot traces.
    const std::vector<MWVector3D>& GetShotTraces(bool nextFrame) const
    {
        return nextFrame ? m_framePass.nextShotTraces : m_framePass.shotTraces;
    }

    // The two pictures of a zoom transition live in the view-state block,
    // viewState.fadeSurfaces[kSurfaceA] and [kSurfaceB] (0 when none; one of them is the view
    // surface while a transition runs).
    static constexpr size_t kSurfaceA = 0;
    static constexpr size_t kSurfaceB = 1;
    uint16_t transitionStep = 0;
    // How far a zoom-out origin had to be pushed back into the level.
    VCGeoVector2D clampRemainder;
    // The sector under the pointer (its index in the grid's sector table, -1 none) and the
    // picture patch under it (null none); the order code sets them, the world pass highlights.
    int32_t pickedSector = -1;
    MWPatch* hoveredPatch = nullptr;

    // Every blit the frame pass makes, recorded while a list is set (tests and benchmarks).
    struct FrameBlit {
        VCSurfaceId source = 0;
        VCGeoBoundingBox2D sourceBox;
        VCSurfaceId destination = 0;
        VCGeoBoundingBox2D destinationBox;
        bool done = false;
    };
    std::vector<FrameBlit>* frameBlitLog = nullptr;
    // Every text the text layer shows, recorded while a list is set: the interface text's
    // number (0 for a script text) and the text.
    struct FrameText {
        uint32_t textId = 0;
        std::u16string text;
        // The text resource it was read from; 0 for the interface and script texts.
        uint32_t resource = 0;
    };
    std::vector<FrameText>* frameTextLog = nullptr;

    // The world overlays; each shows only while its switch is on.
    // The current tick flashes, or is one of the two flash ticks the storm set ahead.
    bool IsFlashFrame() const;
    // The whole frame as a grey copy of the world; false (nothing changed) when a surface
    // cannot be locked.
    bool DrawLightningFrame(GameInput& input);
    // During a zoom transition: every other pixel of the screen white.
    void DrawLightningFlash();
    void DrawRain();
    void DrawZoneHighlight(const VCGeoBoundingBox2D& box, float zoomFactor);
    void DrawPlannedAction(VCSurfaceId target, const VCGeoBoundingBox2D& box, float zoomFactor);
    void DrawPathErrors(VCSurfaceId target, const VCGeoBoundingBox2D& box, float zoomFactor);
    void DrawEventLog(const VCGeoBoundingBox2D& box, float zoomFactor);
    void DrawSectorOutlines(VCSurfaceId target, const VCGeoBoundingBox2D& box, float zoomFactor,
                            uint32_t sectorFlag, uint16_t colour);
    // The rings of a noise from a start radius outwards, and its hemisphere.
    void DrawNoiseRing(const MWBroadcastEvent& event, uint16_t startRadius,
                       const VCGeoBoundingBox2D& box, float zoomFactor);
    void DrawObstacleOutlines(VCSurfaceId target, const VCGeoBoundingBox2D& box, float zoomFactor,
                              uint32_t gatherKind, uint16_t colour);
    void DrawNpcBoxes(const VCGeoBoundingBox2D& box, float zoomFactor);
    void DrawNpcLinks(const VCGeoBoundingBox2D& box, float zoomFactor);
    void DrawDebugTraces(VCSurfaceId target, const VCGeoBoundingBox2D& box, float zoomFactor);
    // The debug displays that the typed command line and the debug keys switch.
    enum class OverlaySwitch : uint8_t {
        ObstacleDisplay,
        NpcDebug,
        DebugTraces
    };
    void SetOverlaySwitch(OverlaySwitch which, bool on);
    bool IsOverlaySwitchOn(OverlaySwitch which) const;
    // The order code's preview of the acting character's planned move (kind 0: ground marks
    // and the flight path) or throw (any other kind: the dotted `jumpPreviewPath`); off with
    // false.
    void SetPlannedPreview(bool on, uint32_t kind, MWElementActorPC* actor);
    bool IsStormOn() const { return m_overlaySwitches.storm != 0; }
    // Rain: the tiles' shift (0 to 15), a picture index (0 to 4) per 64 x 64 tile of the view
    // row by row, and whether the list was just resized (all pictures chosen anew).
    uint16_t rainOffset = 0;
    std::vector<uint16_t> rainTiles;
    uint8_t rainTilesRenewed = 0;
    // Empties the tile list and marks it renewed: the next rain frame chooses every picture anew
    // (after a screen-size change, a save or a load).
    void ForgetRainTiles();
    // Recorded debug traces: points joined by jittered white lines, every 15 level units
    // (mode 1) or 30 (other modes); mode 2 draws a second line a pixel lower.
    struct DebugTrace {
        std::vector<VCGeoPoint2D> points;
        uint16_t mode = 0;
    };
    std::vector<DebugTrace> debugTraces;

private:
    // Level load, tick and engine events.
    // A hunk reader's room: bytes between the file's position and the end of the payload
    // being read (the file's end when a reader runs on its own).
    uint32_t PayloadLeft(VCFile& file) const;
    bool ReadVersion(VCFile& file, uint32_t expected, const char* hunkName);
    bool LinkElement(MWElement* element, uint16_t code, size_t hunkBase);
    void HideScriptTextAndMinimap();
    void ReleaseWaitSteps();
    void RunAmbientEvents();
    void GiveUpFailedPathRequests();
    // The second pass over the level file: every hunk to its reader.
    bool ReadHunks(VCFile& file, uint64_t size);
    void RunPostLoadSteps(const std::string& base);

    // Tick.
    void PlayDialoguesThrough();
    uint8_t RunHourGlass();
    void DropUnfitFromSelection();

    // Save games.
    bool WriteSaveFile(MWSaveGameRows& rows, VCFile& file, const std::string& name);
    void FinishSaveTransfer(bool write, bool profileSave, GameInput* input);

    // Posse and sequence commands.
    // Sets the action mode into a leaving member, saving a blocked member's abilities.
    void HandBackActionMode(MWElementActorPC* member);
    void ReleaseTravelStep();
    bool IsSelectable(const MWElementActorPC* member) const;
    MWElementActorPC* FirstSelected();
    bool ExecuteCameraCommand(MWSequenceElement* step);
    bool ExecuteCutSceneCommand(MWSequenceElement* step);

    // Camera.
    bool BrowseDebugTexts(const GameInput& input);
    void UpdateBeaconAndFollowing(GameInput& input);
    bool FollowTrackedElement();
    void ApplyRequestedZoom(GameInput& input);
    bool TravelCamera();
    bool HandleZoomKeys(GameInput& input, bool standing);
    void ScrollCamera(const GameInput& input, bool scrolling, bool standing);

    // Frame pass.
    // A blit of the frame pass (recorded when asked); the draw manager's answer.
    bool FrameBlitTo(VCSurfaceId source, const VCGeoBoundingBox2D* sourceBox,
                     VCSurfaceId destination, const VCGeoBoundingBox2D* destinationBox);
    void StartZoom(GameInput& input);
    void StepZoom(GameInput& input);
    void DrawMarkedBox();
    void DrawTextLayer();
    // The door or patch under the pointer and the doors behind it.
    void DrawHoverHighlight();
    // The map area: the view without the strip under the head-up display.
    VCGeoVector2D MapArea() const { return VCGeoVector2D(viewSize.x, viewSize.y - kHudHeight); }
    // The level rectangle that the map area shows.
    VCGeoBoundingBox2D VisibleBox() const;
    bool DrawSelectionMarks(VCSurfaceId target, const VCGeoBoundingBox2D& box);
    bool DrawElementsInOrder(VCSurfaceId target, const VCGeoBoundingBox2D& box);
    void DrawShotTraces(const VCGeoBoundingBox2D& box);
    void NoteFrameText(uint32_t textId, const std::u16string& text, uint32_t resource);
    void ShowFrameText(VCFontRenderer* renderer, uint32_t textId, const std::u16string& text,
                       const VCGeoBoundingBox2D& box, uint32_t resource);
    void DrawSaveNotice(VCFontRenderer* renderer, VCResourceManager* resources, float lineHeight);

    // State that only the world's own files use.

    // The payload end of the hunk being read; 0 outside the level load.
    uint32_t m_hunkEnd = 0;
    // The weapon and character-profile catalogues, and horse parking.
    MWArmsTrader m_armsTrader;
    MWPsychoanalyst m_psychoanalyst;
    MWParkingAttendant m_parkingAttendant;
    // Set by the element hunk.
    VCResourceManager* m_resourceManager = nullptr;
    // Frame statistics, open only while the settings ask for them.
    VCFile m_statisticsFile;
    uint16_t m_scrollCounter = 0;
    // The colour of the marked box.
    uint16_t m_markedBoxValue = 0;
    // The "changed" bytes of lists that nothing outside the world watches.
    struct ListChanges {
        uint8_t carriedItems = 0;
        uint8_t npcList = 0;
        uint8_t actorList = 0;
        uint8_t horseList = 0;
        uint8_t animalList = 0;
        uint8_t mobileList = 0;
        uint8_t eventLog = 0;
        uint8_t animalAlerts = 0;
    };
    ListChanges m_listChanged;
    // State that nothing sets or reads yet: a spare byte after the hold byte and one after the
    // won flag.
    struct ReservedState {
        uint8_t spareByte = 0;
        uint8_t spareByte2 = 0;
    };
    ReservedState m_reserved;
    // The dialogue play-through: the next dialogue and the switch.
    struct DialoguePlayThrough {
        uint16_t index = 0;
        uint8_t on = 0;
    };
    DialoguePlayThrough m_playThrough;
    CursorList<AnimalAlert> m_animalAlerts;
    // State of the posse and order operations: the alternate-action state remembered for Hollis
    // and Olmedo and the last struck element.
    struct OrderState {
        uint8_t rememberedAlternate[2] = {0, 0};
        MWElement* lastStruck = nullptr;
    };
    OrderState m_orders;
    // Camera motion between frames: the place in the travel's speed ramp, and the move of each
    // frame of a follow period.
    struct CameraMotion {
        uint16_t travelRampIndex = 0;
        VCGeoPoint2D followStep;
    };
    CameraMotion m_cameraMotion;
    // The frame pass: the zoom transition's frames, the level pixels from the zoom point to the
    // centre of the map area (taken at a zoom start), and the points along shots of this frame
    // and the next.
    struct FramePass {
        uint16_t transitionStepCount = kZoomSteps;
        VCGeoVector2D zoomPointOffset;
        std::vector<MWVector3D> shotTraces;
        std::vector<MWVector3D> nextShotTraces;
    };
    FramePass m_framePass;
    // The switches of the world overlays.
    struct OverlaySwitches {
        uint8_t storm = 0;
        uint8_t plannedPreview = 0;
        uint8_t obstacleDisplay = 0;
        uint8_t npcDebug = 0;
        uint8_t debugTraces = 0;
        uint32_t plannedPreviewKind = 0;
        MWElementActorPC* plannedActor = nullptr;
        // Counts frames 0 to 10: the planned move leaves a ground mark at 0.
        uint16_t plannedMarkCounter = 0;
    };
    OverlaySwitches m_overlaySwitches;
    // The noise rings' phase: 0, 7, 14, 1, 8, ...
    static uint16_t gRingPhase;
    void DrawDeafnessRing(const VCGeoBoundingBox2D& box, float zoomFactor);
    void DrawPlannedMove(VCSurfaceId target, const VCGeoBoundingBox2D& box, float zoomFactor);
    void DrawTrajectory(VCSurfaceId target, const VCGeoBoundingBox2D& box, float zoomFactor);
};

// An element reference of any serialise operation of the world, through the running world;
// reading without a world gives none.
bool SerializeElementRef(VCFile& file, MWElement*& element);
// A count and that many element references in a save record; on reading, ids that name no
// element are dropped.
bool SerializeElementList(VCFile& file, MWSaveRecord& record, CursorList<MWElement*>& elements);
// The element of that id in the running world's element list, then its carried-item list.
MWElement* FindElementById(uint32_t id);

// Whether a draws before b: sprite display layer, then sprite depth, then element id.
bool CompareDrawOrderCallback(const MWElement* a, const MWElement* b);
