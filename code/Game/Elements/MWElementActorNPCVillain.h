// Placeholder for the hostile NPCs. The element subsystem replaces it.
// Replaced by: the hostile NPC, driven by the hostile behaviour.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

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
};
