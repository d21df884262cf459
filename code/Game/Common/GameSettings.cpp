/*
 * Holds the single settings record, created on the first call of Current, and fills it with the
 * start values.
 */
#include "Common/GameSettings.h"

GameSettings& GameSettings::Current()
{
    static GameSettings settings;
    return settings;
}

void GameSettings::StoreStartValues(int32_t edition, const std::string& preferencesPath)
{
    *this = GameSettings();
    versionMajor = 1;
    versionMinor = 0;
    versionBuild = 28;
    thumbnailPeriod = 1;
    thumbnailScale = 1;
    versionText = "Release Version";
    levelName = "NoLevelSpecified";
    profilePath = preferencesPath;
    // The prefix is joined without a separator: "Saves\" with edition 2 gives "Saves\Demo_", and
    // other editions than 2 and 3 keep it unchanged.
    if (edition == 2) profilePath += "Demo_";
    if (edition == 3) profilePath += "Addon_";
    levelsFolder = "Data\\Levels";
    soundsFolder = "Data\\Sounds";
    musicsFolder = "Data\\Musics";
    charactersFolder = "Data\\Characters";
    animationsFolder = "Data\\Animations";
    configurationFolder = "Data\\Configuration";
    createViewSurface = 1;
    saveOption = 1;
    levelLoaderSecondOption = 1;
    scriptOptions = 1;
}
