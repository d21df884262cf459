// Placeholder for a placed sound source: its sound, play kind, on flag and place, and the play
// request. Registered with the sound system, which owns it from then on. The sound subsystem
// replaces it.
#pragma once

#include <cstdint>

#include "Geometry/VCGeoPoint2D.h"

class MWSoundSource {
public:
    // Played once, then removed.
    static constexpr uint8_t kPlayOnce = 3;

    MWSoundSource(uint16_t sound, uint8_t kind) : soundId(sound), playKind(kind) {}

    void RequestPlay() { ++playRequests; }

    uint16_t soundId = 0;
    uint8_t playKind = 0;
    uint8_t on = 0;
    VCGeoPoint2D position;
    uint32_t playRequests = 0;
};
