/*
 * Builds an ambush point and its watched box from one place: a point at x 1000 watches x 750 to
 * 1250.
 */
#include "World/MWAmbushPoint.h"

#include "World/LevelLocationReader.h"

MWAmbushPoint::MWAmbushPoint(const MWLocation& where)
    : location(where),
      box(where.x - kHalfWidth, where.y - kHalfHeight, where.x + kHalfWidth, where.y + kHalfHeight)
{}

CursorList<MWAmbushPoint*>& MWAmbushPoint::GlobalList()
{
    static CursorList<MWAmbushPoint*> list;
    return list;
}

uint32_t MWAmbushPoint::Load(VCFile& file, const MWFastFindGrid& grid)
{
    MWRecordReader reader(file);
    MWLocation where;
    // Nothing is assigned on failure; success also resets vector and index.
    if (!ReadLevelLocation(reader, grid, where)) return MWFastFindGrid::kHunkFailed;
    *this = MWAmbushPoint(where);
    return reader.Consumed();
}
