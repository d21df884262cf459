// The one holder of the sequences being carried out in a mission: starts each sequence it is
// given, delivers queued steps once per tick, deletes finished sequences, and saves and
// restores them with every pointer between orders, steps and sequences. A member of MWEngine;
// its constructor publishes it through gInstance.
#pragma once

#include "AI/MWSequence.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class MWElement;
class MWOrder;
class VCFile;

class MWSequenceManager {
public:
    MWSequenceManager();
    ~MWSequenceManager();
    MWSequenceManager(const MWSequenceManager&) = delete;
    MWSequenceManager& operator=(const MWSequenceManager&) = delete;

    // The running mission's manager; null when none exists.
    static MWSequenceManager* gInstance;

    // Takes the sequence over and starts it; its first group is dispatched at once.
    MWSequence* AddSequence(MWSequence* sequence);
    // Wraps the step into a new sequence as its only group (index 1) and starts it.
    MWSequence* AddSingleStep(MWSequenceElement* step);
    // Carries the step out at once when it is an immediate command, else queues it.
    void Dispatch(MWSequenceElement* step);
    // Delivers the steps queued before this call; those queued meanwhile wait a tick.
    void RunQueuedCommands();
    // Deletes the finished sequences; their steps leave every list that still names them.
    void DeleteFinishedSequences();
    // Ends the queued check, passage, go-to and idle steps of that element.
    void AbortActorSequences(const MWElement* element);
    // Whether the step is one of the steps held; the pointer is never read through.
    bool ContainsElement(const MWSequenceElement* step) const;

    // Saves or loads the counters, every sequence with its links, and the queue.
    bool Serialize(VCFile& file);
    // References by serial (-1 for none). On loading the field is null at once and filled by
    // FixUpPointers, once everything that refers to these objects is loaded.
    bool SerializeOrderRef(VCFile& file, MWOrder*& order);
    bool SerializeElementRef(VCFile& file, MWSequenceElement*& step);
    bool SerializeSequenceRef(VCFile& file, MWSequence*& sequence);
    // A step reference resolved at once on loading; false when no held step has the serial.
    bool SerializeElementRefNow(VCFile& file, MWSequenceElement*& step);
    // Resolves the references registered by a load, then repairs what a file can break in the
    // links between steps; one report per repaired link.
    bool FixUpPointers();
    // Forgets the references registered by a load that did not finish.
    void ClearPendingRefs();

    // The sequences being carried out, in the order they were added; owned.
    std::vector<std::unique_ptr<MWSequence>> sequences;
    // Steps dispatched but not carried out at once, in arrival order.
    std::deque<MWSequenceElement*> queue;

private:
    template <typename T>
    struct PendingRef {
        T** slot;
        int32_t serial;
    };
    // Deletes the sequences after taking their steps out of the queue, the other steps'
    // links and the engine's step lists.
    void FreeSequences(std::vector<std::unique_ptr<MWSequence>>& doomed);
    void RepairLinks();

    std::vector<PendingRef<MWOrder>> m_orderRefs;
    std::vector<PendingRef<MWSequenceElement>> m_elementRefs;
    std::vector<PendingRef<MWSequence>> m_sequenceRefs;
};
