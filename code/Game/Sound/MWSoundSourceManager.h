// Placeholder for the manager of the sound sources placed in the level, as NPC hearing asks it:
// how many sources there are and how loud one is at a world point. It holds no sources yet.
// Replaced by: the sound system's source manager, which keeps the level's placed sources, plays
//   them while audible and answers each one's audible level at a point from its range.
// Stands since 2026-12-15, when the NPCs' hearing and broadcasts landed.
#pragma once

#include <cstdint>

#include "Sound/MWSound.h"
#include "VCLIBNG/Geometry/MWVector3D.h"

class MWSoundSourceManager {
public:
    static uint16_t GetSourceCount() { return 0; }
    // The audible level of source index at the point; 0 for an index without a source.
    static uint16_t GetAudibleLevel(uint16_t index, const MWVector3D& point)
    {
        (void)index;
        (void)point;
        return 0;
    }

    // ---------------------------------------------------------------------------------------
    // The place of a registered source in the sound system's list, for saves; 0xFFFF for none.
    static uint16_t IndexOf(const MWSound* sound, const MWSoundSource* source)
    {
        if (sound == nullptr || source == nullptr) return 0xFFFF;
        for (size_t i = 0; i < sound->sources.size() && i < 0xFFFF; ++i)
            if (sound->sources[i] == source) return static_cast<uint16_t>(i);
        return 0xFFFF;
    }
};
