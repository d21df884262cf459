#include "VCLIBNG/Geometry/MWTriangle3D.h"

#include <cmath>
#include <limits>

float MWTriangle3D::HighestVertex() const
{
    return std::fmax(vertexA.z, std::fmax(vertexB.z, vertexC.z));
}

void MWTriangle3D::ComputePlane()
{
    e1 = vertexB.Minus(vertexA);
    e2 = vertexC.Minus(vertexA);
    const MWVector3D cross = e1.Cross(e2);
    const float length = static_cast<float>(std::sqrt(static_cast<double>(cross.Dot(cross))));
    if (!(length > 0.0f) || !std::isfinite(length)) {
        // No area: take the flat plane through the highest vertex, facing up.
        n = MWVector3D(0.0f, 0.0f, 1.0f);
        a = 0.0f;
        b = 0.0f;
        c = HighestVertex();
        d = -c;
        return;
    }
    n = MWVector3D(cross.x / length, cross.y / length, cross.z / length);
    d = -(n.x * vertexA.x + n.y * vertexA.y + n.z * vertexA.z);
    const float k = n.z != 0.0f ? -1.0f / n.z : std::numeric_limits<float>::infinity();
    if (!std::isfinite(k)) {
        // Vertical: the plane gives no height; keep the normal, use the top.
        a = 0.0f;
        b = 0.0f;
        c = HighestVertex();
        return;
    }
    a = n.x * k;
    b = n.y * k;
    c = d * k;
}

void MWTriangle3D::TranslateXY(float dx, float dy)
{
    vertexA.x += dx;
    vertexA.y += dy;
    vertexB.x += dx;
    vertexB.y += dy;
    vertexC.x += dx;
    vertexC.y += dy;
    // A level plane keeps its height under a move on the ground, and so does the flat height
    // given to a triangle without area; recomputing would only move the latter to A's height.
    if (n.x == 0.0f && n.y == 0.0f) return;
    d = -(n.x * vertexA.x + n.y * vertexA.y + n.z * vertexA.z);
    // A vertical triangle keeps its flat height.
    if (n.z != 0.0f && std::isfinite(-1.0f / n.z)) c = -d / n.z;
}
