// The player character Brannock: his identity (kind, character index, profile and firearm, voice
// cooldown) on the player-character base.
#pragma once

#include "Posse/MWElementActorPC.h"

class MWBrannock : public MWElementActorPC {
public:
    static constexpr int32_t kProfileId = -2;

    MWBrannock();

    int GetCharacterIndex() override { return 0; }
    uint16_t GetVoiceCooldown(uint16_t type) override;

    // ---------------------------------------------------------------------------------------
    // What the world and the orders read of him until his own record and orders exist.
public:
    // The element he carries; null when none.
    MWElement* carried = nullptr;
    // The saddle he carries to put on a horse; null when none.
    MWElement* carriedSaddle = nullptr;
    // Set when he gets back the item he threw into a building.
    uint8_t itemBack = 0;

    // His second item (the throwing weapon) is there and held.
    bool HasThrowingWeapon() const { return items[1] != nullptr && holdsItem[1] != 0; }
    // The pocket watch is there and in his hand.
    bool CanUseActionMode5() const { return items[0] != nullptr && holdsItem[0] != 0; }
};
