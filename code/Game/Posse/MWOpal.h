// The player character Opal: her identity (kind, character index, profile and firearm, voice
// cooldown) on the player-character base.
#pragma once

#include "Posse/MWElementActorPC.h"

class MWOpal : public MWElementActorPC {
public:
    static constexpr int32_t kProfileId = -5;

    MWOpal();

    int GetCharacterIndex() override { return 3; }
    uint16_t GetVoiceCooldown(uint16_t type) override;

    // ---------------------------------------------------------------------------------------
    // What the world and the orders read of her until her own record and orders exist.
public:
    void MarkAreaChanged() { areaChanged = 1; }
    uint8_t areaChanged = 0;
    // Set while she walks softly: her steps make no noise.
    uint8_t walkingSoftly = 0;
    bool MovesSilently() override { return walkingSoftly != 0; }
    // Cards are left and their template is there.
    bool CanUseActionMode20() const { return items[0] != nullptr && itemCounts[0] > 0; }
};
