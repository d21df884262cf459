#include "Elements/MWElementCells.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Elements/MWElement.h"
#include "Elements/MWSprite.h"

namespace {

constexpr float kCellSize = 64.0f;
// A wider spread of elements gets wider cells rather than more of them.
constexpr int kMostCellsPerSide = 512;
// Elements that walked past the laid-out ground crowd its edge cells: more than this many, and
// more than a quarter of the filing, and the cells are laid out again.
constexpr size_t kFewOutside = 64;
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Pointer to number by open addressing. A removal moves the entries of its run back into the
// hole, so a long play leaves no tombstones behind.
class PointerTable {
public:
    void Clear(size_t count)
    {
        size_t capacity = 16;
        m_shift = 60;
        while (capacity < count * 2) {
            capacity *= 2;
            --m_shift;
        }
        m_keys.assign(capacity, nullptr);
        m_values.assign(capacity, 0);
        m_used = 0;
    }
    uint32_t Find(const void* key) const
    {
        if (m_keys.empty()) return kNone;
        for (size_t s = Home(key);; s = Next(s)) {
            if (m_keys[s] == key) return m_values[s];
            if (m_keys[s] == nullptr) return kNone;
        }
    }
    // False when the key is there already.
    bool Insert(const void* key, uint32_t value)
    {
        if ((m_used + 1) * 2 > m_keys.size()) Grow();
        size_t s = Home(key);
        for (; m_keys[s] != nullptr; s = Next(s))
            if (m_keys[s] == key) return false;
        m_keys[s] = key;
        m_values[s] = value;
        ++m_used;
        return true;
    }
    void Erase(const void* key)
    {
        if (m_keys.empty()) return;
        size_t hole = Home(key);
        for (; m_keys[hole] != key; hole = Next(hole))
            if (m_keys[hole] == nullptr) return;
        for (size_t s = Next(hole); m_keys[s] != nullptr; s = Next(s)) {
            // An entry whose home lies after the hole, up to where it stands, stays.
            const size_t home = Home(m_keys[s]);
            if (hole < s ? (home > hole && home <= s) : (home > hole || home <= s)) continue;
            m_keys[hole] = m_keys[s];
            m_values[hole] = m_values[s];
            hole = s;
        }
        m_keys[hole] = nullptr;
        --m_used;
    }

private:
    size_t Home(const void* key) const
    {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(key) * 0x9E3779B97F4A7C15ull) >>
                                   m_shift);
    }
    size_t Next(size_t s) const { return (s + 1) & (m_keys.size() - 1); }
    void Grow()
    {
        std::vector<const void*> keys;
        std::vector<uint32_t> values;
        keys.swap(m_keys);
        values.swap(m_values);
        Clear(std::max<size_t>(8, m_used * 2));
        for (size_t s = 0; s < keys.size(); ++s)
            if (keys[s] != nullptr) Insert(keys[s], values[s]);
    }

    std::vector<const void*> m_keys;
    std::vector<uint32_t> m_values;
    size_t m_used = 0;
    int m_shift = 60;
};

// One filed element.
struct Filed {
    const MWElement* element = nullptr;
    const MWPositionInterface* sprite = nullptr;
    uint32_t cell = 0;
    // Where it stands within its cell.
    uint32_t inCell = 0;
    uint32_t mark = 0;
    bool outside = false;
};

// Set while this thread's index exists: elements deleted at the thread's end find it gone.
thread_local bool gAlive = false;

// The index of one thread's world: the path worker's threads never see an open one.
struct CellIndex {
    CellIndex() { gAlive = true; }
    ~CellIndex() { gAlive = false; }
    CellIndex(const CellIndex&) = delete;
    CellIndex& operator=(const CellIndex&) = delete;

    // The open scope.
    const std::vector<MWElement*>* list = nullptr;
    const void* data = nullptr;
    size_t size = 0;
    int depth = 0;
    bool synced = false;
    bool off = false;

    // The filing, kept from one scope to the next.
    bool filed = false;
    // The list as filed, and the entry at each place (kNone where an element was deleted or
    // has no sprite).
    std::vector<MWElement*> filedList;
    std::vector<uint32_t> entryAt;
    VCGeoPoint2D origin;
    double cellSize = kCellSize;
    int columns = 1;
    int rows = 1;
    std::vector<std::vector<uint32_t>> cells;
    std::vector<Filed> entries;
    // Each entry's place in the list, apart from the entries so that a gather reads them close.
    std::vector<uint32_t> positionOf;
    std::vector<uint32_t> freeEntries;
    PointerTable byElement;
    PointerTable bySprite;
    size_t outside = 0;
    uint32_t stamp = 0;

