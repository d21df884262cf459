// The ordered elements of the behaviour: ascending chain keys whatever the order of insertion,
// the start and the neighbours in either direction, trimming, key ranges and removals.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "AI/MWArtificialIntelligence.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"

using namespace actortest;

namespace {

using NPC = RecordingNPC<>;

// Calls the ordered list of one NPC directly. Card makes an element without listing it, Fill makes
// and lists several, and Keys and Entries read the list back from front to end.
class OrderedTest : public ActorFixture {
protected:
    void SetUp() override
    {
        ActorFixture::SetUp();
        npc = NewActor<NPC>();
    }
    template <class T = MWElementObject>
    T* Card(float key)
    {
        auto* card = new T;
        card->chainKey = key;
        card->active = 1;
        engine->elementList.push_back(card);
        return card;
    }
    // Cards with the keys, added in that order.
    std::vector<MWElement*> Fill(const std::vector<float>& keys)
    {
        // The cards come back in the order of adding, not in the order of the list. After
        // Fill({10, 0}), card 0 has key 10 but stands last.
        std::vector<MWElement*> cards;
        for (float key : keys) {
            cards.push_back(Card(key));
            npc->AddOrdered(cards.back());
        }
        return cards;
    }
    std::vector<float> Keys()
    {
        std::vector<float> keys;
        for (uint32_t i = 0; i < npc->orderedElements.GetCount(); ++i)
            keys.push_back(
                static_cast<MWElementObject*>(*npc->orderedElements.GetAt(static_cast<int32_t>(i)))
                    ->chainKey);
        return keys;
    }
    // Compares the elements themselves, which is needed where two entries share a key and Keys
    // could not tell them apart.
    std::vector<MWElement*> Entries()
    {
        std::vector<MWElement*> entries;
        for (uint32_t i = 0; i < npc->orderedElements.GetCount(); ++i)
            entries.push_back(*npc->orderedElements.GetAt(static_cast<int32_t>(i)));
        return entries;
    }

