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
    // His postures while he carries bodies and while he carries a mounted gun.
    static constexpr int32_t kPostureBodies = 11;
    static constexpr int32_t kPostureGun = 13;
    // stanceKind while he works a mounted gun.
    static constexpr uint32_t kGunStance = 4;

    MWOlmedo();

    int GetCharacterIndex() override { return 4; }
    uint16_t GetVoiceCooldown(uint16_t type) override;
    bool Serialize(VCFile& file) override;

    // Steps (MWOlmedo.cpp, MWOlmedoOrders.cpp).
    int32_t OrderPriority(const MWSequenceElement* step) override;
    bool AcceptSequence(MWSequenceElement* step) override;
    void GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode, uint32_t& postureCode,
                              uint32_t& stanceCode) override;
    bool CanActOnTarget(MWSequenceElement* step, bool checkReach) override;
    bool CheckPostureRequirement(uint32_t code, MWSequenceElement* step) override;
    void OnSequenceEnded(MWSequenceElement* step) override;
    void StartAction(MWSequenceElement* step, int32_t code) override;
    // Walking and standing carry the bodies or the gun along.
    int32_t AnimateMove(MWOrder* order, MWOrder* nextOrder, int32_t moveCode) override;
    int32_t AnimateStand(MWOrder* order, MWOrder* nextOrder, int32_t moveCode) override;

    // Orders (MWOlmedoExecute.cpp, MWOlmedoBodies.cpp).
    int32_t ExecuteOrder(MWOrder* order) override;
    void DropHeldItem() override;
    // Throws a stone at the villain's body, or at the point without one.
    void ThrowAt(const MWVector3D& point, MWElement* target);
    // How high a stone rises over the way it flies (the height counting 1.33 times).
    static float ThrowApex(const MWVector3D& way);
    // The sound of his call into a building, learnt from its animation the first time he
    // calls; one for the whole program (0 until then).
    static uint16_t gCallOutSound;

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
    // A new order of the kind for the step, with its flag cleared.
    static MWOrder* StartOrder(MWSequenceElement* step, int32_t kind);
    void StartLifting(MWSequenceElement* step);
    void StartPuttingBodiesDown(MWSequenceElement* step, bool fromStep);
    void StartGunShot(MWSequenceElement* step);
    // The step's target is still his to act on, at his reach.
    bool TargetStillHolds() { return CanActOnTarget(currentStep, true); }

    // Stones, bottles, the gun, the mobile, the call (MWOlmedoExecute.cpp).
    int32_t ExecuteIdle(MWOrder* order);
    int32_t ExecuteThrowOrder(MWOrder* order);
    int32_t ExecutePlaceOrder(MWOrder* order, bool lying);
    void PlaceBottle(const VCGeoPoint2D& point);
    int32_t ExecuteBottlePickUpOrder(MWOrder* order, bool lying);
    void TakeBottle(MWElement& target, bool lying);
    int32_t ExecuteStonePickUpOrder(MWOrder* order, bool lying);
    int32_t ExecuteTakeGunOrder(MWOrder* order, uint32_t animation);
    int32_t ExecuteGunHoldOrder(MWOrder* order);
    int32_t ExecuteDriveOrder(MWOrder* order);
    int32_t ExecuteCallOutOrder(MWOrder* order);
    // A walk carrying the bodies (42, 230) or the gun (89, 231).
    int32_t ExecuteCarryWalk(MWOrder* order, int32_t orderKind);

    // The bodies (MWOlmedoBodies.cpp).
    int32_t ExecuteLiftOrder(MWOrder* order);
    // The first body, let go where he stands when a second is lifted.
    void LetFirstBodyGo();
    void TakeLiftedBody(MWElementActorHuman& body);
    int32_t ExecuteCarryWaitOrder(MWOrder* order);
    int32_t ExecuteCarryTurn();
    int32_t ExecutePutBodiesDownOrder(MWOrder* order);
    int32_t ExecuteBodiesIntoBuildingOrder(MWOrder* order);
    // The bodies are held beside him, drawn near him; with his mask sector when asked.
    void FollowWithBodies(bool copyMaskSector);
    void FadeInWithBodies(MWElementActorHuman* other);
};
