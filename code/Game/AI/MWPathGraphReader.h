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
    bool ReadLink(Bytes& bytes, MWPathLink& link, MWPathCornerTable** corners,
                  uint16_t* tableIndices);
    bool ReadCornerTables(Bytes& bytes);
    bool LinkCornerTables();
    // The nodes' links, and each node's views and number in its area.
    bool LinkNodes();
    void FileAreaKeys();
    // The node named by (layer, area, group, node); null when any index is past its list.
    MWPathNode* Resolve(const uint16_t* ref, uint16_t& layer, uint16_t& area);
    bool Fail(const char* what)
    {
        m_fault = what;
        return false;
    }
    bool Cut() { return Fail("cut short"); }

    MWPathFinder& m_finder;
    const char* m_fault = nullptr;
    // The footprint classes: each node keeps that many free-corner masks and each link that many
    // corner tables (the file may list more; they name no class).
    size_t m_classes = 0;
    // Link indices of the nodes, in node order, until the links are read, and how many each
    // node lists.
    std::vector<uint16_t> m_nodeLinkIndices;
    std::vector<uint16_t> m_nodeLinkCounts;
    // Corner-table indices of the links, m_classes a link in link order, until the tables are
    // read; and the largest index a link lists past its classes (checked all the same).
    std::vector<uint16_t> m_linkTableIndices;
    uint16_t m_largestSpareTable = 0;
    bool m_hasSpareTables = false;
    // The group the latest reference resolved to (links mostly name nodes of one group).
    uint16_t m_lastRef[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    MWPathFinder::NodeGroup* m_lastGroup = nullptr;
};
