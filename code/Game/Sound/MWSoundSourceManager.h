// The registry of the level's placed sound sources. Slot numbers stay stable for the whole
// mission: a removed source leaves its slot empty, since elements and saves refer to sources
// by slot.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

class MWSound;
class MWSoundCache;
class MWSoundSource;
class VCFile;

class MWSoundSourceManager {
public:
    // The save's slot count is 16 bits wide, and 0xFFFF marks an empty slot.
    static constexpr uint32_t kMaxSlots = 0xFFFF;
    static constexpr uint16_t kEmptySlot = 0xFFFF;
    static constexpr uint32_t kHunkVersion = 7;

    explicit MWSoundSourceManager(MWSound* owner) : m_owner(owner) {}
    // Deletes every source still registered.
    ~MWSoundSourceManager();
    MWSoundSourceManager(const MWSoundSourceManager&) = delete;
    MWSoundSourceManager& operator=(const MWSoundSourceManager&) = delete;

    // Takes the source over, switched off and to be evaluated; false when it is registered
    // already or the registry is full.
    // Without loadSample (sound off) the source is kept but never given a sample.
    bool Add(MWSoundSource* source, bool loadSample = true);
    // Deletes a registered source and empties its slot; false for one not registered.
    bool Remove(MWSoundSource* source);
    void Clear();
    // Null for an empty slot or one past the end.
    MWSoundSource* GetSource(uint16_t slot) const;
    // The source's slot, -1 when absent.
    int32_t IndexOf(const MWSoundSource* source) const;
    uint32_t GetSlotCount() const { return static_cast<uint32_t>(m_sources.size()); }
    const std::vector<MWSoundSource*>& GetSlots() const { return m_sources; }

    // The level's source hunk; answers the bytes consumed.
    uint32_t LoadHunk(VCFile& file);
    // The save block, in the file's direction.
    bool Serialize(VCFile& file);

    // The strongest masking of all sources at a hearer's position.
    uint16_t GetLoudestAt(float x, float y, float h) const;

private:
    // Appends without the checks of Add: the level's own records and loaded slots.
    bool Append(MWSoundSource* source);
    MWSoundCache* Cache() const;
    // Drops the source's hold on its sample and deletes it.
    void Release(MWSoundSource* source);

    MWSound* m_owner;
    std::vector<MWSoundSource*> m_sources;
    // Slot of each registered source: registration checks and element saves ask it often.
    std::unordered_map<const MWSoundSource*, uint32_t> m_slots;
};
