/*
 * Draws an elevation line as three strokes and loads it from a segment followed by two obstacle
 * indices. The grid's sight obstacle table must be filled before Load, which turns the indices
 * into pointers.
 */
#include "World/MWElevationLine.h"

#include <initializer_list>

#include "Common/MWRecordReader.h"
#include "World/MWFastFindGrid.h"

void MWElevationLine::DrawDebug(VCDrawManager& drawManager, VCSurfaceId surface,
                                const VCGeoBoundingBox2D& viewBox, float scale,
                                uint16_t colour) const
{
    // Three strokes make a step stand out from the plain bond lines.
    MWLine::DrawDebug(drawManager, surface, viewBox, scale, colour);
    // A line from (10,10) to (50,10) is repeated from (11,11) to (51,11) and from (9,9) to (49,9).
    for (const float shift : {1.0f, -1.0f}) {
        const VCGeoPoint2D offset(shift, shift);
        DrawSegment({p0.Plus(offset), p1.Plus(offset)}, drawManager, surface, viewBox, scale,
                    colour);
    }
}

uint32_t MWElevationLine::Load(VCFile& file, MWFastFindGrid& grid)
{
    const uint32_t segment = LoadSegment(file);
    MWRecordReader reader(file);
    uint16_t indexA = 0;
    uint16_t indexB = 0;
    if (segment != 8 || !reader.Read(indexA) || !reader.Read(indexB))
        return MWFastFindGrid::kHunkFailed;
    // Index 0 is the ground, which an elevation line names as none.
    const auto& table = grid.GetSightObstacleTable();
    // Index 0 is checked too, so an empty table fails every record.
    if (indexA >= table.size() || indexB >= table.size()) return MWFastFindGrid::kHunkFailed;
    obstacleA = indexA == 0 ? nullptr : table[indexA];
    obstacleB = indexB == 0 ? nullptr : table[indexB];
    return segment + reader.Consumed();
}
