// The world in which the NPC save target reads its records, and in which the seed maker writes
// them: a world object with three civilians, the first of which (NPC index 0) takes the records
// and the other two stand ready to be watched. Made the same way in both programs, so that the
// element ids a seed names are the ids of the target's NPCs.
#pragma once

#include "Elements/MWElementActorNPCCivilian.h"
#include "World/MWEngine.h"

#include <cstdint>
#include <memory>

struct NpcSaveFuzzWorld {
    // The versions an input's first byte chooses from: before the spare byte, with it, and with
    // the heard noise.
    static constexpr uint32_t kVersions[4] = {278, 285, 290, 295};

    NpcSaveFuzzWorld()
    {
        engine = std::make_unique<MWEngine>(nullptr, nullptr);
        for (auto*& npc : npcs) {
            npc = new MWElementActorNPCCivilian;
            engine->elementList.push_back(npc);
        }
    }

    std::unique_ptr<MWEngine> engine;
    // Owned by the world's element list.
    MWElementActorNPCCivilian* npcs[3] = {};
};
