// Suites that share our sample data write it once, into a folder of their own under the working
// folder, and work in that folder until the suite ends.
#pragma once

#include "SampleData/SampleData.h"
#include "support/SampleDataCopy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class SampleSuiteFolder {
public:
    // Call from SetUpTestSuite.
    static void Enter(const char* name)
    {
        Previous() = std::filesystem::current_path();
        Folder() = Previous() / name;
        std::filesystem::remove_all(Folder());
        std::string failed;
        ASSERT_TRUE(sampledata::WriteForTest(Folder().string(), failed)) << failed;
        std::filesystem::current_path(Folder());
    }
    // Call from TearDownTestSuite.
    static void Leave()
    {
        std::filesystem::current_path(Previous());
        std::filesystem::remove_all(Folder());
    }

private:
    static std::filesystem::path& Previous()
    {
        static std::filesystem::path previous;
        return previous;
    }
    static std::filesystem::path& Folder()
    {
        static std::filesystem::path folder;
        return folder;
    }
};
