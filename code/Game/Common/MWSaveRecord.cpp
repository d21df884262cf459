#include "Common/MWSaveRecord.h"

#include "Platform/Shell.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

void MWSaveRecord::Fail()
{
    failed = true;
    ReportMessage(0, sourcePath, __LINE__, kGeoSerializeFailed, file.GetErrorText().c_str());
}

bool MWSaveRecord::EndWithMarker()
{
    uint16_t marker = kMarker;
    Field(marker);
    if (failed) return false;
    if (marker != kMarker) {
        ReportMessage(0, sourcePath, __LINE__, kShifted);
        failed = true;
        return false;
    }
    return true;
}
