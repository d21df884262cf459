// The world in which the mobile save target reads its records, and in which the seed maker
// writes them: a world object whose hiking guide holds one way (its first waypoint with a
// command list), a mobile with two parts on it, and an animal to be named (element 60). The
// input's first byte chooses the saved game's version (its low two bits).
#pragma once

#include "AI/MWHikingGuide.h"
#include "AI/MWWaypoint.h"
#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWElementFXMasked.h"
#include "Elements/MWElementMobile.h"
#include "World/MWEngine.h"
#include "World/MWSector.h"

#include <cstdint>
#include <memory>
#include <vector>

struct MobileSaveFuzzWorld {
    static constexpr uint32_t kVersions[4] = {261, 275, 285, 295};
    static constexpr uint32_t kAnimalId = 60;

    MobileSaveFuzzWorld()
    {
        engine = std::make_unique<MWEngine>(nullptr, nullptr);
        // One entry, one choice: a wait of 5 ticks, then speed 3.
        const std::vector<uint8_t> commands{1, 0, 0, 5, 0, 1, 0, 100, 10, 0,
                                            8, 0, 131, 5, 0, 129, 0, 0, 64, 64};
        auto* first = new MWWaypoint;
        first->dataLength = static_cast<uint16_t>(commands.size());
        first->commands = std::make_unique<uint8_t[]>(commands.size());
        for (size_t i = 0; i < commands.size(); ++i) first->commands[i] = commands[i];
        auto* second = new MWWaypoint;
        second->x = 100;
        engine->hikingGuide.ways.push_back(
            std::make_unique<MWHikingGuide::Way>(MWHikingGuide::Way{first, second}));
        mobile = new MWElementMobile;
        mobile->walker.SetWay(0);
        engine->elementList.push_back(mobile);
        for (int i = 0; i < 2; ++i) {
            auto* part = new MWElementFXMasked;
            part->owner = mobile;
            engine->elementList.push_back(part);
            mobile->parts.push_back(part);
            mobile->partOffsets.push_back(VCGeoPoint2D());
        }
        for (const VCGeoPoint2D& corner : {VCGeoPoint2D(-10, -10), VCGeoPoint2D(10, -10),
                                           VCGeoPoint2D(10, 10), VCGeoPoint2D(-10, 10)})
            mobile->outline.AddPoint(corner);
        animal = new MWElementActorAnimal(1);
        animal->id = kAnimalId;
        engine->elementList.push_back(animal);
    }
    static uint32_t Version(uint8_t choice) { return kVersions[choice & 3]; }

    // The world owns its elements.
    std::unique_ptr<MWEngine> engine;
    MWElementMobile* mobile = nullptr;
    MWElementActorAnimal* animal = nullptr;
};
