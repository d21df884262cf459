// Test support for animals: a world of 1000 x 700 with the hand-drawn grid (no walls, so every
// point on it is reachable), animals of a subtype placed in it, and the go-to steps they queue.
#pragma once

#include <vector>

#include "AI/MWSequenceElement.h"
#include "Elements/MWElementActorAnimal.h"
#include "Platform/ShellRandom.h"
#include "support/Elements/ActorGridSupport.h"
#include "support/Elements/OrderTestSupport.h"

namespace actortest {

class AnimalFixture : public OrderFixture {
protected:
    void SetUp() override
    {
        OrderFixture::SetUp();
        engine->levelSize = VCGeoVector2D(1000, 700);
        engine->eventLogSwitch = 1;
        ShellSeedRandom(1);
        MWElementActorAnimal::gAnimalCounter = 0;
    }
    void TearDown() override
    {
        OrderFixture::TearDown();
        ShellSeedRandom(1);
    }
    // An animal of the world at the point, on the grid, its behaviour set up.
    MWElementActorAnimal* Animal(uint32_t subtype, float x = 400, float y = 300)
    {
        auto* animal = new MWElementActorAnimal(subtype);
        GiveBoxes(*animal);
        spritetest::GiveActionRows(*animal->sprite);
        animal->grid = &placement.grid;
        Put(*animal, x, y);
        engine->elementList.push_back(animal);
        animal->InitBehaviour();
        animal->SetRoamBox();
        return animal;
    }
    static void Put(MWElement& element, float x, float y)
    {
        element.sprite->SetPosition(VCGeoPoint2D(x, y));
        element.sprite->Update();
    }
    // Every step of the sequences held that the element acts in, in order.
    std::vector<MWSequenceElement*> StepsOf(const MWElement* element)
    {
        std::vector<MWSequenceElement*> steps;
        for (const auto& sequence : Manager().sequences)
            for (const auto& step : sequence->elements)
                if (step->actor == element) steps.push_back(step.get());
        return steps;
    }
    void ForgetSteps() { Manager().queue.clear(), Manager().sequences.clear(); }

    PlacementGrid placement;
};

} // namespace actortest
