// The ordered elements: the objects and projectiles a hostile NPC works through, by their
// chain keys. The list keeps ascending keys; the order direction picks the end it is taken
// from (0 the lowest key).
#include "AI/MWArtificialIntelligence.h"

#include <utility>

#include "Elements/MWElementObject.h"

namespace {

// Only objects and projectiles carry a key; anything else counts as 0.
float KeyOf(MWElement* element)
{
    const MWElementObject* object = MWElementObject::FromElement(element);
    return object != nullptr ? object->chainKey : 0.0f;
}

} // namespace

void MWArtificialIntelligence::AddOrdered(MWElement* element)
{
    if (element == nullptr) return;
    const float key = KeyOf(element);
    const auto count = static_cast<int32_t>(orderedElements.GetCount());
    // Before the first entry whose key is not below: a newer entry goes before its equals.
    for (int32_t i = 0; i < count; ++i) {
        if (KeyOf(*orderedElements.GetAt(i)) >= key) {
            orderedElements.InsertAt(element, i);
            return;
        }
    }
    orderedElements.AddTail(element);
}

void MWArtificialIntelligence::RemoveOrdered(MWElement* element)
{
    const int32_t index = orderedElements.IndexOf(element, true);
    if (index >= 0) orderedElements.RemoveAt(index);
}

void MWArtificialIntelligence::RemoveInactiveOrdered()
{
    for (auto i = static_cast<int32_t>(orderedElements.GetCount()) - 1; i >= 0; --i) {
        MWElement* element = *orderedElements.GetAt(i);
        if (element == nullptr || element->active == 0) orderedElements.RemoveAt(i);
    }
}

void MWArtificialIntelligence::RemoveOrderedKeyRange(float a, float b)
{
    if (b < a) std::swap(a, b);
    for (auto i = static_cast<int32_t>(orderedElements.GetCount()) - 1; i >= 0; --i) {
        const float key = KeyOf(*orderedElements.GetAt(i));
        if (key >= a && key <= b) orderedElements.RemoveAt(i);
    }
}

void MWArtificialIntelligence::TrimOrdered(float key)
{
    if (orderDirection == 0) {
        while (!orderedElements.IsEmpty()) {
            const auto last = static_cast<int32_t>(orderedElements.GetCount()) - 1;
            if (KeyOf(*orderedElements.GetAt(last)) < key) break;
            orderedElements.RemoveAt(last);
        }
    } else {
        while (!orderedElements.IsEmpty() && KeyOf(*orderedElements.GetAt(0)) <= key)
            orderedElements.RemoveHead();
    }
}

MWElement* MWArtificialIntelligence::GetOrderedStart()
{
    if (orderedElements.IsEmpty()) return nullptr;
    const int32_t end =
        orderDirection == 0 ? 0 : static_cast<int32_t>(orderedElements.GetCount()) - 1;
    return *orderedElements.GetAt(end);
}

MWElement* MWArtificialIntelligence::GetOrderedNeighbour(MWElement* element)
{
    const float key = KeyOf(element);
    const auto count = static_cast<int32_t>(orderedElements.GetCount());
    // Direction 0 steps down the keys, any other up; the first entry not below the key
    // divides the two.
    int32_t split = 0;
    while (split < count && KeyOf(*orderedElements.GetAt(split)) < key) ++split;
    if (orderDirection == 0) return split > 0 ? *orderedElements.GetAt(split - 1) : nullptr;
    return split < count ? *orderedElements.GetAt(split) : nullptr;
}
