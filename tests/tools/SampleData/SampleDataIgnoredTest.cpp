// The sample data is never committed: git ignores every file the sample writer writes, and none
// of the data files that are committed beside them.
#include "SampleData/SampleData.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

class SampleDataIgnoredTest : public ScratchFolder {
protected:
    // The lines a shell command printed; false when it ended with an error.
    static bool Lines(const std::string& command, std::vector<std::string>& lines)
    {
        const int status = std::system((command + " > lines.txt").c_str());
        std::ifstream in("lines.txt");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return status == 0;
    }
};

TEST_F(SampleDataIgnoredTest, EveryWrittenFileIsIgnoredAndNoCommittedOne)
{
    const char* source = std::getenv("MW_SOURCE_DIR");
    if (source == nullptr) GTEST_SKIP() << "no source folder";
    const std::string git = std::string("git -C '") + source + "'";
    std::vector<std::string> committed;
    if (!Lines(git + " ls-files -- data", committed)) GTEST_SKIP() << "the source is no git tree";

    const std::vector<std::string> written = SampleData::Files();
    ASSERT_FALSE(written.empty());
    {
        std::ofstream list("paths.txt");
        for (const std::string& path : written) list << path << '\n';
        for (const std::string& path : committed) list << path << '\n';
    }
    // --no-index: the patterns alone decide, whether or not a copy of the file is tracked. The
    // command ends with 1 when it finds nothing ignored.
    std::vector<std::string> lines;
    Lines(git + " check-ignore --no-index --stdin < paths.txt", lines);
    const std::set<std::string> ignored(lines.begin(), lines.end());
    for (const std::string& path : written) EXPECT_TRUE(ignored.count(path)) << path;
    for (const std::string& path : committed) EXPECT_FALSE(ignored.count(path)) << path;
}

} // namespace
