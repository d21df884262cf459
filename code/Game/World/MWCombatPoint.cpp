#include "World/MWCombatPoint.h"

#include "World/MWSaveRecord.h"

namespace {

const char* const kSourcePath = "..\\code\\Game\\World\\MWCombatPoint";

} // namespace

bool MWCombatPoint::Serialize(VCFile& file)
{
    MWSaveRecord record(file, kSourcePath);
    record.Field(inUse);
    return record.EndWithMarker();
}
