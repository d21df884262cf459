// Placeholder for the broadcast of a happening to every NPC: only the logging that the world
// does for each one. The behaviour subsystem replaces it with the delivery to the NPCs.
#pragma once

#include <cstdint>

#include "Geometry/VCGeoPoint2D.h"

class MWElementActor;

void BroadcastEventToNPCs(uint8_t type, const VCGeoPoint2D& position, uint16_t intensity,
                          const MWElementActor* actor);
