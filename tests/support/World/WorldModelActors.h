// Test support: one element of each kind that connections and lifts tell apart, in a fixed order,
// so that a table row can give its answer for all of them as one string of 'Y' and '-'.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Elements/MWElement.h"
#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWElementKind.h"
#include "support/TestElement.h"

class WorldModelActors {
public:
    // The order of the answer strings.
    static constexpr const char* kLegend =
        "Brannock Hollis Parson Opal Olmedo Fenwu civilian hostile horse animal-1 animal-7";

    WorldModelActors()
    {
        for (uint32_t kind :
             {MWElementKind::kBrannock, MWElementKind::kHollis, MWElementKind::kParson,
              MWElementKind::kOpal, MWElementKind::kOlmedo, MWElementKind::kFenwu,
              MWElementKind::kCivilian, MWElementKind::kVillain, MWElementKind::kHorse})
            Add(std::make_unique<TestElement>(), kind);
        for (uint32_t subtype : {1u, 7u}) {
            auto animal = std::make_unique<MWElementActorAnimal>();
            animal->subtype = subtype;
            Add(std::move(animal), subtype == 7 ? MWElementKind::kAnimalSubtype7 : 0x3);
        }
    }

    // 'Y' where the predicate holds for the actor of that position, '-' elsewhere.
    template <typename Predicate>
    std::string Answers(Predicate predicate) const
    {
        std::string answers;
        for (const auto& actor : actors) answers += predicate(actor.get()) ? 'Y' : '-';
        return answers;
    }

    const MWElement* Get(size_t index) const { return actors[index].get(); }

private:
    void Add(std::unique_ptr<MWElement> actor, uint32_t kind)
    {
        actor->kind = kind;
        actors.push_back(std::move(actor));
    }

    std::vector<std::unique_ptr<MWElement>> actors;
};
