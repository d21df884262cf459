// The one long-lived menu object behind every full-screen page of the front end and of a running
// mission. Created by the launcher after the resource manager and the threaded input; while it
// exists the run loop, the savegame writer and the script natives reach it through Current().
// Besides the pages it keeps what outlives a page: the running mission's objectives and the
// request a page leaves for the launcher, the run loop or the savegame writer.
#pragma once

#include "VCLIBNG/Containers/CursorList.h"
#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

#include <cstdint>
#include <string>

class MWCampaign;
class MWPlayerProfile;
class VCFontRenderer;
struct GameInput;
class VCDrawManager;
class VCFile;
class VCResourceManager;
class VCThreadedInput;
class VCUI;

// What a page leaves pending in MWMenu::request until its consumer clears it.
enum MWMenuRequest : uint16_t {
    MenuRequestNone = 0,
    // Load the save requestSaveName of mission requestMission (an empty name starts it afresh).
    MenuRequestLoad = 1,
    // The next game save is stored under pendingTitle; the savegame writer clears it.
    MenuRequestNamedSave = 2,
    MenuRequestSkipBriefing = 3,
    // Start the mission requestMission again from its start.
    MenuRequestRestart = 4,
    // The options changed the resolution: the run loop opens the mission menu again.
    MenuRequestRelayout = 5,
};

class MWMenu {
public:
    // One objective of the running mission: its text id and whether it is done.
    struct ObjectiveEntry {
        uint8_t done = 0;
        int32_t id = 0;
        bool operator==(const ObjectiveEntry&) const = default;
    };

    // Takes the global draw manager, resources and campaign, and becomes Current().
    explicit MWMenu(VCThreadedInput* threadedInput = nullptr);
    virtual ~MWMenu();
    MWMenu(const MWMenu&) = delete;
    MWMenu& operator=(const MWMenu&) = delete;

    static MWMenu* Current();

    // ---------------------------------------------------------------------------------------
    // Objectives, filled by the level script and shown by the mission menu.
    void AddObjective(int32_t objectiveId);
    // Every entry with the id is done; an unknown id changes nothing.
    void CompleteObjective(int32_t objectiveId);
    // The menu's block of a save game: u16 count, then per entry u8 done, 3 padding bytes and
    // i32 id. Reading replaces the list.
    bool Serialize(VCFile& file);

    // ---------------------------------------------------------------------------------------
    // Drawing shared by the pages.
    // Recolours a 16-bit surface in place to the hue, keeping each pixel's saturation and
    // brightness scaled by the factor (red weighted twice). False when it cannot be locked.
    bool TintScreen(VCSurfaceId surface, uint16_t hue, float factor);
    // Hue in degrees [0, 360), saturation and value 0..1; results 0..1.
    static void HsvToRgb(float hue, float saturation, float value, float& red, float& green,
                         float& blue);
    // A background of the screen's size with the picture stretched to the full width, at its own
    // height, centred vertically. The caller deletes the surface.
    VCSurfaceId LoadBackgroundPicture(const std::string& fileName);
    VCSurfaceId LoadBackgroundResource(uint32_t resourceId);
    static void CentreBoxOn(VCGeoBoundingBox2D& box, const VCGeoPoint2D& point);

    // ---------------------------------------------------------------------------------------
    // Pages. Each builds its own root, window and widgets, runs until the player leaves it or
    // the window is closed, and answers its result.
    bool RunMainMenu();
    // Mode 0 front end, 1 in a mission, 2 during its briefing; the run loop's command record
    // (null in mode 0) goes to the save page.
    bool RunMissionMenu(uint32_t mode, GameInput* commands, uint8_t showAllObjectives);
    // Mode 0 the mission was lost (load, restart, quick load or quit), 1 it was won. False when
    // the player quits.
    bool RunMissionEndScreen(uint32_t victory);
    bool RunPauseScreen(uint16_t pauseKey);
    // A message over the current screen with two buttons: false for the left one (kind 0 "yes",
    // kind 1 its own pair), true for the right one and when the window is closed, the answer
    // that keeps what the caller would overwrite or delete. The point (0, 0) centres the panel
    // 25 pixels above the screen's centre. The caller's root, when given, gets its pointer back
    // at the cursor; the caller's 256-byte key snapshot, when given, receives the dialog's.
    bool RunConfirmDialog(const std::u16string& message, uint32_t kind, VCUI* callerRoot,
                          const VCGeoPoint2D& point, uint8_t* keySnapshot);
    // True when a load was requested (request, requestMission and requestSaveName are set).
    bool RunLoadPage();
    // True when the running game was saved.
    bool RunSavePage(GameInput* commands);
    // True when the graphics page asked for a new layout at least once.
    bool RunOptionsPage();
    bool RunGraphicsPage();
    bool RunKeyConfigPage();
    bool RunSoundPage();
    bool RunProfilesPage();
    bool RunMoviesPage();

    VCThreadedInput* input = nullptr;
    VCDrawManager* drawManager = nullptr;
    VCResourceManager* resources = nullptr;
    MWCampaign* campaign = nullptr;
    // File-name stem of the save a load request names (for example "quicksave").
    std::string requestSaveName;
    // Title under which a save request stores the game.
    std::u16string pendingTitle;
    // The campaign mission the pending load or restart belongs to.
    uint16_t requestMission = 0;
    // MWMenuRequest.
    uint16_t request = MenuRequestNone;
    CursorList<ObjectiveEntry> objectives;

    // Set for the whole call of the mission menu, the main menu, the load page and the
    // mission-end screen, so that a regained focus does not press Escape into them (which resumes
    // a mission, leaves the page, or ends the debriefing as a key would).
    bool menuOpen = false;

    // ---------------------------------------------------------------------------------------
    // Page helpers of the main and mission menus.
    // The main menu's statistics of the profile: texts 153, 154, 155, 156 and 190 in this order;
    // at most 1,023 characters.
    static std::u16string FormatStatistics(const MWPlayerProfile& profile, uint32_t missionCount,
                                           const std::u16string (&texts)[5]);
    // A profile's progress as the profiles page labels it: "Level %d - %d mn." (the current
    // mission, one-based, and the minutes played) while the campaign is not finished, else the
    // minutes alone.
    static std::u16string FormatProfileLabel(const MWPlayerProfile& profile, uint32_t missionCount);
    // The mission menu's framed objectives, left of the panel, drawn onto the background: the
    // objectives given so far (open in the first font, done in the second), or with showAll every
    // objective text of the level in the second.
    void DrawObjectivesPanel(VCSurfaceId background, const VCGeoBoundingBox2D& panelBox,
                             uint8_t showAll, VCFontRenderer* openFont, VCFontRenderer* doneFont);
};
