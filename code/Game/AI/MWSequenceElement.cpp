/*
 * Carries one step of a sequence from its making to its end. A setter fills it, AppendTo hands it
 * to its sequence, and it is then carried out at once by TryExecuteNow, queued behind another step
 * by QueueBehind, or delivered to its actor or the engine by ApplyElementCommand. State changes
 * run through SetState, which keeps the sequence's running count, tells actor and sequence, and
 * brings on the step waiting behind. Steps hang together by next along the sequence, by waiting as
 * a queue across sequences, and by linked for a step that ends along with this one.
 */
#include "AI/MWSequenceElement.h"

#include "AI/MWArtificialIntelligence.h"
#include "AI/MWPathFinder.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWStepCommands.h"
#include "AI/ResolveSequenceConflict.h"
#include "Common/MWSaveRecord.h"
#include "Elements/MWElement.h"
#include "Elements/MWElementActor.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "VCLIBNG/File/VCFile.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"

#include <algorithm>

namespace {

constexpr const char* kSequenceElementSource = "..\\code\\Game\\AI\\MWSequenceElement";

constexpr int32_t kCommandGoTo = MWStepCommand::kGoTo;
constexpr int32_t kCommandFollowPath = MWStepCommand::kFollowPath;
constexpr int32_t kCommandAwaitPath = MWStepCommand::kAwaitPath;
// The sprite posture of a rider in the saddle.
constexpr uint32_t kPostureMounted = 1;
// A rider told to walk says this voice line as his horse takes the step.
constexpr uint16_t kVoiceRiderGoes = 6;
// A hit of this damage only grazes: one point, and an NPC looks where it came from.
constexpr int32_t kGrazingHit = 64870;

// A 16-bit reference to a sector or a connection that names none.
constexpr uint16_t kNoTableRef = 0xFFFF;
// Bytes of one saved order: every order read needs at least this much left.
constexpr uint32_t kOrderRecordBytes = 52;

// Stream versions without the acceptance fields.
constexpr uint32_t kFirstVersionWithoutAccept = 256;
constexpr uint32_t kLastVersionWithoutAccept = 272;

int32_t TakeSerial()
{
    const int32_t serial = MWSequenceElement::gCounter;
    // Added as unsigned, so that the serial after 2147483647 is -2147483648 instead of a signed
    // overflow.
    MWSequenceElement::gCounter = static_cast<int32_t>(static_cast<uint32_t>(serial) + 1u);
    return serial;
}

// Returns false so that a caller can report and fail in one return statement; line is the caller's
// own.
bool ReportFailure(VCFile& file, int line)
{
    ReportMessage(0, kSequenceElementSource, line, kGeoSerializeFailed,
                  file.GetErrorText().c_str());
    return false;
}

// A sector as its 16-bit id through the level's grid; without a grid only "none" is known.
bool SerializeSector(VCFile& file, MWSector*& sector)
{
    if (MWFastFindGrid::gInstance != nullptr)
        return MWFastFindGrid::gInstance->SerializeSectorRef(file, sector);
    // The 16 bits are read or written even without a grid, so that the fields after them stay in
    // place in the stream.
    uint16_t value = kNoTableRef;
    if (!MWSaveRecord(file, kSequenceElementSource).Field(value).Ok()) return false;
    if (file.IsReading()) sector = nullptr;
    // On reading, any id but "none" fails the load, as there is no grid to look it up in. On
    // writing, value is still "none" here.
    return value == kNoTableRef;
}

// Works as SerializeSector does, with the grid's door reference in place of its sector reference.
bool SerializeConnection(VCFile& file, MWConnection*& connection)
{
    if (MWFastFindGrid::gInstance != nullptr)
        return MWFastFindGrid::gInstance->SerializeDoorRef(file, connection);
    uint16_t value = kNoTableRef;
    if (!MWSaveRecord(file, kSequenceElementSource).Field(value).Ok()) return false;
    if (file.IsReading()) connection = nullptr;
    return value == kNoTableRef;
}

} // namespace

// Each element made draws a serial here, one that is being loaded too; its own is then overwritten
// by the saved one.
int32_t MWSequenceElement::gCounter = 1;

MWSequenceElement::MWSequenceElement() : serial(TakeSerial()) {}

MWSequenceElement::~MWSequenceElement() = default;

// ---------------------------------------------------------------------------------------------
// Setters

