// The level's horse: an animal that wears a saddle element, carries one rider, is led, parked
// on the level's parking places, reserved by the character about to use it, frightened into
// fleeing and made to rear up and throw its rider. While ridden the horse is the one that moves:
// it carries out the movement orders and keeps its saddle element and rider on its own place
// and animation frame.
#pragma once

#include "Common/MWCursorIds.h"
#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWLocation.h"

struct GameInput;
class MWElementObject;

class MWElementActorHorse : public MWElementActorAnimal {
public:
    // Cursors of the shared cursor record.
    static constexpr uint16_t kCursorLead = MWCursorIds::kLead;
    static constexpr uint16_t kCursorSaddle = MWCursorIds::kSaddle;
    static constexpr uint16_t kCursorUse = MWCursorIds::kUse;
    // Ticks before a frightened horse can shy again.
    static constexpr uint16_t kShyCooldown = 100;
    // The display colour of horses (148, 182, 8) in RGB565.
    static constexpr uint16_t kDisplayColour = 0x95A1;

    MWElementActorHorse();
    // Empties the world's horse list.
    ~MWElementActorHorse() override;

    // ---------------------------------------------------------------------------------------
    // Element and actor operations.
public:
    MWElementEvent* GetCursorEvent(MWElementActor* actor) override;
    // Without a command record the action is done now.
    void PerformAction(uint16_t orderCode, const VCGeoPoint2D& point, uint32_t flags,
                       MWElementActor* actor) override;
    // The selected player character acts on the horse; the record's planning byte makes it a
    // planned action instead (and is cleared then). Flag 0x8 asks for running.
    void PerformAction(GameInput& input, const VCGeoPoint2D& point, uint32_t flags,
                       MWElementActor* actor);
    // The rules below, then the point must hit the horse's current frame.
    bool CanPerformAction(const VCGeoPoint2D& point, MWElementActor* actor,
                          int actionType) override;
    // Whether the actor may act on the horse with the action type (1 and 2 use it, 5 Brannock's
    // saddle action), the hit test aside.
    bool AllowsAction(const MWElementActor* actor, int actionType) const;
    bool Update() override;
    uint32_t LoadFromLevel(VCFile& file) override;
    bool Serialize(VCFile& file) override;
    void OnSequenceEnded(MWSequenceElement* step) override;
    void AddRepulsivePoints(CursorList<MWRepulsivePoint*>& points,
                            CursorList<MWRepulsiveLine*>& lines,
                            const MWPositionInterface* asker) override;
    int32_t OrderPriority(const MWSequenceElement* step) override;
    void StartAction(MWSequenceElement* step, int32_t code) override;
    void GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode,
                              uint32_t& postureCode, uint32_t& stanceCode) override;
    int32_t ExecuteOrder(MWOrder* order) override;
    void AdjustMoveSequence(MWSequenceElement* step) override;
    int32_t AnimateMove(MWOrder* order, MWOrder* nextOrder, int32_t moveCode) override;
    int32_t AnimateStand(MWOrder* order, MWOrder* nextOrder, int32_t moveCode) override
    {
        return MWElementActorAnimal::AnimateStand(order, nextOrder, moveCode);
    }
    bool IsParked() override { return parked != 0; }
    // Row 0 with a saddle element, row 8 without.
    uint32_t BehaviourRow() const override { return saddleElement != nullptr ? 0 : 8; }
    // The mission start: the home parking place and whether the horse stands parked.
    void InitHorseBehaviour() override;
    // A horse an NPC is on its way to take does not wander.
    bool HasClaimant() const override { return npcClaimant != nullptr; }

    // ---------------------------------------------------------------------------------------
    // Reservation, will and parking.
