// A 2D vector: a point read as a direction, with the products, norms, turns and the 16-way
// compass that sprites and actors use for their facing. A plain value copied freely.
#pragma once

#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

class VCGeoVector2D : public VCGeoPoint2D {
public:
    // Compass entry d is (sin(22.5 deg * d), -cos(22.5 deg * d)): 0 points up the screen.
    static constexpr float kCompassX[16] = {0.0f,  0.38268343f,  0.70710678f,  0.92387953f,
                                            1.0f,  0.92387953f,  0.70710678f,  0.38268343f,
                                            0.0f,  -0.38268343f, -0.70710678f, -0.92387953f,
                                            -1.0f, -0.92387953f, -0.70710678f, -0.38268343f};
    static constexpr float kCompassY[16] = {-1.0f, -0.92387953f, -0.70710678f, -0.38268343f,
                                            0.0f,  0.38268343f,  0.70710678f,  0.92387953f,
                                            1.0f,  0.92387953f,  0.70710678f,  0.38268343f,
                                            0.0f,  -0.38268343f, -0.70710678f, -0.92387953f};
    static constexpr float kSinHalfSector = 0.19509032f;
    static constexpr float kTanSector = 0.41421357f;
    static constexpr float kCosHalfSector = 0.98078525f;

    constexpr VCGeoVector2D() = default;
    constexpr VCGeoVector2D(float vx, float vy) : VCGeoPoint2D(vx, vy) {}
    constexpr VCGeoVector2D(const VCGeoPoint2D& point) : VCGeoPoint2D(point) {}
    constexpr VCGeoVector2D(const VCGeoVector2D&) = default;
    VCGeoVector2D& operator=(const VCGeoVector2D&) = default;

    float Dot(const VCGeoVector2D& other) const { return x * other.x + y * other.y; }
    // Positive when other lies counter-clockwise of this in a y-up frame.
    float Cross(const VCGeoVector2D& other) const { return x * other.y - y * other.x; }

    VCGeoVector2D Negated() const { return {-x, -y}; }
    VCGeoVector2D DividedBy(float divisor) const { return {x / divisor, y / divisor}; }
    void MultiplyInPlace(float factor)
    {
        x *= factor;
        y *= factor;
    }
    void DivideInPlace(float divisor)
    {
        x /= divisor;
        y /= divisor;
    }

    float Length() const { return std::sqrt(x * x + y * y); }
    float SquaredLength() const { return x * x + y * y; }
    float MaxNorm() const { return std::fmax(std::fabs(x), std::fabs(y)); }
    float ManhattanLength() const { return std::fabs(x) + std::fabs(y); }

    // No guard for the zero vector: callers never normalise one, and IEEE results follow if they do.
    VCGeoVector2D Normalized() const { return DividedBy(Length()); }
    void Normalize() { DivideInPlace(Length()); }

    // Turned by 90 degrees: (-y, x) when counterClockwise, else (y, -x).
    VCGeoVector2D Perpendicular(bool counterClockwise) const
    {
        return counterClockwise ? VCGeoVector2D(-y, x) : VCGeoVector2D(y, -x);
    }
    void MakePerpendicular(bool counterClockwise) { *this = Perpendicular(counterClockwise); }

    VCGeoVector2D Rotated(float angle) const;
    void Rotate(float angle) { *this = Rotated(angle); }

    // Signed angle in radians from this to other, in (-pi, pi]; -atan2(cross, dot).
    float AngleTo(const VCGeoVector2D& other) const;

    // Nearest compass index 0..15 of (xFactor * x, y); the zero vector gives 0.
    int GetDirection16(float xFactor) const;
    // The compass entry (index AND 15), its x multiplied by xFactor.
    void SetDirection16(int index, float xFactor);
};

inline VCGeoVector2D ScalarTimesVector(float factor, const VCGeoVector2D& vector)
{
    return {factor * vector.x, factor * vector.y};
}

inline VCGeoVector2D VectorTimesScalar(const VCGeoVector2D& vector, float factor)
{
    return {factor * vector.x, factor * vector.y};
}

inline VCGeoVector2D VCGeoPoint2D::VectorFrom(const VCGeoPoint2D& origin) const
{
    return {x - origin.x, y - origin.y};
}
