// The actor every person of a level is built on, player characters and NPCs alike: health, a stun
// level that knocks the person out and wears off, a weapon with loaded rounds, riding, being held,
// operating a machine gun, fading as a silhouette, the building the person stands in, and the
// body points and sight tests that perception and shooting use.
#pragma once

#include "Elements/MWElementActor.h"
#include "Elements/MWElementKind.h"

#include <cstdint>
#include <functional>
#include <memory>

class MWElementActorHorse;
class MWElementActorNPCVillain;
class MWFirearm;
class MWOrder;
class MWRepulsivePoint;
class MWSequence;
class MWSightObstacle;

class MWElementActorHuman : public MWElementActor {
public:
    static constexpr int16_t kStartHealth = 666;
    static constexpr uint16_t kMaxStun = 300;
    // Knocked out at this level or above; recovered below kStunAwake.
    static constexpr uint16_t kStunKnockOut = 70;
    static constexpr uint16_t kStunAwake = 30;
    // SayVoiceLine's variant meaning none.
    static constexpr uint8_t kNoVariant = 255;

    MWElementActorHuman();
    ~MWElementActorHuman() override;

    // What every element family answers; a human's drawing, actions and level record come with
    // the player characters and NPCs.
    bool CanPerformAction(const VCGeoPoint2D&, MWElementActor*, int) override { return false; }
    MWElementEvent* Draw(int32_t, float, const VCGeoBoundingBox2D&, int32_t, uint32_t) override
    {
        return nullptr;
    }
    uint32_t LoadFromLevel(VCFile&) override { return 0; }

