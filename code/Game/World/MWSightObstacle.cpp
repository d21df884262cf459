/*
 * Builds a solid volume from a level record and serves it in three forms: boxes and outline on the
 * ground, top and bottom triangles in space, and the top as drawn on the map, where a vertex lies
 * at y - top. LoadFromLevel fills all but the top sector; MakeTopSector then builds that from the
 * loaded vertices and box, and FindObstacleAt needs it stored in topSector to find the obstacle.
 * Separately, each obstacle and the open ground keep one rating that lasts a single tick.
 */
#include "World/MWSightObstacle.h"

#include <algorithm>

#include "Common/MWRecordReader.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Geometry/VCGeoIntersection2D.h"
#include "VCLIBNG/Geometry/VCGeoSegment2D.h"
#include "World/MWEngine.h"
#include "World/MWSectorMotionArea.h"
#include "World/MWSectorPlane.h"

uint32_t MWSightObstacle::gNumberCounter = 0;
MWSightObstacle::Memo MWSightObstacle::gGroundMemo;

// Delegates so that the counter is advanced in one place only.
MWSightObstacle::MWSightObstacle() : MWSightObstacle(kDefaultFlags) {}

MWSightObstacle::MWSightObstacle(uint32_t initialFlags)
    : flags(initialFlags), number(gNumberCounter++)
{}

// Meant for a fresh obstacle: vertices are appended, and a failure past the first vertex leaves
// the fields read so far in place.
int MWSightObstacle::LoadFromLevel(VCFile& file)
{
    MWRecordReader reader(file);
    uint16_t count = 0;
    if (!reader.Read(count)) return kLoadFailed;
    // An outline needs a triangle; and the vertices must be in the file before any is stored.
    const uint32_t left = MWRecordReader::BytesLeft(file);
    // The product is at most 65535 * 16 = 1048560, so it cannot overflow.
    if (count < 3 || static_cast<uint32_t>(count) * kRecordVertexBytes > left) return kLoadFailed;

    MWVector3D tops[3];
    MWVector3D bottoms[3];
    float lowest = 0.0f;
    float highest = 0.0f;
    for (uint16_t i = 0; i < count; ++i) {
        float x = 0.0f;
        float y = 0.0f;
        float bottom = 0.0f;
        float top = 0.0f;
        if (!reader.Read(x) || !reader.Read(y) || !reader.Read(bottom) || !reader.Read(top))
            return kLoadFailed;
        // The record gives bottom before top, while Vertex holds top first.
        vertices.AddTail(Vertex{x, y, top, bottom});
        outline.AddPoint(VCGeoPoint2D(x, y));
        // A vertex at y = 200 with top = 50 is drawn at 150; these values set the vertical range
        // of drawnTopBox.
        const float drawnY = y - top;
        lowest = i == 0 ? drawnY : std::min(lowest, drawnY);
        highest = i == 0 ? drawnY : std::max(highest, drawnY);
        if (bottom != 0.0f) onGround = 0;
        if (i < 3) {
            tops[i] = MWVector3D(x, y, top);
            bottoms[i] = MWVector3D(x, y, bottom);
        }
    }
    outline.GetShapeClass();

    SetTriangles(tops, bottoms);

    // The box is stored x, z, y.
    float minX = 0.0f, minZ = 0.0f, minY = 0.0f, maxX = 0.0f, maxZ = 0.0f, maxY = 0.0f;
    if (!reader.Read(minX) || !reader.Read(minZ) || !reader.Read(minY) || !reader.Read(maxX) ||
        !reader.Read(maxZ) || !reader.Read(maxY))
        return kLoadFailed;
    volumeBox.SetMin(minX, minY, minZ);
    volumeBox.SetMax(maxX, maxY, maxZ);
    groundBox.IncludePoint(VCGeoPoint2D(minX, minY));
    groundBox.IncludePoint(VCGeoPoint2D(maxX, maxY));
    // Width comes from the stored box, but the vertical extent from the drawn vertices, because
    // the tops may differ in height.
    drawnTopBox = VCGeoBoundingBox2D(VCGeoPoint2D(minX, lowest), VCGeoPoint2D(maxX, highest));

    uint8_t hasArea = 0;
    if (!reader.Read(hasArea)) return kLoadFailed;
    layer = kNoArea;
    areaId = kNoArea;
    if (hasArea != 0) {
        flags |= kFlagHasArea;
        if (!reader.Read(layer) || !reader.Read(areaId)) return kLoadFailed;
    }
    uint8_t stopsSight = 0;
    uint8_t stopsShots = 0;
    uint8_t further = 0;
    uint8_t kind = 0;
    float unused = 0.0f;
    if (!reader.Read(stopsSight) || !reader.Read(stopsShots) || !reader.Read(further) ||
        !reader.Read(kind) || !reader.Read(value1) || !reader.Read(value2) ||
        !reader.Read(value3) || !reader.Read(unused))
        return kLoadFailed;
    // Each property byte sets or clears its bit, as the constructor may have set either already.
    flags = stopsSight != 0 ? flags | kFlagStopsSight : flags & ~kFlagStopsSight;
    flags = stopsShots != 0 ? flags | kFlagStopsShots : flags & ~kFlagStopsShots;
    // The further property only means something for obstacles that stop shots.
    if (stopsShots != 0)
        flags = further != 0 ? flags | kFlagFurtherProperty : flags & ~kFlagFurtherProperty;
    kindValue = kind;
    return static_cast<int>(reader.Consumed());
}

