/*
 * Reads a resting place and its facing from a level record, and separately saves or restores its
 * occupied byte; the points are shared through one program-wide list.
 */
#include "World/MWSiestaPoint.h"

#include "Common/MWSaveRecord.h"
#include "World/LevelLocationReader.h"

namespace {

const char* const kSiestaPointSource = "..\\code\\Game\\World\\MWSiestaPoint";

} // namespace

bool MWSiestaPoint::Serialize(VCFile& file)
{
    MWSaveRecord record(file, kSiestaPointSource);
    // The occupied state is saved as one byte.
    uint8_t saved = static_cast<uint8_t>(occupied);
    record.Field(saved);
    // Assigned only after a successful read, so a failed load keeps the previous state.
    if (record.Ok() && record.IsReading()) occupied = saved;
    return record.EndWithMarker();
}

CursorList<MWSiestaPoint*>& MWSiestaPoint::GlobalList()
{
    // Created on the first call, so other static objects can use it during start-up.
    static CursorList<MWSiestaPoint*> list;
    return list;
}

uint32_t MWSiestaPoint::Load(VCFile& file, const MWFastFindGrid& grid)
{
    MWRecordReader reader(file);
    uint16_t stored = 0;
    if (!ReadLevelLocation(reader, grid, location) || !reader.Read(stored))
        return MWFastFindGrid::kHunkFailed;
    // The file keeps the opposite direction.
    facing = static_cast<uint16_t>(stored ^ 8);
    return reader.Consumed();
}
