// An open polyline whose points lie in an indexed list, so that paths can be built at the front
// without moving points. Base of the list polygon (view-cone shadows, clipping output).
#pragma once

#include "VCLIBNG/Containers/CursorList.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

class VCGeoPolyLine2DList {
public:
    // A point kept for the owner; (0, 0) at construction.
    VCGeoPoint2D point;

    VCGeoPolyLine2DList() = default;
    // Copies the points, in order.
    VCGeoPolyLine2DList(const VCGeoPolyLine2DList& other) { AppendPoints(other); }
    VCGeoPolyLine2DList& operator=(const VCGeoPolyLine2DList& other);

    void AddPoint(const VCGeoPoint2D& p) { m_points.AddTail(p); }
    void AddPointFront(const VCGeoPoint2D& p) { m_points.AddHead(p); }
    void AppendPoints(const VCGeoPolyLine2DList& other);
    // Index unchecked by contract; an index out of range removes nothing.
    void RemovePoint(int index);
    void Clear() { m_points.RemoveAll(); }

    // Through the list's cursor: walking by ascending index is one step per point. Null for an
    // index out of range.
    VCGeoPoint2D* GetPoint(int index) { return m_points.GetAt(index); }
    const VCGeoPoint2D* GetPoint(int index) const { return m_points.GetAt(index); }
    int GetPointCount() const { return static_cast<int>(m_points.GetCount()); }

private:
    // The cursor is a walking aid, not part of the value: reading a point may move it.
    mutable CursorList<VCGeoPoint2D> m_points;
};
