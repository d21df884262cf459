#include "AI/MWSequenceElement.h"

#include "AI/MWPathFinder.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceManager.h"
#include "AI/ResolveSequenceConflict.h"
#include "Elements/MWElement.h"
#include "Elements/MWElementActor.h"
#include "Elements/MWSprite.h"
#include "Elements/MWElementKind.h"
#include "Platform/Shell.h"
#include "VCLIBNG/File/VCFile.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSaveRecord.h"

#include <algorithm>

namespace {

constexpr const char* kSourcePath = "..\\code\\Game\\AI\\MWSequenceElement";

// Commands the step code itself looks at.
constexpr int32_t kCommandGoTo = 23;
constexpr int32_t kCommandFollowPath = 24;
constexpr int32_t kCommandAwaitPath = 25;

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
    MWSequenceElement::gCounter = static_cast<int32_t>(static_cast<uint32_t>(serial) + 1u);
    return serial;
}

uint32_t BytesLeft(VCFile& file)
{
    const uint32_t at = file.Tell();
    return file.GetSize() > at ? file.GetSize() - at : 0;
}

bool ReportFailure(VCFile& file, int line)
{
    ReportMessage(0, kSourcePath, line, kGeoSerializeFailed, file.GetErrorText().c_str());
    return false;
}

// A sector as its 16-bit id through the level's grid; without a grid only "none" is known.
bool SerializeSector(VCFile& file, MWSector*& sector)
{
    if (MWFastFindGrid::Instance != nullptr)
        return MWFastFindGrid::Instance->SerializeSectorRef(file, sector);
    uint16_t value = kNoTableRef;
    if (!MWSaveRecord(file, kSourcePath).Field(value).Ok()) return false;
    if (file.IsReading()) sector = nullptr;
    return value == kNoTableRef;
}

bool SerializeConnection(VCFile& file, MWConnection*& connection)
{
    if (MWFastFindGrid::Instance != nullptr)
        return MWFastFindGrid::Instance->SerializeDoorRef(file, connection);
    uint16_t value = kNoTableRef;
    if (!MWSaveRecord(file, kSourcePath).Field(value).Ok()) return false;
    if (file.IsReading()) connection = nullptr;
    return value == kNoTableRef;
}

} // namespace

int32_t MWSequenceElement::gCounter = 1;

MWSequenceElement::MWSequenceElement() : serial(TakeSerial()) {}

MWSequenceElement::~MWSequenceElement() = default;

// ---------------------------------------------------------------------------------------------
// Setters

void MWSequenceElement::SetTargetLocation(uint16_t stepIndexValue, int32_t commandValue,
                                          MWElement* actorElement, MWElement* targetElement,
                                          const MWVector3D& target3D)
{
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
    if (!owner.elements.empty()) owner.elements.back()->next = this;
    sequence = &owner;
    owner.elements.emplace_back(this);
}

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
    if (order == nullptr) return;
    if (order->kind == MWOrder::kNoOrder) {
        delete order;
        return;
    }
    order->owner = this;
    orders.insert(orders.begin() + static_cast<std::ptrdiff_t>(std::min(at, orders.size())),
                  std::unique_ptr<MWOrder>(order));
}

void MWSequenceElement::AddOrder(MWOrder* order) { Attach(order, orders.size()); }

void MWSequenceElement::AddOrderFront(MWOrder* order) { Attach(order, 0); }

void MWSequenceElement::InsertOrderAt(MWOrder* order, uint16_t index) { Attach(order, index); }

void MWSequenceElement::ClearOrders() { orders.clear(); }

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
    if (first == nullptr) return true;
    switch (first->kind) {
    case 12:
    case 15:
    case 20:
    case 46:
    case 47:
    case 119:
    case 194: return false;
    default: return true;
    }
}

// ---------------------------------------------------------------------------------------------
// States and chains

MWSequenceElement* MWSequenceElement::FirstOfNextGroup() const
{
    MWSequenceElement* step = next;
    while (step != nullptr && step->stepIndex == stepIndex) step = step->next;
    return step;
}

void MWSequenceElement::StopWork()
{
    ClearOrders();
    DropPathRequest();
    if (actor != nullptr) actor->OnSequenceEnded(this);
}

