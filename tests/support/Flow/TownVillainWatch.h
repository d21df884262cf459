// The villain of our town mission watched frame by frame: the frames at which he came out of his
// house, lay knocked down and lay tied up (captured alive: the posture the binder's tie leaves).
#pragma once

#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWSprite.h"
#include "SampleData/SampleTownLevel.h"
#include "SampleData/SampleTownScript.h"
#include "ScriptAPI/MWScriptActorState.h"
#include "World/MWEngine.h"

#include <cstdint>

class TownVillainWatch {
public:
    // The frames at which each came (0: not yet).
    uint32_t outAt = 0;
    uint32_t downAt = 0;
    uint32_t tiedAt = 0;

    static MWElementActorNPCVillain* Villain(MWEngine& world)
    {
        for (MWElementActorNPC* npc : world.npcList)
            if (auto* villain = dynamic_cast<MWElementActorNPCVillain*>(npc);
                villain != nullptr && villain->reservedWord == SampleTownLevel::kVillainElement)
                return villain;
        return nullptr;
    }
    // The villain's posture as the level script reads it; -1 without him.
    static int Posture(MWEngine& world)
    {
        MWElementActorNPCVillain* villain = Villain(world);
        return villain != nullptr ? ScriptNatives::GetPosture(villain->GetHandle()) : -1;
    }

    // False when the mission lacks the villain.
    bool Step(MWEngine& world, uint32_t frame)
    {
        MWElementActorNPCVillain* villain = Villain(world);
        if (villain == nullptr) return false;
        if (outAt == 0 && villain->active != 0) outAt = frame;
        if (downAt == 0 && villain->sprite->posture == MWPositionInterface::kPostureLying &&
            villain->stunned != 0)
            downAt = frame;
        if (tiedAt == 0 && Posture(world) == SampleTownScript::kTiedPosture) tiedAt = frame;
        return true;
    }
};
