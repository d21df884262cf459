/*
 * Fades the level's clock sound along a table of frame and level points. Starting loads the first
 * segment; each tick then advances one frame and writes the interpolated level to innerLevel,
 * which the source evaluation reads, until the table runs out and the clock stops. The current
 * segment is saved with the counters, so a loaded clock resumes in mid-fade.
 */
#include "Sound/MWSoundSourceClock.h"

#include "Common/MWSaveRecord.h"
#include "Platform/Shell.h"

namespace {

constexpr const char* kClockPath = "code/Game/Sound/MWSoundSourceClock.cpp";

} // namespace

MWSoundSourceClock::MWSoundSourceClock() : MWSoundSource(kClockSound, kPlayWhileAudible)
{
    innerRadius = kClockInnerRadius;
    outerRadius = kClockOuterRadius;
    points.emplace_back(0.0f, 0.0f);
    LevelSlot() = this;
}

MWSoundSourceClock::~MWSoundSourceClock()
{
    // An older clock may be destroyed after a newer one has taken the slot, which must then stay
    // as it is.
    if (LevelSlot() == this) LevelSlot() = nullptr;
}

void MWSoundSourceClock::Start(const VCGeoPoint2D& point)
{
    SetPoint(point);
    frameCount = 0;
    // The index names the end point of the current segment, so the first segment runs from point 0
    // to point 1.
    envelopeIndex = 1;
    startFrame = kEnvelope[0].frame;
    startLevel = kEnvelope[0].level;
    endFrame = kEnvelope[1].frame;
    endLevel = kEnvelope[1].level;
    innerLevel = startLevel;
    ticking = 1;
}

void MWSoundSourceClock::Stop()
{
    innerLevel = 0;
    ticking = 0;
}

void MWSoundSourceClock::Tick()
{
    if (ticking == 0) return;
    ++frameCount;
    if (frameCount < endFrame) {
        // A segment of equal frames (only from a hand-made save) holds its start level.
        if (startFrame == endFrame) {
            innerLevel = startLevel;
            return;
        }
        const float slope = (static_cast<float>(startLevel) - static_cast<float>(endLevel)) /
                            (static_cast<float>(startFrame) - static_cast<float>(endFrame));
        // Between (92, 255) and (185, 229), frame 138 gives about 242.1, stored as 242.
        const float level = slope * (static_cast<float>(frameCount) - startFrame) + startLevel;
        // A loaded segment may point anywhere; the level stays within its field.
        innerLevel = level <= 0.0f ? 0 : level >= 65535.0f ? 65535 : static_cast<uint16_t>(level);
        return;
    }
    // The index reaches the table's size as the clock stops; a loaded one there stops it.
    if (envelopeIndex >= kEnvelopeSize) {
        Stop();
        return;
    }
    startFrame = kEnvelope[envelopeIndex].frame;
    startLevel = kEnvelope[envelopeIndex].level;
    ++envelopeIndex;
    // Reached at frame 371, when the last point has become the start and no end is left.
    if (envelopeIndex >= kEnvelopeSize) {
        Stop();
        return;
    }
    endFrame = kEnvelope[envelopeIndex].frame;
    endLevel = kEnvelope[envelopeIndex].level;
    innerLevel = startLevel;
}

bool MWSoundSourceClock::Serialize(VCFile& file)
{
    return MWSoundSource::Serialize(file) && SerializeClockPart(file);
}

bool MWSoundSourceClock::SerializeClockPart(VCFile& file)
{
    MWSaveRecord record(file, kClockPath);
    record.Field(ticking).Field(frameCount).Field(envelopeIndex);
    record.Field(startFrame).Field(startLevel).Field(endFrame).Field(endLevel);
    if (!record.Ok()) return false;
    // An index equal to the table size is valid, as a finished clock holds it; only larger ones
    // are refused.
    if (file.IsReading() && envelopeIndex > kEnvelopeSize) {
        ReportMessage(0, kClockPath, __LINE__, kGeoSerializeFailed, "clock envelope index");
        return false;
    }
    return true;
}
