// The hostile behaviour's shared test level: a yard with a house (a building with a front and a
// back door) and a shed without doors, written through the level writer's tactical hunk with every kind of tactical point
// (rally, siesta and seek points, a hide point and a hot corner), a manned gun, real villains
// that log the events they are handed, posse stand-ins, the recording sequence manager, a
// report sink and a fixed seed. What a villain did is logged as lines (state and behaviour,
// alert, vision, timer, phrase, go-to, steps, events) for golden logs.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "AI/MWArtificialMalignity.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSpeechStimulus.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWFirearm.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "Posse/MWBrannock.h"
#include "World/MWSectorBuilding.h"
#include "support/AI/TacticalLevelSupport.h"
#include "support/ReportCollector.h"

namespace hostiletest {

using Hostile = MWArtificialMalignity;
using AI = MWArtificialIntelligence;

// Every hostile test starts from this seed.
constexpr uint32_t kSeed = 5501;
constexpr uint32_t kStartTick = 1000;

// A real villain that keeps the codes of the events it is handed, in order.
class Gunman : public MWElementActorNPCVillain {
public:
    Gunman() { kind = MWElementKind::kVillain; }
    bool HandleEvent(const MWAIEvent& event) override
    {
        handed.push_back(event.code);
        return MWElementActorNPCVillain::HandleEvent(event);
    }
    std::vector<int32_t> handed;
};

// A posse member standing in: a player character whose order code (its action code), front
// test and character index the test sets.
class PosseStandIn : public MWBrannock {
public:
    bool IsElementInFront(MWElement* other) override
    {
        (void)other;
        return facing;
    }
    uint8_t GetIndex() override
    {
        return characterIndex >= 0 ? static_cast<uint8_t>(characterIndex) : MWBrannock::GetIndex();
    }
    bool facing = false;
    int32_t characterIndex = -1;
};

class HostileFixture : public tacticaltest::TacticalFixture {
protected:
    void SetUp() override
    {
        TacticalFixture::SetUp();
        engine->tickCounter = kStartTick;
        AI::gVote = AI::VoteAccumulator();
        AI::gNestingDepth = 0;
        MWSpeechStimulus::gRecords.RemoveAll();
        ShellSeedRandom(kSeed);

        house = level->Area("house", MWSectorBuilding::kKind);
        frontDoor = level->Door("front", yard, VCGeoPoint2D(300, 200), house,
                                VCGeoPoint2D(300, 240), MWConnection::kKindBuilding);
        backDoor = level->Door("back", yard, VCGeoPoint2D(400, 200), house, VCGeoPoint2D(400, 240),
                               MWConnection::kKindBuilding);
        shed = level->Area("shed", MWSectorBuilding::kKind);
        level->Finish();
        LoadTactical({Rally(600, 400, 30), Siesta(620, 100), Seek(500, 300), Seek(200, 500)});
        hidePoint = AddCombatPoint<tacticaltest::Cover>(250, 150);
        corner = AddCombatPoint<tacticaltest::Corner>(350, 150);
        gun = new MWElementObject;
        gun->kind = MWElementKind::kObject;
        gun->subtype = 12;
        gun->quantity = 30;
        gun->active = 1;
        gun->sprite->SetPosition(VCGeoPoint2D(700, 300));
        gun->sprite->motionArea = yard;
        gun->sprite->Update();
        engine->elementList.push_back(gun);
        level->names[gun] = "gun";
        firearm.roundsPerLoad = 6;
    }

    // A villain of the routine at the point (in the yard unless an area is given), armed
    // with a six-shot firearm, its rounds full.
    Gunman* Guard(float x, float y, MWSector* area = nullptr)
    {
        auto* npc =
            Stand<Gunman>(x, y, area != nullptr ? static_cast<MWSectorMotionArea*>(area) : nullptr);
        npc->stepManager = &engine->sequenceManager;
        npc->weapon = &firearm;
        npc->state = 2;
        npc->behaviourCode = 128;
        npc->postLocation = PlaceAt(x, y);
        char name[16];
        std::snprintf(name, sizeof name, "v%zu", ++villainCount);
        level->names[npc] = name;
        return npc;
    }
    // A posse member standing at the point, listed in the posse.
    PosseStandIn* Member(float x, float y, MWSector* area = nullptr)
    {
        auto* member = Stand<PosseStandIn>(
            x, y, area != nullptr ? static_cast<MWSectorMotionArea*>(area) : nullptr);
        engine->posseList.AddTail(member);
        char name[16];
        std::snprintf(name, sizeof name, "pc%u",
                      static_cast<unsigned>(engine->posseList.GetCount() - 1));
        level->names[member] = name;
        return member;
    }
    MWLocation PlaceAt(float x, float y, MWSector* area = nullptr)
    {
        MWLocation place;
        place.x = x;
        place.y = y;
        place.area = area != nullptr ? area : yard;
        return place;
    }
    // Gives the villain's sprite the animation of operating a gun.
    static void CanOperate(MWElementActorNPC* npc)
    {
        npc->sprite->firstRows.assign(MWSprite::kAnimationCount, MWSprite::kNoRow);
        npc->sprite->firstRows[68] = 0;
    }

