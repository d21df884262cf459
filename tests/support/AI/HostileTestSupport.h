// The hostile behaviour's shared test level: a yard with a house (a building with a front and a
// back door) and a shed without doors, written through the level writer's tactical hunk with every kind of tactical point
// (rally, siesta and seek points, a hide point and a hot corner), a manned gun, real villains
// that log the events they are handed, posse stand-ins, the recording sequence manager, a
// report sink and a fixed seed. What a villain did is logged as lines (state and behaviour,
// alert, vision, timer, phrase, go-to, steps, events) for golden logs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "AI/MWArtificialMalignity.h"
#include "AI/MWHikingGuide.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSpeechStimulus.h"
#include "AI/MWWaypoint.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWFirearm.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "Posse/MWBrannock.h"
#include "World/MWSectorBuilding.h"
#include "support/AI/BranchTableSupport.h"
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

// A search as it was started: its centre, radius, flags and facing.
struct StartedSearch {
    MWLocation place;
    uint16_t radius = 0;
    uint16_t flags = 0;
    uint16_t value = 0;
};
inline std::map<const Hostile*, std::vector<StartedSearch>>& StartedSearches()
{
    static std::map<const Hostile*, std::vector<StartedSearch>> searches;
    return searches;
}

class HostileFixture : public tacticaltest::TacticalFixture {
protected:
    void TearDown() override
    {
        Hostile::gSearchObserver = nullptr;
        TacticalFixture::TearDown();
    }
    // The searches the NPC started since the test began.
    static std::vector<StartedSearch>& SearchesOf(const Hostile* npc)
    {
        return StartedSearches()[npc];
    }
    void SetUp() override
    {
        TacticalFixture::SetUp();
        StartedSearches().clear();
        Hostile::gSearchObserver = [](Hostile& npc, const MWLocation& centre, uint16_t radius,
                                      uint16_t flags, uint16_t facing) {
            StartedSearches()[&npc].push_back({centre, radius, flags, facing});
        };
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

    // A waypoint's branch table (support/AI/BranchTableSupport.h).
    using Choice = branchtable::Choice;
    using Branch = branchtable::Branch;
    static std::vector<uint8_t> BranchTable(const std::vector<Branch>& branches)
    {
        return branchtable::BranchTable(branches);
    }
    // A way of the fixture's own guide through the points in the yard; a waypoint with bytes
    // gets them as its command stream. Answers the way's index.
    uint16_t AddWay(const std::vector<VCGeoPoint2D>& points,
                    const std::vector<std::vector<uint8_t>>& streams = {})
    {
        if (!guide) guide = std::make_unique<MWHikingGuide>();
        auto way = std::make_unique<MWHikingGuide::Way>();
        for (size_t i = 0; i < points.size(); ++i) {
            auto* waypoint = new MWWaypoint;
            waypoint->x = static_cast<int16_t>(points[i].x);
            waypoint->y = static_cast<int16_t>(points[i].y);
            waypoint->sector = yard;
            if (i < streams.size() && !streams[i].empty()) {
                waypoint->dataLength = static_cast<uint16_t>(streams[i].size());
                waypoint->commands = std::make_unique<uint8_t[]>(streams[i].size());
                std::copy(streams[i].begin(), streams[i].end(), waypoint->commands.get());
            }
            way->push_back(waypoint);
        }
        guide->ways.push_back(std::move(way));
        return static_cast<uint16_t>(guide->ways.size() - 1);
    }
    // Puts the villain on the way at the waypoint, walking forward.
    static void Patrol(Gunman* npc, uint16_t way, uint8_t at)
    {
        npc->patrolWalker.SetWay(way);
        npc->patrolWalker.SetWaypointIndex(at);
        npc->hasPatrolPath = 1;
        npc->outsideFlag = 1;
    }
    std::unique_ptr<MWHikingGuide> guide;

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

    // Patrol ways, the NPC list, sight and a waypoint's remaining commands, for the level start,
    // the regular updates and the checks of comrades.
    // Patrol ways of a guide of the fixture's own, in the yard, by their points; way i is
    // index i.
    MWHikingGuide* Ways(const std::vector<std::vector<VCGeoPoint2D>>& ways)
    {
        guide = std::make_unique<MWHikingGuide>();
        for (const auto& points : ways) AddWay(points);
        return guide.get();
    }
    // Puts the villain on a way of the guide, at the waypoint, walking forward or back.
    static void Walks(MWElementActorNPC* npc, uint16_t way, uint8_t waypoint, bool forward = true)
    {
        npc->patrolWalker.SetWay(way);
        npc->patrolWalker.SetWaypointIndex(waypoint);
        npc->patrolWalker.forward = forward ? 1 : 0;
        npc->hasPatrolPath = 1;
    }
    // The engine's NPC list, in this order; each NPC knows its index.
    void ListNPCs(std::initializer_list<MWElementActorNPC*> npcs)
    {
        engine->npcList.clear();
        for (MWElementActorNPC* npc : npcs) {
            npc->npcIndex = static_cast<uint8_t>(engine->npcList.size());
            engine->npcList.push_back(npc);
        }
    }
    // The villain looks about and sees 500 far, in any direction.
    static void Sighted(MWElementActorNPC* npc)
    {
        npc->vision.lookState = 1;
        npc->vision.finalRange = 500;
    }
    // The rest of a waypoint's commands: a wait of 50 ticks, which shows that they went on.
    void RestOfCommands(MWElementActorNPC* npc)
    {
        npc->commandCursor = kWaitCommand;
        npc->commandsLeft = sizeof kWaitCommand;
        npc->commandsRunning = 1;
    }
    static constexpr uint8_t kWaitCommand[] = {7, 50, 0};
    // The reports as lines: "level: text".
    std::string ReportLines() const
    {
        std::string all;
        for (const auto& report : reports.Reports())
            all += std::to_string(report.level) + ": " + report.text + "\n";
        return all;
    }
};

// The tactical hunk of a search level: seek points, one surround ring and the rally points.
// A ring point is (x, y, checkpoint); a ring whose last point repeats its first is closed.
struct RingPoint {
    int16_t x = 0;
    int16_t y = 0;
    bool checkpoint = false;
};
inline LevelBytes SurroundRecord(const LevelPolygon& polygon, const std::vector<RingPoint>& ring)
{
    std::vector<SurroundEntryRecord> entries;
    for (const RingPoint& point : ring) {
        SurroundEntryRecord entry;
        entry.at = {point.x, point.y};
        entry.byte = point.checkpoint ? 1 : 0;
        entries.push_back(entry);
    }
    LevelBytes bytes;
    GeometryRecordWriter::Surround(bytes, polygon, entries);
    return bytes;
}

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
