/*
 * Transfers a door's active flag in the file's direction and reports whether that worked.
 */
#include "World/MWSectorDoor.h"

#include "Common/MWSaveRecord.h"

namespace {

const char* const kSectorDoorSource = "..\\code\\Game\\World\\MWSectorDoor";

} // namespace

bool MWSectorDoor::Serialize(VCFile& file)
{
    MWSaveRecord record(file, kSectorDoorSource);
    return record.Field(active).Ok();
}
