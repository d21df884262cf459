// Reads the graph half of the "MOVE" hunk into a path finder's tables and links it: nodes,
// links and corner tables come as indices that are checked and turned into pointers once all
// are read.
#pragma once

#include <cstdint>
#include <vector>

#include "AI/MWPathFinder.h"

class VCFile;

class MWPathGraphReader {
public:
    explicit MWPathGraphReader(MWPathFinder& finder) : m_finder(finder) {}

    // Reads from the file's position and leaves the file where the graph ends; false, with
    // what was wrong in `fault`, for a graph cut short, naming what it does not hold, or
    // breaking the invariants the search relies on. consumed: the graph's bytes.
    bool Read(VCFile& file, uint32_t& consumed, const char*& fault);

private:
    class Bytes;
    bool ReadFootprints(Bytes& bytes);
    bool ReadLayers(Bytes& bytes);
    bool ReadNode(Bytes& bytes, MWPathNode& node);
    bool ReadLinks(Bytes& bytes);
    bool ReadLink(Bytes& bytes, MWPathLink& link);
    bool ReadCornerTables(Bytes& bytes);
    bool LinkCornerTables();
    // The nodes' links, and each node's views and number in its area.
    bool LinkNodes();
    void FileAreaKeys();
    // The node named by (layer, area, group, node); null when any index is past its list.
    MWPathNode* Resolve(const uint16_t (&ref)[4], uint16_t& layer, uint16_t& area) const;
    bool Fail(const char* what)
    {
        m_fault = what;
        return false;
    }
    bool Cut() { return Fail("cut short"); }

    MWPathFinder& m_finder;
    const char* m_fault = nullptr;
    // Link indices of the nodes, in node order, until the links are read, and how many each
    // node lists.
    std::vector<uint16_t> m_nodeLinkIndices;
    std::vector<uint16_t> m_nodeLinkCounts;
    // How many free-corner masks each node has, in node order (the masks are stored at once).
    std::vector<uint16_t> m_nodeMaskCounts;
    // Corner-table indices of the links, in link order, until the tables are read, and how many
    // each link lists.
    std::vector<uint16_t> m_linkTableIndices;
    std::vector<uint16_t> m_linkTableCounts;
};
