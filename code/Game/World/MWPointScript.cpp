/*
 * Loads a scripted point by staging its fields in locals, so that a failed read or an unresolved
 * sector leaves position, layer and script flag as they were.
 */
#include "World/MWPointScript.h"

#include "Common/MWRecordReader.h"
#include "World/MWFastFindGrid.h"

uint32_t MWPointScript::Load(VCFile& file, const MWFastFindGrid& grid)
{
    MWRecordReader reader(file);
    int16_t readX = 0;
    int16_t readY = 0;
    uint16_t readLayer = 0;
    uint16_t sectorId = 0;
    uint8_t readHasScript = 0;
    // ResolveArea comes last because it needs both sectorId and readLayer.
    if (!reader.Read(readX) || !reader.Read(readY) || !reader.Read(readLayer) ||
        !reader.Read(sectorId) || !reader.Read(readHasScript) ||
        !grid.ResolveArea(sectorId, readLayer, area))
        return MWFastFindGrid::kHunkFailed;
    x = readX;
    y = readY;
    layer = readLayer;
    hasScript = readHasScript;
    return reader.Consumed();
}