// The top and bottom planes through the first three vertices, turned round when given
// clockwise so that the top's normal points up.
void MWSightObstacle::SetTriangles(const MWVector3D (&tops)[3], const MWVector3D (&bottoms)[3])
{
    topTriangle.SetVertices(tops[1], tops[2], tops[0]);
    bottomTriangle.SetVertices(bottoms[1], bottoms[2], bottoms[0]);
    topTriangle.ComputePlane();
    bottomTriangle.ComputePlane();
    // The top decides for both triangles, so they keep the same winding; swapping two vertices
    // reverses the normal.
    if (topTriangle.GetNormal().z < 0.0f) {
        topTriangle.SetVertices(tops[1], tops[0], tops[2]);
        bottomTriangle.SetVertices(bottoms[1], bottoms[0], bottoms[2]);
        topTriangle.ComputePlane();
        bottomTriangle.ComputePlane();
    }
}

// Does not store the result in topSector; that is left to the caller. The points use the same
// drawn coordinates as drawnTopBox, so the two can be tested together.
MWSectorPlane* MWSightObstacle::MakeTopSector()
{
    auto* plane = new MWSectorPlane();
    plane->obstacle = this;
    const uint32_t count = vertices.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        const Vertex* vertex = vertices.GetAt(static_cast<int32_t>(i));
        plane->AddPoint(VCGeoPoint2D(vertex->x, vertex->y - vertex->top));
    }
    plane->box = drawnTopBox;
    plane->GetShapeClass();
    return plane;
}

void MWSightObstacle::Translate(const VCGeoVector2D& offset)
{
    const uint32_t count = vertices.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        Vertex* vertex = vertices.GetAt(static_cast<int32_t>(i));
        vertex->x += offset.x;
        vertex->y += offset.y;
    }
    topTriangle.TranslateXY(offset.x, offset.y);
    bottomTriangle.TranslateXY(offset.x, offset.y);
    // Heights stay as they are: the move is horizontal.
    volumeBox.xmin += offset.x;
    volumeBox.xmax += offset.x;
    volumeBox.ymin += offset.y;
    volumeBox.ymax += offset.y;
    groundBox.AddInPlace(offset);
    // A ground shift moves y - top by the same amount, so the drawn box takes the offset
    // unchanged.
    drawnTopBox.AddInPlace(offset);
}

