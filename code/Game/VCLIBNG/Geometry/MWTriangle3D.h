// A 3D triangle that carries its plane, so that the height of a sight obstacle's top or bottom
// under a map point is read off as a*x + b*y + c. Held inline by the obstacle.
#pragma once

#include "VCLIBNG/Geometry/MWVector3D.h"

class MWTriangle3D {
public:
    // Vertices.
    MWVector3D vertexA;
    MWVector3D vertexB;
    MWVector3D vertexC;
    // Edges B - A and C - A.
    MWVector3D e1;
    MWVector3D e2;
    // Unit normal n and constant d: n . p + d = 0 on the plane.
    MWVector3D n;
    float d = 0.0f;
    // Height coefficients: z = a*x + b*y + c on the plane.
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;

    // Copies the vertices; the plane is left as it was until ComputePlane.
    void SetVertices(const MWVector3D& va, const MWVector3D& vb, const MWVector3D& vc)
    {
        vertexA = va;
        vertexB = vb;
        vertexC = vc;
    }
    // The normal points to the side from which A, B, C run counter-clockwise. A triangle of no
    // area or a vertical one has no height function: it gets the flat height of its highest
    // vertex (a = b = 0), so no infinity reaches a caller.
    void ComputePlane();
    // Moves the vertices on the ground; the plane's slope stays, its constant follows.
    void TranslateXY(float dx, float dy);
    float HeightAt(float x, float y) const { return a * x + b * y + c; }
    MWVector3D GetNormal() const { return n; }

private:
    float HighestVertex() const;
};
