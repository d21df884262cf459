/*
 * Remembers sight ranges for one tick: both Find and Store first pass through Refresh, which drops
 * everything once the tick differs.
 */
#include "World/MWSightRangeCache.h"

#include "World/MWSector.h"

void MWSightRangeCache::Refresh(uint32_t tick)
{
    if (tick != m_tick) {
        // m_empty spares refilling the 256 slots on ticks when nothing was stored.
        if (!m_empty) Clear();
        m_tick = tick;
    }
}

void MWSightRangeCache::Clear()
{
    m_levelRanges.fill(0.0f);
    m_floorRanges.clear();
    m_empty = true;
}

uint32_t MWSightRangeCache::Key(const MWSector* floor, uint8_t npcIndex)
{
    // Floor 3 and NPC 5 give 3 * 256 + 5 = 773; the low byte is the NPC's.
    return static_cast<uint32_t>(floor->id) << 8 | npcIndex;
}

float MWSightRangeCache::Find(const MWSector* floor, uint8_t npcIndex, uint32_t tick)
{
    Refresh(tick);
    if (floor == nullptr) return m_levelRanges[npcIndex];
    const auto found = m_floorRanges.find(Key(floor, npcIndex));
    return found != m_floorRanges.end() ? found->second : 0.0f;
}

void MWSightRangeCache::Store(const MWSector* floor, uint8_t npcIndex, float range, uint32_t tick)
{
    Refresh(tick);
    m_empty = false;
    if (floor == nullptr)
        m_levelRanges[npcIndex] = range;
    else
        m_floorRanges[Key(floor, npcIndex)] = range;
}