    // Scratch: the list places that changed and the entries that now stand there, the ground
    // points read while filing anew.
    std::vector<uint32_t> changed;
    std::vector<uint32_t> arrivals;
    std::vector<VCGeoPoint2D> points;
};

thread_local CellIndex gIndex;

// Monotone in v, so a point between two values lies in a cell between theirs; NaN and values
// below the origin land in the first cell, values past the end in the last.
int CellAlong(float v, float origin, double size, int count)
{
    if (!(v >= origin)) return 0;
    const double d = (static_cast<double>(v) - origin) / size;
    if (d >= count - 1) return count - 1;
    return static_cast<int>(d);
}

uint32_t CellAt(const CellIndex& index, const VCGeoPoint2D& p)
{
    return static_cast<uint32_t>(CellAlong(p.y, index.origin.y, index.cellSize, index.rows) *
                                     index.columns +
                                 CellAlong(p.x, index.origin.x, index.cellSize, index.columns));
}

// A finite point past the laid-out ground.
bool Outside(const CellIndex& index, const VCGeoPoint2D& p)
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    const double x = (static_cast<double>(p.x) - index.origin.x) / index.cellSize;
    const double y = (static_cast<double>(p.y) - index.origin.y) / index.cellSize;
    return x < 0.0 || y < 0.0 || x >= index.columns || y >= index.rows;
}

void PutInCell(CellIndex& index, uint32_t id, const VCGeoPoint2D& point)
{
    Filed& entry = index.entries[id];
    entry.cell = CellAt(index, point);
    std::vector<uint32_t>& cell = index.cells[entry.cell];
    entry.inCell = static_cast<uint32_t>(cell.size());
    cell.push_back(id);
    entry.outside = Outside(index, point);
    if (entry.outside) ++index.outside;
}

// Order within a cell does not matter (a gather sorts): the last one takes the freed place.
void TakeFromCell(CellIndex& index, uint32_t id)
{
    const Filed& entry = index.entries[id];
    std::vector<uint32_t>& cell = index.cells[entry.cell];
    const uint32_t last = cell.back();
    cell[entry.inCell] = last;
    index.entries[last].inCell = entry.inCell;
    cell.pop_back();
    if (entry.outside) --index.outside;
}

// A new entry for the element at the list place, filed under both keys; kNone when the
// element or its sprite is filed already (one body under two places cannot be followed).
uint32_t NewEntry(CellIndex& index, MWElement* element, uint32_t position)
{
    uint32_t id = static_cast<uint32_t>(index.entries.size());
    if (!index.freeEntries.empty()) id = index.freeEntries.back();
    if (!index.byElement.Insert(element, id)) return kNone;
    if (!index.bySprite.Insert(element->sprite, id)) {
        index.byElement.Erase(element);
        return kNone;
    }
    if (id == index.entries.size()) {
        index.entries.emplace_back();
        index.positionOf.push_back(0);
    } else {
        index.freeEntries.pop_back();
    }
    Filed& entry = index.entries[id];
    entry = Filed();
    entry.element = element;
    entry.sprite = element->sprite;
    index.positionOf[id] = position;
    return id;
}

void Unfile(CellIndex& index, uint32_t id)
{
    TakeFromCell(index, id);
    Filed& entry = index.entries[id];
    index.byElement.Erase(entry.element);
    index.bySprite.Erase(entry.sprite);
    entry = Filed();
    index.freeEntries.push_back(id);
}

void Drop(CellIndex& index)
{
    index.filed = false;
    index.filedList.clear();
    index.entryAt.clear();
    index.entries.clear();
    index.positionOf.clear();
    index.freeEntries.clear();
    for (std::vector<uint32_t>& cell : index.cells) cell.clear();
    index.byElement.Clear(0);
    index.bySprite.Clear(0);
    index.outside = 0;
}

