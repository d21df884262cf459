// Writes the mobile elements' hunk ("CART", version 5) and one mobile's record, byte for byte
// as the game reads them: its parts (a type code and an effect record each), its sight
// obstacles, footprint polygon, sound point, shake, operating point, way, and for a train its
// track half-width and display order. Counts may be declared apart from what is written, so
// that tests and fuzz seeds build hostile records as easily as sound ones.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "LevelWriter/EffectRecord.h"
#include "LevelWriter/LevelBytes.h"
#include "LevelWriter/SightObstacleRecord.h"

struct MobileRecord {
    static constexpr uint16_t kPartTypeCode = 0x1004;
    static constexpr uint16_t kNoReference = 0xFFFF;

    std::vector<EffectRecord> parts;
    std::vector<SightObstacleRecord> obstacles;
    // Footprint corners, relative to the mobile's origin.
    std::vector<std::pair<int16_t, int16_t>> footprint;
    // -1: the lists' sizes.
    int32_t declaredParts = -1;
    int32_t declaredObstacles = -1;
    int32_t declaredCorners = -1;
    uint8_t hasSounds = 0;
    int16_t soundA = 0;
    int16_t soundB = 0;
    int16_t soundC = 0;
    uint8_t shake = 0;
    uint8_t operable = 0;
    int16_t operatingX = 0;
    int16_t operatingY = 0;
    uint16_t way = 0;
    uint16_t startWaypoint = 0;
    uint16_t referenceWaypoint = kNoReference;
    uint8_t train = 0;
    uint32_t trackHalfWidth = 0;
    uint16_t displayOrder = 0;
    uint16_t viewArea = 0;

    void Write(LevelBytes& out) const;

    // The hunk's payload: version, count, records.
    static LevelBytes Hunk(const std::vector<MobileRecord>& mobiles, uint32_t version = 5,
                           int32_t declaredCount = -1);
};
