// The crowded benchmark level of the sight queries: 1,000 sight obstacles and 10,000 walls on a
// level of 64 x 64 cells, built once in place from a fixed recurrence, so that every benchmark of
// lines of sight measures on the same level.
#pragma once

#include <cstdint>
#include <memory>

#include "Elements/MWVisionSettings.h"
#include "World/MWFastFindGrid.h"
#include "World/MWRepulsiveLine.h"
#include "World/MWSightObstacle.h"

namespace sightbench {

// A fixed recurrence, the same everywhere.
class Numbers {
public:
    float Next(float low, float high)
    {
        state = state * 1103515245u + 12345u;
        return low + (high - low) * static_cast<float>((state >> 8) & 0xFFFF) / 65535.0f;
    }

private:
    uint32_t state = 2024;
};

// A view cone looking along the gaze's angle in radians: its sides half a radian either way,
// their second coordinates squeezed as the screen squeezes the ground.
inline void LookAlong(MWVisionSettings& v, float angle, uint16_t range, uint8_t lookState)
{
    v.lookState = lookState;
    v.finalRange = range;
    v.gaze = VCGeoVector2D(1, 0).Rotated(angle);
    v.firstSide = v.gaze.Rotated(-0.5f);
    v.firstSide.y *= 0.57357645f;
    v.secondSide = v.gaze.Rotated(0.5f);
    v.secondSide.y *= 0.57357645f;
}

inline constexpr float kLevelSize = 4096.0f; // 64 x 64 cells
inline constexpr int kObstacles = 1000;
inline constexpr int kWalls = 10000;

// A box-shaped obstacle standing on the ground, filled in place (no level file to read).
inline MWSightObstacle* Block(float x, float y, float w, float d, float top)
{
    auto* obstacle = new MWSightObstacle();
    const VCGeoPoint2D corners[4] = {{x, y}, {x + w, y}, {x + w, y + d}, {x, y + d}};
    for (const VCGeoPoint2D& corner : corners) {
        obstacle->vertices.AddTail({corner.x, corner.y, top, 0.0f});
        obstacle->outline.AddPoint(corner);
    }
    obstacle->outline.GetShapeClass();
    obstacle->groundBox = VCGeoBoundingBox2D(x, y, x + w, y + d);
    obstacle->topTriangle.SetVertices({x, y, top}, {x + w, y, top}, {x, y + d, top});
    obstacle->topTriangle.ComputePlane();
    obstacle->bottomTriangle.SetVertices({x, y, 0}, {x + w, y, 0}, {x, y + d, 0});
    obstacle->bottomTriangle.ComputePlane();
    return obstacle;
}

// The crowded level, built once.
inline MWFastFindGrid& Level()
{
    static std::unique_ptr<MWFastFindGrid> grid;
    if (grid) return *grid;
    grid = std::make_unique<MWFastFindGrid>();
    grid->SetSize(64, 64);
    grid->SetLayerCount(1);
    Numbers numbers;
    for (int i = 0; i < kObstacles; ++i) {
        const float x = numbers.Next(0, kLevelSize - 40), y = numbers.Next(0, kLevelSize - 40);
        grid->RegisterSightObstacle(
            Block(x, y, numbers.Next(10, 40), numbers.Next(10, 40), numbers.Next(40, 160)), 0,
            true);
    }
    for (int i = 0; i < kWalls; ++i) {
        auto* wall = new MWRepulsiveLine();
        wall->p0 = VCGeoPoint2D(numbers.Next(0, kLevelSize), numbers.Next(0, kLevelSize));
        wall->p1 =
            VCGeoPoint2D(wall->p0.x + numbers.Next(-30, 30), wall->p0.y + numbers.Next(-30, 30));
        wall->ComputeNormals();
        grid->RegisterLine(wall, 0, true);
    }
    grid->CompactTables();
    return *grid;
}

} // namespace sightbench
