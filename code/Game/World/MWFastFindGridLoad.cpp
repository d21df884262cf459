// The readers of the level file's geometry hunks.
#include "World/MWFastFindGrid.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "AI/MWArtificialIntelligence.h"
#include "AI/MWHorseParking.h"
#include "AI/MWParkingAttendant.h"
#include "AI/MWPathFinder.h"
#include "Common/MWRecordReader.h"
#include "Elements/MWLocation.h"
#include "Platform/Shell.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Geometry/MWVector3D.h"
#include "VCLIBNG/Geometry/VCGeoIntersection2D.h"
#include "World/LevelPolygonReader.h"
#include "World/MWAmbushPoint.h"
#include "World/MWConnection.h"
#include "World/MWCoverLine.h"
#include "World/MWElevationLine.h"
#include "World/MWHotCorner.h"
#include "World/MWLineJump.h"
#include "World/MWLineScript.h"
#include "World/MWMask.h"
#include "World/MWPointScript.h"
#include "World/MWRallyPoint.h"
#include "World/MWSector.h"
#include "World/MWSectorBuilding.h"
#include "World/MWSectorJump.h"
#include "World/MWSectorLift.h"
#include "World/MWSectorMaterial.h"
#include "World/MWSectorMotionArea.h"
#include "World/MWSectorPlane.h"
#include "World/MWSectorScript.h"
#include "World/MWSectorShadow.h"
#include "World/MWSectorSurround.h"
#include "World/MWSeekPoint.h"
#include "World/MWSiestaPoint.h"
#include "World/MWSightObstacle.h"

namespace {

// Turns the geometry hunks of a level file into sectors, lines, points, masks and obstacles of the
// grid, and its tactical records into global lists. The loaders share a HunkReading, which adds up
// their own fields and the records that objects read for themselves; they return that total in
// bytes, or kHunkFailed on the first error. The motion hunk has to come first, because it sets the
// layer count once and makes the areas that later hunks look up by sector id. New sectors pass
// through AdoptSector or KeepSector, which put them in the sector table or delete them.
constexpr const char* kFastFindGridLoadSource = "..\\code\\Game\\MWFastFindGrid";

} // namespace

// ---- geometry hunk readers

namespace {

// Names of the hunks in the version report, and their versions.
constexpr uint32_t kMotionVersion = 1;
// The versions are compared for a report only. A hunk with another version is still read with the
// layout coded here, so a change of layout needs its own branch and not just a new number.
constexpr uint32_t kBuildingVersion = 4;
constexpr uint32_t kJumpVersion = 1;
constexpr uint32_t kLiftVersion = 2;
constexpr uint32_t kMaskVersion = 4;
constexpr uint32_t kMaterialVersion = 4;
constexpr uint32_t kSightVersion = 6;
constexpr uint32_t kScriptVersion = 1;
constexpr uint32_t kTacticalVersion = 2;
constexpr const char* kVersionFailed =
    "Version Check Failed on %s (file version %u, expected version %u).";
// The material code that makes a shadow zone.
constexpr uint8_t kShadowMaterial = 8;
// Record sizes the readers check before they make anything.
constexpr uint32_t kJumpVertexBytes = 10;
// Four 16-bit coordinates: x1, y1, x2, y2.
constexpr uint32_t kSegmentBytes = 8;
// The smallest door and lift records: a polygon of no point, no door picture.
constexpr uint32_t kConnectionBytes = 40;
constexpr uint32_t kLiftBytes = 37;
// Tactical record types.
enum TacticalType : uint8_t {
    // The value is stored as one byte in front of the record, so renumbering an entry makes
    // existing level files read as something else.
    Rally = 0,
    Surround = 1,
    Cover = 2,
    Ambush = 3,
    Siesta = 4,
    HotCorner = 5,
    Seek = 6,
    Parking = 7,
};
// Serves both as the number of locations read from a corner record and as the count the record is
// expected to state.
constexpr uint16_t kCornerPoints = 3;
// Script object record types; any other value begins a zone's polygon.
constexpr uint16_t kScriptPointType = 1;
// Since a zone's point count stands where this type word would be, a zone's polygon cannot have
// one or two points: those values select a script point or a script line.
constexpr uint16_t kScriptLineType = 2;
// The exact size LoadScriptHunk demands from a script line's Load, so one comparison rejects both
// a failed and an odd-sized record.
constexpr uint32_t kScriptLineBytes = 13;

} // namespace

