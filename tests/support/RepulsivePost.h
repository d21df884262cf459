// An object whose repulsive point stands at its ground point in a walker's way (never its own):
// the obstacle avoidance tests detour round it.
#pragma once

#include "World/MWRepulsivePoint.h"
#include "support/TestElement.h"

class RepulsivePost : public TestElement {
public:
    explicit RepulsivePost(float width = 6.0f)
    {
        kind = 0x001;
        point.SetRadii(3.0f, width);
    }
    void AddRepulsivePoints(CursorList<MWRepulsivePoint*>& points, CursorList<MWRepulsiveLine*>&,
                            const MWPositionInterface* asker) override
    {
        if (asker == sprite) return;
        point.x = sprite->groundPoint.x;
        point.y = sprite->groundPoint.y;
        points.AddTail(&point);
    }
    MWRepulsivePoint point;
};
