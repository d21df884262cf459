/*
 * Saves the in-use byte of a combat point and grades its exposure by two sight tests.
 */
#include "World/MWCombatPoint.h"

#include "Common/MWSaveRecord.h"
#include "World/MWFastFindGrid.h"

namespace {

const char* const kCombatPointSource = "..\\code\\Game\\World\\MWCombatPoint";

} // namespace

bool MWCombatPoint::Serialize(VCFile& file)
{
    MWSaveRecord record(file, kCombatPointSource);
    record.Field(inUse);
    return record.EndWithMarker();
}

int MWCombatPoint::TestExposure(const MWVector3D& point, const MWFastFindGrid& grid) const
{
    // The second eye goes first: when it sees the point, the first no longer matters.
    if (grid.IsLineClear3D(eye2, point, 1)) return 1;
    return grid.IsLineClear3D(eye1, point, 1) ? 0 : 2;
}
