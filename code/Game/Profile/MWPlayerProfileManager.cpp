#include "Profile/MWPlayerProfileManager.h"

#include "Common/GameSettings.h"
#include "Platform/RwFile.h"
#include "Platform/Shell.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>

namespace {

constexpr const char* kManagerSource = "..\\code\\Game\\MWPlayerProfileManager";
constexpr const char* kTemporarySuffix = ".tmp";
constexpr char kMagic[4] = {'F', 'O', 'R', 'P'};
// The seed archive and profile folders of a first start of the full game.
constexpr const char* kSeedFolder = "Data\\Savegame\\";
constexpr int32_t kFullEdition = 1;
// No profile record is shorter than its four counters, the sound record, the name length and
// the registry's two counters: a count that promises more records than that leaves no room for
// is refused before anything is made.
constexpr uint32_t kSmallestProfileRecord = 16 + MWSoundConfig::kRecordSize + 4 + 8;

// The file layer's own name of a path, for the file system calls it does not offer.
std::string PlatformPath(const std::string& name)
{
    const char* path = RwNormalisePath(name.c_str());
    return path != nullptr ? path : std::string();
}

// Writes the file through `write` into a file beside it and renames that over it only once
// every byte went out, so that a failed write leaves the previous file whole.
bool WriteAside(const std::string& name, const std::function<bool(VCFile&)>& write)
{
    const std::string temporary = name + kTemporarySuffix;
    VCFile file;
    if (file.Open(temporary, VCFile::ModeWrite) != VCFileNoError) return false;
    bool ok = write(file);
    ok = file.Close() == VCFileNoError && ok;
    const std::string from = PlatformPath(temporary), to = PlatformPath(name);
    ok = ok && !from.empty() && !to.empty() && std::rename(from.c_str(), to.c_str()) == 0;
    if (!ok) RwRemove(temporary.c_str());
    return ok;
}

std::string ArchivePath() { return GetProfilePath() + MWPlayerProfileManager::kArchiveName; }

bool EqualsIgnoringCase(const std::string& text, size_t at, const char* word)
{
    const size_t length = std::strlen(word);
    if (text.size() < at + length) return false;
    for (size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
    return true;
}

// The number of a name made of `head`, at least `digits` decimal digits and `tail` (letters in
// any case: the data folder is lower case on disk); -1 for any other name.
int32_t NumberedName(const std::string& name, const char* head, size_t digits, const char* tail)
{
    const size_t headLength = std::strlen(head), tailLength = std::strlen(tail);
    if (name.size() < headLength + digits + tailLength || !EqualsIgnoringCase(name, 0, head) ||
        !EqualsIgnoringCase(name, name.size() - tailLength, tail))
        return -1;
    const std::string number = name.substr(headLength, name.size() - headLength - tailLength);
    if (number.size() > 6) return -1;
    for (char c : number)
        if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    return std::stoi(number);
}

// First start of the full game: the seed archive and the saves of every seed profile folder,
// each save under the name that its profile looks it up by.
void SeedPreferencesFolder()
{
    if (!CopyWholeFile(ArchivePath(), std::string(kSeedFolder) + "Profiles")) return;
    const std::string seeds = PlatformPath(kSeedFolder);
    std::error_code error;
    for (const auto& folder : std::filesystem::directory_iterator(seeds, error)) {
        const std::string folderName = folder.path().filename().string();
        const int32_t profile = NumberedName(folderName, "profile_", 2, "");
        if (profile < 0 || !folder.is_directory(error)) continue;
        for (const auto& save : std::filesystem::directory_iterator(folder.path(), error)) {
            const std::string saveName = save.path().filename().string();
            const int32_t number = NumberedName(saveName, "save_", 3, ".dat");
            if (number < 0 || !save.is_regular_file(error)) continue;
            char target[64];
            std::snprintf(target, sizeof(target), "Profile_%02i_Save_%03i.dat",
                          static_cast<int>(profile), static_cast<int>(number));
            CopyWholeFile(GetProfilePath() + target,
                          std::string(kSeedFolder) + folderName + "\\" + saveName);
        }
    }
}

// Keeps an archive that could not be read under the backup name before a fresh one replaces it.
void MoveArchiveAside()
{
    const std::string from = PlatformPath(ArchivePath());
    const std::string to = PlatformPath(GetProfilePath() + MWPlayerProfileManager::kBackupName);
    if (!from.empty() && !to.empty()) std::rename(from.c_str(), to.c_str());
}

} // namespace

std::string GetProfilePath() { return GameSettings::Current().profilePath; }

bool CopyWholeFile(const std::string& destination, const std::string& source)
{
    VCFile in;
    if (in.Open(source, VCFile::ModeRead) != VCFileNoError) return false;
    std::vector<uint8_t> content(in.GetSize());
    const bool read =
        content.empty() ||
        in.Serialize(content.data(), static_cast<uint32_t>(content.size())) == VCFileNoError;
    in.Close();
    if (!read) return false;
    return WriteAside(destination, [&content](VCFile& out) {
        return content.empty() ||
               out.Serialize(content.data(), static_cast<uint32_t>(content.size())) ==
                   VCFileNoError;
    });
}

// ---------------------------------------------------------------------------------------------

MWPlayerProfileManager& MWPlayerProfileManager::Instance()
{
    static MWPlayerProfileManager manager;
    return manager;
}

MWPlayerProfileManager::~MWPlayerProfileManager() { DeleteAllProfiles(); }

MWPlayerProfile* MWPlayerProfileManager::GetActiveProfile()
{
    MWPlayerProfileManager& manager = Instance();
    if (manager.activeProfile != nullptr) return manager.activeProfile;
    if (!manager.m_archiveLoaded) {
        if (!manager.m_unloadedDefault)
            manager.m_unloadedDefault = std::make_unique<MWPlayerProfile>(0, kDefaultProfileName);
        return manager.m_unloadedDefault.get();
    }
    ReportMessage(1, kManagerSource, __LINE__,
                  "There is no active player profile ! The profile archive file may be "
                  "corrupted.");
    return nullptr;
}

const MWProfileView* GetActiveProfileView() { return MWPlayerProfileManager::GetActiveProfile(); }

bool MWPlayerProfileManager::Load() { return Instance().LoadArchive(); }

bool MWPlayerProfileManager::Save() { return Instance().SaveArchive(); }

bool MWPlayerProfileManager::LoadArchive()
{
    m_archiveLoaded = true;
    DeleteAllProfiles();
    nextProfileNumber = 0;

    VCFile file;
    if (file.Open(ArchivePath(), VCFile::ModeRead) != VCFileNoError) {
        if (Edition == kFullEdition) SeedPreferencesFolder();
        if (file.Open(ArchivePath(), VCFile::ModeRead) != VCFileNoError) {
            ReportMessage(0, kManagerSource, __LINE__,
                          "Warning : no current player profile archive. Creating default player "
                          "profiles.");
            // A file that exists but does not open is kept, not overwritten.
            if (FileExists(ArchivePath())) MoveArchiveAside();
            return CreateDefaultProfile();
        }
    }

    char magic[4] = {};
    uint32_t version = 0;
    const char* warning = nullptr;
    if (file.Serialize(magic, 4) != VCFileNoError || std::memcmp(magic, kMagic, 4) != 0)
        warning = "Warning : invalid profile archive file. Recreating the archive.";
    else if (file.Serialize(&version, 4) != VCFileNoError || version != kArchiveVersion)
        warning = "Warning : invalid profile archive version. Recreating the archive.";
    else if (!ReadProfiles(file))
        warning = "Warning : invalid profile archive file. Recreating the archive.";
    file.Close();
    if (warning == nullptr) {
        // A profile is active after every load: an archive without profiles gets the default.
        if (profiles.empty()) return CreateDefaultProfile();
        return true;
    }

    ReportMessage(0, kManagerSource, __LINE__, "%s", warning);
    // Nothing half-read stays: the default profile stands alone, as for a missing archive.
    DeleteAllProfiles();
    nextProfileNumber = 0;
    MoveArchiveAside();
    return CreateDefaultProfile();
}

bool MWPlayerProfileManager::ReadProfiles(VCFile& file)
{
    uint32_t count = 0;
    if (file.Serialize(&nextProfileNumber, 4) != VCFileNoError ||
        file.Serialize(&count, 4) != VCFileNoError ||
        count > file.GetBytesLeft() / kSmallestProfileRecord)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        auto profile = std::make_unique<MWPlayerProfile>();
        if (!profile->Serialize(file)) return false;
        profiles.push_back(std::move(profile));
    }
    int32_t active = -1;
    if (file.Serialize(&active, 4) != VCFileNoError) return false;
    // The stored active profile when it exists, else the first.
    if (profiles.empty()) return true;
    activeProfile = active >= 0 && static_cast<uint32_t>(active) < profiles.size()
                        ? profiles[static_cast<size_t>(active)].get()
                        : profiles.front().get();
    return true;
}

