// Placeholder for the player character Hollis. The player-character subsystem replaces it.
#pragma once

#include "Posse/MWElementActorPC.h"

class MWPowderMark;

class MWHollis : public MWElementActorPC {
public:
    MWHollis() : MWElementActorPC(0x30F) {}
    // The trails he lays; the world's manager.
    MWPowderMark* powderMarks = nullptr;
};
