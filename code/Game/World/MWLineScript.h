// A scripted line, or an edge line of a script zone: crossing it makes an element check which
// zone it entered or left. Owned by the geometry database.
#pragma once

#include <cstdint>

#include "World/MWLine.h"
#include "World/MWObjectScript.h"

class MWSectorScript;

class MWLineScript : public MWLine, public MWObjectScript {
public:
    static constexpr uint32_t kKind = kKindZoneEdge;
    static constexpr uint32_t kEdgeKind = kKindZoneEdge | kKindBond;

    uint16_t layer = 0;
    uint16_t areaId = 0;
    // The zone of an edge line; null for a scripted line.
    MWSectorScript* scriptSector = nullptr;

    explicit MWLineScript(uint32_t kind = kKind) : MWLine(kind), MWObjectScript(kObjectLine) {}

    // i16 x0, y0, x1, y1, u16 layer, u16 area id, has-script byte: 13 bytes.
    uint32_t Load(VCFile& file);
};
