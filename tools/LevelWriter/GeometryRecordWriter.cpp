/*
 * Lays out single geometry records field by field and appends them to a buffer the caller owns.
 * The record structs write themselves, while the static methods take loose values; both share the
 * point helpers here and leave polygons and segments to the sector and line writers. Records carry
 * no total length, so an optional field may be left out only where an earlier field tells the
 * reader so.
 */
#include "LevelWriter/GeometryRecordWriter.h"

#include "LevelWriter/LineRecordWriter.h"

namespace {

// The values are the type bytes stored in the file and follow from the position in the list,
// kRally 0 up to kPark 7, so reordering or inserting an entry changes the format.
enum TacticalType : uint8_t {
    kRally,
    kSurround,
    kCover,
    kAmbush,
    kSiesta,
    kCorner,
    kSeek,
    kPark
};

void Point(LevelBytes& out, LevelPoint at) { out.I16(at.x).I16(at.y); }

// A place takes 8 bytes: x, y, area id and layer, two bytes each.
void Place(LevelBytes& out, const LevelPlace& place)
{
    Point(out, place.at);
    out.U16(place.areaId).U16(place.layer);
}

void DoorPoint(LevelBytes& out, const LevelDoorPoint& point)
{
    Point(out, point.at);
    out.U16(point.sectorId).U16(point.layer);
}

} // namespace

void ConnectionRecord::Write(LevelBytes& out) const
{
    out.U8(doorType)
        .U8(usable)
        .U8(lockedForPlayers)
        .U8(lockPickable)
        .U8(closedToHostiles)
        .U8(closedToCivilians);
    for (uint8_t value : alternate) out.U8(value);
    SectorRecordWriter::Polygon(out, polygon);
    // The count is written as given and does not select points: all three follow even when it is
    // not 3.
    out.U16(pointCount);
    DoorPoint(out, a);
    DoorPoint(out, middle);
    DoorPoint(out, b);
    out.U16(patchIndex);
    // 0xFFFF stands for no patch and ends the record here; any other index is followed by the two
    // picture bytes.
    if (patchIndex != 0xFFFF) out.U8(keepPicture).U8(linkPicture);
}

void LiftRecord::Write(LevelBytes& out) const
{
    out.U8(type).U16(floor5Id).U16(floor5Layer).U16(floor4Id).U16(floor4Layer);
    SectorRecordWriter::Polygon(out, landing);
    // The gates keep the order of the floors above, 5 before 4, with three points each.
    for (LevelPoint at : gate5) Point(out, at);
    for (LevelPoint at : gate4) Point(out, at);
    out.U16(riderFacing);
}

void BuildingRecord::Write(LevelBytes& out) const
{
    out.U16(capacity).U16(static_cast<uint16_t>(actors.size()));
    for (uint16_t index : actors) out.U16(index);
    out.U16(static_cast<uint16_t>(doors.size()));
    for (const ConnectionRecord& door : doors) door.Write(out);
}

void JumpRecord::Write(LevelBytes& out) const
{
    out.U16(0).U16(areaId).U16(vertexCount);
    std::vector<Vertex> written = vertices;
    // An empty list gets one zeroed vertex, so a default record writes a count of 0 followed by
    // ten zero bytes. The count itself is never adjusted to the list.
    if (written.empty()) written.emplace_back();
    for (const Vertex& v : written) out.I16(v.x).I16(v.y).I16(v.a).I16(v.h).I16(v.b);
    out.U16(layer).U16(0);
    SectorRecordWriter::Polygon(out, polygon);
}

void MaterialZoneRecord::Write(LevelBytes& out) const
{
    out.U8(material);
    // The material byte decides the layout up to the polygon: a shadow zone has 1 + 2 = 3 bytes
    // there, any other zone 1 + 4 + 4 + 1 + 4 = 14.
    if (material == 8)
        out.U16(layer);
    else
        out.F32(value1).F32(value2).U8(flag).U32(0);
    SectorRecordWriter::Polygon(out, polygon);
}

void GeometryRecordWriter::MotionArea(
    LevelBytes& out, const LevelPolygon& polygon,
    const std::vector<std::pair<LevelPoint, LevelPoint>>& segments)
{
    SectorRecordWriter::Polygon(out, polygon);
    out.U16(static_cast<uint16_t>(segments.size()));
    for (const auto& [from, to] : segments) LineRecordWriter::Segment(out, from, to);
}

