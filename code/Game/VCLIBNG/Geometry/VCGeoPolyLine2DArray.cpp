#include "VCLIBNG/Geometry/VCGeoPolyLine2DArray.h"

VCGeoPolyLine2DArray& VCGeoPolyLine2DArray::operator=(const VCGeoPolyLine2DArray& other)
{
    if (this != &other) {
        m_points = other.m_points;
        changed = 1;
    }
    return *this;
}

void VCGeoPolyLine2DArray::AppendPoints(const VCGeoPolyLine2DArray& other)
{
    // A copy first, so that appending a polyline to itself doubles it safely.
    const std::vector<VCGeoPoint2D> copy = other.m_points;
    m_points.insert(m_points.end(), copy.begin(), copy.end());
    changed = 1;
}

void VCGeoPolyLine2DArray::Translate(const VCGeoPoint2D& offset)
{
    for (VCGeoPoint2D& p : m_points) p.AddInPlace(offset);
}
