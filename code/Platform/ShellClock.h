// The shell's two clock services: wall-clock milliseconds and the local date stamp.
#pragma once

#include <cstdint>

// A date stamp: eight 16-bit values, as save games store it.
struct SystemTime {
    uint16_t year;
    uint16_t month;     // 1 to 12
    uint16_t dayOfWeek; // 0 = Sunday
    uint16_t day;
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint16_t milliseconds; // always 0
};

// Milliseconds since 1 January 1970 from the system clock (not monotonic).
uint64_t TickCountMs();
void LocalDateTime(SystemTime& out);

// The same two services at a given instant, so that they can be checked.
uint64_t TickCountMsAt(int64_t hundredNanosecondsSince1970);
void LocalDateTimeAt(int64_t secondsSince1970, SystemTime& out);