    NPC* npc = nullptr;
};

TEST_F(OrderedTest, KeysAscendWhateverTheOrderOfAdding)
{
    // The keys must start in ascending order, because next_permutation ends the loop when it
    // returns to that order. Starting sorted gives the full 120 orders of five keys.
    std::array<float, 5> keys = {-10, 0, 5, 10, 20};
    do {
        npc->orderedElements.RemoveAll();
        Fill(std::vector<float>(keys.begin(), keys.end()));
        ASSERT_EQ(Keys(), (std::vector<float>{-10, 0, 5, 10, 20}))
            << keys[0] << " " << keys[1] << " " << keys[2] << " " << keys[3] << " " << keys[4];
    } while (std::next_permutation(keys.begin(), keys.end()));

    // Equal keys: the newer entry comes first; a projectile is ordered like an object.
    npc->orderedElements.RemoveAll();
    const std::vector<MWElement*> cards = Fill({10, 0});
    MWElement* newer = Card(10);
    npc->AddOrdered(newer);
    MWElement* shot = Card<MWElementProjectile>(5);
    npc->AddOrdered(shot);
    EXPECT_EQ(Entries(), (std::vector<MWElement*>{cards[1], shot, newer, cards[0]}));
}

TEST_F(OrderedTest, StartAndNeighboursInEitherDirection)
{
    EXPECT_EQ(npc->GetOrderedStart(), nullptr);
    // Added out of order, so that position in the vector and position in the list differ. The
    // names below give each card by its key.
    const std::vector<MWElement*> cards = Fill({20, 0, 30, 10});
    MWElement* k0 = cards[1];
    MWElement* k10 = cards[3];
    MWElement* k20 = cards[0];
    MWElement* k30 = cards[2];
    MWElement* unlisted25 = Card(25);
    MWElement* unlisted35 = Card(35);
    MWElement* unlistedBelow = Card(-5);
    struct Case {
        uint8_t direction;
        MWElement* of;
        MWElement* neighbour;
    } cases[] = {
        // Down the keys: the last entry below the element's key.
        {0, k20, k10},
        {0, k0, nullptr},
        {0, unlisted25, k20},
        {0, unlisted35, k30},
        {0, unlistedBelow, nullptr},
        // Up the keys: the first entry not below it, the element itself when it is listed.
        {1, k20, k20},
        {1, unlisted25, k30},
        {1, k30, k30},
        {1, unlisted35, nullptr},
        {1, unlistedBelow, k0},
    };
    for (const Case& c : cases) {
        npc->orderDirection = c.direction;
        EXPECT_EQ(npc->GetOrderedNeighbour(c.of), c.neighbour)
            << "direction " << int{c.direction} << ", key "
            << static_cast<MWElementObject*>(c.of)->chainKey;
    }
    // Direction 0 starts at the lowest key and direction 1 at the highest.
    npc->orderDirection = 0;
    EXPECT_EQ(npc->GetOrderedStart(), k0);
    npc->orderDirection = 1;
    EXPECT_EQ(npc->GetOrderedStart(), k30);
}

TEST_F(OrderedTest, TrimmingFromTheFarEnd)
{
    // The key itself is cut off too. In direction 0 the entries from the key upward go, so 20
    // leaves 0 and 10; in direction 1 those up to the key go, so 10 leaves 20 and 30. A key beyond
    // the entries, such as 30.5 in direction 0, removes nothing.
    struct Case {
        uint8_t direction;
        float key;
        std::vector<float> left;
    } cases[] = {
        {0, 20, {0, 10}}, {0, 15, {0, 10}},  {0, 30.5f, {0, 10, 20, 30}},
        {0, -5, {}},      {1, 10, {20, 30}}, {1, -1, {0, 10, 20, 30}},
        {1, 30, {}},
    };
    for (const Case& c : cases) {
        npc->orderedElements.RemoveAll();
        Fill({0, 10, 20, 30});
        npc->orderDirection = c.direction;
        npc->TrimOrdered(c.key);
        EXPECT_EQ(Keys(), c.left) << "direction " << int{c.direction} << ", key " << c.key;
    }
}

TEST_F(OrderedTest, RemovalsByKeyRangeElementAndActivity)
{
    // Both ends belong to the range and may be given in either order: 5 to 25 and 25 to 5 each
    // remove 5, 10, 20 and 25. With equal ends just that key goes.
    struct Range {
        float a, b;
        std::vector<float> left;
    } ranges[] = {
        {5, 25, {0, 30}},
        {25, 5, {0, 30}},
        {10, 10, {0, 5, 20, 25, 30}},
        {31, 40, {0, 5, 10, 20, 25, 30}},
    };
    for (const Range& r : ranges) {
        npc->orderedElements.RemoveAll();
        Fill({0, 5, 10, 20, 25, 30});
        npc->RemoveOrderedKeyRange(r.a, r.b);
        EXPECT_EQ(Keys(), r.left) << r.a << " to " << r.b;
    }

    npc->orderedElements.RemoveAll();
    const std::vector<MWElement*> cards = Fill({0, 10, 20, 30});
    // The same card twice: one removal takes the first entry only.
    npc->AddOrdered(cards[1]);
    npc->RemoveOrdered(cards[1]);
    EXPECT_EQ(Entries(), (std::vector<MWElement*>{cards[0], cards[1], cards[2], cards[3]}));
    // This new card has the same key as a listed one but is a different element. Removal goes by
    // the element, so the list keeps its four entries.
    npc->RemoveOrdered(Card(10));
    EXPECT_EQ(npc->orderedElements.GetCount(), 4u) << "an unlisted card removes nothing";

    cards[0]->active = 0;
    cards[2]->active = 0;
    // The adding and removing above may have set the mark already. Cleared here, it can only be
    // set again by the removal of the inactive cards.
    npc->orderedElements.ClearChanged();
    npc->RemoveInactiveOrdered();
    EXPECT_EQ(Entries(), (std::vector<MWElement*>{cards[1], cards[3]}));
    EXPECT_TRUE(npc->orderedElements.IsChanged());
}

} // namespace