void MWSequenceElement::SetTargetLocation(uint16_t stepIndexValue, int32_t commandValue,
                                          MWElement* actorElement, MWElement* targetElement,
                                          const MWVector3D& target3D)
{
    // The setters write the fields they are given and leave the rest alone, so an element that is
    // filled twice keeps older values in the others. State, links and orders are not touched.
    stepIndex = stepIndexValue;
    command = commandValue;
    actor = actorElement;
    target = targetElement;
    point3D = target3D;
}

void MWSequenceElement::SetPointAction(uint16_t stepIndexValue, int32_t commandValue,
                                       MWElement* actorElement, const VCGeoPoint2D& pointValue,
                                       int32_t actionCodeValue, MWElement* targetElement,
                                       float amountValue, uint8_t flagAValue, uint8_t flagBValue)
{
    stepIndex = stepIndexValue;
    command = commandValue;
    actor = actorElement;
    point = pointValue;
    actionCode = actionCodeValue;
    target = targetElement;
    amount = amountValue;
    flagA = flagAValue;
    flagB = flagBValue;
}

void MWSequenceElement::SetTargetParams3(uint16_t stepIndexValue, int32_t commandValue,
                                         MWElement* actorElement, MWElement* targetElement,
                                         uint16_t a, uint16_t b, uint16_t c)
{
    stepIndex = stepIndexValue;
    command = commandValue;
    actor = actorElement;
    target = targetElement;
    valueA = a;
    valueB = b;
    valueC = c;
}

void MWSequenceElement::SetPointTargetParams4(uint16_t stepIndexValue, int32_t commandValue,
                                              MWElement* actorElement,
                                              const VCGeoPoint2D& pointValue,
                                              MWElement* targetElement, uint16_t a, uint16_t b,
                                              uint16_t c, uint16_t d)
{
    stepIndex = stepIndexValue;
    command = commandValue;
    actor = actorElement;
    point = pointValue;
    target = targetElement;
    valueA = a;
    valueB = b;
    valueC = c;
    valueD = d;
}

void MWSequenceElement::SetCodes(uint16_t stepIndexValue, int32_t commandValue,
                                 MWElement* actorElement, int32_t countValue, uint8_t flagAValue,
                                 int32_t actionCodeValue, uint8_t flagBValue)
{
    stepIndex = stepIndexValue;
    command = commandValue;
    actor = actorElement;
    count = countValue;
    flagA = flagAValue;
    actionCode = actionCodeValue;
    flagB = flagBValue;
}

void MWSequenceElement::SetTargetAction(uint16_t stepIndexValue, int32_t commandValue,
                                        MWElement* actorElement, MWElement* targetElement,
                                        int32_t actionCodeValue, float amountValue)
{
    stepIndex = stepIndexValue;
    command = commandValue;
    actor = actorElement;
    target = targetElement;
    actionCode = actionCodeValue;
    amount = amountValue;
}

void MWSequenceElement::SetPointArea(uint16_t stepIndexValue, int32_t commandValue,
                                     MWElement* actorElement, const VCGeoPoint2D& pointValue,
                                     uint16_t a, MWSector* sectorValue, int32_t actionCodeValue,
                                     float amountValue)
{
    stepIndex = stepIndexValue;
    command = commandValue;
    actor = actorElement;
    point = pointValue;
    valueA = a;
    sector = sectorValue;
    actionCode = actionCodeValue;
    amount = amountValue;
    // No target is passed in here, so one left from an earlier filling has to be cleared.
    target = nullptr;
}

void MWSequenceElement::SetPassage(uint16_t stepIndexValue, int32_t commandValue,
                                   MWElement* actorElement, MWElement* targetElement,
                                   int32_t actionCodeValue, int32_t actionCode2Value,
                                   MWConnection* connectionValue, MWSector* sectorValue,
                                   uint8_t flagBValue)
{
    stepIndex = stepIndexValue;
    command = commandValue;
    actor = actorElement;
    target = targetElement;
    actionCode = actionCodeValue;
    actionCode2 = actionCode2Value;
    connection = connectionValue;
    sector = sectorValue;
    flagB = flagBValue;
}

// ---------------------------------------------------------------------------------------------
// Links

void MWSequenceElement::AppendTo(MWSequence& owner)
{
    // Linked before the insertion, while back() is still the former last step.
    if (!owner.elements.empty()) owner.elements.back()->next = this;
    sequence = &owner;
    // The sequence owns the step from here on: it must have been made with new and must not belong
    // to another sequence, or it would be deleted twice.
    owner.elements.emplace_back(this);
}

