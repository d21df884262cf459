/*
 * Holds a path graph as nested lists joined by indices, and writes it as footprints, nodes, links
 * and corner tables. Nodes refer to links by index, and links to tables. The adding methods append
 * at the end, which keeps earlier indices valid. Nodes must be in place before AddLink, which
 * records the new link with its origin.
 */
#include "LevelWriter/PathGraphWriter.h"

namespace {

// Counts and indices are 16 bits wide, so a list must stay within 65535 entries.
uint16_t Count(size_t size) { return static_cast<uint16_t>(size); }

void WriteRef(LevelBytes& out, const PathGraphNodeRef& ref)
{
    out.U16(ref.layer).U16(ref.area).U16(ref.group).U16(ref.index);
}

} // namespace

uint16_t PathGraph::AddLink(const PathGraphNodeRef& origin, const PathGraphNodeRef& target,
                            float cost, const std::vector<uint16_t>& tableIndices)
{
    const uint16_t index = Count(links.size());
    // The target comes before the origin here, the reverse of the parameters.
    links.push_back({target, origin, cost, tableIndices});
    // A link runs one way: travel back needs a second AddLink with the ends swapped. Node checks
    // no range, so the origin must exist.
    Node(origin).links.push_back(index);
    return index;
}

uint16_t PathGraph::AddTable(const PathGraphCornerTable& table)
{
    // Equal tables are not merged; a caller that wants to share one must look it up first.
    tables.push_back(table);
    return Count(tables.size() - 1);
}

void PathGraph::Write(LevelBytes& out) const
{
    out.U16(Count(footprints.size()));
    for (const auto& [w, h] : footprints) out.F32(w).F32(h);
    out.U16(Count(layers.size()));
    // Nodes carry no number of their own: their place in these nested lists is what a link's
    // layer, area, group and index name.
    for (const Layer& layer : layers) {
        out.U16(Count(layer.size()));
        for (const Area& area : layer) {
            out.U16(Count(area.size()));
            for (const Group& group : area) {
                out.U16(Count(group.size()));
                for (const PathGraphNode& node : group) {
                    out.U16(Count(node.freeCorners.size()));
                    for (uint8_t mask : node.freeCorners) out.U8(mask);
                    out.I16(node.x).I16(node.y);
                    out.I16(node.firstX).I16(node.firstY);
                    out.I16(node.secondX).I16(node.secondY);
                    out.U16(Count(node.links.size()));
                    for (uint16_t link : node.links) out.U16(link);
                }
            }
        }
    }
    out.U16(Count(links.size()));
    for (const PathGraphLink& link : links) {
        WriteRef(out, link.target);
        WriteRef(out, link.origin);
        out.F32(link.cost);
        out.U16(Count(link.tables.size()));
        for (uint16_t table : link.tables) out.U16(table);
    }
    out.U16(Count(tables.size()));
    for (const PathGraphCornerTable& table : tables) {
        out.U8(table.usable);
        if (table.usable == 0xFF) continue;
        out.U8(table.arrival);
        out.U16(Count(table.origins.size()));
        for (uint8_t corner : table.origins) out.U8(corner);
        out.U16(Count(table.targets.size()));
        for (uint8_t corner : table.targets) out.U8(corner);
    }
}

LevelBytes PathGraph::Bytes() const
{
    LevelBytes out;
    Write(out);
    return out;
}
