#include "Elements/MWElementMobile.h"

#include "Elements/MWSprite.h"
#include "World/MWRepulsiveLine.h"
#include "World/MWRepulsivePoint.h"
#include "World/MWSector.h"
#include "World/MWSightObstacle.h"

MWElementMobile::MWElementMobile() : footprint(std::make_unique<MWSector>(MWSector::kKindBlocking))
{}

MWElementMobile::~MWElementMobile()
{
    lines.DeleteAll();
    points.DeleteAll();
    for (MWSightObstacle* obstacle : sightObstacles) delete obstacle;
}

VCGeoPoint2D MWElementMobile::GetBackPoint(const VCGeoVector2D& trackDirection) const
{
    const VCGeoPoint2D& ground = sprite->groundPoint;
    const int n = outline.GetPointCount();
    bool found = false;
    float nearest = 0.0f;
    // Each edge a + u (b - a) meets the line ground + k t where both cross products agree.
    for (int i = 0; i < n; ++i) {
        const VCGeoPoint2D& a = *outline.GetPoint(i);
        const VCGeoPoint2D& b = *outline.GetPoint((i + 1) % n);
        const VCGeoVector2D edge = b.VectorFrom(a);
        const float denominator = trackDirection.Cross(edge);
        if (denominator == 0.0f) continue;
        const VCGeoVector2D toA = a.VectorFrom(ground);
        const float u = toA.Cross(trackDirection) / denominator;
        if (u < 0.0f || u > 1.0f) continue;
        const float k = toA.Cross(edge) / denominator;
        if (!found || k < nearest) {
            nearest = k;
            found = true;
        }
    }
    if (!found) return ground;
    return ground.Plus(VectorTimesScalar(trackDirection, nearest));
}
