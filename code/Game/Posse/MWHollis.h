// The player character Hollis: her identity (kind, character index, profile and firearm, voice
// cooldown) on the player-character base.
#pragma once

#include "Posse/MWElementActorPC.h"

class MWPowderMark;

class MWHollis : public MWElementActorPC {
public:
    static constexpr int32_t kProfileId = -3;

    MWHollis();

    int GetCharacterIndex() override { return 1; }
    uint16_t GetVoiceCooldown(uint16_t type) override;

    // ---------------------------------------------------------------------------------------
    // What the world and the orders read of her until her own record and orders exist.
public:
    // The trails she lays; the world's manager.
    MWPowderMark* powderTrails = nullptr;
    // The snake (object subtype 7) the level gives her, in her second item place; null when she
    // has none. Horses shy from it and NPCs watch it.
    MWElement* Snake() const { return items[kSnakeItem]; }
    void SetSnake(MWElement* snake) { items[kSnakeItem] = snake; }
    static constexpr size_t kSnakeItem = 1;
    // Set while she lays a powder trail.
    uint8_t layingPowder = 0;
};