void MWSequenceElement::SetState(int32_t newState, int32_t flags)
{
    MWSequenceElement* step = this;
    while (step != nullptr) {
        if (step->state == newState) return;
        const int32_t old = step->state;
        step->state = newState;
        MWSequence* owner = step->sequence;
        if (newState == kRunning) {
            if (owner != nullptr) ++owner->running;
            return;
        }
        if (old == kRunning && owner != nullptr) --owner->running;
        switch (newState) {
        case kDone:
            if (old == kRunning || old == kPending || old == kWaiting) {
                if (step->actor != nullptr) step->actor->OnSequenceEnded(step);
                if (owner != nullptr) owner->StepDone(step);
                step->DispatchWaiter();
            }
            return;
        case kWaiting:
            step->DropPathRequest();
            if (step->command == kCommandFollowPath) step->command = kCommandGoTo;
            return;
        case kEnded:
        case kCancelled:
            if (newState == kEnded) step->DispatchWaiter();
            step->StopWork();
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

void MWSequenceElement::CancelFromPriority(int32_t threshold)
{
    // The waiter is not dispatched: a cancellation never carries on to the waiting steps
    // other than through this walk.
    if (priority >= threshold && state != kCancelled) SetState(kCancelled, kCarryToNextGroup);
    if (waiting != nullptr) {
        waiting->CancelFromPriority(threshold);
        if (waiting->state == kCancelled) waiting = nullptr;
    }
}

void MWSequenceElement::QueueBehind(MWSequenceElement* head)
{
    MWSequenceElement** slot = &head->waiting;
    while (*slot != nullptr) {
        MWSequenceElement* present = *slot;
        if (actor == nullptr || !MWElementKind::IsActor(actor->kind)) {
            slot = &present->waiting;
            continue;
        }
        const int32_t outcome = ResolveSequenceConflict(*present, *this);
        if (outcome == 0) {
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
            MoveWaitersTo(present);
            present->SetState(kCancelled, kCarryToNextGroup);
        }
        break;
    }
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
    if (command != kCommandAwaitPath) return;
    if (MWEngine* engine = MWEngine::Instance()) {
        if (engine->pathFinder != nullptr) engine->pathFinder->CancelRequest(actor);
        engine->DropFailedPathRequests(dynamic_cast<MWElementActor*>(actor));
    }
    command = kCommandGoTo;
}

// ---------------------------------------------------------------------------------------------
// Delivery

bool MWSequenceElement::TryExecuteNow()
{
    switch (command) {
    case 2:
    case 37:
    case 38:
    case 74:
    case 166:
    case 167:
    case 168:
    case 171:
    case 173:
    case 174:
        // Without an actor nobody could carry it out: it is queued, and the engine ignores it.
        if (actor == nullptr) return false;
        actor->HandleSequenceCommand(this);
        return true;
    case 4:
    case 5:
    case 7:
    case 11:
    case 86:
    case 87:
    case 176:
        if (MWEngine* engine = MWEngine::Instance()) {
            engine->ExecuteSequenceCommand(this);
            return true;
        }
        return false;
    default: return false;
    }
}

void MWSequenceElement::ApplyElementCommand()
{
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
    MWSaveRecord record(file, kSourcePath);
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
    if (!MWSaveRecord(file, kSourcePath).Field(orderCount).Ok()) return false;
    if (file.IsReading()) {
        // Checked against what the file still holds before anything is made.
        if (orderCount > BytesLeft(file) / kOrderRecordBytes) return ReportFailure(file, __LINE__);
        ClearOrders();
        orders.reserve(orderCount);
        for (uint32_t i = 0; i < orderCount; ++i) {
            auto order = std::make_unique<MWOrder>();
            if (!order->Serialize(file, this)) return false;
            orders.push_back(std::move(order));
        }
    } else {
        for (const auto& order : orders)
            if (!order->Serialize(file, this)) return false;
    }

    if (withLinks) {
        MWSequenceManager* manager = MWSequenceManager::gInstance;
        if (manager == nullptr || !manager->SerializeElementRef(file, next) ||
            !manager->SerializeElementRef(file, waiting) ||
            !manager->SerializeElementRef(file, linked) ||
            !manager->SerializeSequenceRef(file, sequence))
            return false;
    }
    if (file.version < kFirstVersionWithoutAccept || file.version > kLastVersionWithoutAccept) {
        MWSaveRecord accept(file, kSourcePath);
        if (!accept.Field(acceptPosture).Field(acceptState).Ok()) return false;
    }
    return MWSaveRecord(file, kSourcePath).EndWithMarker();
}

bool MWSequenceElement::SerializeCounter(VCFile& file)
{
    return MWSaveRecord(file, kSourcePath).Field(gCounter).Ok();
}
