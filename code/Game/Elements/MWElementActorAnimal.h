// An animal of the level. It lives on its own: every 16 ticks it looks around, steps aside
// from actors that come close, raises the alarm among the NPCs when a posse member approaches,
// wanders inside its roam box and flees when alarmed. Objects, projectiles and scripts alarm
// and calm it through React. Subtype 7 belongs to Fenwu and carries out her orders instead of
// roaming; subtype 0 is the horse, a class of its own on this one.
// Every behaviour ends in steps queued to the sequence manager: the animal never moves its
// sprite itself outside the order execution.
#pragma once

#include <cstdint>
#include <memory>

#include "Elements/MWElementActor.h"
#include "Elements/MWMaskSectorCache.h"
#include "VCLIBNG/Containers/CursorList.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

class MWRepulsivePoint;
class MWSeekPoint;

// What the animal is doing.
enum MWAnimalState : uint32_t {
    AnimalCalm = 0,
    // It has called the alarm.
    AnimalWatching = 1,
    // Wandering, or going back into its roam box.
    AnimalWalking = 2,
    AnimalSteppingAside = 3,
    // Waiting for the countdown.
    AnimalAlarmed = 4,
    AnimalFleeing = 5,
};

// The argument of React.
enum MWAnimalStimulus : uint32_t {
    StimulusAllClear = 0,
    StimulusSettleHere = 1,
    StimulusAlarm = 2,
    StimulusStrongAlarm = 3,
    StimulusAlarmGone = 4,
    StimulusNone = 5,
    StimulusWanderNow = 6,
    StimulusStepAside = 7,
    StimulusCallAlarm = 8,
    StimulusFleeNow = 9,
};

// One row per subtype (the horse: row 0 with a saddle, row 8 without); row 9 is unused.
struct MWAnimalBehaviourTable {
    uint16_t stepLength;
    // Modulus of the random wait after a walk, in behaviour passes.
    uint16_t wanderDelay;
    // Largest direction change of a walk, in sixteenths of a turn (low byte used).
    uint16_t turnSpread;
    uint16_t runPercentage;
    // Side of the square roam box; 65432 covers any level.
    uint16_t roamSize;
    // Widths of the two detection boxes; 0 or 1 means none.
    uint16_t nearBoxSize;
    uint16_t wideBoxSize;

    static const MWAnimalBehaviourTable kRows[10];
};

class MWElementActorAnimal : public MWElementActor {
public:
    // The horse's construction: subtype 0.
    MWElementActorAnimal();
    explicit MWElementActorAnimal(uint32_t subtype);
    // Resets the animal-number counter.
    ~MWElementActorAnimal() override;

    // ---------------------------------------------------------------------------------------
    // Element and actor operations.
public:
    bool IsSpecialVillain() override { return false; }
    bool GetSettingFlag() override { return false; }
    bool ReservedQuery3() override { return false; }
    bool IsCarrying() override { return false; }
    bool ReservedQuery5() override { return false; }
    // 0 small, 1 medium, 2 large, 3 none (a subtype above 7).
    int GetSizeClass() override;
    MWElementEvent* GetCursorEvent(MWElementActor*) override { return nullptr; }
    bool CanPerformAction(const VCGeoPoint2D&, MWElementActor*, int) override { return false; }
    MWElementEvent* Draw(int32_t surface, float zoom, const VCGeoBoundingBox2D& visibleBox,
                         int32_t pass, uint32_t drawFlags) override;
    bool Update() override;
    uint32_t LoadFromLevel(VCFile& file) override;
    bool Serialize(VCFile& file) override;
    void OnSequenceEnded(MWSequenceElement* step) override;
    void HandleSequenceCommand(MWSequenceElement* step) override;
    void OnDeath() override {}
    bool IsInAlertingAction() override { return false; }
    void AddRepulsivePoints(CursorList<MWRepulsivePoint*>& points,
                            CursorList<MWRepulsiveLine*>& lines,
                            const MWPositionInterface* asker) override;
    int32_t GetMaskSector() override;
    int32_t RefreshMaskSector() override;
    int32_t OrderPriority(const MWSequenceElement* step) override;
    bool IsIgnoredByPerception() override { return false; }
    void AttachProjectile(MWElement*) override {}
    void StartAction(MWSequenceElement* step, int32_t code) override;
    void GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode, uint32_t& postureCode,
                              uint32_t& stanceCode) override;
    int32_t ExecuteOrder(MWOrder* order) override;
    void ReceiveBlow(int32_t, MWElement*, int32_t) override {}
    void AdjustMoveSequence(MWSequenceElement*) override {}
    bool RefusesSequences() override { return false; }
    void OnSpeechEnded(int32_t) override {}
    int32_t AnimateMove(MWOrder* order, MWOrder* nextOrder, int32_t moveCode) override;
    int32_t AnimateStand(MWOrder* order, MWOrder* nextOrder, int32_t moveCode) override;
    virtual bool HasSubtype(uint32_t value) { return subtype == value; }
    // A parked horse does not wander; other animals are never parked.
    virtual bool IsParked() { return false; }

    // ---------------------------------------------------------------------------------------
    // Behaviour.
