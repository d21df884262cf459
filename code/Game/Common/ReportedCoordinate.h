// A coordinate shown in a report text as an unsigned 16-bit integer ("%u"): saturated to the
// 16-bit range, and 0 for a value that is not a number, so that a point off the level never
// wraps round or converts out of range.
#pragma once

#include <cmath>
#include <cstdint>

inline unsigned ReportedCoordinate(float value)
{
    if (std::isnan(value) || value <= 0.0f) return 0;
    if (value >= 65535.0f) return 65535;
    return static_cast<unsigned>(value);
}
