// Placeholder for the player character Parson. The player-character subsystem replaces it.
#pragma once

#include "Posse/MWElementActorPC.h"

class MWParson : public MWElementActorPC {
public:
    MWParson() : MWElementActorPC(0x20F) {}

    // His third count (the second is item count 1).
    uint16_t thirdCount = 0;
};
