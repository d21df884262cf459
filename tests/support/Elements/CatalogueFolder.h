// CatalogueFolder: a working folder with data/configuration made, where a catalogue test puts
// one file of the pair, built by our catalogue writer, before the catalogue reads it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "CatalogueBuilder/CatalogueWriter.h"
#include "support/WorkingFolder.h"

template <typename Record>
class CatalogueFolder : public WorkingFolder {
protected:
    // The path of the file and its writer, for the records this test puts.
    CatalogueFolder(const char* pathArgument,
                    LevelBytes (*writerArgument)(const std::vector<Record>&, uint16_t,
                                                 std::optional<uint16_t>))
        : path(pathArgument), writer(writerArgument)
    {}
    void SetUp() override
    {
        WorkingFolder::SetUp();
        std::filesystem::create_directories("data/configuration");
    }
    void Put(const LevelBytes& bytes) const { ASSERT_TRUE(bytes.WriteFile(path)); }
    void Put(const std::vector<Record>& records) const
    {
        Put(writer(records, CatalogueWriter::kVersion, {}));
    }

    const char* path;
    LevelBytes (*writer)(const std::vector<Record>&, uint16_t, std::optional<uint16_t>);
};
