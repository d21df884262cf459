// Placeholder for the player character Fenwu. The player-character subsystem replaces it.
// Replaced by: the player character Fenwu with his own items and abilities.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include "Posse/MWElementActorPC.h"

class MWFenwu : public MWElementActorPC {
public:
    MWFenwu() : MWElementActorPC(0x60F) {}
    MWElement* companion = nullptr;
    uint8_t hasCompanion = 0;

    // The counts of her code 110E and 110A items; 0 without the item.
    uint16_t GetLuminaDoseCount() const { return items[1] != nullptr ? itemCounts[1] : 0; }
    uint16_t GetPeanutCount() const { return items[0] != nullptr ? itemCounts[0] : 0; }
};
