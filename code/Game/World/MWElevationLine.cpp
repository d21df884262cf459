#include "World/MWElevationLine.h"

#include <initializer_list>

void MWElevationLine::DrawDebug(VCDrawManager& drawManager, VCSurfaceId surface,
                                const VCGeoBoundingBox2D& viewBox, float scale,
                                uint16_t colour) const
{
    // Three strokes make a step stand out from the plain bond lines.
    MWLine::DrawDebug(drawManager, surface, viewBox, scale, colour);
    for (const float shift : {1.0f, -1.0f}) {
        const VCGeoPoint2D offset(shift, shift);
        DrawSegment({p0.Plus(offset), p1.Plus(offset)}, drawManager, surface, viewBox, scale,
                    colour);
    }
}
