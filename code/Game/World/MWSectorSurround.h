// A surround path: a closed or open path of positions that hostile behaviour code walks around
// a place. Owned by the geometry database; all of a level's paths are also in a global list.
#pragma once

#include <cstdint>
#include <vector>

#include "Elements/MWLocation.h"
#include "VCLIBNG/Containers/CursorList.h"
#include "World/MWSector.h"
#include "World/MWSectorSurroundEntry.h"

class MWFastFindGrid;
class VCFile;

class MWSectorSurround : public MWSector {
public:
    static constexpr uint32_t kKind = kKindSurround;
    // Bytes of one entry of the level record.
    static constexpr uint32_t kEntryBytes = 9;
    // Ends this close (larger of |dx| and |dy|) make the path a loop.
    static constexpr float kClosingDistance = 10.0f;

    std::vector<MWSectorSurroundEntry> entries;
    uint8_t entriesChanged = 0;
    // One byte per entry.
    std::vector<uint8_t> bytes;
    uint8_t bytesChanged = 0;
    // Running length of the path at each entry.
    std::vector<uint16_t> runningLengths;
    uint8_t runningLengthsChanged = 0;
    uint8_t closed = 0;
    // The entries as places (point and sector, layer 0), one per entry, made by the load and by
    // MakePlaces: the behaviour's routes round the ring point at them.
    std::vector<MWLocation> places;

    // Makes the places anew from the entries.
    void MakePlaces();

    MWSectorSurround() : MWSector(kKind) {}

    // The level's surround paths; not owned.
    static CursorList<MWSectorSurround*>& GlobalList();

    // ---------------------------------------------------------------------------------------
    // Level record.
public:
    // The polygon, then the entries (x, y, sector reference, value, byte). A path whose last
    // point lies within 10 units of its first is closed and drops its last entry. Answers the
    // bytes read, or MWFastFindGrid::kHunkFailed when an entry names no sector.
    uint32_t Load(VCFile& file, MWFastFindGrid& grid);
};
