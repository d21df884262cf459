#include "AI/MWPathGraphReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Common/MWRecordReader.h"
#include "VCLIBNG/File/VCFile.h"
#include "World/MWSectorMotionArea.h"

namespace {

// Smallest records of the graph half, to bound every count by the bytes left before the
// arrays are made.
constexpr uint32_t kFootprintBytes = 8;
constexpr uint32_t kNodeBytes = 16;
constexpr uint32_t kLinkBytes = 22;
// The most bytes the graph half may take.
constexpr uint32_t kMaxGraphBytes = 64u * 1024u * 1024u;

} // namespace

class MWPathGraphReader::Bytes {
public:
    // Reads at most `limit` bytes from the file's position through a window of a fixed size:
    // a graph of any size costs no more memory than that, and no call per value.
    Bytes(VCFile& file, uint32_t limit) : m_file(file), m_limit(limit), m_window(kWindowBytes) {}
    template <typename T>
    bool Read(T& value)
    {
        if (m_end - m_next < sizeof(T) && !Refill(sizeof(T))) return false;
        std::memcpy(&value, m_window.data() + m_next, sizeof(T));
        m_next += sizeof(T);
        return true;
    }
    // `count` values of T appended to `out`.
    template <typename T>
    bool ReadArray(std::vector<T>& out, size_t count)
    {
        if (Left() / sizeof(T) < count) return false;
        // Most lists hold a value or two: taken one by one, without a call each.
        if (count <= 4) {
            for (size_t i = 0; i < count; ++i) {
                T value{};
                if (!Read(value)) return false;
                out.push_back(value);
            }
            return true;
        }
        size_t at = out.size();
        out.resize(at + count);
        size_t bytes = count * sizeof(T);
        auto* to = reinterpret_cast<uint8_t*>(out.data() + at);
        while (bytes > 0) {
            if (m_next == m_end && !Refill(1)) return false;
            const size_t part = std::min(bytes, m_end - m_next);
            std::memcpy(to, m_window.data() + m_next, part);
            to += part;
            m_next += part;
            bytes -= part;
        }
        return true;
    }
    // Passes `count` values of T.
    template <typename T>
    bool Skip(size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            T value{};
            if (!Read(value)) return false;
        }
        return true;
    }
    // A count is believed only when the bytes left can hold that many of its smallest records.
    template <typename T>
    bool ReadCount(T& count, uint32_t size)
    {
        return Read(count) && static_cast<uint64_t>(count) * size <= Left();
    }
    uint32_t Left() const { return m_limit - Consumed(); }
    uint32_t Consumed() const { return static_cast<uint32_t>(m_fetched - (m_end - m_next)); }

private:
    static constexpr size_t kWindowBytes = 256 * 1024;
    // Keeps the unread bytes, then fills the window from the file; false when fewer than
    // `needed` bytes can be had.
    bool Refill(size_t needed)
    {
        const size_t kept = m_end - m_next;
        std::memmove(m_window.data(), m_window.data() + m_next, kept);
        m_next = 0;
        m_end = kept;
        const size_t wanted = std::min<size_t>(m_window.size() - kept, m_limit - m_fetched);
        if (wanted > 0) {
            if (m_file.Serialize(m_window.data() + kept, static_cast<uint32_t>(wanted)) !=
                VCFileNoError)
                return false;
            m_end += wanted;
            m_fetched += wanted;
        }
        return m_end >= needed;
    }

    VCFile& m_file;
    const uint32_t m_limit;
    std::vector<uint8_t> m_window;
    size_t m_next = 0;
    size_t m_end = 0;
    // Bytes taken from the file so far.
    size_t m_fetched = 0;
};

bool MWPathGraphReader::Read(VCFile& file, uint32_t& consumed, const char*& fault)
{
    const uint32_t start = file.Tell();
    Bytes bytes(file, std::min(MWRecordReader::BytesLeft(file), kMaxGraphBytes));
    bool ok =
        ReadFootprints(bytes) && ReadLayers(bytes) && ReadLinks(bytes) && ReadCornerTables(bytes);
    if (ok) {
        consumed = bytes.Consumed();
        // The file stays where the graph ends.
        ok = file.Seek(static_cast<int32_t>(start + consumed), 0) == VCFileNoError || Cut();
    }
    ok = ok && LinkCornerTables() && LinkNodes();
    if (!ok) {
        fault = m_fault;
        return false;
    }
    FileAreaKeys();
    return true;
}

bool MWPathGraphReader::ReadFootprints(Bytes& bytes)
{
    uint16_t footprintCount = 0;
    if (!bytes.ReadCount(footprintCount, kFootprintBytes)) return Cut();
    m_finder.footprints.resize(footprintCount);
    for (VCGeoVector2D& half : m_finder.footprints) {
        if (!bytes.Read(half.x) || !bytes.Read(half.y)) return Cut();
        if (!std::isfinite(half.x) || !std::isfinite(half.y) || half.x < 0 || half.y < 0)
            return Fail("footprint size");
    }
    m_classes = footprintCount;
    return true;
}

