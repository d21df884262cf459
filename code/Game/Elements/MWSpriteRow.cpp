#include "Elements/MWSpriteRow.h"

void MWSpriteRow::ComputeStepLength()
{
    uint32_t steps = 0;
    uint32_t ticks = 0;
    for (const MWSpriteFrame& frame : frames) {
        steps += frame.step;
        ticks += frame.duration == 0 ? 1u : frame.duration;
    }
    stepLength = ticks == 0 ? 0.0f : static_cast<float>(steps) / static_cast<float>(ticks);
}
