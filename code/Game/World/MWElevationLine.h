// A step between two ground surfaces: crossing it makes a moving element check its bond to the
// ground. Owned by the geometry database.
#pragma once

#include "World/MWLine.h"

class MWSightObstacle;

class MWElevationLine : public MWLine {
public:
    static constexpr uint32_t kKind = KindElevation | KindBond;

    // The surfaces on each side; null for the ground.
    MWSightObstacle* obstacleA = nullptr;
    MWSightObstacle* obstacleB = nullptr;

    MWElevationLine() : MWLine(kKind) {}

    // Also draws copies shifted by (+1, +1) and (-1, -1).
    void DrawDebug(VCDrawManager& drawManager, VCSurfaceId surface,
                   const VCGeoBoundingBox2D& viewBox, float scale, uint16_t colour) const override;
};
