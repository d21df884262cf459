// Placeholder for the base of the six player characters: the items they carry with their
// counts and holds flags, and the highlight the camera restarts. The player-character
// subsystem replaces it (each character names its own items there).
// Replaced by: the base of the six player characters, with their items, abilities and the orders
//   they carry out.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include "AI/MWBroadcastEvent.h"
#include "AI/MWSequence.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWFirearm.h"
#include "Posse/GameInput.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class MWElementActorPC : public MWElementActorHuman {
public:
    explicit MWElementActorPC(uint32_t characterKind) { kind = characterKind; }

    void RestartHighlight() { ++highlightRestarts; }

    // Slots in the order the level file links them to the character.
    std::array<MWElement*, 3> items{};
    std::array<uint16_t, 2> itemCounts{};
    std::array<uint8_t, 3> holdsItem{};
    uint32_t highlightRestarts = 0;

    // What the world's posse queries and orders read and call.
    static constexpr size_t kAbilityCount = 6;
    static constexpr size_t kActionCount = 64;
    std::array<uint8_t, kAbilityCount> abilities{};
    uint16_t selectedAction = 0;
    uint16_t weaponCapacity = 0;
    // Prepared special actions and the alternate action; null when none.
    std::array<const void*, 2> preparedActions{};
    const void* alternateAction = nullptr;
    // 1 sneak, 2 walk.
    uint8_t postureRequest = 0;
    // Availability byte of each action number (sequence command 86).
    std::array<uint8_t, kActionCount> actionAvailability{};

    // Once: keeps the six ability bytes and clears them.
    void DisableAbilities()
    {
        if (abilitiesDisabled != 0) return;
        savedAbilities = abilities;
        abilities.fill(0);
        abilitiesDisabled = 1;
    }
    // Gives back the six ability bytes that DisableAbilities kept, when it kept them.
    void RestoreAbilities()
    {
        if (abilitiesDisabled == 0) return;
        abilities = savedAbilities;
        abilitiesDisabled = 0;
    }
    // Keeps a planned sequence, deleting the one kept before; whether the character may act
    // now (the plan is complete).
    bool SetPlannedAction(MWSequence* sequence)
    {
        plannedAction.reset(sequence);
        return true;
    }
    // The same for a plan whose steps other elements carry out with the character.
    void SetPlannedJointAction(MWSequence* sequence) { plannedJointAction.reset(sequence); }
    std::unique_ptr<MWSequence> plannedAction;
    std::unique_ptr<MWSequence> plannedJointAction;

    // Carries out the prepared special action with the command record.
    void ExecutePlannedAction(const GameInput&) { ++plannedActionsExecuted; }
    void ClearPlannedAction() { preparedActions.fill(nullptr); }
    void CheckActionLock() { ++actionLockChecks; }
    virtual void RunSpecialAction() { ++specialActionRuns; }

    std::array<uint8_t, kAbilityCount> savedAbilities{};
    uint8_t abilitiesDisabled = 0;
    uint32_t plannedActionsExecuted = 0;
    uint32_t actionLockChecks = 0;
    uint32_t specialActionRuns = 0;

    // The frame pass: the outline of a selected character; not drawn yet, the calls are counted.
    void DrawVisibilityHighlight(const VCGeoBoundingBox2D& visibleBox, float zoom)
    {
        (void)visibleBox;
        (void)zoom;
        ++visibilityHighlights;
    }
    uint32_t visibilityHighlights = 0;

    // ---------------------------------------------------------------------------------------
    // What the actor base reads and writes of a character; smallest form until the character
    // base exists.
public:
    uint8_t selected = 0;
    // Set while a horse waits for the character.
    uint8_t goingToHorse = 0;
    // The kind of weapon stance the character takes (1, 3, 4), and the variant of kind 1.
    uint8_t stanceKind = 0;
    uint8_t stanceVariant = 0;
    // Where the character was last placed; its image there fades out over the countdown.
    VCGeoPoint2D placementPoint;
    int32_t fadeCountdown = 0;
    int32_t fadeStart = 0;
    // A second element carried besides the first.
    MWElement* secondCarried = nullptr;
    // The element the character is merged with (hiding in it); null when none.
    MWElement* mergedElement = nullptr;

    // The voice lines the character was asked to play, counted; played with the sound system.
    void SayVoiceLine(uint16_t type, uint32_t flags, uint8_t variant) override
    {
        (void)flags;
        (void)variant;
        lastVoiceLine = type;
        ++voiceLineCount;
    }
    uint16_t lastVoiceLine = 0;
    uint32_t voiceLineCount = 0;

    // While set, hits do not lower the character's health.
    bool GetSettingFlag() override { return settingFlag != 0; }
    uint8_t settingFlag = 0;
    // The blows the character took, recorded until the character reacts to them.
    struct ReceivedBlow {
        int32_t strength;
        MWElement* source;
        int32_t flag;
    };
    void ReceiveBlow(int32_t strength, MWElement* source, int32_t flag) override
    {
        receivedBlows.push_back({strength, source, flag});
    }
    std::vector<ReceivedBlow> receivedBlows;
    // Set to 4 when the character takes a machine gun.
    uint8_t gunValue = 0;
    // Every shot adds the weapon's load; above kOverloadLimit the character is overloaded.
    static constexpr uint32_t kOverloadLimit = 1200;
    void AddShotLoad()
    {
        if (weapon == nullptr) return;
        shotLoad += weapon->GetShotLoad();
        if (shotLoad > kOverloadLimit) overloaded = 1;
    }
    uint32_t shotLoad = 0;
    uint8_t overloaded = 0;
    // The element the character carries; null when none.
    MWElement* carriedElement = nullptr;

    // The character's place in the posse, numbered at level start.
    uint8_t GetIndex() override { return posseIndex; }
    uint8_t posseIndex = kNoIndex;

    // What the NPCs' perception reads and writes: the noise the character makes, which NPCs
    // hear, and whether the NPC whose cone is shown sees each of the three sight points.
    MWBroadcastEvent noiseRecord;
    std::array<uint8_t, 3> seenBytes{};
};
