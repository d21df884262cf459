/*
 * Owns the running sequences and keeps a queue of plain pointers into their steps. Dispatch
 * carries a step out on the spot or queues it, RunQueuedCommands delivers the queue, and
 * DeleteFinishedSequences drops what is done, with FreeSequences clearing the plain pointers
 * before the steps die. A save writes serial numbers in place of pointers. A load takes two
 * passes: Serialize builds the objects while the reference methods note the address of each field
 * to fill, then FixUpPointers fills those fields and has RepairLinks check the result. The noted
 * fields must not move or be deleted between the two passes.
 */
#include "AI/MWSequenceManager.h"

#include "AI/MWOrder.h"
#include "Common/MWSaveRecord.h"
#include "Platform/Shell.h"
#include "VCLIBNG/File/VCFile.h"
#include "World/MWEngine.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr const char* kSequenceManagerSource = "..\\code\\Game\\AI\\MWSequenceManager";
constexpr const char* kCountersFailed = "Serialization failed";
constexpr const char* kUnresolvedOrder = "Unable to set pre-serialized order pointer (%d).";
constexpr const char* kUnresolvedElement =
    "Unable to set pre-serialized sequence element pointer (%d).";
constexpr const char* kUnresolvedSequence = "Unable to set pre-serialized sequence pointer (%d).";
constexpr const char* kBadLinkage = "Error when loading: Sequence element linkage incorrect";
constexpr const char* kBadOwner = "Error when loading: Sequence element owner incorrect";
constexpr const char* kBadWaiting = "Error when loading: Sequence element waiting chain cut";
constexpr const char* kUnknownQueued = "Error when loading: Queued sequence element %d unknown";

// Written in place of a serial for a null pointer, so an object that carried the serial -1 would
// come back as null.
constexpr int32_t kNone = -1;
// The smallest saved sequence: its fixed fields and marker, without steps.
constexpr uint32_t kSmallestSequenceBytes = 17;

// Commands that AbortActorSequences ends: check, passage, go-to and idle.
bool IsAbortable(int32_t command)
{
    // The values of kCheck, kPassage, kGoTo and kWait in MWStepCommand; a change there has to be
    // repeated here.
    return command == 2 || command == 22 || command == 23 || command == 27;
}

} // namespace

MWSequenceManager* MWSequenceManager::gInstance = nullptr;

MWSequenceManager::MWSequenceManager() { gInstance = this; }

MWSequenceManager::~MWSequenceManager()
{
    // The queue points into steps that the sequences own, so it is emptied before they are
    // deleted.
    queue.clear();
    sequences.clear();
    // A manager constructed later has taken gInstance over, and its entry must survive the end of
    // this one.
    if (gInstance == this) gInstance = nullptr;
}

MWSequence* MWSequenceManager::AddSequence(MWSequence* sequence)
{
    if (sequence == nullptr) return nullptr;
    // Owned and listed before Start runs, so that a search such as ContainsElement already finds
    // the steps while the first group is dispatched.
    sequences.emplace_back(sequence);
    sequence->Start();
    return sequence;
}

MWSequence* MWSequenceManager::AddSingleStep(MWSequenceElement* step)
{
    auto* sequence = new MWSequence;
    // The step is written to at once, so it must not be null here, whereas AddSequence accepts
    // null and hands it back.
    step->stepIndex = 1;
    step->AppendTo(*sequence);
    return AddSequence(sequence);
}

void MWSequenceManager::Dispatch(MWSequenceElement* step)
{
    // A null step is ignored, and a true answer from TryExecuteNow means there is nothing left to
    // queue.
    if (step == nullptr || step->TryExecuteNow()) return;
    queue.push_back(step);
}

void MWSequenceManager::RunQueuedCommands()
{
    // A delivery may queue further steps (a refused step's waiter) or take queued ones away
    // (AbortActorSequences): only the steps present now are delivered, while any are left.
    for (size_t n = queue.size(); n > 0 && !queue.empty(); --n) {
        MWSequenceElement* step = queue.front();
        // Taken off before its command runs, so that a delivery which changes the queue cannot
        // meet this step there again. With three steps queued and a first delivery that adds a
        // fourth, the loop counts 3, 2, 1 and the fourth stays for the next call.
        queue.pop_front();
        step->ApplyElementCommand();
    }
}

void MWSequenceManager::DeleteFinishedSequences()
{
    // The finished sequences are moved out in one pass and freed together, so that FreeSequences
    // finds only survivors in the member list.
    std::vector<std::unique_ptr<MWSequence>> doomed;
    for (auto it = sequences.begin(); it != sequences.end();) {
        if ((*it)->IsFinished()) {
            doomed.push_back(std::move(*it));
            it = sequences.erase(it);
        } else {
            ++it;
        }
    }
    if (!doomed.empty()) FreeSequences(doomed);
}

