/*
 * Turns float rectangles and percentages into the integer rectangles and opacity fractions that
 * blits draw with. The functions work on their arguments alone and keep no state. Coordinates
 * become integers through Truncate, whose limits let an origin and an extent be added without
 * overflow. PlanLockedBlit settles the destination first and then derives the source rectangle
 * from the destination's extent and a scale.
 */
#include "VCLIBNG/Draw/VCBlitGeometry.h"

#include <cmath>

namespace {
// Far beyond any surface (sizes are 16-bit), yet sums and differences stay inside 32 bits.
constexpr float kCoordinateLimit = 268435456.0f; // 2^28
} // namespace

std::int32_t VCBlitGeometry::Truncate(float value)
{
    // NaN has to be caught first: both comparisons below are false for it, and casting it to an
    // integer is undefined.
    if (std::isnan(value)) return 0;
    if (value > kCoordinateLimit)
        value = kCoordinateLimit;
    else if (value < -kCoordinateLimit)
        value = -kCoordinateLimit;
    return static_cast<std::int32_t>(value);
}

VCBlitRect VCBlitGeometry::TruncateRect(const VCRectF& rect)
{
    return {Truncate(rect.x1), Truncate(rect.y1), Truncate(rect.x2), Truncate(rect.y2)};
}

bool VCBlitGeometry::ClipRects(VCRectF& screen, VCRectF& companion, std::uint16_t screenWidth,
                               std::uint16_t screenHeight)
{
    // The amounts cut off at the left and top are zero or positive, those at the right and bottom
    // zero or negative. A screen rectangle from x -10 to 50 with a companion from 0 to 60 becomes
    // 0 to 50 and 10 to 60. No scale enters here, so the two only stay matched when they are the
    // same size.
    const float left = screen.x1 < 0.0f ? -screen.x1 : 0.0f;
    const float top = screen.y1 < 0.0f ? -screen.y1 : 0.0f;
    screen.x1 += left;
    screen.y1 += top;
    companion.x1 += left;
    companion.y1 += top;

    const float width = screenWidth;
    const float height = screenHeight;
    const float right = screen.x2 > width ? width - screen.x2 : 0.0f;
    const float bottom = screen.y2 > height ? height - screen.y2 : 0.0f;
    screen.x2 += right;
    screen.y2 += bottom;
    companion.x2 += right;
    companion.y2 += bottom;

    // Written as a negation so that NaN corners count as empty too.
    if (!(screen.x1 < screen.x2 && screen.y1 < screen.y2)) {
        screen.x2 = screen.x1;
        screen.y2 = screen.y1;
        companion.x2 = companion.x1;
        companion.y2 = companion.y1;
        return false;
    }
    return true;
}

VCBlitPlan VCBlitGeometry::PlanLockedBlit(const VCRectF* source, std::uint16_t sourceWidth,
                                          std::uint16_t sourceHeight, const VCRectF* destination,
                                          std::uint16_t destinationWidth,
                                          std::uint16_t destinationHeight, VCBlitScaling scaling)
{
    VCBlitPlan plan;
    std::int32_t x = 0, y = 0, w = destinationWidth, h = destinationHeight;
    if (destination) {
        // The extent is the truncated difference, not the difference of truncated corners: 0.75 to
        // 3.5 is 2.75 wide and gives 2, so the destination runs from 0 to 2, not to 3.
        w = Truncate(destination->x2 - destination->x1);
        h = Truncate(destination->y2 - destination->y1);
        x = Truncate(destination->x1);
        y = Truncate(destination->y1);
    }
    plan.destination = {x, y, x + w, y + h};
    plan.empty = w == 0 || h == 0;

    std::int32_t originX = 0, originY = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
    if (source) {
        originX = Truncate(source->x1);
        originY = Truncate(source->y1);
        const float sourceW = source->x2 - source->x1;
        const float sourceH = source->y2 - source->y1;
        plan.scaled = Truncate(sourceW) != w || Truncate(sourceH) != h;
        if (plan.scaled) {
            // A copy divides by its untruncated extent: 2.75 wide from a source 5.5 wide gives
            // scale 0.5, and the 2 whole pixels then read 4 source pixels.
            const bool ownWidth = scaling == VCBlitScaling::Copy && destination;
            const float numeratorX =
                ownWidth ? destination->x2 - destination->x1 : static_cast<float>(w);
            const float numeratorY =
                ownWidth ? destination->y2 - destination->y1 : static_cast<float>(h);
            scaleX = numeratorX / sourceW;
            scaleY = numeratorY / sourceH;
        }
    } else {
        plan.scaled = w != sourceWidth || h != sourceHeight;
        if (plan.scaled) {
            scaleX = static_cast<float>(w) / static_cast<float>(sourceWidth);
            scaleY = static_cast<float>(h) / static_cast<float>(sourceHeight);
        }
    }
    // The horizontal scale decides for both axes. A source 100 wide drawn 40 wide has scale 0.4,
    // which becomes 0.5, so 80 source pixels are read.
    if (scaling == VCBlitScaling::HalveShrink && scaleX < 1.0f) {
        scaleX = 0.5f;
        scaleY = 0.5f;
    }
    // A source without width gives an infinite scale and so an extent of 0; should the quotient
    // become NaN, Truncate answers 0.
    plan.source = {originX, originY,
                   Truncate(static_cast<float>(originX) + static_cast<float>(w) / scaleX),
                   Truncate(static_cast<float>(originY) + static_cast<float>(h) / scaleY)};
    return plan;
}

float VCBlitGeometry::CopyOpacity(std::uint16_t percent)
{
    // 33 percent gives 8448 / 100 = 84 and so 84/256.
    const std::int32_t a = (static_cast<std::int32_t>(percent) * 256) / 100;
    return static_cast<float>(a) / 256.0f;
}

float VCBlitGeometry::BlendOpacity(std::uint16_t percent)
{
    // Here the transparent part is truncated, which rounds the opacity up: 33 percent gives a =
    // 171 and so 85/256, one step above CopyOpacity.
    const std::int32_t a = ((100 - static_cast<std::int32_t>(percent)) * 256) / 100;
    return static_cast<float>(256 - a) / 256.0f;
}
