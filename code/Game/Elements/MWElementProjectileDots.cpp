// The aiming display: the planned path drawn as a dotted line.
#include "Elements/MWElementProjectile.h"

#include "VCLIBNG/Draw/VCDrawManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint16_t kDotColour = 0x0737;
constexpr float kDotSpacing = 7.0f;
constexpr float kDotHalfSize = 1.0f;
constexpr uint16_t kSubtypeFlyingItem = 10;

uint16_t DotColour(uint32_t brightness)
{
    if (brightness == 0) return kDotColour;
    const uint32_t b = std::min<uint32_t>(brightness, 100);
    return VCDrawManager::MakeColor(0, 231 * b / 100, 191 * b / 100);
}

} // namespace

void MWElementProjectile::DrawFlightPath(VCSurfaceId surface, const VCGeoBoundingBox2D& viewBox,
                                         float zoom, uint32_t brightness)
{
    VCDrawManager* drawManager = VCDrawManager::gInstance;
    if (drawManager == nullptr || flightPath.empty()) return;
    const uint16_t colour = DotColour(brightness);
    // Distance along the path to the next dot; what is left of a segment carries over.
    float next = 0.0f;
    MWVector3D from = startPoint;
    for (const MWFlightPathPoint& to : flightPath) {
        const MWVector3D segment = to.point.Minus(from);
        const MWVector3D start = from;
        from = to.point;
        // A flying item's track breaks where the floor jumps.
        if (subtype == kSubtypeFlyingItem && to.ticks == 0) continue;
        const float length = std::sqrt(segment.Dot(segment));
        if (!std::isfinite(length)) continue;
        for (; next < length; next += kDotSpacing) {
            const float t = next / length;
            const float x = start.x + segment.x * t;
            const float y = start.y + segment.y * t - (start.z + segment.z * t);
            VCGeoBoundingBox2D dot(x - kDotHalfSize, y - kDotHalfSize, x + kDotHalfSize,
                                   y + kDotHalfSize);
            dot = dot.Intersection(viewBox);
            if (!dot.IsValid()) continue;
            dot.SubtractInPlace(viewBox.min);
            dot.MultiplyInPlace(zoom);
            drawManager->Fill(surface, &dot, colour, 0);
        }
        next -= length;
    }
}
