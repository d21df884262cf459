#include "VCLIBNG/Geometry/VCGeoVector2D.h"

#include <numbers>

VCGeoVector2D VCGeoVector2D::Rotated(float angle) const
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {c * x - s * y, s * x + c * y};
}

float VCGeoVector2D::AngleTo(const VCGeoVector2D& other) const
{
    const float c = Cross(other);
    const float d = Dot(other);
    if (c > 0.0f)
        return static_cast<float>(std::atan(static_cast<double>(d / c)) - std::numbers::pi / 2.0);
    if (c < 0.0f)
        return static_cast<float>(std::atan(static_cast<double>(d / c)) + std::numbers::pi / 2.0);
    // Parallel: same direction is no turn; opposite directions (or a zero vector against a
    // reversed one) are taken as a half turn, which is what callers use as a turn angle.
    if (d >= 0.0f || std::isnan(d)) return 0.0f;
    return static_cast<float>(std::numbers::pi);
}

int VCGeoVector2D::GetDirection16(float xFactor) const
{
    const float scaledX = xFactor * x;
    const float scaledY = y;
    // Turn by 11.25 degrees so that each compass sector starts on an axis or a diagonal.
    float u = scaledX * kCosHalfSector - scaledY * kSinHalfSector;
    float v = scaledX * kSinHalfSector + scaledY * kCosHalfSector;
    const int s = (u < 0.0f) ? 1 : 0;
    const int t = (v > 0.0f) ? 1 : 0;
    u = std::fabs(u);
    v = std::fabs(v);
    const int a = (u > v) ? 1 : 0;
    const int b = a ? ((v > u * kTanSector) ? 1 : 0) : ((u > v * kTanSector) ? 1 : 0);
    return 8 * s + 4 * (s ^ t) + 2 * (s ^ t ^ a) + (s ^ t ^ a ^ b);
}

void VCGeoVector2D::SetDirection16(int index, float xFactor)
{
    const int d = index & 15;
    x = kCompassX[d] * xFactor;
    y = kCompassY[d];
}
