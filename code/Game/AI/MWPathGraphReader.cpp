#include "AI/MWPathGraphReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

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

template <typename T>
T Load(const uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

} // namespace

class MWPathGraphReader::Bytes {
public:
    // Reads at most `limit` bytes from the file's position through a window of a fixed size:
    // a graph of any size costs no more memory than that, and no call per value.
    Bytes(VCFile& file, uint32_t limit)
        : m_file(file), m_limit(limit), m_size(std::min<size_t>(kWindowBytes, limit)),
          m_window(std::make_unique_for_overwrite<uint8_t[]>(m_size))
    {}
    template <typename T>
    bool Read(T& value)
    {
        if (m_end - m_next < sizeof(T) && !Refill(sizeof(T))) return false;
        std::memcpy(&value, m_window.get() + m_next, sizeof(T));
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
            std::memcpy(to, m_window.get() + m_next, part);
            to += part;
            m_next += part;
            bytes -= part;
        }
        return true;
    }
    // The next n bytes, whole in the window (n is at most the window's size); null when the
    // graph has fewer left.
    const uint8_t* Take(size_t n)
    {
        if (m_end - m_next < n && !Refill(n)) return nullptr;
        const uint8_t* at = m_window.get() + m_next;
        m_next += n;
        return at;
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
        std::memmove(m_window.get(), m_window.get() + m_next, kept);
        m_next = 0;
        m_end = kept;
        const size_t wanted = std::min<size_t>(m_size - kept, m_limit - m_fetched);
        if (wanted > 0) {
            if (m_file.Serialize(m_window.get() + kept, static_cast<uint32_t>(wanted)) !=
                VCFileNoError)
                return false;
            m_end += wanted;
            m_fetched += wanted;
        }
        return m_end >= needed;
    }

    VCFile& m_file;
    const uint32_t m_limit;
    const size_t m_size;
    std::unique_ptr<uint8_t[]> m_window;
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
    // The links are made in place after the nodes, which point at them as they are read: room
    // for as many as the bytes left could hold, at most a 16-bit count.
    m_finder.links.reserve(std::min<size_t>(0xFFFF, bytes.Left() / kLinkBytes));
    m_linkLister.assign(m_finder.links.capacity(), nullptr);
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
                // Each node is made in its place as it is read.
                MWPathNode* const place = m_finder.nodeStore.Carve(nodeCount);
                group.nodes = {place, nodeCount};
                for (uint16_t i = 0; i < nodeCount; ++i)
                    if (!ReadNode(bytes, place + i, area.nodeCount++)) return false;
            }
        }
    }
    return true;
}

[[gnu::always_inline]] inline bool MWPathGraphReader::ReadNode(Bytes& bytes, MWPathNode* place,
                                                               uint32_t index)
{
    const uint8_t* head = bytes.Take(2);
    if (head == nullptr) return Cut();
    const uint16_t classCount = Load<uint16_t>(head);
    if (classCount < m_classes) return Fail("node with fewer free-corner masks than footprints");
    // The masks, then x, y and the two edges, then the link count.
    const uint8_t* body = bytes.Take(classCount + 14u);
    if (body == nullptr) return Cut();
    int16_t raw[6];
    std::memcpy(raw, body + classCount, sizeof raw);
    const uint16_t linkCount = Load<uint16_t>(body + classCount + 12);
    const uint8_t* indices = bytes.Take(2u * linkCount);
    if (indices == nullptr) return Cut();
    // Made whole in its place with its views (the nodes never move); the lists first.
    uint8_t* masks = m_finder.freeCornerStore.Carve(m_classes);
    // A mask or two: no call.
    for (size_t k = 0; k < m_classes; ++k) masks[k] = body[k];
    MWPathLink** links = m_finder.nodeLinkStore.Carve(linkCount);
    MWPathLink* const linkBase = m_finder.links.data();
    for (uint16_t k = 0; k < linkCount; ++k) {
        const uint16_t named = Load<uint16_t>(indices + 2 * k);
        if (named >= m_linkLister.size()) return Fail("link index past the links");
        MWPathNode*& lister = m_linkLister[named];
        if (lister != nullptr && lister != place)
            return Fail("node listing a link it is not the origin of");
        lister = place;
        m_largestLinkNamed = std::max<uint32_t>(m_largestLinkNamed, named);
        m_linksNamed = true;
        // Room made above: the link is made there later, or the graph is refused.
        links[k] = linkBase + named;
    }
    std::construct_at(place, MWPathNode{VCGeoPoint2D(raw[0], raw[1]),
                                        index,
                                        {links, linkCount},
                                        VCGeoVector2D(raw[2], raw[3]),
                                        VCGeoVector2D(raw[4], raw[5]),
                                        {masks, m_classes}});
    return true;
}

