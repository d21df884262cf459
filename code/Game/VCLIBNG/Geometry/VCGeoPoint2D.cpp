/*
 * Moves a point to or from a file as two separate floats, stopping at the first failure.
 */
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

#include "Platform/Shell.h"
#include "VCLIBNG/File/VCFile.h"

namespace {

const char* const kGeoPoint2DSource = "..\\code\\Game\\VCLIBNG\\VCGeoPoint2D";

} // namespace

bool VCGeoPoint2D::TransferFloat(VCFile& file, float& value)
{
    // Preloaded because a write sends what staged holds.
    float staged = value;
    if (file.Serialize(&staged, sizeof(staged)) != VCFileNoError) return false;
    value = staged;
    return true;
}

bool VCGeoPoint2D::Serialize(VCFile& file)
{
    // If reading y fails, x already holds its new value.
    for (float* field : {&x, &y}) {
        if (!TransferFloat(file, *field)) {
            ReportMessage(0, kGeoPoint2DSource, __LINE__, kGeoSerializeFailed,
                          file.GetErrorText().c_str());
            return false;
        }
    }
    return true;
}