// One reader's own fields (version, counts): read through one record reader, so that the
// count of the hunk's own bytes comes with them, and added to the record readers' counts.
struct MWFastFindGrid::HunkReading {
    // The reader is built on the same file that the objects' own Load calls use, so both advance
    // one file position and must be called in stored order.
    explicit HunkReading(VCFile& file) : file(file), reader(file) {}

    template <typename T>
    bool Read(T& value)
    {
        return reader.Read(value);
    }
    // Returns false only when the version cannot be read; a mismatch is reported and loading goes
    // on. A null name skips the comparison, as the bond hunk does.
    bool ReadVersion(uint32_t expected, const char* name)
    {
        if (!reader.Read(file.version)) return false;
        if (name != nullptr && file.version != expected)
            ReportMessage(0, kFastFindGridLoadSource, __LINE__, kVersionFailed, name, file.version,
                          expected);
        return true;
    }
    // Adds a record reader's answer; false for a failed record.
    bool Count(uint32_t recordBytes)
    {
        if (recordBytes == kHunkFailed) return false;
        records += recordBytes;
        return true;
    }
    // A count of records, each at least `minimum` bytes, that the payload can hold.
    bool Fits(uint32_t count, uint32_t minimum) const
    {
        return uint64_t{count} * minimum <= MWRecordReader::BytesLeft(file);
    }
    // Fields plus records: 4 bytes read here and two records of 30 bytes give 64.
    uint32_t Total() const { return reader.Consumed() + records; }

    VCFile& file;
    MWRecordReader reader;
    uint32_t records = 0;
};

// The id is already set when a sector has been constructed. It is usable when ids have not run
// out, it is not the "no reference" value, and its table slot is empty or beyond the table's
// present end. Registering a sector without this test could replace another one's table entry.
bool MWFastFindGrid::IsFreshSectorId(const MWSector& sector) const
{
    if (MWSector::IdsExhausted() || sector.id == kNoReference) return false;
    return sector.id >= m_sectorTable.size() || m_sectorTable[sector.id] == nullptr;
}

// Takes the sector over in either case: on success the grid holds it, on failure it is deleted.
// Callers must therefore not touch or delete the pointer after a false result.
bool MWFastFindGrid::AdoptSector(MWSector* sector, uint16_t layer)
{
    if (!IsFreshSectorId(*sector) || !RegisterSector(sector, layer, true)) {
        delete sector;
        return false;
    }
    return true;
}

bool MWFastFindGrid::AdoptSectorOnLayers(MWSector* sector, uint16_t first, uint16_t second)
{
    // A failure on the second layer does not delete the sector, because the first registration
    // already holds it.
    return AdoptSector(sector, first) && RegisterSector(sector, second, true);
}

// Like AdoptSector it deletes a refused sector, but it puts an accepted one on no layer, so
// nothing that searches a layer's sectors will come across it.
bool MWFastFindGrid::KeepSector(MWSector* sector)
{
    if (!IsFreshSectorId(*sector)) {
        delete sector;
        return false;
    }
    // Grows the table just far enough for this id and fills the gap with null, which
    // IsFreshSectorId reads as free. With 10 entries and id 12 the table gets 13 entries, and 10
    // and 11 stay empty.
    if (m_sectorTable.size() <= sector->id) m_sectorTable.resize(sector->id + 1u, nullptr);
    m_sectorTable[sector->id] = sector;
    return true;
}

// Leaves ownership with the caller: the sector is not in any table yet, so a false result means
// the caller has to delete it.
bool MWFastFindGrid::ReadPolygonRecord(MWSector& sector, HunkReading& reading)
{
    uint32_t bytes = 0;
    return ReadWholePolygon(sector, reading.file, bytes) && reading.Count(bytes);
}

