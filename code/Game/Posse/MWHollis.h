// The player character Hollis, the posse's explosives man: he throws dynamite from his stock,
// ties up stunned humans, sets his personal object (the snake) down and takes it back, and puts
// his powder charge down to walk away from it laying a gunpowder trail that he lights later.
#pragma once

#include "Posse/MWElementActorPC.h"

class MWElementObject;
class MWPowderMark;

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
};
