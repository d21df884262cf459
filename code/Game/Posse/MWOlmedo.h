// The player character Olmedo: his identity (kind, character index, profile and firearm, voice
// cooldown) on the player-character base.
#pragma once

#include "Posse/MWElementActorPC.h"

class MWOlmedo : public MWElementActorPC {
public:
    static constexpr int32_t kProfileId = -6;

    MWOlmedo();

    int GetCharacterIndex() override { return 4; }
    uint16_t GetVoiceCooldown(uint16_t type) override;

    // ---------------------------------------------------------------------------------------
    // What the world and the orders read of him until his own record and orders exist.
public:
    // The posture in which he carries a second element.
    static constexpr uint32_t kPostureCarryingTwo = 11;
    // The elements he carries; null when none.
    MWElement* carried[2] = {nullptr, nullptr};
    bool ReservedQuery5() override { return false; }
};