// Per layer the hunk holds an unused word, the motion areas with their segments, and then the
// blocking sectors. SetLayerCount comes before the loop because the sectors are registered on
// those layers as they are read.
uint32_t MWFastFindGrid::LoadMotionHunk(VCFile& file, MWPathFinder* pathFinder)
{
    HunkReading reading(file);
    uint16_t layers = 0;
    // The size comes from the background; the layers are set once.
    if (m_layersSet || !reading.ReadVersion(kMotionVersion, "Hunk motion") ||
        !reading.Read(layers) || !SetLayerCount(layers))
        return kHunkFailed;
    for (uint16_t layer = 0; layer < layers; ++layer) {
        // Stays null without a path finder. The records are then still read in full, to keep the
        // file position right, and dropped. The pointer is taken anew for each layer, since
        // growing the outer vector may move its elements.
        std::vector<std::unique_ptr<MWPathFinder::MotionAreaRecord>>* records = nullptr;
        if (pathFinder != nullptr) {
            pathFinder->motionAreas.emplace_back();
            // Gets an empty entry per layer so that both vectors keep the same layer index.
            pathFinder->secondAreas.emplace_back();
            records = &pathFinder->motionAreas.back();
        }
        uint16_t unused = 0;
        uint16_t areaCount = 0;
        // The smallest area takes 4 bytes: a polygon's 2-byte point count and the 2-byte segment
        // count.
        if (!reading.Read(unused) || !reading.Read(areaCount) || !reading.Fits(areaCount, 4))
            return kHunkFailed;
        const bool lastLayer = layer + 1 == layers;
        for (uint16_t i = 0; i < areaCount; ++i) {
            // Areas of the last layer are made as lifts, because LoadLiftHunk later fills existing
            // sectors and cannot change their type. With 3 layers this applies to layer 2.
            MWSectorMotionArea* area = lastLayer ? new MWSectorLift() : new MWSectorMotionArea();
            area->kindBits |= MWSector::kKindMotionHunk;
            if (!ReadPolygonRecord(*area, reading)) {
                delete area;
                return kHunkFailed;
            }
            // The area is adopted before its points and lines are added. From here on the grid
            // owns it, so the failures below return without deleting it.
            if (!AdoptSector(area, layer) || !AddSectorCornerPoints(area, layer) ||
                !AddSectorEdgeLines(area, layer, true))
                return kHunkFailed;
            uint16_t segmentCount = 0;
            if (!reading.Read(segmentCount) || !reading.Fits(segmentCount, kSegmentBytes))
                return kHunkFailed;
            auto record = std::make_unique<MWPathFinder::MotionAreaRecord>();
            // A plain pointer: the area belongs to the grid, and the path finder's record must not
            // outlive it.
            record->area = area;
            // The segments come as one run of i16 x1, y1, x2, y2.
            std::vector<uint8_t> raw(size_t{segmentCount} * kSegmentBytes);
            if (!reading.reader.ReadBytes(raw.data(), static_cast<uint32_t>(raw.size())))
                return kHunkFailed;
            // Joins two bytes, low one first, and converts through int16_t to restore the sign: FE
            // FF becomes 65534 and then -2.
            auto field = [&](size_t at) {
                return static_cast<float>(static_cast<int16_t>(raw[at] | raw[at + 1] << 8));
            };
            record->segments.reserve(segmentCount);
            for (size_t at = 0; at < raw.size(); at += kSegmentBytes)
                record->segments.emplace_back(VCGeoPoint2D(field(at), field(at + 2)),
                                              VCGeoPoint2D(field(at + 4), field(at + 6)));
            if (records != nullptr) records->push_back(std::move(record));
        }
        uint16_t sectorCount = 0;
        if (!reading.Read(sectorCount) || !reading.Fits(sectorCount, 2)) return kHunkFailed;
        for (uint16_t i = 0; i < sectorCount; ++i) {
            // Blocking sectors have no segment list and are not handed to the path finder; they
            // act through the grid's corner points and edge lines.
            auto* sector = new MWSector(MWSector::kKindBlocking);
            if (!ReadPolygonRecord(*sector, reading)) {
                delete sector;
                return kHunkFailed;
            }
            if (!AdoptSector(sector, layer) || !AddSectorCornerPoints(sector, layer) ||
                !AddSectorEdgeLines(sector, layer, true))
                return kHunkFailed;
        }
    }
    return reading.Total();
}

