// Placeholder for the player character Brannock. The player-character subsystem replaces it.
// Replaced by: the player character Brannock with his own items and abilities.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include "Posse/MWElementActorPC.h"

class MWBrannock : public MWElementActorPC {
public:
    MWBrannock() : MWElementActorPC(0x10F) {}

    // The element he carries; null when none.
    MWElement* carried = nullptr;
    // The saddle he carries to put on a horse; null when none.
    MWElement* carriedSaddle = nullptr;
    // Set when he gets back the item he threw into a building.
    uint8_t itemBack = 0;

    // His second item (the throwing weapon) is there and held.
    bool HasThrowingWeapon() const { return items[1] != nullptr && holdsItem[1] != 0; }
};
