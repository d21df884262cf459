/*
 * Fills a rally point from its level record and keeps the shared list, to which Load itself adds
 * nothing.
 */
#include "World/MWRallyPoint.h"

#include "World/LevelLocationReader.h"

CursorList<MWRallyPoint*>& MWRallyPoint::GlobalList()
{
    // Constructed on the first call, so other static initialisers can use it.
    static CursorList<MWRallyPoint*> list;
    return list;
}

uint32_t MWRallyPoint::Load(VCFile& file, const MWFastFindGrid& grid)
{
    MWRecordReader reader(file);
    uint16_t readValue = 0;
    if (!ReadLevelLocation(reader, grid, location) || !reader.Read(readValue))
        return MWFastFindGrid::kHunkFailed;
    value = readValue;
    return reader.Consumed();
}
