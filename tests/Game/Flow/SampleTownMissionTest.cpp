// Our town mission written by the sample data and run in process: its level file is a whole run
// of hunks in order that the world loads (every reader took exactly its hunk's length); the six
// members, the soldiers and the townsfolk stand where the level put them and the villain waits
// inside the house; the lanterns and the dark zones are there, and the soldiers' rally point;
// every person's sprite has every animation row in 16 directions; a townswoman who sees a member
// runs for the soldiers; a member low in the lane by the house brings the villain out; the level
// script answers 0 at the start, won once the villain lies tied, and lost once a member or the
// villain has no health left. (The mission played to victory from recorded input:
// SampleTownPlayTest.)
#include "AI/MWArtificialIntelligence.h"
#include "Elements/MWElementActorNPCCivilian.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWSprite.h"
#include "Flow/MWGame.h"
#include "LevelWriter/LevelBytes.h"
#include "Platform/Shell.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "Profile/MWPlayerProfileManager.h"
#include "SampleData/SampleCampSprites.h"
#include "SampleData/SampleData.h"
#include "SampleData/SampleHumanSprites.h"
#include "SampleData/SampleTownLevel.h"
#include "SampleData/SampleTownScript.h"
#include "ScriptAPI/MWScriptActorState.h"
#include "World/MWEngine.h"
#include "World/MWRallyPoint.h"
#include "World/MWSectorBuilding.h"
#include "World/MWSectorShadow.h"
#include "support/Flow/MissionRunFixture.h"
#include "support/Flow/RecordedPlayFixture.h"
#include "support/Flow/TownVillainWatch.h"
#include "support/ReportCollector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace missionrun;
using Town = SampleTownLevel;

uint32_t TownU32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
}

VCGeoPoint2D TownPoint(LevelPoint p) { return VCGeoPoint2D(p.x, p.y); }

class SampleTownMissionTest : public SampleMissionFixture {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(EnterSampleWorld("sampletown_")); }

    template <class T>
    static std::vector<T*> All(MWEngine& world)
    {
        std::vector<T*> found;
        for (MWElementActorNPC* npc : world.npcList)
            if (auto* one = dynamic_cast<T*>(npc)) found.push_back(one);
        return found;
    }
    static std::vector<MWElementActorPC*> Posse(MWEngine& world)
    {
        return {world.brannock, world.parson, world.hollis, world.opal, world.olmedo, world.fenwu};
    }
    static MWElementActorNPCVillain* Villain(MWEngine& world)
    {
        return TownVillainWatch::Villain(world);
    }
};

