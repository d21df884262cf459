// Speed of the grid's sector lookup, box gathers and geometry hunk reading:
// - FindSectorAt with 4 layers and 2,000 sectors on an 8k x 8k level, beside the same lookup on
//   a 1k x 1k level at equal density and beside a brute-force scan of every sector;
// - a 512 x 512 box gather of lines and sectors, beside a bare walk over the same cells;
// - a synthetic level of about 20 MB (three quarters mask bitmaps) read hunk by hunk and
//   compacted, beside reading the same file's bytes in one go.
// Prints the best of several runs of each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "AI/MWPathFinder.h"
#include "Common/MWRecordReader.h"
#include "LevelWriter/GeometryHunkWriter.h"
#include "LevelWriter/HunkFile.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "World/MWFastFindGrid.h"
#include "World/MWLine.h"
#include "World/MWSector.h"
#include "World/MWSectorMotionArea.h"
#include "support/BenchShort.h"

namespace {

constexpr uint16_t kLayers = 4;
constexpr int kSectors = 2000;
constexpr float kSectorSize = 150.0f;
// Keep this a multiple of 100: Walks divides it by 100 and the brute-force sample by 20, while the
// printed rates assume the full count. With 200,000 queries there are 2,000 walkers and 10,000
// sampled points.
const int kQueries = BenchCount(200000, 100);

// Returns the shortest of the runs, which leaves out those slowed by other load. The work is
// repeated in full, so any total it adds to grows with every run and has to be divided by the
// number of runs.
double Seconds(const std::function<void()>& work, int runs = 5)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

// A fixed pseudo-random spread, the same every run.
float Spread(uint32_t i, uint32_t salt, float range)
{
    // The shifts fold high bits into the low ones, which the remainder below depends on. Callers
    // give each coordinate its own salt, so x and y of one index are unrelated; the result stays
    // below range.
    uint32_t h = i * 0x9E3779B1u ^ (salt + 1u) * 0x85EBCA77u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return static_cast<float>(h % 100000u) / 100000.0f * range;
}

// The grid and the per-layer vectors hold the same sector pointers, so FindSectorAt and ScanAll
// search identical ground.
struct Level {
    MWFastFindGrid grid;
    // Per layer, for the brute-force scan.
    std::vector<std::vector<MWSector*>> layers;
    float side = 0;
};

// `count` walkable quadrilaterals of about kSectorSize on a square level of `side` pixels,
// spread over the layers, with their edge lines.
void Build(Level& level, float side, int count)
{
    MWSector::ResetIdCounter();
    level.side = side;
    // One cell per 64 pixels: a side of 8192 gives 128 cells, 1024 gives 16.
    const auto cells = static_cast<uint16_t>(side / 64);
    level.grid.SetSize(cells, cells);
    level.grid.SetLayerCount(kLayers);
    level.layers.assign(kLayers, {});
    for (int i = 0; i < count; ++i) {
        const auto layer = static_cast<uint16_t>(i % kLayers);
        // The subtraction keeps the whole shape on the level: with a side of 1024, x stays below
        // 873 and the right edge, x + 150, below 1023.
        const float x = Spread(i, 1, side - kSectorSize - 1);
        const float y = Spread(i, 2, side - kSectorSize - 1);
        auto* sector = new MWSectorMotionArea(0x43);
        // The corners are uneven, so the shape does not fill its box. From (0, 0) they are (0, 0),
        // (150, 10), (130, 150) and (5, 135), and a point such as (149, 149) passes the box test
        // but lies outside the sector.
        for (const VCGeoPoint2D p : {VCGeoPoint2D(x, y), VCGeoPoint2D(x + kSectorSize, y + 10),
                                     VCGeoPoint2D(x + kSectorSize - 20, y + kSectorSize),
                                     VCGeoPoint2D(x + 5, y + kSectorSize - 15)}) {
            sector->AddPoint(p);
            sector->box.IncludePoint(p);
        }
        sector->GetShapeClass();
        level.grid.RegisterSector(sector, layer, true);
        level.grid.AddSectorEdgeLines(sector, layer, true);
        level.layers[layer].push_back(sector);
    }
    // Compaction comes once, after the last sector and edge line are in, and outside any timing.
    level.grid.CompactTables();
}

// Uniform over the level: every query lands in a cell far from the last one.
std::vector<VCGeoPoint2D> Queries(float side)
{
    // Salts 7 and 8 differ from the 1 and 2 used to place sectors, so query points do not fall on
    // sector corners.
    std::vector<VCGeoPoint2D> points;
    for (int i = 0; i < kQueries; ++i)
        points.emplace_back(Spread(i, 7, side - 1), Spread(i, 8, side - 1));
    return points;
}

// As the game asks: walkers that each take 100 steps of up to 8 units from a random start.
std::vector<VCGeoPoint2D> Walks(float side)
{
    std::vector<VCGeoPoint2D> points;
    for (int walker = 0; walker < kQueries / 100; ++walker) {
        float x = Spread(walker, 9, side - 1), y = Spread(walker, 10, side - 1);
        for (int step = 0; step < 100; ++step) {
            // Spread gives 0 to just under 16, so taking off 8 makes a step of -8 to just under 8
            // on each axis. The index walker * 100 + step is unique, so no two walkers repeat the
            // same steps; the clamp stops them at the level's edge.
            x = std::clamp(x + Spread(walker * 100 + step, 13, 16) - 8, 0.0f, side - 1);
            y = std::clamp(y + Spread(walker * 100 + step, 14, 16) - 8, 0.0f, side - 1);
            points.emplace_back(x, y);
        }
    }
    return points;
}

// The brute force: every sector of every layer from the top, the walkable pass only.
int32_t ScanAll(const Level& level, const VCGeoPoint2D& point)
{
    // The first layer with a hit ends the search, so an upper sector hides those below it. Within
    // a layer the scan runs on, and the last match wins. The value -2 marks a layer without a
    // match, and -1 is returned when no layer has one. The box test comes first because it is the
    // cheaper one.
    for (int l = kLayers - 1; l >= 0; --l) {
        int32_t answer = -2;
        for (const MWSector* sector : level.layers[static_cast<size_t>(l)])
            if (sector->box.Contains(point) && sector->Contains(point)) answer = sector->id;
        if (answer != -2) return answer;
    }
    return -1;
}

void LookupBench()
{
    Level large;
    Build(large, 8192, kSectors);
    Level small;
    // The same density: 64 times less ground, 64 times fewer sectors.
    Build(small, 1024, kSectors / 64);
    // Adding every answer to one total gives the calls a visible result, so the compiler cannot
    // drop them.
    long sink = 0;
    auto lookups = [&](const Level& level, const std::vector<VCGeoPoint2D>& points) {
        return Seconds([&] {
            // Both start afresh for each run but carry over from point to point within it, which
            // is why the order of the points, scattered or walking, can matter.
            MWSector* sector = nullptr;
            int16_t layer = 0;
            for (const VCGeoPoint2D& p : points) sink += level.grid.FindSectorAt(p, sector, layer);
        });
    };
    const auto largePoints = Queries(8192);
    const double largeTime = lookups(large, largePoints);
    const double smallTime = lookups(small, Queries(1024));
    const double largeWalkTime = lookups(large, Walks(8192));
    const double smallWalkTime = lookups(small, Walks(1024));
    // The scan is slow, so it gets only the first twentieth of the points, and its time is
    // multiplied by 20 to stand beside largeTime, measured over all of them.
    const std::vector<VCGeoPoint2D> few(largePoints.begin(), largePoints.begin() + kQueries / 20);
    const double bruteTime = Seconds([&] {
                                 for (const VCGeoPoint2D& p : few) sink += ScanAll(large, p);
                             }) *
                             20;
    // Queries over seconds over a million: 200,000 queries in 0.02 s print as 10.00 M/s.
    std::printf("FindSectorAt, 4 layers, %d sectors, 8k level, uniform points: %.2f M/s\n",
                kSectors, kQueries / largeTime / 1e6);
    // A time ratio near 1 means that a lookup costs the same however large the level is, as long
    // as the density is equal.
    std::printf("FindSectorAt, same density, 1k level, uniform points:        %.2f M/s "
                "(8k/1k time %.2f)\n",
                kQueries / smallTime / 1e6, largeTime / smallTime);
    std::printf("FindSectorAt, 8k level, walking points:                      %.2f M/s\n",
                kQueries / largeWalkTime / 1e6);
    std::printf("FindSectorAt, 1k level, walking points:                      %.2f M/s "
                "(8k/1k time %.2f)\n",
                kQueries / smallWalkTime / 1e6, largeWalkTime / smallWalkTime);
    std::printf("baseline brute-force scan of every sector:   %.3f M/s (grid %.0fx faster)\n",
                kQueries / bruteTime / 1e6, bruteTime / largeTime);

    // 512 x 512 box gathers over the large level, beside a bare walk over the same cells.
    constexpr int kBoxes = 2000;
    std::vector<VCGeoBoundingBox2D> boxes;
    for (int i = 0; i < kBoxes; ++i) {
        // Stopping 513 short of the side keeps x + 512 below 8191, so the last column is at most
        // 127. The bare walk does no clamping and relies on this.
        const float x = Spread(i, 11, 8192 - 513);
        const float y = Spread(i, 12, 8192 - 513);
        boxes.emplace_back(x, y, x + 512, y + 512);
    }
    // This total grows over all five runs of Seconds, hence the division by 5 when the items per
    // box are printed; change both together.
    size_t gathered = 0;
    const double gatherTime = Seconds([&] {
        for (const VCGeoBoundingBox2D& box : boxes) {
            // New lists for each box, so building and releasing them is part of the measured cost.
            CursorList<MWLine*> lines;
            CursorList<MWSector*> sectors;
            large.grid.GatherLinesInBox(lines, 0, box, 0);
            large.grid.GatherSectorsInBox(sectors, 0, box, 0);
            gathered += lines.GetCount() + sectors.GetCount();
        }
    });
    const double bareTime = Seconds([&] {
        for (const VCGeoBoundingBox2D& box : boxes) {
            // A box 512 wide always spans nine columns: x from 10 to 522 covers 0 to 8. With nine
            // rows that makes 81 cells, and an item listed in several of them is visited each
            // time.
            const int x0 = static_cast<int>(box.min.x) >> 6, x1 = static_cast<int>(box.max.x) >> 6;
            const int y0 = static_cast<int>(box.min.y) >> 6, y1 = static_cast<int>(box.max.y) >> 6;
            for (int cy = y0; cy <= y1; ++cy)
                for (int cx = x0; cx <= x1; ++cx) {
                    const GridCell* cell = large.grid.GetCell(large.grid.GetCellIndex(
                        VCGeoPoint2D(static_cast<float>(cx * 64), static_cast<float>(cy * 64)), 0));
                    // Reading one field follows each pointer to its object, so the walk pays for
                    // the memory access and not just for the list.
                    for (MWLine* line : cell->lines) sink += line->enabled;
                    for (MWSector* sector : cell->sectors) sink += sector->active;
                }
        }
    });
    std::printf("512x512 box gather (lines and sectors, %.0f items): %.1f us\n",
                static_cast<double>(gathered) / kBoxes / 5, gatherTime / kBoxes * 1e6);
    std::printf("baseline bare walk over the same cells:             %.1f us\n",
                bareTime / kBoxes * 1e6);
    // Testing the total makes it count towards the program's output, which keeps the loops above
    // from being removed.
    if (sink == 42) std::puts("");
}

// About 20 MB: motion areas with their segments, obstacles, tactical points, and three
// quarters mask bitmaps.
HunkFile SyntheticLevel()
{
    using W = GeometryHunkWriter;
    std::vector<W::MotionLayer> layers(3);
    for (uint32_t i = 0; i < 9000; ++i) {
        const auto x = static_cast<int16_t>(Spread(i, 21, 8000));
        const auto y = static_cast<int16_t>(Spread(i, 22, 8000));
        W::MotionArea area{{{x, y},
                            {static_cast<int16_t>(x + 120), y},
                            {static_cast<int16_t>(x + 120), static_cast<int16_t>(y + 90)},
                            {x, static_cast<int16_t>(y + 90)}},
                           {}};
        // The segments fan out from the area's first corner to 60 neighbouring points on its lower
        // edge, which makes 540,000 segments over all areas.
        for (int s = 0; s < 60; ++s)
            area.segments.push_back(
                {{x, y}, {static_cast<int16_t>(x + s), static_cast<int16_t>(y + 90)}});
        // Areas alternate between layers 0 and 1; layer 2 is written without any.
        layers[i % 2].areas.push_back(area);
    }
    std::vector<SightObstacleRecord> obstacles;
    for (uint32_t i = 0; i < 3000; ++i) {
        const float x = Spread(i, 31, 8000), y = Spread(i, 32, 8000);
        SightObstacleRecord r;
        r.SetVertices(
            {{x, y, 0, 30}, {x + 50, y, 0, 30}, {x + 50, y + 40, 0, 30}, {x, y + 40, 0, 30}});
        // The box has the height at index 1 and y at index 2, while the vertices give x and y
        // first and the heights after.
        r.boxMin[0] = x;
        r.boxMin[2] = y;
        r.boxMax[0] = x + 50;
        r.boxMax[1] = 30;
        r.boxMax[2] = y + 40;
        obstacles.push_back(r);
    }
    // 128 bytes a row, 470 rows: about 61 KB of bitmap per mask.
    const std::vector<uint8_t> row(128, 0x5A);
    std::vector<uint8_t> literal;
    // Neighbouring bytes always differ (0, 37, 74 and so on, wrapping at 256), so a row offers no
    // run of equal bytes to shorten.
    for (int i = 0; i < 128; ++i) literal.push_back(static_cast<uint8_t>(i * 37));
    const std::vector<std::vector<uint8_t>> rows(470, literal);
    MaskRecord mask;
    mask.flags = 0x4;
    // The size must match the rows: 128 bytes of 8 pixels make 1024, and there are 470 rows.
    mask.width = 1024;
    mask.height = 470;
    mask.data = MaskRecord::EncodeRows(rows);
    std::vector<std::vector<MaskRecord>> masks(3);
    // The bitmap is encoded once and copied with each mask; only the position changes. At about
    // 60,000 bytes each, 250 masks come to some 15 MB.
    for (uint32_t i = 0; i < 250; ++i) {
        mask.x = static_cast<uint16_t>(Spread(i, 41, 7000));
        mask.y = static_cast<uint16_t>(Spread(i, 42, 7000));
        masks[i % 3].push_back(mask);
    }
    std::vector<LevelBytes> tactical;
    for (uint32_t i = 0; i < 5000; ++i) {
        LevelBytes entry;
        GeometryRecordWriter::Rally(
            entry, {{static_cast<int16_t>(Spread(i, 51, 8000)), 40}, 0xFFFF, 0}, 1);
        tactical.push_back(entry);
    }
    HunkFile level;
    level.Hunk("MOVE", W::Motion(layers));
    level.Hunk("SGHT", W::Sights(obstacles));
    level.Hunk("MASK", W::Masks(masks));
    // Tags are four characters, as the reading loop expects, so this one is padded with two
    // spaces.
    level.Hunk("AI  ", W::Tactical(tactical));
    return level;
}

void LoadBench()
{
    const HunkFile level = SyntheticLevel();
    const std::string name = "grid_lookup_bench_level.mwd";
    level.Save(name);
    AddSearchPath("");
    const size_t size = level.Data().size();
    // Once false it stays false through all runs. A failure shows in the printed line only, not in
    // the exit code.
    bool ok = true;
    const double loadTime = Seconds(
        [&] {
            MWSector::ResetIdCounter();
            MWFastFindGrid grid;
            MWPathFinder finder;
            // 128 cells of 64 cover 8192 pixels, enough for the farthest area edge, just under
            // 8120.
            grid.SetSize(128, 128);
            VCFile file;
            file.Open(name, VCFile::ModeRead);
            while (file.Tell() < file.GetSize()) {
                char tag[4];
                uint32_t length = 0;
                file.Serialize(tag, 4);
                file.Serialize(&length, 4);
                // Taken after the tag and length have been read, because the length counts the
                // body alone.
                const uint32_t end = file.Tell() + length;
                const MWRecordReader::Limit limit(end);
                // A tag that matches no loader leaves this at 0, so any such hunk with a body
                // counts as failed.
                uint32_t consumed = 0;
                const std::string t(tag, 4);
                if (t == "MOVE") consumed = grid.LoadMotionHunk(file, &finder);
                if (t == "SGHT") consumed = grid.LoadSightHunk(file);
                if (t == "MASK") consumed = grid.LoadMaskHunk(file);
                if (t == "AI  ") consumed = grid.LoadTacticalHunk(file);
                ok = ok && consumed == length;
                // Jumping to the computed end puts the next header in place even if a loader read
                // too little or too much.
                file.Seek(static_cast<int32_t>(end), 0);
            }
            // After a failed hunk the compaction is skipped, so the time then covers less work.
            ok = ok && grid.CompactTables();
        },
        3);
    // Allocated before the timing, so the baseline is just opening and reading the file.
    std::vector<uint8_t> bytes(size);
    const double readTime = Seconds([&] {
        VCFile file;
        file.Open(name, VCFile::ModeRead);
        file.Serialize(bytes.data(), static_cast<uint32_t>(size));
    });
    // Both timings open the file by name, so it can go only after the second.
    std::remove(name.c_str());
    std::printf("synthetic level of %.1f MB read and compacted: %.1f ms%s\n", size / 1048576.0,
                loadTime * 1e3, ok ? "" : " (A HUNK FAILED)");
    std::printf("baseline reading its bytes in one go:           %.1f ms\n", readTime * 1e3);
}

} // namespace

int main()
{
    LookupBench();
    LoadBench();
    return 0;
}