// The cell layout over the spread of the finite ground points.
void Lay(CellIndex& index)
{
    VCGeoPoint2D low(0.0f, 0.0f), high(0.0f, 0.0f);
    bool any = false;
    for (const VCGeoPoint2D& p : index.points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        low = any ? VCGeoPoint2D(std::min(low.x, p.x), std::min(low.y, p.y)) : p;
        high = any ? VCGeoPoint2D(std::max(high.x, p.x), std::max(high.y, p.y)) : p;
        any = true;
    }
    const double width = static_cast<double>(high.x) - low.x;
    const double height = static_cast<double>(high.y) - low.y;
    index.origin = low;
    index.cellSize = std::max<double>(kCellSize, std::max(width, height) / (kMostCellsPerSide - 1));
    index.columns = std::min(kMostCellsPerSide, static_cast<int>(width / index.cellSize) + 1);
    index.rows = std::min(kMostCellsPerSide, static_cast<int>(height / index.cellSize) + 1);
}

// Files the whole list anew, reading every element once. False when an element is listed twice.
bool Build(CellIndex& index, const std::vector<MWElement*>& list)
{
    Drop(index);
    index.byElement.Clear(list.size());
    index.bySprite.Clear(list.size());
    index.entries.reserve(list.size());
    index.entryAt.assign(list.size(), kNone);
    index.points.clear();
    for (size_t i = 0; i < list.size(); ++i) {
        MWElement* element = list[i];
        if (element == nullptr || element->sprite == nullptr) continue;
        index.entryAt[i] = NewEntry(index, element, static_cast<uint32_t>(i));
        if (index.entryAt[i] == kNone) {
            Drop(index);
            return false;
        }
        index.points.push_back(element->sprite->groundPoint);
    }
    Lay(index);
    index.cells.resize(static_cast<size_t>(index.columns) * static_cast<size_t>(index.rows));
    for (uint32_t id = 0; id < index.entries.size(); ++id) PutInCell(index, id, index.points[id]);
    index.filedList = list;
    index.filed = true;
    return true;
}

// The places where the list differs from the one filed.
void FindChanges(CellIndex& index, const std::vector<MWElement*>& list)
{
    std::vector<uint32_t>& changed = index.changed;
    const std::vector<MWElement*>& filed = index.filedList;
    changed.clear();
    const size_t common = std::min(list.size(), filed.size());
    if (list.size() == filed.size() &&
        (common == 0 || std::memcmp(list.data(), filed.data(), common * sizeof(list[0])) == 0))
        return;
    for (size_t i = 0; i < common; ++i)
        if (list[i] != filed[i]) changed.push_back(static_cast<uint32_t>(i));
    for (size_t i = common; i < std::max(list.size(), filed.size()); ++i)
        changed.push_back(static_cast<uint32_t>(i));
}

uint32_t NextStamp(CellIndex& index)
{
    if (++index.stamp == 0) {
        for (Filed& entry : index.entries) entry.mark = 0;
        index.stamp = 1;
    }
    return index.stamp;
}

// The entry of a filed element now at place i. A new draw order shifts runs of the list by a
// place, so the neighbouring places are looked at before the table.
uint32_t FindArrived(const CellIndex& index, const MWElement* element, size_t i)
{
    const std::vector<MWElement*>& filed = index.filedList;
    for (const size_t j : {i + 1, i - 1})
        if (j < filed.size() && filed[j] == element && index.entryAt[j] != kNone)
            return index.entryAt[j];
    return index.byElement.Find(element);
}

// The entries standing at the changed places of the list, in the order of the places: found
// among those that left a place (marked), or new. False when an element is listed twice.
bool FileArrivals(CellIndex& index, const std::vector<MWElement*>& list, uint32_t stamp)
{
    index.arrivals.clear();
    for (const uint32_t i : index.changed) {
        if (i >= list.size()) break;
        MWElement* element = list[i];
        uint32_t id = kNone;
        if (element != nullptr && element->sprite != nullptr) {
            id = FindArrived(index, element, i);
            if (id == kNone) {
                id = NewEntry(index, element, i);
                if (id == kNone) return false;
                PutInCell(index, id, element->sprite->groundPoint);
            } else if (index.entries[id].mark == stamp) {
                index.entries[id].mark = 0;
            } else {
                return false;
            }
        }
        index.arrivals.push_back(id);
    }
    return true;
}

