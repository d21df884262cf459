// What the save-registry and save-header fuzz targets and their seeds share: a registry whose
// files lie in the working folder (or the fuzz scratch folder, the only search path), and the
// header bytes the engine starts a savegame file with, made with our own picture writer.
#pragma once

#include "Profile/MWSaveGameManager.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Picture/VCPictureSixteen.h"
#include "World/MWSaveGameRows.h"

#include <cstdint>
#include <string>
#include <vector>

namespace savefuzz {

class Registry : public MWSaveGameManager {
public:
    std::string GetFilePrefix() const override { return {}; }
};

// The header of a save of the level with the title; a small thumbnail keeps the seeds short.
inline std::vector<uint8_t> HeaderBytes(const std::string& level, const std::u16string& title,
                                        uint16_t year, uint16_t day)
{
    std::vector<uint8_t> out;
    const auto put = [&out](const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        out.insert(out.end(), bytes, bytes + size);
    };
    const uint32_t version = 295;
    const auto levelLength = static_cast<uint16_t>(level.size() + 1);
    put(MWSaveGameRows::kMagic, 4);
    put(&version, 4);
    put(&levelLength, 2);
    put(level.c_str(), levelLength);
    const uint16_t size[2] = {4, 3};
    const uint32_t picture[2] = {VCPictureSixteen::kCompressionNone, 4 * 3 * 2};
    put(size, 4);
    put(picture, 8);
    for (uint16_t pixel = 0; pixel < 12; ++pixel) put(&pixel, 2);
    const uint16_t date[8] = {year, 6, 1, day, 10, 20, 30, 0};
    put(date, sizeof date);
    const auto titleLength = static_cast<uint16_t>(title.size());
    put(&titleLength, 2);
    put(title.data(), title.size() * 2);
    return out;
}

// The files the seeds' records name, in the folder, so that a fuzzed record keeps some saves.
inline void PutSaveFiles(const std::string& folder)
{
    for (const char* name : {"save_000.dat", "save_001.dat", "save_017.dat"}) {
        const std::vector<uint8_t> header = HeaderBytes("mission_02", u"Fuzz", 2026, 3);
        VCFile file;
        if (file.Open(folder + name, VCFile::ModeWrite) == 0)
            file.Serialize(const_cast<uint8_t*>(header.data()), uint32_t(header.size()));
    }
}

} // namespace savefuzz
