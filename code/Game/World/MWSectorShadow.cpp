#include "World/MWSectorShadow.h"

#include "VCLIBNG/Containers/CursorList.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSectorPlane.h"
#include "World/MWSightObstacle.h"

void MWSectorShadow::ComputeCentre(const MWFastFindGrid& grid)
{
    const int count = GetPointCount();
    // Without corners there is no centre to speak of: it stays at the origin, on the ground.
    if (count == 0) {
        centroid = VCGeoPoint2D();
        meanDistance = 0.0f;
        groundPoint = MWVector3D();
        return;
    }
    VCGeoPoint2D sum;
    for (int i = 0; i < count; ++i) sum.AddInPlace(*GetPoint(i));
    centroid = sum.DividedBy(static_cast<float>(count));
    float distances = 0.0f;
    for (int i = 0; i < count; ++i) distances += GetPoint(i)->VectorFrom(centroid).Length();
    meanDistance = distances / static_cast<float>(count);

    float h = 0.0f;
    // A centre outside the level or a layer past the grid's has no cell to look in.
    const int cell = grid.GetCellIndex(centroid, layer);
    if (cell >= 0) {
        CursorList<MWSector*> planes;
        grid.GatherCellSectors(planes, cell, kKindPlane);
        const int32_t found = static_cast<int32_t>(planes.GetCount());
        for (int32_t i = 0; i < found; ++i) {
            const auto* plane = dynamic_cast<const MWSectorPlane*>(*planes.GetAt(i));
            if (plane == nullptr || !plane->Contains(centroid)) continue;
            if (plane->obstacle != nullptr) {
                const MWTriangle3D& top = plane->obstacle->topTriangle;
                const float divisor = 1.0f - top.b;
                // A plane rising one to one with y is seen edge on: it lifts nothing.
                if (divisor != 0.0f)
                    h = (top.a * centroid.x + top.b * centroid.y + top.c) / divisor;
            }
            break;
        }
    }
    groundPoint = MWVector3D(centroid.x, centroid.y + h, h);
}

bool MWSectorShadow::Covers(const MWFastFindGrid& grid, const VCGeoPoint2D& point, uint16_t layer)
{
    CursorList<MWSector*> found;
    grid.GatherCellSectors(found, grid.GetCellIndex(point, layer), kKindShadow);
    for (uint32_t i = 0; i < found.GetCount(); ++i) {
        const MWSector* shadow = *found.GetAt(static_cast<int32_t>(i));
        if (shadow->box.Contains(point) && shadow->Contains(point)) return true;
    }
    return false;
}
