/*
 * Keeps the connections of a walkable area and answers where they start and lead. Two parallel
 * lists carry this: the connection and, at the same index, a flag that is non-zero when the area
 * is its side A. Point queries pick the near end by that flag, the first-connection queries take
 * the far end, and door drawing walks the connections alone.
 */
#include "World/MWSectorMotionArea.h"

#include "World/MWConnection.h"
#include "World/MWSectorDoor.h"

void MWSectorMotionArea::AddConnection(MWConnection* connection, uint8_t side)
{
    // Both lists must grow together, since a connection's side is found by its index alone.
    connections.AddTail(connection);
    sides.AddTail(side);
}

VCGeoPoint2D MWSectorMotionArea::GetConnectionPoint(uint32_t index)
{
    // An index past either list gives a default point, so an area with one connection answers
    // index 1 that way.
    if (index >= connections.GetCount() || index >= sides.GetCount()) return {};
    const MWConnection* connection = *connections.GetAt(static_cast<int32_t>(index));
    if (connection == nullptr) return {};
    const uint8_t onSideA = *sides.GetAt(static_cast<int32_t>(index));
    return onSideA != 0 ? connection->pointA : connection->pointB;
}

// The first connection and whether this area is its side A; null without one.
static const MWConnection* FirstConnection(MWSectorMotionArea& area, bool& onSideA)
{
    if (area.connections.GetCount() == 0 || area.sides.GetCount() == 0) return nullptr;
    onSideA = *area.sides.GetAt(0) != 0;
    return *area.connections.GetAt(0);
}

VCGeoPoint2D MWSectorMotionArea::GetFirstConnectionSpot()
{
    bool onSideA = false;
    const MWConnection* connection = FirstConnection(*this, onSideA);
    if (connection == nullptr) return {};
    // The opposite choice to GetConnectionPoint: with the flag at 1 that one returns pointA and
    // this one pointB.
    return onSideA ? connection->pointB : connection->pointA;
}

MWSectorMotionArea* MWSectorMotionArea::GetFirstConnectionArea()
{
    bool onSideA = false;
    const MWConnection* connection = FirstConnection(*this, onSideA);
    if (connection == nullptr) return nullptr;
    return onSideA ? connection->sideB : connection->sideA;
}

uint16_t MWSectorMotionArea::GetFirstConnectionLayer()
{
    bool onSideA = false;
    const MWConnection* connection = FirstConnection(*this, onSideA);
    if (connection == nullptr) return 0;
    return onSideA ? connection->layerB : connection->layerA;
}

void MWSectorMotionArea::DrawOpenDoors()
{
    const int32_t n = static_cast<int32_t>(connections.GetCount());
    for (int32_t i = 0; i < n; ++i) {
        MWConnection* connection = *connections.GetAt(i);
        if (connection == nullptr || connection->doorPolygon == nullptr || !connection->usable)
            continue;
        // A wagon's doors move with the train, which redraws them when it refreshes.
        if (connection->wagonDoor)
            connection->refreshRequest = 1;
        else
            connection->doorPolygon->DrawFilled(kDoorColour, kDoorValue, 0);
    }
}
