// Placeholder for the player character Opal. The player-character subsystem replaces it.
// Replaced by: the player character Opal with her own items and abilities.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include "Posse/MWElementActorPC.h"

class MWOpal : public MWElementActorPC {
public:
    MWOpal() : MWElementActorPC(0x40F) {}
    void MarkAreaChanged() { areaChanged = 1; }
    uint8_t areaChanged = 0;
};
