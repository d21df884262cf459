// The world in which the object save target reads its records, and in which the seed maker writes
// them: a world object holding three animals (elements 31 to 33), a template object (40), a human
// (41) and the object that reads (20). The input's first byte chooses the saved game's version
// (bit 0).
#pragma once

#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementObject.h"
#include "World/MWEngine.h"

#include <cstdint>
#include <memory>

struct ObjectSaveFuzzWorld {
    static constexpr uint32_t kVersions[2] = {295, 0x100};
    static constexpr uint32_t kObjectId = 20;
    static constexpr uint32_t kFirstAnimalId = 31;
    static constexpr uint32_t kTemplateId = 40;
    static constexpr uint32_t kHumanId = 41;

    ObjectSaveFuzzWorld()
    {
        engine = std::make_unique<MWEngine>(nullptr, nullptr);
        object = Add(new MWElementObject, kObjectId);
        for (uint32_t i = 0; i < 3; ++i)
            animals[i] = Add(new MWElementActorAnimal(1), kFirstAnimalId + i);
        templateObject = Add(new MWElementObject, kTemplateId);
        human = Add(new MWElementActorHuman, kHumanId);
    }
    static uint32_t Version(uint8_t choice) { return kVersions[choice & 1]; }

    template <class T>
    T* Add(T* element, uint32_t id)
    {
        element->id = id;
        engine->elementList.push_back(element);
        return element;
    }

    // The world owns its elements.
    std::unique_ptr<MWEngine> engine;
    MWElementObject* object = nullptr;
    MWElementActorAnimal* animals[3] = {};
    MWElementObject* templateObject = nullptr;
    MWElementActorHuman* human = nullptr;
};
