// A 3D vector of floats for world positions: x and y on the ground, z the height.
// A plain value held inline by elements, sight obstacles and triangles.
#pragma once

class VCFile;

class MWVector3D {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr MWVector3D() = default;
    constexpr MWVector3D(float vx, float vy, float vz) : x(vx), y(vy), z(vz) {}

    MWVector3D Plus(const MWVector3D& other) const
    {
        return {x + other.x, y + other.y, z + other.z};
    }
    MWVector3D Minus(const MWVector3D& other) const
    {
        return {x - other.x, y - other.y, z - other.z};
    }
    float Dot(const MWVector3D& other) const { return x * other.x + y * other.y + z * other.z; }
    MWVector3D Cross(const MWVector3D& other) const
    {
        return {y * other.z - z * other.y, z * other.x - x * other.z, x * other.y - y * other.x};
    }
    float MaxAbsComponent() const;
    bool IsNonZero() const { return x != 0.0f || y != 0.0f || z != 0.0f; }
    // The vector from the nearest point of the line through p and q to this point. When p and
    // q coincide there is no line, and the answer is the vector from p to this point.
    MWVector3D OffsetFromLine(const MWVector3D& p, const MWVector3D& q) const;

    // Transfers x, y and z as three 4-byte floats in the file's direction; false on a failure.
    bool Serialize(VCFile& file);
};
