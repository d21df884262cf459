// Golden logs: text files under tests/Game/AI/golden/, found through MW_SOURCE_DIR, compared
// with what a test logged, or rewritten from it when MW_UPDATE_GOLDEN=1.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace goldenlog {

inline std::string GoldenPath(const std::string& name)
{
    const char* source = std::getenv("MW_SOURCE_DIR");
    return std::string(source != nullptr ? source : ".") + "/tests/Game/AI/golden/" + name;
}

// Compares the text with the golden file of the name; with MW_UPDATE_GOLDEN=1 writes the text
// there instead (through a temporary file, so that a failed write leaves the old one).
inline void CompareWithGolden(const std::string& name, const std::string& text)
{
    const std::string path = GoldenPath(name);
    const char* update = std::getenv("MW_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        const std::string temporary = path + ".tmp";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << text;
            ASSERT_TRUE(out.good()) << temporary;
        }
        ASSERT_EQ(std::rename(temporary.c_str(), path.c_str()), 0) << path;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << path;
    const std::string golden((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, golden) << "golden log " << path << " (MW_UPDATE_GOLDEN=1 rewrites it)";
}

} // namespace goldenlog
