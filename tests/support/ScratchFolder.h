// ScratchFolder: a test fixture that runs each test in a fresh, empty working folder of its own,
// named after the test, and removes it afterwards. Shared by the file and settings tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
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
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path previous;
    std::filesystem::path folder;
};
