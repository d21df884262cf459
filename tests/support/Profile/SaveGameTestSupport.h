// Save registries and savegame headers for the save-list tests: a registry whose files lie in
// the working folder under a profile-like prefix, and the header bytes the engine puts at the
// start of every savegame file, with the date, level, title and thumbnail a test chooses.
#pragma once

#include "Profile/MWSaveGameManager.h"
#include "World/MWSaveGameRows.h"
#include "support/RecordBytes.h"

#include <cctype>
#include <cstdint>
#include <string>

namespace savetest {

// A registry of the working folder, as a profile numbered 7 would name its files.
class Registry : public MWSaveGameManager {
public:
    explicit Registry(std::string prefixArgument = "Profile_07_")
        : prefix(std::move(prefixArgument))
    {}
    std::string GetFilePrefix() const override { return prefix; }

    using MWSaveGameManager::m_savesByMission;

    std::string prefix;
};

struct Header {
    std::string level = "mission_03";
    SystemTime date{2026, 3, 2, 10, 12, 0, 0, 0};
    std::u16string title = u"Before the bridge";
    uint16_t thumbnailWidth = MWSaveGameRows::kThumbnailWidth;
    uint16_t thumbnailHeight = MWSaveGameRows::kThumbnailHeight;
    uint16_t thumbnailColour = 0x07E0;

    // The header and a few bytes standing for the rest of the save.
    Bytes Write() const
    {
        Bytes b;
        b.Raw(MWSaveGameRows::kMagic, 4).U32(295);
        b.U16(static_cast<uint16_t>(level.size() + 1)).Raw(level.c_str(), level.size() + 1);
        b.Picture(thumbnailWidth, thumbnailHeight, thumbnailColour);
        for (uint16_t field : {date.year, date.month, date.dayOfWeek, date.day, date.hour,
                               date.minute, date.second, date.milliseconds})
            b.U16(field);
        b.U16(static_cast<uint16_t>(title.size())).Raw(title.data(), title.size() * 2);
        b.U16(MWSaveGameRows::kMarker).U32(0xDEADBEEF);
        return b;
    }

    // On disk under the registry's prefix (the file layer keeps data paths lower case).
    void WriteAs(const Registry& registry, const std::string& fileName) const
    {
        std::string path = registry.GetFilePrefix() + fileName;
        for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        Write().WriteTo(path);
    }
};

inline SystemTime At(uint16_t year, uint16_t month, uint16_t day, uint16_t hour,
                     uint16_t minute = 0, uint16_t second = 0)
{
    return SystemTime{year, month, 0, day, hour, minute, second, 0};
}

} // namespace savetest
