// A concrete actor for tests that need any actor at all: the actor base with the operations it
// leaves to its families answered plainly (no action, nothing drawn, an empty level record).
#pragma once

#include "Elements/MWElementActor.h"

class TestActor : public MWElementActor {
public:
    bool CanPerformAction(const VCGeoPoint2D&, MWElementActor*, int) override { return false; }
    MWElementEvent* Draw(int32_t, float, const VCGeoBoundingBox2D&, int32_t, uint32_t) override
    {
        return nullptr;
    }
    uint32_t LoadFromLevel(VCFile&) override { return 0; }
};
