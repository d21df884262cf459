// The player character Brannock: his dagger, his pocket watch, the body and the saddle he
// carries, and the step commands and orders of his skills (stab, blow, throw, draw and sheathe,
// watch, lift and put down, saddle, girth).
#pragma once

#include "Posse/MWElementActorPC.h"

class MWElementObject;
class MWElementProjectile;

class MWBrannock : public MWElementActorPC {
public:
    static constexpr int32_t kProfileId = -2;
    // The throw's squared reach by day (and in a shadow at night), and at night outside one.
    static constexpr float kThrowLimitDay = 119646.81f;
    static constexpr float kThrowLimitNight = 29911.703f;

    MWBrannock();

    int GetCharacterIndex() override { return 0; }
    uint16_t GetVoiceCooldown(uint16_t type) override;
    bool Serialize(VCFile& file) override;

    // Steps and orders (MWBrannockOrders.cpp, MWBrannockExecute.cpp).
    int32_t OrderPriority(const MWSequenceElement* step) override;
    bool AcceptSequence(MWSequenceElement* step) override;
    void GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode, uint32_t& postureCode,
                              uint32_t& stanceCode) override;
    bool CheckStateRequirement(uint32_t code, MWSequenceElement* step) override;
    bool CheckPostureRequirement(uint32_t code, MWSequenceElement* step) override;
    bool CanActOnTarget(MWSequenceElement* step, bool checkReach) override;
    void StartAction(MWSequenceElement* step, int32_t code) override;
    int32_t ExecuteOrder(MWOrder* order) override;
    int32_t AnimateMove(MWOrder* order, MWOrder* nextOrder, int32_t moveCode) override;
    int32_t AnimateStand(MWOrder* order, MWOrder* nextOrder, int32_t moveCode) override;
    void DropHeldItem() override;

    // Sends the dagger at the target: its flight, its impact value, one update at once.
    void ThrowWeapon(MWElement* target);
    // Where a throw at the target starts from and aims at.
    void GetThrowLine(const MWElement& target, MWVector3D& start, MWVector3D& aim,
                      int32_t posture) const;
    // Whether the target stands within the dagger's throw range, in a clear line.
    bool IsInThrowRange(const MWElement& target) const;
    // Whether the point lies inside a shadow sector of its grid cell.
    bool IsInShadow(const VCGeoPoint2D& point, uint16_t layer) const;
    // The dagger's impact value at the distance, by day (or lit) and at night.
    static uint16_t ThrowImpactValue(float distance, bool dark);

    // His dagger is there and in his hand.
    bool HasThrowingWeapon() const { return holdsDagger != 0 && dagger != nullptr; }
    // The pocket watch is there and in his hand.
    bool CanUseActionMode5() const { return watch != nullptr && holdsWatch != 0; }

private:
    bool CanActOnCommand(MWSequenceElement* step, MWElement* target, bool checkReach);
    bool IsWithinReachOf(const MWElement* target, bool checkReach) const;
    void StartPutDownBody(MWSequenceElement* step, bool fromStep);
    // The per-kind parts of ExecuteOrder.
    int32_t ExecuteStabOrder(MWOrder* order, int32_t orderKind);
    int32_t ExecuteBlowOrder(MWOrder* order, int32_t orderKind);
    int32_t ExecuteThrowOrder(MWOrder* order);
    int32_t ExecuteDrawOrder(MWOrder* order, int32_t orderKind);
    int32_t ExecuteSetWatchOrder(MWOrder* order, int32_t orderKind);
    int32_t ExecuteLyingPickUpOrder(MWOrder* order, int32_t orderKind);
    int32_t ExecutePickUpOrder(MWOrder* order);
    void TakeItem(MWElement* item);
    int32_t ExecuteLiftOrder(MWOrder* order);
    int32_t ExecuteCarryWalkOrder(MWOrder* order, int32_t orderKind);
    int32_t ExecuteLayBodyOrder(MWOrder* order);
    int32_t ExecuteBodyIntoBuildingOrder(MWOrder* order);
    int32_t ExecuteSaddleOrder(MWOrder* order);
    // Sets the carried object down beside him; false when no room is free, when it stays in his
    // hands unless evenWithoutRoom, which sets it down at his hand.
    bool PlaceCarriedObject(uint32_t animation, bool evenWithoutRoom);
    int32_t ExecuteGirthOrder(MWOrder* order);
    int32_t ExecuteHitReaction(MWOrder* order, int32_t orderKind);
    int32_t ExecuteCountdownOrder(MWOrder* order, int32_t orderKind);
    int32_t ExecuteCarryingIdle(MWOrder* order, int32_t orderKind);
    int32_t ExecuteCarryingMove(MWOrder* order);
    int32_t ExecuteCarryingTurn();
    // Re-attaches the carried object and gives it his frame.
    void SyncCarriedObject();
    void FollowWithBody(bool copyMaskSector);
    // A hit step of the command for the target, from him.
    void QueueHit(MWElement* target, int32_t command, uint16_t a, uint16_t b, uint16_t c,
                  uint16_t d);
    // Faces the target's ground point (isometric ratio).
    void FaceTarget(const VCGeoPoint2D& point);

public:
    // ---------------------------------------------------------------------------------------
    // Fields, in the order the design gives them.
    // The pocket watch the level links to him; not owned.
    MWElementObject* watch = nullptr;
    // The saddle he carries (posture 12); null when none.
    MWElementObject* carriedObject = nullptr;
    // His throwing dagger the level links to him; not owned.
    MWElementProjectile* dagger = nullptr;
    // The body he carries (posture 11); null when none.
    MWElementActorHuman* heldActor = nullptr;
    uint8_t holdsWatch = 0;
    uint8_t holdsDagger = 0;
};
