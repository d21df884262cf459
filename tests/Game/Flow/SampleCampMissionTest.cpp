// Our camp mission written by the sample data and run in process: its level file is a whole run
// of hunks in order that the world loads (every reader took exactly its hunk's length, every
// sprite file of its people and horse read back); the posse, the three soldiers, the prisoner
// and the horse stand where the level put them; some hundred ticks later the two soldiers on
// rounds have walked their ways and the guard keeps his post; the senseless prisoner stays down
// until the carrier takes him up; and the level script answers won once the prisoner is outside
// the camp and lost once a posse member's or the prisoner's health is gone.
#include "AI/MWArtificialIntelligence.h"
#include "AI/MWPathFinder.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPCCivilian.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWSprite.h"
#include "Flow/MWGame.h"
#include "LevelWriter/LevelBytes.h"
#include "Platform/Shell.h"
#include "Posse/GameInput.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWParson.h"
#include "Profile/MWPlayerProfileManager.h"
#include "SampleData/InputRecording.h"
#include "SampleData/SampleCampLevel.h"
#include "SampleData/SampleCampScript.h"
#include "SampleData/SampleCampSprites.h"
#include "SampleData/SampleData.h"
#include "SampleData/SampleHumanSprites.h"
#include "World/MWConnection.h"
#include "World/MWEngine.h"
#include "World/MWSectorLift.h"
#include "World/MWSectorMotionArea.h"
#include "support/Flow/MissionRunFixture.h"
#include "support/Flow/RecordedInputPlayer.h"
#include "support/Flow/RecordedPlayFixture.h"
#include "support/ReportCollector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace missionrun;
using Camp = SampleCampLevel;
using S = SampleCampSprites;

// The lift kind whose gates are climbed as a ladder.
constexpr uint32_t kLadderLift = 4;

uint32_t CampU32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
}

VCGeoPoint2D At(LevelPoint p) { return VCGeoPoint2D(p.x, p.y); }

class SampleCampMissionTest : public SampleMissionFixture {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(EnterSampleWorld("samplecamp_")); }

    static std::vector<MWElementActorNPCVillain*> Soldiers(MWEngine& world)
    {
        std::vector<MWElementActorNPCVillain*> soldiers;
        for (MWElementActorNPC* npc : world.npcList)
            if (auto* villain = dynamic_cast<MWElementActorNPCVillain*>(npc))
                soldiers.push_back(villain);
        return soldiers;
    }
    static MWElementActorNPCCivilian* Prisoner(MWEngine& world)
    {
        for (MWElementActorNPC* npc : world.npcList)
            if (auto* civilian = dynamic_cast<MWElementActorNPCCivilian*>(npc)) return civilian;
        return nullptr;
    }
};

