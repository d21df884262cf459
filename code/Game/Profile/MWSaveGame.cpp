/*
 * Turns savegame files into list entries: it reads a file's title, date and level name, builds the
 * thumbnail surface when an entry is opened, and moves the short stored record of mission and file
 * name in and out of an archive. A stored record names only the file, so reading one goes straight
 * on to that file's header. Header reads are all or nothing, while the thumbnail is fetched
 * separately by Open and released by Close. The ordering by mission and date and the file name
 * rules used by the save-game manager are here too.
 */
#include "Profile/MWSaveGame.h"

#include "Common/MWSaveGameHeader.h"
#include "Platform/Shell.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Picture/VCPictureSixteen.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

constexpr const char* kNotValid = "'%s' is not a valid savegame file";

// Moves a little-endian value out of the file; false on a short read.
template <typename T>
bool Read(VCFile& file, T& value)
{
    return file.Serialize(&value, sizeof(T)) == VCFileNoError;
}

// What the header gives an entry; applied only once all of it was read.
struct HeaderFields {
    std::string levelName;
    SystemTime date{};
    std::u16string title;
};

// The header after the magic. The thumbnail is stepped over, not decoded: only its size is
// checked against the file. Every length is checked against the bytes left before it is used.
bool ReadHeaderFields(VCFile& file, HeaderFields& out)
{
    uint32_t version = 0;
    uint16_t levelLength = 0;
    if (!Read(file, version) || !Read(file, levelLength) || levelLength > file.GetBytesLeft())
        return false;
    std::string level(levelLength, '\0');
    if (levelLength != 0 && file.Serialize(level.data(), levelLength) != VCFileNoError)
        return false;
    // Cut at the first zero, so a terminator or padding counted in the stored length does not end
    // up in the name.
    out.levelName.assign(level.c_str());

    uint16_t width = 0, height = 0;
    uint32_t compression = 0, pictureBytes = 0;
    // The size is compared with the bytes left before the relative seek, so a false size cannot
    // move the position past the end of the file.
    if (!Read(file, width) || !Read(file, height) || !Read(file, compression) ||
        !Read(file, pictureBytes) || pictureBytes > file.GetBytesLeft() ||
        file.Seek(static_cast<int32_t>(pictureBytes), 1) != 0)
        return false;

    uint16_t date[8];
    uint16_t titleLength = 0;
    // The title length counts 16-bit units, so 20 means 40 bytes; widened first, even 65535
    // doubles without overflow.
    if (file.Serialize(date, sizeof date) != VCFileNoError || !Read(file, titleLength) ||
        uint32_t(titleLength) * 2 > file.GetBytesLeft())
        return false;
    // Filled by position: the order of the members of SystemTime is the order in the file.
    out.date = {date[0], date[1], date[2], date[3], date[4], date[5], date[6], date[7]};
    std::u16string title(titleLength, u'\0');
    if (titleLength != 0 &&
        file.Serialize(title.data(), uint32_t(titleLength) * 2) != VCFileNoError)
        return false;
    out.title.assign(title.c_str());
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Any entry

MWSaveGame::MWSaveGame(MWSaveGameRegistry* registryArgument, int32_t missionArgument,
                       std::u16string titleArgument)
    : registry(registryArgument), missionIndex(missionArgument), title(std::move(titleArgument))
{}

MWSaveGame::~MWSaveGame() = default;

bool MWSaveGame::Open(VCFontRenderer*)
{
    isOpen = 1;
    return true;
}

void MWSaveGame::Close() { isOpen = 0; }

void MWSaveGame::LoadHeader() {}

bool MWSaveGame::IsLessThan(const MWSaveGame& other) const
{
    return missionIndex < other.missionIndex;
}

// ---------------------------------------------------------------------------------------------
// File entries

MWDynamicSaveGame::MWDynamicSaveGame(MWSaveGameRegistry* registryArgument, int32_t missionArgument,
                                     std::u16string titleArgument)
    : MWSaveGame(registryArgument, missionArgument, std::move(titleArgument))
{
    // Gives the entry a date before any header is read; LoadHeader replaces it with the file's
    // own.
    gSaveGameDateSource(date);
}

MWDynamicSaveGame::~MWDynamicSaveGame()
{
    // A page that forgot to close the entry would leave its surface behind.
    if (thumbnailSurface != kVCInvalidSurfaceId && VCDrawManager::gInstance != nullptr)
        VCDrawManager::gInstance->DeleteSurface(thumbnailSurface);
}

std::string MWDynamicSaveGame::GetPath() const
{
    return (registry != nullptr ? registry->GetFilePrefix() : std::string()) + fileName;
}

// The name is tested first because an empty one would leave the bare prefix as the path.
bool MWDynamicSaveGame::IsValid() const { return !fileName.empty() && FileExists(GetPath()); }

std::string MWDynamicSaveGame::GetFileName() const { return fileName; }

// On any failure the title, date and level name keep their earlier values and headerLoaded is not
// cleared. A caller that must know whether the file is still there has to ask IsValid as well, as
// the manager does for the quick save.
void MWDynamicSaveGame::LoadHeader()
{
    // A missing file fails to open: that changes nothing and is not reported.
    const std::string path = GetPath();
    VCFile file;
    if (fileName.empty() || file.Open(path, VCFile::ModeRead) != VCFileNoError) return;
    char magic[4];
    HeaderFields fields;
    const bool magicRead = file.Serialize(magic, 4) == VCFileNoError;
    if (!magicRead || std::memcmp(magic, kSaveGameMagic, 4) != 0 ||
        !ReadHeaderFields(file, fields)) {
        ReportMessage(0, kReportSource, __LINE__, kNotValid, path.c_str());
        return;
    }
    file.Close();
    levelName = std::move(fields.levelName);
    date = fields.date;
    title = std::move(fields.title);
    headerLoaded = 1;
}

// The entry counts as open even when this returns false. The file is read afresh, since LoadHeader
// steps over the picture.
bool MWDynamicSaveGame::Open(VCFontRenderer*)
{
    isOpen = 1;
    VCFile file;
    if (file.Open(GetPath(), VCFile::ModeRead) != VCFileNoError) {
        ReportMessage(0, kReportSource, __LINE__,
                      "Unable to open the savegame to extract the thumbnail");
        return false;
    }
    uint32_t magic = 0, version = 0;
    uint16_t levelLength = 0;
    // Leaves the position just behind the level name, where the picture's width begins.
    if (!Read(file, magic) || !Read(file, version) || !Read(file, levelLength) ||
        file.Seek(levelLength, 1) != 0) {
        ReportMessage(0, kReportSource, __LINE__, "Serialize failed reason is %s",
                      file.GetErrorText().c_str());
        return false;
    }
    VCPictureSixteen picture;
    VCDrawManager* drawManager = VCDrawManager::gInstance;
    if (drawManager == nullptr || !picture.ReadFrom(file)) return false;
    // Opened twice without a Close: the earlier surface goes first.
    if (thumbnailSurface != kVCInvalidSurfaceId) drawManager->DeleteSurface(thumbnailSurface);
    // Also overwrites the id deleted above, so a failed creation leaves the invalid id and not a
    // stale one.
    thumbnailSurface = drawManager->CreateSurface(static_cast<uint16_t>(picture.GetWidth()),
                                                  static_cast<uint16_t>(picture.GetHeight()), 0);
    if (thumbnailSurface == kVCInvalidSurfaceId) return false;
    picture.CopyToSurface(*drawManager, thumbnailSurface);
    return true;
}

bool MWDynamicSaveGame::DrawEntry(VCSurfaceId destination, const VCGeoBoundingBox2D& box)
{
    // Without a surface the draw manager refuses the blit; the entry still counts as drawn.
    if (VCDrawManager::gInstance != nullptr)
        VCDrawManager::gInstance->Blit(thumbnailSurface, nullptr, destination, &box, 0);
    return true;
}

void MWDynamicSaveGame::Close()
{
    if (thumbnailSurface != kVCInvalidSurfaceId && VCDrawManager::gInstance != nullptr)
        VCDrawManager::gInstance->DeleteSurface(thumbnailSurface);
    // Forgetting the id keeps the destructor or a second Close from deleting the surface again.
    thumbnailSurface = kVCInvalidSurfaceId;
    isOpen = 0;
}

// The manager inserts a save before the first one it is not less than, so this order puts the
// newest first within a mission. An entry without a date is never greater here.
bool MWDynamicSaveGame::IsLessThan(const MWSaveGame& other) const
{
    if (missionIndex != other.missionIndex) return missionIndex < other.missionIndex;
    const auto* dated = dynamic_cast<const MWDynamicSaveGame*>(&other);
    return dated != nullptr && GetTimeKey() < dated->GetTimeKey();
}

// Counts months as 32 days and years as 13 such months (416 days), so later dates give larger keys
// without a calendar. 31 January is day 32 + 31 = 63, 1 February is 64 + 1 = 65, and 31 December
// is 415, still below the next year. Two saves within the same second tie.
double MWDynamicSaveGame::GetTimeKey() const
{
    // Fields are taken as signed, so a stored 65535 counts as -1.
    const auto field = [](uint16_t value) { return double(static_cast<int16_t>(value)); };
    return field(date.year) * 35942400.0 + field(date.month) * 2764800.0 +
           field(date.day) * 86400.0 + field(date.hour) * 3600.0 + field(date.minute) * 60.0 +
           field(date.second);
}

std::u16string MWDynamicSaveGame::GetDateText() const
{
    // Even the widest values from a damaged header, 38 characters, fit; the loop below keeps at
    // most 30 of them.
    char text[64];
    std::snprintf(text, sizeof text, "%02i/%02i/%04i %02u:%02u:%02u", int(int16_t(date.day)),
                  int(int16_t(date.month)), int(int16_t(date.year)), unsigned(date.hour),
                  unsigned(date.minute), unsigned(date.second));
    std::u16string wide;
    for (const char* at = text; *at != '\0' && wide.size() < 30; ++at)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*at)));
    return wide;
}

