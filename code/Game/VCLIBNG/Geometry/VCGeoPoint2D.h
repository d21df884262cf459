// A point of the engine's 2D geometry: two 32-bit floats, a plain value copied freely.
// Held inline by vectors, boxes, segments, polygons and every game class that keeps a position.
#pragma once

#include <cmath>

class VCGeoVector2D;
class VCFile;

// Reported, with the file's error text, when a geometry value fails to transfer.
inline constexpr const char* kGeoSerializeFailed = "Serialize failed reason is %s";

class VCGeoPoint2D {
public:
    float x;
    float y;

    constexpr VCGeoPoint2D() : x(0.0f), y(0.0f) {}
    constexpr VCGeoPoint2D(float px, float py) : x(px), y(py) {}
    constexpr VCGeoPoint2D(const VCGeoPoint2D&) = default;
    VCGeoPoint2D& operator=(const VCGeoPoint2D&) = default;

    // Exact float comparison: geometry decisions elsewhere rely on exact equality.
    bool operator==(const VCGeoPoint2D& other) const { return x == other.x && y == other.y; }
    bool operator!=(const VCGeoPoint2D& other) const { return !(*this == other); }

    VCGeoPoint2D Plus(const VCGeoPoint2D& other) const { return {x + other.x, y + other.y}; }
    VCGeoPoint2D Minus(const VCGeoPoint2D& other) const { return {x - other.x, y - other.y}; }
    // The vector from origin to this point.
    inline VCGeoVector2D VectorFrom(const VCGeoPoint2D& origin) const; // defined in VCGeoVector2D.h
    VCGeoPoint2D Negated() const { return {-x, -y}; }
    VCGeoPoint2D DividedBy(float divisor) const { return {x / divisor, y / divisor}; }

    void AddInPlace(const VCGeoPoint2D& other)
    {
        x += other.x;
        y += other.y;
    }
    void SubtractInPlace(const VCGeoPoint2D& other)
    {
        x -= other.x;
        y -= other.y;
    }
    void Floor()
    {
        x = std::floor(x);
        y = std::floor(y);
    }

    float GetX() const { return x; }
    float GetY() const { return y; }
    bool IsZero() const { return x == 0.0f && y == 0.0f; }

    static VCGeoPoint2D MinusXY(const VCGeoPoint2D& point, float px, float py)
    {
        return {point.x - px, point.y - py};
    }

    // Transfers x, then y, in the file's direction; false (after a report) on the first failure.
    bool Serialize(VCFile& file);
    // One 4-byte float in the file's direction. A failed read leaves value as it was rather
    // than half overwritten by a short read. Shared by the geometry's serialise routines.
    static bool TransferFloat(VCFile& file, float& value);
};

inline VCGeoPoint2D ScalarTimesPoint(float factor, const VCGeoPoint2D& point)
{
    return {factor * point.x, factor * point.y};
}

inline VCGeoPoint2D PointTimesScalar(const VCGeoPoint2D& point, float factor)
{
    return {factor * point.x, factor * point.y};
}