// The copy keeps its own serial, orders and linked step. The state, the sequence and the next and
// waiting links do come along, so the caller has to reset those that do not fit, as
// InterruptAndResume does with waiting and state.
void MWSequenceElement::CopyTo(MWSequenceElement& other) const
{
    other.stepIndex = stepIndex;
    other.command = command;
    other.flagA = flagA;
    other.flagB = flagB;
    other.wordA = wordA;
    other.wordB = wordB;
    other.valueA = valueA;
    other.valueB = valueB;
    other.valueC = valueC;
    other.valueD = valueD;
    other.count = count;
    other.amount = amount;
    other.actor = actor;
    other.target = target;
    other.point = point;
    other.vector3D = vector3D;
    other.point3D = point3D;
    other.actionCode = actionCode;
    other.actionCode2 = actionCode2;
    other.sector = sector;
    other.connection = connection;
    // InterruptAndResume relies on this: it places the copy right after the source, and the copy
    // already points to the source's old successor.
    other.next = next;
    other.waiting = waiting;
    other.sequence = sequence;
    other.state = state;
    other.priority = priority;
    other.extraFlag = extraFlag;
    other.acceptPosture = acceptPosture;
    other.acceptState = acceptState;
}

// ---------------------------------------------------------------------------------------------
// Orders

void MWSequenceElement::Attach(MWOrder* order, size_t at)
{
    // The order belongs to the step from the call on. One of kind kNoOrder is deleted at once
    // instead of stored, so the caller cannot count on its pointer afterwards.
    if (order == nullptr) return;
    if (order->kind == MWOrder::kNoOrder) {
        delete order;
        return;
    }
    order->owner = this;
    // An index past the end appends: with 3 orders, index 10 becomes 3.
    orders.insert(orders.begin() + static_cast<std::ptrdiff_t>(std::min(at, orders.size())),
                  std::unique_ptr<MWOrder>(order));
}

void MWSequenceElement::AddOrder(MWOrder* order) { Attach(order, orders.size()); }

void MWSequenceElement::AddOrderFront(MWOrder* order) { Attach(order, 0); }

void MWSequenceElement::InsertOrderAt(MWOrder* order, uint16_t index) { Attach(order, index); }

void MWSequenceElement::ClearOrders() { orders.clear(); }

// Returns the order that is first after the removal, not the removed one, which the erase has
// already deleted.
MWOrder* MWSequenceElement::PopFirstOrder()
{
    if (orders.empty()) return nullptr;
    orders.erase(orders.begin());
    return GetFirstOrder();
}

bool MWSequenceElement::HasOrderOfKind(int32_t kind) const
{
    return std::any_of(orders.begin(), orders.end(), [kind](const std::unique_ptr<MWOrder>& order) {
        return order->kind == kind;
    });
}

bool MWSequenceElement::IsInterruptible() const
{
    // A step without orders has nothing that could be broken off.
    const MWOrder* first = GetFirstOrder();
    // The first order alone decides; an uninterruptible one further back does not count yet.
    return first == nullptr || !MWActionCode::IsUninterruptible(first->kind);
}

// ---------------------------------------------------------------------------------------------
// States and chains

MWSequenceElement* MWSequenceElement::FirstOfNextGroup() const
{
    // Relies on the steps of a group standing side by side along next. With step indices 4, 4, 5,
    // 6 the first step gets the one with 5; a step of the last group gets null.
    MWSequenceElement* step = next;
    while (step != nullptr && step->stepIndex == stepIndex) step = step->next;
    return step;
}

// The actor is told last, so OnSequenceEnded finds the step without orders and, if it was awaiting
// a path, already turned back into a go-to.
void MWSequenceElement::StopWork()
{
    ClearOrders();
    DropPathRequest();
    if (actor != nullptr) actor->OnSequenceEnded(this);
}

