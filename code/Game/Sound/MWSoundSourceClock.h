// The level's clock: the ticking and ringing that a watch starts at its place. The sound system
// creates it at slot 0 of every level; once started it plays at full level, fades through its
// envelope and stops by itself.
#pragma once

#include <cstdint>

#include "Sound/MWSoundSource.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

class MWSoundSourceClock : public MWSoundSource {
public:
    static constexpr uint32_t kClockSound = 113;
    static constexpr uint16_t kClockInnerRadius = 320;
    static constexpr uint16_t kClockOuterRadius = 640;
    // (frame, level) points of the envelope.
    struct EnvelopePoint {
        uint16_t frame;
        uint16_t level;
    };
    static constexpr uint16_t kEnvelopeSize = 5;
    static constexpr EnvelopePoint kEnvelope[kEnvelopeSize] = {
        {0, 255}, {92, 255}, {185, 229}, {278, 178}, {371, 0}};

    // The newest clock is the level's until it goes.
    MWSoundSourceClock();
    ~MWSoundSourceClock() override;
    MWSoundSourceClock(const MWSoundSourceClock&) = delete;
    MWSoundSourceClock& operator=(const MWSoundSourceClock&) = delete;

    // The level's clock; null while the level has none.
    static MWSoundSourceClock* Level() { return LevelSlot(); }

    bool IsClock() const override { return true; }
    bool Serialize(VCFile& file) override;
    // The clock's own part of the save record, after the plain source's.
    bool SerializeClockPart(VCFile& file);

    // Starts (or restarts) the envelope at a point of the level.
    void Start(const VCGeoPoint2D& point);
    void Stop();
    // One frame of the envelope.
    void Tick();
    bool IsPlaying() const { return ticking != 0; }

    uint8_t ticking = 0;
    uint16_t frameCount = 0;
    uint16_t envelopeIndex = 0;
    uint16_t startFrame = 0;
    uint16_t startLevel = 0;
    uint16_t endFrame = 0;
    uint16_t endLevel = 0;

private:
    static MWSoundSourceClock*& LevelSlot()
    {
        static MWSoundSourceClock* level = nullptr;
        return level;
    }
};
