// A waypoint of a patrol way: a point of the level with its sector and layer, and either a
// script class that hears the waypoint's events or a short command stream that the walker's
// owner runs on arrival. Read from the level's way hunk and owned by its way in MWHikingGuide.
#pragma once

#include <cstdint>
#include <memory>

#include "ScriptAPI/IWaypointScript.h"
#include "ScriptAPI/VMCoreCustom.h"

class MWLocation;
class MWSector;
class VCFile;

class MWWaypoint : public VMCoreCustom, public IWaypointScript {
public:
    // The fixed part of a record: x, y, sector id, layer, has-script byte, data length.
    static constexpr uint32_t kRecordBytes = 11;
    // Answered by ReadFromLevel for a record that the hunk cannot hold: never a real length, so
    // the loader's length check fails the hunk.
    static constexpr uint32_t kReadFailed = 0xFFFFFFFFu;

    MWWaypoint();
    ~MWWaypoint() override;

    // The waypoint's point, sector and layer as a place to go to.
    MWLocation GetPlace() const;

    int16_t x = 0;
    int16_t y = 0;
    // Not owned; null when none.
    MWSector* sector = nullptr;
    uint16_t layer = 0;
    // 1: the data is a script class name; 0: a command stream.
    uint8_t hasScript = 0;
    uint16_t dataLength = 0;
    // dataLength bytes as read; null for a scripted waypoint or an empty stream.
    std::unique_ptr<uint8_t[]> commands;
    // dataLength characters and a zero; null without a script.
    std::unique_ptr<char[]> scriptName;

    // One waypoint record; with a script class and level scripts in use, binds it (a missing
    // class is reported) and raises "Initialize". Answers the bytes consumed, or kReadFailed when
    // the record is cut short, its data is longer than the bytes left or the grid refuses its
    // sector id.
    uint32_t ReadFromLevel(VCFile& file);

    // The machine's state of a scripted waypoint while level scripts run; true, doing nothing,
    // otherwise.
    bool SerializeScriptState(VCFile& file);
};