void MWSightObstacle::DrawOutline(VCDrawManager& drawManager, VCSurfaceId surface,
                                  const VCGeoBoundingBox2D& viewBox, float zoom, uint16_t colour)
{
    const auto drawClipped = [&](const VCGeoPoint2D& from, const VCGeoPoint2D& to) {
        // Clipped in map coordinates first, then made relative to the view's corner and scaled:
        // with the corner at (100, 50) and zoom 2, the point (110, 60) becomes (20, 20).
        const VCGeoIntersection2D clipped = viewBox.ClipSegment(VCGeoSegment2D(from, to));
        if (clipped.GetKind() != VCGeoIntersection2D::KindSegment) return;
        const auto* part = static_cast<const VCGeoSegment2D*>(clipped.GetObject());
        VCGeoPoint2D first = part->p0.Minus(viewBox.min);
        VCGeoPoint2D second = part->p1.Minus(viewBox.min);
        if (zoom != 1.0f) {
            first = PointTimesScalar(first, zoom);
            second = PointTimesScalar(second, zoom);
        }
        drawManager.DrawLine(surface, first, second, colour);
    };
    const uint32_t count = vertices.GetCount();
    if (count == 0) return;
    // Starting from the last vertex closes both rings: with four vertices the edges run 3-0, 0-1,
    // 1-2, 2-3.
    const Vertex last = *vertices.GetAt(static_cast<int32_t>(count - 1));
    VCGeoPoint2D previousTop(last.x, last.y - last.top);
    VCGeoPoint2D previousBottom(last.x, last.y - last.bottom);
    for (uint32_t i = 0; i < count; ++i) {
        const Vertex* vertex = vertices.GetAt(static_cast<int32_t>(i));
        const VCGeoPoint2D top(vertex->x, vertex->y - vertex->top);
        const VCGeoPoint2D bottom(vertex->x, vertex->y - vertex->bottom);
        drawClipped(top, bottom);
        drawClipped(previousBottom, bottom);
        drawClipped(previousTop, top);
        previousTop = top;
        previousBottom = bottom;
    }
}

uint32_t MWSightObstacle::CurrentTick()
{
    return gEngineTickCounter != nullptr ? *gEngineTickCounter : 0;
}

// One slot: a second actor storing a value displaces the first one's.
void MWSightObstacle::SetMemo(const MWElementActor* actor, float value)
{
    m_memo = Memo{actor, value, CurrentTick()};
}

float MWSightObstacle::GetMemo(const MWElementActor* actor) const
{
    // Both actor and tick must match, so a value expires by itself when the tick moves on. An
    // answer of 0 can mean either nothing remembered or a stored 0.
    return m_memo.actor == actor && m_memo.tick == CurrentTick() ? m_memo.value : 0.0f;
}

void MWSightObstacle::ClearMemo() { m_memo = Memo{}; }

void MWSightObstacle::SetGroundMemo(const MWElementActor* actor, float value)
{
    gGroundMemo = Memo{actor, value, CurrentTick()};
}

float MWSightObstacle::GetGroundMemo(const MWElementActor* actor)
{
    return gGroundMemo.actor == actor && gGroundMemo.tick == CurrentTick() ? gGroundMemo.value
                                                                           : 0.0f;
}

void MWSightObstacle::ClearGroundMemo() { gGroundMemo = Memo{}; }

MWSightObstacle* MWSectorMotionArea::FindObstacleAt(const VCGeoPoint2D& point)
{
    // Whether the area holds one obstacle or several, the answer is the first obstacle in list
    // order whose box and whose top's polygon both contain the point. The box is the drawn top
    // box, where the top (and its plane sector) lies on the map.
    const int32_t count = static_cast<int32_t>(obstacles.GetCount());
    for (int32_t i = 0; i < count; ++i) {
        MWSightObstacle* obstacle = *obstacles.GetAt(i);
        // The box test rejects distant obstacles before the costlier polygon test; an obstacle
        // without a top sector cannot be found.
        if (obstacle == nullptr || !obstacle->drawnTopBox.Contains(point)) continue;
        if (obstacle->topSector != nullptr && obstacle->topSector->Contains(point)) return obstacle;
    }
    return nullptr;
}
