// 1,000,000 four-byte Serialize reads from a loose file and from an archive entry (targets: the
// entry at most 2x the loose file, both at least 5 M fields/s), beside the same reads straight
// from the stream layer as the baseline of this run.
#include "Platform/RwFile.h"
#include "VCLIBNG/File/VCArchive.h"
#include "VCLIBNG/File/VCFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Reads the same run of four-byte fields through VCFile, once from a loose file and once from an
// archive entry, and through the Rw stream calls as a baseline. PrepareFiles builds both files on
// the first call, and each benchmark calls it before its timed loop. Opening and closing the file
// fall inside the timing, spread over a million reads.
constexpr uint32_t kFields = 1000000;
// The trailing slash matters because file names are simply appended. The folder must also stay
// defined above the two paths built from it, since these constants are initialised in order of
// definition.
const std::string kFolder = "/tmp/mw_bench_file/";
const std::string kLoose = kFolder + "loose.bin";
const std::string kArchive = kFolder + "fields.pak";
const std::string kEntry = "Data\\Fields.bin";

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // A file that cannot be created is skipped silently here; ReadFields then reports the failed
    // open.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Writes the loose file and an archive holding a small entry before the same bytes.
void PrepareFiles()
{
    // Keeps the archive from being mounted and the search path from being added again by the later
    // benchmarks.
    static bool done = false;
    if (done) return;
    done = true;
    std::filesystem::create_directories(kFolder);
    std::vector<uint8_t> data(kFields * 4);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31);
    WriteFile(kLoose, data);

    // A 16-byte header and two 88-byte entries, 192 bytes in all. The zero fill also ends the
    // names, which are copied without a terminator.
    std::vector<uint8_t> archive(16 + 2 * 88, 0);
    std::memcpy(archive.data(), "VELARC", 7);
    // Stores the value low byte first, whatever the byte order of the machine.
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) archive[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(12, 2);
    // Taken before the resize below, so it is 192, the end of the table. The small entry's 8 bytes
    // start there and the fields at 200.
    const uint32_t first = static_cast<uint32_t>(archive.size());
    std::memcpy(archive.data() + 16, "other", 5);
    // Within an entry the name starts at 0, the data offset is at 80 and the size at 84.
    put(16 + 80, first);
    put(16 + 84, 8);
    std::memcpy(archive.data() + 16 + 88, kEntry.data(), kEntry.size());
    put(16 + 88 + 80, first + 8);
    put(16 + 88 + 84, static_cast<uint32_t>(data.size()));
    archive.resize(archive.size() + 8, 0);
    archive.insert(archive.end(), data.begin(), data.end());
    WriteFile(kArchive, archive);
    MountArchive(kArchive);
    AddSearchPath(kFolder);
}

void ReadFields(benchmark::State& state, const std::string& name)
{
    PrepareFiles();
    for (auto _ : state) {
        VCFile file;
        if (file.Open(name, VCFile::ModeRead) != 0) {
            state.SkipWithError("open failed");
            return;
        }
        uint32_t sum = 0, value = 0;
        for (uint32_t i = 0; i < kFields; ++i) {
            // The sum uses each value read and may wrap, which is harmless as it only keeps the
            // reads from being optimised away.
            file.Serialize(&value, 4);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kFields);
}

void BM_SerializeLooseFile(benchmark::State& state) { ReadFields(state, "loose.bin"); }
BENCHMARK(BM_SerializeLooseFile)->Unit(benchmark::kMillisecond);

void BM_SerializeArchiveEntry(benchmark::State& state) { ReadFields(state, kEntry); }
BENCHMARK(BM_SerializeArchiveEntry)->Unit(benchmark::kMillisecond);

void BM_BaselineRwRead(benchmark::State& state)
{
    PrepareFiles();
    for (auto _ : state) {
        // Opened inside the loop as in ReadFields, so both sides carry the cost of an open.
        RwFile* stream = RwOpen(kLoose.c_str(), "rb");
        uint32_t sum = 0, value = 0;
        for (uint32_t i = 0; i < kFields; ++i) {
            RwRead(&value, 4, 1, stream);
            sum += value;
        }
        RwClose(stream);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kFields);
}
BENCHMARK(BM_BaselineRwRead)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
