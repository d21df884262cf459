// Benchmarks that write a level of their own start alike: a fresh folder under the system's
// temporary folder with a "levels" folder in it, made the working folder and the one search path,
// the settings a start gives with the levels read from "levels", and the profiles loaded.
#pragma once

#include "Common/GameSettings.h"
#include "Profile/MWPlayerProfileManager.h"
#include "VCLIBNG/File/VCSearchPath.h"

#include <filesystem>

inline std::filesystem::path EnterLevelFolder(const char* name)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "levels");
    std::filesystem::current_path(folder);
    ClearSearchPaths();
    AddSearchPath("");
    GameSettings& settings = GameSettings::Current();
    settings.StoreStartValues(1, "");
    settings.levelsFolder = "levels";
    MWPlayerProfileManager::Load();
    return folder;
}
