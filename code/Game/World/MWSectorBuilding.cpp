#include "World/MWSectorBuilding.h"

#include "Elements/MWElementActor.h"
#include "World/MWConnection.h"
#include "World/MWFastFindGrid.h"
#include "World/MWRecordReader.h"

uint32_t MWSectorBuilding::Load(VCFile& file, MWFastFindGrid& grid)
{
    MWRecordReader reader(file);
    uint16_t recordCapacity = 0;
    uint16_t actorCount = 0;
    if (!reader.Read(recordCapacity) || !reader.Read(actorCount))
        return MWFastFindGrid::kHunkFailed;
    // Every building holds the same number of actors, whatever the record says.
    capacity = kCapacity;
    const std::vector<MWElementActor*>* actors = grid.GetWorldActors();
    const size_t known = actors != nullptr ? actors->size() : 0;
    std::vector<MWElement*> inside;
    for (uint16_t i = 0; i < actorCount; ++i) {
        uint16_t index = 0;
        if (!reader.Read(index) || index >= known) return MWFastFindGrid::kHunkFailed;
        inside.push_back((*actors)[index]);
    }
    uint16_t doorCount = 0;
    if (!reader.Read(doorCount) || grid.GetLayerCount() == 0) return MWFastFindGrid::kHunkFailed;
    uint32_t consumed = reader.Consumed();
    MWConnection* lastDoor = nullptr;
    for (uint16_t i = 0; i < doorCount; ++i) {
        auto* door = new MWConnection();
        // The table owns the door from here on, whatever its record holds.
        grid.GetConnectionTable().push_back(door);
        const uint32_t bytes = door->Load(file, grid, this);
        if (bytes == MWFastFindGrid::kHunkFailed) return bytes;
        consumed += bytes;
        lastDoor = door;
    }
    // The actors inside wait, out of play, until somebody comes in; with a door they stand at
    // its inner point, without one where their own records put them.
    const uint16_t lastLayer = static_cast<uint16_t>(grid.GetLayerCount() - 1);
    for (MWElement* actor : inside) {
        actorsInside.AddTail(actor);
        actor->active = 0;
        actor->position.layer = lastLayer;
        actor->position.enteredSector = this;
        if (lastDoor != nullptr) {
            actor->position.x = lastDoor->pointB.x;
            actor->position.y = lastDoor->pointB.y;
        }
        actor->position.Update();
    }
    return consumed;
}
