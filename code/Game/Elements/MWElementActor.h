// The base of every element that acts on its own: animals, horses and humans. Everything an
// actor does comes to it as a step of a sequence; it accepts, queues, lets a step replace what
// it does or refuses it, turns the step into orders and carries the first order out each tick.
// Constructing one lists it in the world's actor list.
#pragma once

#include "AI/MWSequence.h"
#include "Elements/MWElement.h"
#include "VCLIBNG/Geometry/MWVector3D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "VCLIBNG/Geometry/VCGeoPolyLine2DList.h"

#include <cstdint>
#include <memory>

class MWElementProjectile;
class MWFirearm;
class MWConnection;
class MWElevationLine;
class MWLine;
class MWSectorRailroad;
class MWSeekPoint;
class MWOrder;
class MWSector;
class MWSequenceElement;

class MWElementActor : public MWElement {
public:
    // Results of ExecuteOrder.
    static constexpr int32_t kStatusAtLoop = 0;
    static constexpr int32_t kStatusStarted = 1;
    static constexpr int32_t kStatusRunning = 2;
    static constexpr int32_t kStatusDone = 3;
    static constexpr int32_t kStatusFailed = 4;
    static constexpr int32_t kStatusWaiting = 5;
    // The action code that asks for the idle action to be chosen from the posture.
    static constexpr int32_t kChooseIdle = 187;
    // StartAction's code standing for the step's own command.
    static constexpr int32_t kStepCommand = 175;
    // The class of a step to be computed, and of an actor without a step.
    static constexpr int32_t kComputedPriority = 10;
    static constexpr int32_t kIdlePriority = 9;
    // The zone distance point before the first computation.
    static constexpr float kNoZonePoint = 19841984.0f;
    // Which point of the body a point operation gives.
    enum class BodyPoint {
        Chest,
        Body,
        Foot,
        Aim
    };
    // GetBodyPoint's posture meaning the current one.
    static constexpr int32_t kCurrentPosture = 15;

    MWElementActor();
    ~MWElementActor() override;

    VCGeoVector2D GetReferencePoint() override;
    MWElementEvent* GetCursorEvent(MWElementActor*) override { return nullptr; }
    void PerformAction(uint16_t, const VCGeoPoint2D&, uint32_t, MWElementActor*) override {}
    bool Update() override;
    // The actor's record, then the element's.
    bool Serialize(VCFile& file) override;
    void OnSequenceEnded(MWSequenceElement* step) override;
    bool AcceptSequence(MWSequenceElement* step) override;
    void HandleSequenceCommand(MWSequenceElement* step) override;