// Moves the step to a new state and carries out what follows from it. Entering and leaving
// kRunning keep the sequence's running count in balance, which IsFinished reads, so writing state
// directly would upset it. The flags matter for kEnded and kCancelled alone, where they tell how
// far the change spreads along the sequence.
void MWSequenceElement::SetState(int32_t newState, int32_t flags)
{
    MWSequenceElement* step = this;
    while (step != nullptr) {
        // Besides saving work, this ends the walk when linked or next steps lead back to a step
        // already dealt with.
        if (step->state == newState) return;
        const int32_t old = step->state;
        // Set before anything else is called, so that code called from here sees the new state and
        // a repeated request returns at once.
        step->state = newState;
        MWSequence* owner = step->sequence;
        if (newState == kRunning) {
            if (owner != nullptr) ++owner->running;
            return;
        }
        if (old == kRunning && owner != nullptr) --owner->running;
        switch (newState) {
        case kDone:
            // StepDone lowers the sequence's outstanding count, so it must not be reached again by
            // a step that was ended or cancelled before.
            if (old == kRunning || old == kPending || old == kWaiting) {
                // The actor hears of the end first, because StepDone may dispatch the next group
                // right away. The step waiting behind this one comes after both.
                if (step->actor != nullptr) step->actor->OnSequenceEnded(step);
                if (owner != nullptr) owner->StepDone(step);
                step->DispatchWaiter();
            }
            return;
        case kWaiting:
            // A waiting step gives up a path request still under way, and a path it was to follow
            // is given up too: both commands become a plain go-to.
            step->DropPathRequest();
            if (step->command == kCommandFollowPath) step->command = kCommandGoTo;
            return;
        case kEnded:
        case kCancelled:
            // Ending lets the waiting step go ahead; cancelling leaves it where it is.
            if (newState == kEnded) step->DispatchWaiter();
            step->StopWork();
            // kCarryToSuccessor goes along next until the chain ends or a step has the state
            // already; kCarryToNextGroup spares the rest of this step's group. With step indices
            // 4, 4, 5, 6 and the first step ended, the one reaches all the others, the other just
            // those with 5 and 6. If both flags are set, kCarryToSuccessor wins.
            if ((flags & kCarryToSuccessor) != 0) {
                if (step->next != nullptr) step->next->SetState(newState, kCarryToSuccessor);
            } else if ((flags & kCarryToNextGroup) != 0) {
                if (MWSequenceElement* later = step->FirstOfNextGroup())
                    later->SetState(newState, kCarryToSuccessor);
            }
            // The linked step ends with this one, and the rest of its chain with it.
            step = step->linked;
            flags = kCarryToSuccessor;
            continue;
        default: return;
        }
    }
}

// Goes down the waiting chain and judges each step by its own priority: with a threshold of 2,
// classes 2 and 3 are cancelled and 1 stays. A threshold of 0 takes in every class, as none counts
// below 0.
void MWSequenceElement::CancelFromPriority(int32_t threshold)
{
    // The waiter is not dispatched: a cancellation never carries on to the waiting steps
    // other than through this walk.
    // A class below 0 (a priority step's raw count) counts as 0.
    const int32_t own = priority < 0 ? 0 : priority;
    if (own >= threshold && state != kCancelled) SetState(kCancelled, kCarryToNextGroup);
    if (waiting != nullptr) {
        waiting->CancelFromPriority(threshold);
        // Unhooked so that DispatchWaiter does not bring on a cancelled step later.
        if (waiting->state == kCancelled) waiting = nullptr;
    }
}

// Finds this step a place in the queue behind head. At each step already waiting there,
// ResolveSequenceConflict decides: 0 ends this step in favour of the present one, 1 goes on past
// it, 2 puts this step in front and queues the present one behind it, and any other result cancels
// the present step and gives this one its place.
void MWSequenceElement::QueueBehind(MWSequenceElement* head)
{
    // Points at the link to be rewritten, head's or a later step's, so that the front of the queue
    // needs no case of its own.
    MWSequenceElement** slot = &head->waiting;
    while (*slot != nullptr) {
        MWSequenceElement* present = *slot;
        // A step whose element is no actor, or that has none, conflicts with nobody and goes to
        // the end of the queue.
        if (actor == nullptr || !MWElementKind::IsActor(actor->kind)) {
            slot = &present->waiting;
            continue;
        }
        const int32_t outcome = ResolveSequenceConflict(*present, *this);
        if (outcome == 0) {
            // The present step takes over the steps waiting behind this one. This has to come
            // first, as SetState with kEnded would dispatch them.
            present->MoveWaitersTo(this);
            SetState(kEnded, kCarryToNextGroup);
            return;
        }
        if (outcome == 1) {
            slot = &present->waiting;
            continue;
        }
        if (outcome == 2) {
            present->QueueBehind(this);
        } else {
            // The waiters of the step being replaced come over to this one; otherwise they would
            // be left hanging on a cancelled step.
            MoveWaitersTo(present);
            present->SetState(kCancelled, kCarryToNextGroup);
        }
        break;
    }
    // A step whose last order has finishIfQueued set is done instead of waiting, and returns
    // without being written into the slot. One that follows a path is exempt. The order has to be
    // looked at before ClearOrders deletes it.
    const MWOrder* last = GetLastOrder();
    if (last != nullptr && command != kCommandFollowPath && last->finishIfQueued != 0) {
        ClearOrders();
        SetState(kDone, 0);
        return;
    }
    *slot = this;
    ClearOrders();
    SetState(kWaiting, 0);
}

