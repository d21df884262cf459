// A closed polygon over the array polyline (an edge runs from the last point back to the first)
// with a cached shape analysis, the point-in-polygon test and the distance measure. Base of the
// level's sectors; the point test runs on every sector lookup.
#pragma once

#include "VCLIBNG/Geometry/VCGeoPolyLine2DArray.h"

class VCGeoBoundingBox2D;

class VCGeoPolygon2DArray : public VCGeoPolyLine2DArray {
public:
    // Shape classes.
    static constexpr uint16_t kShapeNotAnalysed = 1;
    static constexpr uint16_t kShapeConvex = 3;
    static constexpr uint16_t kShapeConcave = 4;
    // Turn senses, meaningful for a convex shape.
    static constexpr uint16_t kTurnNone = 0;
    static constexpr uint16_t kTurnPositive = 5;
    static constexpr uint16_t kTurnNegative = 6;
    static constexpr uint16_t kTurnStraight = 7;
    // Returned by DistanceTo for a polygon without points: 2^127 - 2^103, the largest float below 2^127.
    static constexpr float kNoDistance = 1.7014117e38f;

    uint16_t shapeClass = kShapeConvex;
    uint16_t turnSense = kTurnStraight;
    // Both set by a shape analysis, both cleared by every change of the points.
    uint8_t shapeCached = 1;
    uint8_t turnCached = 1;

    VCGeoPolygon2DArray() = default;
    VCGeoPolygon2DArray(const VCGeoPolygon2DArray& other) : VCGeoPolyLine2DArray()
    {
        Assign(other);
    }
    VCGeoPolygon2DArray& operator=(const VCGeoPolygon2DArray& other)
    {
        Assign(other);
        return *this;
    }

    void AddPoint(const VCGeoPoint2D& p)
    {
        VCGeoPolyLine2DArray::AddPoint(p);
        ForgetShape();
    }
    void AppendPoints(const VCGeoPolyLine2DArray& other)
    {
        VCGeoPolyLine2DArray::AppendPoints(other);
        ForgetShape();
    }
    // Inserts before index; index == count appends.
    void InsertPoint(const VCGeoPoint2D& p, int index);
    void Clear()
    {
        VCGeoPolyLine2DArray::Clear();
        ForgetShape();
    }
    // Takes the other's points and its four shape fields.
    void Assign(const VCGeoPolygon2DArray& other);

    // Convex (3) or concave (4), analysed when the cache was cleared; see the .cpp for the walk.
    uint16_t GetShapeClass();
    // Even-odd test with exact comparisons; a point on a vertex or an edge is inside. Trusts
    // the stored shape class (a convex polygon answers false at its second crossing).
    bool Contains(const VCGeoPoint2D& p) const;
    // The smaller of the nearest vertex's Manhattan distance and the nearest edge's distance
    // along the axis the edge runs across, with every y first multiplied by yFactor.
    float DistanceTo(const VCGeoPoint2D& p, float yFactor) const;
    bool IntersectsBox(const VCGeoBoundingBox2D& box) const;

private:
    void ForgetShape()
    {
        shapeCached = 0;
        turnCached = 0;
    }
};