public:
    // The previous user gives up its way to the horse; unless the horse has its own will the
    // actor becomes the one it waits for.
    void ReserveFor(MWElementActor* actor);
    // Will 1 also forgets the reserved user, without cancelling anything.
    void SetWill(uint8_t will);
    // Parked := whether the parking attendant finds a place at the horse's location.
    void CheckParking();
    // The rider (or none) takes the horse; whatever the horse was doing for the old one, from
    // the leading and riding priority up, is cancelled.
    void SetRider(MWElementActorHuman* human);
    static constexpr int32_t kRiderStepPriority = 8;
    // True when another human is the reserved rider.
    bool IsBookedByOther(const MWElementActorHuman* human) const
    {
        return reservedRider != nullptr && reservedRider != human;
    }
    // What an NPC looking for a free horse reads: a saddle to ride on, and a user or rider
    // reserved for it.
    bool IsUsable() const { return saddleElement != nullptr; }
    bool IsBusy() const { return reservedUser != nullptr || reservedRider != nullptr; }
    // The first target direction of a turn into a parking place of direction `parking`: one
    // step past it on the side the horse comes from.
    static uint16_t ParkingApproachDirection(uint16_t current, uint16_t parking);
    // The tick of the horse's second behaviour pass in the 16-tick cycle.
    static bool IsSecondPassTick(uint32_t tick, uint16_t animalNumber)
    {
        return (static_cast<uint8_t>(static_cast<uint8_t>(tick) -
                                     static_cast<uint8_t>(animalNumber)) & 15) == 7;
    }

    // ---------------------------------------------------------------------------------------
    // Fields, in the order of the design.
public:
    // At a parking place or held for a user; a parked horse does not wander.
    uint8_t parked = 0;
    MWElementActorHuman* rider = nullptr;
    // The object worn by the horse.
    MWElement* saddleElement = nullptr;
    // The NPC whose behaviour is on its way to take the horse.
    MWElementActorHuman* npcClaimant = nullptr;
    // The actor the horse waits for.
    MWElementActor* reservedUser = nullptr;
    // Where the horse stood at the mission start, when that was a parking place.
    MWLocation homeParkingPlace;
    uint8_t hasHome = 0;
    // Saddled, riderless, unclaimed, away from a home it has: NPCs that see it report it.
    uint8_t stray = 0;
    // Set by the script: no reservation, no leading.
    uint8_t ownWill = 0;
    // Set by the script: the posse may not use the horse.
    uint8_t forbidden = 0;
    // While 0 the player cannot act on the horse at all.
    uint8_t takesUserInput = 1;
    uint16_t shyCooldown = 0;
    // The player character ordered to mount, jump on, dismount or lead the horse.
    MWElementActorHuman* reservedRider = nullptr;

private:
    // The saddle element and a mounted rider follow the horse's place and frame.
    void FollowWithSaddle(uint32_t animation);
    // Places the rider at the horse just in front of the saddle element (or the horse).
    void PlaceRider();
    // The walk and gallop orders; the gait gives the rider's animation.
    int32_t ExecuteGaitOrder(MWOrder* order, bool gallop);
    int32_t ExecuteThrowOrder(MWOrder* order);
    int32_t ExecuteParkOrder(MWOrder* order);
    int32_t ExecuteParkTurnOrder(MWOrder* order);
    int32_t ExecuteBondMoveOrder(MWOrder* order);
    // The rider's frame check: reports a mismatch of the two animations' frame counts.
    void CheckRiderFrames(uint32_t horseAnimation, uint32_t riderAnimation, bool gallop);
    // The track of a gallop on bare ground.
    void AddGallopMark();
    // The shying test against Hollis's snake.
    void CheckShying();
    // Whether the rider is an NPC; whether a rider sits on the horse (posture 1).
    bool HasNPCRider() const;
    bool HasMountedRider() const;
    // The home place's area through the level's grid; without a level only none.
    bool SerializeAreaRef(VCFile& file, MWSector*& area);

    // The drift of a thrown rider, per frame of the throw, and how far it has drifted.
    VCGeoVector2D m_throwDrift;
    VCGeoVector2D m_throwOffset;
    // The target direction a parking turn restores after each step.
    uint16_t m_parkDirection = 0;
};
