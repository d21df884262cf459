// A lift landing: the floor area in front of a lift, which point lookups answer as the lift
// itself. Owned by the geometry database.
#pragma once

#include "World/MWSector.h"

class MWSectorAssociated : public MWSector {
public:
    static constexpr uint32_t kKind = kKindLiftLanding;

    // The lift it belongs to.
    MWSector* parent = nullptr;

    MWSectorAssociated() : MWSector(kKind) {}
};