    // Slots 28 to 43.
    virtual int32_t OrderPriority(const MWSequenceElement* step);
    virtual bool IsIgnoredByPerception() { return false; }
    virtual void AttachProjectile(MWElement* projectile) { (void)projectile; }
    virtual bool HasDestination();
    virtual void StartAction(MWSequenceElement* step, int32_t code);
    virtual void GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode,
                                      uint32_t& postureCode, uint32_t& stanceCode);
    virtual bool CheckStateRequirement(uint32_t code, MWSequenceElement* step);
    virtual bool CheckPostureRequirement(uint32_t code, MWSequenceElement* step);
    virtual bool CheckStanceRequirement(uint32_t code, MWSequenceElement* step);
    virtual int32_t ExecuteOrder(MWOrder* order);
    // A non-lethal blow; the base takes none.
    virtual void ReceiveBlow(int32_t strength, MWElement* source, int32_t flag)
    {
        (void)strength;
        (void)source;
        (void)flag;
    }
    // Called with a step once the orders of a straight move are attached.
    virtual void AdjustMoveSequence(MWSequenceElement* step) { (void)step; }
    virtual bool RefusesSequences() { return false; }
    // The phrase the actor spoke has ended (or could not be played).
    virtual void OnSpeechEnded(int32_t phrase) { (void)phrase; }
    virtual int32_t AnimateMove(MWOrder* order, MWOrder* nextOrder, int32_t moveCode);
    virtual int32_t AnimateStand(MWOrder* order, MWOrder* nextOrder, int32_t moveCode);

    // Acceptance.
    bool CheckOrderRequirements(MWSequenceElement* step);
    void CancelSequence(int32_t priority, bool keepHorse = false);
    int32_t GetCurrentCommand() const;
    // The class of the current step; kIdlePriority without one.
    int32_t GetCurrentPriority() const;
    void SetPostureAndState(int32_t posture, int32_t state);
    void SetBasicActionCode(int32_t code);
    // Keeps a sequence of the actor's own, deleting the one kept before.
    void SetRecordedSequence(MWSequence* sequence) { recordedSequence.reset(sequence); }
    void ChooseIdleAction(bool force);
    float GetDistanceToZone();
    bool HasSecondCarried() const;
    bool IsInPassage() const;
    bool IsUpright() const;

    // Orders.
    void AdvanceOrder();
    void SwitchToWalking(bool flag);
    void SwitchToRunning();
    void SwitchToSneaking(bool flag);
    void TurnTowards(const MWElementActor* other, const VCGeoPoint2D& point);
    // Leaves a fading image of a player character at a point; whether a fade was running.
    bool StoreLastPlacement(const VCGeoPoint2D& point, uint16_t countdown);

    // Following a point or an element: each replaces the current step by a route.
    void FollowPoint(const VCGeoPoint2D& point, int32_t code);
    void FollowElement(MWElement* element, int32_t code);
    // Walk, run and sneak as the follow codes 195 to 197; any other code becomes the current move.
    int32_t NormaliseFollowCode(int32_t code) const;
    // Whether a jump line of a jump sector under this actor leads to the target's area: the
    // target lands on it (landing) over the apex. A line crossing the way to the target within
    // 100 wins at once; else the landing nearest the target where a line meets the circle of 100.
    bool FindJumpTo(MWElement* target, VCGeoPoint2D& landing, MWVector3D& apex);

    // Passages: the move into the area beyond a connection, the transit the position keeps
    // meanwhile, and the orders a carrying actor walks instead.
    void PassThroughConnection(MWConnection* connection, uint8_t side);
    void SetSpritePassage(MWConnection* connection, uint8_t side);
    void AdaptPassageOrder(MWOrder* order, const MWSequenceElement* step) const;

    // Bonds: after every move, what the lines the move crossed ask of the actor.
    void RelinkBonds();
    // Into the view area on the other side of an elevation bond.
    void CheckBondCrossing(MWElevationLine& line);
    // A straight move across a track takes the actor round the back of the train.
    void BoardMovingElement(MWSectorRailroad* railroad);

    // Around the actor: a loud noise the humans near its source react to, bumps into the
    // humans just ahead, blows to everyone within range, and the farthest seek point in range
    // that the actor can reach (null when none is, even within 10000).
    static void AnnounceLoudNoise(MWElement* source, uint16_t a, uint16_t b, uint16_t range);
    void BumpActorsAhead(const MWElement* excluded);
    void StrikeAround(uint16_t range, uint16_t strength, uint16_t duration);
    // A thrown stone's pass: blows to the NPCs beside it (Olmedo's stone only).
    static void HitNPCsAround(const MWElementProjectile& projectile);
    MWSeekPoint* FindFarthestSeekPoint(const VCGeoPoint2D& point, uint16_t range);
    // Whether the seek point stands in the actor's area or a door route leads there from it.
    bool CanReachSeekPoint(const MWSeekPoint& point);

    // Fires every pellet of a weapon at a point; whether any pellet hit a human on its way (a
    // trail weapon's always do).
    bool FireWeapon(const MWVector3D& point, MWFirearm* firearm, bool secondary);

    // Small accessors.
    // The kind of the current order when there is one, else the actor's own action code.
    int32_t GetActionCode() const;
    // True while the action code is a dying one (210 or 239).
    bool IsDying() const;
    // Standing still (sprite states 4 and 8) or in a passage, mount or wait step.
    bool IsInPauseState() const;
    // True while either captive byte is set.
    bool IsHeld() const { return captiveTaken != 0 || captivePaired != 0; }
    VCGeoPoint2D GetPosition2D() const;
    VCGeoVector2D GetLastStep() const;
    VCGeoPoint2D GetPostureExtent(int32_t posture) const;
    VCGeoPoint2D GetPostureBoxCorner() const;
    VCGeoBoundingBox2D GetPosturePosition() const;
    VCGeoVector2D GetFacingVector() const;
    void SavePreviousPosition();
    bool IsActiveOutsideBuilding() const;
    // Within the distance of the other actor (by the larger coordinate difference and by the
    // straight line); never while this actor is dead, stunned or inside a building.
    bool IsWithinDistanceOf(MWElementActor* actor, float distance);
    // The top-left of the sprite's picture.
    virtual VCGeoPoint2D GetDrawOrigin() const;
    // Where a carried element is held: top-left plus the current row's hot point.
    VCGeoPoint2D GetAttachPoint() const;

    // Points of the body.
    void GetChestPoint(MWVector3D& out) const;
    void GetBodyPoint(MWVector3D& out, int32_t posture = kCurrentPosture) const;
    void GetFootPoint(MWVector3D& out) const;
    void GetAimPoint(MWVector3D& out) const;
    void GetAimPointFor(MWVector3D& out, int32_t posture) const;
    void GetHeadPoint(MWVector3D& out) const;

    // Fields, in the order the design gives them.
    // Other movers do not avoid an actor with this set.
    uint8_t nearMarker = 0;
    int32_t lastOrderSerial = -1;
    uint16_t noiseCountdown = 0;
    int16_t noiseStrength = 0;
    // Non-zero while held prisoner: taken by a hostile, or paired with a guard at the start.
    uint8_t captiveTaken = 0;
    uint8_t captivePaired = 0;
    // How often hostile NPCs went to check on this actor; nothing reads it yet.
    uint16_t checkedCount = 0;
    MWElement* linkedActor = nullptr;
    MWSector* zone = nullptr;
    float zoneDistance = 0.0f;
    VCGeoPoint2D zoneDistancePoint{kNoZonePoint, kNoZonePoint};
    uint8_t hitChance = 255;
    // The ready byte of a posse member (1 ready).
    uint8_t actorActive = 1;
    MWSequenceElement* currentStep = nullptr;
    MWOrder* currentOrder = nullptr;
    int32_t orderStatus = 0;
    int32_t actorState = 0;
    uint8_t newOrder = 1;
    int32_t actionCode = 0;
    int32_t rememberedAnimation = 0;
    // The tick countdown of wait orders and following.
    int32_t moveState = 0;
    // The element being followed.
    MWElement* moveTarget = nullptr;
    VCGeoPoint2D followedPosition;
    std::unique_ptr<MWSequence> recordedSequence;
    float followDistance = 0.0f;
    uint8_t followAttachPoint = 0;
    uint8_t followReplan = 0;
    uint8_t pointFollow = 0;
    MWSector* followGoalArea = nullptr;
    uint16_t followGoalLayer = 0;
    uint8_t bondReplan = 0;
    uint8_t onBoard = 0;
    MWElement* bondedElement = nullptr;
    VCGeoPoint2D bondEntryPoint;
    VCGeoPolyLine2DList bondPath;
    VCGeoPoint2D sparePoint;

    // What the level's holders keep on an actor until their own classes carry it: a held object.
    MWElement* heldObject = nullptr;
    uint8_t holdsObject = 0;

