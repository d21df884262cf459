// Test support for the path finder: a grid and a finder loaded from a "MOVE" payload of our
// level writer (motion half, then graph half), as the level load reads it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "AI/MWPathFinder.h"
#include "LevelWriter/GeometryHunkWriter.h"
#include "LevelWriter/PathGraphWriter.h"
#include "LevelWriter/RectangleLevel.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSector.h"
#include "support/World/LevelBytesFile.h"

struct PathWorld {
    MWFastFindGrid grid;
    MWPathFinder finder;
    uint32_t motionBytes = 0;
    uint32_t graphBytes = 0;

    // The grid covers width x height pixels; false when either half fails.
    bool Load(uint16_t width, uint16_t height,
              const std::vector<GeometryHunkWriter::MotionLayer>& layers, const PathGraph& graph)
    {
        LevelBytes bytes = GeometryHunkWriter::Motion(layers);
        graph.Write(bytes);
        return Load(width, height, bytes.Data());
    }
    bool Load(const RectangleLevel& level)
    {
        return Load(level.width, level.height, level.MoveHunk().Data());
    }
    bool Load(uint16_t width, uint16_t height, const std::vector<uint8_t>& payload)
    {
        MWSector::ResetIdCounter();
        finder.SetGrid(&grid);
        if (!grid.SetSize(static_cast<uint16_t>(width / 64), static_cast<uint16_t>(height / 64)))
            return false;
        LevelBytesFile in(payload);
        motionBytes = grid.LoadMotionHunk(in.file, &finder);
        if (motionBytes == MWFastFindGrid::kHunkFailed) return false;
        graphBytes = finder.LoadGraph(in.file);
        if (!grid.CompactTables()) return false;
        return graphBytes != MWPathFinder::kGraphRefused &&
               motionBytes + graphBytes == payload.size();
    }

    std::vector<VCGeoPoint2D> Route() const { return finder.result; }
};

// One free-standing node for hand-built graphs: position, outline edges, free corners.
inline PathGraphNode HandNode(int16_t x, int16_t y, std::vector<uint8_t> free, int16_t fx = 0,
                              int16_t fy = 0, int16_t sx = 0, int16_t sy = 0)
{
    PathGraphNode node;
    node.x = x;
    node.y = y;
    node.firstX = fx;
    node.firstY = fy;
    node.secondX = sx;
    node.secondY = sy;
    node.freeCorners = std::move(free);
    return node;
}

// Layer 0 with one area over the whole level and the given blocking rectangles; an empty
// lift layer above.
inline std::vector<GeometryHunkWriter::MotionLayer>
OneArea(int16_t width, int16_t height, const std::vector<LevelRectangle>& blocks = {})
{
    GeometryHunkWriter::MotionArea area;
    area.polygon = {{0, 0}, {width, 0}, {width, height}, {0, height}};
    area.segments = {{{0, 0}, {width, 0}},
                     {{width, 0}, {width, height}},
                     {{width, height}, {0, height}},
                     {{0, height}, {0, 0}}};
    GeometryHunkWriter::MotionLayer ground;
    ground.areas.push_back(area);
    for (const LevelRectangle& r : blocks)
        ground.sectors.push_back({{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}});
    return {ground, GeometryHunkWriter::MotionLayer{}};
}
