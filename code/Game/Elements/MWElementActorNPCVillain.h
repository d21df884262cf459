// The hostile NPC: soldier, bandit or guard. An NPC driven by the hostile behaviour, whose
// attributes come from its character profile (kept in the behaviour part): its accuracy, its
// vigilance and health, the sweep of its gaze, its drunken walk, the places it takes at a
// mounted gun and its death, which tells the comrades it fought with.
#pragma once

#include "AI/MWArtificialMalignity.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"

class MWElementActorNPCVillain : public MWElementActorNPC, public MWArtificialMalignity {
public:
    // Attribute 3 of the special villain, who faces away from what he hears.
    static constexpr uint8_t kSpecialVillainAttribute = 111;

    // The language builds the behaviour base first, then the NPC part (told not to), then the
    // hostile behaviour; destruction runs the other way.
    MWElementActorNPCVillain();
    ~MWElementActorNPCVillain() override;

    bool IsSpecialVillain() override;
    void OnDeath() override;
    // The profile's accuracy, less the share the drink takes.
    int32_t GetAccuracy() override;
    // A drunk villain's walking and running orders wander aside.
    void AdjustMoveSequence(MWSequenceElement* step) override;

    // Where the villain's orders depart from the NPC's.
    void StartAction(MWSequenceElement* step, int32_t code) override;
    void GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode, uint32_t& postureCode,
                              uint32_t& stanceCode) override;
    int32_t ExecuteOrder(MWOrder* order) override;
    // A villain's shot at an element is the human's; the behaviour's shooting order of the same
    // name is reached through the behaviour.
    using MWElementActorHuman::ShootAt;

    // ---------------------------------------------------------------------------------------
    // The NPC's slots, answered from the profile's copies in the behaviour part.
public:
    CursorList<MWElementActor*>* GetSquadList() override { return &groupLists[0]; }
    uint8_t GetVigilance() override { return attributes[2]; }
    uint8_t GetAttribute1() override { return attributes[1]; }
    uint8_t GetAttribute3() override { return attributes[3]; }
    uint8_t GetAttribute4() override { return attributes[4]; }
    uint8_t GetAttribute5() override { return attributes[5]; }
    uint8_t GetMaxHealth() override { return attributes[0]; }
    float GetSweepDamping() override;
    float GetSweepHaste() override { return static_cast<float>(tension) * 0.01f; }
    // Faces the element, as it does, and stands at its hot point.
    void TakePlaceAt(MWElement* element) override;
    // Lets go of the gun and of the element the behaviour holds.
    void ReleaseHeldElement(bool setNearMarker) override;
    void SetTiredness(uint8_t value) override { stress = value; }
    // Above 100 counts as 100.
    void SetBloodAlcohol(uint8_t value) override;

private:
    // A drunk villain's idle stumble: a short step aside when the way is free.
    void Stagger();
    int32_t ExecuteShootOrder(MWOrder* order);
    int32_t ExecuteLiftWaitOrder(MWOrder* order);
    // The villain's own order kinds, found by the dispatcher in a table of kinds.
    using OrderHandler = int32_t (*)(MWElementActorNPCVillain& self, const OrderCall& call);
    static OrderHandler FindOrderHandler(int32_t kind);
    int32_t OrderStandMaybeStagger(const OrderCall& call);
    int32_t OrderWalkOrRun(const OrderCall& call);
    int32_t OrderStrike(const OrderCall& call);
    int32_t OrderTakeGun(const OrderCall& call);
    int32_t OrderPoseOrReload(const OrderCall& call);
    int32_t OrderPlayOwnAnimation(const OrderCall& call);
    int32_t OrderStaggerStep(const OrderCall& call);
    int32_t OrderStepFacing(const OrderCall& call);
    // One pass of the drunken detours over the step's walking and running orders.
    void WanderAside(MWSequenceElement* step);
};
