/*
 * Copies a polygon's points together with its four shape fields, from a list or an array polygon,
 * so that an analysis already cached need not be repeated.
 */
#include "VCLIBNG/Geometry/VCGeoPolygon2DList.h"

void VCGeoPolygon2DList::Assign(const VCGeoPolygon2DList& other)
{
    if (this == &other) return;
    VCGeoPolyLine2DList::operator=(other);
    shapeClass = other.shapeClass;
    turnSense = other.turnSense;
    shapeCached = other.shapeCached;
    turnCached = other.turnCached;
}

void VCGeoPolygon2DList::AssignFromArray(const VCGeoPolygon2DArray& other)
{
    // The base calls leave the cache flags alone; all four fields are overwritten below.
    VCGeoPolyLine2DList::Clear();
    const int n = other.GetPointCount();
    for (int i = 0; i < n; ++i) VCGeoPolyLine2DList::AddPoint(*other.GetPoint(i));
    shapeClass = other.shapeClass;
    turnSense = other.turnSense;
    shapeCached = other.shapeCached;
    turnCached = other.turnCached;
}
