// A step between two ground surfaces: crossing it makes a moving element check its bond to the
// ground. Owned by the geometry database.
#pragma once

#include "World/MWLine.h"

class MWSightObstacle;
class MWFastFindGrid;
class VCFile;

class MWElevationLine : public MWLine {
public:
    static constexpr uint32_t kKind = kKindElevation | kKindBond;

    // The surfaces on each side; null for the ground.
    MWSightObstacle* obstacleA = nullptr;
    MWSightObstacle* obstacleB = nullptr;
    // The debug drawing shows a recently crossed line: ticks left and colour.
    uint16_t highlightCountdown = 0;
    uint16_t highlightColour = 0;

    MWElevationLine() : MWLine(kKind) {}

    // Also draws copies shifted by (+1, +1) and (-1, -1).
    void DrawDebug(VCDrawManager& drawManager, VCSurfaceId surface,
                   const VCGeoBoundingBox2D& viewBox, float scale, uint16_t colour) const override;

    // ---------------------------------------------------------------------------------------
    // Level record.
public:
    // x0, y0, x1, y1, obstacle A, obstacle B (sight obstacle table indexes, 0 none): 12 bytes.
    // MWFastFindGrid::kHunkFailed when an index is past the table.
    uint32_t Load(VCFile& file, MWFastFindGrid& grid);
};
