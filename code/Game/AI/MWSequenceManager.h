// Placeholder for the sequence manager that the world owns: it keeps the sequences queued to it
// and counts the tick's calls. The behaviour subsystem replaces it.
#pragma once

#include "AI/MWSequence.h"

class VCFile;

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class MWSequenceManager {
public:
    // The manager owns the sequence from then on.
    void AddSequence(MWSequence* sequence) { sequences.emplace_back(sequence); }
    // Wraps one step into a sequence of its own.
    void AddSingleStep(MWSequenceElement* step);
    void DeleteFinishedSequences() { ++purgeCount; }
    void RunQueuedCommands() { ++commandRunCount; }
    // Whether the step still belongs to a sequence the manager holds.
    bool ContainsElement(const MWSequenceElement* step) const;
    // Until sequences end on their own, a step leaves the manager only through this.
    void ForgetElement(const MWSequenceElement* step) { forgotten.insert(step); }

    const std::vector<std::unique_ptr<MWSequence>>& Sequences() const { return sequences; }
    uint32_t purgeCount = 0;
    uint32_t commandRunCount = 0;

private:
    std::vector<std::unique_ptr<MWSequence>> sequences;
    std::set<const MWSequenceElement*> forgotten;

public:
    // Saves. Until the behaviour subsystem saves whole sequences, each step keeps only its
    // serial number, command, parameter and state, so that the world's references to steps
    // survive a save and load.
    bool Serialize(VCFile& file);
    // A step reference (serial number, -1 for none) resolved at once on reading; an unknown
    // serial number gives none.
    bool SerializeElementRefNow(VCFile& file, MWSequenceElement*& step);
    // A step reference filled on reading by FixUpPointers, once the sequences are read.
    bool SerializeSequenceRef(VCFile& file, MWSequenceElement*& slot);
    void FixUpPointers();
    // Forgets slots queued by a load that did not finish.
    void ClearPendingRefs() { pending.clear(); }
    MWSequenceElement* FindBySerial(uint32_t serial) const;

private:
    std::vector<std::pair<MWSequenceElement**, uint32_t>> pending;
};
