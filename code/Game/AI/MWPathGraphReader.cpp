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
// The graph half is parsed from one read of the bytes left in the payload: reading field by
// field through the file costs a call per value.
constexpr uint32_t kMaxGraphBytes = 64u * 1024u * 1024u;

} // namespace

class MWPathGraphReader::Bytes {
public:
    explicit Bytes(const std::vector<uint8_t>& bytes) : m_data(bytes) {}
    template <typename T>
    bool Read(T& value)
    {
        if (m_data.size() - m_used < sizeof(T)) return false;
        std::memcpy(&value, m_data.data() + m_used, sizeof(T));
        m_used += sizeof(T);
        return true;
    }
    // A count is believed only when the bytes left can hold that many of its smallest records.
    template <typename T>
    bool ReadCount(T& count, uint32_t size)
    {
        return Read(count) && static_cast<uint64_t>(count) * size <= Left();
    }
    uint32_t Left() const { return static_cast<uint32_t>(m_data.size() - m_used); }
    uint32_t Consumed() const { return static_cast<uint32_t>(m_used); }

private:
    const std::vector<uint8_t>& m_data;
    size_t m_used = 0;
};

bool MWPathGraphReader::Read(VCFile& file, uint32_t& consumed, const char*& fault)
{
    const uint32_t start = file.Tell();
    std::vector<uint8_t> data(std::min(MWRecordReader::BytesLeft(file), kMaxGraphBytes));
    bool ok = data.empty() ||
              file.Serialize(data.data(), static_cast<uint32_t>(data.size())) == VCFileNoError;
    if (!ok) Cut();
    Bytes bytes(data);
    ok = ok && ReadFootprints(bytes) && ReadLayers(bytes) && ReadLinks(bytes) &&
         ReadCornerTables(bytes);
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
    NumberNodes();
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
                group.nodes.resize(nodeCount);
                area.nodeCount += nodeCount;
                for (MWPathNode& node : group.nodes)
                    if (!ReadNode(bytes, node)) return false;
            }
        }
    }
    return true;
}

bool MWPathGraphReader::ReadNode(Bytes& bytes, MWPathNode& node)
{
    uint16_t classCount = 0;
    if (!bytes.ReadCount(classCount, 1)) return Cut();
    if (classCount < m_finder.footprints.size())
        return Fail("node with fewer free-corner masks than footprints");
    node.freeCorners.resize(classCount);
    for (uint8_t& mask : node.freeCorners)
        if (!bytes.Read(mask)) return Cut();
    int16_t raw[6] = {};
    for (int16_t& value : raw)
        if (!bytes.Read(value)) return Cut();
    node.position = VCGeoPoint2D(raw[0], raw[1]);
    node.firstEdge = VCGeoVector2D(raw[2], raw[3]);
    node.secondEdge = VCGeoVector2D(raw[4], raw[5]);
    uint16_t linkCount = 0;
    if (!bytes.ReadCount(linkCount, 2)) return Cut();
    node.links.resize(linkCount, nullptr);
    for (uint16_t i = 0; i < linkCount; ++i) {
        uint16_t index = 0;
        if (!bytes.Read(index)) return Cut();
        m_nodeLinkIndices.push_back(index);
    }
    return true;
}

MWPathNode* MWPathGraphReader::Resolve(const uint16_t (&ref)[4], uint16_t& layer,
                                       uint16_t& area) const
{
    if (ref[0] >= m_finder.layers.size()) return nullptr;
    const MWPathFinder::Layer& l = m_finder.layers[ref[0]];
    if (ref[1] >= l.areas.size()) return nullptr;
    const MWPathFinder::Area& a = l.areas[ref[1]];
    if (ref[2] >= a.groups.size()) return nullptr;
    const MWPathFinder::NodeGroup& g = a.groups[ref[2]];
    if (ref[3] >= g.nodes.size()) return nullptr;
    layer = ref[0];
    area = ref[1];
    return const_cast<MWPathNode*>(&g.nodes[ref[3]]);
}

bool MWPathGraphReader::ReadLinks(Bytes& bytes)
{
    uint16_t linkCount = 0;
    if (!bytes.ReadCount(linkCount, kLinkBytes)) return Cut();
    m_finder.links.resize(linkCount);
    for (MWPathLink& link : m_finder.links)
        if (!ReadLink(bytes, link)) return false;
    return true;
}

bool MWPathGraphReader::ReadLink(Bytes& bytes, MWPathLink& link)
{
    uint16_t target[4] = {}, origin[4] = {};
    for (uint16_t& value : target)
        if (!bytes.Read(value)) return Cut();
    for (uint16_t& value : origin)
        if (!bytes.Read(value)) return Cut();
    uint16_t targetLayer = 0, targetArea = 0, originLayer = 0, originArea = 0;
    link.target = Resolve(target, targetLayer, targetArea);
    link.origin = Resolve(origin, originLayer, originArea);
    if (link.target == nullptr || link.origin == nullptr)
        return Fail("link naming a node that does not exist");
    if (targetLayer != originLayer || targetArea != originArea)
        return Fail("link joining two areas");
    if (!bytes.Read(link.cost)) return Cut();
    // A negative cost could make a cycle along which the search never ends.
    if (!std::isfinite(link.cost) || link.cost < 0) return Fail("link cost negative or not finite");
    uint16_t classCount = 0;
    if (!bytes.ReadCount(classCount, 2)) return Cut();
    if (classCount < m_finder.footprints.size())
        return Fail("link with fewer corner tables than footprints");
    link.corners.resize(classCount, nullptr);
    for (uint16_t i = 0; i < classCount; ++i) {
        uint16_t index = 0;
        if (!bytes.Read(index)) return Cut();
        m_linkTableIndices.push_back(index);
    }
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
    size_t next = 0;
    for (MWPathLink& link : m_finder.links)
        for (MWPathCornerTable*& table : link.corners) {
            const uint16_t index = m_linkTableIndices[next++];
            if (index >= m_finder.cornerTables.size())
                return Fail("corner-table index past the tables");
            MWPathCornerTable& named = m_finder.cornerTables[index];
            table = named.usable == MWPathCornerTable::kClosed ? nullptr : &named;
        }
    return true;
}

bool MWPathGraphReader::LinkNodes()
{
    size_t next = 0;
    for (MWPathFinder::Layer& layer : m_finder.layers)
        for (MWPathFinder::Area& area : layer.areas)
            for (MWPathFinder::NodeGroup& group : area.groups)
                for (MWPathNode& node : group.nodes)
                    for (MWPathLink*& link : node.links) {
                        const uint16_t index = m_nodeLinkIndices[next++];
                        if (index >= m_finder.links.size())
                            return Fail("link index past the links");
                        link = &m_finder.links[index];
                        if (link->origin != &node)
                            return Fail("node listing a link it is not the origin of");
                    }
    return true;
}

void MWPathGraphReader::NumberNodes()
{
    for (MWPathFinder::Layer& layer : m_finder.layers)
        for (MWPathFinder::Area& area : layer.areas) {
            area.nodeTable.clear();
            area.nodeTable.reserve(area.nodeCount);
            for (MWPathFinder::NodeGroup& group : area.groups)
                for (MWPathNode& node : group.nodes) {
                    node.index = static_cast<uint32_t>(area.nodeTable.size());
                    area.nodeTable.push_back(&node);
                }
            // The class views are made by the first search of each class.
            area.classes.assign(m_finder.footprints.size(), {});
        }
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