private:
    int32_t ExecuteMoveOrder(MWOrder* order, MWOrder* nextOrder, int32_t kind);
    int32_t ExecuteLeaveLevelOrder(MWOrder* order, MWOrder* nextOrder, int32_t kind);
    int32_t ExecuteWaitOrder(MWOrder* order, uint32_t animation, int32_t mode, int32_t posture);
    int32_t ExecuteTurnOrder(MWOrder* order);
    int32_t ExecuteLiftOrder(MWOrder* order);
    int32_t ExecuteBondOrder(MWOrder* order, MWOrder* nextOrder);
    // What a crossed line other than a bond asks of the actor.
    void HandleCrossedLine(MWLine& line);
    int32_t ExecuteFollowOrder(MWOrder* order, MWOrder* nextOrder, int32_t kind);
    void StartFollow(MWSequenceElement* step);
    void StartPassage(MWSequenceElement* step);
    // Links the current step to the route's first step, releases it and hands the route on.
    void TakeOverWithRoute(MWSequence* route);
    // The recorded sequence goes to the sequence manager.
    void HandOnRecordedSequence();
    bool IsFollowedNear(bool unmovedCountsAsNear) const;
    void StartGoTo(MWSequenceElement* step);
    void StartWait(MWSequenceElement* step, int32_t command);
    void StartTurn(MWSequenceElement* step);
    void StartStepAside(MWSequenceElement* step);
    void StartPlace(MWSequenceElement* step);
    int32_t AdaptMoveCode(const MWSequenceElement* step, int32_t code) const;
    int32_t ClimbMoveCode(int32_t code, bool ruleB) const;
    // The same for the climb kind of a given lift.
    static int32_t ClimbMoveCodeFor(uint32_t climb, int32_t code, bool ruleB);
    // The climb kind of the area the actor stands in: its lift type, 0 off a lift.
    uint32_t ClimbKind() const;
    MWOrder* NewMoveOrder(const MWSequenceElement* step, int32_t kind) const;
    void HandleProximityCheck(MWSequenceElement* step);
    void HandlePlaceAtPoint(MWSequenceElement* step);
    void PlaceMarkers() const;
    // The step's new sequence of the style switches, added to the manager.
    void AddStyleSequence(int32_t first, int32_t second);
    // The horse a human rides; null for everyone else.
    MWElementActor* RiddenHorse() const;
    float PointHeight(BodyPoint which, int32_t posture) const;
    void MakePoint(MWVector3D& out, BodyPoint which, int32_t posture) const;
};

// A noise at a point: every human outside buildings within range gets a countdown (the earliest
// noise wins) and a strength (the last noise wins); the animals are alerted too.
void MakeNoise(const MWVector3D& point, uint16_t range, uint16_t base, float factor);

// The class of a step as every rule reads it: below 0 counts as 0, above 9 as 10.
inline int32_t ClampPriority(int32_t priority)
{
    return priority < 0 ? 0 : (priority > 9 ? 10 : priority);
}
