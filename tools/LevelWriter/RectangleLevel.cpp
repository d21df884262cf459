/*
 * Makes a test level of axis-parallel rectangles together with the path graph around them.
 * Generate draws rectangles from a seed and hands them to FromRectangles, which stores the fields
 * and then runs BuildGraph. That places nodes on the rectangles' outlines, finds where each
 * footprint can stand beside them, and links the pairs between which some footprint can pass
 * straight. MotionLayers describes the same rectangles as sectors, and MoveHunk writes both
 * halves.
 */
#include "LevelWriter/RectangleLevel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace {

// A small generator of our own, so that a seed gives the same level everywhere.
class Lcg {
public:
    explicit Lcg(uint32_t seed) : state(seed) {}
    int Range(int lo, int hi)
    {
        // Both ends are included, and hi must not be below lo. The low eight bits are dropped
        // because in a generator of this kind they repeat after short periods. Each call moves the
        // state on, so changing the order of draws changes the level.
        state = state * 1664525u + 1013904223u;
        return lo + static_cast<int>((state >> 8) % static_cast<uint32_t>(hi - lo + 1));
    }

private:
    uint32_t state;
};

// Whether the segment meets the closed box.
bool SegmentMeetsBox(float ax, float ay, float bx, float by, float x0, float y0, float x1, float y1)
{
    // t0 to t1 is the part of the segment inside the slabs seen so far. From (0, 0) to (10, 10)
    // against x 4 to 6 and y 2 to 5, x leaves 0.4 to 0.6 and y narrows it to 0.4 to 0.5: they
    // meet.
    float t0 = 0.0f, t1 = 1.0f;
    const float a[2] = {ax, ay}, d[2] = {bx - ax, by - ay};
    const float lo[2] = {x0, y0}, hi[2] = {x1, y1};
    for (int axis = 0; axis < 2; ++axis) {
        // Parallel to this slab, the segment is inside it or misses altogether, and dividing by
        // zero is avoided. A segment of no length becomes a point test.
        if (d[axis] == 0.0f) {
            if (a[axis] < lo[axis] || a[axis] > hi[axis]) return false;
            continue;
        }
        float ta = (lo[axis] - a[axis]) / d[axis];
        float tb = (hi[axis] - a[axis]) / d[axis];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

// Bits for where a body's centre sits from a node: 1 up left, 2 up right, 4 down right, 8 down
// left, with y growing downwards.
constexpr uint8_t kCorners[4] = {1, 2, 4, 8};

} // namespace

RectangleLevel RectangleLevel::Generate(const RectangleLevelOptions& options)
{
    Lcg random(options.seed);
    std::vector<LevelRectangle> placed;
    const int gap = options.gap;
    // The limit of 200 attempts per rectangle ends the loop on a crowded level, which then holds
    // fewer than asked.
    for (int attempt = 0;
         attempt < options.rectangleCount * 200 && placed.size() < options.rectangleCount;
         ++attempt) {
        const int w = random.Range(options.minSide, options.maxSide);
        const int h = random.Range(options.minSide, options.maxSide);
        // Keeps both position ranges below from being empty: with width 100 and gap 10, a side of
        // 79 leaves x 10 to 11, while 80 stops here. One such draw ends placement.
        if (w + 2 * gap >= options.width || h + 2 * gap >= options.height) break;
        const int x = random.Range(gap, options.width - gap - w);
        const int y = random.Range(gap, options.height - gap - h);
        const LevelRectangle r{static_cast<int16_t>(x), static_cast<int16_t>(y),
                               static_cast<int16_t>(x + w), static_cast<int16_t>(y + h)};
        bool apart = true;
        // A gap along one axis is enough: with gap 10, a rectangle ending at x 50 allows a
        // neighbour from x 60, whatever their heights.
        for (const LevelRectangle& o : placed)
            if (!(r.x1 + gap <= o.x0 || o.x1 + gap <= r.x0 || r.y1 + gap <= o.y0 ||
                  o.y1 + gap <= r.y0)) {
                apart = false;
                break;
            }
        if (apart) placed.push_back(r);
    }
    return FromRectangles(options.width, options.height, std::move(placed), options.footprints,
                          options.maxLinkLength);
}

RectangleLevel RectangleLevel::FromRectangles(uint16_t width, uint16_t height,
                                              std::vector<LevelRectangle> rectangles,
                                              std::vector<std::pair<float, float>> footprints,
                                              float maxLinkLength, float maxSideGap)
{
    RectangleLevel level;
    level.width = width;
    level.height = height;
    level.rectangles = std::move(rectangles);
    level.graph.footprints = std::move(footprints);
    // Comes last, since the free tests inside read the size, rectangles and footprints set above.
    level.BuildGraph(maxLinkLength, maxSideGap);
    return level;
}

bool RectangleLevel::IsFree(float x, float y, size_t footprint) const
{
    // One less than the half size, so a body resting exactly against a wall is free: with half
    // width 10 and a wall at x 100, a centre at 90 reaches 99. BuildGraph tests just such
    // positions.
    const float ex = graph.footprints[footprint].first - 1;
    const float ey = graph.footprints[footprint].second - 1;
    if (x - ex <= 0 || y - ey <= 0 || x + ex >= width || y + ey >= height) return false;
    for (const LevelRectangle& r : rectangles)
        if (!(x + ex < r.x0 || x - ex > r.x1 || y + ey < r.y0 || y - ey > r.y1)) return false;
    return true;
}

bool RectangleLevel::IsSweepFree(float ax, float ay, float bx, float by, size_t footprint) const
{
    const float ex = graph.footprints[footprint].first - 1;
    const float ey = graph.footprints[footprint].second - 1;
    // Growing each rectangle by the body's extents reduces the moving body to its centre line. The
    // level's edges need no test for BuildGraph's links: both ends passed IsFree, and a straight
    // line between them stays inside.
    for (const LevelRectangle& r : rectangles)
        if (SegmentMeetsBox(ax, ay, bx, by, r.x0 - ex, r.y0 - ey, r.x1 + ex, r.y1 + ey))
            return false;
    return true;
}

void RectangleLevel::BuildGraph(float maxLinkLength, float maxSideGap)
{
    const size_t classes = graph.footprints.size();
    // All nodes go into layer 0; layer 1 stays empty, matching the two layers MotionLayers gives.
    graph.layers.assign(2, {});
    PathGraph::Area area;
    std::vector<PathGraphNodeRef> refs;
    // One group per rectangle: its corners clockwise from the top left. The edge directions
    // make every point inside the rectangle lie on the closed side of both.
    for (size_t i = 0; i < rectangles.size(); ++i) {
        const LevelRectangle& r = rectangles[i];
        const int16_t xs[4] = {r.x0, r.x1, r.x1, r.x0};
        const int16_t ys[4] = {r.y0, r.y0, r.y1, r.y1};
        const int16_t insideX[4] = {1, -1, -1, 1};
        const int16_t insideY[4] = {1, 1, -1, -1};
        PathGraph::Group group;
        const auto add = [&](PathGraphNode node) {
            for (size_t k = 0; k < classes; ++k) {
                uint8_t mask = 0;
                for (uint8_t bit : kCorners) {
                    const float w = graph.footprints[k].first, h = graph.footprints[k].second;
                    const float cx = (bit == 1 || bit == 8) ? node.x - w : node.x + w;
                    const float cy = (bit == 1 || bit == 2) ? node.y - h : node.y + h;
                    // With room all round, a rectangle's top left corner gets mask 1 + 2 + 8 = 11,
                    // as position 4 lies over the rectangle.
                    if (IsFree(cx, cy, k)) mask |= bit;
                }
                node.freeCorners.push_back(mask);
            }
            // Taken before the push, so the group's size is the index this node is about to get.
            refs.push_back({0, 0, static_cast<uint16_t>(i), static_cast<uint16_t>(group.size())});
            group.push_back(std::move(node));
        };
        for (int c = 0; c < 4; ++c) {
            PathGraphNode node;
            node.x = xs[c];
            node.y = ys[c];
            // The first edge is horizontal and the second vertical: (-1, 0) and (0, 1) at the top
            // left, both reversed at the bottom right.
            node.firstX = static_cast<int16_t>(-insideY[c]);
            node.secondY = insideX[c];
            add(std::move(node));
        }
        // Along a long side, nodes between its corners: the search seeds only nodes near the
        // start and the goal, so a walk straight across the middle of a long wall finds one
        // there to set out from. Both edges of such a node run along the side, so only the
        // side's outer half is open.
        if (maxSideGap > 0)
            for (int c = 0; c < 4; ++c) {
                const int x0 = xs[c], y0 = ys[c], x1 = xs[(c + 1) % 4], y1 = ys[(c + 1) % 4];
                const int length = std::abs(x1 - x0) + std::abs(y1 - y0);
                // A side of 250 with a gap of 100 gives 3 pieces, so two nodes, at 83 and 166 from
                // its start.
                const int pieces = static_cast<int>(std::ceil(float(length) / maxSideGap));
                // The side's direction, clockwise round the rectangle, turned round.
                const int16_t ex = static_cast<int16_t>(x1 > x0 ? -1 : x1 < x0 ? 1 : 0);
                const int16_t ey = static_cast<int16_t>(y1 > y0 ? -1 : y1 < y0 ? 1 : 0);
                for (int p = 1; p < pieces; ++p) {
                    PathGraphNode node;
                    node.x = static_cast<int16_t>(x0 + (x1 - x0) * p / pieces);
                    node.y = static_cast<int16_t>(y0 + (y1 - y0) * p / pieces);
                    node.firstX = node.secondX = ex;
                    node.firstY = node.secondY = ey;
                    add(std::move(node));
                }
            }
        area.push_back(std::move(group));
    }
    graph.layers[0].push_back(std::move(area));

    std::map<std::vector<uint8_t>, uint16_t> known;
    // Shares one index among equal tables, which keeps the table list short.
    auto tableIndex = [&](const PathGraphCornerTable& table) {
        std::vector<uint8_t> key{table.usable, table.arrival};
        key.insert(key.end(), table.origins.begin(), table.origins.end());
        // No corner bit has this value, so it marks where origins end: origins 1 with targets 2, 4
        // stay apart from origins 1, 2 with target 4.
        key.push_back(0xEE);
        key.insert(key.end(), table.targets.begin(), table.targets.end());
        auto found = known.find(key);
        if (found != known.end()) return found->second;
        const uint16_t index = graph.AddTable(table);
        known.emplace(std::move(key), index);
        return index;
    };
    const uint16_t closed = tableIndex(PathGraphCornerTable{0xFF, 0, {}, {}});
    auto corner = [&](const PathGraphNode& node, uint8_t bit, size_t k, float& x, float& y) {
        const float w = graph.footprints[k].first, h = graph.footprints[k].second;
        x = (bit == 1 || bit == 8) ? node.x - w : node.x + w;
        y = (bit == 1 || bit == 2) ? node.y - h : node.y + h;
    };
    for (size_t i = 0; i < refs.size(); ++i)
        for (size_t j = i + 1; j < refs.size(); ++j) {
            // A pair adds two links, whose indices must fit 16 bits. When room runs out, the graph
            // keeps the links made so far.
            if (graph.links.size() + 2 > 0xFFFF) return;
            // These references survive AddLink, which grows the link lists but not the groups
            // holding the nodes.
            const PathGraphNode& a = graph.Node(refs[i]);
            const PathGraphNode& b = graph.Node(refs[j]);
            const float cost = std::hypot(float(b.x - a.x), float(b.y - a.y));
            // A limit of zero or less allows any length.
            if (maxLinkLength > 0 && cost > maxLinkLength) continue;
            std::vector<uint16_t> forward, backward;
            bool open = false;
            for (size_t k = 0; k < classes; ++k) {
                PathGraphCornerTable there, back;
                for (uint8_t ca : kCorners) {
                    if ((a.freeCorners[k] & ca) == 0) continue;
                    for (uint8_t cb : kCorners) {
                        if ((b.freeCorners[k] & cb) == 0) continue;
                        float ax, ay, bx, by;
                        corner(a, ca, k, ax, ay);
                        corner(b, cb, k, bx, by);
                        if (!IsSweepFree(ax, ay, bx, by, k)) continue;
                        // Origins and targets run in parallel, one entry per passable pair: 1 to 2
                        // and 1 to 4 give origins 1, 1, targets 2, 4 and arrival 6.
                        there.origins.push_back(ca);
                        there.targets.push_back(cb);
                        there.arrival |= cb;
                        back.origins.push_back(cb);
                        back.targets.push_back(ca);
                        back.arrival |= ca;
                    }
                }
                // A blocked class still needs an entry, because a link's tables are indexed by
                // footprint class.
                if (there.origins.empty()) {
                    forward.push_back(closed);
                    backward.push_back(closed);
                } else {
                    open = true;
                    forward.push_back(tableIndex(there));
                    backward.push_back(tableIndex(back));
                }
            }
            if (!open) continue;
            graph.AddLink(refs[i], refs[j], cost, forward);
            graph.AddLink(refs[j], refs[i], cost, backward);
        }
}

std::vector<GeometryHunkWriter::MotionLayer> RectangleLevel::MotionLayers() const
{
    // Motion coordinates are signed, so a level side must not exceed 32767.
    const int16_t w = static_cast<int16_t>(width), h = static_cast<int16_t>(height);
    GeometryHunkWriter::MotionArea area;
    area.polygon = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    area.segments = {{{0, 0}, {w, 0}}, {{w, 0}, {w, h}}, {{w, h}, {0, h}}, {{0, h}, {0, 0}}};
    GeometryHunkWriter::MotionLayer ground;
    ground.areas.push_back(area);
    for (const LevelRectangle& r : rectangles)
        ground.sectors.push_back({{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}});
    return {ground, GeometryHunkWriter::MotionLayer{}};
}

LevelBytes RectangleLevel::MoveHunk() const
{
    // The motion half must come first, with the graph directly after it.
    LevelBytes out = GeometryHunkWriter::Motion(MotionLayers());
    graph.Write(out);
    return out;
}