TEST_F(SampleTownMissionTest, TheLevelLoadsWithItsHunksInOrderAndEveryoneInPlace)
{
    const std::vector<uint8_t> file =
        LevelBytes::ReadFile(std::string("data/levels/") + Town::kLevelName + ".mwd");
    std::vector<std::string> tags;
    size_t at = 0;
    for (; at + 8 <= file.size(); at += 8 + TownU32(file, at + 4))
        tags.emplace_back(reinterpret_cast<const char*>(&file[at]), 4);
    EXPECT_EQ(at, file.size());
    std::vector<std::string> expected;
    for (const char* tag : Town::HunkOrder()) expected.emplace_back(tag);
    EXPECT_EQ(tags, expected);

    ReportCollector reports;
    MWGame& g = Make(Town::kLevelName);
    ASSERT_TRUE(g.levelLoaded) << reports.Texts();
    MWEngine& world = *g.engine;
    EXPECT_EQ(reports.Texts().find("Version"), std::string::npos) << reports.Texts();
    EXPECT_EQ(world.posseList.GetCount(), 6);
    const std::vector<MWElementActorPC*> posse = Posse(world);
    for (size_t i = 0; i < posse.size(); ++i) {
        ASSERT_NE(posse[i], nullptr) << i;
        EXPECT_EQ(posse[i]->GetPosition(), TownPoint(Town::PosseCorner()[i])) << i;
    }
    const auto villains = All<MWElementActorNPCVillain>(world);
    ASSERT_EQ(villains.size(), 4u);
    EXPECT_EQ(villains[2]->GetPosition(), TownPoint(Town::kGuardPost));
    const auto townsfolk = All<MWElementActorNPCCivilian>(world);
    ASSERT_EQ(townsfolk.size(), 2u);
    EXPECT_EQ(townsfolk[1]->GetPosition(), TownPoint(Town::kTownswoman));
    // The villain waits inside the house, out of play, at the door's inner point.
    MWElementActorNPCVillain* villain = Villain(world);
    ASSERT_NE(villain, nullptr);
    const auto* house = dynamic_cast<MWSectorBuilding*>(villain->enteredSector);
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(house->actorsInside.GetCount(), 1);
    EXPECT_EQ(villain->active, 0);
    // Three lanterns and two dark zones; the soldiers' rally point before the door.
    std::vector<VCGeoPoint2D> points;
    for (const LevelPoint& light : Town::Lights()) points.push_back(TownPoint(light));
    for (const SampleBox& dark : Town::kDarkZones)
        points.push_back(VCGeoPoint2D((dark.x0 + dark.x1) / 2, (dark.y0 + dark.y1) / 2));
    for (const VCGeoPoint2D& point : points)
        EXPECT_TRUE(MWSectorShadow::Covers(world.grid, point, 0)) << point.x << "," << point.y;
    EXPECT_FALSE(MWSectorShadow::Covers(world.grid, TownPoint(Town::kTownswoman), 0));
    ASSERT_EQ(MWRallyPoint::GlobalList().GetCount(), 1);
    EXPECT_EQ((*MWRallyPoint::GlobalList().GetAt(0))->location.GetPoint(), TownPoint(Town::kRally));
    // Every person's sprite file read back with a row for each animation their code plays, in
    // all 16 directions.
    std::vector<uint16_t> animations = SampleCampSprites::FightAnimations();
    animations.push_back(SampleCampSprites::kSidelongStep);
    for (const SampleHumanAnimation& animation : SampleHumanSprites::Animations())
        animations.push_back(animation.id);
    size_t actors = 0;
    for (MWElement* element : world.elementList) {
        if (dynamic_cast<MWElementActor*>(element) == nullptr) continue;
        ++actors;
        for (const uint16_t animation : animations)
            for (uint16_t direction = 0; direction < SampleHumanSprites::kDirections; ++direction)
                EXPECT_NE(element->sprite->GetAnimationRow(animation, direction), nullptr)
                    << element->typeCode << " animation " << animation << " direction "
                    << direction;
    }
    EXPECT_EQ(actors, size_t(Town::kFirstStockElement - Town::kFirstActorElement));
}

