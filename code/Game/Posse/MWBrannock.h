// Placeholder for the player character Brannock. The player-character subsystem replaces it.
#pragma once

#include "Posse/MWElementActorPC.h"

class MWBrannock : public MWElementActorPC {
public:
    MWBrannock() : MWElementActorPC(0x10F) {}
};
