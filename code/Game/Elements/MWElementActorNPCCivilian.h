// Placeholder for the civilian NPCs. The element subsystem replaces it.
// Replaced by: the civilian NPC, driven by the civilian behaviour.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include "Common/MWRecordReader.h"
#include "Common/SerializePlaceholderTag.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Platform/ShellRandom.h"

class MWElementActorNPCCivilian : public MWElementActorNPC {
public:
    MWElementActorNPCCivilian() { kind = MWElementKind::kCivilian; }

    // ---------------------------------------------------------------------------------------
    // The behaviour's slots, in their smallest form until the civilian behaviour exists.
public:
    bool SerializeDerived(VCFile& file) override { return SerializePlaceholderTag(file, "CIVB"); }
    // The civilian part of the level record, 6 bytes: voice set, a reserved word, the attitude
    // choice (bit 7 ignored) and the blood alcohol byte. Answers 0 when they are not there.
    uint32_t LoadBehaviourFromLevel(VCFile& file) override
    {
        MWRecordReader reader(file);
        uint16_t reserved = 0;
        uint8_t choice = 0;
        uint8_t alcohol = 0;
        reader.Read(voiceSet);
        reader.Read(reserved);
        reader.Read(choice);
        reader.Read(alcohol);
        if (!reader.Ok()) return 0;
        static constexpr int32_t kAttitudes[] = {0, 1, 3, 4};
        choice &= 0x7F;
        attitude = choice < 4 ? kAttitudes[choice] : 2;
        bloodAlcohol = alcohol;
        return reader.Consumed();
    }
    void SetState(int32_t newState, int32_t newBehaviourCode) override
    {
        state = newState;
        behaviourCode = newBehaviourCode;
    }
    // The level start places the NPC by its initial action; one that starts in its routine
    // reacts within 20 to 59 ticks.
    void StartLevelForNPC() override
    {
        if (StartInitialAction()) StartReactionTimer(static_cast<uint16_t>(ShellRand() % 40 + 20));
    }
    uint16_t GetVoiceSet() override { return voiceSet; }
    uint16_t voiceSet = 0;
};
