// The effective sight ranges the NPCs worked out in the current tick, per floor sector (the top
// of an obstacle they look across) and level-wide for the open ground, kept by the level's grid
// so that the search for lights runs once per NPC and floor. A value lives one tick only: the
// first question in a later tick forgets them all, so that a change of vision mode, the wake-up
// ramp or the lights shows at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

class MWSector;

class MWSightRangeCache {
public:
    // NPC indexes are bytes.
    static constexpr size_t kSlots = 256;

    // The range stored for the NPC over the floor (null: the open ground) in this tick; 0 when
    // none is.
    float Find(const MWSector* floor, uint8_t npcIndex, uint32_t tick);
    void Store(const MWSector* floor, uint8_t npcIndex, float range, uint32_t tick);
    void Clear();

private:
    // Forgets every value when the tick has moved on.
    void Refresh(uint32_t tick);
    static uint32_t Key(const MWSector* floor, uint8_t npcIndex);

    uint32_t m_tick = 0;
    bool m_empty = true;
    std::array<float, kSlots> m_levelRanges{};
    std::unordered_map<uint32_t, float> m_floorRanges;
};
