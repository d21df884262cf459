// A scripted point of the level, or a location a script made. Owned by the geometry database.
#pragma once

#include <cstdint>

#include "World/MWObjectScript.h"
#include "World/MWPoint.h"

class MWSector;
class MWFastFindGrid;
class VCFile;

class MWPointScript : public MWPoint, public MWObjectScript {
public:
    static constexpr uint32_t kKind = 0x40;

    uint16_t layer = 0;
    MWSector* area = nullptr;

    MWPointScript() : MWPoint(kKind), MWObjectScript(kObjectPoint) {}

    // ---------------------------------------------------------------------------------------
    // Level record.
public:
    // x, y, layer, sector id, has-script byte: 9 bytes. MWFastFindGrid::kHunkFailed when the
    // sector or layer names nothing.
    uint32_t Load(VCFile& file, const MWFastFindGrid& grid);
};
