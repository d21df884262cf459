// One step of a sequence: what an actor (or the engine) is to do, its parameters, its state and
// its links to the other steps; while it runs, it owns the orders its actor turned it into.
// Owned by its sequence (MWSequence); every other link to a step is borrowed.
#pragma once

#include "AI/MWOrder.h"
#include "VCLIBNG/Geometry/MWVector3D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

#include <cstdint>
#include <memory>
#include <vector>

class MWConnection;
class MWElement;
class MWSector;
class MWSequence;
class VCFile;

class MWSequenceElement {
public:
    // States of a step.
    static constexpr int32_t kDone = 0;
    static constexpr int32_t kFree = 1;
    static constexpr int32_t kRunning = 2;
    static constexpr int32_t kPending = 3;
    static constexpr int32_t kWaiting = 4;
    static constexpr int32_t kEnded = 5;
    static constexpr int32_t kCancelled = 6;
    // Flags of SetState: carry an ending on to the next group, or to the successor directly.
    static constexpr int32_t kCarryToNextGroup = 1;
    static constexpr int32_t kCarryToSuccessor = 2;
    // The priority class that the acting actor fills in when it accepts the step.
    static constexpr int32_t kPriorityByActor = 10;

    MWSequenceElement();
    MWSequenceElement(const MWSequenceElement&) = delete;
    MWSequenceElement& operator=(const MWSequenceElement&) = delete;
    virtual ~MWSequenceElement();

    // Setters by form: each sets exactly the fields named in its arguments.
    void SetTargetLocation(uint16_t stepIndex, int32_t command, MWElement* actor, MWElement* target,
                           const MWVector3D& point3D);
    void SetPointAction(uint16_t stepIndex, int32_t command, MWElement* actor,
                        const VCGeoPoint2D& point, int32_t actionCode, MWElement* target,
                        float amount, uint8_t flagA, uint8_t flagB);
    void SetTargetParams3(uint16_t stepIndex, int32_t command, MWElement* actor, MWElement* target,
                          uint16_t valueA, uint16_t valueB, uint16_t valueC);
    void SetPointTargetParams4(uint16_t stepIndex, int32_t command, MWElement* actor,
                               const VCGeoPoint2D& point, MWElement* target, uint16_t valueA,
                               uint16_t valueB, uint16_t valueC, uint16_t valueD);
    void SetCodes(uint16_t stepIndex, int32_t command, MWElement* actor, int32_t count,
                  uint8_t flagA, int32_t actionCode, uint8_t flagB);
    void SetTargetAction(uint16_t stepIndex, int32_t command, MWElement* actor, MWElement* target,
                         int32_t actionCode, float amount);
    // Also clears target.
    void SetPointArea(uint16_t stepIndex, int32_t command, MWElement* actor,
                      const VCGeoPoint2D& point, uint16_t valueA, MWSector* sector,
                      int32_t actionCode, float amount);
    void SetPassage(uint16_t stepIndex, int32_t command, MWElement* actor, MWElement* target,
                    int32_t actionCode, int32_t actionCode2, MWConnection* connection,
                    MWSector* sector, uint8_t flagB);

    // Links.
    // Appends the step to the sequence, which owns it from then on.
    void AppendTo(MWSequence& sequence);
    MWSequenceElement* GetNext() const { return next; }
    void SetNext(MWSequenceElement* step) { next = step; }
    // Copies the parameters, links (but linked) and state into other; not serial or orders.
    void CopyTo(MWSequenceElement& other) const;

    // Orders: the step owns them; an order of kind 186 is deleted instead of attached.
    void AddOrder(MWOrder* order);
    void AddOrderFront(MWOrder* order);
    void InsertOrderAt(MWOrder* order, uint16_t index);
    void ClearOrders();
    // Deletes the first order; answers the new first order, null when none is left.
    MWOrder* PopFirstOrder();
    MWOrder* GetFirstOrder() const { return orders.empty() ? nullptr : orders.front().get(); }
    MWOrder* GetLastOrder() const { return orders.empty() ? nullptr : orders.back().get(); }
    // The order after the one being carried out; null with fewer than two.
    MWOrder* GetNextOrder() const { return orders.size() < 2 ? nullptr : orders[1].get(); }
    bool HasOrderOfKind(int32_t kind) const;
    uint32_t GetOrderCount() const { return static_cast<uint32_t>(orders.size()); }
    // False while the first order is one that must not be broken off.
    bool IsInterruptible() const;

    // States and chains.
    void SetState(int32_t newState, int32_t flags);
    // Cancels this step and the steps of its waiting chain whose class is at least threshold.
    void CancelFromPriority(int32_t threshold);
    // Puts this step into the waiting chain of head, the step its actor runs.
    void QueueBehind(MWSequenceElement* head);
    // Appends other's waiting chain behind the end of this step's chain.
    void MoveWaitersTo(MWSequenceElement* other);
    // Hands the step waiting behind this one to the sequence manager.
    void DispatchWaiter();
    // For a step waiting for its path: cancels the request and turns it back into a plain move.
    void DropPathRequest();
    // Re-codes the step's movement for a style (1 low, 2 walk, 3 run; any other only passes
    // on), and the same for the later and waiting steps of its actor or of the rider of its
    // horse, each step once.
    void ChangeMoveStyle(uint16_t style);

    // Delivery. Carries the step out at once when its command is one that the acting element
    // or the engine does on the spot; false for every other command, which is then queued.
    bool TryExecuteNow();
    // Delivers a queued step: steps of a rider go to the horse, hits on a mounted rider take
    // their damage first; only a pending or waiting step reaches its actor or the engine.
    void ApplyElementCommand();

    // Saves or loads the step with its orders; links only with withLinks.
    bool Serialize(VCFile& file, bool withLinks);
    static bool SerializeCounter(VCFile& file);

    // The next serial to be handed out; starts at 1 with the program.
    static int32_t gCounter;

    int32_t serial = 0;
    uint16_t stepIndex = 0;
    int32_t command = 0;
    uint8_t flagA = 0;
    uint8_t flagB = 0;
    uint16_t wordA = 0;
    uint16_t wordB = 0;
    uint16_t valueA = 0;
    uint16_t valueB = 0;
    uint16_t valueC = 0;
    uint16_t valueD = 0;
    int32_t count = -1;
    float amount = 0.0f;
    MWElement* actor = nullptr;
    MWElement* target = nullptr;
    VCGeoPoint2D point;
    MWVector3D vector3D;
    MWVector3D point3D;
    int32_t actionCode = 0;
    int32_t actionCode2 = 0;
    MWSector* sector = nullptr;
    MWConnection* connection = nullptr;
    MWSequenceElement* next = nullptr;
    MWSequenceElement* waiting = nullptr;
    MWSequenceElement* linked = nullptr;
    MWSequence* sequence = nullptr;
    int32_t state = kPending;
    int32_t priority = kPriorityByActor;
    std::vector<std::unique_ptr<MWOrder>> orders;
    uint8_t extraFlag = 0;
    int32_t acceptPosture = 0;
    int32_t acceptState = 0;

private:
    // The style switch of this step alone; false when the switch must go no further.
    bool ApplyMoveStyle(uint16_t style);
    // Moves the body of the posture to the step's point, clear of the walls; false when no
    // clear place is found.
    bool RePlace(int32_t posture);
    // Ends or cancels the step itself: orders, path request, the actor told.
    void StopWork();
    // The first successor outside this step's group.
    MWSequenceElement* FirstOfNextGroup() const;
    void Attach(MWOrder* order, size_t at);
};
