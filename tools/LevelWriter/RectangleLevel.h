// Generates levels of axis-aligned rectangles with their path graph: one walkable area over the
// whole level (plus the empty lift layer), the rectangles as blocking polygons, a node at each
// rectangle's outer corners (and along its long sides when asked), free corners per footprint
// class, and links with corner tables wherever a footprint sweeps straight between two corners
// (cost: the distance between the nodes). The area is the first sector the motion hunk
// creates, so its id 0 is the area's key.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "LevelWriter/GeometryHunkWriter.h"
#include "LevelWriter/LevelBytes.h"
#include "LevelWriter/PathGraphWriter.h"

struct LevelRectangle {
    int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct RectangleLevelOptions {
    uint16_t width = 2048;
    uint16_t height = 2048;
    uint16_t rectangleCount = 60;
    int16_t minSide = 40;
    int16_t maxSide = 160;
    // Least free distance between two rectangles and from the level's edge.
    int16_t gap = 48;
    std::vector<std::pair<float, float>> footprints = {{8.0f, 8.0f}, {16.0f, 12.0f}};
    // Nodes further apart are not linked (0: no limit).
    float maxLinkLength = 0.0f;
    uint32_t seed = 1;
};

class RectangleLevel {
public:
    // Rectangles placed at random (fewer when they do not fit), then the graph.
    static RectangleLevel Generate(const RectangleLevelOptions& options);
    // The graph for the given rectangles; with `maxSideGap` a side longer than it also has
    // nodes along it, no two further apart than that (0: nodes at the corners only).
    static RectangleLevel FromRectangles(uint16_t width, uint16_t height,
                                         std::vector<LevelRectangle> rectangles,
                                         std::vector<std::pair<float, float>> footprints,
                                         float maxLinkLength = 0.0f, float maxSideGap = 0.0f);

    // Whether the box of half size (w - 1, h - 1) round the point stays inside the level and off
    // every rectangle.
    bool IsFree(float x, float y, size_t footprint) const;
    // Whether that box moves straight from a to b without meeting a rectangle.
    bool IsSweepFree(float ax, float ay, float bx, float by, size_t footprint) const;

    // Layer 0 with the area and the rectangles; layer 1 (lifts) empty.
    std::vector<GeometryHunkWriter::MotionLayer> MotionLayers() const;
    // The whole "MOVE" payload: the motion half, then the graph half.
    LevelBytes MoveHunk() const;

    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<LevelRectangle> rectangles;
    PathGraph graph;

private:
    void BuildGraph(float maxLinkLength, float maxSideGap);
};