public:
    // Once for every animal when the mission starts.
    void InitBehaviour();
    // One behaviour pass, every 16 ticks at the animal's phase.
    void PeriodicBehaviour();
    void React(uint32_t stimulus);
    // The roam box: a square of the row's roam size around the ground point.
    void SetRoamBox();
    // near: to a seek point close by; otherwise away from the threat point.
    void Flee(bool near);
    void Wander();
    // flags: 1 run, 8 style 133, 0x10 test that the point is reachable.
    bool WalkTo(const VCGeoPoint2D& point, uint16_t flags);
    void StepAside();
    void CallAlarm();
    void RaiseAlarm();
    void RaiseStrongAlarm();
    void EndAlarm();
    MWSeekPoint* FindSeekPointNear(int32_t range);
    // Fenwu's animal: a walk to the nearest bait to eat it; false without baits.
    bool GoToNearestBait();
    // The behaviour table row: the subtype, the horse's by its saddle.
    virtual uint32_t BehaviourRow() const { return subtype; }
    // The horse's part of InitBehaviour (its home parking place and parked flag).
    virtual void InitHorseBehaviour() {}
    // A horse that an NPC has claimed does not wander; other animals are never claimed.
    virtual bool HasClaimant() const { return false; }
    // The row of the behaviour table this animal reads; row 9 (all zero) past the table.
    const MWAnimalBehaviourTable& Row() const;
    // The countdown belongs to the state it was armed for.
    void ClearCountdownIfStateChanged()
    {
        if (state != countdownState) behaviourCountdown = 0;
    }

    // ---------------------------------------------------------------------------------------
    // Fields, in the order of the design.
public:
    uint16_t behaviourCountdown = 0;
    uint32_t countdownState = 0;
    uint16_t fleeDistance = 0;
    uint16_t alarmCount = 0;
    // Set when a flight sequence was queued; Fenwu's animal flees only while it is clear.
    uint8_t fleeing = 0;
    // Set by sequence command 166, cleared by 167 or the script's unlock.
    uint8_t scriptLock = 0;
    // Fenwu's animal: the baits it may go and eat.
    CursorList<MWElement*> baitList;
    // Fenwu's animal: set while she calls it back, cleared when she sends it out.
    uint8_t recalled = 0;
    VCGeoPoint2D threatPoint;
    uint32_t subtype = 0;
    uint32_t state = AnimalCalm;
    // Its low byte sets the tick phase of the behaviour pass.
    uint16_t animalNumber = 0;
    uint16_t wanderDelay = 0;
    uint16_t extraSpread = 0;
    VCGeoBoundingBox2D roamBox;
    // Relative to the animal's position.
    VCGeoBoundingBox2D nearBox;
    VCGeoBoundingBox2D wideBox;
    uint8_t posseNear = 0;
    std::unique_ptr<MWRepulsivePoint> bodyRepulsion;
    // The horse's.
    std::unique_ptr<MWRepulsivePoint> secondRepulsion;

    // The number the next animal's InitBehaviour takes.
    static uint16_t gAnimalCounter;
    // The idle turn drawn last by any of Fenwu's animals.
    static int32_t gIdleTurn;

    // The subtype of an animal element; 0 for an element of any other class.
    static uint32_t SubtypeOf(const MWElement* element)
    {
        const auto* animal = dynamic_cast<const MWElementActorAnimal*>(element);
        return animal != nullptr ? animal->subtype : 0;
    }

private:
    // The horse's rider, null for every other animal and a horse without one.
    MWElement* Rider() const;
    // WalkTo's tests: inside the level and, with flag 0x10, reachable in a straight walk.
    bool CanWalkTo(const VCGeoPoint2D& point, uint16_t flags) const;
    // The flight's tries away from the threat point from start: the first point that passes
    // CanWalkTo (flags 0x15) and that accept takes.
    template <class Accept>
    void TryFleeDirections(const VCGeoPoint2D& start, Accept accept);
    // Go-to steps to Fenwu with that tolerance, then her command to receive the animal.
    void ReturnToFenwu(float tolerance);
    int32_t ExecuteMoveOrder(MWOrder* order, MWOrder* nextOrder);
    int32_t ExecuteIdleOrder(MWOrder* order);
    int32_t ExecuteEatOrder(MWOrder* order);
    int32_t ExecuteAttackOrder(MWOrder* order);
    // How far above the sprite the mask test looks.
    float MaskRaise();
    MWMaskSectorCache m_maskCache;
};
