// One node's state in a search: kept by the path finder in an array per area, indexed by the
// node's number in its area, apart from the graph itself. A state whose serial is not its area's
// current search serial reads as reset (a search starts by moving the serial on, not by clearing).
#pragma once

#include <cstdint>

struct MWPathLink;

struct MWPathNodeState {
    static constexpr float kNoCost = 1e10f;
    static constexpr float kNoTotal = 2e10f;

    // The search this state belongs to.
    uint32_t serial = 0;
    float g = kNoCost;
    float h = kNoCost;
    float f = kNoTotal;
    // Link by which the node was reached; null when reached from the start directly.
    MWPathLink* parent = nullptr;
    // 1 once reached in the search.
    uint8_t visited = 0;
    // Corners from which the goal was seen (the node ending the search).
    uint8_t goalCorners = 0;
    // Corners that see the start (a node seeded from the start).
    uint8_t startCorners = 0;
    // The goal test's answer once made (a node may be taken off the open list more than once;
    // its sweeps to the goal do not change within a search).
    uint8_t goalTested = 0;
    uint8_t goalSeen = 0;
};
