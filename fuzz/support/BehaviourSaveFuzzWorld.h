// The world in which the behaviour save target reads its records, and in which the seed maker
// writes them: a world object with a civilian (element index 0, which takes the behaviour
// records), a villain (index 1, which takes the hostile ones), Brannock (the posse) and three
// cards; a way of two waypoints whose second carries command bytes; one seek, combat and siesta
// point, which the shared state's record covers; two ambush points and a gunpowder trail of two
// dots, which a hostile record names. Made the same way in both programs, so that the indexes
// and ids a seed names are the target's.
#pragma once

#include "AI/MWArtificialIntelligence.h"
#include "AI/MWHikingGuide.h"
#include "AI/MWWaypoint.h"
#include "Elements/MWElementActorNPCCivilian.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementObject.h"
#include "Posse/MWBrannock.h"
#include "World/MWAmbushPoint.h"
#include "World/MWEngine.h"
#include "World/MWHidePoint.h"
#include "World/MWSeekPoint.h"
#include "World/MWSiestaPoint.h"

#include <cstdint>
#include <memory>

struct BehaviourSaveFuzzWorld {
    // The versions an input's first byte chooses from (bits 0 and 1): before the stimulus area,
    // with it, and the current one. Bit 2 chooses the shared state's record.
    static constexpr uint32_t kVersions[4] = {265, 266, 295, 295};
    static constexpr uint8_t kStatics = 0x04;
    // Bit 3 (without bit 2) reads into the villain, at the versions that change its record.
    static constexpr uint8_t kVillain = 0x08;
    static constexpr uint32_t kVillainVersions[4] = {270, 285, 290, 295};

    BehaviourSaveFuzzWorld()
    {
        engine = std::make_unique<MWEngine>(nullptr, nullptr);
        civilian = new MWElementActorNPCCivilian;
        villain = new MWElementActorNPCVillain;
        brannock = new MWBrannock;
        engine->brannock = brannock;
        engine->RebuildPosseList();
        for (MWElement* element :
             {static_cast<MWElement*>(civilian), static_cast<MWElement*>(villain),
              static_cast<MWElement*>(brannock)})
            engine->elementList.push_back(element);
        for (auto*& card : cards) {
            card = new MWElementObject;
            engine->elementList.push_back(card);
        }
        for (size_t i = 0; i < engine->elementList.size(); ++i)
            engine->elementList[i]->id = 100 + static_cast<uint32_t>(i);

        auto way = std::make_unique<MWHikingGuide::Way>();
        for (int i = 0; i < 2; ++i) {
            auto* waypoint = new MWWaypoint;
            waypoint->x = static_cast<int16_t>(40 * i);
            way->push_back(waypoint);
        }
        MWWaypoint& second = *(*way)[1];
        second.dataLength = 4;
        second.commands = std::make_unique<uint8_t[]>(4);
        guide.ways.push_back(std::move(way));

        seekPoint = new MWSeekPoint(MWLocation{}, 3);
        hidePoint = new MWHidePoint;
        siestaPoint = new MWSiestaPoint;
        MWSeekPoint::GlobalVector().push_back(seekPoint);
        MWArtificialIntelligence::gCombatPoints.push_back(hidePoint);
        MWSiestaPoint::GlobalList().AddTail(siestaPoint);
        for (int i = 0; i < 2; ++i) {
            ambushPoints[i] =
                new MWAmbushPoint(MWLocation{100.0f * static_cast<float>(i), 0.0f, nullptr, 0});
            MWAmbushPoint::GlobalList().AddTail(ambushPoints[i]);
        }
        for (int i = 0; i < 2; ++i)
            engine->powderMarks.AddDot(MWVector3D(10.0f * static_cast<float>(i), 5.0f, 0.0f),
                                       nullptr, 0, true);
    }
    // The points and the shared lists are the behaviour code's: nothing of this world is left
    // in them.
    ~BehaviourSaveFuzzWorld()
    {
        for (MWSeekPoint* point : MWSeekPoint::GlobalVector()) delete point;
        MWSeekPoint::GlobalVector().clear();
        for (MWCombatPoint* point : MWArtificialIntelligence::gCombatPoints) delete point;
        MWArtificialIntelligence::gCombatPoints.clear();
        MWSiestaPoint::GlobalList().DeleteAll();
        MWAmbushPoint::GlobalList().DeleteAll();
        MWArtificialIntelligence::gProjectileChain.RemoveAll();
        MWArtificialIntelligence::gDeferredEvents.RemoveAll();
    }
    BehaviourSaveFuzzWorld(const BehaviourSaveFuzzWorld&) = delete;
    BehaviourSaveFuzzWorld& operator=(const BehaviourSaveFuzzWorld&) = delete;

    std::unique_ptr<MWEngine> engine;
    MWHikingGuide guide;
    // Owned by the world's element list.
    MWElementActorNPCCivilian* civilian = nullptr;
    MWElementActorNPCVillain* villain = nullptr;
    MWBrannock* brannock = nullptr;
    MWElementObject* cards[3] = {};
    // Owned by the behaviour code's lists; kept here too, so that they stay reachable while the
    // target's world lives to the end of the run.
    MWSeekPoint* seekPoint = nullptr;
    MWHidePoint* hidePoint = nullptr;
    MWSiestaPoint* siestaPoint = nullptr;
    MWAmbushPoint* ambushPoints[2] = {};
};
