// The world in which the projectile save target reads its records, and in which the seed maker
// writes them: a world object holding a human target (element 41) and the projectile that reads
// (element 20). The input's first byte chooses the saved game's version (its low two bits: the
// current one, the first with the cruise height, the first with floor points, one before them).
#pragma once

#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementProjectile.h"
#include "World/MWEngine.h"

#include <cstdint>
#include <memory>

struct ProjectileSaveFuzzWorld {
    static constexpr uint32_t kVersions[4] = {295, 293, 290, 288};
    static constexpr uint32_t kProjectileId = 20;
    static constexpr uint32_t kTargetId = 41;

    ProjectileSaveFuzzWorld()
    {
        engine = std::make_unique<MWEngine>(nullptr, nullptr);
        projectile = Add(new MWElementProjectile, kProjectileId);
        target = Add(new MWElementActorHuman, kTargetId);
    }
    static uint32_t Version(uint8_t choice) { return kVersions[choice & 3]; }

    template <class T>
    T* Add(T* element, uint32_t id)
    {
        element->id = id;
        engine->elementList.push_back(element);
        return element;
    }

    // The world owns its elements.
    std::unique_ptr<MWEngine> engine;
    MWElementProjectile* projectile = nullptr;
    MWElementActorHuman* target = nullptr;
};