// The doomed sequences must already be out of the member list: the loop below mends the links of
// the steps it finds there and takes them for survivors.
void MWSequenceManager::FreeSequences(std::vector<std::unique_ptr<MWSequence>>& doomed)
{
    // Addresses of the steps about to go, so that each test below is a lookup instead of a walk
    // over the doomed sequences.
    std::unordered_set<const MWSequenceElement*> gone;
    for (const auto& sequence : doomed)
        for (const auto& step : sequence->elements) gone.insert(step.get());
    auto isGone = [&gone](const MWSequenceElement* step) {
        return step != nullptr && gone.contains(step);
    };

    std::erase_if(queue, isGone);
    for (const auto& sequence : sequences) {
        for (const auto& step : sequence->elements) {
            // A waiting chain closes over the steps that go.
            MWSequenceElement* waiter = step->waiting;
            while (isGone(waiter)) waiter = waiter->waiting;
            // With a chain A, B, C where only B goes, A now points to C; if C goes too, A gets
            // null. The walk reads the doomed steps, which still exist here, and needs a chain
            // without a ring, which RepairLinks restores after a load.
            step->waiting = waiter;
            // Unlike waiting, these two links are not followed further: a link to a step that goes
            // simply becomes null.
            if (isGone(step->linked)) step->linked = nullptr;
            if (isGone(step->next)) step->next = nullptr;
        }
    }
    if (MWEngine* engine = MWEngine::Instance()) engine->ForgetSequenceSteps(isGone);
    // The deletion comes last, because the loop above and the engine's clean-up still work with
    // the doomed steps.
    doomed.clear();
}

void MWSequenceManager::AbortActorSequences(const MWElement* element)
{
    // The index moves on only past a step that stays. After an erase the next step has slid into
    // position i and is looked at in the following round.
    for (size_t i = 0; i < queue.size();) {
        MWSequenceElement* step = queue[i];
        if (step->actor != element || !IsAbortable(step->command)) {
            ++i;
            continue;
        }
        // Out of the queue before its state changes, so that it cannot be delivered after it has
        // ended. An index checked against the size each round also stays usable if SetState
        // changes the queue, where a deque iterator would not.
        queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
        step->SetState(MWSequenceElement::kEnded, MWSequenceElement::kCarryToNextGroup);
    }
}

