// The compact per-layer lists of the level geometry database, in list order 0 to 5: points,
// lines, sectors, sight obstacles, masks and patches. The grid frees the points, lines,
// obstacles, masks and patches through these lists; the sectors belong to its sector table.
#pragma once

#include "World/GridItemList.h"

class MWPoint;
class MWLine;
class MWSector;
class MWSightObstacle;
class MWMask;
class MWPatch;

class GridLayer {
public:
    GridItemList<MWPoint> points;
    GridItemList<MWLine> lines;
    GridItemList<MWSector> sectors;
    GridItemList<MWSightObstacle> obstacles;
    GridItemList<MWMask> masks;
    GridItemList<MWPatch> patches;
};
