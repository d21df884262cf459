// Placeholder for the player character Fenwu. The player-character subsystem replaces it.
#pragma once

#include "Posse/MWElementActorPC.h"

class MWFenwu : public MWElementActorPC {
public:
    MWFenwu() : MWElementActorPC(0x60F) {}
    MWElement* companion = nullptr;
    uint8_t hasCompanion = 0;
};
