// The world in which the animal save target reads its records, and in which the seed maker writes
// them: a world object holding a bait (element 50), a horse and an animal of every other subtype.
// The input's first byte chooses the animal (its low three bits, the subtype; 0 the horse) and
// the saved game's version (bit 3).
#pragma once

#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementObject.h"
#include "World/MWEngine.h"

#include <cstdint>
#include <memory>

struct AnimalSaveFuzzWorld {
    static constexpr uint32_t kVersions[2] = {295, 0x100};
    static constexpr uint32_t kBaitId = 50;

    AnimalSaveFuzzWorld()
    {
        engine = std::make_unique<MWEngine>(nullptr, nullptr);
        bait = new MWElementObject;
        bait->id = kBaitId;
        engine->elementList.push_back(bait);
        for (uint32_t subtype = 0; subtype < 8; ++subtype) {
            MWElementActorAnimal* animal = subtype == 0 ? new MWElementActorHorse
                                                        : new MWElementActorAnimal(subtype);
            animal->id = 100 + subtype;
            engine->elementList.push_back(animal);
            animals[subtype] = animal;
        }
    }
    MWElementActorAnimal* Chosen(uint8_t choice) const { return animals[choice & 7]; }
    static uint32_t Version(uint8_t choice) { return kVersions[(choice >> 3) & 1]; }

    // The world owns its elements.
    std::unique_ptr<MWEngine> engine;
    MWElement* bait = nullptr;
    MWElementActorAnimal* animals[8] = {};
};
