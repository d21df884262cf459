// The program's one keeper of player profiles: all of them in creation order, the active one,
// and the archive "Profiles" in the preferences folder that holds them all. The launcher loads
// it once at start-up; the launcher and the menu pages save it after their changes.
#pragma once

#include "Profile/MWPlayerProfile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VCFile;

class MWPlayerProfileManager {
public:
    static constexpr uint32_t kArchiveVersion = 773;
    // Made active when there is no archive to read.
    static constexpr const char16_t* kDefaultProfileName = u"Eli Brannock";
    // Archive file names behind the profile path: the archive, the copy the game keeps of one
    // that could not be read, and the file a save is written to before it replaces the archive.
    static constexpr const char* kArchiveName = "Profiles";
    static constexpr const char* kBackupName = "Profiles.bak";

    static MWPlayerProfileManager& Instance();

    // The active profile, or null after a warning. Worlds made without the launcher (tests,
    // tools) find a default profile active until an archive is loaded.
    static MWPlayerProfile* GetActiveProfile();
    // Reads the archive (seeding it first on a first start of the full game); whatever the file
    // held, a profile is active afterwards. False only when no archive could be written back.
    static bool Load();
    // Writes the archive beside the old one and replaces it once complete; false leaves the old
    // archive as it was.
    static bool Save();

    ~MWPlayerProfileManager();
    MWPlayerProfileManager(const MWPlayerProfileManager&) = delete;
    MWPlayerProfileManager& operator=(const MWPlayerProfileManager&) = delete;

    // A new profile with the next number, appended; it does not become active.
    MWPlayerProfile* AddProfile(const std::u16string& name);
    // "Eli Brannock", made active and saved; the result of the save.
    bool CreateDefaultProfile();
    // The profile removes its save files and is destroyed; when it was active, none is. A
    // profile or index not in the list changes nothing. The archive is not written.
    bool DeleteProfile(uint32_t index);
    bool DeleteProfile(MWPlayerProfile* profile);
    // Destroys every profile; none is active afterwards.
    void DeleteAllProfiles();
    // Null when the index is not below the count.
    MWPlayerProfile* GetProfile(uint32_t index) const;
    uint32_t GetProfileCount() const { return static_cast<uint32_t>(profiles.size()); }
    // An index not below the count makes no profile active.
    void SetActiveProfileIndex(uint32_t index);

    // Given to the next profile made; only ever grows, and is stored.
    uint32_t nextProfileNumber = 0;
    std::vector<std::unique_ptr<MWPlayerProfile>> profiles;
    MWPlayerProfile* activeProfile = nullptr;

private:
    MWPlayerProfileManager() = default;

    bool LoadArchive();
    bool SaveArchive();
    // The archive's content after its magic and version; false on any short or bad field.
    bool ReadProfiles(VCFile& file);
    // False when a field did not go out.
    bool WriteProfiles(VCFile& file);
    // Index of the profile in the list, -1 when it is not there.
    int32_t IndexOf(const MWPlayerProfile* profile) const;

    // Set by the first Load: from then on no fallback profile stands in.
    bool m_archiveLoaded = false;
    std::unique_ptr<MWPlayerProfile> m_unloadedDefault;
};

// The folder part (and edition prefix) of every profile file name.
std::string GetProfilePath();
// Copies the source's whole content to the destination, written beside it and renamed over it;
// false when the source cannot be read or the destination not fully written.
bool CopyWholeFile(const std::string& destination, const std::string& source);
