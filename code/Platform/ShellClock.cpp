/*
 * Turns the system clock into milliseconds and into a local date stamp, with each current-time
 * function passing its reading to the matching "At" function.
 */
#include "Platform/ShellClock.h"

#include <chrono>
#include <ctime>

uint64_t TickCountMsAt(int64_t hundredNanosecondsSince1970)
{
    // 10,000 units of 100 ns make one millisecond, and the rest is cut off: 25,000 gives 2.
    return static_cast<uint64_t>(hundredNanosecondsSince1970) / 10000u;
}

uint64_t TickCountMs()
{
    using HundredNs = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return TickCountMsAt(std::chrono::duration_cast<HundredNs>(sinceEpoch).count());
}

void LocalDateTimeAt(int64_t secondsSince1970, SystemTime& out)
{
    const std::time_t when = static_cast<std::time_t>(secondsSince1970);
    std::tm local{};
    localtime_r(&when, &local);
    // The C library counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    out.year = static_cast<uint16_t>(local.tm_year + 1900);
    out.month = static_cast<uint16_t>(local.tm_mon + 1);
    out.dayOfWeek = static_cast<uint16_t>(local.tm_wday);
    out.day = static_cast<uint16_t>(local.tm_mday);
    out.hour = static_cast<uint16_t>(local.tm_hour);
    out.minute = static_cast<uint16_t>(local.tm_min);
    out.second = static_cast<uint16_t>(local.tm_sec);
    out.milliseconds = 0;
}

void LocalDateTime(SystemTime& out)
{
    LocalDateTimeAt(static_cast<int64_t>(std::time(nullptr)), out);
}
