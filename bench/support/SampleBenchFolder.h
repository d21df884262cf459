// The sample mission's benchmarks start alike: our sample data written into a fresh folder under
// the system's temporary folder, which becomes the working folder and the one search path, with
// the settings a start gives. Needs mw_sampledata.
#pragma once

#include "Common/GameSettings.h"
#include "SampleData/SampleData.h"
#include "VCLIBNG/File/VCSearchPath.h"

#include <cstdio>
#include <filesystem>
#include <string>

inline bool EnterSampleFolder(const char* name, std::filesystem::path& folder)
{
    folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(folder);
    std::string failed;
    if (!SampleData::Write(folder.string(), failed)) {
        std::fprintf(stderr, "cannot write %s\n", failed.c_str());
        return false;
    }
    std::filesystem::current_path(folder);
    ClearSearchPaths();
    AddSearchPath("");
    GameSettings::Current().StoreStartValues(1, "");
    return true;
}
