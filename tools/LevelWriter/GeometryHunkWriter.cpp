/*
 * Turns lists of records into hunk payloads, each opening with a 32-bit version and a 16-bit
 * count. The records then follow back to back, most of them written by their own Write or by the
 * two record writer classes. Nothing marks where a record ends, so a reader depends on the counts
 * and on the exact field order kept here.
 */
#include "LevelWriter/GeometryHunkWriter.h"

namespace {

// Counts are 16 bits wide, so a list may hold at most 65535 entries; 65536 would be written as 0
// with the records still behind it.
uint16_t Count(size_t n) { return static_cast<uint16_t>(n); }

// Entries go in as they are, with no length between them, so each must already be a complete
// record.
LevelBytes Counted(uint32_t version, const std::vector<LevelBytes>& entries)
{
    LevelBytes out;
    out.U32(version).U16(Count(entries.size()));
    for (const LevelBytes& entry : entries) out.Append(entry);
    return out;
}

} // namespace

LevelBytes GeometryHunkWriter::Motion(const std::vector<MotionLayer>& layers)
{
    LevelBytes out;
    out.U32(kMotionVersion).U16(Count(layers.size()));
    for (const MotionLayer& layer : layers) {
        // The area count of a layer comes after a word that is always 0.
        out.U16(0).U16(Count(layer.areas.size()));
        for (const MotionArea& area : layer.areas)
            GeometryRecordWriter::MotionArea(out, area.polygon, area.segments);
        out.U16(Count(layer.sectors.size()));
        for (const LevelPolygon& sector : layer.sectors) SectorRecordWriter::Polygon(out, sector);
    }
    return out;
}

LevelBytes GeometryHunkWriter::Buildings(const std::vector<BuildingRecord>& buildings,
                                         const std::vector<ConnectionRecord>& connections)
{
    LevelBytes out;
    out.U32(kBuildingVersion).U16(Count(buildings.size()));
    for (const BuildingRecord& building : buildings) building.Write(out);
    // This second count covers only the connections outside buildings; a building's own doors were
    // written and counted inside its record.
    out.U16(Count(connections.size()));
    for (const ConnectionRecord& connection : connections) connection.Write(out);
    return out;
}

LevelBytes GeometryHunkWriter::Bonds(const std::vector<ElevationLine>& lines)
{
    LevelBytes out;
    out.U32(kBondVersion).U16(Count(lines.size()));
    for (const ElevationLine& line : lines)
        GeometryRecordWriter::ElevationLine(out, line.from, line.to, line.obstacleA, line.obstacleB,
                                            line.layer);
    return out;
}

LevelBytes GeometryHunkWriter::Jumps(const std::vector<JumpRecord>& jumps)
{
    LevelBytes out;
    out.U32(kJumpVersion).U16(Count(jumps.size()));
    for (const JumpRecord& jump : jumps) jump.Write(out);
    return out;
}

LevelBytes GeometryHunkWriter::Lifts(const std::vector<std::pair<uint16_t, LiftRecord>>& lifts)
{
    LevelBytes out;
    out.U32(kLiftVersion).U16(Count(lifts.size()));
    for (const auto& [id, lift] : lifts) {
        // The id is written here because LiftRecord::Write starts at the type byte.
        out.U16(id);
        lift.Write(out);
    }
    return out;
}

LevelBytes GeometryHunkWriter::Masks(const std::vector<std::vector<MaskRecord>>& layers)
{
    LevelBytes out;
    out.U32(kMaskVersion).U16(Count(layers.size()));
    // A layer is known only by its position, so one without masks must still be passed as an empty
    // list; it is written as a count of 0 and keeps later layers in place.
    for (const auto& masks : layers) {
        out.U16(Count(masks.size()));
        for (const MaskRecord& mask : masks) mask.Write(out);
    }
    return out;
}

LevelBytes GeometryHunkWriter::Materials(const std::vector<MaterialGroup>& groups)
{
    LevelBytes out;
    out.U32(kMaterialVersion).U16(Count(groups.size()));
    for (const MaterialGroup& group : groups) {
        // A group without zones still writes its obstacle index and a count of 0, four bytes in
        // all.
        out.U16(group.obstacleIndex).U16(Count(group.zones.size()));
        for (const MaterialZoneRecord& zone : group.zones) zone.Write(out);
    }
    return out;
}

LevelBytes GeometryHunkWriter::Sights(const std::vector<SightObstacleRecord>& obstacles)
{
    LevelBytes out;
    out.U32(kSightVersion).U16(Count(obstacles.size()));
    for (const SightObstacleRecord& obstacle : obstacles) obstacle.Write(out);
    return out;
}

LevelBytes GeometryHunkWriter::Scripts(const std::vector<LevelBytes>& entries)
{
    return Counted(kScriptVersion, entries);
}

LevelBytes GeometryHunkWriter::Tactical(const std::vector<LevelBytes>& entries)
{
    return Counted(kTacticalVersion, entries);
}
