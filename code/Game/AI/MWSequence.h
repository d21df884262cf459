// Placeholder for a chain of steps queued to the sequence manager; owns its steps. The
// behaviour subsystem replaces it.
#pragma once

#include "AI/MWSequenceElement.h"

#include <memory>
#include <vector>

class MWSequence {
public:
    // The sequence owns the step from then on.
    void Append(MWSequenceElement* step) { steps.emplace_back(step); }
    const std::vector<std::unique_ptr<MWSequenceElement>>& Steps() const { return steps; }

private:
    std::vector<std::unique_ptr<MWSequenceElement>> steps;
};
