// Placeholder for the level's clock sound source: the ticking and ringing that a watch starts at
// its place. It records where it was started and keeps its on byte set from then on. The sound
// subsystem replaces it.
// Replaced by: the clock source that the sound system reads with the level's sources, plays through
//   its time table from the start point and switches off when the table ends.
// Stands since 2026-12-15, when the objects' own life landed.
#pragma once

#include <cstdint>
#include <vector>

#include "Sound/MWSoundSource.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

class MWSoundSourceClock : public MWSoundSource {
public:
    // Played while audible.
    static constexpr uint8_t kPlayWhileAudible = 1;

    // The newest clock is the level's until it goes.
    MWSoundSourceClock() : MWSoundSource(0, kPlayWhileAudible) { LevelSlot() = this; }
    ~MWSoundSourceClock()
    {
        if (LevelSlot() == this) LevelSlot() = nullptr;
    }
    MWSoundSourceClock(const MWSoundSourceClock&) = delete;
    MWSoundSourceClock& operator=(const MWSoundSourceClock&) = delete;

    // The level's clock; null while the level has none.
    static MWSoundSourceClock* Level() { return LevelSlot(); }

    // Starts the clock at a point of the level; recorded.
    void Start(const VCGeoPoint2D& point)
    {
        position = point;
        on = 1;
        starts.push_back(point);
    }
    bool IsPlaying() const { return on != 0; }

    // Where the clock was started, in order.
    std::vector<VCGeoPoint2D> starts;

private:
    static MWSoundSourceClock*& LevelSlot()
    {
        static MWSoundSourceClock* level = nullptr;
        return level;
    }
};