// Brings the filing to the list through the changed places only: the elements that stood there
// are marked, those that stand there now are found again (or filed as new), and the marked ones
// not found again left the list. False when an element is listed twice.
bool Refresh(CellIndex& index, const std::vector<MWElement*>& list)
{
    std::vector<MWElement*>& filed = index.filedList;
    std::vector<uint32_t>& entryAt = index.entryAt;
    const uint32_t stamp = NextStamp(index);
    for (const uint32_t i : index.changed)
        if (i < filed.size() && entryAt[i] != kNone) index.entries[entryAt[i]].mark = stamp;
    if (!FileArrivals(index, list, stamp)) return false;
    for (const uint32_t i : index.changed)
        if (i < filed.size() && entryAt[i] != kNone && index.entries[entryAt[i]].mark == stamp)
            Unfile(index, entryAt[i]);
    filed.resize(list.size());
    entryAt.resize(list.size(), kNone);
    for (size_t k = 0; k < index.arrivals.size(); ++k) {
        const uint32_t i = index.changed[k];
        filed[i] = list[i];
        entryAt[i] = index.arrivals[k];
        if (entryAt[i] != kNone) index.positionOf[entryAt[i]] = i;
    }
    return true;
}

// The filing brought to the scope's list: the changed places refiled, or the whole list filed
// anew when most of it changed or too many elements stand past the laid-out ground.
bool Sync(CellIndex& index)
{
    const std::vector<MWElement*>& list = *index.list;
    if (!index.filed) return Build(index, list);
    FindChanges(index, list);
    if (index.changed.size() * 2 > list.size()) return Build(index, list);
    if (!index.changed.empty() && !Refresh(index, list)) {
        Drop(index);
        return false;
    }
    const size_t count = index.entries.size() - index.freeEntries.size();
    if (index.outside > kFewOutside && index.outside * 4 > count) return Build(index, list);
    return true;
}

} // namespace

MWElementCells::Steady::Steady(const std::vector<MWElement*>& list) : m_outer(gIndex.depth == 0)
{
    ++gIndex.depth;
    if (!m_outer) return;
    gIndex.list = &list;
    gIndex.data = list.data();
    gIndex.size = list.size();
    gIndex.synced = false;
    gIndex.off = false;
}

MWElementCells::Steady::~Steady()
{
    --gIndex.depth;
    if (m_outer) {
        gIndex.list = nullptr;
        gIndex.synced = false;
    }
}

void MWElementCells::NoteMoved(const MWPositionInterface* sprite)
{
    if (!gAlive) return;
    CellIndex& index = gIndex;
    if (!index.filed) return;
    const uint32_t id = index.bySprite.Find(sprite);
    if (id == kNone) return;
    const VCGeoPoint2D& point = sprite->groundPoint;
    if (CellAt(index, point) == index.entries[id].cell) return;
    TakeFromCell(index, id);
    PutInCell(index, id, point);
}

void MWElementCells::NoteGone(const MWElement* element)
{
    if (!gAlive) return;
    CellIndex& index = gIndex;
    if (!index.filed) return;
    const uint32_t id = index.byElement.Find(element);
    if (id == kNone) return;
    // The next comparison with the list finds the place changed, whatever now stands there.
    const uint32_t position = index.positionOf[id];
    if (position < index.filedList.size() && index.filedList[position] == element) {
        index.filedList[position] = nullptr;
        index.entryAt[position] = kNone;
    }
    Unfile(index, id);
}

void MWElementCells::Forget()
{
    if (!gAlive) return;
    Drop(gIndex);
    // A scope already open files its list again at its next gather.
    gIndex.synced = false;
}

bool MWElementCells::Gather(const VCGeoBoundingBox2D& box, std::vector<uint32_t>& positions)
{
    CellIndex& index = gIndex;
    positions.clear();
    if (index.depth == 0 || index.list == nullptr || index.off) return false;
    if (index.list->size() != index.size || index.list->data() != index.data) {
        index.off = true;
        return false;
    }
    if (!index.synced) {
        index.synced = true;
        index.off = !Sync(index);
    }
    if (index.off) return false;
    if (!box.IsValid()) return true;
    const int x0 = CellAlong(box.min.x, index.origin.x, index.cellSize, index.columns);
    const int x1 = CellAlong(box.max.x, index.origin.x, index.cellSize, index.columns);
    const int y0 = CellAlong(box.min.y, index.origin.y, index.cellSize, index.rows);
    const int y1 = CellAlong(box.max.y, index.origin.y, index.cellSize, index.rows);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            for (const uint32_t id :
                 index.cells[static_cast<size_t>(y) * index.columns + static_cast<size_t>(x)])
                positions.push_back(index.positionOf[id]);
    std::sort(positions.begin(), positions.end());
    return true;
}
