// Placeholder for the player character Olmedo. The player-character subsystem replaces it.
#pragma once

#include "Posse/MWElementActorPC.h"

class MWOlmedo : public MWElementActorPC {
public:
    MWOlmedo() : MWElementActorPC(0x50F) {}
};