uint32_t MWFastFindGrid::LoadBuildingHunk(VCFile& file)
{
    HunkReading reading(file);
    uint16_t buildingCount = 0;
    if (!reading.ReadVersion(kBuildingVersion, "Hunk buildings") || !reading.Read(buildingCount) ||
        !reading.Fits(buildingCount, 6))
        return kHunkFailed;
    for (uint16_t i = 0; i < buildingCount; ++i) {
        // Buildings live on the last layer: a level without layers has none to put them on.
        if (!m_layersSet || m_layerCount == 0) return kHunkFailed;
        auto* building = new MWSectorBuilding();
        // A building has no polygon: it sits in the sector table only, which owns it from here
        // on, whatever its record holds.
        if (!AdoptSector(building, static_cast<uint16_t>(m_layerCount - 1))) return kHunkFailed;
        // Entered before Load so that the table order follows the file even while the record is
        // being read. Load gets the grid and may not rely on anything that comes later in the
        // hunk.
        m_buildingTable.push_back(building);
        if (!reading.Count(building->Load(file, *this))) return kHunkFailed;
    }
    uint16_t connectionCount = 0;
    if (!reading.Read(connectionCount) || !reading.Fits(connectionCount, kConnectionBytes))
        return kHunkFailed;
    for (uint16_t i = 0; i < connectionCount; ++i) {
        auto* connection = new MWConnection();
        // The connection goes into the table before it is loaded, so a failed Load leaves it
        // reachable there instead of losing it.
        m_connectionTable.push_back(connection);
        if (!reading.Count(connection->Load(file, *this, nullptr))) return kHunkFailed;
        // Only a report: a door of another kind stays in the table and loading goes on.
        if (connection->kind != MWConnection::kKindDefault &&
            connection->kind != MWConnection::kKindGate)
            ReportMessage(0, kFastFindGridLoadSource, __LINE__,
                          "VERBOTEN : Non-building & non-lift doors must be of type DEFAULT or "
                          "GATE (%d,%d) !",
                          static_cast<int>(connection->middlePoint.x),
                          static_cast<int>(connection->middlePoint.y));
    }
    return reading.Total();
}

uint32_t MWFastFindGrid::LoadBondHunk(VCFile& file)
{
    HunkReading reading(file);
    uint16_t count = 0;
    // The smallest bond record is 14 bytes, including the layer word that follows the line's own
    // data.
    if (!reading.ReadVersion(0, nullptr) || !reading.Read(count) || !reading.Fits(count, 14))
        return kHunkFailed;
    for (uint16_t i = 0; i < count; ++i) {
        auto* line = new MWElevationLine();
        uint16_t layer = 0;
        // The order matters: the layer is stored behind the line, and the line belongs to the grid
        // only once RegisterLine succeeds. Up to then any failure ends in the delete below.
        if (!reading.Count(line->Load(file, *this)) || !reading.Read(layer) ||
            !RegisterLine(line, layer, true)) {
            delete line;
            return kHunkFailed;
        }
    }
    return reading.Total();
}

// Each record names an existing area, then lists vertices, a layer and the jump sector's polygon.
// Neighbouring vertices become the jump lines of that sector, so n vertices give n - 1 lines, and
// 0 or 1 vertex gives none.
uint32_t MWFastFindGrid::LoadJumpHunk(VCFile& file)
{
    struct Vertex {
        int16_t x, y, a, h, b;
    };
    HunkReading reading(file);
    uint16_t count = 0;
    // 22 bytes is the smallest record: 6 for the three leading words, 10 for one vertex, 4 for the
    // layer and the unused word, and 2 for an empty polygon's point count.
    if (!reading.ReadVersion(kJumpVersion, "Hunk jump stuff") || !reading.Read(count) ||
        !reading.Fits(count, 22))
        return kHunkFailed;
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t unused = 0;
        uint16_t areaId = 0;
        uint16_t vertexCount = 0;
        if (!reading.Read(unused) || !reading.Read(areaId) || !reading.Read(vertexCount))
            return kHunkFailed;
        MWSector* area = GetSector(areaId);
        // Vertex 0 is in the record even when the count is 0.
        const uint32_t stored = vertexCount == 0 ? 1u : vertexCount;
        if (area == nullptr || !reading.Fits(stored, kJumpVertexBytes)) return kHunkFailed;
        std::vector<Vertex> vertices(stored);
        for (Vertex& v : vertices)
            if (!reading.Read(v.x) || !reading.Read(v.y) || !reading.Read(v.a) ||
                !reading.Read(v.h) || !reading.Read(v.b))
                return kHunkFailed;
        uint16_t layer = 0;
        if (!reading.Read(layer) || !reading.Read(unused)) return kHunkFailed;
        auto* jump = new MWSectorJump();
        if (!ReadPolygonRecord(*jump, reading)) {
            delete jump;
            return kHunkFailed;
        }
        if (!AdoptSector(jump, layer)) return kHunkFailed;
        // The bound is the stated count and not the number of stored vertices. For a count of 0
        // one vertex was read, but no line may come of it.
        for (size_t k = 1; k < vertexCount; ++k) {
            const Vertex& p = vertices[k - 1];
            const Vertex& q = vertices[k];
            auto* line = new MWLineJump();
            // The height is added to y, so the line runs at the raised position: y 200 with h 50
            // gives 250. The sum is made in int and cannot overflow 16 bits. The raw h stays
            // available in h0 and h1.
            line->p0 = VCGeoPoint2D(p.x, static_cast<float>(p.y + p.h));
            line->p1 = VCGeoPoint2D(q.x, static_cast<float>(q.y + q.h));
            line->b0 = p.b;
            line->h0 = p.h;
            line->a0 = p.a;
            line->b1 = q.b;
            line->h1 = q.h;
            line->a1 = q.a;
            // The line points back to its jump sector and to the area named in the record. It is
            // handed to the sector and is not registered as a line of the grid.
            line->jumpSector = jump;
            line->area = area;
            jump->AddLine(line);
        }
    }
    return reading.Total();
}

