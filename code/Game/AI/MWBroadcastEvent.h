// A happening announced to every NPC: where it happened, its type (0 to 21), how far it carries,
// how high above the ground its source was, and which posse member made it and whether that
// member stood hidden. A plain value, copied by whoever keeps it (the world's event log, the
// covering noise, a player character's own noise).
#pragma once

#include "Elements/MWLocation.h"

#include <cstdint>

struct MWBroadcastEvent {
    // The posse index of a happening that no posse member made.
    static constexpr uint16_t kNoIndex = 0xFFFF;

    MWLocation place;
    uint32_t type = 0;
    // World units, from the type.
    uint16_t range = 0;
    uint16_t height = 0;
    uint16_t posseIndex = kNoIndex;
    // The source stood inside a mask region.
    uint8_t sourceHidden = 0;
};
