// The front-end and in-game menus. Created by the launcher; while it exists the shell
// reaches it through Current().
// Placeholder: the menu-open flag that the shell reads when the window regains the focus, the
// pending request and stand-ins of the pages that the launcher and the run loop open.
// Replaced by: the front-end and in-game menus built on the widget framework, with their pages, the
//   profile and save-game lists and the settings.
// Stands since 2026-12-14, when the run loop learned to handle a regained focus.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class VCFile;

class MWMenu {
public:
    MWMenu();
    ~MWMenu();
    MWMenu(const MWMenu&) = delete;
    MWMenu& operator=(const MWMenu&) = delete;

    static MWMenu* Current();

    // Set while a menu is shown over the game.
    bool menuOpen = false;

    // The save request (kNamedSave: the player typed a name in the save menu) and that name,
    // which becomes the save's title.
    static constexpr uint8_t kNamedSave = 2;
    uint8_t saveRequest = 0;
    std::u16string saveName;
    // The menu's part of a save.
    bool Serialize(VCFile& file);

    // The launcher's and the run loop's pages. Stand-ins until the menu pages exist: the main
    // menu answers true once per menu object and then false; the mission menu answers true in
    // mode 0 (leaving request 0) and false in modes 1 and 2; the mission-end screen answers
    // true for a victory and false for a defeat; the pause screen waits for the pause key.
    // Requests (in saveRequest): 1 load saveFileName of missionIndex, 2 the next save takes
    // saveName as its title, 3 skip the briefing, 4 restart missionIndex, 5 lay out again.
    static constexpr uint8_t kLoadRequest = 1;
    static constexpr uint8_t kSkipBriefingRequest = 3;
    static constexpr uint8_t kRestartRequest = 4;
    static constexpr uint8_t kRelayoutRequest = 5;
    bool RunMainMenu();
    bool RunMissionMenu(uint32_t mode, uint8_t showAllObjectives = 0);
    bool RunMissionEndScreen(uint32_t victory);
    bool RunPauseScreen(uint16_t pauseKey);
    uint32_t missionIndex = 0;
    std::string saveFileName;
    std::vector<std::u16string> objectives;
    uint32_t mainMenuRuns = 0;
};
