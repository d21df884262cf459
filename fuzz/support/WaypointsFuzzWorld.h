// The world in which the waypoint command target runs its streams, and whose shape the seed
// maker describes: a world object with a villain and a civilian, and two ways, one of five
// waypoints and one of a single waypoint. An input's first byte sets the run up; the rest is the
// command stream, which the chosen NPC runs from a buffer of exactly its size, or a waypoint's
// command bytes, from which a command list is chosen for the NPC's walker and run.
#pragma once

#include "AI/MWArtificialIntelligence.h"
#include "AI/MWCommandListChoice.h"
#include "AI/MWHikingGuide.h"
#include "AI/MWWaypoint.h"
#include "Elements/MWElementActorNPCCivilian.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "World/MWEngine.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

struct WaypointsFuzzWorld {
    // The first byte: bit 0 the villain, bit 1 the one-waypoint way, bit 2 wait pending, bit 3
    // keep the index, bits 4 to 6 the waypoint the walker stands at, bit 7 the rest are a
    // waypoint's command bytes to choose a list from.
    static constexpr uint8_t kVillain = 0x01;
    static constexpr uint8_t kShortWay = 0x02;
    static constexpr uint8_t kWaitPending = 0x04;
    static constexpr uint8_t kKeepIndex = 0x08;
    static constexpr uint8_t kWaypointShift = 4;
    static constexpr uint8_t kChooseList = 0x80;

    WaypointsFuzzWorld()
    {
        engine = std::make_unique<MWEngine>(nullptr, nullptr);
        villain = new MWElementActorNPCVillain;
        civilian = new MWElementActorNPCCivilian;
        engine->elementList.push_back(villain);
        engine->elementList.push_back(civilian);
        for (size_t count : {size_t{5}, size_t{1}}) {
            auto way = std::make_unique<MWHikingGuide::Way>();
            for (size_t i = 0; i < count; ++i) {
                auto* waypoint = new MWWaypoint;
                waypoint->x = static_cast<int16_t>(40 * i);
                way->push_back(waypoint);
            }
            guide.ways.push_back(std::move(way));
        }
    }

    // Runs one input; false when it holds no set-up byte.
    bool Run(const uint8_t* data, size_t size)
    {
        if (size < 1) return false;
        const uint8_t setup = data[0];
        MWElementActorNPC* npc = (setup & kVillain) != 0
                                     ? static_cast<MWElementActorNPC*>(villain)
                                     : static_cast<MWElementActorNPC*>(civilian);
        const uint16_t way = (setup & kShortWay) != 0 ? 1 : 0;
        const size_t length = size - 1 > 0xFFFF ? 0xFFFF : size - 1;
        auto stream = std::make_unique<uint8_t[]>(length);
        if (length != 0) std::memcpy(stream.get(), data + 1, length);
        npc->state = MWArtificialIntelligence::kStateRoutine;
        npc->behaviourCode = MWArtificialIntelligence::kBehaviourAtWaypoint;
        npc->patrolWalker.SetWay(way);
        npc->patrolWalker.SetWaypointIndex(
            static_cast<uint8_t>(((setup >> kWaypointShift) & 7) % guide.ways[way]->size()));
        npc->waitPending = (setup & kWaitPending) != 0 ? 1 : 0;
        npc->commandCursor = stream.get();
        npc->commandsLeft = static_cast<uint16_t>(length);
        if ((setup & kChooseList) != 0) {
            MWCommandList list;
            if (ChooseCommandList(stream.get(), length, npc->patrolWalker, list) ==
                MWCommandListResult::Chosen) {
                npc->commandCursor = list.commands;
                npc->commandsLeft = list.length;
                npc->ExecuteWaypointCommands((setup & kKeepIndex) != 0);
            }
        } else {
            npc->ExecuteWaypointCommands((setup & kKeepIndex) != 0);
        }
        // The stream is gone: nothing may read it again.
        npc->commandCursor = nullptr;
        npc->commandsLeft = 0;
        return true;
    }

    std::unique_ptr<MWEngine> engine;
    MWHikingGuide guide;
    // Owned by the world's element list.
    MWElementActorNPCVillain* villain = nullptr;
    MWElementActorNPCCivilian* civilian = nullptr;
};
