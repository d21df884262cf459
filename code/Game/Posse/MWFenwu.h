// The player character Fenwu: she sends her companion animal out and calls it back, throws
// lumina doses and peanuts, makes a call the NPCs hear and hides in barrels. Her identity (kind,
// character index, profile and harmless firearm, voice cooldown), her stocks, her companion and
// her barrel.
#pragma once

#include "Posse/MWElementActorPC.h"

class MWElementActorAnimal;
class MWElementObject;
class MWElementProjectile;

class MWFenwu : public MWElementActorPC {
public:
    static constexpr int32_t kProfileId = -7;
    // Her abilities: the call, lumina doses, peanuts, sending the companion.
    static constexpr size_t kCallAbility = 2;
    static constexpr size_t kLuminaAbility = 3;
    static constexpr size_t kPeanutAbility = 4;
    static constexpr size_t kSendAbility = 5;
    // The farthest a lumina dose and a peanut fly, squared (the height counts 1.33 times).
    static constexpr float kLuminaRangeSquared = 83088.0625f;
    static constexpr float kPeanutRangeSquared = 53176.359375f;
    // Her actor state while the companion is away, and her action code then.
    static constexpr int32_t kStateWaiting = 9;
    static constexpr int32_t kWaitingAction = 1;
    static constexpr int32_t kPostureBarrel = 3;

    MWFenwu();

    int GetCharacterIndex() override { return 5; }
    uint16_t GetVoiceCooldown(uint16_t type) override;
    bool Serialize(VCFile& file) override;
    int32_t OrderPriority(const MWSequenceElement* step) override;
    bool AcceptSequence(MWSequenceElement* step) override;
    void GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode, uint32_t& postureCode,
                              uint32_t& stanceCode) override;
    bool CheckStateRequirement(uint32_t code, MWSequenceElement* step) override;
    bool CheckPostureRequirement(uint32_t code, MWSequenceElement* step) override;
    bool CanActOnTarget(MWSequenceElement* step, bool checkReach) override;
    void SetStunLevel(uint16_t value, bool keep) override;
    void StartAction(MWSequenceElement* step, int32_t code) override;
    int32_t ExecuteOrder(MWOrder* order) override;
    // Puts her into the barrel at once, hiding there.
    void PutInBarrel(MWElementObject* hidingPlace);
    // A lumina dose thrown from her eyes at the point, which the NPCs are told of.
    void ThrowLuminaDose(const MWVector3D& target);
    // A peanut thrown flat at the point for the companion to go for; none that would land
    // outside every area or on a moving lift (she says so instead).
    void ThrowPeanut(const MWVector3D& target);
    // How high a lumina dose rises over the way it flies (the height counting 1.33 times).
    static float LuminaApex(const MWVector3D& way);

    // The counts of her stocks; 0 while the level gives her none of that kind.
    uint16_t GetLuminaDoseCount() const
    {
        return luminaDoseTemplate != nullptr ? static_cast<uint16_t>(luminaDoseCount) : 0;
    }
    uint16_t GetPeanutCount() const
    {
        return peanutTemplate != nullptr ? static_cast<uint16_t>(peanutCount) : 0;
    }

    // Lumina doses and peanuts she still has; set by the level (0 without the object).
    int16_t luminaDoseCount = 0;
    // The level's objects whose appearance thrown doses and peanuts copy.
    MWElementObject* luminaDoseTemplate = nullptr;
    int16_t peanutCount = 0;
    MWElementObject* peanutTemplate = nullptr;
    // 1 while the companion is with her (it is then inactive).
    uint8_t companionPresent = 1;
    MWElementActorAnimal* companion = nullptr;
    // The barrel she hides in; null when none.
    MWElementObject* barrel = nullptr;

private:
    bool IsInThrowRange(const MWSequenceElement& step, float rangeSquared);
    // A hit while she hides: the barrel shakes, she may lose health and say so.
    void TakeBarrelHit(const MWSequenceElement& step, bool speaks);
    void ShakeBarrel();
    int32_t ExecuteCallOrder(MWOrder* order, int32_t kind);
    int32_t ExecuteReceiveOrder(MWOrder* order);
    // The orders of her throws, the companion sent out, the pick-ups and the barrel.
    void StartSending(MWSequenceElement* step);
    void StartLeavingBarrel(MWSequenceElement* step);
    int32_t ExecuteThrowOrder(MWOrder* order, int32_t kind);
    int32_t ExecuteSendOrder(MWOrder* order);
    void ReleaseCompanion(const VCGeoPoint2D& point);
    int32_t ExecutePickUpOrder(MWOrder* order, int32_t kind);
    int32_t ExecuteEnterBarrelOrder(MWOrder* order);
    int32_t ExecuteLeaveBarrelOrder(MWOrder* order);
    // Plays the barrel animation, moving her while her sprite still has a way to go.
    int32_t PlayBarrelMove(MWOrder* order, uint32_t animation);
    // Stands her on the barrel's ground point, drawn just in front of it.
    void StandAtBarrel();
    MWElementProjectile* NewThrown(const MWElementObject* appearance);
};
