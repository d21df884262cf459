#include "VCLIBNG/Geometry/VCGeoPolyLine2DList.h"

VCGeoPolyLine2DList& VCGeoPolyLine2DList::operator=(const VCGeoPolyLine2DList& other)
{
    if (this != &other) {
        m_points.RemoveAll();
        AppendPoints(other);
    }
    return *this;
}

void VCGeoPolyLine2DList::AppendPoints(const VCGeoPolyLine2DList& other)
{
    // The count is taken first, so that appending a polyline to itself doubles it once.
    const int n = other.GetPointCount();
    for (int i = 0; i < n; ++i) m_points.AddTail(*other.GetPoint(i));
}

void VCGeoPolyLine2DList::RemovePoint(int index)
{
    if (index < 0 || index >= GetPointCount()) return;
    m_points.RemoveAt(index);
}
