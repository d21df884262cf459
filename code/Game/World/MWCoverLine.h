// A line that hostile behaviour code takes cover behind. Owned by the geometry database.
#pragma once

#include <cstdint>

#include "VCLIBNG/Containers/CursorList.h"
#include "World/MWLine.h"

class MWFastFindGrid;
class VCFile;

class MWCoverLine : public MWLine {
public:
    static constexpr uint32_t kKind = kKindCover;

    uint16_t layer = 0;
    MWSector* area = nullptr;

    MWCoverLine() : MWLine(kKind) {}

    // ---------------------------------------------------------------------------------------
    // Level record and the level's list.
public:
    // x0, y0, two unused u16, x1, y1, area, layer: 16 bytes. MWFastFindGrid::kHunkFailed when
    // the area or layer names nothing.
    uint32_t Load(VCFile& file, const MWFastFindGrid& grid);
    // The level's cover lines, owned through the list (the tactical reader empties it).
    static CursorList<MWCoverLine*>& GlobalList();
};
