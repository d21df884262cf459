/*
 * Serialises one sight obstacle from its fields in a fixed order.
 */
#include "LevelWriter/SightObstacleRecord.h"

void SightObstacleRecord::SetVertices(const std::vector<Vertex>& list)
{
    vertices = list;
    vertexCount = static_cast<uint16_t>(list.size());
}

void SightObstacleRecord::Write(LevelBytes& out) const
{
    // The count comes from its own field while the loop follows the list, so code that fills
    // vertices directly must set vertexCount too.
    out.U16(vertexCount);
    for (const Vertex& v : vertices) out.F32(v.x).F32(v.y).F32(v.bottom).F32(v.top);
    for (float f : boxMin) out.F32(f);
    for (float f : boxMax) out.F32(f);
    out.U8(hasArea);
    if (hasArea != 0) out.U16(layer).U16(areaId);
    out.U8(stopsSight).U8(stopsShots).U8(furtherProperty).U8(kindValue);
    out.F32(value1).F32(value2).U8(value3);
    out.F32(0.0f); // unused by the reader
}
