/*
 * Implements the vector operations that need square roots or file access.
 */
#include "VCLIBNG/Geometry/MWVector3D.h"

#include <cmath>

#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

float MWVector3D::MaxAbsComponent() const
{
    return std::fmax(std::fabs(x), std::fmax(std::fabs(y), std::fabs(z)));
}

MWVector3D MWVector3D::OffsetFromLine(const MWVector3D& p, const MWVector3D& q) const
{
    const MWVector3D w = Minus(p);
    const MWVector3D d = q.Minus(p);
    const float length = static_cast<float>(std::sqrt(static_cast<double>(d.Dot(d))));
    // Written as a negation so that a NaN length also returns here instead of being divided by.
    if (!(length > 0.0f)) return w;
    const MWVector3D u(d.x / length, d.y / length, d.z / length);
    // Length of w along the line; removing it leaves the perpendicular part. For a line along x
    // from the origin, point (3, 4, 0) gives 3 and the answer (0, 4, 0).
    const float along = w.Dot(u);
    return {w.x - u.x * along, w.y - u.y * along, w.z - u.z * along};
}

bool MWVector3D::Serialize(VCFile& file)
{
    // The real transfer result: a short read or a failed write is a failure, not a success.
    for (float* field : {&x, &y, &z}) {
        if (!VCGeoPoint2D::TransferFloat(file, *field)) return false;
    }
    return true;
}
