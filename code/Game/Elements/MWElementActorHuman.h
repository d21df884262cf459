// Placeholder for human actors (player characters and NPCs): the voice line the world asks
// for. The element subsystem replaces it.
// Replaced by: the human actor base of the player characters and NPCs, with its voice, postures and
//   weapons.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include "Elements/MWElementActor.h"
#include "Elements/MWElementKind.h"

#include <cstdint>

class MWElementActorHuman : public MWElementActor {
public:
    MWElementActorHuman() { kind = MWElementKind::kHuman; }

    // Plays a voice line; player characters only.
    virtual void SayVoiceLine(uint16_t type, uint32_t flags, uint8_t volume)
    {
        (void)flags;
        (void)volume;
        lastVoiceLine = type;
        ++voiceLineCount;
    }

    uint16_t lastVoiceLine = 0;
    uint32_t voiceLineCount = 0;

    // What a building reads when Brannock or Olmedo comes in: whether a script lets the human be
    // taken into a building even dead, and a projectile stuck in it.
    uint8_t mayEnterBuildingDead = 0;
    MWElement* stuckProjectile = nullptr;
    // Leaving the building or zone it stands in.
    void LeaveSector() { enteredSector = nullptr; }

    // ---------------------------------------------------------------------------------------
    // The horse the human rides (null on foot); smallest form until the human actor exists.
public:
    MWElement* horse = nullptr;

    // ---------------------------------------------------------------------------------------
    // Health and stun; smallest form until the human's health and stun exist.
public:
    int16_t health = 100;
    uint8_t stunned = 0;
    // Adds to the 16-bit health; it stays within the 16-bit limits.
    void ChangeHealth(int32_t amount)
    {
        const int32_t changed = static_cast<int32_t>(health) + amount;
        health = static_cast<int16_t>(
            changed > INT16_MAX ? INT16_MAX : (changed < INT16_MIN ? INT16_MIN : changed));
    }

    // ---------------------------------------------------------------------------------------
    // The silhouette fade that a passage prepares; smallest form until the human's fade exists.
public:
    int32_t fadeTicksLeft = 0;
    int32_t fadeTicks = 0;
    uint8_t fadeFalling = 1;
    float fadeSeconds = 1.0f;

    // What every element family answers; a human's drawing, actions and record come later.
    bool CanPerformAction(const VCGeoPoint2D&, MWElementActor*, int) override { return false; }
    MWElementEvent* Draw(int32_t, float, const VCGeoBoundingBox2D&, int32_t, uint32_t) override
    {
        return nullptr;
    }
    uint32_t LoadFromLevel(VCFile&) override { return 0; }
};