// Makes no sectors. It fills lifts that LoadMotionHunk created on the last layer, found by the id
// in front of each record, so that hunk must have been read before.
uint32_t MWFastFindGrid::LoadLiftHunk(VCFile& file)
{
    HunkReading reading(file);
    uint16_t count = 0;
    if (!reading.ReadVersion(kLiftVersion, "Hunk lifts") || !reading.Read(count) ||
        !reading.Fits(count, 2 + kLiftBytes))
        return kHunkFailed;
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t id = 0;
        if (!reading.Read(id)) return kHunkFailed;
        MWSector* sector = GetSector(id);
        if (sector == nullptr) return kHunkFailed;
        // Both tests have to hold: the object must really be a lift for Load to be callable on it,
        // and its kind bits must still say so.
        auto* lift = dynamic_cast<MWSectorLift*>(sector);
        if (lift == nullptr || (sector->kindBits & MWSector::kKindLift) == 0) {
            // Reading lift data into another kind of sector would overwrite what it is.
            ReportMessage(0, kFastFindGridLoadSource, __LINE__, "Illegal lift sector : %d !\n", id);
            // The record is stepped over so that the next id is read from the right place; its
            // bytes still count towards the hunk's total.
            if (!reading.Count(MWSectorLift::SkipRecord(file))) return kHunkFailed;
            continue;
        }
        if (!reading.Count(lift->Load(file, *this))) return kHunkFailed;
    }
    return reading.Total();
}

uint32_t MWFastFindGrid::LoadMaskHunk(VCFile& file)
{
    HunkReading reading(file);
    uint16_t layers = 0;
    if (!reading.ReadVersion(kMaskVersion, "Hunk Mkpo") || !reading.Read(layers) ||
        !reading.Fits(layers, 2))
        return kHunkFailed;
    for (uint16_t layer = 0; layer < layers; ++layer) {
        uint16_t count = 0;
        if (!reading.Read(count) || !reading.Fits(count, 11)) return kHunkFailed;
        // The slot equal to the layer count is allowed, as masks may stand above the last layer:
        // with 3 layers, 0 to 3 pass. Layers without masks are not checked, so a longer layer list
        // of empty entries loads.
        if (count > 0 && (!m_layersSet || layer > m_layerCount)) return kHunkFailed;
        for (uint16_t i = 0; i < count; ++i) {
            auto* mask = new MWMask();
            const int bytes = mask->LoadFromLevel(file, *this);
            if (bytes == MWMask::kLoadFailed || !RegisterMask(mask, layer, true)) {
                delete mask;
                return kHunkFailed;
            }
            // The result can be ignored because a failed load has already been turned away above.
            reading.Count(static_cast<uint32_t>(bytes));
            // A point-profile mask also hides what stands on the slot above the last layer.
            if ((mask->flags & MWMask::kFlagPointProfile) != 0 &&
                !RegisterMask(mask, m_layerCount, false))
                return kHunkFailed;
        }
    }
    return reading.Total();
}

