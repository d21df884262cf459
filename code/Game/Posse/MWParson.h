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
    // He holds his personal object.
    bool CanUseActionMode11() const { return items[0] != nullptr && holdsItem[0] != 0; }
    // Flasks are left and their template is there (both throwing modes).
    bool CanUseActionMode15() const { return items[1] != nullptr && itemCounts[0] > 0; }
};
