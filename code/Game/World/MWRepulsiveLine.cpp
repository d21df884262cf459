#include "World/MWRepulsiveLine.h"

#include <cmath>

namespace {

// Length of the debug tick that shows which side a line pushes to.
constexpr float kTickLength = 8.0f;

} // namespace

void MWRepulsiveLine::SetRadii(float inner, float width)
{
    innerRadius = inner;
    outerRadius = inner + width;
    if (width == 0.0f) {
        // No falloff band: nothing lies between the radii, so the weight is never read.
        falloffFactor = 0.0f;
        falloffOffset = 1.0f;
        return;
    }
    falloffFactor = 1.0f / width;
    falloffOffset = -inner / width;
}

void MWRepulsiveLine::ComputeNormals()
{
    const VCGeoVector2D along = GetVector();
    const float length = along.Length();
    if (length == 0.0f) {
        // A line without length has no side: it keeps zero vectors and is never in range.
        direction = VCGeoVector2D();
        normal = VCGeoVector2D();
        return;
    }
    direction = along.DividedBy(length);
    normal = direction.Perpendicular((kindBits & kKindSide) != 0);
}

bool MWRepulsiveLine::IsInRange(const VCGeoPoint2D& point, float& distance) const
{
    if (normal.IsZero()) return false;
    distance = normal.Dot(point.VectorFrom(p0));
    if (!(kindBits & kKindBothSides) && distance < 0.0f) return false;
    return std::fabs(distance) < outerRadius && ProjectionFallsInside(point);
}

bool MWRepulsiveLine::ComputeAvoidPoint(VCGeoVector2D& out, const VCGeoVector2D& heading,
                                        const VCGeoPoint2D& position, const VCGeoPoint2D&,
                                        float stepRadius, float distance, float margin) const
{
    // A line of no length has no side to keep to: a mover near it is not turned aside.
    if (normal.IsZero()) return false;
    const float radius = stepRadius;
    const float dist = distance;
    const float e = innerRadius + margin;
    const float d0 = normal.Dot(position.VectorFrom(p0));
    float d;
    if (dist > 0.0f) {
        if (e > dist) {
            d = e > d0 ? -0.95f * radius : d0 - e;
        } else {
            if (dist >= outerRadius + margin) return false;
            const float l = (dist - margin) * falloffFactor + falloffOffset;
            d = d0 - ((1.0f - l) * d0 + dist * l);
        }
    } else {
        if (dist > -e) {
            d = d0 > -e ? 0.95f * radius : d0 + e;
        } else {
            if (-dist >= outerRadius + margin) return false;
            const float l = (-dist - margin) * falloffFactor + falloffOffset;
            d = d0 - ((1.0f - l) * d0 + dist * l);
        }
    }
    if (std::fabs(d) > radius) return false;
    const float s = heading.Dot(direction) > 0.0f ? 1.0f : -1.0f;
    out = VectorTimesScalar(normal, -d);
    out.AddInPlace(VectorTimesScalar(direction, s * std::sqrt(radius * radius - d * d)));
    return true;
}

void MWRepulsiveLine::DrawDebug(VCDrawManager& drawManager, VCSurfaceId surface,
                                const VCGeoBoundingBox2D& viewBox, float scale,
                                uint16_t colour) const
{
    MWLine::DrawDebug(drawManager, surface, viewBox, scale, colour);
    const VCGeoPoint2D middle((p0.x + p1.x) / 2.0f, (p0.y + p1.y) / 2.0f);
    DrawSegment({middle, middle.Plus(VectorTimesScalar(normal, kTickLength))}, drawManager, surface,
                viewBox, scale, colour);
}
