#include "World/MWLineDisplayOrder.h"

#include "Elements/MWElementMobile.h"

int32_t MWLineDisplayOrder::GetDisplayLevel(const VCGeoPoint2D& point, bool sideOnly) const
{
    const float c = GetVector().Cross(point.VectorFrom(p0));
    if (front) {
        if (c > 0.0f) return level + 2;
        if (sideOnly) return level;
    } else if (sideOnly || c < 0.0f) {
        return level;
    }
    if (owner == nullptr) return level;
    // Level with the train: whether the point is beyond it depends on which way the track runs.
    VCGeoVector2D track;
    owner->GetTrackVector(track);
    const float e = point.VectorFrom(owner->r2).Dot(track);
    return (e > 0.0f) == (track.y > 0.0f) ? level + 2 : level;
}
