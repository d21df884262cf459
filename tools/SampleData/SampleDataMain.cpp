// mw_sample_data FOLDER: writes the sample mission's data tree (FOLDER/data/...). Run from the
// project root as `build/tools/SampleData/mw_sample_data .` to remake data/.
#include "SampleData/SampleData.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::string failed;
    if (!SampleData::Write(argv[1], failed)) {
        std::fprintf(stderr, "cannot write %s\n", failed.c_str());
        return 1;
    }
    for (const std::string& file : SampleData::Files()) std::printf("%s\n", file.c_str());
    return 0;
}
