// Placeholder for the player character Parson. The player-character subsystem replaces it.
#pragma once

#include "Posse/MWElementActorPC.h"

class MWParson : public MWElementActorPC {
public:
    MWParson() : MWElementActorPC(0x20F) {}
};
