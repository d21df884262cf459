// A sound placed in the level rather than fired once: a river along a polyline, a machine, an
// animal, a fuse. The sound system's registry owns it once registered and plays it by its kind;
// scripts name it by its handle, elements by its registry slot.
#pragma once

#include <cstdint>
#include <vector>

#include "Common/MWHandleRegistry.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

class MWSoundCacheEntry;
class VCFile;
class VCGeoVector2D;

class MWSoundSource : public MWHandled<MWSoundSource> {
public:
    // Play kinds.
    static constexpr uint32_t kPlayOnceKept = 0;
    static constexpr uint32_t kPlayWhileAudible = 1;
    static constexpr uint32_t kRepeatAfterPause = 2;
    // Played once, then the source is deleted.
    static constexpr uint32_t kPlayOnce = 3;

    // Altitudes: how the camera zoom scales the level.
    static constexpr uint8_t kAltitudeCount = 4;
    static constexpr uint16_t kNoSlot = 0xFFFF;
    static constexpr uint32_t kNoSound = 0xFFFFFFFFu;

    MWSoundSource() = default;
    MWSoundSource(uint32_t sound, uint32_t playKind) : kind(playKind), soundId(sound) {}
    virtual ~MWSoundSource() = default;
    MWSoundSource(const MWSoundSource&) = default;
    MWSoundSource& operator=(const MWSoundSource&) = default;

    virtual bool IsClock() const { return false; }
    // The save-game record, in the file's direction; false after a failed transfer or a
    // shifted record.
    virtual bool Serialize(VCFile& file);

    // Switches an inactive source on; the next update starts it.
    void RequestPlay();
    // How strongly the source masks what a hearer at (x, y) and height h hears; 0 while off.
    uint16_t GetLoudnessAt(float x, float y, float h) const;

    // The one point that sources following an element move with it.
    void SetPoint(const VCGeoPoint2D& point)
    {
        if (points.empty()) points.push_back(point);
        else points[0] = point;
    }
    bool HasVoice() const { return voiceIndex >= 0; }

    uint32_t kind = kPlayWhileAudible;
    uint32_t soundId = kNoSound;
    MWSoundCacheEntry* cacheEntry = nullptr;
    uint8_t global = 0;
    uint16_t innerRadius = 0;
    uint16_t outerRadius = 0;
    uint16_t loudness = 0;
    uint16_t innerLevel = 0;
    uint16_t outerLevel = 0;
    std::vector<VCGeoPoint2D> points;
    uint8_t altitude = 0;
    uint16_t minimumDelay = 0;
    uint16_t maximumDelay = 0;
    uint16_t delayScale = 1;
    uint16_t countdown = 0;
    uint8_t on = 0;
    uint8_t active = 0;
    uint8_t changed = 0;
    int32_t voiceIndex = -1;
    float lastVolume = 0.0f;
    float lastPan = 0.0f;
    float lastDepth = 0.0f;
    VCGeoPoint2D listenerCopy;
    VCGeoPoint2D nearestPoint;

    // ---------------------------------------------------------------------------------------
    // Loading

    // The part of the save record after the is-clock byte, which the registry reads first to
    // know what to create.
    bool SerializeBody(VCFile& file);
    // Reads one record of the level's source hunk; answers the bytes consumed, and false in
    // ok when the record is cut short.
    uint32_t LoadRecord(VCFile& file, bool& ok);
    // The countdown of a kind-2 pause for the draw r (0..32767).
    uint16_t DrawPause(int32_t r) const;

    // Where the line through origin, turned square to direction, meets segment a-b in one
    // point; false when it misses or direction is null.
    static bool FootOnSegment(const VCGeoPoint2D& a, const VCGeoPoint2D& b,
                              const VCGeoPoint2D& origin, const VCGeoVector2D& direction,
                              VCGeoPoint2D& foot);

private:
    // The hearer's distance to the nearest point or segment foot, the y axis stretched back.
    float HearingDistance(const VCGeoPoint2D& hearer) const;
};
