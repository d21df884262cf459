// The ordered elements: the objects and projectiles a hostile NPC works through, by their
// chain keys.
#include "AI/MWArtificialIntelligence.h"

void MWArtificialIntelligence::AddOrdered(MWElement* element) { (void)element; }

void MWArtificialIntelligence::RemoveOrdered(MWElement* element) { (void)element; }

void MWArtificialIntelligence::RemoveInactiveOrdered() {}

void MWArtificialIntelligence::RemoveOrderedKeyRange(float a, float b)
{
    (void)a;
    (void)b;
}

void MWArtificialIntelligence::TrimOrdered(float key) { (void)key; }

MWElement* MWArtificialIntelligence::GetOrderedStart() { return nullptr; }

MWElement* MWArtificialIntelligence::GetOrderedNeighbour(MWElement* element)
{
    (void)element;
    return nullptr;
}
