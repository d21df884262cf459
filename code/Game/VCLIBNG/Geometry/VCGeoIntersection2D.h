// The tagged result of an intersection or a clip: nothing, a point, a line, a ray or a segment.
// Returned by value by the line, segment and box operations; the caller owns the copy.
#pragma once

#include <cstdint>
#include <variant>

#include "VCLIBNG/Geometry/VCGeoSegment2D.h"

class VCGeoIntersection2D {
public:
    // Kinds 5 (list polyline) and 6 (list polygon) are reserved numbers: no operation of the
    // engine produces them, so no storage is kept for them.
    enum Kind : uint8_t {
        KindNone = 0,
        KindPoint = 1,
        KindLine = 2,
        KindHalfLine = 3,
        KindSegment = 4,
        KindPolyLine = 5,
        KindPolygon = 6,
    };

    VCGeoIntersection2D() = default;
    explicit VCGeoIntersection2D(const VCGeoSegment2D& segment) : m_object(segment) {}
    VCGeoIntersection2D(const VCGeoIntersection2D&) = default;
    VCGeoIntersection2D& operator=(const VCGeoIntersection2D&) = default;
    ~VCGeoIntersection2D() = default;

    uint8_t GetKind() const { return static_cast<uint8_t>(m_object.index()); }
    // The held object, to be read as the type the kind names; null for kind 0.
    const void* GetObject() const;

    void SetNone() { m_object = std::monostate(); }
    void SetPoint(const VCGeoPoint2D& point) { m_object = point; }
    void SetSegment(const VCGeoSegment2D& segment) { m_object = segment; }

    // The intersection routines accept a coordinate as inside a range widened by this much on
    // both sides; it is the float 1e-9 read as a double.
    static constexpr double kTolerance = static_cast<double>(1e-9f);
    // Whether value lies in [a, b] (ends in either order) widened by the tolerance.
    static bool WithinRange(double value, double a, double b)
    {
        const double low = (a < b) ? a : b;
        const double high = (a < b) ? b : a;
        return value >= low - kTolerance && value <= high + kTolerance;
    }

private:
    // The alternatives' order is the kind number. Held inline: results are small and are made
    // in the hot loops of the grid's sight tests, so no heap copy is taken.
    std::variant<std::monostate, VCGeoPoint2D, VCGeoLine2D, VCGeoHalfLine2D, VCGeoSegment2D>
        m_object;
};
