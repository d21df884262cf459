// GeometryTestShapes: builds a polyline or polygon of either storage form from a list of points,
// for the geometry tests' tables.
#pragma once

#include <initializer_list>

#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

template <typename Shape>
Shape MakeShape(std::initializer_list<VCGeoPoint2D> points)
{
    Shape shape;
    for (const VCGeoPoint2D& p : points) shape.AddPoint(p);
    return shape;
}
