/*
 * Draws a line clipped to the view box and loads its two ends from a level record.
 */
#include "World/MWLine.h"

#include "Common/MWRecordReader.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "World/MWSector.h"

void MWLine::DrawSegment(const VCGeoSegment2D& segment, VCDrawManager& drawManager,
                         VCSurfaceId surface, const VCGeoBoundingBox2D& viewBox, float scale,
                         uint16_t colour) const
{
    VCGeoSegment2D visible;
    if (MWSector::ClipEdgeToView(segment, viewBox, scale, visible))
        drawManager.DrawLine(surface, visible.p0, visible.p1, colour);
}

void MWLine::DrawDebug(VCDrawManager& drawManager, VCSurfaceId surface,
                       const VCGeoBoundingBox2D& viewBox, float scale, uint16_t colour) const
{
    DrawSegment(*this, drawManager, surface, viewBox, scale, colour);
}

// The ends are read into local points first, so a record that breaks off leaves the segment as it
// was instead of half replaced. The byte count is answered either way.
uint32_t MWLine::LoadSegment(VCFile& file)
{
    MWRecordReader reader(file);
    VCGeoPoint2D from;
    VCGeoPoint2D to;
    if (reader.ReadCoordinate(from.x) && reader.ReadCoordinate(from.y) &&
        reader.ReadCoordinate(to.x) && reader.ReadCoordinate(to.y)) {
        p0 = from;
        p1 = to;
    }
    return reader.Consumed();
}
