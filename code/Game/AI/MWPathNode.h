// A corner of an obstacle outline round which a route may turn: one node of the path graph,
// with the search's per-node state. The nodes of one group live in one array owned by the path
// finder, their links and free-corner masks in the finder's shared arrays; only the search
// writes the per-search fields.
#pragma once

#include <cstdint>
#include <span>

#include "VCLIBNG/Geometry/VCGeoVector2D.h"

struct MWPathLink;

struct MWPathNode {
    VCGeoPoint2D position;
    // Search state: 1 once reached in the current search.
    uint8_t visited = 0;
    float g = 0.0f;
    float h = 0.0f;
    float f = 0.0f;
    // Link by which the node was reached; null when reached from the start directly.
    MWPathLink* parent = nullptr;
    // Corners from which the goal was seen (the node ending the search).
    uint8_t goalCorners = 0;
    // Corners that see the start (a node seeded from the start).
    uint8_t startCorners = 0;
    // The goal test's answer for this search once made (a node may be taken off the open list
    // more than once; its sweeps to the goal do not change within a search).
    uint8_t goalTested = 0;
    uint8_t goalSeen = 0;
    // Position among the nodes of its area, for the search's per-node tables.
    uint32_t index = 0;
    // Links leaving this node; each has this node as origin.
    std::span<MWPathLink*> links;
    VCGeoVector2D firstEdge;
    VCGeoVector2D secondEdge;
    // Per footprint class, the mask of the free corners.
    std::span<uint8_t> freeCorners;
};
