// Times a whole-mission save and load with 1,000 elements whose states are 256 bytes each (64
// 32-bit fields), and in the same run a bare write of the same fields through VCFile: the target
// is under 50 ms for each direction.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "Elements/MWElement.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "World/MWEngine.h"
#include "support/BenchShort.h"
#include "support/TestElement.h"

namespace {

// Together with kFields this fixes the load: 1,000 x 64 x 4 = 256,000 bytes of element state for
// each direction.
constexpr int kElements = 1000;
constexpr int kFields = 64;
const int kRounds = BenchCount(20);

class FieldElement : public TestElement {
public:
    // Holds no direction of its own: each field goes to the file by address, so one body serves
    // both saving and loading. The first field that fails ends it with false.
    bool Serialize(VCFile& file) override
    {
        for (uint32_t& field : fields)
            if (file.Serialize(&field, 4) != VCFileNoError) return false;
        return true;
    }
    uint32_t fields[kFields] = {};
};

double Milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main()
{
    ClearSearchPaths();
    AddSearchPath("");
    // Must exist before the first write, since opening a file for writing does not create its
    // directory.
    std::filesystem::create_directories("data");
    MWEngine engine(nullptr, nullptr);
    engine.levelName = "benchlevel";
    for (int i = 0; i < kElements; ++i) {
        auto* element = new FieldElement;
        // A different value in every field: element 2, field 3 holds 131, and the last one 63,999.
        for (int f = 0; f < kFields; ++f) element->fields[f] = uint32_t(i * kFields + f);
        engine.elementList.push_back(element);
    }
    // The elements were pushed straight into the list, so the count is set by hand to match.
    engine.loadedElementCount = kElements;
    // The cleanup at the end counts on this name reaching the disk as data/bench_save.
    const std::string name = "Data\\bench_save";

    double save = 1e9, load = 1e9, bare = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        if (!engine.SaveOrLoadGame(name, nullptr, true)) return std::puts("save failed"), 1;
        save = std::min(save, Milliseconds(std::chrono::steady_clock::now() - start));

        // Reads back what this round has just saved, so the save has to come first.
        start = std::chrono::steady_clock::now();
        if (!engine.SaveOrLoadGame(name, nullptr, false)) return std::puts("load failed"), 1;
        load = std::min(load, Milliseconds(std::chrono::steady_clock::now() - start));

        start = std::chrono::steady_clock::now();
        VCFile file;
        if (file.Open("data/bench_bare", VCFile::ModeWrite) != 0) return 1;
        for (MWElement* element : engine.elementList) {
            // Valid only because the loop above pushed nothing but FieldElement objects.
            auto* e = static_cast<FieldElement*>(element);
            for (uint32_t& field : e->fields) file.Serialize(&field, 4);
        }
        // Closed before the clock is read, so opening and closing count towards the baseline.
        file.Close();
        bare = std::min(bare, Milliseconds(std::chrono::steady_clock::now() - start));
    }
    std::printf("save %.2f ms, load %.2f ms (target < 50 ms each); bare field-by-field write of "
                "the %d x %d bytes %.2f ms (best of %d)\n",
                save, load, kElements, kFields * 4, bare, kRounds);
    std::remove("data/bench_save");
    std::remove("data/bench_bare");
    return 0;
}