bool MWPathGraphReader::FindGroup(const uint16_t* ref)
{
    if (ref[0] >= m_finder.layers.size()) return false;
    MWPathFinder::Layer& l = m_finder.layers[ref[0]];
    if (ref[1] >= l.areas.size()) return false;
    MWPathFinder::Area& a = l.areas[ref[1]];
    if (ref[2] >= a.groups.size()) return false;
    m_lastGroup = &a.groups[ref[2]];
    m_lastGroupKey = GroupKey(ref);
    return true;
}

bool MWPathGraphReader::ReadLinks(Bytes& bytes)
{
    uint16_t linkCount = 0;
    // Each link lists a corner table for every class at least.
    if (!bytes.ReadCount(linkCount, static_cast<uint32_t>(kLinkBytes + 2 * m_classes)))
        return Cut();
    // Each link made once, in the room the nodes point into (never short: the count is
    // bounded by fewer bytes than that room was), its corner tables in their final place.
    if (linkCount > m_finder.links.capacity()) return Cut();
    // The links point into the tables' room now; the tables are filled in once read.
    m_finder.linkCornerStore.reserve(static_cast<size_t>(linkCount) * m_classes);
    m_linkTableIndices.reserve(static_cast<size_t>(linkCount) * m_classes);
    for (size_t i = 0; i < linkCount; ++i)
        if (!ReadLink(bytes, m_finder.linkCornerStore.data() + i * m_classes)) return false;
    return true;
}

[[gnu::always_inline]] inline bool MWPathGraphReader::ReadLink(Bytes& bytes,
                                                               MWPathCornerTable** corners)
{
    // Target, then origin, each as (layer, area, group, node); the cost; the class count.
    const uint8_t* head = bytes.Take(22);
    if (head == nullptr) return Cut();
    uint16_t refs[8];
    std::memcpy(refs, head, sizeof refs);
    MWPathNode* target = Resolve(refs);
    MWPathNode* origin = Resolve(refs + 4);
    if (target == nullptr || origin == nullptr)
        return Fail("link naming a node that does not exist");
    const size_t self = m_finder.links.size();
    if (m_linkLister[self] != nullptr && m_linkLister[self] != origin)
        return Fail("node listing a link it is not the origin of");
    if (refs[0] != refs[4] || refs[1] != refs[5]) return Fail("link joining two areas");
    const float cost = Load<float>(head + 16);
    // A negative cost could make a cycle along which the search never ends.
    if (!std::isfinite(cost) || cost < 0) return Fail("link cost negative or not finite");
    const uint16_t classCount = Load<uint16_t>(head + 20);
    if (classCount < m_classes) return Fail("link with fewer corner tables than footprints");
    const uint8_t* tables = bytes.Take(2u * classCount);
    if (tables == nullptr) return Cut();
    // Every index is checked once the tables are counted, those past the classes too.
    for (size_t k = 0; k < classCount; ++k) {
        const uint16_t index = Load<uint16_t>(tables + 2 * k);
        if (k < m_classes) m_linkTableIndices.push_back(index);
        m_largestTableNamed = std::max<int32_t>(m_largestTableNamed, index);
    }
    m_finder.links.push_back({target, origin, cost, corners});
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
    std::vector<MWPathCornerTable>& tables = m_finder.cornerTables;
    if (m_largestTableNamed >= static_cast<int32_t>(tables.size()))
        return Fail("corner-table index past the tables");
    // Each table as a link refers to it (none for a closed one), by index.
    std::vector<MWPathCornerTable*> named(tables.size());
    for (size_t t = 0; t < tables.size(); ++t)
        named[t] = tables[t].usable == MWPathCornerTable::kClosed ? nullptr : &tables[t];
    // Filled in the room the links point into.
    std::vector<MWPathCornerTable*>& store = m_finder.linkCornerStore;
    for (const uint16_t index : m_linkTableIndices) store.push_back(named[index]);
    return true;
}

bool MWPathGraphReader::LinkNodes()
{
    if (m_linksNamed && m_largestLinkNamed >= m_finder.links.size())
        return Fail("link index past the links");
    // The class views are made by the first search of each class.
    for (MWPathFinder::Layer& layer : m_finder.layers)
        for (MWPathFinder::Area& area : layer.areas)
            area.classes.assign(m_finder.footprints.size(), {});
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
