// A corner of an obstacle outline round which a route may turn: one node of the path graph. The
// nodes of one group lie together in the path finder's node store, their links and free-corner
// masks in the finder's shared stores; a search keeps its per-node state apart
// (MWPathNodeState), so the graph is only read once loaded.
#pragma once

#include <cstdint>
#include <span>

#include "VCLIBNG/Geometry/VCGeoVector2D.h"

struct MWPathLink;

struct MWPathNode {
    VCGeoPoint2D position;
    // Position among the nodes of its area, for the search's per-node tables.
    uint32_t index = 0;
    // Links leaving this node; each has this node as origin.
    std::span<MWPathLink*> links;
    VCGeoVector2D firstEdge;
    VCGeoVector2D secondEdge;
    // Per footprint class, the mask of the free corners.
    std::span<uint8_t> freeCorners;
};
