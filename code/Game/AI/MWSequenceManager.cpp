#include "AI/MWSequenceManager.h"

void MWSequenceManager::AddSingleStep(MWSequenceElement* step)
{
    auto* sequence = new MWSequence;
    step->AppendTo(*sequence);
    AddSequence(sequence);
}

bool MWSequenceManager::ContainsElement(const MWSequenceElement* step) const
{
    return !forgotten.contains(step);
}
