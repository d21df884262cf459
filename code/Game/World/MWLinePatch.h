// An edge line of a picture patch's sector: crossing it tells the patch who is near. Owned by
// the geometry database.
#pragma once

#include "World/MWLine.h"

class MWPatch;

class MWLinePatch : public MWLine {
public:
    static constexpr uint32_t kKind = kKindPatchEdge;
    static constexpr uint32_t kEdgeKind = kKindPatchEdge | kKindBond;

    MWPatch* patch = nullptr;

    explicit MWLinePatch(uint32_t kind = kKind) : MWLine(kind) {}
};
