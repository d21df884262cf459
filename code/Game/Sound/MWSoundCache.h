// Every sound the game may play, by id, and the samples of those in use: the menu bank, the
// level's effect bank, placed-sound bank and expression tables, and the three music pools.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Sound/MWSoundCacheEntry.h"
#include "Sound/MWSoundFxGroup.h"

class MWSoundRequest;
class VCFile;

class MWSoundCache {
public:
    // Entry arrays grow by this many entries.
    static constexpr uint32_t kArrayStep = 200;
    // Frames to live of a newly loaded sample, and what each further use adds.
    static constexpr uint16_t kLoadAge = 400;
    static constexpr uint16_t kUseAge = 200;

    MWSoundCache() = default;
    MWSoundCache(const MWSoundCache&) = delete;
    MWSoundCache& operator=(const MWSoundCache&) = delete;
    ~MWSoundCache();

    // Banks and the level hunk's parts.
    bool LoadMenuFxBank();
    bool CheckLevelFxIds(VCFile& file);
    bool LoadFxBank(std::vector<uint16_t>& requested);
    bool LoadSoundBank(VCFile& file);
    bool LoadExpressionTables(VCFile& file);
    bool LoadExpressionTable(const std::string& name, uint8_t speakerKind, uint8_t table);

    // Registration: an array entry answers its index; a map entry keeps the first of a key.
    int32_t RegisterArrayEntry(std::vector<MWSoundCacheEntry>& array, uint32_t& count,
                               const std::string& name);
    MWSoundCacheEntry* RegisterEntry(std::map<uint32_t, std::unique_ptr<MWSoundCacheEntry>>& map,
                                     uint32_t key, const std::string& name);
    // Appends ".wav" to a name without an extension.
    static std::string WithWavExtension(const std::string& name);

    // The loaded entry for a play request (a source's request carries its sound id, and loop
    // marks a looping source); null when none or not loadable.
    MWSoundCacheEntry* Resolve(const MWSoundRequest& request, bool loop = false);
    MWSoundCacheEntry* GetSourceEntry(uint32_t id, bool loop);
    MWSoundCacheEntry* GetFxEntry(uint32_t id, uint8_t variant);
    MWSoundCacheEntry* GetExpressionEntry(uint32_t key);
    MWSoundCacheEntry* GetExpressionVariant(uint32_t key, uint16_t variant);
    MWSoundCacheEntry* GetMenuEntry(uint32_t key);
    MWSoundCacheEntry* FindSourceEntry(uint32_t id);
    uint32_t FindIdOfEntry(const MWSoundCacheEntry* entry);

    void UnloadAll();
    void Clear(bool withMenu);
    void AgeEntries();

    // ---------------------------------------------------------------------------------------
    // Music: the level's pools of track names (quiet, alert, fight).
    bool LoadMusicPools(VCFile& file);
    bool CheckMusicFile(const std::string& name);

    std::vector<MWSoundCacheEntry> fxEntries;
    uint32_t fxCount = 0;
    std::map<uint32_t, MWSoundFxGroup> fxGroups;
    std::map<uint32_t, std::unique_ptr<MWSoundCacheEntry>> sourceEntries;
    std::vector<MWSoundCacheEntry> expressionEntries;
    uint32_t expressionCount = 0;
    std::map<uint32_t, MWSoundFxGroup> expressionGroups;
    std::map<uint32_t, std::unique_ptr<MWSoundCacheEntry>> menuEntries;
    struct MusicPool {
        std::vector<std::string> tracks;
        uint8_t filled = 0;
    };
    MusicPool musicPools[3];
    // Loads every sample once at registration and reports failed lookups as fatal.
    uint8_t verify = 0;

private:
    MWSoundCacheEntry* Use(MWSoundCacheEntry* entry);
    MWSoundCacheEntry* ArrayEntry(std::vector<MWSoundCacheEntry>& array, uint32_t count,
                                  int32_t index);
    static int32_t DrawRandom(const MWSoundFxGroup& group);
    bool ReadVariant(VCFile& file, std::string& name);
    // The FX bank's records after its header: the groups and single sounds asked for are kept.
    void ReadFxRecords(VCFile& file, uint32_t total, std::unordered_map<uint16_t, uint32_t>& open);
    bool ReadFxGroup(VCFile& file, uint32_t kind, uint32_t id, uint32_t* asked, uint32_t& counted);
    bool ReadFxSingle(VCFile& file, uint32_t kind, uint32_t id, uint32_t* asked);
};
