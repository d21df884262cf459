// Placeholder for the player character Hollis. The player-character subsystem replaces it.
// Replaced by: the player character Hollis with her own items and abilities.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include "Posse/MWElementActorPC.h"

class MWPowderMark;

class MWHollis : public MWElementActorPC {
public:
    MWHollis() : MWElementActorPC(0x30F) {}
    // The trails he lays; the world's manager.
    MWPowderMark* powderMarks = nullptr;
    // The snake (object subtype 7) she holds; null when she holds none. Horses shy from it.
    MWElement* snake = nullptr;
};
