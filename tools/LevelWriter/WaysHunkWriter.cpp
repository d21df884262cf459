/*
 * Serialises ways into a hunk payload: Ways writes the version and way count, then calls Way,
 * which writes a waypoint count and lets each waypoint append itself. The records are nested
 * without padding or offsets.
 */
#include "LevelWriter/WaysHunkWriter.h"

namespace {

uint16_t Declared(int32_t declared, size_t actual)
{
    // A negative value means the real size; zero is a genuine override and is written as 0.
    return static_cast<uint16_t>(declared < 0 ? actual : static_cast<size_t>(declared));
}

} // namespace

WaypointRecord WaypointRecord::Scripted(int16_t x, int16_t y, const std::string& className)
{
    WaypointRecord record;
    record.x = x;
    record.y = y;
    // This flag marks the data as a class name; Commands leaves it at 0.
    record.hasScript = 1;
    record.data.assign(className.begin(), className.end());
    return record;
}

WaypointRecord WaypointRecord::Commands(int16_t x, int16_t y, const std::vector<uint8_t>& commands)
{
    WaypointRecord record;
    record.x = x;
    record.y = y;
    record.data = commands;
    return record;
}

void WaypointRecord::Write(LevelBytes& out) const
{
    // An overridden length changes only this field, since the data is still appended whole.
    out.I16(x).I16(y).U16(sector).U16(layer).U8(hasScript).U16(
        Declared(declaredLength, data.size()));
    out.Append(data);
}

void WaysHunkWriter::Way(LevelBytes& out, const WayRecord& way)
{
    out.U16(Declared(way.declaredCount, way.waypoints.size()));
    for (const WaypointRecord& waypoint : way.waypoints) waypoint.Write(out);
}

LevelBytes WaysHunkWriter::Ways(const std::vector<WayRecord>& ways, uint32_t version,
                                int32_t declaredCount)
{
    LevelBytes out;
    out.U32(version).U16(Declared(declaredCount, ways.size()));
    for (const WayRecord& way : ways) Way(out, way);
    return out;
}
