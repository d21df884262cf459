// Speed of building the load page's rows for a profile that reached 10 missions with 100 saves
// each: the profile's registry record read (every save's header behind it) and the rows made
// from it, beside a bare read of the same headers' bytes through the file layer in the same run.
// Target: under 100 ms.
#include <benchmark/benchmark.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "Common/GameSettings.h"
#include "Profile/MWCampaign.h"
#include "Profile/MWPlayerProfile.h"
#include "UI/MWSaveListRows.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "support/BareHeaderRead.h"
#include "support/Profile/SaveGameTestSupport.h"

namespace {

constexpr uint32_t kMissions = 10;
constexpr int kSavesPerMission = 100;
// The profile that writes the saves and the profiles that read them back both use this number.
constexpr uint32_t kProfileNumber = 3;
constexpr const char* kRegistry = "registry";

std::string Lower(std::string text)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char may hold.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The disk fixture for both benchmarks. It moves the process into a temporary folder, since the
// registry and saves are opened by relative names, and undoes this when destroyed.
struct SaveFolder {
    SaveFolder()
    {
        folder = std::filesystem::temp_directory_path() / "mw-load-rows-bench";
        // Clears what an interrupted run may have left, so the folder holds only this run's saves.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        ClearSearchPaths();
        AddSearchPath("");
        GameSettings::Current().profilePath.clear();
        campaign.missions.resize(kMissions);
        MWPlayerProfile writer(kProfileNumber, u"Bench");
        savetest::Header header;
        headerBytes = header.Write().data.size() - 6;
        for (uint32_t mission = 0; mission < kMissions; ++mission) {
            // Names run from mission_10 to mission_19, so all have the same length.
            header.level = "mission_" + std::to_string(10 + mission);
            for (int i = 0; i < kSavesPerMission; ++i) {
                MWCustomSaveGame* save = writer.AddCustomSave(static_cast<int32_t>(mission));
                // Gives each save of a mission its own time: save 75 gets minute 15, second 1.
                header.date.minute = static_cast<uint16_t>(i % 60);
                header.date.second = static_cast<uint16_t>(i / 60);
                paths.push_back(
                    header.Write().WriteTo(Lower(writer.GetFilePrefix() + save->fileName)));
            }
        }
        // The registry is written last, once all 1,000 saves have been added to the writer.
        VCFile file;
        file.Open(kRegistry, VCFile::ModeWrite);
        writer.MWSaveGameManager::Serialize(file);
    }
    ~SaveFolder()
    {
        ClearSearchPaths();
        // Leaves the folder before deleting it.
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }

    MWCampaign campaign;
    std::filesystem::path folder, previous;
    std::vector<std::string> paths;
    size_t headerBytes = 0;
};

SaveFolder& Folder()
{
    // Built on the first call and kept until exit, so either benchmark can run alone or first.
    static SaveFolder folder;
    return folder;
}

void BM_LoadPageRows(benchmark::State& state)
{
    // Builds the files before the timed loop, keeping their cost out of the result.
    Folder();
    for (auto _ : state) {
        // A fresh profile for each pass, so no saves pile up from the one before.
        MWPlayerProfile profile(kProfileNumber, u"Bench");
        profile.highestMission = kMissions - 1;
        VCFile file;
        file.Open(kRegistry, VCFile::ModeRead);
        profile.MWSaveGameManager::Serialize(file);
        const auto rows = MWSaveListRows::ForLoading(profile);
        // Each mission gives one row more than its saves: 10 * (100 + 1) = 1,010 rows.
        if (rows.size() != kMissions * (kSavesPerMission + 1)) state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_LoadPageRows)->Unit(benchmark::kMillisecond);

// The floor: each header's bytes read whole through the same file layer.
void BM_LoadPageHeadersBareRead(benchmark::State& state)
{
    SaveFolder& folder = Folder();
    // Allocated once outside the loop, so the baseline doesn't time the allocation.
    std::vector<uint8_t> bytes(folder.headerBytes);
    for (auto _ : state) ReadHeadersBare(folder.paths, bytes);
}
BENCHMARK(BM_LoadPageHeadersBareRead)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
