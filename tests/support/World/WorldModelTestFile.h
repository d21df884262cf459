// Test support: files of a test's own for the world model's loaders and save records. Bytes built
// by our level writer are put in a file and opened for reading through the file layer; a record
// is saved into a file and its bytes read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "LevelWriter/LevelBytes.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"

class WorldModelTestFile {
public:
    WorldModelTestFile()
    {
        // Test programs share a build folder and may run at once: the process id keeps apart.
        name =
            "world_model_" + std::to_string(::getpid()) + "_" + std::to_string(++serial) + ".bin";
        AddSearchPath("");
    }
    ~WorldModelTestFile()
    {
        file.Close();
        std::remove(name.c_str());
    }
    WorldModelTestFile(const WorldModelTestFile&) = delete;
    WorldModelTestFile& operator=(const WorldModelTestFile&) = delete;

    // Puts the bytes in the file and opens it for reading.
    VCFile& Reading(const std::vector<uint8_t>& bytes, uint32_t version = 0)
    {
        file.Close();
        EXPECT_TRUE(LevelBytes::WriteFile(name, bytes));
        EXPECT_EQ(file.Open(name, VCFile::ModeRead), VCFileNoError);
        file.version = version;
        return file;
    }
    VCFile& Writing(uint32_t version = 0)
    {
        file.Close();
        EXPECT_EQ(file.Open(name, VCFile::ModeWrite), VCFileNoError);
        file.version = version;
        return file;
    }
    // Closes the file and answers what was written.
    std::vector<uint8_t> Written()
    {
        file.Close();
        return LevelBytes::ReadFile(name);
    }

    VCFile file;

private:
    std::string name;
    static inline int serial = 0;
};
