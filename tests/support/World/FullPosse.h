// Every member of the posse in a world built in code, every ability on and every item there with
// its object and a count of the test's choosing: the world the order and posse query tests share.
#pragma once

#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "World/MWEngine.h"

#include <cstdint>

namespace fullposse {

// Fills a world with the six posse members and their items, so that a test only chooses how many
// of each stackable item there are. The counts default to 0 and are copied into the members as
// given, while single items are simply marked as held. A test that sets only parsonThrows to 3
// gets a throwCount of 3 on the parson and 0 for the other counts.
struct Stocks {
    int16_t parsonThrows = 0;
    int16_t parsonRounds = 0;
    int16_t parsonHeals = 0;
    int16_t hollisThrows = 0;
    int16_t opalCards = 0;
    int16_t olmedoBottles = 0;
    int16_t olmedoStones = 0;
    int16_t fenwuPeanuts = 0;
    int16_t fenwuDoses = 0;
};

// A new element in the world's list.
template <typename T>
T* AddTo(MWEngine& engine)
{
    // The list and the caller share this one pointer, and nothing here deletes it.
    T* element = new T();
    engine.elementList.push_back(element);
    return element;
}

// Meant for one call per world: a second call would append another full set to the element list
// and repoint the engine's members to it, leaving the first set listed.
inline void AddFullPosse(MWEngine& engine, const Stocks& stocks)
{
    engine.brannock = AddTo<MWBrannock>(engine);
    engine.parson = AddTo<MWParson>(engine);
    engine.hollis = AddTo<MWHollis>(engine);
    engine.opal = AddTo<MWOpal>(engine);
    engine.olmedo = AddTo<MWOlmedo>(engine);
    engine.fenwu = AddTo<MWFenwu>(engine);
    // Must follow the six assignments above, since the result of GetMember is dereferenced without
    // a null check.
    for (uint16_t bit : MWEngine::kPosseBits) engine.GetMember(bit)->abilityAvailable.fill(1);
    MWBrannock& brannock = *engine.brannock;
    brannock.watch = AddTo<MWElementObject>(engine);
    // The dagger is the one item made as a projectile; the others are plain objects.
    brannock.dagger = AddTo<MWElementProjectile>(engine);
    brannock.holdsWatch = brannock.holdsDagger = 1;
    MWParson& parson = *engine.parson;
    parson.personalObject = AddTo<MWElementObject>(engine);
    // Templates are made even when their count is 0, so a test can have the object present with
    // none in stock.
    parson.throwTemplate = AddTo<MWElementObject>(engine);
    parson.holdsPersonalObject = 1;
    parson.throwCount = stocks.parsonThrows;
    parson.secondFirearmRounds = stocks.parsonRounds;
    parson.healCount = stocks.parsonHeals;
    MWHollis& hollis = *engine.hollis;
    hollis.throwTemplate = AddTo<MWElementObject>(engine);
    hollis.throwCount = stocks.hollisThrows;
    hollis.personalObject = AddTo<MWElementObject>(engine);
    hollis.holdsPersonalObject = 1;
    hollis.charge = AddTo<MWElementObject>(engine);
    hollis.holdsCharge = 1;
    engine.opal->throwItem = AddTo<MWElementObject>(engine);
    engine.opal->throwItemCount = stocks.opalCards;
    MWOlmedo& olmedo = *engine.olmedo;
    olmedo.placeTemplate = AddTo<MWElementObject>(engine);
    olmedo.throwTemplate = AddTo<MWElementObject>(engine);
    olmedo.placeCount = stocks.olmedoBottles;
    olmedo.throwCount = stocks.olmedoStones;
    MWFenwu& fenwu = *engine.fenwu;
    fenwu.peanutTemplate = AddTo<MWElementObject>(engine);
    fenwu.luminaDoseTemplate = AddTo<MWElementObject>(engine);
    fenwu.peanutCount = stocks.fenwuPeanuts;
    fenwu.luminaDoseCount = stocks.fenwuDoses;
    fenwu.companionPresent = 1;
    // Comes last, so that the list is rebuilt with the members, abilities and items already in
    // place.
    engine.RebuildPosseList();
}

} // namespace fullposse