// A record is two 4-byte values and the name without a terminator: "Save_007.dat" takes 4 + 4 + 12
// = 20 bytes. The manager's minimum record size depends on this layout.
bool MWDynamicSaveGame::Serialize(VCFile& file)
{
    if (!file.IsReading()) {
        int32_t mission = missionIndex;
        uint32_t length = static_cast<uint32_t>(fileName.size());
        return file.Serialize(&mission, 4) == VCFileNoError &&
               file.Serialize(&length, 4) == VCFileNoError &&
               (length == 0 ||
                file.Serialize(const_cast<char*>(fileName.data()), length) == VCFileNoError);
    }
    int32_t mission = 0;
    uint32_t length = 0;
    // The length is checked before the string is made, so a false one cannot cause a huge
    // allocation.
    if (!Read(file, mission) || !Read(file, length) || length > file.GetBytesLeft()) return false;
    std::string name(length, '\0');
    if (length != 0 && file.Serialize(name.data(), length) != VCFileNoError) return false;
    missionIndex = mission;
    // A stored name that is not one the registry makes could reach outside the preferences
    // folder: the record is read, but the entry keeps no file (and so is dropped).
    fileName = MWCustomSaveGame::IsOwnFileName(name) ? std::move(name) : std::string();
    // The result is not affected by a header that cannot be read: the record itself was whole, and
    // the records behind it can still be read.
    LoadHeader();
    return true;
}

