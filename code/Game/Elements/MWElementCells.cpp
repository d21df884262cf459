#include "Elements/MWElementCells.h"

#include <algorithm>
#include <cmath>

#include "Elements/MWElement.h"
#include "Elements/MWSprite.h"

namespace {

constexpr float kCellSize = 64.0f;
// A wider spread of elements gets wider cells rather than more of them.
constexpr int kMostCellsPerSide = 512;
constexpr int32_t kNoCell = -1;

// The index of one thread's world: the path worker's threads never see an open one.
struct CellIndex {
    const std::vector<MWElement*>* list = nullptr;
    const void* data = nullptr;
    size_t size = 0;
    int depth = 0;
    bool built = false;
    bool off = false;
    VCGeoPoint2D origin;
    double cellSize = kCellSize;
    int columns = 1;
    int rows = 1;
    std::vector<std::vector<uint32_t>> cells;
    // Per list position: the cell it is filed in.
    std::vector<int32_t> cellOf;
    // Open addressing, sprite to list position.
    std::vector<const MWPositionInterface*> keys;
    std::vector<uint32_t> values;
    // The ground points read while filing.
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

int32_t CellAt(const CellIndex& index, const VCGeoPoint2D& p)
{
    return CellAlong(p.y, index.origin.y, index.cellSize, index.rows) * index.columns +
           CellAlong(p.x, index.origin.x, index.cellSize, index.columns);
}

size_t Slot(const CellIndex& index, const MWPositionInterface* sprite)
{
    const auto bits = reinterpret_cast<uintptr_t>(sprite) >> 4;
    return static_cast<size_t>(bits * 0x9E3779B97F4A7C15ull) & (index.keys.size() - 1);
}

// False when the sprite is filed already (one sprite under two positions cannot be followed).
bool FileSprite(CellIndex& index, const MWPositionInterface* sprite, uint32_t position)
{
    for (size_t s = Slot(index, sprite);; s = (s + 1) & (index.keys.size() - 1)) {
        if (index.keys[s] == sprite) return false;
        if (index.keys[s] == nullptr) {
            index.keys[s] = sprite;
            index.values[s] = position;
            return true;
        }
    }
}

bool FindSprite(const CellIndex& index, const MWPositionInterface* sprite, uint32_t& position)
{
    if (index.keys.empty()) return false;
    for (size_t s = Slot(index, sprite);; s = (s + 1) & (index.keys.size() - 1)) {
        if (index.keys[s] == nullptr) return false;
        if (index.keys[s] == sprite) {
            position = index.values[s];
            return true;
        }
    }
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

// One read of each element: its sprite joins the table and its point the layout's input.
bool ReadList(CellIndex& index)
{
    const std::vector<MWElement*>& list = *index.list;
    size_t capacity = 16;
    while (capacity < list.size() * 2) capacity *= 2;
    index.keys.assign(capacity, nullptr);
    index.values.assign(capacity, 0);
    index.points.assign(list.size(), VCGeoPoint2D(0.0f, 0.0f));
    index.cellOf.assign(list.size(), kNoCell);
    for (size_t i = 0; i < list.size(); ++i) {
        const MWElement* element = list[i];
        if (element == nullptr || element->sprite == nullptr) continue;
        if (!FileSprite(index, element->sprite, static_cast<uint32_t>(i))) return false;
        index.points[i] = element->sprite->groundPoint;
        index.cellOf[i] = 0;
    }
    return true;
}

void Build(CellIndex& index)
{
    index.built = true;
    if (!ReadList(index)) {
        index.off = true;
        return;
    }
    Lay(index);
    index.cells.resize(static_cast<size_t>(index.columns) * static_cast<size_t>(index.rows));
    for (std::vector<uint32_t>& cell : index.cells) cell.clear();
    for (size_t i = 0; i < index.points.size(); ++i) {
        if (index.cellOf[i] == kNoCell) continue;
        const int32_t cell = CellAt(index, index.points[i]);
        index.cells[static_cast<size_t>(cell)].push_back(static_cast<uint32_t>(i));
        index.cellOf[i] = cell;
    }
}

} // namespace

MWElementCells::Steady::Steady(const std::vector<MWElement*>& list) : m_outer(gIndex.depth == 0)
{
    ++gIndex.depth;
    if (!m_outer) return;
    gIndex.list = &list;
    gIndex.data = list.data();
    gIndex.size = list.size();
    gIndex.built = false;
    gIndex.off = false;
}

MWElementCells::Steady::~Steady()
{
    --gIndex.depth;
    if (m_outer) {
        gIndex.list = nullptr;
        gIndex.built = false;
    }
}

void MWElementCells::NoteMoved(const MWPositionInterface* sprite)
{
    CellIndex& index = gIndex;
    if (!index.built || index.off) return;
    uint32_t position = 0;
    if (!FindSprite(index, sprite, position)) return;
    const int32_t cell = CellAt(index, sprite->groundPoint);
    const int32_t old = index.cellOf[position];
    if (cell == old) return;
    std::vector<uint32_t>& from = index.cells[static_cast<size_t>(old)];
    from.erase(std::find(from.begin(), from.end(), position));
    index.cells[static_cast<size_t>(cell)].push_back(position);
    index.cellOf[position] = cell;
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
    if (!index.built) Build(index);
    if (index.off) return false;
    if (!box.IsValid()) return true;
    const int x0 = CellAlong(box.min.x, index.origin.x, index.cellSize, index.columns);
    const int x1 = CellAlong(box.max.x, index.origin.x, index.cellSize, index.columns);
    const int y0 = CellAlong(box.min.y, index.origin.y, index.cellSize, index.rows);
    const int y1 = CellAlong(box.max.y, index.origin.y, index.cellSize, index.rows);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const std::vector<uint32_t>& cell =
                index.cells[static_cast<size_t>(y) * index.columns + static_cast<size_t>(x)];
            positions.insert(positions.end(), cell.begin(), cell.end());
        }
    std::sort(positions.begin(), positions.end());
    return true;
}