    // Overrides of the element's and the actor's slots.
    bool Update() override;
    float GetFrameStep() override;
    void GetSightPoints(MWVector3D& first, MWVector3D& second, MWVector3D& third) override;
    bool Serialize(VCFile& file) override;
    void OnSequenceEnded(MWSequenceElement* step) override;
    void HandleSequenceCommand(MWSequenceElement* step) override;
    bool IsElementInFront(MWElement* other) override;
    void AddRepulsivePoints(CursorList<MWRepulsivePoint*>& points,
                            CursorList<MWRepulsiveLine*>& lines,
                            const MWPositionInterface* asker) override;
    int32_t GetMaskSector() override;
    int32_t RefreshMaskSector() override;
    int32_t OrderPriority(const MWSequenceElement* step) override;
    bool HasDestination() override;
    void StartAction(MWSequenceElement* step, int32_t code) override;
    void GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode, uint32_t& postureCode,
                              uint32_t& stanceCode) override;
    bool CheckStateRequirement(uint32_t code, MWSequenceElement* step) override;
    bool CheckPostureRequirement(uint32_t code, MWSequenceElement* step) override;
    int32_t ExecuteOrder(MWOrder* order) override;
    // True while being thrown off a horse.
    bool RefusesSequences() override { return actionCode == 21; }
    int32_t AnimateMove(MWOrder* order, MWOrder* nextOrder, int32_t moveCode) override;
    int32_t AnimateStand(MWOrder* order, MWOrder* nextOrder, int32_t moveCode) override;

    // Slots 44 to 53.
    virtual void GetSightPointsLarge(MWVector3D& first, MWVector3D& second, MWVector3D& third);
    // A shot at an element; whether the target could be seen for shooting.
    virtual bool ShootAt(MWElement* target, MWFirearm* firearm, bool secondary);
    virtual int32_t GetAccuracy() { return 100; }
    virtual int32_t GetSecondaryAccuracy() { return 100; }
    virtual void LeaveGun();
    virtual void SetStunLevel(uint16_t value, bool keep);
    virtual void SayPhrase(uint16_t code, uint32_t flags)
    {
        (void)code;
        (void)flags;
    }
    // Player characters play their own lines; the variant kNoVariant asks for none.
    virtual void SayVoiceLine(uint16_t type, uint32_t flags, uint8_t variant)
    {
        (void)type;
        (void)flags;
        (void)variant;
    }
    // Whether the actor's shots deal the lethal value; secondary: asked for the shot of a
    // second firearm.
    virtual bool HasLethalShots(bool secondary)
    {
        (void)secondary;
        return false;
    }
    virtual bool CanActOnTarget(MWSequenceElement* step, bool checkDistance);
    // A clicked approach: a go-to to within distance of the target's ground point in that
    // style, then the steps appendSteps adds (numbered from the index it is given), handed to
    // the sequence manager; the human says that it is on its way, or that there is no way.
    void WalkUpTo(MWElement& target, int32_t style, float distance,
                  const std::function<void(MWSequence&, uint16_t)>& appendSteps);

    // Stun.
    bool WouldBeStunned(int32_t amount) const;
    void AddStun(int32_t amount);
    // Adds to the 16-bit health; it stays within the 16-bit limits.
    void ChangeHealth(int32_t amount);

    // Weapon and voice.
    uint16_t GetWeaponRange() const;
    // A player character's empty-weapon line.
    void SayCharacterLine();

    // Combat: one pellet meant to miss (whether it hit a human on its way), the chance to hit
    // at a fraction of the range (written to hitChance too), the damage of a hit on an element,
    // and the human nearest to `from` on the line between two points.
    bool FireMissedShot(const MWVector3D& point, MWFirearm* firearm, bool secondary, bool exact);
    uint8_t GetHitChance(float fraction, bool lowTarget, bool secondary);
    uint16_t RollHitDamage(MWElement* target, MWFirearm* firearm);
    MWElementActorHuman* FindHumanOnLine(const MWVector3D& from, const MWVector3D& to);
    // What every shot does first: the sight obstacle that masks the shooter is lifted for a
    // while and the cache forgotten.
    void DisableMaskSector();
    // One pellet from the muzzle along v (before its spread): whether it hit a human. Not exact:
    // a pellet that reaches its point still falls to the floor (a miss).
    bool FirePellet(const MWVector3D& muzzle, MWVector3D v, MWFirearm& firearm, bool secondary,
                    bool exact);
    // The one-step hit sequence that carries the damage to the victim.
    void SendHitStep(MWElement* victim, uint16_t damage);
    // The updates a lifted mask obstacle stays lifted.
    static constexpr uint32_t kMaskSectorUpdates = 5;
    // The spread of a scattering weapon's pellet over a distance, in each axis; saturating.
    static uint16_t GetWeaponSpread(int16_t spreadFactor, float distance);
    // The largest damage a shot's pellets add up to.
    static constexpr int32_t kMaxHitDamage = 32767;

    // Holding, riding, the machine gun.
    void SetHeldBy(MWElementActor* pc);
    void MountHorse(MWElementActorHorse* mount);
    // The rider shows the animation at the horse's frame, held on its own last frame; true when
    // the horse's frame has just begun and lies past the first two.
    bool SyncRiderFrame(uint32_t animation, const MWSprite& horseSprite);
    bool IsInVisibleAction() const;

    // The building the person stands in.
    void SetEnteredSector(MWSector* sector);
    void OnSectorLeft();
    void UpdateSectorEntry();
    // The entry handling: true when posse members met NPCs inside.
    bool HandleSectorEntry();

    // Fading as a silhouette.
    void StartFade(float seconds, bool falling);
    void UpdateFade();
    bool DrawSilhouette(const VCGeoBoundingBox2D& viewBox, float zoom, uint16_t outlineColour,
                        uint16_t paintColour, bool force);

    // Body points and sight, in the form the grid's 3-D tests read: y holds the height as the
    // world point does, z is the height itself.
    void GetEyePoint(MWVector3D& out) const;
    void GetEyePointFor(MWVector3D& out, uint16_t direction, uint32_t animation,
                        int32_t posture) const;
    bool HasLineOfSightToPoint(const MWVector3D& point, float distance);
    bool HasLineOfSightToElement(MWElement* element, float distance);
    void UpdateNearPointFlag();

    // Steps the human starts itself: hits, shots, horses, the machine gun. An attack seen by
    // civilians turns those who see a player-character attacker, and an NPC victim, hostile.
    static void AlertWitnessesOfAttack(MWElement* attacker, MWElement* victim);
    // Lowers the health by the damage unless the setting flag holds: to 0 at the health or
    // more. Answers the loss, the whole damage when the health was not touched.
    int32_t ReduceHealth(uint32_t damage);
    // Raises the health by the amount, never above 100; always true.
    bool AddHealth(int32_t amount);
    // The damage number over the person.
    void ShowDamage(int32_t value);
    // A sector of a save record through the level's grid; without a level only none.
    bool SerializeAreaRef(VCFile& file, MWSector*& sector);

    // Fields, in the order the design gives them.
    uint16_t stunLevel = 0;
    uint8_t stunned = 0;
    uint8_t mayUseHorses = 1;
    int16_t health = kStartHealth;
    MWElement* horse = nullptr;
    MWElement* holder = nullptr;
    MWElement* gun = nullptr;
    uint8_t burstCount = 0;
    MWSector* enteredSector = nullptr;
    uint8_t sectorHandled = 0;
    int16_t roundsLoaded = 0;
    MWFirearm* weapon = nullptr;
    std::unique_ptr<MWRepulsivePoint> repulsivePoint;
    int32_t fadeTicksLeft = 0;
    int32_t fadeTicks = 0;
    uint16_t fadePercent = 0;
    uint8_t fadeFalling = 1;
    float fadeSeconds = 1.0f;
    uint8_t killedByMarkedHit = 0;
    uint16_t stunRecovery = 4;