// ---------------------------------------------------------------------------------------------
// The player's own saves and the quick save

MWCustomSaveGame::MWCustomSaveGame(MWSaveGameRegistry* registryArgument)
    : MWDynamicSaveGame(registryArgument, 0, {})
{}

MWCustomSaveGame::MWCustomSaveGame(MWSaveGameRegistry* registryArgument, int32_t missionArgument,
                                   uint32_t number)
    : MWDynamicSaveGame(registryArgument, missionArgument, {})
{
    fileName = MakeFileName(number);
}

std::string MWCustomSaveGame::MakeFileName(uint32_t number)
{
    char name[32];
    // Three digits are a minimum: 7 gives "Save_007.dat", 1234 gives "Save_1234.dat". The largest
    // number makes 19 characters, well within the buffer.
    std::snprintf(name, sizeof name, "Save_%03u.dat", number);
    return name;
}

bool MWCustomSaveGame::IsOwnFileName(const std::string& name)
{
    constexpr size_t kPrefix = 5, kSuffix = 4;
    // The size test must come first, as the subtraction after it would wrap on a shorter name.
    // "Save_12.dat", with 11 characters, is one too short.
    if (name.size() < kPrefix + 3 + kSuffix || name.compare(0, kPrefix, "Save_") != 0 ||
        name.compare(name.size() - kSuffix, kSuffix, ".dat") != 0)
        return false;
    // Digits alone are accepted in the middle, so no path separator can get through. Their count
    // has no upper limit, and the manager checks separately whether the number fits its counter.
    for (size_t at = kPrefix; at < name.size() - kSuffix; ++at)
        if (name[at] < '0' || name[at] > '9') return false;
    return true;
}

MWQuickSaveGame::MWQuickSaveGame(MWSaveGameRegistry* registryArgument)
    : MWDynamicSaveGame(registryArgument, 0, {})
{
    // The mission stays 0 until LoadHeader works it out from the level name.
    fileName = kFileName;
}

void MWQuickSaveGame::LoadHeader()
{
    MWDynamicSaveGame::LoadHeader();
    // Runs after a failed read too: the mission then follows the last level name read, or is -1 if
    // there has been none.
    missionIndex = MissionFromLevelName(levelName);
}

// "abc_07" gives 6 and "abc_00" gives 0. Anything after the second digit is ignored, so "abc_123"
// is read as 12 and gives 11. "_05" and "ab2_05" give -1, because the underscore must directly
// follow at least one letter.
int32_t MWQuickSaveGame::MissionFromLevelName(const std::string& level)
{
    // Letters, an underscore, then one or two digits.
    size_t at = 0;
    while (at < level.size() &&
           ((level[at] >= 'a' && level[at] <= 'z') || (level[at] >= 'A' && level[at] <= 'Z')))
        ++at;
    if (at == 0 || at >= level.size() || level[at] != '_') return -1;
    ++at;
    int32_t number = 0, digits = 0;
    while (digits < 2 && at < level.size() && level[at] >= '0' && level[at] <= '9') {
        number = number * 10 + (level[at] - '0');
        ++at;
        ++digits;
    }
    if (digits == 0) return -1;
    // Level names count from one and mission indices from zero; a 0 in the name stays 0, since -1
    // means no mission.
    return number > 0 ? number - 1 : 0;
}
