// FileTestFolder: gives each file test a fresh, empty working folder of its own and leaves the
// global search paths and archive tables empty before and after it.
#pragma once

#include "File/VCArchive.h"
#include "File/VCSearchPath.h"
#include "ArchiveWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

class FileTestFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearSearchPaths();
        CloseAllArchives();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("work_") + info->test_suite_name() + "_" + info->name();
        // Data folders are lower case: the file layer lower-cases every path it opens.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
            return std::isalnum(c) ? static_cast<char>(std::tolower(c)) : '_';
        });
        previous = std::filesystem::current_path();
        folder = previous / name;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
    }

    void TearDown() override
    {
        ClearSearchPaths();
        CloseAllArchives();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }

    static void Put(const std::string& path, const Bytes& bytes)
    {
        const std::filesystem::path p(path);
        if (p.has_parent_path())
            std::filesystem::create_directories(p.parent_path());
        ASSERT_TRUE(WriteBytes(path, bytes)) << path;
    }

    std::filesystem::path previous;
    std::filesystem::path folder;
};
