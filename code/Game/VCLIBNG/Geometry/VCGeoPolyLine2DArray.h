// An open polyline whose points lie in a vector, for fast indexed access. Base of the array
// polygon, and through it of the level's sectors and sight obstacles, which own their points here.
#pragma once

#include <cstdint>
#include <vector>

#include "VCLIBNG/Geometry/VCGeoSegment2D.h"

class VCGeoPolyLine2DArray {
public:
    // A 32-bit value kept for the owner; 0 at construction.
    int32_t value = 0;
    // Set at construction and by every operation that changes the points.
    uint8_t changed = 1;
    // A point kept for the owner; (0, 0) at construction.
    VCGeoPoint2D point;

    VCGeoPolyLine2DArray() = default;
    // A copy takes the points only.
    VCGeoPolyLine2DArray(const VCGeoPolyLine2DArray& other) : m_points(other.m_points) {}
    VCGeoPolyLine2DArray& operator=(const VCGeoPolyLine2DArray& other);

    void AddPoint(const VCGeoPoint2D& p)
    {
        m_points.push_back(p);
        changed = 1;
    }
    void AppendPoints(const VCGeoPolyLine2DArray& other);
    void Clear()
    {
        m_points.clear();
        changed = 1;
    }

    // Index unchecked, as everywhere in the geometry: callers walk 0 .. count - 1.
    VCGeoPoint2D* GetPoint(int index) { return &m_points[static_cast<size_t>(index)]; }
    const VCGeoPoint2D* GetPoint(int index) const { return &m_points[static_cast<size_t>(index)]; }
    int GetPointCount() const { return static_cast<int>(m_points.size()); }
    // The segment from point index to point index + 1.
    VCGeoSegment2D GetEdge(int index) const { return {*GetPoint(index), *GetPoint(index + 1)}; }

    // Moves every point; the changed flag is left alone, as a move keeps the shape.
    void Translate(const VCGeoPoint2D& offset);

protected:
    std::vector<VCGeoPoint2D> m_points;
};
