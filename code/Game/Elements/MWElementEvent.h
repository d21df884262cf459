// What an element's draw operation and cursor query hand back instead of calling the cursor or
// the sound system themselves: a singly linked chain of small records (a cursor to show, a sound
// to play, a sound source to start or remove). Owned by whoever returns it; never freed by the
// world, which consumes the chain right after the call.
#pragma once

#include <cstdint>

#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

class MWElement;
class MWSoundSource;

class MWElementEvent {
public:
    // Record types.
    static constexpr int32_t kEmpty = 0;
    static constexpr int32_t kCursor = 1;
    static constexpr int32_t kSound = 4;
    static constexpr int32_t kRemoveSoundSource = 5;

    MWElementEvent() = default;
    MWElementEvent(const MWElementEvent&) = default;
    MWElementEvent& operator=(const MWElementEvent&) = default;
    ~MWElementEvent() = default;

    MWElementEvent* GetNext() const { return next; }
    // Each setter overwrites whatever the record held and answers whether it was empty.
    bool SetCursor(uint16_t cursor, MWElement* about, MWElementEvent* nextRecord);
    bool SetSound(uint16_t sound, const VCGeoPoint2D& at, int32_t parameter,
                  MWElementEvent* nextRecord);
    VCGeoPoint2D GetPosition(VCGeoPoint2D& out) const
    {
        out = point;
        return out;
    }

    MWElementEvent* next = nullptr;
    int32_t type = kEmpty;
    uint16_t cursorId = 0;
    MWElement* element = nullptr;
    VCGeoBoundingBox2D box;
    uint8_t playFlag = 0;
    MWSoundSource* soundSource = nullptr;
    uint16_t soundId = 0;
    int32_t soundParameter = 0;
    VCGeoPoint2D point;
};
