/*
 * Appends a polygon: a 16-bit corner count, then the corners in list order.
 */
#include "LevelWriter/SectorRecordWriter.h"

void SectorRecordWriter::Polygon(LevelBytes& out, const std::vector<LevelPoint>& corners)
{
    out.U16(static_cast<uint16_t>(corners.size()));
    for (const LevelPoint& corner : corners) out.I16(corner.x).I16(corner.y);
}
