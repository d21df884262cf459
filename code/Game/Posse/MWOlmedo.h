// Placeholder for the player character Olmedo. The player-character subsystem replaces it.
// Replaced by: the player character Olmedo with his own items and abilities.
// Stands since 2026-12-14, when the world object and its level load landed.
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
