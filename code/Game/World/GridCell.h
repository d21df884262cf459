// The compact lists of one 64 x 64 cell of one layer, in list order 0 to 4: points, lines,
// sectors, sight obstacles and masks. The cell only refers to its objects.
#pragma once

#include "World/GridItemList.h"

class MWPoint;
class MWLine;
class MWSector;
class MWSightObstacle;
class MWMask;

class GridCell {
public:
    GridItemList<MWPoint> points;
    GridItemList<MWLine> lines;
    GridItemList<MWSector> sectors;
    GridItemList<MWSightObstacle> obstacles;
    GridItemList<MWMask> masks;
};
