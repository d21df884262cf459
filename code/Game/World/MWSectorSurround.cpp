/*
 * Reads a surround path from the level record and derives what its users need: the running length
 * at each entry, whether the path is a loop, and a list of places. The order in Load matters,
 * because the loop test can drop the last entry and the places are made from what remains.
 */
#include "World/MWSectorSurround.h"

#include <algorithm>
#include <cmath>

#include "Common/MWRecordReader.h"
#include "World/LevelPolygonReader.h"
#include "World/MWFastFindGrid.h"

CursorList<MWSectorSurround*>& MWSectorSurround::GlobalList()
{
    static CursorList<MWSectorSurround*> list;
    return list;
}

uint32_t MWSectorSurround::Load(VCFile& file, MWFastFindGrid& grid)
{
    uint32_t polygon = 0;
    if (!ReadWholePolygon(*this, file, polygon)) return MWFastFindGrid::kHunkFailed;
    MWRecordReader reader(file);
    uint16_t count = 0;
    // Refuses a count the file cannot hold before the vectors are sized: 5 entries need 45 bytes.
    if (!reader.Read(count) || uint32_t{count} * kEntryBytes > MWRecordReader::BytesLeft(file))
        return MWFastFindGrid::kHunkFailed;
    entries.assign(count, MWSectorSurroundEntry{});
    bytes.assign(count, 0);
    runningLengths.assign(count, 0);
    for (uint16_t i = 0; i < count; ++i) {
        int16_t x = 0;
        int16_t y = 0;
        uint16_t sectorId = 0;
        MWSectorSurroundEntry& entry = entries[i];
        if (!reader.Read(x) || !reader.Read(y) || !reader.Read(sectorId) ||
            !reader.Read(entry.value) || !reader.Read(bytes[i]) ||
            !grid.ResolveArea(sectorId, 0, entry.sector))
            return MWFastFindGrid::kHunkFailed;
        entry.x = x;
        entry.y = y;
        if (i > 0) {
            const MWSectorSurroundEntry& previous = entries[i - 1];
            const double dx = double{entry.x} - previous.x;
            const double dy = double{entry.y} - previous.y;
            const float sum = static_cast<float>(runningLengths[i - 1]) +
                              static_cast<float>(std::sqrt(dx * dx + dy * dy));
            // The fraction is dropped at every step, not just at the end: entries (0,0), (1,1),
            // (2,2) give 0, 1, 2, though the path is about 2.83 long.
            runningLengths[i] = static_cast<uint16_t>(static_cast<uint32_t>(sum));
        }
    }
    entriesChanged = bytesChanged = runningLengthsChanged = 1;
    // A path whose ends meet is a loop: its last entry repeats the first. A path with no entry
    // is open and empty.
    closed = 0;
    if (count > 0) {
        const MWSectorSurroundEntry& first = entries.front();
        const MWSectorSurroundEntry& last = entries.back();
        // The larger axis difference counts, not the straight distance: ends at (100,50) and
        // (108,59) differ by 9 and close the path, though they lie about 12 apart.
        const float distance = std::max(std::fabs(last.x - first.x), std::fabs(last.y - first.y));
        if (distance <= kClosingDistance) {
            entries.pop_back();
            closed = 1;
        }
    }
    MakePlaces();
    return polygon + reader.Consumed();
}

void MWSectorSurround::MakePlaces()
{
    // Replaces the whole vector, so pointers to earlier places must not be kept across this call.
    places.assign(entries.size(), MWLocation{});
    for (size_t i = 0; i < entries.size(); ++i) {
        places[i].x = entries[i].x;
        places[i].y = entries[i].y;
        places[i].area = entries[i].sector;
    }
}
