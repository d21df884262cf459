#include "World/MWSiestaPoint.h"

#include "World/MWSaveRecord.h"

namespace {

const char* const kSourcePath = "..\\code\\Game\\World\\MWSiestaPoint";

} // namespace

bool MWSiestaPoint::Serialize(VCFile& file)
{
    MWSaveRecord record(file, kSourcePath);
    // The occupied state is saved as one byte.
    uint8_t saved = static_cast<uint8_t>(occupied);
    record.Field(saved);
    if (record.Ok() && record.IsReading()) occupied = saved;
    return record.EndWithMarker();
}

CursorList<MWSiestaPoint*>& MWSiestaPoint::GlobalList()
{
    static CursorList<MWSiestaPoint*> list;
    return list;
}
