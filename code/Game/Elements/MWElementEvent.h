// Placeholder for the small event record that an element's draw operation and cursor query
// return to the world (a cursor to show, a sound to start), chained through next. Owned by
// whoever returns it. The element subsystem replaces it with the whole record.
#pragma once

#include <cstdint>

#include "Geometry/VCGeoPoint2D.h"

class MWElement;

class MWElementEvent {
public:
    // Types.
    static constexpr uint8_t kEmpty = 0;
    static constexpr uint8_t kCursor = 1;
    static constexpr uint8_t kSound = 4;

    MWElementEvent* GetNext() const { return next; }
    // The record's point, copied out.
    VCGeoPoint2D& GetPosition(VCGeoPoint2D& out) const
    {
        out = point;
        return out;
    }

    MWElementEvent* next = nullptr;
    uint8_t type = kEmpty;
    uint16_t id = 0;
    MWElement* element = nullptr;
    VCGeoPoint2D point;
};
