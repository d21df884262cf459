// One request for a route: what an actor's step asks the path finder to search. Made by the
// actor that has to move; owned by the path finder from RequestPath until Update hands it out,
// then by whoever took it.
#pragma once

#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

#include <cstdint>

class MWElement;
class MWElementActor;
class MWSequenceElement;

struct MWPathRequest {
    uint16_t layer = 0;
    // Set by nobody and read by nobody; kept through saves.
    uint16_t spare = 0;
    // Motion-area sector under the requester; 0xFFFF for none.
    uint16_t sectorId = 0xFFFF;
    VCGeoPoint2D start;
    VCGeoPoint2D goal;
    MWSequenceElement* step = nullptr;
    // The actor that will walk the route.
    MWElementActor* actor = nullptr;
    // Handed to the route's last order.
    MWElement* target = nullptr;
    // Footprint class: index into the path graph's footprint table.
    uint16_t footprint = 0;
    // Carried by every order of the route.
    int32_t actionCode = 0;
    uint8_t flag = 0;
    // 0 for player characters and the horses they ride, 1 for everyone else; lower first.
    uint8_t priority = 1;
    // Handed to the route's last order.
    float parameter = 0.0f;
    // 1: the start was pushed out of an obstacle.
    uint8_t startMoved = 0;
    // Tick at which the search found no route; the world's alone.
    uint32_t failureTick = 0;
};
