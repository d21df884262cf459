// A place that searching NPCs look at from some directions, weighted by when it was last
// searched; fleeing animals run to them too. Kept in a global vector of the behaviour code.
#pragma once

#include <cstdint>
#include <vector>

#include "Elements/MWLocation.h"

class VCFile;
class MWFastFindGrid;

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
    // Its place in the global vector when the behaviour code appended it.
    uint16_t index = 0;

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
    // Set when the behaviour code appends a point to the global vector.
    static inline uint8_t gVectorChanged = 0;

    // ---------------------------------------------------------------------------------------
    // Level record and full save record.
public:
    // A seek entry of the tactical hunk: x, y, area, layer, direction (stored XOR 8): 10 bytes.
    // MWFastFindGrid::kHunkFailed when the area or layer names nothing.
    static uint32_t LoadEntry(VCFile& file, const MWFastFindGrid& grid, MWLocation& location,
                              uint16_t& direction);
    // The whole point: place, time stamp, directions, weight, flag, then the state record and
    // a second marker. The area goes through the running grid's sector references. A direction
    // count that the bytes left cannot hold fails before anything is allocated.
    bool Serialize(VCFile& file);
};
