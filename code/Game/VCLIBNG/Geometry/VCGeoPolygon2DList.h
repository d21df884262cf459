// A closed polygon over the list polyline, with the same shape fields as the array polygon.
// Used for view-cone shadow polygons and as the output of clipping; owned by its user.
#pragma once

#include <cstdint>

#include "VCLIBNG/Geometry/VCGeoPolyLine2DList.h"
#include "VCLIBNG/Geometry/VCGeoPolygon2DArray.h"

class VCGeoPolygon2DList : public VCGeoPolyLine2DList {
public:
    uint16_t shapeClass = VCGeoPolygon2DArray::kShapeConvex;
    uint16_t turnSense = VCGeoPolygon2DArray::kTurnStraight;
    uint8_t shapeCached = 1;
    uint8_t turnCached = 1;

    VCGeoPolygon2DList() = default;
    VCGeoPolygon2DList(const VCGeoPolygon2DList& other) : VCGeoPolyLine2DList() { Assign(other); }
    explicit VCGeoPolygon2DList(const VCGeoPolygon2DArray& other) { AssignFromArray(other); }
    VCGeoPolygon2DList& operator=(const VCGeoPolygon2DList& other)
    {
        Assign(other);
        return *this;
    }

    // Every change of the points clears the shape cache.
    void AddPoint(const VCGeoPoint2D& p)
    {
        VCGeoPolyLine2DList::AddPoint(p);
        ForgetShape();
    }
    void AddPointFront(const VCGeoPoint2D& p)
    {
        VCGeoPolyLine2DList::AddPointFront(p);
        ForgetShape();
    }
    void AppendPoints(const VCGeoPolyLine2DList& other)
    {
        VCGeoPolyLine2DList::AppendPoints(other);
        ForgetShape();
    }
    void RemovePoint(int index)
    {
        VCGeoPolyLine2DList::RemovePoint(index);
        ForgetShape();
    }
    void Clear()
    {
        VCGeoPolyLine2DList::Clear();
        ForgetShape();
    }

    // Take the other's points and its four shape fields.
    void Assign(const VCGeoPolygon2DList& other);
    void AssignFromArray(const VCGeoPolygon2DArray& other);

private:
    void ForgetShape()
    {
        shapeCached = 0;
        turnCached = 0;
    }
};
