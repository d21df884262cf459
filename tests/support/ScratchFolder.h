// ScratchFolder: runs each test in a fresh, empty working folder of its own, named after the
// test, and removes it afterwards. ScratchDirectory is the same as an object, for fixtures that
// already derive from another one (the GL tests); ScratchFolder is the plain fixture.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>

class ScratchDirectory {
public:
    // The folder is `prefix` + the test's suite and name, lower case: the file layer
    // lower-cases every path it opens.
    explicit ScratchDirectory(const std::string& prefix)
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = prefix + info->test_suite_name() + "_" + info->name();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
            return std::isalnum(c) ? static_cast<char>(std::tolower(c)) : '_';
        });
        previous = std::filesystem::current_path();
        folder = previous / name;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
    }

    ~ScratchDirectory()
    {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }

    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    std::filesystem::path previous;
    std::filesystem::path folder;
};

class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = std::make_unique<ScratchDirectory>("work_");
        previous = scratch->previous;
        folder = scratch->folder;
    }

    void TearDown() override { scratch.reset(); }

    std::unique_ptr<ScratchDirectory> scratch;
    std::filesystem::path previous;
    std::filesystem::path folder;
};