// Zones come in groups, each tied to one sight obstacle or, with kNoReference, to none. A zone of
// no obstacle goes on layer 0, one of an obstacle with an area goes on that obstacle's layer, and
// one of an obstacle without an area goes on no layer at all.
uint32_t MWFastFindGrid::LoadMaterialHunk(VCFile& file)
{
    HunkReading reading(file);
    uint16_t groupCount = 0;
    if (!reading.ReadVersion(kMaterialVersion, "Hunk material zones") ||
        !reading.Read(groupCount) || !reading.Fits(groupCount, 4))
        return kHunkFailed;
    for (uint16_t g = 0; g < groupCount; ++g) {
        uint16_t obstacleIndex = 0;
        uint16_t zoneCount = 0;
        // The 5 bytes are the smallest zone, a shadow: material 1, layer 2, point count 2. Other
        // materials carry more fields.
        if (!reading.Read(obstacleIndex) || !reading.Read(zoneCount) || !reading.Fits(zoneCount, 5))
            return kHunkFailed;
        MWSightObstacle* obstacle = nullptr;
        if (obstacleIndex != kNoReference) {
            obstacle = GetBuildObstacle(obstacleIndex);
            if (obstacle == nullptr) return kHunkFailed;
        }
        for (uint16_t z = 0; z < zoneCount; ++z) {
            uint8_t material = 0;
            if (!reading.Read(material)) return kHunkFailed;
            // A shadow record has its own layout and carries its own layer, so the group's
            // obstacle plays no part in it and the shadow does not join materialZones.
            if (material == kShadowMaterial) {
                uint16_t layer = 0;
                if (!reading.Read(layer)) return kHunkFailed;
                auto* shadow = new MWSectorShadow();
                shadow->layer = layer;
                if (!ReadPolygonRecord(*shadow, reading)) {
                    delete shadow;
                    return kHunkFailed;
                }
                if (!AdoptSector(shadow, layer)) return kHunkFailed;
                continue;
            }
            auto* zone = new MWSectorMaterial();
            // Read only to move past the field; leaving it out would shift the polygon that
            // follows.
            uint32_t unused = 0;
            zone->materialCode = material;
            if (!reading.Read(zone->value1) || !reading.Read(zone->value2) ||
                !reading.Read(zone->value) || !reading.Read(unused) ||
                !ReadPolygonRecord(*zone, reading)) {
                delete zone;
                return kHunkFailed;
            }
            if (obstacle == nullptr) {
                if (!AdoptSector(zone, 0) || !AddSectorEdgeLines(zone, 0, true)) return kHunkFailed;
                continue;
            }
            if ((obstacle->flags & MWSightObstacle::kFlagHasArea) == 0) {
                // Only the obstacle knows the zone; the sector table still owns it.
                if (!KeepSector(zone)) return kHunkFailed;
            } else if (!AdoptSector(zone, obstacle->layer) ||
                       !AddSectorEdgeLines(zone, obstacle->layer, true)) {
                return kHunkFailed;
            }
            // Reached only after the zone has an owner in the sector table, so the obstacle's list
            // never receives a deleted zone.
            obstacle->materialZones.AddTail(zone);
        }
    }
    return reading.Total();
}

// Loads obstacles and ties those that have an area to it. The areas are looked up by sector id, so
// they must exist before this hunk is read.
uint32_t MWFastFindGrid::LoadSightHunk(VCFile& file)
{
    HunkReading reading(file);
    uint16_t count = 0;
    // Obstacles register on layer 0: the layers must exist, and the ground is made once.
    if (!reading.ReadVersion(kSightVersion, "Hunk sight obstacles") || !reading.Read(count) ||
        !CanRegister(0) || !MakeGroundObstacle())
        return kHunkFailed;
    for (uint16_t i = 0; i < count; ++i) {
        auto* obstacle = new MWSightObstacle();
        const int bytes = obstacle->LoadFromLevel(file);
        // Registered first: from then on the layer list owns it, whatever follows.
        if (bytes == MWSightObstacle::kLoadFailed || !RegisterSightObstacle(obstacle, 0, true)) {
            delete obstacle;
            return kHunkFailed;
        }
        reading.Count(static_cast<uint32_t>(bytes));
        // Obstacles without an area end here: they are registered on layer 0 but get no entry in
        // m_sightObstacleTable and no top sector. The table's indices thus count only obstacles
        // with an area.
        if ((obstacle->flags & MWSightObstacle::kFlagHasArea) == 0) continue;
        MWSector* area = GetSector(obstacle->areaId);
        if (area == nullptr) return kHunkFailed;
        m_sightObstacleTable.push_back(obstacle);
        constexpr uint32_t kArea = MWSector::kKindWalkable | MWSector::kKindRepulsiveEdges;
        auto* motionArea = dynamic_cast<MWSectorMotionArea*>(area);
        // Both kind bits must be set and the object must be a motion area. Otherwise the
        // association is reported and left out, while the top sector below is still made.
        if ((area->kindBits & kArea) == kArea && motionArea != nullptr)
            motionArea->obstacles.AddTail(obstacle);
        else
            ReportMessage(0, kFastFindGridLoadSource, __LINE__,
                          "Illegal sight obstacle/motion area association !\n");
        MWSectorPlane* top = obstacle->MakeTopSector();
        if (!AdoptSector(top, 0)) return kHunkFailed;
        // Set only after adoption, because AdoptSector deletes a sector it refuses and the
        // obstacle would be left with a dangling pointer.
        obstacle->topSector = top;
    }
    return reading.Total();
}

