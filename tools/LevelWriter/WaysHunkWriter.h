// Builds the payload of a level's way hunk ("WAYS"): the version, the ways and their waypoint
// records. Counts and data lengths may be declared apart from what is written, so that tests
// and fuzz seeds can build hostile hunks as easily as sound ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "LevelWriter/LevelBytes.h"

struct WaypointRecord {
    int16_t x = 0;
    int16_t y = 0;
    // 0xFFFF: no sector.
    uint16_t sector = 0xFFFF;
    uint16_t layer = 0;
    uint8_t hasScript = 0;
    // The script class name (no terminator) or the command stream.
    std::vector<uint8_t> data;
    // The data length written; -1 for the data's size.
    int32_t declaredLength = -1;

    static WaypointRecord Scripted(int16_t x, int16_t y, const std::string& className);
    static WaypointRecord Commands(int16_t x, int16_t y, const std::vector<uint8_t>& commands);
    void Write(LevelBytes& out) const;
};

struct WayRecord {
    std::vector<WaypointRecord> waypoints;
    // The waypoint count written; -1 for the list's size.
    int32_t declaredCount = -1;
};

class WaysHunkWriter {
public:
    static constexpr uint32_t kVersion = 1;

    // The way count written is the list's size unless declaredCount is given.
    static LevelBytes Ways(const std::vector<WayRecord>& ways, uint32_t version = kVersion,
                           int32_t declaredCount = -1);
    static void Way(LevelBytes& out, const WayRecord& way);
};
