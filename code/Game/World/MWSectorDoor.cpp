#include "World/MWSectorDoor.h"

#include "Common/MWSaveRecord.h"

namespace {

const char* const kSourcePath = "..\\code\\Game\\World\\MWSectorDoor";

} // namespace

bool MWSectorDoor::Serialize(VCFile& file)
{
    MWSaveRecord record(file, kSourcePath);
    return record.Field(active).Ok();
}
