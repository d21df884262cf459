// Placeholder for the hostile NPCs. The element subsystem replaces it.
// Replaced by: the hostile NPC, driven by the hostile behaviour.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include "Common/MWRecordReader.h"
#include "Common/SerializePlaceholderTag.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"

class MWElementActorNPCVillain : public MWElementActorNPC {
public:
    MWElementActorNPCVillain() { kind = MWElementKind::kVillain; }

    // The hostile behaviour is told that its NPC entered (1) or left (0) a building; smallest
    // form until the hostile behaviour exists: the last answer and the count are kept.
    void OnBuildingTransition(uint8_t entered)
    {
        lastBuildingTransition = entered;
        ++buildingTransitions;
    }
    uint8_t lastBuildingTransition = 0;
    uint32_t buildingTransitions = 0;

    // Whether the last shot could hit, which the hostile event handling reads.
    uint8_t lastShotFlag = 0;
    // Stops the villain's action and sequences and alarms it; until the hostile behaviour
    // exists only the calls are counted.
    void ResetToAlarm() { ++alarmResets; }
    uint32_t alarmResets = 0;

    // ---------------------------------------------------------------------------------------
    // The behaviour's slots, in their smallest form until the hostile behaviour exists.
public:
    bool SerializeDerived(VCFile& file) override { return SerializePlaceholderTag(file, "VILB"); }
    // The hostile part of the level record, 8 bytes: character profile id, exit turn, the
    // attention choice (1, 2, 3 give attitude 1, 2, 4) and the blood alcohol byte. Answers 0
    // when they are not there.
    uint32_t LoadBehaviourFromLevel(VCFile& file) override
    {
        MWRecordReader reader(file);
        uint8_t choice = 0;
        uint8_t alcohol = 0;
        reader.Read(profileId);
        reader.Read(exitTurn);
        reader.Read(choice);
        reader.Read(alcohol);
        if (!reader.Ok()) return 0;
        static constexpr int32_t kAttitudes[] = {1, 2, 4};
        if (choice >= 1 && choice <= 3) attitude = kAttitudes[choice - 1];
        bloodAlcohol = alcohol;
        return reader.Consumed();
    }
    void SetState(int32_t newState, int32_t newBehaviourCode) override
    {
        state = newState;
        behaviourCode = newBehaviourCode;
    }
    uint32_t profileId = 0;
    uint16_t exitTurn = 0;
};
