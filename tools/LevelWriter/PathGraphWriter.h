// Builds the graph half of a level's "MOVE" hunk (written after the motion half): footprint
// table, node groups per layer and area, links and corner tables, field by field. Tests change
// the fields freely to make hostile graphs.
#pragma once

#include <cstdint>
#include <vector>

#include "LevelWriter/LevelBytes.h"

struct PathGraphNode {
    // Per footprint class, the free-corner mask.
    std::vector<uint8_t> freeCorners;
    int16_t x = 0, y = 0;
    int16_t firstX = 0, firstY = 0;
    int16_t secondX = 0, secondY = 0;
    // Indices into the link table.
    std::vector<uint16_t> links;
};

// A node named by layer, area, group and index in the group.
struct PathGraphNodeRef {
    uint16_t layer = 0, area = 0, group = 0, index = 0;
};

struct PathGraphLink {
    PathGraphNodeRef target;
    PathGraphNodeRef origin;
    float cost = 0.0f;
    // Per footprint class, an index into the corner tables.
    std::vector<uint16_t> tables;
};

struct PathGraphCornerTable {
    // 0xFF: the table stands for a closed link, and nothing more is written.
    uint8_t usable = 1;
    uint8_t arrival = 0;
    std::vector<uint8_t> origins;
    std::vector<uint8_t> targets;
};

struct PathGraph {
    using Group = std::vector<PathGraphNode>;
    using Area = std::vector<Group>;
    using Layer = std::vector<Area>;

    // Half width and half height per footprint class.
    std::vector<std::pair<float, float>> footprints;
    std::vector<Layer> layers;
    std::vector<PathGraphLink> links;
    std::vector<PathGraphCornerTable> tables;

    PathGraphNode& Node(const PathGraphNodeRef& ref)
    {
        return layers[ref.layer][ref.area][ref.group][ref.index];
    }
    // Appends a link and lists it with its origin node; answers its index.
    uint16_t AddLink(const PathGraphNodeRef& origin, const PathGraphNodeRef& target, float cost,
                     const std::vector<uint16_t>& tables);
    // Appends a corner table; answers its index.
    uint16_t AddTable(const PathGraphCornerTable& table);

    void Write(LevelBytes& out) const;
    LevelBytes Bytes() const;
};
