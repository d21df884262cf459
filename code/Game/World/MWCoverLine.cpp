#include "World/MWCoverLine.h"

#include "World/LevelLocationReader.h"

uint32_t MWCoverLine::Load(VCFile& file, const MWFastFindGrid& grid)
{
    MWRecordReader reader(file);
    int16_t x0 = 0;
    int16_t y0 = 0;
    uint16_t unused[2] = {0, 0};
    // The second end comes where a location's x and y would; its area and layer are the line's.
    MWLocation end;
    if (!reader.Read(x0) || !reader.Read(y0) || !reader.Read(unused[0]) ||
        !reader.Read(unused[1]) || !ReadLevelLocation(reader, grid, end))
        return MWFastFindGrid::kHunkFailed;
    p0 = VCGeoPoint2D(x0, y0);
    p1 = end.GetPoint();
    area = end.area;
    layer = end.layer;
    return reader.Consumed();
}

CursorList<MWCoverLine*>& MWCoverLine::GlobalList()
{
    static CursorList<MWCoverLine*> list;
    return list;
}
