// A level grid for actor tests, drawn by hand: two layers, areas and the tops of obstacles.
#pragma once

#include <gtest/gtest.h>

#include "World/MWFastFindGrid.h"
#include "World/MWSectorMotionArea.h"
#include "World/MWSectorPlane.h"
#include "World/MWSightObstacle.h"

// A grid of two layers drawn by hand: the ground (0, 0)-(900, 600) on layer 0, an upper floor
// (100, 100)-(300, 300) on layer 1, and over (150, 150)-(250, 250) the top of an obstacle on
// each layer's cells, standing on its own layer.
class PlacementGrid {
public:
    PlacementGrid()
    {
        MWSector::ResetIdCounter();
        EXPECT_TRUE(grid.SetSize(1000 / 64, 700 / 64));
        EXPECT_TRUE(grid.SetLayerCount(2));
        constexpr uint32_t kArea = MWSectorMotionArea::kKind | MWSector::kKindMotionHunk;
        // The grid owns its sectors.
        ground = Shape(new MWSectorMotionArea(kArea), 0, 0, 900, 600);
        upper = Shape(new MWSectorMotionArea(kArea), 100, 100, 300, 300);
        auto* groundTop = Shape(new MWSectorPlane, 150, 150, 250, 250);
        auto* upperTop = Shape(new MWSectorPlane, 150, 150, 250, 250);
        groundObstacle.layer = 0;
        upperObstacle.layer = 1;
        groundTop->obstacle = &groundObstacle;
        upperTop->obstacle = &upperObstacle;
        EXPECT_TRUE(grid.RegisterSector(ground, 0, true));
        EXPECT_TRUE(grid.RegisterSector(upper, 1, true));
        EXPECT_TRUE(grid.RegisterSector(groundTop, 0, true));
        EXPECT_TRUE(grid.RegisterSector(upperTop, 1, true));
        EXPECT_TRUE(grid.CompactTables());
    }
    template <class T>
    static T* Shape(T* sector, float x0, float y0, float x1, float y1)
    {
        for (const VCGeoPoint2D& corner : {VCGeoPoint2D(x0, y0), VCGeoPoint2D(x1, y0),
                                           VCGeoPoint2D(x1, y1), VCGeoPoint2D(x0, y1)}) {
            sector->AddPoint(corner);
            sector->box.IncludePoint(corner);
        }
        return sector;
    }
    MWSightObstacle groundObstacle;
    MWSightObstacle upperObstacle;
    MWFastFindGrid grid;
    MWSectorMotionArea* ground = nullptr;
    MWSectorMotionArea* upper = nullptr;
};
