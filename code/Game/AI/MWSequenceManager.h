// Placeholder for the sequence manager that the world owns: it keeps the sequences queued to it
// and counts the tick's calls. The behaviour subsystem replaces it.
#pragma once

#include "AI/MWSequence.h"

#include <cstdint>
#include <memory>
#include <set>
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
};