bool MWPathGraphReader::ReadLayers(Bytes& bytes)
{
    uint16_t layerCount = 0;
    if (!bytes.ReadCount(layerCount, 2)) return Cut();
    m_finder.layers.resize(layerCount);
    for (MWPathFinder::Layer& layer : m_finder.layers) {
        uint16_t areaCount = 0;
        if (!bytes.ReadCount(areaCount, 2)) return Cut();
        layer.areas.resize(areaCount);
        for (MWPathFinder::Area& area : layer.areas) {
            uint16_t groupCount = 0;
            if (!bytes.ReadCount(groupCount, 2)) return Cut();
            area.groups.resize(groupCount);
            for (MWPathFinder::NodeGroup& group : area.groups) {
                uint16_t nodeCount = 0;
                if (!bytes.ReadCount(nodeCount, kNodeBytes)) return Cut();
                // Each node made once, in place.
                group.nodes.reserve(nodeCount);
                area.nodeCount += nodeCount;
                for (uint16_t i = 0; i < nodeCount; ++i)
                    if (!ReadNode(bytes, group.nodes.emplace_back())) return false;
            }
        }
    }
    return true;
}

bool MWPathGraphReader::ReadNode(Bytes& bytes, MWPathNode& node)
{
    uint16_t classCount = 0;
    if (!bytes.ReadCount(classCount, 1)) return Cut();
    if (classCount < m_classes) return Fail("node with fewer free-corner masks than footprints");
    if (!bytes.ReadArray(m_finder.freeCornerStore, m_classes) ||
        !bytes.Skip<uint8_t>(classCount - m_classes))
        return Cut();
    int16_t raw[6] = {};
    if (!bytes.Read(raw)) return Cut();
    node.position = VCGeoPoint2D(raw[0], raw[1]);
    node.firstEdge = VCGeoVector2D(raw[2], raw[3]);
    node.secondEdge = VCGeoVector2D(raw[4], raw[5]);
    uint16_t linkCount = 0;
    if (!bytes.ReadCount(linkCount, 2)) return Cut();
    if (!bytes.ReadArray(m_nodeLinkIndices, linkCount)) return Cut();
    m_nodeLinkCounts.push_back(linkCount);
    return true;
}

MWPathNode* MWPathGraphReader::Resolve(const uint16_t* ref, uint16_t& layer, uint16_t& area)
{
    if (m_lastGroup == nullptr || ref[0] != m_lastRef[0] || ref[1] != m_lastRef[1] ||
        ref[2] != m_lastRef[2]) {
        if (ref[0] >= m_finder.layers.size()) return nullptr;
        MWPathFinder::Layer& l = m_finder.layers[ref[0]];
        if (ref[1] >= l.areas.size()) return nullptr;
        MWPathFinder::Area& a = l.areas[ref[1]];
        if (ref[2] >= a.groups.size()) return nullptr;
        m_lastGroup = &a.groups[ref[2]];
        std::copy(ref, ref + 3, m_lastRef);
    }
    if (ref[3] >= m_lastGroup->nodes.size()) return nullptr;
    layer = ref[0];
    area = ref[1];
    return &m_lastGroup->nodes[ref[3]];
}

bool MWPathGraphReader::ReadLinks(Bytes& bytes)
{
    uint16_t linkCount = 0;
    if (!bytes.ReadCount(linkCount, kLinkBytes)) return Cut();
    // Each link made once, in place, its corner tables in their final place.
    m_finder.links.reserve(linkCount);
    m_finder.linkCornerStore.resize(static_cast<size_t>(linkCount) * m_classes);
    m_linkTableIndices.resize(m_finder.linkCornerStore.size());
    for (size_t i = 0; i < linkCount; ++i)
        if (!ReadLink(bytes, m_finder.links.emplace_back(),
                      m_finder.linkCornerStore.data() + i * m_classes,
                      m_linkTableIndices.data() + i * m_classes))
            return false;
    return true;
}

