// Test support for the grid: sectors made from corner lists, obstacles read from records of our
// level writer, and a grid of the usual 1000 x 700 level with its layers set.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "LevelWriter/SightObstacleRecord.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSector.h"
#include "World/MWSightObstacle.h"
#include "support/World/LevelBytesFile.h"

// A new sector of the given kind (or kind class) whose polygon and box hold the corners.
template <typename Sector = MWSector>
Sector* MakeSector(uint32_t kind, std::initializer_list<VCGeoPoint2D> corners)
{
    auto* sector = new Sector();
    sector->kindBits = kind;
    for (const VCGeoPoint2D& corner : corners) {
        sector->AddPoint(corner);
        sector->box.IncludePoint(corner);
    }
    return sector;
}

// The level writer's record of a block from (x0, y0) to (x1, y1) whose flat top is `top` high.
inline SightObstacleRecord BlockRecord(float x0, float y0, float x1, float y1, float top)
{
    SightObstacleRecord r;
    r.SetVertices({{x0, y0, 0, top}, {x1, y0, 0, top}, {x1, y1, 0, top}, {x0, y1, 0, top}});
    r.boxMin[0] = x0;
    r.boxMin[1] = 0;
    r.boxMin[2] = y0;
    r.boxMax[0] = x1;
    r.boxMax[1] = top;
    r.boxMax[2] = y1;
    return r;
}

// A new obstacle read from the record.
inline MWSightObstacle* ReadObstacle(const SightObstacleRecord& record)
{
    LevelBytes bytes;
    record.Write(bytes);
    LevelBytesFile in(bytes.Data());
    auto* obstacle = new MWSightObstacle();
    EXPECT_GT(obstacle->LoadFromLevel(in.file), 0);
    return obstacle;
}

// 1000 x 700 pixels: 15 x 10 cells; layers 0 to `layers`.
class LevelGrid : public ::testing::Test {
protected:
    void SetUpGrid(uint16_t layers)
    {
        ASSERT_TRUE(grid.SetSize(1000 / 64, 700 / 64));
        ASSERT_TRUE(grid.SetLayerCount(layers));
    }
    void SetUp() override { SetUpGrid(1); }

    // Whether the object is in the compact cell (cx, cy) list of the given kind.
    template <typename T>
    static bool InList(const GridItemList<T>& list, const T* item)
    {
        for (T* entry : list)
            if (entry == item) return true;
        return false;
    }
    const GridCell& Cell(int cx, int cy, uint16_t layer = 0) const
    {
        return *grid.GetCell(grid.GetCellIndex(VCGeoPoint2D(cx * 64.0f, cy * 64.0f), layer));
    }

    MWFastFindGrid grid;
};