private:
    // The viewer's eye of both sight tests.
    void GetViewerEye(MWVector3D& out) const;
    bool IsClearTo(const MWVector3D& eye, const MWVector3D& target) const;
    // The mask sector's steps after the cache test.
    int32_t ComputeMaskSector();
    // The sight points at a scale (1 or 2); lying steps halved when upright only at scale 1.
    void MakeSightPoints(MWVector3D& first, MWVector3D& second, MWVector3D& third,
                         float scale) const;
    // Shots: whether nothing that stops shots lies between two points, whether a target at a
    // distance can be made out at night, and a shot at an element other than a human.
    bool IsShotClear(const MWVector3D& from, const MWVector3D& to) const;
    bool IsSeenAtNight(float distance, bool secondary) const;
    bool ShootAtThing(MWElement& target, MWFirearm& firearm, bool secondary);
    // A shot at a human: the line from the muzzle to the target's three sight points, its
    // length and the weapon's reach, and whether the shot counts as low.
    struct ShotLine {
        MWVector3D muzzle;
        MWVector3D first;
        MWVector3D second;
        MWVector3D third;
        float distance = 0.0f;
        float range = 0.0f;
        bool low = false;
    };
    bool ShootSpread(const ShotLine& line, MWFirearm* firearm, uint32_t pellets, bool secondary,
                     MWElementActorNPCVillain* villain);
    bool IsShotTargetVisible(ShotLine& line, bool secondary, MWElementActorNPCVillain* villain);
    uint16_t RollShotDamage(MWElement& target, MWFirearm& firearm, const ShotLine& line,
                            uint32_t pellets, bool visible, bool secondary, bool speaks);
    // The eye at a screen hot point for a posture.
    void EyeAt(MWVector3D& out, const VCGeoPoint2D& hot, int32_t posture) const;
    // The position and posture the cached mask sector was computed for.
    VCGeoPoint2D m_maskPoint{kNoZonePoint, kNoZonePoint};
    int32_t m_maskPosture = -1;

    // ---------------------------------------------------------------------------------------
    // Carrying out the orders of people.
public:
    // The level's big gun is taken over again when an order that throws its gunner off starts.
    void ReleaseBigGun(const MWOrder* order);
    // The NPCs hear a shot of this weapon at the shooter's place.
    void BroadcastShot(const MWFirearm* firearm);
    // Two marks along a trail weapon's shot, at 30 % this frame and at 70 % the next.
    void AddTrailMarks(const MWOrder& order);

