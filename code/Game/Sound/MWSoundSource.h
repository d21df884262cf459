// Placeholder for a placed sound source: its sound, play kind, on flag and place, and the play
// request. Registered with the sound system, which owns it from then on. The sound subsystem
// replaces it.
// Replaced by: the positional sound source that its manager plays, moves and stops with the element
//   or place it follows.
// Stands since 2026-12-14, when the picture patches and zone occupancy landed.
#pragma once

#include <cstdint>
#include <vector>

#include "Common/MWHandleRegistry.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

// Scripts name a source by its handle.
class MWSoundSource : public MWHandled<MWSoundSource> {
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

    // ---------------------------------------------------------------------------------------
    // Where a mobile's sources sound, how far, at which two levels; set while one plays (the
    // sound system keeps it).
    std::vector<VCGeoPoint2D> points;
    float range = 0.0f;
    uint8_t levelLow = 0;
    uint8_t levelHigh = 0;
    uint8_t playing = 0;
};
