// The player character Hollis, the posse's explosives man: he throws dynamite from his stock,
// ties up stunned humans, sets his personal object (the snake) down and takes it back, and puts
// his powder charge down to walk away from it laying a gunpowder trail that he lights later.
#pragma once

#include "Posse/MWElementActorPC.h"

class MWElementObject;
class MWOrder;
class MWPowderMark;
class MWVector3D;

class MWHollis : public MWElementActorPC {
public:
    static constexpr int32_t kProfileId = -3;
    // A trail holds this many dots after its ten start dots.
    static constexpr int16_t kTrailDots = 150;

    MWHollis();

    int GetCharacterIndex() override { return 1; }
    uint16_t GetVoiceCooldown(uint16_t type) override;
    bool Serialize(VCFile& file) override;
    int32_t OrderPriority(const MWSequenceElement* step) override;
    bool AcceptSequence(MWSequenceElement* step) override;
    void GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode, uint32_t& postureCode,
                              uint32_t& stanceCode) override;
    bool CanActOnTarget(MWSequenceElement* step, bool checkReach) override;

    // Steps become orders, and his orders one tick at a time (MWHollisOrders.cpp).
    void StartAction(MWSequenceElement* step, int32_t code) override;
    int32_t ExecuteOrder(MWOrder* order) override;
    // While he lays powder, every tick he moved lays a dot; the walk ends with the trail.
    int32_t AnimateMove(MWOrder* order, MWOrder* nextOrder, int32_t moveCode) override;
    // A stick of dynamite thrown at the point.
    void ThrowAt(const MWVector3D& point);

    // Fields, in record order.
    uint8_t holdsPersonalObject = 0;
    uint8_t holdsCharge = 0;
    uint8_t layingPowder = 0;
    int16_t throwCount = 0;
    int16_t powderLeft = 0;
    MWElementObject* charge = nullptr;
    MWElementObject* personalObject = nullptr;
    MWElementObject* throwTemplate = nullptr;
    MWPowderMark* powderTrails = nullptr;

private:
    // Whether the larger of |dx| and |dy| to the element is within his reach.
    bool Reaches(const MWElement* element) const;
    int32_t LayingWalk(MWOrder* order);
    // A dot where he stands now, hidden on water.
    void LayDotHere();
    int32_t ExecuteThrowOrder(MWOrder* order);
    int32_t ExecuteSetObjectOrder(MWOrder* order, bool lying);
    int32_t ExecuteTakeObjectOrder(MWOrder* order, bool lying);
    int32_t ExecuteTieUpOrder(MWOrder* order);
    int32_t ExecuteChargeDownOrder(MWOrder* order, bool lying);
    void PutChargeDown(const MWOrder& order);
    int32_t ExecuteChargeUpOrder(MWOrder* order, bool lying);
    void TakeChargeUp();
    int32_t ExecuteLightOrder(MWOrder* order);
    int32_t ExecuteSupplyOrder(MWOrder* order, bool lying);
    int32_t ExecuteLeaveGunOrder(MWOrder* order);
};