    // The villain's effects as lines: its state and behaviour, alert, vision, timer (ticks
    // from now), phrase and go-to, then every step handed to the manager since the mark, then
    // the codes it was handed since the mark.
    void Mark(Gunman* npc)
    {
        stepMark = Manager().sequences.size();
        npc->handed.clear();
    }
    std::vector<std::string> Effects(Gunman* npc)
    {
        std::vector<std::string> lines;
        char text[200];
        std::snprintf(text, sizeof text, "state %d/%d alert %d vision %d", npc->state,
                      npc->behaviourCode, npc->alertState, npc->visionMode);
        lines.emplace_back(text);
        if (npc->reactionTimerOn != 0) {
            std::snprintf(text, sizeof text, "timer %u",
                          npc->reactionDeadline - engine->tickCounter);
            lines.emplace_back(text);
        }
        if (npc->currentPhrase != AI::kNoPhrase)
            lines.push_back("phrase " + std::to_string(npc->currentPhrase));
        if (npc->moving != 0 || npc->movementFailed != 0) {
            std::snprintf(
                text, sizeof text, "goto (%g,%g) f%u", static_cast<double>(npc->goToTarget.x),
                static_cast<double>(npc->goToTarget.y), static_cast<unsigned>(npc->goToFlags));
            lines.emplace_back(text);
        }
        const auto& sequences = Manager().sequences;
        for (size_t i = stepMark; i < sequences.size(); ++i)
            for (const auto& step : sequences[i]->elements)
                if (step->actor == npc) lines.push_back("step " + level->Describe(*step));
        std::string codes = "events";
        for (int32_t code : npc->handed) codes += " " + std::to_string(code);
        if (!npc->handed.empty()) lines.push_back(codes);
        return lines;
    }
    static std::string Joined(const std::vector<std::string>& lines)
    {
        std::string all;
        for (const std::string& line : lines) all += line + "\n";
        return all;
    }

    ReportCollector reports;
    MWSectorMotionArea* house = nullptr;
    // A building without doors.
    MWSectorMotionArea* shed = nullptr;
    MWConnection* frontDoor = nullptr;
    MWConnection* backDoor = nullptr;
    tacticaltest::Cover* hidePoint = nullptr;
    tacticaltest::Corner* corner = nullptr;
    MWElementObject* gun = nullptr;
    MWFirearm firearm;
    size_t stepMark = 0;
    size_t villainCount = 0;
};

// Which events each fighting behaviour (state 10) answers, as the dispatch's table gives them.
struct Listing {
    std::vector<int32_t> behaviours;
    std::vector<int32_t> codes;
};
inline const Listing kCombatListings[] = {
    {{151}, {0, 2, 3, 8, 11, 26, 37}},
    {{152, 154}, {0, 2, 3, 6, 8, 22, 26, 37}},
    {{153}, {0, 2, 3, 6, 11, 26, 37}},
    {{155}, {0, 2, 3, 6, 22, 26, 37}},
    {{156, 157, 158, 159}, {0, 2, 3, 4, 5, 6, 8, 11, 22, 26, 37}},
    {{160}, {0, 3, 4, 5, 8, 11, 26, 37}},
    {{161}, {0, 2, 3, 4, 5, 11, 26, 37}},
    {{162, 163, 164}, {0, 2, 3, 6, 8, 26, 37}},
    {{165}, {0, 2, 3, 6, 26, 37}},
    {{166}, {2, 3, 6, 11, 26, 37}},
    {{167, 168}, {0, 2, 8, 11, 22, 26, 37}},
    {{169, 175, 176, 178}, {6, 26}},
    {{170}, {0, 1, 3, 8, 11, 14, 26, 37}},
    {{171}, {0, 8, 11, 26, 37}},
    {{172, 173, 174, 179}, {0, 1, 3, 4, 5, 6, 8, 10, 11, 14, 23, 26, 35, 37}},
    {{177}, {8, 26}},
    {{180}, {0, 2, 8, 11, 26, 37}},
    {{181}, {0, 6, 11, 26, 37}},
    {{182}, {0, 1, 8, 11, 26, 37}},
    {{183}, {0, 3, 8, 11, 26, 37}},
    {{184}, {0, 3, 4, 5, 6, 11, 26, 37}},
    {{185}, {2, 6, 8}},
    {{186}, {4, 5, 26}},
    {{187, 188}, {0, 1, 4, 5, 26}},
};

} // namespace hostiletest
