// The entries of a profile's save registry: the player's own saves and the quick save, each
// backed by a savegame file whose header (title, date, level name, thumbnail) they read, and
// the mission-start entries, which have no file and start a mission afresh. The menus list
// them, open the one they show and draw it; the engine alone writes and reads whole saves.
#pragma once

#include "Platform/ShellClock.h"
#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"

#include <cstdint>
#include <string>

class VCFile;
class VCFontRenderer;

// What an entry asks of the registry that holds it: where its files lie. The registry (the
// save-game manager) knows the entries; the entries know only this.
class MWSaveGameRegistry {
public:
    virtual ~MWSaveGameRegistry() = default;
    // A folder and a name prefix, joined to each file name.
    virtual std::string GetFilePrefix() const = 0;
};

// ---------------------------------------------------------------------------------------------
// Any entry

class MWSaveGame {
public:
    MWSaveGame(MWSaveGameRegistry* registry, int32_t missionIndex, std::u16string title);
    virtual ~MWSaveGame();
    MWSaveGame(const MWSaveGame&) = delete;
    MWSaveGame& operator=(const MWSaveGame&) = delete;

    virtual bool IsDeletable() const = 0;
    virtual bool IsValid() const = 0;
    virtual std::string GetFileName() const = 0;
    // Prepares the entry for drawing (the renderer is what a mission-start entry writes with).
    virtual bool Open(VCFontRenderer* renderer);
    virtual bool DrawEntry(VCSurfaceId destination, const VCGeoBoundingBox2D& box) = 0;
    virtual void Close();
    virtual void LoadHeader();
    // Orders entries by mission.
    virtual bool IsLessThan(const MWSaveGame& other) const;

    MWSaveGameRegistry* registry; // not owned
    // -1: a quick save whose level names no mission.
    int32_t missionIndex;
    std::u16string title;
    uint8_t isOpen = 0;
};

// ---------------------------------------------------------------------------------------------
// An entry backed by a savegame file under the registry's prefix

class MWDynamicSaveGame : public MWSaveGame {
public:
    static constexpr const char* kReportSource = "..\\code\\Game\\MWDynamicSaveGame";

    MWDynamicSaveGame(MWSaveGameRegistry* registry, int32_t missionIndex, std::u16string title);
    ~MWDynamicSaveGame() override;

    bool IsValid() const override;
    std::string GetFileName() const override;
    bool Open(VCFontRenderer* renderer) override;
    bool DrawEntry(VCSurfaceId destination, const VCGeoBoundingBox2D& box) override;
    void Close() override;
    void LoadHeader() override;
    // By mission, then by date within one mission.
    bool IsLessThan(const MWSaveGame& other) const override;

    // Orders dates; not a count of seconds.
    double GetTimeKey() const;
    // "dd/mm/yyyy hh:mm:ss".
    std::u16string GetDateText() const;
    // The stored record: mission and file name. Reading checks the name against the bytes left
    // and refuses a name that could leave the preferences folder; false on any failure.
    bool Serialize(VCFile& file);

    // The registry's prefix joined to the file name.
    std::string GetPath() const;

    SystemTime date{};
    std::string fileName;
    std::string levelName;
    VCSurfaceId thumbnailSurface = kVCInvalidSurfaceId;
    uint8_t headerLoaded = 0;
};

// ---------------------------------------------------------------------------------------------
// The player's own save, "Save_NNN.dat"

class MWCustomSaveGame : public MWDynamicSaveGame {
public:
    // Filled by reading a stored record.
    explicit MWCustomSaveGame(MWSaveGameRegistry* registry);
    MWCustomSaveGame(MWSaveGameRegistry* registry, int32_t missionIndex, uint32_t number);

    bool IsDeletable() const override { return true; }

    // The name of custom save file number n.
    static std::string MakeFileName(uint32_t number);
    // "Save_" with at least three digits and ".dat": the only names a registry makes and deletes.
    static bool IsOwnFileName(const std::string& name);
};

// ---------------------------------------------------------------------------------------------
// The single quick save; its mission comes from the level name in its header

class MWQuickSaveGame : public MWDynamicSaveGame {
public:
    // Also the name the run loop's quick save and quick load use.
    static constexpr const char* kFileName = "quicksave";

    explicit MWQuickSaveGame(MWSaveGameRegistry* registry);

    bool IsDeletable() const override { return false; }
    void LoadHeader() override;

    // The mission of a level name ("letters_NN": NN - 1, at least 0), -1 without digits.
    static int32_t MissionFromLevelName(const std::string& levelName);
};

// ---------------------------------------------------------------------------------------------
// A mission's start entry: no file, the mission's name as title

class MWDefaultSaveGame : public MWSaveGame {
public:
    MWDefaultSaveGame(MWSaveGameRegistry* registry, int32_t missionIndex);

    bool IsDeletable() const override { return false; }
    bool IsValid() const override { return true; }
    std::string GetFileName() const override { return {}; }
    bool Open(VCFontRenderer* renderer) override;
    bool DrawEntry(VCSurfaceId destination, const VCGeoBoundingBox2D& box) override;
    void Close() override;

    // The text drawn for the entry: the start caption and the mission number (or "demo").
    std::u16string GetEntryText() const;

    VCFontRenderer* fontRenderer = nullptr; // not owned; set by Open
};
