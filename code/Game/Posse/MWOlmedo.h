// Placeholder for the player character Olmedo. The player-character subsystem replaces it.
#pragma once

#include "Posse/MWElementActorPC.h"

class MWOlmedo : public MWElementActorPC {
public:
    MWOlmedo() : MWElementActorPC(0x50F) {}

    // The posture in which he carries a second element.
    static constexpr uint32_t kPostureCarryingTwo = 11;
    // The elements he carries; null when none.
    MWElement* carried[2] = {nullptr, nullptr};
};
