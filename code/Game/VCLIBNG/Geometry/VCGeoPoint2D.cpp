#include "Geometry/VCGeoPoint2D.h"

#include "File/VCFile.h"

namespace {

const char* const kSourcePath = "..\\code\\Game\\VCLIBNG\\VCGeoPoint2D";

// Stands in for the shell's report routine until it is available here; like it, it discards
// the message and the caller goes on.
void ReportMessage(int /*level*/, const char* /*source*/, int /*line*/, const char* /*format*/, ...) {}

} // namespace

bool VCGeoPoint2D::TransferFloat(VCFile& file, float& value)
{
    float staged = value;
    if (file.Serialize(&staged, sizeof(staged)) != VCFILE_NO_ERROR)
        return false;
    value = staged;
    return true;
}

bool VCGeoPoint2D::Serialize(VCFile& file)
{
    for (float* field : {&x, &y}) {
        if (!TransferFloat(file, *field)) {
            ReportMessage(0, kSourcePath, __LINE__, kGeoSerializeFailed, file.GetErrorText().c_str());
            return false;
        }
    }
    return true;
}
