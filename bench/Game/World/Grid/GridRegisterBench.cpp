// Registering and compacting 10,000 mixed level objects (points, lines, sectors, masks) in the
// grid of a 4,000 x 3,000 level with three layers, beside a bare loop that appends the same
// pointers to per-cell vectors over the same cell ranges. Prints the best of several runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "World/MWFastFindGrid.h"
#include "World/MWLine.h"
#include "World/MWMask.h"
#include "World/MWPoint.h"
#include "World/MWSector.h"
#include "support/BenchShort.h"

namespace {

constexpr int kObjects = 10000;
// Only whole cells of 64 count: 4000 / 64 gives 62 columns and 3000 / 64 gives 46 rows, so the
// grid ends at 3968 x 2944 and objects reaching past that edge need clamping.
constexpr uint16_t kColumns = 4000 / 64;
constexpr uint16_t kRows = 3000 / 64;
constexpr uint16_t kLayers = 3;

struct Objects {
    std::vector<MWPoint*> points;
    std::vector<MWLine*> lines;
    std::vector<MWSector*> sectors;
    std::vector<MWMask*> masks;
};

// A fixed pseudo-random spread, the same every run.
float Spread(int i, int salt, float range)
{
    // Unsigned arithmetic may wrap here, and the remainder keeps the result from 0 up to but not
    // including range: i 0 with salt 1 gives 40503, so 0.40503 of the range.
    const unsigned h =
        static_cast<unsigned>(i) * 2654435761u + static_cast<unsigned>(salt) * 40503u;
    return static_cast<float>(h % 100000u) / 100000.0f * range;
}

Objects MakeObjects()
{
    MWSector::ResetIdCounter();
    Objects o;
    // Each pass makes one object of every kind near the same spot, 2,500 passes for 10,000
    // objects, so the four vectors stay equally long and the timed loops can share one index.
    for (int i = 0; i < kObjects / 4; ++i) {
        const float x = Spread(i, 1, 3900);
        const float y = Spread(i, 2, 2900);
        auto* point = new MWPoint();
        point->x = x;
        point->y = y;
        o.points.push_back(point);
        o.lines.push_back(new MWLine(0x8, VCGeoPoint2D(x, y),
                                     VCGeoPoint2D(x + Spread(i, 3, 90), y + Spread(i, 4, 90))));
        auto* sector = new MWSector(0x42);
        for (const VCGeoPoint2D p :
             {VCGeoPoint2D(x, y), VCGeoPoint2D(x + 80, y + 10), VCGeoPoint2D(x + 40, y + 90)}) {
            sector->AddPoint(p);
            // The baseline takes its cell range from this box, so it has to grow with each corner.
            sector->box.IncludePoint(p);
        }
        o.sectors.push_back(sector);
        auto* mask = new MWMask();
        mask->box = VCGeoBoundingBox2D(x, y, x + 70, y + 50);
        o.masks.push_back(mask);
    }
    return o;
}

double Milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The grid's work: registration with the layer lists, then compaction.
double TimeGrid()
{
    Objects o = MakeObjects();
    MWFastFindGrid grid;
    grid.SetSize(kColumns, kRows);
    grid.SetLayerCount(kLayers);
    // The clock starts once the objects exist and the grid is sized, so neither is counted.
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < o.points.size(); ++i) {
        const uint16_t layer = static_cast<uint16_t>(i % kLayers);
        grid.RegisterPoint(o.points[i], layer, true);
        grid.RegisterLine(o.lines[i], layer, true);
        grid.RegisterSector(o.sectors[i], layer, true);
        grid.RegisterMask(o.masks[i], layer, true);
    }
    grid.CompactTables();
    // The clock is read before grid and o are destroyed, which keeps their teardown out of the
    // result.
    return Milliseconds(std::chrono::steady_clock::now() - start);
}

// Shifting by 6 divides by 64, and the clamp holds anything past the edge in the last cell: 3970
// gives column 62, held to 61.
int Cell(float v, int count) { return std::clamp(static_cast<int>(v) >> 6, 0, count - 1); }

// The bare loop: the same pointers appended to per-cell vectors of each object's cell range.
double TimeBaseline()
{
    Objects o = MakeObjects();
    const size_t cells = static_cast<size_t>(kLayers + 1) * kRows * kColumns;
    std::vector<std::vector<void*>> perCell(cells);
    const auto start = std::chrono::steady_clock::now();
    const auto append = [&](void* item, const VCGeoBoundingBox2D& box, uint16_t layer) {
        // Both bounds are inclusive: a mask from x 100 to 170 covers columns 1 and 2. Slots run by
        // layer, then row, then column, so layer 1, row 2, column 3 is (46 + 2) * 62 + 3 = 2979.
        for (int cy = Cell(box.min.y, kRows); cy <= Cell(box.max.y, kRows); ++cy)
            for (int cx = Cell(box.min.x, kColumns); cx <= Cell(box.max.x, kColumns); ++cx)
                perCell[(static_cast<size_t>(layer) * kRows + cy) * kColumns + cx].push_back(item);
    };
    for (size_t i = 0; i < o.points.size(); ++i) {
        const uint16_t layer = static_cast<uint16_t>(i % kLayers);
        append(o.points[i], VCGeoBoundingBox2D(*o.points[i]), layer);
        append(o.lines[i], VCGeoBoundingBox2D(static_cast<const VCGeoSegment2D&>(*o.lines[i])),
               layer);
        append(o.sectors[i], o.sectors[i]->box, layer);
        append(o.masks[i], o.masks[i]->box, layer);
    }
    // Taken before the deletes below, so freeing the objects adds nothing to the baseline.
    const double elapsed = Milliseconds(std::chrono::steady_clock::now() - start);
    for (size_t i = 0; i < o.points.size(); ++i) {
        delete o.points[i];
        delete o.lines[i];
        delete o.sectors[i];
        delete o.masks[i];
    }
    return elapsed;
}

} // namespace

int main()
{
    double grid = 1e9;
    double baseline = 1e9;
    for (int run = 0; run < BenchCount(7); ++run) {
        // The two are timed in turn within each run, so a slow spell of the machine tends to touch
        // both, and the minimum drops it.
        grid = std::min(grid, TimeGrid());
        baseline = std::min(baseline, TimeBaseline());
    }
    std::printf("register + compact %d mixed objects: %.3f ms (target under 50 ms)\n", kObjects,
                grid);
    std::printf("baseline, bare per-cell appends:      %.3f ms (ratio %.1f)\n", baseline,
                grid / baseline);
    return 0;
}