bool MWSequenceManager::ContainsElement(const MWSequenceElement* step) const
{
    if (step == nullptr) return false;
    for (const auto& sequence : sequences)
        for (const auto& held : sequence->elements)
            if (held.get() == step) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Save

bool MWSequenceManager::SerializeOrderRef(VCFile& file, MWOrder*& order)
{
    // Runs in both directions: a save writes this value, a load overwrites it. The pointer is read
    // through even on loading, so the field must hold null or a live object beforehand.
    int32_t serial = order != nullptr ? order->serial : kNone;
    if (!MWSaveRecord(file, kSequenceManagerSource).Field(serial).Ok()) return false;
    if (file.IsReading()) {
        order = nullptr;
        // The address of the caller's own field is kept, so the object that holds it must stay in
        // place until FixUpPointers or ClearPendingRefs has run.
        if (serial != kNone) m_orderRefs.push_back({&order, serial});
    }
    return true;
}

bool MWSequenceManager::SerializeElementRef(VCFile& file, MWSequenceElement*& step)
{
    int32_t serial = step != nullptr ? step->serial : kNone;
    if (!MWSaveRecord(file, kSequenceManagerSource).Field(serial).Ok()) return false;
    if (file.IsReading()) {
        step = nullptr;
        if (serial != kNone) m_elementRefs.push_back({&step, serial});
    }
    return true;
}

bool MWSequenceManager::SerializeSequenceRef(VCFile& file, MWSequence*& sequence)
{
    int32_t serial = sequence != nullptr ? sequence->serial : kNone;
    if (!MWSaveRecord(file, kSequenceManagerSource).Field(serial).Ok()) return false;
    if (file.IsReading()) {
        sequence = nullptr;
        if (serial != kNone) m_sequenceRefs.push_back({&sequence, serial});
    }
    return true;
}

// Searches the steps already held, so on loading it can only be used after Serialize has rebuilt
// the sequences.
bool MWSequenceManager::SerializeElementRefNow(VCFile& file, MWSequenceElement*& step)
{
    int32_t serial = step != nullptr ? step->serial : kNone;
    if (!MWSaveRecord(file, kSequenceManagerSource).Field(serial).Ok()) return false;
    if (!file.IsReading()) return true;
    if (serial == kNone) {
        step = nullptr;
        return true;
    }
    for (const auto& sequence : sequences)
        for (const auto& held : sequence->elements)
            if (held->serial == serial) {
                step = held.get();
                return true;
            }
    // The caller's pointer keeps its former value when the serial is unknown; only a match or -1
    // changes it.
    return false;
}

// Drops the noted addresses without writing to them, which makes it usable when the fields behind
// them are about to be deleted.
void MWSequenceManager::ClearPendingRefs()
{
    m_orderRefs.clear();
    m_elementRefs.clear();
    m_sequenceRefs.clear();
}

bool MWSequenceManager::Serialize(VCFile& file)
{
    MWSaveRecord counters(file, kSequenceManagerSource);
    counters.Field(MWOrder::gCounter)
        .Field(MWSequence::gCounter)
        .Field(MWSequenceElement::gCounter);
    // Checked before anything is cleared, so a load that fails here still has its former sequences
    // and queue.
    if (!counters.Ok()) {
        ReportMessage(1, kSequenceManagerSource, __LINE__, kCountersFailed);
        return false;
    }

    if (!file.IsReading()) {
        uint32_t count = static_cast<uint32_t>(sequences.size());
        if (!MWSaveRecord(file, kSequenceManagerSource).Field(count).Ok()) return false;
        for (const auto& sequence : sequences)
            if (!sequence->Serialize(file, true)) return false;
        // The queue follows the sequences in the file, so that on loading the steps it names by
        // serial already exist.
        uint32_t queued = static_cast<uint32_t>(queue.size());
        if (!MWSaveRecord(file, kSequenceManagerSource).Field(queued).Ok()) return false;
        for (MWSequenceElement* step : queue) {
            int32_t serial = step->serial;
            if (!MWSaveRecord(file, kSequenceManagerSource).Field(serial).Ok()) return false;
        }
        return MWSaveRecord(file, kSequenceManagerSource).EndWithMarker();
    }

    // Loading replaces everything held; a failure leaves the manager empty.
    queue.clear();
    std::vector<std::unique_ptr<MWSequence>> old;
    // With the member list emptied first, FreeSequences has no survivors to mend and only cleans
    // the queue and the engine's lists.
    old.swap(sequences);
    FreeSequences(old);
    // Shared exit for failures from here on; its answer is false so that callers can return it
    // directly.
    auto fail = [this]() {
        queue.clear();
        std::vector<std::unique_ptr<MWSequence>> built;
        built.swap(sequences);
        // The slots registered so far may lie inside what is deleted now.
        ClearPendingRefs();
        FreeSequences(built);
        return false;
    };

    uint32_t count = 0;
    if (!MWSaveRecord(file, kSequenceManagerSource).Field(count).Ok()) return fail();
    // Bounds the count by what the file can still hold before memory is reserved for it: 170 bytes
    // left allow 10 sequences. Dividing the bytes avoids the overflow that multiplying a huge
    // count could cause.
    if (count > file.GetBytesLeft() / kSmallestSequenceBytes) {
        ReportMessage(0, kSequenceManagerSource, __LINE__, kGeoSerializeFailed,
                      "sequence count too large");
        return fail();
    }
    sequences.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        auto sequence = std::make_unique<MWSequence>();
        const bool ok = sequence->Serialize(file, true);
        // Added before the result is looked at, so that a half-read sequence is also freed by
        // fail, after the addresses noted inside it are dropped.
        sequences.push_back(std::move(sequence));
        if (!ok) return fail();
    }

    uint32_t queued = 0;
    if (!MWSaveRecord(file, kSequenceManagerSource).Field(queued).Ok()) return fail();
    // Each entry is one serial of 4 bytes, so 40 bytes left allow 10 entries.
    if (queued > file.GetBytesLeft() / 4) {
        ReportMessage(0, kSequenceManagerSource, __LINE__, kGeoSerializeFailed,
                      "queue count too large");
        return fail();
    }
    for (uint32_t i = 0; i < queued; ++i) {
        int32_t serial = kNone;
        if (!MWSaveRecord(file, kSequenceManagerSource).Field(serial).Ok()) return fail();
        MWSequenceElement* step = nullptr;
        for (const auto& sequence : sequences) {
            for (const auto& held : sequence->elements)
                if (held->serial == serial) {
                    step = held.get();
                    break;
                }
            // The break above leaves only the inner loop; this one ends the search at the first
            // match.
            if (step != nullptr) break;
        }
        // Every queued entry is delivered: one that names no step is left out.
        if (step == nullptr) {
            ReportMessage(0, kSequenceManagerSource, __LINE__, kUnknownQueued, serial);
            continue;
        }
        queue.push_back(step);
    }
    if (!MWSaveRecord(file, kSequenceManagerSource).EndWithMarker()) return fail();
    return true;
}

