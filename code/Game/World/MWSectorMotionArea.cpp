#include "World/MWSectorMotionArea.h"

#include "World/MWConnection.h"
#include "World/MWSectorDoor.h"

void MWSectorMotionArea::AddConnection(MWConnection* connection, uint8_t side)
{
    connections.AddTail(connection);
    sides.AddTail(side);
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