bool MWPathGraphReader::ReadLink(Bytes& bytes, MWPathLink& link, MWPathCornerTable** corners,
                                 uint16_t* tableIndices)
{
    // Target, then origin, each as (layer, area, group, node).
    uint16_t refs[8] = {};
    if (!bytes.Read(refs)) return Cut();
    uint16_t targetLayer = 0, targetArea = 0, originLayer = 0, originArea = 0;
    link.target = Resolve(refs, targetLayer, targetArea);
    link.origin = Resolve(refs + 4, originLayer, originArea);
    if (link.target == nullptr || link.origin == nullptr)
        return Fail("link naming a node that does not exist");
    if (targetLayer != originLayer || targetArea != originArea)
        return Fail("link joining two areas");
    if (!bytes.Read(link.cost)) return Cut();
    // A negative cost could make a cycle along which the search never ends.
    if (!std::isfinite(link.cost) || link.cost < 0) return Fail("link cost negative or not finite");
    uint16_t classCount = 0;
    if (!bytes.ReadCount(classCount, 2)) return Cut();
    if (classCount < m_classes) return Fail("link with fewer corner tables than footprints");
    for (size_t k = 0; k < m_classes; ++k)
        if (!bytes.Read(tableIndices[k])) return Cut();
    for (size_t k = m_classes; k < classCount; ++k) {
        uint16_t spare = 0;
        if (!bytes.Read(spare)) return Cut();
        m_largestSpareTable = std::max(m_largestSpareTable, spare);
        m_hasSpareTables = true;
    }
    link.corners = {corners, m_classes};
    return true;
}

bool MWPathGraphReader::ReadCornerTables(Bytes& bytes)
{
    uint16_t tableCount = 0;
    if (!bytes.ReadCount(tableCount, 1)) return Cut();
    m_finder.cornerTables.resize(tableCount);
    for (MWPathCornerTable& table : m_finder.cornerTables) {
        if (!bytes.Read(table.usable)) return Cut();
        if (table.usable == MWPathCornerTable::kClosed) continue;
        uint16_t originCount = 0, targetCount = 0;
        if (!bytes.Read(table.arrivalCorners) || !bytes.ReadCount(originCount, 1)) return Cut();
        table.originCorners.resize(originCount);
        for (uint8_t& corner : table.originCorners)
            if (!bytes.Read(corner)) return Cut();
        if (!bytes.ReadCount(targetCount, 1)) return Cut();
        table.targetCorners.resize(targetCount);
        for (uint8_t& corner : table.targetCorners)
            if (!bytes.Read(corner)) return Cut();
        if (originCount != targetCount) return Fail("corner table with lists of different lengths");
    }
    return true;
}

bool MWPathGraphReader::LinkCornerTables()
{
    const size_t tableCount = m_finder.cornerTables.size();
    // Tables listed past a link's classes are never used, but must exist all the same.
    if (m_hasSpareTables && m_largestSpareTable >= tableCount)
        return Fail("corner-table index past the tables");
    std::vector<MWPathCornerTable*>& store = m_finder.linkCornerStore;
    for (size_t k = 0; k < store.size(); ++k) {
        const uint16_t index = m_linkTableIndices[k];
        if (index >= tableCount) return Fail("corner-table index past the tables");
        MWPathCornerTable& named = m_finder.cornerTables[index];
        store[k] = named.usable == MWPathCornerTable::kClosed ? nullptr : &named;
    }
    return true;
}

bool MWPathGraphReader::LinkNodes()
{
    std::vector<MWPathLink*>& store = m_finder.nodeLinkStore;
    store.resize(m_nodeLinkIndices.size());
    MWPathLink* const links = m_finder.links.data();
    const size_t linkCount = m_finder.links.size();
    for (size_t k = 0; k < store.size(); ++k) {
        const uint16_t index = m_nodeLinkIndices[k];
        if (index >= linkCount) return Fail("link index past the links");
        store[k] = links + index;
    }
    // One pass over the nodes: their views into the arrays, their links' origins checked, and
    // their numbers in the area.
    size_t node = 0, nextLink = 0;
    uint8_t* masks = m_finder.freeCornerStore.data();
    for (MWPathFinder::Layer& layer : m_finder.layers)
        for (MWPathFinder::Area& area : layer.areas) {
            uint32_t index = 0;
            for (MWPathFinder::NodeGroup& group : area.groups)
                for (MWPathNode& n : group.nodes) {
                    n.freeCorners = {masks, m_classes};
                    masks += m_classes;
                    n.links = {store.data() + nextLink, m_nodeLinkCounts[node]};
                    nextLink += m_nodeLinkCounts[node];
                    ++node;
                    for (const MWPathLink* link : n.links)
                        if (link->origin != &n)
                            return Fail("node listing a link it is not the origin of");
                    n.index = index++;
                }
            // The node table and the class views are made by the first search of the area.
            area.classes.assign(m_finder.footprints.size(), {});
        }
    return true;
}

void MWPathGraphReader::FileAreaKeys()
{
    // Area keys: the number of node groups in all areas before, over all layers.
    uint32_t groupsBefore = 0;
    for (const MWPathFinder::Layer& layer : m_finder.layers)
        for (size_t a = 0; a < layer.areas.size(); ++a) {
            m_finder.areaTable.push_back(
                {static_cast<uint16_t>(groupsBefore), static_cast<uint16_t>(a)});
            groupsBefore += static_cast<uint32_t>(layer.areas[a].groups.size());
        }
    for (auto& records : m_finder.motionAreas)
        for (auto& record : records)
            if (record && record->area != nullptr)
                record->area->pathArea = m_finder.ConvertSector(record->area->id);
}
