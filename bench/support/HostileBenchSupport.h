// What the hostile behaviour's benchmarks share: a villain as the game builds it that is put
// back in its routine before each measured pass (the routine's own steps are not what is
// measured), and a place on a layer.
#pragma once

#include <cstdint>

#include "Elements/MWLocation.h"
#include "Elements/MWElementActorNPCVillain.h"

class CalmVillain : public MWElementActorNPCVillain {
public:
    void ResumeRoutine() override {}
    void Calm()
    {
        state = kStateRoutine;
        behaviourCode = 128;
        currentPriority = 0;
        reactionTimerOn = 0;
    }
};

inline MWLocation Spot(float x, float y, uint16_t layer)
{
    MWLocation location;
    location.x = x;
    location.y = y;
    location.layer = layer;
    return location;
}
