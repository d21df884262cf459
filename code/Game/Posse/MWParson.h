// The player character Parson: his identity (kind, character index, profile and firearm, voice
// cooldown) on the player-character base.
#pragma once

#include "Posse/MWElementActorPC.h"

class MWParson : public MWElementActorPC {
public:
    static constexpr int32_t kProfileId = -4;

    MWParson();

    int GetCharacterIndex() override { return 2; }
    uint16_t GetVoiceCooldown(uint16_t type) override;

    // ---------------------------------------------------------------------------------------
    // What the world and the orders read of him until his own record and orders exist.
public:
    // His third count (the second is item count 1).
    uint16_t thirdCount = 0;
    // Bullets of his second firearm.
    int16_t secondFirearmRounds = 3;
};