// The steps move from other to this one, behind those already waiting here: this with A and other
// with B and C become this with A, B, C, and other is left with none.
void MWSequenceElement::MoveWaitersTo(MWSequenceElement* other)
{
    if (other == nullptr || other->waiting == nullptr) return;
    MWSequenceElement* last = this;
    while (last->waiting != nullptr) last = last->waiting;
    last->waiting = other->waiting;
    other->waiting = nullptr;
}

void MWSequenceElement::DispatchWaiter()
{
    // Reached when this step is done or ended. Without a manager the waiter simply stays as it is.
    MWSequenceElement* waiter = waiting;
    if (waiter == nullptr) return;
    if (waiter->command == kCommandFollowPath && waiter->actor != nullptr && actor != nullptr &&
        waiter->actor->sprite->posture != actor->sprite->posture) {
        // Its path was searched for another body: it is asked again.
        waiter->ClearOrders();
        waiter->command = kCommandGoTo;
    }
    if (MWSequenceManager* manager = MWSequenceManager::gInstance) manager->Dispatch(waiter);
}

void MWSequenceElement::DropPathRequest()
{
    // Lets callers use this on a step with any command; only one awaiting a path has a request to
    // withdraw.
    if (command != kCommandAwaitPath) return;
    if (MWEngine* engine = MWEngine::Instance()) {
        if (engine->pathFinder != nullptr) engine->pathFinder->CancelRequest(actor);
        // The actor may be null or an element that is no MWElementActor; the cast then gives null.
        engine->DropFailedPathRequests(dynamic_cast<MWElementActor*>(actor));
    }
    // Changed even when there is no engine, so that the step does not go on awaiting an answer to
    // a withdrawn request.
    command = kCommandGoTo;
}

// ---------------------------------------------------------------------------------------------
// Delivery

bool MWSequenceElement::TryExecuteNow()
{
    // True means the command has been handed over, to the actor or to the engine, and the step
    // need not be queued. The state is not changed here.
    if (MWStepCommand::IsImmediateElementCommand(command)) {
        // Without an actor nobody could carry it out: it is queued, and the engine ignores it.
        if (actor == nullptr) return false;
        actor->HandleSequenceCommand(this);
        return true;
    }
    if (MWStepCommand::IsImmediateEngineCommand(command)) {
        MWEngine* engine = MWEngine::Instance();
        if (engine == nullptr) return false;
        engine->ExecuteSequenceCommand(this);
        return true;
    }
    return false;
}

