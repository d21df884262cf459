// One footprint class's view of an area of the path graph, made by the first search of the class
// in the area: each node's free corners by index, and its links open to the class in list order,
// read by the search in place of the links' own tables. The graph does not change once loaded.
#pragma once

#include <cstdint>
#include <vector>

struct MWPathLink;
struct MWPathNode;

class MWPathClassView {
public:
    struct ClassLink {
        uint32_t target;
        float cost;
        MWPathLink* link;
    };

    // Made from the area's nodes, in index order, for the footprint class.
    void Make(const std::vector<MWPathNode*>& nodeTable, uint16_t footprint);
    bool IsMade() const { return !m_linkStart.empty(); }
    uint8_t FreeCorners(uint32_t index) const { return m_freeCorners[index]; }
    // The links of node index open to the class: from LinksBegin to LinksEnd.
    uint32_t LinksBegin(uint32_t index) const { return m_linkStart[index]; }
    uint32_t LinksEnd(uint32_t index) const { return m_linkStart[index + 1]; }
    const ClassLink& Link(uint32_t k) const { return m_links[k]; }

private:
    std::vector<uint8_t> m_freeCorners;
    // Those of node i from m_linkStart[i] to m_linkStart[i + 1].
    std::vector<uint32_t> m_linkStart;
    std::vector<ClassLink> m_links;
};
