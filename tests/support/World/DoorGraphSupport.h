// Door graphs built in code: a connection between two areas, listed in both areas (side A's
// list going A to B, side B's going B to A) and in the grid's connection table, which owns it.
#pragma once

#include "World/MWConnection.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSectorMotionArea.h"

// A connection from side A at point a to side B at point b, its middle point half way.
inline MWConnection* MakeListedDoor(MWFastFindGrid& grid, MWSectorMotionArea* sideA, VCGeoPoint2D a,
                                    MWSectorMotionArea* sideB, VCGeoPoint2D b)
{
    auto* door = new MWConnection();
    door->sideA = sideA;
    door->sideB = sideB;
    door->pointA = a;
    door->pointB = b;
    door->middlePoint = VCGeoPoint2D((a.x + b.x) / 2, (a.y + b.y) / 2);
    sideA->AddConnection(door, MWConnection::kDirectionAToB);
    sideB->AddConnection(door, MWConnection::kDirectionBToA);
    grid.GetConnectionTable().push_back(door);
    return door;
}
