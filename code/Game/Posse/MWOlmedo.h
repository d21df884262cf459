// The player character Olmedo: he carries up to two bodies, sets tequila bottles down and picks
// them up, throws stones, works a mounted gun and drives a mobile. His identity (kind,
// character index, profile and firearm, voice cooldown), his stocks and what he carries.
#pragma once

#include "Posse/MWElementActorPC.h"

#include <algorithm>

class MWElementActor;
class MWElementObject;

class MWOlmedo : public MWElementActorPC {
public:
    static constexpr int32_t kProfileId = -6;
    // His abilities: bottles, the lasting action, the one-step action, stones.
    static constexpr size_t kPlaceAbility = 2;
    static constexpr size_t kLastingAbility = 3;
    static constexpr size_t kStepAbility = 4;
    static constexpr size_t kThrowAbility = 5;
    // The farthest a stone flies, squared (its height counts 1.33 times).
    static constexpr float kThrowRangeSquared = 212705.4375f;

    MWOlmedo();

    int GetCharacterIndex() override { return 4; }
    uint16_t GetVoiceCooldown(uint16_t type) override;
    bool Serialize(VCFile& file) override;
    int32_t OrderPriority(const MWSequenceElement* step) override;
    bool AcceptSequence(MWSequenceElement* step) override;
    void GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode, uint32_t& postureCode,
                              uint32_t& stanceCode) override;
    bool CanActOnTarget(MWSequenceElement* step, bool checkReach) override;
    bool CheckPostureRequirement(uint32_t code, MWSequenceElement* step) override;
    void OnSequenceEnded(MWSequenceElement* step) override;
    void DropHeldItem() override;
    void StartAction(MWSequenceElement* step, int32_t code) override;
    int32_t ExecuteOrder(MWOrder* order) override;
    // Throws a stone at the villain's body, or at the point without one.
    void ThrowAt(const MWVector3D& point, MWElement* target);
    // How high a stone rises over the way it flies (the height counting 1.33 times).
    static float ThrowApex(const MWVector3D& way);
    // Whether his hands are full: with two bodies he lifts no third, and a body he takes up
    // while holding one becomes his second (action code 110).
    bool ReservedQuery5() override { return HasSecondBody(); }
    bool HasSecondBody() const { return firstBody != nullptr && secondBody != nullptr; }
    // The stocks as the head-up display counts them; never below 0.
    uint16_t GetPlaceCount() const
    {
        return static_cast<uint16_t>(std::max<int16_t>(placeCount, 0));
    }
    uint16_t GetThrowCount() const
    {
        return static_cast<uint16_t>(std::max<int16_t>(throwCount, 0));
    }

    // Tequila bottles and stones he still has; set by the level (0 without the object).
    int16_t placeCount = 0;
    int16_t throwCount = 0;
    // The level's bottle and stone objects, whose appearance placed and thrown ones copy.
    MWElementObject* placeTemplate = nullptr;
    MWElementObject* throwTemplate = nullptr;
    // The bodies he carries; the second only while the first is set.
    MWElementActor* firstBody = nullptr;
    MWElementActor* secondBody = nullptr;

private:
    bool IsInThrowRange(const MWSequenceElement& step);
    bool IsReached(bool checkReach, const VCGeoPoint2D& point) const;
    int32_t ExecuteThrowOrder(MWOrder* order);
    int32_t ExecutePlaceOrder(MWOrder* order, bool lying);
    void StartPuttingBodiesDown(MWSequenceElement* step, bool fromStep);
    int32_t ExecutePutBodiesDownOrder(MWOrder* order);
    // Sets a new bottle down at the point, made after the level's.
    void PlaceBottle(const VCGeoPoint2D& point);
};
