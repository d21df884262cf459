// FileTestFolder: gives each file test a fresh, empty working folder of its own and leaves the
// global search paths and archive tables empty before and after it.
#pragma once

#include "ArchiveBuilder/ArchiveWriter.h"
#include "VCLIBNG/File/VCArchive.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class FileTestFolder : public ScratchFolder {
protected:
    void SetUp() override
    {
        ClearSearchPaths();
        CloseAllArchives();
        ScratchFolder::SetUp();
    }

    void TearDown() override
    {
        ClearSearchPaths();
        CloseAllArchives();
        ScratchFolder::TearDown();
    }

    static void Put(const std::string& path, const Bytes& bytes)
    {
        const std::filesystem::path p(path);
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
        ASSERT_TRUE(WriteBytes(path, bytes)) << path;
    }
};
