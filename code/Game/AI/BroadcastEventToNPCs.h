// Placeholder for the broadcast of a happening to every NPC: only the logging that the world
// does for each one. The behaviour subsystem replaces it with the delivery to the NPCs.
// Replaced by: the behaviour code's broadcast, which queues the happening as an event with every
//   NPC within its range for its behaviour object to react on.
// Stands since 2026-12-14, when the picture patches and zone occupancy landed.
#pragma once

#include <cstdint>

#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

class MWElementActor;

void BroadcastEventToNPCs(uint8_t type, const VCGeoPoint2D& position, uint16_t intensity,
                          const MWElementActor* actor);
