// A directed link of the path graph between two nodes of one area, with its cost and, per
// footprint class, the corner table that opens it (none: closed to the class). Held in the path
// finder's one link array; its corner tables by class lie in the finder's shared array.
#pragma once

struct MWPathNode;
struct MWPathCornerTable;

struct MWPathLink {
    MWPathNode* target = nullptr;
    MWPathNode* origin = nullptr;
    float cost = 0.0f;
    // Indexed by footprint class (one for each class of the graph); null where the class may not
    // take the link.
    MWPathCornerTable** corners = nullptr;
};