protected:
    // An order kind's handler gets the order (none for an idle action), the next order of the
    // running step and the kind; the dispatcher finds it in a table of kinds.
    struct OrderCall {
        MWOrder* order;
        MWOrder* next;
        int32_t kind;
    };
    int32_t PlayOrderAnimation(const OrderCall& call, uint32_t animation, int32_t mode);

private:
    using OrderHandler = int32_t (*)(MWElementActorHuman& self, const OrderCall& call);
    static OrderHandler FindOrderHandler(int32_t kind);
    int32_t OrderPose(const OrderCall& call);
    int32_t OrderVoicedPose(const OrderCall& call);
    int32_t OrderRestInPosture(const OrderCall& call);
    int32_t OrderGetUp(const OrderCall& call);
    int32_t OrderGoLow(const OrderCall& call);
    int32_t OrderStayLow(const OrderCall& call);
    int32_t OrderLeaveLow(const OrderCall& call);
    int32_t OrderHeld(const OrderCall& call);
    int32_t OrderFade(const OrderCall& call);
    int32_t OrderClimbStep(const OrderCall& call);
    int32_t OrderClimb(const OrderCall& call);
    int32_t OrderFire(const OrderCall& call);
    int32_t OrderGunHit(const OrderCall& call);
    int32_t OrderStayAtGun(const OrderCall& call);
    int32_t OrderWaitAtBigGun(const OrderCall& call);
    int32_t OrderHitStanding(const OrderCall& call);
    int32_t OrderHitLow(const OrderCall& call);
    int32_t OrderKnockOut(const OrderCall& call);
    int32_t OrderDie(const OrderCall& call);
    int32_t OrderStrikeAround(const OrderCall& call);
    int32_t OrderLieStunned(const OrderCall& call);
    int32_t OrderKnockDownStunned(const OrderCall& call);
    int32_t OrderKillLying(const OrderCall& call);
    int32_t OrderLowerHands(const OrderCall& call);
    int32_t ExecuteFireOrder(MWOrder* order, int32_t orderKind);
    int32_t ExecuteGunOrder(MWOrder* order, int32_t orderKind);
    int32_t ExecuteBigGunOrder(MWOrder* order);
    int32_t ExecuteClimbOrder(MWOrder* order, MWOrder* nextOrder, int32_t orderKind);
    int32_t ExecuteMountOrder(MWOrder* order);
    int32_t OrderRide(const OrderCall& call);
    int32_t OrderDismount(const OrderCall& call);
    int32_t OrderThrownOffHorse(const OrderCall& call);
    int32_t OrderStepOffHorse(const OrderCall& call);
    int32_t ExecuteKnockBackOrder(MWOrder* order);
    int32_t ExecuteGunHitOrder(MWOrder* order);
    int32_t ExecuteThrownBackOrder(MWOrder* order, int32_t orderKind);
    int32_t ExecuteFallOrder(MWOrder* order, int32_t orderKind);
    int32_t ExecuteTurnInPlace(MWOrder* order);
    int32_t ExecuteStrikeOrder(MWOrder* order);
    int32_t ExecuteHandsUpOrder(MWOrder* order);
    // The shot of a firing kind at the order's target, else at its point.
    void FireAt(MWOrder& order, MWFirearm* firearm);
    // The NPCs hear a shot of the guns: type 0 for a player character; for an NPC 3 in a
    // fight, else 2.
    void BroadcastGunShot();
    // A villain's look wanders anew after a burst.
    void DrawLookJitter();
    // The passage handling at the end of a climbing step.
    void FinishClimbStep(MWOrder* nextOrder);
    // The fall of kinds 226 and 227 starts at the area's first connection; false when the area
    // is no climbing area or has none, and the person falls in place.
    bool StartFallPath(MWOrder& order);
    // A lying NPC registers again and gives back a projectile stuck in it.
    void SettleFallenNPC();
    // The horse the person leaves: links cleared.
    void LeaveHorse();
    // The horse a dismount started from; it checks its parking when the dismount ends.
    MWElementActorHorse* m_leftHorse = nullptr;
};
