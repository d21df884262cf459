// The one game settings record: version, data folders, the level to play and the global
// options. Built empty before main, filled by LauncherMain at start-up and read by every
// subsystem; only quitRequested, levelName and quickLoadAtStart change afterwards.
#pragma once

#include <cstdint>
#include <string>

struct GameSettings {
    uint16_t versionMajor = 0;
    uint16_t versionMinor = 0;
    uint16_t versionBuild = 0;
    // Every how many ticks the screen thumbnail is refreshed, and its scale.
    uint16_t thumbnailPeriod = 0;
    uint16_t thumbnailScale = 0;
    std::string versionText;
    // The level file of the mission to play, without folder and extension.
    std::string levelName;
    // Prefix of the profile archive and of every save file.
    std::string profilePath;
    // Worlds are made without the launcher in tests and tools, so the levels and configuration
    // folders have their values from the start.
    std::string levelsFolder = "Data\\Levels";
    std::string soundsFolder;
    std::string musicsFolder;
    std::string charactersFolder;
    std::string animationsFolder;
    std::string configurationFolder = "Data\\Configuration";
    uint8_t quitRequested = 0;
    uint8_t createViewSurface = 0;
    uint8_t screenThumbnail = 0;
    // The thumbnail is refreshed by 2 x 2 averaging (1) or by point sampling (0).
    uint8_t thumbnailAveraged = 0;
    uint8_t drawManagerOption = 0;
    // Written by the mission's save block; a loaded game restores it.
    uint8_t saveOption = 0;
    uint8_t debugOptions[7] = {};
    uint8_t logMouseMotion = 0;
    // Read by the level loader, the engine's constructor (the event log) and the behaviour code.
    uint8_t levelLoaderOption = 0;
    uint8_t eventLog = 0;
    uint8_t behaviourOption = 0;
    uint8_t levelLoaderSecondOption = 0;
    // 1: level scripts run. A save records it; a game saved with the other value is refused.
    uint8_t scriptOptions = 0;
    uint8_t hideCursor = 0;
    // The first frame of a mission loads the quick save.
    uint8_t quickLoadAtStart = 0;
    // Read by the engine's constructor and by the tick.
    uint8_t frameStatistics = 0;
    uint8_t skipFailureTests = 0;
    // A mission ends as soon as its briefing has ended.
    uint8_t quitAfterBriefing = 0;
    uint8_t lateOptions[4] = {};
    // Player characters below full health regain it by themselves.
    uint8_t healthRegeneration = 0;

    // The program's one record.
    static GameSettings& Current();
    // The values LauncherMain stores at start-up for the edition.
    void StoreStartValues(int32_t edition, const std::string& preferencesPath);
};
