// Placeholder for a happening sent to every NPC: position, type, range, intensity, the posse
// member concerned and a flag. Copied by whoever keeps it. The behaviour subsystem replaces it.
// Replaced by: the behaviour code's event record, queued with each NPC it reaches and handled by
//   that NPC's behaviour object.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

#include <cstdint>

struct MWBroadcastEvent {
    VCGeoPoint2D position;
    uint8_t type = 0;
    uint16_t range = 0;
    uint16_t intensity = 0;
    uint16_t memberIndex = 0xFFFF;
    uint8_t flag = 0;
};