bool MWPlayerProfileManager::SaveArchive()
{
    const bool saved =
        WriteAside(ArchivePath(), [this](VCFile& file) { return WriteProfiles(file); });
    if (!saved) ReportMessage(0, kManagerSource, __LINE__, "Unable to open the profile file");
    return saved;
}

bool MWPlayerProfileManager::WriteProfiles(VCFile& file)
{
    char magic[4];
    std::memcpy(magic, kMagic, 4);
    uint32_t version = kArchiveVersion;
    uint32_t count = GetProfileCount();
    int32_t active = IndexOf(activeProfile);
    bool ok = file.Serialize(magic, 4) == VCFileNoError &&
              file.Serialize(&version, 4) == VCFileNoError &&
              file.Serialize(&nextProfileNumber, 4) == VCFileNoError &&
              file.Serialize(&count, 4) == VCFileNoError;
    for (const auto& profile : profiles) ok = ok && profile->Serialize(file);
    return ok && file.Serialize(&active, 4) == VCFileNoError;
}

MWPlayerProfile* MWPlayerProfileManager::AddProfile(const std::u16string& name)
{
    profiles.push_back(std::make_unique<MWPlayerProfile>(nextProfileNumber++, name));
    return profiles.back().get();
}

bool MWPlayerProfileManager::CreateDefaultProfile()
{
    activeProfile = AddProfile(kDefaultProfileName);
    return SaveArchive();
}

bool MWPlayerProfileManager::DeleteProfile(uint32_t index)
{
    return DeleteProfile(GetProfile(index));
}

bool MWPlayerProfileManager::DeleteProfile(MWPlayerProfile* profile)
{
    const int32_t index = IndexOf(profile);
    if (index < 0) return true;
    profile->DeleteSaveFiles();
    if (activeProfile == profile) activeProfile = nullptr;
    profiles.erase(profiles.begin() + index);
    return true;
}

void MWPlayerProfileManager::DeleteAllProfiles()
{
    profiles.clear();
    activeProfile = nullptr;
}

MWPlayerProfile* MWPlayerProfileManager::GetProfile(uint32_t index) const
{
    return index < profiles.size() ? profiles[index].get() : nullptr;
}

void MWPlayerProfileManager::SetActiveProfileIndex(uint32_t index)
{
    activeProfile = GetProfile(index);
}

int32_t MWPlayerProfileManager::IndexOf(const MWPlayerProfile* profile) const
{
    for (size_t i = 0; i < profiles.size(); ++i)
        if (profiles[i].get() == profile) return static_cast<int32_t>(i);
    return -1;
}
