// Wins our town mission through the game's own orders, as the player's clicks give them, one
// frame at a time from the mission's frame observer: the gambler and the binder walk into the
// dark lane by the house, which brings the villain out to his post at its foot; once he stands
// there the view turns to him, the gambler kicks him down from behind and the binder ties him up.
#pragma once

#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWSprite.h"
#include "Flow/MWGame.h"
#include "Posse/GameInput.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOpal.h"
#include "SampleData/SampleTownLevel.h"
#include "SampleData/SampleTownScript.h"
#include "ScriptAPI/MWScriptActorState.h"
#include "World/MWEngine.h"

#include <cstdint>

class TownVictoryOrders {
public:
    // The frames at which each step came (0: not yet).
    uint32_t outAt = 0;
    uint32_t downAt = 0;
    uint32_t tiedAt = 0;
    int kicks = 0;

    static MWElementActorNPCVillain* Villain(MWEngine& world)
    {
        for (MWElementActorNPC* npc : world.npcList)
            if (auto* villain = dynamic_cast<MWElementActorNPCVillain*>(npc);
                villain != nullptr && villain->reservedWord == SampleTownLevel::kVillainElement)
                return villain;
        return nullptr;
    }

    // False when the mission lacks the villain or either member.
    bool Step(MWGame& game)
    {
        MWEngine& world = *game.engine;
        MWElementActorNPCVillain* villain = Villain(world);
        if (villain == nullptr || world.opal == nullptr || world.hollis == nullptr) return false;
        const uint32_t frame = game.framesRun;
        switch (m_phase) {
        case Phase::ToTheLane:
            world.SelectByMask(MWEngine::kBitOpal | MWEngine::kBitHollis);
            world.HoverDefaultMode(m_record, kAmbush);
            world.ClickDefaultMode(m_record, kAmbush);
            m_phase = Phase::WaitForHim;
            break;
        case Phase::WaitForHim:
            if (outAt == 0 && villain->active != 0) outAt = frame;
            if (outAt != 0 && AtHisPost(*villain)) {
                // The player looks at the lane: the villain is drawn where he stands.
                world.CenterCameraOnElement(villain);
                m_nextKick = frame + 2;
                m_phase = Phase::Kick;
            }
            break;
        case Phase::Kick:
            if (villain->sprite->posture == MWPositionInterface::kPostureLying &&
                villain->stunned != 0) {
                downAt = frame;
                world.SelectByMask(MWEngine::kBitHollis);
                world.HoverTieUpMode(m_record, OnBody(*villain));
                world.ExecuteTieUpMode(m_record, OnBody(*villain));
                m_phase = Phase::Tie;
            } else if (frame >= m_nextKick && kicks < kMostKicks) {
                ++kicks;
                m_nextKick = frame + kKickGap;
                world.SelectByMask(MWEngine::kBitOpal);
                world.HoverKickMode(m_record, OnBody(*villain));
                world.ExecuteKickMode(m_record, OnBody(*villain));
            }
            break;
        case Phase::Tie:
            if (tiedAt == 0 &&
                ScriptNatives::GetPosture(villain->GetHandle()) == SampleTownScript::kTiedPosture)
                tiedAt = frame;
            break;
        }
        return true;
    }

private:
    enum class Phase {
        ToTheLane,
        WaitForHim,
        Kick,
        Tie
    };
    // Where the two wait, in the lane above the villain's post.
    static constexpr VCGeoPoint2D kAmbush{1030, 790};
    static constexpr int kMostKicks = 2;
    static constexpr uint32_t kKickGap = 150;

    static bool AtHisPost(const MWElementActorNPCVillain& villain)
    {
        const LevelPoint post = SampleTownLevel::kVillainPost;
        return villain.GetPosition().VectorFrom(VCGeoPoint2D(post.x, post.y)).Length() < 6.0f;
    }
    // A click on a standing man's body, above his ground point.
    static VCGeoPoint2D OnBody(const MWElement& target)
    {
        const VCGeoPoint2D ground = target.sprite->groundPoint;
        return VCGeoPoint2D(ground.x, ground.y - 20.0f);
    }

    Phase m_phase = Phase::ToTheLane;
    GameInput m_record = [] {
        GameInput record;
        record.mouseEvents = 0x01;
        return record;
    }();
    uint32_t m_nextKick = 0;
};