namespace {

// Health after a loss, kept within the 16-bit limits so that a large hit never wraps round.
int16_t LoseHealth(int16_t health, int32_t loss)
{
    // Worked out in 32 bits, then clamped: health 100 less 65535 is -65435 and becomes -32768,
    // where a bare 16-bit cast would give 101.
    const int32_t left = static_cast<int32_t>(health) - loss;
    return static_cast<int16_t>(left < INT16_MIN ? INT16_MIN
                                                 : (left > INT16_MAX ? INT16_MAX : left));
}

// The damage passed in is shown even where GetSettingFlag has kept the health as it was.
void ShowDamage(MWElement* rider, int32_t damage)
{
    if (MWEngine* engine = MWEngine::Instance())
        engine->titBits.Add(MWVector3D(0.0f, -50.0f, 1.0f), 0, 3, rider,
                            static_cast<uint16_t>(damage), nullptr, false, 0);
}

// The damage of a hit that falls off with distance; none at a range of 0 or beyond the range.
int32_t FallingOffDamage(uint16_t damage, uint16_t range, uint16_t distance)
{
    if (range == 0 || distance >= range) return 0;
    // The check above rules out a division by zero and keeps the share above 0 and at most 1.
    // Damage 80 at distance 50 of a range of 200 gives a share of 0.75 and so 60; fractions are
    // cut off.
    const float share = 1.0f - static_cast<float>(distance) / static_cast<float>(range);
    return static_cast<uint16_t>(static_cast<int32_t>(share * static_cast<float>(damage)));
}

// The rider takes the hit and the blow while the horse gets the follow-up.
void HitRider(MWElementActorHuman& human, int32_t damage, MWElement* from)
{
    if (!human.GetSettingFlag()) human.health = LoseHealth(human.health, damage);
    // Tests the health left after the loss: a rider at 0 or below gets no blow, but the damage is
    // still shown.
    if (human.health > 0) human.ReceiveBlow(damage, from, 0);
    ShowDamage(&human, damage);
}

// A grazing hit costs one point and makes the rider look where it came from; any other costs
// its damage, at most what health is left.
void HitRiderWithoutBlow(MWElementActorHuman& human, int32_t damage, const VCGeoPoint2D& from)
{
    if (damage == kGrazingHit) {
        if (!human.GetSettingFlag()) human.health = LoseHealth(human.health, 1);
        // A human that is no MWArtificialIntelligence fails the cast and does not look round.
        if ((human.kind & 0xF) == MWElementKind::kHuman)
            if (auto* behaviour = dynamic_cast<MWArtificialIntelligence*>(&human))
                behaviour->LookAt(from);
        // What is shown is the one point, not the marker value 64870 that came in as damage.
        damage = 1;
    } else if (!human.GetSettingFlag()) {
        if (human.health > damage) {
            human.health = LoseHealth(human.health, damage);
        } else {
            // Health stops at 0 here, while in HitRider it may go below. With health 30 and a hit
            // of 50, 30 is shown and 0 is left.
            damage = human.health;
            human.health = 0;
        }
    }
    ShowDamage(&human, damage);
}

} // namespace

// Delivers the step, after turning a rider's commands over to his horse. Moves go to the horse as
// they are; hits are settled on the rider here, and the horse gets kRiderHitFollowUp in their
// place. The step's own actor and command are rewritten, so whatever handles the step later deals
// with the horse.
void MWSequenceElement::ApplyElementCommand()
{
    auto* human = actor != nullptr && MWElementKind::IsHuman(actor->kind)
                      ? dynamic_cast<MWElementActorHuman*>(actor)
                      : nullptr;
    MWElement* horse = human != nullptr ? human->horse : nullptr;
    // Moves go to the horse whenever the human has one, hits only when his sprite is in the saddle
    // as well. A horse implies a human, so the pointer can be used here.
    const bool mounted = horse != nullptr && human->sprite->posture == kPostureMounted;
    switch (command) {
    case MWStepCommand::kPassage:
    case MWStepCommand::kGoTo:
    case MWStepCommand::kEnterOrLeaveArea:
    case MWStepCommand::kTurn:
        if (horse != nullptr) {
            if (command == MWStepCommand::kGoTo) human->SayVoiceLine(kVoiceRiderGoes, 0, 255);
            actor = horse;
        }
        break;
    case MWStepCommand::kApproach:
        if (horse != nullptr) {
            actor = horse;
            // The human gives up his recorded sequence through release. That happens only once the
            // cast has succeeded, so otherwise the sequence stays with him.
            if (auto* horseActor = dynamic_cast<MWElementActor*>(horse))
                horseActor->SetRecordedSequence(human->recordedSequence.release());
        }
        break;
    case MWStepCommand::kHit:
    case MWStepCommand::kHit46:
    case MWStepCommand::kHit48:
    case MWStepCommand::kFallingOffHit:
        if (mounted) {
            // For a falling-off hit valueA is the damage, valueC the range and valueD the
            // distance; for the others valueA is the damage as it stands.
            const int32_t damage = command == MWStepCommand::kFallingOffHit
                                       ? FallingOffDamage(valueA, valueC, valueD)
                                       : valueA;
            // A hit of nothing stays pending and is not delivered (a falling-off hit is).
            if (damage == 0 && command != MWStepCommand::kFallingOffHit) return;
            HitRider(*human, damage, target);
            command = MWStepCommand::kRiderHitFollowUp;
            actor = horse;
        }
        break;
    case MWStepCommand::kHitWithoutBlow:
    case MWStepCommand::kHitWithoutBlow49:
        if (mounted) {
            // A hit of 0 ends here: command and actor stay as they were and nothing is delivered.
            if (valueA == 0) return;
            HitRiderWithoutBlow(*human, valueA, point);
            command = MWStepCommand::kRiderHitFollowUp;
            actor = horse;
        }
        break;
    case MWStepCommand::kChangeHealth:
        if (mounted) {
            // A stun blow, as everywhere: the rider's stun rises, the health stays.
            command = MWStepCommand::kRiderHitFollowUp;
            human->AddStun(count);
            actor = horse;
        }
        break;
    default: break;
    }

    // Tested after the calls above, which may run other code, so a step that is no longer pending
    // or waiting by now is not delivered. The rewriting of actor and command has happened by then
    // all the same.
    if (state != kPending && state != kWaiting) return;
    if (actor != nullptr) {
        actor->AcceptSequence(this);
    } else if (MWEngine* engine = MWEngine::Instance()) {
        engine->ExecuteSequenceCommand(this);
    }
}