// A frightened townswoman who sees a member close by runs for the soldiers' rally point.
TEST_F(SampleTownMissionTest, ATownswomanWhoSeesAMemberRunsForTheSoldiers)
{
    MWGame& g = Make(Town::kLevelName);
    ASSERT_TRUE(g.levelLoaded);
    float nearest = 1e9f;
    float atStart = 0.0f;
    gEachFrame = [&](MWGame& game) {
        MWEngine& world = *game.engine;
        const auto townsfolk = All<MWElementActorNPCCivilian>(world);
        if (townsfolk.size() != 2 || world.brannock == nullptr) {
            QuitRequested = true;
            return;
        }
        MWElementActorNPCCivilian* woman = townsfolk[1];
        const float toRally = woman->GetPosition().VectorFrom(TownPoint(Town::kRally)).Length();
        if (game.framesRun == 2) {
            atStart = toRally;
            // He steps out of the dark right before her eyes.
            world.brannock->sprite->SetPosition(
                VCGeoPoint2D(Town::kTownswoman.x - 60, Town::kTownswoman.y));
            world.brannock->sprite->Update();
        }
        nearest = std::min(nearest, toRally);
        if (game.framesRun >= 400) QuitRequested = true;
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    EXPECT_GT(atStart, 400.0f);
    EXPECT_LT(nearest, 120.0f);
}

// The lane runs down the house's left wall to its foot, where his post is: a member who walks
// low into it, against the wall and a little above the house's front, brings the villain out as
// one at its top does.
TEST_F(SampleTownMissionTest, AMemberLowInTheLaneBringsTheVillainOut)
{
    MWGame& g = Make(Town::kLevelName);
    ASSERT_TRUE(g.levelLoaded);
    // 20 from the wall (x 1100), 30 above the front's foot (y 940) and 50 above his post.
    const VCGeoPoint2D lowInTheLane(1080.0f, 910.0f);
    // The move code of a walk.
    constexpr uint32_t kWalk = 3;
    // Her walk from the posse's corner takes some 600 frames; he is out well within this.
    constexpr uint32_t kOutWithin = 1200;
    TownVillainWatch villain;
    VCGeoPoint2D opalAt;
    gEachFrame = [&](MWGame& game) {
        MWEngine& world = *game.engine;
        if (world.opal == nullptr || !villain.Step(world, game.framesRun)) {
            QuitRequested = true;
            return;
        }
        opalAt = world.opal->GetPosition();
        if (game.framesRun == 2) {
            GameInput record;
            world.SelectByMask(MWEngine::kBitOpal);
            world.MoveSelectionTo(record, lowInTheLane, kWalk);
        }
        if (villain.outAt != 0 || game.framesRun >= kOutWithin) QuitRequested = true;
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    EXPECT_NE(villain.outAt, 0u) << "Don Esteban did not come out within " << kOutWithin
                                 << " frames; Opal stands at (" << opalAt.x << ", " << opalAt.y
                                 << ")";
}

TEST_F(SampleTownMissionTest, TheScriptAnswersWonWithTheVillainTiedAndLostWhenSomeoneFalls)
{
    MWGame& g = Make(Town::kLevelName);
    ASSERT_TRUE(g.levelLoaded);
    int32_t atStart = -1, tied = -1, villainDead = -1, knockedOut = -1;
    std::vector<int32_t> memberDown;
    gEachFrame = [&](MWGame& game) {
        MWEngine& world = *game.engine;
        MWElementActorNPCVillain* villain = Villain(world);
        if (villain == nullptr) {
            QuitRequested = true;
            return;
        }
        atStart = world.RaiseCheckVictoryCondition(1);
        for (MWElementActorPC* member : Posse(world)) {
            const int16_t health = member->health;
            member->health = 0;
            memberDown.push_back(world.RaiseCheckVictoryCondition(1));
            member->health = health;
        }
        const int16_t health = villain->health;
        villain->health = 0;
        villainDead = world.RaiseCheckVictoryCondition(1);
        villain->health = health;
        // Knocked out is not yet captured; tied up (as the binder leaves him) is.
        ScriptNatives::SetPosture(villain->GetHandle(), 17);
        knockedOut = world.RaiseCheckVictoryCondition(1);
        villain->actorState = 6;
        tied = world.RaiseCheckVictoryCondition(1);
        QuitRequested = true;
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    EXPECT_EQ(atStart, SampleTownScript::kGoOn);
    EXPECT_EQ(memberDown, std::vector<int32_t>(6, SampleTownScript::kLost));
    EXPECT_EQ(villainDead, SampleTownScript::kLost);
    EXPECT_EQ(knockedOut, SampleTownScript::kGoOn);
    EXPECT_EQ(tied, SampleTownScript::kWon);
}

// Every member carries the stock his throw modes use, so each of the throws can be picked.
TEST_F(SampleTownMissionTest, EachMemberCarriesTheStockOfHisThrows)
{
    MWGame& g = Make(Town::kLevelName);
    ASSERT_TRUE(g.levelLoaded);
    MWEngine& world = *g.engine;
    ASSERT_NE(world.brannock, nullptr);
    ASSERT_NE(world.parson, nullptr);
    ASSERT_NE(world.hollis, nullptr);
    ASSERT_NE(world.opal, nullptr);
    ASSERT_NE(world.olmedo, nullptr);
    ASSERT_NE(world.fenwu, nullptr);
    const struct {
        const char* what;
        MWElementActorPC* member;
        uint16_t mode;
        int count;
        int expected;
    } throws[] = {
        // His one knife, thrown (F) or held for a stab (D).
        {"Brannock's knife thrown", world.brannock, 16, world.brannock->HasThrowingWeapon(), 1},
        {"Brannock's knife stabbing", world.brannock, 7, world.brannock->HasThrowingWeapon(), 1},
        {"Parson's flasks", world.parson, 15, world.parson->throwCount, Town::kFlasks},
        {"Hollis's dynamite", world.hollis, 6, world.hollis->throwCount, Town::kDynamite},
        {"Opal's cards", world.opal, 20, world.opal->throwItemCount, Town::kCards},
        {"Olmedo's stones", world.olmedo, 24, world.olmedo->GetThrowCount(), Town::kStones},
        {"Fenwu's lumina", world.fenwu, 26, world.fenwu->GetLuminaDoseCount(), Town::kLumina},
        {"Fenwu's peanuts", world.fenwu, 27, world.fenwu->GetPeanutCount(), Town::kPeanuts},
    };
    for (const auto& t : throws) {
        SCOPED_TRACE(t.what);
        EXPECT_EQ(t.count, t.expected);
        world.selection.RemoveAll();
        world.selection.AddTail(t.member);
        EXPECT_TRUE(world.IsActionAvailable(t.mode));
    }
    world.selection.RemoveAll();
}

} // namespace
