// Placeholder for the player character Opal. The player-character subsystem replaces it.
#pragma once

#include "Posse/MWElementActorPC.h"

class MWOpal : public MWElementActorPC {
public:
    MWOpal() : MWElementActorPC(0x40F) {}
    void MarkAreaChanged() { areaChanged = 1; }
    uint8_t areaChanged = 0;
};
