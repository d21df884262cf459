// Speed of reading an effect bank of 20,000 records (10,000 random groups of one variant, all
// requested by the level) beside a bare read of the same file's bytes in the same run. Target:
// at most 3 times the bare read, or under 30 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Common/GameSettings.h"
#include "Sound/MWSoundCache.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "support/RecordBytes.h"

namespace {

constexpr uint32_t kGroups = 10000;

struct BankFolder {
    BankFolder()
    {
        folder = std::filesystem::temp_directory_path() / "mw-sound-bank-bench";
        std::filesystem::create_directories(folder / "snd");
        ClearSearchPaths();
        AddSearchPath(folder.string() + "/");
        GameSettings::Current().soundsFolder = "snd";
        Bytes bank;
        bank.Tag("FXBK").U32(0).U32(0).U32(kGroups * 2);
        for (uint32_t id = 0; id < kGroups; ++id) {
            bank.U32(1).U32(id).U16(0).U16(0).U32(1);
            const std::string name = "shot_" + std::to_string(id);
            bank.U32(0).U32(0).U16(0).U16(static_cast<uint16_t>(name.size()));
            bank.Raw(name.data(), name.size());
        }
        bank.WriteTo((folder / "snd" / "marshwind.fxg").string());
        for (uint32_t id = 0; id < kGroups; ++id) requested.push_back(static_cast<uint16_t>(id));
    }
    ~BankFolder() { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    std::vector<uint16_t> requested;
};

BankFolder& Folder()
{
    static BankFolder folder;
    return folder;
}

void BM_FxBankLoad(benchmark::State& state)
{
    BankFolder& folder = Folder();
    for (auto _ : state) {
        MWSoundCache cache;
        std::vector<uint16_t> requested = folder.requested;
        cache.LoadFxBank(requested);
        benchmark::DoNotOptimize(cache.fxCount);
    }
}
BENCHMARK(BM_FxBankLoad)->Unit(benchmark::kMillisecond);

// The floor: the bank's bytes through the same file layer.
void BM_FxBankBareRead(benchmark::State& state)
{
    Folder();
    for (auto _ : state) {
        VCFile file;
        file.Open("snd\\marshwind.fxg", VCFile::ModeRead);
        std::vector<uint8_t> bytes(file.GetSize());
        file.Serialize(bytes.data(), static_cast<uint32_t>(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_FxBankBareRead)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
