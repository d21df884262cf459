// The player character Fenwu: her identity (kind, character index, profile and firearm, voice
// cooldown) on the player-character base.
#pragma once

#include "Posse/MWElementActorPC.h"

class MWFenwu : public MWElementActorPC {
public:
    static constexpr int32_t kProfileId = -7;

    MWFenwu();

    int GetCharacterIndex() override { return 5; }
    uint16_t GetVoiceCooldown(uint16_t type) override;

    // ---------------------------------------------------------------------------------------
    // What the world and the orders read of her until her own record and orders exist.
public:
    MWElement* companion = nullptr;
    uint8_t hasCompanion = 0;

    // The counts of her code 110E and 110A items; 0 without the item.
    uint16_t GetLuminaDoseCount() const { return items[1] != nullptr ? itemCounts[1] : 0; }
    uint16_t GetPeanutCount() const { return items[0] != nullptr ? itemCounts[0] : 0; }
};
