/*
 * Steers movers round a corner or a body. SetRadii and SetSector fix the zone, IsInRange tests it
 * and measures the distance, and ComputeAvoidPoint takes such a distance to choose a step. A new
 * point acts all round, since kKind 6 holds bit 0x4, until SetSector clears it.
 */
#include "World/MWRepulsivePoint.h"

#include <algorithm>
#include <cmath>

void MWRepulsivePoint::SetRadii(float inner, float width)
{
    innerRadius = inner;
    outerRadius = inner + width;
    if (width == 0.0f) {
        // No falloff band: nothing lies between the radii, so the weight is never read.
        falloffFactor = 0.0f;
        falloffOffset = 1.0f;
        return;
    }
    // Inner 10 and width 5 give 0.2 and -2, so distance 10 weighs 0 and 15 weighs 1.
    falloffFactor = 1.0f / width;
    falloffOffset = -inner / width;
}

void MWRepulsivePoint::SetSector(const VCGeoVector2D& e1, const VCGeoVector2D& e2)
{
    edge1 = e1;
    edge2 = e2;
    kind &= ~kKindFullCircle;
    reflex = e1.Cross(e2) < 0.0f ? 1 : 0;
}

bool MWRepulsivePoint::IsInRange(const VCGeoPoint2D& point, float& distance) const
{
    const VCGeoVector2D s = point.VectorFrom(*this);
    distance = s.Length();
    if (distance > outerRadius) return false;
    if (kind & kKindFullCircle) return true;
    const float c1 = edge1.Cross(s);
    const float c2 = edge2.Cross(s);
    if (!reflex) return c1 >= 0.0f && c2 < 0.0f;
    // A reflex corner excludes only the gap outside both edges.
    return !(c1 < 0.0f && c2 >= 0.0f);
}

bool MWRepulsivePoint::ComputeAvoidPoint(VCGeoVector2D& out, const VCGeoVector2D& heading,
                                         const VCGeoPoint2D& position, const VCGeoPoint2D&,
                                         float stepRadius, float distance, float margin) const
{
    const float radius = stepRadius;
    const float dist = distance;
    const float delta = dist - margin;
    const VCGeoVector2D toCentre = VectorFrom(position);
    const float g = toCentre.Length();
    float rho;
    if (delta < innerRadius) {
        // Already too close: the circles then barely meet, so the step leads almost straight
        // outwards; radius 1 with g and dist 1 gives m = -0.98.
        rho = g - margin - innerRadius < 0.0f ? 0.99f * radius + std::min(g, dist)
                                              : innerRadius + margin;
    } else if (delta < outerRadius) {
        const float l = falloffFactor * delta + falloffOffset;
        rho = (1.0f - l) * g + dist * l;
    } else {
        return false;
    }
    if (g < 1e-15f) return false;
    const VCGeoVector2D r = toCentre.DividedBy(g);
    // The circles meet m along r and k to its side: radius 5, g 6 and rho 5 give 3 and 4.
    const float m = ((radius * radius - rho * rho) / g + g) / 2.0f;
    if (std::fabs(m) > radius) return false;
    const float k = std::sqrt(radius * radius - m * m);
    const VCGeoVector2D p = r.Perpendicular(!(heading.Cross(r) > 0.0f));
    out = VectorTimesScalar(r, m);
    out.AddInPlace(VectorTimesScalar(p, k));
    return true;
}
