// A walkable area of the level: the ground that actors move on, joined to its neighbours by
// connections. Owned by the geometry database; lifts and buildings are kinds of it.
#pragma once

#include "VCLIBNG/Containers/CursorList.h"
#include "World/MWSector.h"

class MWConnection;
class MWSightObstacle;

class MWSectorMotionArea : public MWSector {
public:
    static constexpr uint32_t kKind = kKindWalkable | kKindRepulsiveEdges;

    // The connections leading off the area and, beside each, 1 when the area is its side A,
    // 0 when side B. Not owned.
    CursorList<MWConnection*> connections;
    CursorList<uint8_t> sides;
    // The sight obstacles that stand on the area. Not owned.
    CursorList<MWSightObstacle*> obstacles;
    // The area's index in its layer of the path graph, written when the graph is loaded.
    uint16_t pathArea = 0;
    // Set by the level script: the area keeps an emergency box for actors stuck on it.
    uint8_t emergencyBox = 0;

    MWSectorMotionArea() : MWSector(kKind) {}
    explicit MWSectorMotionArea(uint32_t kind) : MWSector(kind) {}

    void AddConnection(MWConnection* connection, uint8_t side);
    // The end on this area's side of the first and of the second connection (the climbing
    // area's bottom and top); (0, 0) when there is no such connection.
    VCGeoPoint2D GetFirstConnectionPoint() { return GetConnectionPoint(0); }
    VCGeoPoint2D GetSecondConnectionPoint() { return GetConnectionPoint(1); }
    VCGeoPoint2D GetConnectionPoint(uint32_t index);
    // Where the first connection leads: its end on the other side, that side's area and layer.
    // A fall from the area starts there. (0, 0), null and 0 without a first connection.
    VCGeoPoint2D GetFirstConnectionSpot();
    MWSectorMotionArea* GetFirstConnectionArea();
    uint16_t GetFirstConnectionLayer();
    // The obstacle whose top lies under the point, or null; defined with the sight obstacles.
    MWSightObstacle* FindObstacleAt(const VCGeoPoint2D& point);
    // Highlights the usable doors of the area; a wagon door only asks its train for a refresh.
    void DrawOpenDoors();
};
