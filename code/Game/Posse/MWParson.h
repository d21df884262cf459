// Placeholder for the player character Parson. The player-character subsystem replaces it.
// Replaced by: the player character Parson with his own items and abilities.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include "Posse/MWElementActorPC.h"

class MWParson : public MWElementActorPC {
public:
    MWParson() : MWElementActorPC(0x20F) {}

    // His third count (the second is item count 1).
    uint16_t thirdCount = 0;
};
