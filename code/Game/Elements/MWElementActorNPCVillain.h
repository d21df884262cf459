// Placeholder for the hostile NPCs. The element subsystem replaces it.
// Replaced by: the hostile NPC, driven by the hostile behaviour.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include "AI/MWArtificialMalignity.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"

class MWElementActorNPCVillain : public MWElementActorNPC, public MWArtificialMalignity {
public:
    MWElementActorNPCVillain() : MWElementActorNPC(false) { kind = MWElementKind::kVillain; }

    // Where the villain's orders depart from the NPC's.
    void StartAction(MWSequenceElement* step, int32_t code) override;
    void GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode, uint32_t& postureCode,
                              uint32_t& stanceCode) override;
    int32_t ExecuteOrder(MWOrder* order) override;

private:
    // A drunk villain's idle stumble: a short step aside when the way is free.
    void Stagger();
    int32_t ExecuteShootOrder(MWOrder* order);
    int32_t ExecuteLiftWaitOrder(MWOrder* order);
};
