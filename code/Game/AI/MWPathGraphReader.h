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
    bool ReadNode(Bytes& bytes, MWPathNode* place, uint32_t index);
    bool ReadLinks(Bytes& bytes);
    bool ReadLink(Bytes& bytes, MWPathCornerTable** corners);
    bool ReadCornerTables(Bytes& bytes);
    bool LinkCornerTables();
    // The links the nodes name are all there; the areas get their class views' places.
    bool LinkNodes();
    void FileAreaKeys();
    // The node named by (layer, area, group, node); null when any index is past its list.
    MWPathNode* Resolve(const uint16_t* ref)
    {
        if (GroupKey(ref) != m_lastGroupKey && !FindGroup(ref)) return nullptr;
        return ref[3] < m_lastGroup->nodes.size() ? &m_lastGroup->nodes[ref[3]] : nullptr;
    }
    // (layer, area, group) as one number.
    static uint64_t GroupKey(const uint16_t* ref)
    {
        return uint64_t{ref[0]} << 32 | uint64_t{ref[1]} << 16 | ref[2];
    }
    // Makes the group the reference names the latest; false when there is none.
    bool FindGroup(const uint16_t* ref);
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
    // The node that lists each link, by link index, as far as the nodes name links: a link has
    // one origin, so a link two nodes list, or whose origin is another node, is refused.
    std::vector<MWPathNode*> m_linkLister;
    // The largest link index a node lists (checked against the links once they are counted).
    uint32_t m_largestLinkNamed = 0;
    bool m_linksNamed = false;
    // Corner-table indices of the links, m_classes a link in link order, until the tables are
    // read; and the largest index any link lists (-1: none), past its classes too (checked all
    // the same).
    std::vector<uint16_t> m_linkTableIndices;
    int32_t m_largestTableNamed = -1;
    // The group the latest reference resolved to (links mostly name nodes of one group); the
    // key of none to begin with.
    uint64_t m_lastGroupKey = ~uint64_t{0};
    MWPathFinder::NodeGroup* m_lastGroup = nullptr;
};
