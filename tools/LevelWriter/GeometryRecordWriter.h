// Writes the records of the level's geometry hunks byte for byte: doors, lifts, buildings, jumps,
// material and shadow zones, elevation lines, scripted objects and the tactical entries. Plain
// values that a test or tool fills and appends to a hunk payload.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "LevelWriter/LevelBytes.h"
#include "LevelWriter/SectorRecordWriter.h"

using LevelPolygon = std::vector<LevelPoint>;

// A point of a door record with the sector and layer it lies on.
struct LevelDoorPoint {
    LevelPoint at;
    uint16_t sectorId = 0;
    uint16_t layer = 0;
};

// A door, passage or building door (the BUIL hunk's connection record).
struct ConnectionRecord {
    uint8_t doorType = 0;
    uint8_t usable = 1;
    uint8_t lockedForPlayers = 0;
    uint8_t lockPickable = 0;
    uint8_t closedToHostiles = 0;
    uint8_t closedToCivilians = 0;
    uint8_t alternate[4] = {0, 0, 0, 0};
    LevelPolygon polygon;
    uint16_t pointCount = 3;
    LevelDoorPoint a, middle, b;
    uint16_t patchIndex = 0xFFFF;
    // Written only with a patch index.
    uint8_t keepPicture = 0;
    uint8_t linkPicture = 0;

    void Write(LevelBytes& out) const;
};

// The lift record that follows its u16 sector id in the LIFT hunk.
struct LiftRecord {
    uint8_t type = 0;
    uint16_t floor5Id = 0, floor5Layer = 0;
    uint16_t floor4Id = 0, floor4Layer = 0;
    LevelPolygon landing;
    LevelPoint gate5[3];
    LevelPoint gate4[3];
    uint16_t riderFacing = 0;

    void Write(LevelBytes& out) const;
};

struct BuildingRecord {
    uint16_t capacity = 100;
    std::vector<uint16_t> actors;
    std::vector<ConnectionRecord> doors;

    void Write(LevelBytes& out) const;
};

struct JumpRecord {
    struct Vertex {
        int16_t x = 0, y = 0, a = 0, h = 0, b = 0;
    };
    uint16_t areaId = 0;
    // Written as given; vertex 0 is always written, so a count of 0 still carries one vertex.
    uint16_t vertexCount = 0;
    std::vector<Vertex> vertices;
    uint16_t layer = 0;
    LevelPolygon polygon;

    void Write(LevelBytes& out) const;
};

// A zone of the "MAT " hunk: material 8 makes a shadow zone with a layer, any other a material
// zone with two values and a flag.
struct MaterialZoneRecord {
    uint8_t material = 0;
    float value1 = 0.0f;
    float value2 = 0.0f;
    uint8_t flag = 0;
    uint16_t layer = 0;
    LevelPolygon polygon;

    void Write(LevelBytes& out) const;
};

// A surround path entry: i16 x, y, u16 sector id, u16 value, one byte.
struct SurroundEntryRecord {
    LevelPoint at;
    uint16_t sectorId = 0xFFFF;
    uint16_t value = 0;
    uint8_t byte = 0;
};

// A place of a tactical record: x, y, area id, layer.
struct LevelPlace {
    LevelPoint at;
    uint16_t areaId = 0xFFFF;
    uint16_t layer = 0;
};

class GeometryRecordWriter {
public:
    // MOVE: an area's polygon and its segments.
    static void MotionArea(LevelBytes& out, const LevelPolygon& polygon,
                           const std::vector<std::pair<LevelPoint, LevelPoint>>& segments);
    // BOND: the elevation line record (segment, two obstacle indexes), then its layer.
    static void ElevationLine(LevelBytes& out, LevelPoint from, LevelPoint to, uint16_t obstacleA,
                              uint16_t obstacleB, uint16_t layer);
    // SCRP entries: a point and a line with their type words, a zone without one.
    static void ScriptPoint(LevelBytes& out, LevelPoint at, uint16_t layer, uint16_t sectorId,
                            uint8_t hasScript);
    static void ScriptLine(LevelBytes& out, LevelPoint from, LevelPoint to, uint16_t layer,
                           uint16_t areaId, uint8_t hasScript);
    static void ScriptZone(LevelBytes& out, const LevelPolygon& polygon, uint16_t layer,
                           uint16_t motionArea, const std::string& className);
    // "AI  " entries, each with its type byte. Siesta facings and seek directions are given as
    // meant and stored turned round (XOR 8), as the hunk keeps them.
    static void Rally(LevelBytes& out, const LevelPlace& place, uint16_t value);
    static void Surround(LevelBytes& out, const LevelPolygon& polygon,
                         const std::vector<SurroundEntryRecord>& entries);
    static void Cover(LevelBytes& out, LevelPoint from, const LevelPlace& to);
    static void Ambush(LevelBytes& out, const LevelPlace& place);
    static void Siesta(LevelBytes& out, const LevelPlace& place, uint16_t facing);
    // The corner points are written as unsigned coordinates; `count` as given.
    static void HotCorner(LevelBytes& out, uint16_t count, const LevelPlace (&points)[3]);
    static void Seek(LevelBytes& out, const LevelPlace& place, uint16_t direction);
    static void Parking(LevelBytes& out, LevelPoint from, LevelPoint to, uint16_t areaId,
                        uint16_t layer);
};