uint32_t MWFastFindGrid::LoadScriptHunk(VCFile& file)
{
    HunkReading reading(file);
    uint16_t count = 0;
    if (!reading.ReadVersion(kScriptVersion, "Hunk script stuff") || !reading.Read(count) ||
        !reading.Fits(count, 2))
        return kHunkFailed;
    // One slot per record, null at first. A slot is filled only when its object is registered, so
    // after a failure the remaining slots are null and the index still equals the record's
    // position in the file.
    m_scriptObjectTable.assign(count, nullptr);
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t type = 0;
        if (!reading.Read(type)) return kHunkFailed;
        if (type == kScriptPointType) {
            auto* point = new MWPointScript();
            if (!reading.Count(point->Load(file, *this)) ||
                !RegisterPoint(point, point->layer, true)) {
                delete point;
                return kHunkFailed;
            }
            m_scriptObjectTable[i] = point;
        } else if (type == kScriptLineType) {
            auto* line = new MWLineScript();
            if (line->Load(file) != kScriptLineBytes || !reading.Count(kScriptLineBytes) ||
                !RegisterLine(line, line->layer, true)) {
                delete line;
                return kHunkFailed;
            }
            m_scriptObjectTable[i] = line;
        } else {
            // A zone has no type word: what was read is its polygon's point count, which the
            // zone reads again. Its two bytes are counted once.
            if (file.Seek(-2, 1) != VCFileNoError) return kHunkFailed;
            auto* zone = new MWSectorScript();
            const uint32_t bytes = zone->Load(file);
            if (bytes == kHunkFailed || bytes < 2) {
                delete zone;
                return kHunkFailed;
            }
            reading.records += bytes - 2;
            // Done before the zone is registered and its edge lines are added, so both calls work
            // with the final kind bits.
            if (zone->hasScript == 0) zone->kindBits &= ~MWSector::kKindEdgeLines;
            if (!AdoptSector(zone, zone->layer) || !AddSectorEdgeLines(zone, zone->layer, true))
                return kHunkFailed;
            m_scriptObjectTable[i] = zone;
        }
    }
    return reading.Total();
}

// These tables are global and not part of a grid, so objects of a previous level would remain in
// them. The lists delete their own objects, while the seek points sit in a plain vector and are
// deleted one by one before it is emptied.
void MWFastFindGrid::ClearTacticalTables()
{
    MWSectorSurround::GlobalList().DeleteAll();
    MWRallyPoint::GlobalList().DeleteAll();
    MWSiestaPoint::GlobalList().DeleteAll();
    std::vector<MWSeekPoint*>& seekPoints = MWSeekPoint::GlobalVector();
    for (MWSeekPoint* point : seekPoints) delete point;
    seekPoints.clear();
    MWHotCorner::GlobalList().DeleteAll();
    MWArtificialIntelligence::ClearCombatPoints();
    MWCoverLine::GlobalList().DeleteAll();
    MWAmbushPoint::GlobalList().DeleteAll();
    // There may be no attendant. Clearing the vector also frees the parking places, which it holds
    // by unique pointer.
    if (MWParkingAttendant* attendant = MWParkingAttendant::Instance()) attendant->places.clear();
}

// Reads x, y, area id and layer, 8 bytes in all. The flag decides how the same 16 bits become a
// coordinate: FFFE is 65534 when unsigned and -2 when signed.
bool MWFastFindGrid::ReadLocation(HunkReading& reading, MWLocation& location, bool unsignedXY)
{
    uint16_t x = 0, y = 0, areaId = 0, layer = 0;
    if (!reading.Read(x) || !reading.Read(y) || !reading.Read(areaId) || !reading.Read(layer))
        return false;
    location.x = unsignedXY ? static_cast<float>(x) : static_cast<float>(static_cast<int16_t>(x));
    location.y = unsignedXY ? static_cast<float>(y) : static_cast<float>(static_cast<int16_t>(y));
    location.layer = layer;
    return ResolveArea(areaId, layer, location.area);
}

// Separates "no area" from "wrong area": kNoReference succeeds with a null area, so callers must
// expect null, while an id without a sector fails. The layer may equal the layer count, the slot
// above the last layer.
bool MWFastFindGrid::ResolveArea(uint16_t id, uint16_t layer, MWSector*& area) const
{
    area = nullptr;
    if (layer > m_layerCount) return false;
    if (id == kNoReference) return true;
    area = GetSector(id);
    return area != nullptr;
}

