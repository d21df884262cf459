/*
 * Flattens the nodes' link lists into one array, leaving out links with no corner table for the
 * footprint.
 */
#include "AI/MWPathClassView.h"

#include "AI/MWPathLink.h"
#include "AI/MWPathNode.h"

void MWPathClassView::Make(const std::vector<MWPathNode*>& nodeTable, uint16_t footprint)
{
    size_t linkCount = 0;
    for (const MWPathNode* node : nodeTable) linkCount += node->links.size();
    m_freeCorners.reserve(nodeTable.size());
    m_linkStart.reserve(nodeTable.size() + 1);
    m_links.reserve(linkCount);
    for (const MWPathNode* node : nodeTable) {
        m_freeCorners.push_back(node->freeCorners[footprint]);
        // Open link counts of 2, 0 and 1 give starts 0, 2, 2, then 3 after the loop.
        m_linkStart.push_back(static_cast<uint32_t>(m_links.size()));
        for (MWPathLink* link : node->links)
            if (link->corners[footprint] != nullptr)
                m_links.push_back({link->target->index, link->cost, link});
    }
    // LinksEnd of the last node reads this entry, which also makes IsMade true for an empty node
    // table.
    m_linkStart.push_back(static_cast<uint32_t>(m_links.size()));
}
