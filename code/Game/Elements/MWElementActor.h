// Placeholder for an element that acts (humans, animals, horses): health and the bytes the
// world reads, its action code and the operations the world calls. Constructing one lists it
// in the world's actor list. The element subsystem replaces it.
#pragma once

#include "AI/MWSequence.h"
#include "Elements/MWElement.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

#include <cstdint>

class MWSequenceElement;

class MWElementActor : public MWElement {
public:
    MWElementActor();

    // The kind of the current order, or the actor's own action code when it has none.
    virtual uint16_t GetActionCode() const { return actionCode; }
    // True while the actor's action code is a dying one (210 or 239).
    bool IsDying() const;
    // The sprite position minus the current frame's hot point.
    virtual VCGeoPoint2D GetDrawOrigin() const { return position.screen; }
    // Called with a step once its movement orders are attached.
    virtual void AdjustMoveSequence(MWSequenceElement* step) { lastAdjustedStep = step; }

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