uint32_t MWFastFindGrid::LoadTacticalHunk(VCFile& file)
{
    // Comes before the first read, so even a hunk that fails at once leaves no tactical data of an
    // earlier level behind.
    ClearTacticalTables();
    HunkReading reading(file);
    uint16_t count = 0;
    if (!reading.ReadVersion(kTacticalVersion, "Hunk tactical infos") || !reading.Read(count) ||
        !reading.Fits(count, 1))
        return kHunkFailed;
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t type = 0;
        if (!reading.Read(type)) return kHunkFailed;
        switch (type) {
        case Rally: {
            auto* point = new MWRallyPoint();
            // As with the other list types here, the object joins its list before Load, so a
            // failed record is still deleted by the next ClearTacticalTables.
            MWRallyPoint::GlobalList().AddTail(point);
            if (!reading.Count(point->Load(file, *this))) return kHunkFailed;
            break;
        }
        case Surround: {
            auto* path = new MWSectorSurround();
            // A surround is a sector too and needs a free id, although the global list and not
            // AdoptSector takes it. It is tested before it joins the list, which is why it can
            // simply be deleted here.
            if (!IsFreshSectorId(*path)) {
                delete path;
                return kHunkFailed;
            }
            MWSectorSurround::GlobalList().AddTail(path);
            if (!reading.Count(path->Load(file, *this))) return kHunkFailed;
            break;
        }
        case Cover: {
            auto* line = new MWCoverLine();
            MWCoverLine::GlobalList().AddTail(line);
            if (!reading.Count(line->Load(file, *this))) return kHunkFailed;
            break;
        }
        case Ambush: {
            auto* point = new MWAmbushPoint();
            MWAmbushPoint::GlobalList().AddTail(point);
            if (!reading.Count(point->Load(file, *this))) return kHunkFailed;
            break;
        }
        case Siesta: {
            auto* point = new MWSiestaPoint();
            MWSiestaPoint::GlobalList().AddTail(point);
            if (!reading.Count(point->Load(file, *this))) return kHunkFailed;
            break;
        }
        case HotCorner: {
            uint16_t corners = 0;
            MWLocation points[kCornerPoints];
            if (!reading.Read(corners)) return kHunkFailed;
            // Three locations are read whatever count the record states; a different count is only
            // reported and does not change the record's length.
            for (MWLocation& point : points)
                if (!ReadLocation(reading, point, true)) return kHunkFailed;
            if (corners != kCornerPoints)
                ReportMessage(0, kFastFindGridLoadSource, __LINE__,
                              "VERBOTEN : Tactical corner points should have 3 points (%d,%d) !",
                              static_cast<int>(points[2].x), static_cast<int>(points[2].y));
            // Point 1 is the corner both arms share.
            auto* first = new MWHotCorner();
            first->Init(points[0], points[1]);
            MWHotCorner::GlobalList().AddTail(first);
            auto* second = new MWHotCorner();
            second->Init(points[2], points[1]);
            MWHotCorner::GlobalList().AddTail(second);
            break;
        }
        case Seek: {
            MWLocation location;
            uint16_t direction = 0;
            // LoadEntry makes no object: it fills the location and direction, from which
            // AddSeekPoint then registers the point.
            if (!reading.Count(MWSeekPoint::LoadEntry(file, *this, location, direction)))
                return kHunkFailed;
            MWArtificialIntelligence::AddSeekPoint(location, direction);
            break;
        }
        case Parking: {
            uint16_t values[6] = {};
            for (uint16_t& value : values)
                if (!reading.Read(value)) return kHunkFailed;
            MWSector* area = nullptr;
            // Called for its check alone: the id and layer must be valid before a place is made,
            // and the place itself receives the raw values.
            if (!ResolveArea(values[4], values[5], area)) return kHunkFailed;
            auto place = std::make_unique<MWHorseParking>();
            place->Init(values[0], values[1], values[2], values[3], values[4], values[5]);
            // Without an attendant the place is not moved anywhere and is freed at the end of the
            // case; its 12 bytes have been read either way.
            if (MWParkingAttendant* attendant = MWParkingAttendant::Instance())
                attendant->places.push_back(std::move(place));
            break;
        }
        default:
            // Nothing says how long an unknown record is: the rest cannot be read.
            return kHunkFailed;
        }
    }
    return reading.Total();
}
