// A place that searching NPCs look at from some directions, weighted by when it was last
// searched; fleeing animals run to them too. Kept in a global vector of the behaviour code.
#pragma once

#include <cstdint>
#include <vector>

#include "Elements/MWLocation.h"

class VCFile;

class MWSeekPoint {
public:
    // Ticks over which the weight climbs from 0 to 100, and the furthest a stamp is postponed.
    static constexpr int32_t kWeightSpan = 10000;
    // Ticks per postponement step.
    static constexpr uint32_t kPostponeStep = 100;
    // Distance (larger of |dx| and |dy|) within which a new entry merges into a point.
    static constexpr float kMergeDistance = 10.0f;

    MWLocation location;
    uint32_t timeStamp = 0;
    // 16-way directions, each once, in insertion order.
    std::vector<uint16_t> directions;
    uint8_t weight = 0;
    uint8_t flag = 0;

    // Directions from one of four patterns, picked by the random generator.
    explicit MWSeekPoint(const MWLocation& where);
    MWSeekPoint(const MWLocation& where, uint16_t direction);
    virtual ~MWSeekPoint() = default;

    // 100 once the stamp is reached, falling to 0 at kWeightSpan ticks before it.
    uint8_t UpdateWeight();
    // Puts the stamp off by n steps from now or from itself, whichever is later.
    void Postpone(uint32_t n);
    bool MergeIfNear(const MWLocation& where, uint16_t direction);
    void AddDirection(uint16_t direction);
    // Time stamp, weight, flag, marker.
    bool SerializeState(VCFile& file);

    static std::vector<MWSeekPoint*>& GlobalVector();
};
