// Speed of reading the save lists of 10 profiles of 100 saves each (the registry records, every
// save's header behind them) beside a bare read of the same headers' bytes through the file
// layer in the same run. Target: at most 2 times the bare read, or under 50 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "support/BareHeaderRead.h"
#include "support/Profile/SaveGameTestSupport.h"

namespace {

constexpr int kProfiles = 10;
constexpr int kSaves = 100;

std::string Prefix(int profile) { return "Profile_" + std::to_string(10 + profile) + "_"; }

struct SaveFolder {
    SaveFolder()
    {
        folder = std::filesystem::temp_directory_path() / "mw-save-list-bench";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        ClearSearchPaths();
        AddSearchPath("");
        savetest::Header header;
        headerBytes = header.Write().data.size() - 6;
        for (int profile = 0; profile < kProfiles; ++profile) {
            savetest::Registry registry(Prefix(profile));
            for (int i = 0; i < kSaves; ++i) {
                MWCustomSaveGame* save = registry.AddCustomSave(i % 12);
                header.date.minute = static_cast<uint16_t>(i % 60);
                header.WriteAs(registry, save->fileName);
                std::string path = registry.GetFilePrefix() + save->fileName;
                paths.push_back(path);
            }
            VCFile file;
            file.Open(Prefix(profile) + "registry", VCFile::ModeWrite);
            registry.Serialize(file);
        }
    }
    ~SaveFolder()
    {
        ClearSearchPaths();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder, previous;
    std::vector<std::string> paths;
    size_t headerBytes = 0;
};

SaveFolder& Folder()
{
    static SaveFolder folder;
    return folder;
}

void BM_SaveListsRead(benchmark::State& state)
{
    Folder();
    for (auto _ : state) {
        uint32_t listed = 0;
        for (int profile = 0; profile < kProfiles; ++profile) {
            savetest::Registry registry(Prefix(profile));
            VCFile file;
            file.Open(Prefix(profile) + "registry", VCFile::ModeRead);
            registry.Serialize(file);
            listed += registry.GetCustomSaves().GetCount();
        }
        if (listed != kProfiles * kSaves) state.SkipWithError("saves missing");
        benchmark::DoNotOptimize(listed);
    }
}
BENCHMARK(BM_SaveListsRead)->Unit(benchmark::kMillisecond);

// The floor: each header's bytes read whole through the same file layer.
void BM_SaveHeadersBareRead(benchmark::State& state)
{
    SaveFolder& folder = Folder();
    std::vector<uint8_t> bytes(folder.headerBytes);
    for (auto _ : state) ReadHeadersBare(folder.paths, bytes);
}
BENCHMARK(BM_SaveHeadersBareRead)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
