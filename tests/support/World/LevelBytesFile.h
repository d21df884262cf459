// Test support: puts bytes built by our level writers into a file of the test's own and opens
// it for reading through the file layer, as the level loader would.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"

class LevelBytesFile {
public:
    explicit LevelBytesFile(const std::vector<uint8_t>& bytes)
    {
        // Test programs share a build folder and may run at once: the process id keeps apart.
        name = std::string("world_") + std::to_string(::getpid()) + "_" + std::to_string(++serial) +
               ".bin";
        FILE* out = std::fopen(name.c_str(), "wb");
        if (out != nullptr) {
            if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
        }
        // Reads look under the search paths: the working folder is one (a repeat is refused).
        AddSearchPath("");
        opened = file.Open(name, VCFile::ModeRead) == VCFileNoError;
    }
    ~LevelBytesFile()
    {
        file.Close();
        std::remove(name.c_str());
    }
    LevelBytesFile(const LevelBytesFile&) = delete;
    LevelBytesFile& operator=(const LevelBytesFile&) = delete;

    VCFile file;
    bool opened = false;

private:
    std::string name;
    static inline int serial = 0;
};
