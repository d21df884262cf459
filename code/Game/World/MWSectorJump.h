// A jump sector: where a rider may jump with a horse, with the jump lines it owns. Owned by the
// geometry database.
#pragma once

#include <cstdint>
#include <vector>

#include "World/MWSector.h"

class MWLineJump;
class VCFile;

class MWSectorJump : public MWSector {
public:
    static constexpr uint32_t kKind = kKindJump;

    // Owned.
    std::vector<MWLineJump*> lines;
    uint8_t linesChanged = 0;

    MWSectorJump() : MWSector(kKind) {}
    ~MWSectorJump() override;

    // The polygon record.
    uint32_t Load(VCFile& file) { return LoadPolygon(file); }
    void AddLine(MWLineJump* line);
};