TEST_F(SampleCampMissionTest, TheLevelLoadsWithItsHunksInOrderAndEveryoneInPlace)
{
    const std::vector<uint8_t> file =
        LevelBytes::ReadFile(std::string("data/levels/") + Camp::kLevelName + ".mwd");
    std::vector<std::string> tags;
    size_t at = 0;
    for (; at + 8 <= file.size(); at += 8 + CampU32(file, at + 4))
        tags.emplace_back(reinterpret_cast<const char*>(&file[at]), 4);
    EXPECT_EQ(at, file.size());
    std::vector<std::string> expected;
    for (const char* tag : Camp::HunkOrder()) expected.emplace_back(tag);
    EXPECT_EQ(tags, expected);

    ReportCollector reports;
    MWGame& g = Make(Camp::kLevelName);
    ASSERT_TRUE(g.levelLoaded) << reports.Texts();
    MWEngine& world = *g.engine;
    EXPECT_EQ(reports.Texts().find("Version"), std::string::npos) << reports.Texts();
    EXPECT_EQ(world.posseList.GetCount(), 3);
    ASSERT_NE(world.brannock, nullptr);
    ASSERT_NE(world.olmedo, nullptr);
    ASSERT_NE(world.parson, nullptr);
    EXPECT_EQ(world.brannock->GetPosition(), At(Camp::kKnifeThrower));
    EXPECT_EQ(world.olmedo->GetPosition(), At(Camp::kCarrier));
    EXPECT_EQ(world.parson->GetPosition(), At(Camp::kShooter));
    const auto soldiers = Soldiers(world);
    ASSERT_EQ(soldiers.size(), 3u);
    EXPECT_EQ(soldiers[2]->GetPosition(), At(Camp::kGuardPost));
    MWElementActorNPCCivilian* prisoner = Prisoner(world);
    ASSERT_NE(prisoner, nullptr);
    EXPECT_EQ(prisoner->GetPosition(), At(Camp::kPrisoner));
    EXPECT_EQ(prisoner->reservedWord, Camp::kPrisonerElement);
    size_t horses = 0;
    for (MWElement* element : world.elementList)
        if (auto* horse = dynamic_cast<MWElementActorHorse*>(element)) {
            ++horses;
            EXPECT_EQ(horse->GetPosition(), At(Camp::kHorse));
        }
    EXPECT_EQ(horses, 1u);
    // Every person's and the horse's sprite file read back with a row for each animation their
    // code plays, in all 16 directions.
    std::vector<uint16_t> personAnimations = S::AddedAnimations();
    for (const SampleHumanAnimation& animation : SampleHumanSprites::Animations())
        personAnimations.push_back(animation.id);
    std::vector<uint16_t> horseAnimations;
    for (const SampleHorseAnimation& animation : S::HorseAnimations())
        horseAnimations.push_back(animation.id);
    size_t actors = 0;
    for (MWElement* element : world.elementList) {
        if (dynamic_cast<MWElementActor*>(element) == nullptr) continue;
        ++actors;
        const bool isHorse = dynamic_cast<MWElementActorHorse*>(element) != nullptr;
        for (const uint16_t animation : isHorse ? horseAnimations : personAnimations)
            for (uint16_t direction = 0; direction < SampleHumanSprites::kDirections; ++direction)
                EXPECT_NE(element->sprite->GetAnimationRow(animation, direction), nullptr)
                    << element->typeCode << " animation " << animation << " direction "
                    << direction;
    }
    EXPECT_EQ(actors, 8u);
    // The building's door is locked to the posse (its lock can be picked); the ladder is a lift
    // of the climbed kind whose foot lies on the ground and whose top on the roof's floor.
    const MWConnection* door = nullptr;
    const MWConnection* foot = nullptr;
    const MWConnection* top = nullptr;
    for (const MWConnection* connection : world.grid.GetConnectionTable()) {
        if (connection->kind == MWConnection::kKindLiftGate5)
            foot = connection;
        else if (connection->kind == MWConnection::kKindLiftGate4)
            top = connection;
        else
            door = connection;
    }
    EXPECT_EQ(world.grid.GetConnectionTable().size(), 3u);
    ASSERT_NE(door, nullptr);
    ASSERT_NE(foot, nullptr);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(door->lockedForPlayers, 1);
    EXPECT_EQ(door->lockPickable, 1);
    const auto* ladder = dynamic_cast<const MWSectorLift*>(foot->sideB);
    ASSERT_NE(ladder, nullptr);
    EXPECT_EQ(top->sideB, foot->sideB);
    EXPECT_EQ(ladder->liftType, kLadderLift);
    EXPECT_EQ(foot->layerA, 0);
    EXPECT_EQ(top->layerA, Camp::kRoofLayer);
    EXPECT_TRUE(top->sideA->Contains(VCGeoPoint2D(Camp::kRoof.x0 + 20, Camp::kRoof.y0 + 20)));
}

TEST_F(SampleCampMissionTest, TheHorseIsSaddledAndParsonAndOlmedoCarryTheirThrows)
{
    MWGame& g = Make(Camp::kLevelName);
    ASSERT_TRUE(g.levelLoaded);
    MWEngine& world = *g.engine;
    MWElementActorHorse* horse = nullptr;
    for (MWElement* element : world.elementList)
        if (auto* one = dynamic_cast<MWElementActorHorse*>(element)) horse = one;
    ASSERT_NE(horse, nullptr);
    // Saddled, it stands held for a rider.
    EXPECT_NE(horse->saddleElement, nullptr);
    EXPECT_EQ(horse->parked, 1);
    ASSERT_NE(world.parson, nullptr);
    ASSERT_NE(world.olmedo, nullptr);
    EXPECT_EQ(world.parson->throwCount, Camp::kCampFlasks);
    EXPECT_EQ(world.olmedo->GetThrowCount(), Camp::kCampStones);
    for (const auto& [member, mode] :
         {std::pair<MWElementActorPC*, uint16_t>{world.parson, 15}, {world.olmedo, 24}}) {
        world.selection.RemoveAll();
        world.selection.AddTail(member);
        EXPECT_TRUE(world.IsActionAvailable(mode)) << mode;
    }
    world.selection.RemoveAll();
}