void GeometryRecordWriter::ElevationLine(LevelBytes& out, LevelPoint from, LevelPoint to,
                                         uint16_t obstacleA, uint16_t obstacleB, uint16_t layer)
{
    LineRecordWriter::Segment(out, from, to);
    out.U16(obstacleA).U16(obstacleB).U16(layer);
}

void GeometryRecordWriter::ScriptPoint(LevelBytes& out, LevelPoint at, uint16_t layer,
                                       uint16_t sectorId, uint8_t hasScript)
{
    out.U16(1);
    Point(out, at);
    out.U16(layer).U16(sectorId).U8(hasScript);
}

void GeometryRecordWriter::ScriptLine(LevelBytes& out, LevelPoint from, LevelPoint to,
                                      uint16_t layer, uint16_t areaId, uint8_t hasScript)
{
    out.U16(2);
    LineRecordWriter::ScriptedLine(out, from, to, layer, areaId, hasScript);
}

void GeometryRecordWriter::ScriptZone(LevelBytes& out, const LevelPolygon& polygon, uint16_t layer,
                                      uint16_t motionArea, const std::string& className)
{
    SectorRecordWriter::Polygon(out, polygon);
    // The last byte tells whether a class name follows. An empty name writes 0 and ends the
    // record, without even a length word.
    out.U16(layer).U16(motionArea).U8(className.empty() ? 0 : 1);
    if (className.empty()) return;
    out.U16(static_cast<uint16_t>(className.size()));
    for (char c : className) out.U8(static_cast<uint8_t>(c));
}

void GeometryRecordWriter::Rally(LevelBytes& out, const LevelPlace& place, uint16_t value)
{
    out.U8(kRally);
    Place(out, place);
    out.U16(value);
}

void GeometryRecordWriter::Surround(LevelBytes& out, const LevelPolygon& polygon,
                                    const std::vector<SurroundEntryRecord>& entries)
{
    out.U8(kSurround);
    SectorRecordWriter::Polygon(out, polygon);
    out.U16(static_cast<uint16_t>(entries.size()));
    for (const SurroundEntryRecord& entry : entries) {
        Point(out, entry.at);
        out.U16(entry.sectorId).U16(entry.value).U8(entry.byte);
    }
}

void GeometryRecordWriter::Cover(LevelBytes& out, LevelPoint from, const LevelPlace& to)
{
    out.U8(kCover);
    Point(out, from);
    // The starting point has no area or layer of its own; two zero words fill their place, so both
    // ends take 8 bytes.
    out.U16(0).U16(0);
    Place(out, to);
}

void GeometryRecordWriter::Ambush(LevelBytes& out, const LevelPlace& place)
{
    out.U8(kAmbush);
    Place(out, place);
}

void GeometryRecordWriter::Siesta(LevelBytes& out, const LevelPlace& place, uint16_t facing)
{
    out.U8(kSiesta);
    Place(out, place);
    // XOR 8 flips a single bit, so 3 is stored as 11 and 11 as 3; applying it again gives back the
    // facing.
    out.U16(static_cast<uint16_t>(facing ^ 8));
}

// The array reference makes the compiler insist on exactly three places, and all three are written
// whatever the count says.
void GeometryRecordWriter::HotCorner(LevelBytes& out, uint16_t count, const LevelPlace (&points)[3])
{
    out.U8(kCorner).U16(count);
    for (const LevelPlace& place : points)
        out.U16(static_cast<uint16_t>(place.at.x))
            .U16(static_cast<uint16_t>(place.at.y))
            .U16(place.areaId)
            .U16(place.layer);
}

void GeometryRecordWriter::Seek(LevelBytes& out, const LevelPlace& place, uint16_t direction)
{
    out.U8(kSeek);
    Place(out, place);
    // Turned round in the same way as a siesta facing.
    out.U16(static_cast<uint16_t>(direction ^ 8));
}

// Both points share one area id and layer, which makes the entry 1 + 8 + 4 = 13 bytes.
void GeometryRecordWriter::Parking(LevelBytes& out, LevelPoint from, LevelPoint to, uint16_t areaId,
                                   uint16_t layer)
{
    out.U8(kPark)
        .U16(static_cast<uint16_t>(from.x))
        .U16(static_cast<uint16_t>(from.y))
        .U16(static_cast<uint16_t>(to.x))
        .U16(static_cast<uint16_t>(to.y))
        .U16(areaId)
        .U16(layer);
}
