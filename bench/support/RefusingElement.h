// An element that refuses every action a pick asks of it, reading the point so that the call
// is kept: the pick benchmarks fill a world with them so that every element is asked.
#pragma once

#include <benchmark/benchmark.h>

#include "support/TestElement.h"

class RefusingElement : public TestElement {
public:
    bool CanPerformAction(const VCGeoPoint2D& point, MWElementActor*, int type) override
    {
        benchmark::DoNotOptimize(point);
        return type < 0;
    }
};