// ---------------------------------------------------------------------------------------------
// Save

bool MWSequenceElement::Serialize(VCFile& file, bool withLinks)
{
    // Reading and writing share these lines, so their order and sizes are the save format: a
    // change breaks existing saves unless it depends on the stream version. MWSequence's smallest
    // step size counts these fixed fields and has to follow.
    MWSaveRecord record(file, kSequenceElementSource);
    record.Field(actionCode2).Field(actionCode).Field(extraFlag).Field(flagB).Field(flagA);
    record.Field(command).Field(amount).Field(state).Field(wordA).Field(wordB).Field(count);
    record.Field(stepIndex).Field(valueA).Field(valueB).Field(valueC).Field(valueD);
    record.Field(priority).Field(serial);
    if (!record.Ok()) return false;
    if (!point3D.Serialize(file) || !vector3D.Serialize(file) || !point.Serialize(file) ||
        !SerializeElementRef(file, actor) || !SerializeElementRef(file, target) ||
        !SerializeSector(file, sector) || !SerializeConnection(file, connection))
        return false;

    uint32_t orderCount = GetOrderCount();
    if (!MWSaveRecord(file, kSequenceElementSource).Field(orderCount).Ok()) return false;
    // Dividing the bytes left avoids an overflow that orderCount times 52 could cause. With 520
    // bytes left, 10 orders pass and 11 are refused.
    if (file.IsReading()) {
        // Checked against what the file still holds before anything is made.
        if (orderCount > file.GetBytesLeft() / kOrderRecordBytes)
            return ReportFailure(file, __LINE__);
        ClearOrders();
        orders.reserve(orderCount);
        for (uint32_t i = 0; i < orderCount; ++i) {
            auto order = std::make_unique<MWOrder>();
            // The orders read so far stay in the step on a failure; MWSequence::Serialize then
            // discards the whole step.
            if (!order->Serialize(file, this)) return false;
            orders.push_back(std::move(order));
        }
    } else {
        for (const auto& order : orders)
            if (!order->Serialize(file, this)) return false;
    }

    // Links are stored as references that the manager resolves, so there must be one. Without
    // links, MWSequence::Serialize sets sequence itself and rebuilds next from the order of the
    // steps, while waiting and linked are not stored.
    if (withLinks) {
        MWSequenceManager* manager = MWSequenceManager::gInstance;
        if (manager == nullptr || !manager->SerializeElementRef(file, next) ||
            !manager->SerializeElementRef(file, waiting) ||
            !manager->SerializeElementRef(file, linked) ||
            !manager->SerializeSequenceRef(file, sequence))
            return false;
    }
    // Versions 256 to 272 lack these fields, while 255 and 273 have them. When they are skipped on
    // reading, the step keeps the values it was made with.
    if (file.version < kFirstVersionWithoutAccept || file.version > kLastVersionWithoutAccept) {
        MWSaveRecord accept(file, kSequenceElementSource);
        if (!accept.Field(acceptPosture).Field(acceptState).Ok()) return false;
    }
    return MWSaveRecord(file, kSequenceElementSource).EndWithMarker();
}

// Loading sets the counter to the saved value, whatever serials the constructor has handed out
// until then.
bool MWSequenceElement::SerializeCounter(VCFile& file)
{
    return MWSaveRecord(file, kSequenceElementSource).Field(gCounter).Ok();
}