// Answers true even when a serial is unknown: that is reported and the field stays null.
bool MWSequenceManager::FixUpPointers()
{
    // Indexes by serial; the first object in list order wins, as a walk would find it.
    std::unordered_map<int32_t, MWOrder*> orderBySerial;
    std::unordered_map<int32_t, MWSequenceElement*> stepBySerial;
    std::unordered_map<int32_t, MWSequence*> sequenceBySerial;
    for (const auto& sequence : sequences) {
        // emplace keeps an entry that is already there, which is what lets the first of two equal
        // serials win.
        sequenceBySerial.emplace(sequence->serial, sequence.get());
        for (const auto& step : sequence->elements) {
            stepBySerial.emplace(step->serial, step.get());
            for (const auto& order : step->orders)
                orderBySerial.emplace(order->serial, order.get());
        }
    }
    auto resolve = [](auto& refs, const auto& index, const char* text) {
        for (const auto& ref : refs) {
            const auto found = index.find(ref.serial);
            if (found != index.end())
                *ref.slot = found->second;
            else
                ReportMessage(0, kSequenceManagerSource, __LINE__, text, ref.serial);
        }
        // Emptied so that a later call cannot write through these addresses again.
        refs.clear();
    };
    resolve(m_orderRefs, orderBySerial, kUnresolvedOrder);
    resolve(m_elementRefs, stepBySerial, kUnresolvedElement);
    resolve(m_sequenceRefs, sequenceBySerial, kUnresolvedSequence);
    // Comes after the references are resolved, since it compares the pointers themselves and would
    // take an unfilled field for a broken link.
    RepairLinks();
    return true;
}

// The order of the elements decides what next and sequence must be, so those are rewritten. The
// right waiting link cannot be derived from it, so a bad one is only cut.
void MWSequenceManager::RepairLinks()
{
    // The steps that some waiting link already points to.
    std::unordered_set<const MWSequenceElement*> claimed;
    for (const auto& sequence : sequences) {
        auto& steps = sequence->elements;
        for (size_t i = 0; i < steps.size(); ++i) {
            MWSequenceElement* step = steps[i].get();
            MWSequenceElement* successor = i + 1 < steps.size() ? steps[i + 1].get() : nullptr;
            if (step->next != successor) {
                ReportMessage(0, kSequenceManagerSource, __LINE__, kBadLinkage);
                step->next = successor;
            }
            if (step->sequence != sequence.get()) {
                ReportMessage(0, kSequenceManagerSource, __LINE__, kBadOwner);
                step->sequence = sequence.get();
            }
            // A step waits behind one step at most.
            if (step->waiting != nullptr && !claimed.insert(step->waiting).second) {
                ReportMessage(0, kSequenceManagerSource, __LINE__, kBadWaiting);
                // The first claim in list order stands: if A and B both name C, A keeps the link
                // and B loses it.
                step->waiting = nullptr;
            }
        }
    }
    // Every step now has one predecessor at most, so a chain is a path or a ring; the steps
    // reached from a chain's head are on paths, and a ring is cut where it closes.
    std::unordered_set<const MWSequenceElement*> onPath;
    for (const auto& sequence : sequences)
        for (const auto& step : sequence->elements) {
            // A step that another one points to is not the head of a chain; it is reached from its
            // head, or lies on a ring.
            if (claimed.contains(step.get())) continue;
            for (const MWSequenceElement* at = step.get(); at != nullptr && !onPath.contains(at);
                 at = at->waiting)
                onPath.insert(at);
        }
    for (const auto& sequence : sequences)
        for (const auto& step : sequence->elements) {
            // What the pass from the heads did not reach lies on a ring.
            if (onPath.contains(step.get())) continue;
            MWSequenceElement* at = step.get();
            onPath.insert(at);
            // For a ring A, B, C entered at A, the walk stops at C because A is already marked. C
            // then loses its link, which leaves the path A, B, C.
            while (at->waiting != nullptr && !onPath.contains(at->waiting)) {
                at = at->waiting;
                onPath.insert(at);
            }
            if (at->waiting != nullptr) {
                ReportMessage(0, kSequenceManagerSource, __LINE__, kBadWaiting);
                at->waiting = nullptr;
            }
        }
}
