// Placeholder for an element that acts (humans, animals, horses): the near-marker flag, attach
// point and current priority that positions read, the health and bytes the world reads, its
// action code and the operations the world calls. Constructing one lists it in the world's
// actor list. The actor base replaces it; until then an actor draws nothing and reads no record.
// Replaced by: the actor base that humans, animals and horses share: health, actions, drawing and
//   its level record.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include "AI/MWSequence.h"
#include "Elements/MWElement.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

#include <cstdint>

class MWSector;
class MWSequenceElement;

class MWElementActor : public MWElement {
public:
    // The priority of an actor without a current step.
    static constexpr uint16_t kIdlePriority = 9;

    MWElementActor();

    MWElementEvent* GetCursorEvent(MWElementActor*) override { return nullptr; }
    void PerformAction(uint16_t, const VCGeoPoint2D&, uint32_t, MWElementActor*) override {}
    bool CanPerformAction(const VCGeoPoint2D&, MWElementActor*, int) override { return false; }
    MWElementEvent* Draw(int32_t, float, const VCGeoBoundingBox2D&, int32_t, uint32_t) override
    {
        return nullptr;
    }
    bool Update() override { return true; }
    uint32_t LoadFromLevel(VCFile&) override { return 0; }

    // The kind of the current order, or the actor's own action code when it has none.
    virtual uint16_t GetActionCode() const { return actionCode; }
    // True while the actor's action code is a dying one (210 or 239).
    bool IsDying() const;
    // The top-left of the sprite's picture.
    virtual VCGeoPoint2D GetDrawOrigin() const;
    // Where a carried element is held: top-left plus the current row's hot point.
    VCGeoPoint2D GetAttachPoint() const;
    // The priority of the current step; actors have no steps yet.
    uint16_t GetCurrentPriority() const { return kIdlePriority; }
    // Called with a step once its movement orders are attached.
    virtual void AdjustMoveSequence(MWSequenceElement* step) { lastAdjustedStep = step; }

    // Set while other movers should not count the actor as near (the avoidance leaves it out).
    uint8_t nearMarker = 0;
    // The building or zone the actor stands in.
    MWSector* enteredSector = nullptr;
    int16_t health = 100;
    uint8_t stunned = 0;
    uint8_t actorActive = 1;
    uint8_t selected = 0;
    uint8_t markedHit = 0;
    uint16_t actionCode = 0;
    MWElement* heldObject = nullptr;
    uint8_t holdsObject = 0;
    MWElement* moveTarget = nullptr;
    uint16_t moveState = 0;
    MWSequenceElement* lastAdjustedStep = nullptr;

    // Sneaking and walking on or off, and dropping the current sequence.
    void SwitchToSneaking(bool on) { sneaking = on ? 1 : 0; }
    void SwitchToWalking(bool on) { walking = on ? 1 : 0; }
    void CancelSequence(uint32_t reason) { lastCancelReason = reason; }
    uint8_t sneaking = 0;
    uint8_t walking = 0;
    uint32_t lastCancelReason = 0;

    // ---------------------------------------------------------------------------------------
    // What the step delivery needs of an actor; smallest forms until the actor base exists.
public:
    // A non-lethal blow of that strength from the source.
    virtual void ReceiveBlow(int32_t strength, MWElement* source, int32_t flag)
    {
        (void)flag;
        lastBlow = strength;
        lastBlowSource = source;
        ++blowCount;
    }
    // Adds to the 16-bit health; it stays within the 16-bit limits.
    void ChangeHealth(int32_t amount);
    // Keeps a sequence of the actor's own, deleting the one kept before.
    void SetRecordedSequence(MWSequence* sequence) { recordedSequence.reset(sequence); }
    std::unique_ptr<MWSequence> recordedSequence;
    int32_t lastBlow = 0;
    MWElement* lastBlowSource = nullptr;
    uint32_t blowCount = 0;
};