TEST_F(SampleCampMissionTest, TheSoldiersWalkTheirRoundsAndTheGuardKeepsHisPost)
{
    MWGame& g = Make(Camp::kLevelName);
    ASSERT_TRUE(g.levelLoaded);
    constexpr uint32_t kTicks = 400;
    std::vector<float> walked(3, 0.0f);
    std::vector<VCGeoPoint2D> last;
    float guardAway = 0.0f;
    std::vector<float> nearestNext(2, 1e9f);
    gEachFrame = [&](MWGame& game) {
        const auto soldiers = Soldiers(*game.engine);
        if (soldiers.size() != 3) {
            QuitRequested = true;
            return;
        }
        if (last.empty())
            for (auto* s : soldiers) last.push_back(s->GetPosition());
        for (size_t i = 0; i < 3; ++i) {
            const VCGeoPoint2D now = soldiers[i]->GetPosition();
            walked[i] += now.VectorFrom(last[i]).Length();
            last[i] = now;
        }
        // Each soldier on his rounds comes to the next waypoint of his way.
        for (size_t i = 0; i < 2; ++i) {
            const auto& next = Camp::Rounds()[i][1];
            nearestNext[i] =
                std::min(nearestNext[i], soldiers[i]
                                             ->GetPosition()
                                             .VectorFrom(VCGeoPoint2D(next.first, next.second))
                                             .Length());
        }
        guardAway = std::max(guardAway,
                             soldiers[2]->GetPosition().VectorFrom(At(Camp::kGuardPost)).Length());
        if (game.engine->tickCounter >= kTicks) QuitRequested = true;
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    EXPECT_GT(walked[0], 100.0f);
    EXPECT_GT(walked[1], 100.0f);
    EXPECT_LT(nearestNext[0], 8.0f);
    EXPECT_LT(nearestNext[1], 8.0f);
    EXPECT_LT(guardAway, 4.0f);
}

TEST_F(SampleCampMissionTest, TheScriptAnswersWonOutsideTheCampAndLostWhenAMemberFalls)
{
    MWGame& g = Make(Camp::kLevelName);
    ASSERT_TRUE(g.levelLoaded);
    int32_t atStart = -1, outside = -1, fallen = -1, prisonerDead = -1;
    gEachFrame = [&](MWGame& game) {
        MWEngine& world = *game.engine;
        MWElementActorNPCCivilian* prisoner = Prisoner(world);
        if (prisoner == nullptr || world.olmedo == nullptr) {
            QuitRequested = true;
            return;
        }
        atStart = world.RaiseCheckVictoryCondition(1);
        const VCGeoPoint2D kept = prisoner->sprite->groundPoint;
        prisoner->sprite->groundPoint = VCGeoPoint2D(Camp::kCamp.x0 - 40, Camp::kCamp.y1 + 40);
        outside = world.RaiseCheckVictoryCondition(1);
        prisoner->sprite->groundPoint = kept;
        const int16_t health = world.olmedo->health;
        world.olmedo->health = 0;
        fallen = world.RaiseCheckVictoryCondition(1);
        world.olmedo->health = health;
        // Brought out dead he is not rescued.
        const int16_t prisonerHealth = prisoner->health;
        prisoner->health = 0;
        prisoner->sprite->groundPoint = VCGeoPoint2D(Camp::kCamp.x0 - 40, Camp::kCamp.y1 + 40);
        prisonerDead = world.RaiseCheckVictoryCondition(1);
        prisoner->sprite->groundPoint = kept;
        prisoner->health = prisonerHealth;
        QuitRequested = true;
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    EXPECT_EQ(atStart, SampleCampScript::kGoOn);
    EXPECT_EQ(outside, SampleCampScript::kWon);
    EXPECT_EQ(fallen, SampleCampScript::kLost);
    EXPECT_EQ(prisonerDead, SampleCampScript::kLost);
}

// A member beside the ladder's foot, selected by his key, the view scrolled over the camp, a
// click on the roof: he climbs the ladder and walks on the roof's floor to the spot. The roof's
// and the ladder's areas are known to the path finder, and every animation of the climb drawn.
TEST_F(SampleCampMissionTest, AMemberOrderedOntoTheRoofClimbsTheLadderAndWalksThere)
{
    ReportCollector reports;
    MWGame& g = Make(Camp::kLevelName);
    ASSERT_TRUE(g.levelLoaded);
    g.engine->pathFinder->SetSynchronous(true);
    const VCGeoPoint2D spot((Camp::kRoof.x0 + Camp::kRoof.x1) / 2,
                            (Camp::kRoof.y0 + Camp::kRoof.y1) / 2);
    InputRecording recording;
    std::string error;
    ASSERT_TRUE(
        recording.Read("2 key tap 1\n3 key down Right\n120 key up Right\n125 mouse click left " +
                           std::to_string(int(spot.x)) + " " + std::to_string(int(spot.y)) + "\n",
                       error))
        << error;
    RecordedInputPlayer player(recording, *input);
    uint32_t onRoof = 0;
    gEachFrame = [&](MWGame& game) {
        MWBrannock* brannock = game.engine->brannock;
        if (brannock == nullptr) {
            QuitRequested = true;
            return;
        }
        if (game.framesRun == 1) {
            // Beside the ladder's foot, out of the soldiers' way.
            brannock->sprite->SetPosition(
                VCGeoPoint2D(Camp::kLadder.x1 + 30, Camp::kLadder.y1 - 20));
            brannock->sprite->Update();
        }
        player.Feed(*game.engine, game.framesRun);
        if (brannock->sprite->GetLayer() == Camp::kRoofLayer &&
            brannock->GetPosition().VectorFrom(spot).Length() < 4.0f && onRoof == 0)
            onRoof = game.framesRun;
        if (onRoof != 0 || game.framesRun > 1000) QuitRequested = true;
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    EXPECT_NE(onRoof, 0u);
    EXPECT_EQ(reports.Count("ConvertSector failed"), 0);
    EXPECT_EQ(reports.Count("non-existing animation"), 0);
}

// The prisoner lies senseless where he was beaten down and stays there; the carrier, ordered onto
// his body, walks up to within his lifting reach (the body's footprint keeps him from its ground
// point) and takes him up.
TEST_F(SampleCampMissionTest, TheSenselessPrisonerStaysDownUntilTheCarrierTakesHimUp)
{
    MWGame& g = Make(Camp::kLevelName);
    ASSERT_TRUE(g.levelLoaded);
    g.engine->pathFinder->SetSynchronous(true);
    constexpr uint32_t kLeftAlone = 200;
    VCGeoPoint2D leftAt;
    int32_t postureLeft = -1;
    uint32_t liftedAt = 0;
    gEachFrame = [&](MWGame& game) {
        MWEngine& world = *game.engine;
        MWElementActorNPCCivilian* prisoner = Prisoner(world);
        if (prisoner == nullptr || world.olmedo == nullptr) {
            QuitRequested = true;
            return;
        }
        if (game.framesRun == kLeftAlone) {
            leftAt = prisoner->GetPosition();
            postureLeft = prisoner->sprite->posture;
            // The carrier beside him, sent onto his body.
            world.olmedo->sprite->SetPosition(
                VCGeoPoint2D(Camp::kPrisoner.x - 60, Camp::kPrisoner.y + 10));
            world.olmedo->sprite->Update();
            GameInput input;
            prisoner->PerformAction(input, prisoner->GetPosition(), 0, world.olmedo);
        }
        if (liftedAt == 0 && world.olmedo->firstBody == prisoner) liftedAt = game.framesRun;
        if (liftedAt != 0 || game.framesRun > kLeftAlone + 400) QuitRequested = true;
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    EXPECT_EQ(leftAt, At(Camp::kPrisoner));
    EXPECT_EQ(postureLeft, MWPositionInterface::kPostureLying);
    EXPECT_NE(liftedAt, 0u);
}

} // namespace
