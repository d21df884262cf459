// Builds the payloads of the ten geometry hunks of a level file (MOVE, BUIL, BOND, JUMP, LIFT,
// MASK, "MAT ", SGHT, SCRP, "AI  "): the version, the counts and the records in file order. Each
// answers a payload for HunkFile::Hunk; records come from GeometryRecordWriter, MaskRecord and
// SightObstacleRecord, or as bytes already written.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "LevelWriter/GeometryRecordWriter.h"
#include "LevelWriter/LevelBytes.h"
#include "LevelWriter/MaskRecord.h"
#include "LevelWriter/SightObstacleRecord.h"

class GeometryHunkWriter {
public:
    // The versions the readers expect.
    static constexpr uint32_t kMotionVersion = 1;
    static constexpr uint32_t kBuildingVersion = 4;
    static constexpr uint32_t kBondVersion = 1;
    static constexpr uint32_t kJumpVersion = 1;
    static constexpr uint32_t kLiftVersion = 2;
    static constexpr uint32_t kMaskVersion = 4;
    static constexpr uint32_t kMaterialVersion = 4;
    static constexpr uint32_t kSightVersion = 6;
    static constexpr uint32_t kScriptVersion = 1;
    static constexpr uint32_t kTacticalVersion = 2;

    struct MotionArea {
        LevelPolygon polygon;
        std::vector<std::pair<LevelPoint, LevelPoint>> segments;
    };
    struct MotionLayer {
        std::vector<MotionArea> areas;
        // Plain blocking polygons.
        std::vector<LevelPolygon> sectors;
    };
    struct ElevationLine {
        LevelPoint from, to;
        uint16_t obstacleA = 0, obstacleB = 0, layer = 0;
    };
    struct MaterialGroup {
        uint16_t obstacleIndex = 0xFFFF;
        std::vector<MaterialZoneRecord> zones;
    };

    static LevelBytes Motion(const std::vector<MotionLayer>& layers);
    static LevelBytes Buildings(const std::vector<BuildingRecord>& buildings,
                                const std::vector<ConnectionRecord>& connections);
    static LevelBytes Bonds(const std::vector<ElevationLine>& lines);
    static LevelBytes Jumps(const std::vector<JumpRecord>& jumps);
    // Each lift after the sector id it names.
    static LevelBytes Lifts(const std::vector<std::pair<uint16_t, LiftRecord>>& lifts);
    // The masks of each layer in order.
    static LevelBytes Masks(const std::vector<std::vector<MaskRecord>>& layers);
    static LevelBytes Materials(const std::vector<MaterialGroup>& groups);
    static LevelBytes Sights(const std::vector<SightObstacleRecord>& obstacles);
    // Entries written by GeometryRecordWriter's Script* and tactical operations, one per
    // element, counted by the hunk.
    static LevelBytes Scripts(const std::vector<LevelBytes>& entries);
    static LevelBytes Tactical(const std::vector<LevelBytes>& entries);
};
