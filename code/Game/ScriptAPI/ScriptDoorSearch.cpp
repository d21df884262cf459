/*
 * Scans the grid's connection table for a door near a point. The wide search goes through the
 * whole table and keeps the nearest door, while the near search stops at the first match in table
 * order. Both measure to the door's middlePoint, skip empty entries and answer null without a
 * grid.
 */
#include "ScriptAPI/ScriptDoorSearch.h"

#include <algorithm>
#include <cmath>

#include "Elements/MWElementFX.h"
#include "World/MWConnection.h"
#include "World/MWFastFindGrid.h"
#include "World/MWPatch.h"

namespace {

constexpr float kWideRadiusSquared = 90000.0f;
constexpr float kNearDistance = 20.0f;

} // namespace

MWConnection* FindDoorWide(const VCGeoPoint2D& point)
{
    MWFastFindGrid* grid = MWFastFindGrid::gInstance;
    if (grid == nullptr) return nullptr;
    MWConnection* door = nullptr;
    auto nearest = static_cast<int64_t>(kWideRadiusSquared);
    for (MWConnection* connection : grid->GetConnectionTable()) {
        if (connection == nullptr) continue;
        const float dx = connection->middlePoint.x - point.x;
        const float dy = connection->middlePoint.y - point.y;
        const float squared = dx * dx + dy * dy;
        // Written as a negation so that a NaN distance is refused too, before the integer cast
        // below.
        if (!(squared < kWideRadiusSquared)) continue;
        const auto distance = static_cast<int64_t>(squared);
        // Compared after truncation: 2.9 and 2.1 both count as 2, and the earlier door stays.
        if (distance < nearest) {
            nearest = distance;
            door = connection;
        }
    }
    return door;
}

MWConnection* FindDoorNear(const VCGeoPoint2D& point, bool needsElement)
{
    MWFastFindGrid* grid = MWFastFindGrid::gInstance;
    if (grid == nullptr) return nullptr;
    for (MWConnection* connection : grid->GetConnectionTable()) {
        if (connection == nullptr) continue;
        const float dx = std::fabs(connection->middlePoint.x - point.x);
        const float dy = std::fabs(connection->middlePoint.y - point.y);
        // A square, not a circle: offsets of 19 and 19 pass, 20 and 0 do not.
        if (!(std::max(dx, dy) < kNearDistance)) continue;
        if (needsElement &&
            (connection->doorPicture == nullptr || connection->doorPicture->element == nullptr))
            continue;
        return connection;
    }
    return nullptr;
}

unsigned DoorMessageCoordinate(float value)
{
    if (std::isnan(value)) return 0;
    // Clamping keeps the integer cast defined. 70000.5 becomes 70000 and prints as 4464; -1 prints
    // as 65535.
    const double clamped = std::clamp(static_cast<double>(value), -2147483648.0, 2147483647.0);
    return static_cast<uint16_t>(static_cast<int32_t>(clamped));
}
