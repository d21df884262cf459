// The hostile NPC's level start on the shared hostile level: the fresh gauges and lists, the
// place by the initial action moved clear of walls, the post, a patrol way or a gun to man, the
// ambush states, the script's start and filter, and the rounds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Common/GameSettings.h"
#include "ScriptCompiler/VirtualMachineLIB/VCSimpleVirtualMachine.h"
#include "World/MWAmbushPoint.h"
#include "World/MWFastFindGrid.h"
#include "World/MWRepulsiveLine.h"
#include "support/AI/HostileTestSupport.h"
#include "support/ScriptTestSupport.h"

using namespace hostiletest;
using namespace scripttest;

namespace {

// Shared base for the level start tests: each places a Gunman, sets the fields it cares about,
// calls StartLevelForNPC, and then compares either single fields or the text that Started builds.
class HostileLevelStartTest : public HostileFixture {
protected:
    void SetUp() override
    {
        HostileFixture::SetUp();
        // These are globals that outlive a test, so they get known values here; the counter must
        // begin at 0 for a single start to be readable as 1.
        AI::gLevelCounters[0] = 0;
        AI::gAlertTimeBase = 220;
        // Cleared last, so that reports made while the base fixture sets up don't show in the
        // compared text.
        reports.Clear();
    }
    void TearDown() override
    {
        // The points are allocated with new by the tests and the list is global, so payloads must
        // be deleted while the list still reaches them, and only then unlinked; otherwise the next
        // test would count them among its ambush states.
        MWAmbushPoint::GlobalList().DeleteAllPayloads();
        MWAmbushPoint::GlobalList().RemoveAll();
        HostileFixture::TearDown();
        AI::gAlertTimeBase = 0;
    }
    // What the level start left, as lines.
    std::string Started(Gunman* npc)
    {
        char text[240];
        std::string log;
        // Brace conversions such as unsigned{...} match each argument to its format specifier and
        // refuse to compile if a field changes to a type that would narrow.
        std::snprintf(text, sizeof text,
                      "state %d/%d vision %d tension %u outside %u decision %u rounds %d "
                      "range %u/%u direction %d\n",
                      npc->state, npc->behaviourCode, npc->visionMode, unsigned{npc->tension},
                      unsigned{npc->outsideFlag}, unsigned{npc->combatDecisionWord},
                      int{npc->rounds}, unsigned{npc->vision.baseRange},
                      unsigned{npc->vision.effectiveRange}, int{npc->lastBodyDirection});
        log += text;
        // %g prints whole coordinates without decimals, so 100.0 appears as "100". The name's
        // temporary string lives until the call ends, which keeps its c_str() valid.
        std::snprintf(
            text, sizeof text, "at (%g,%g) post (%g,%g) path %u manning %s\n",
            double{npc->sprite->GetPosition().x}, double{npc->sprite->GetPosition().y},
            double{npc->postLocation.x}, double{npc->postLocation.y}, unsigned{npc->hasPatrolPath},
            npc->operatedObject != nullptr ? level->Name(npc->operatedObject).c_str() : "-");
        log += text;
        std::snprintf(
            text, sizeof text, "members %zu/%u horses %zu ambush %zu valid %u stamp %d/%d\n",
            npc->perMemberBytes.size(), npc->reportedBytes.GetCount(), npc->horseBytes.size(),
            npc->ambushStates.size(), unsigned{npc->ambushStatesValid}, npc->interestStamp,
            npc->levelStartReference);
        log += text;
        // Appending the reports means that an exact match on this text also proves that the start
        // reported nothing.
        return log + ReportLines();
    }
};

} // namespace

TEST_F(HostileLevelStartTest, AGuardOnItsPostStartsWithFreshGaugesAndAFullGun)
{
    // Two members are added here and the expected text says 3/3; the patrol test adds none and
    // expects 1/1.
    Member(600, 100);
    Member(650, 100);
    // The stand-ins' missing catalogue entries are not the level start's.
    reports.Clear();
    // Two points in the global list give the expected "ambush 2". TearDown frees them.
    MWAmbushPoint::GlobalList().AddTail(new MWAmbushPoint(PlaceAt(300, 300)));
    MWAmbushPoint::GlobalList().AddTail(new MWAmbushPoint(PlaceAt(700, 300)));
    Gunman* npc = Guard(100, 100);
    // The start must replace the tension of 90 set below with this 35.
    npc->attributes[5] = 35;
    npc->health = 80;
    npc->suspicion.fill(9);
    npc->stress = 70;
    npc->tension = 90;
    npc->sprite->direction = 5;
    npc->alertWords[2] = 400;
    npc->initialAction = 1;
    // A partly used gun: 2 rounds before the start, 6 expected after it.
    npc->rounds = 2;
    npc->combatDecisionFlag = npc->prisonerNoticeFlag = npc->aimFlag = 1;
    npc->StartLevelForNPC();
    EXPECT_EQ(Started(npc), "state 2/128 vision 0 tension 35 outside 1 decision 50 rounds 6 "
                            "range 220/220 direction 5\n"
                            "at (100,100) post (100,100) path 0 manning -\n"
                            "members 3/3 horses 0 ambush 2 valid 1 stamp 1000/1000\n");
    EXPECT_EQ(AI::gLevelCounters[0], 1);
    EXPECT_EQ(npc->healthSeen, 80);
    EXPECT_EQ(npc->healthAtStart, 80);
    EXPECT_EQ(npc->alertWords[2], 0);
    // One sum checks all three flags, which works as long as none of them can be negative.
    EXPECT_EQ(npc->combatDecisionFlag + npc->prisonerNoticeFlag + npc->aimFlag, 0);
}

TEST_F(HostileLevelStartTest, InABuildingTheNPCCountsAsInside)
{
    Gunman* npc = Guard(350, 300, house);
    npc->StartLevelForNPC();
    EXPECT_EQ(npc->outsideFlag, 0);
}

TEST_F(HostileLevelStartTest, AnNPCWithoutAFirearmStartsWithNoRounds)
{
    Gunman* npc = Guard(100, 100);
    // Taken away before the start, since a guard that keeps its weapon ends up with 6 rounds.
    npc->weapon = nullptr;
    npc->StartLevelForNPC();
    EXPECT_EQ(npc->rounds, 0);
}

TEST_F(HostileLevelStartTest, APatrolStartsBackOnItsWay)
{
    // One way with three waypoints. From (100,100) the nearest is (200,100), yet the expected
    // position stays (100,100): the start sets the walk going without moving the NPC.
    Ways({{{200, 100}, {300, 100}, {400, 100}}});
    Gunman* npc = Guard(100, 100);
    npc->patrolWalker.SetWay(0);
    npc->StartLevelForNPC();
    // Set walking on, then sent back to the way's nearest waypoint.
    EXPECT_EQ(Started(npc), "state 2/125 vision 0 tension 1 outside 1 decision 50 rounds 6 "
                            "range 220/220 direction 0\n"
                            "at (100,100) post (100,100) path 1 manning -\n"
                            "members 1/1 horses 0 ambush 0 valid 1 stamp 1000/1000\n");
    EXPECT_EQ(npc->timerBehaviour, 128);
    // A way without waypoints is no way: the guard keeps its post.
    Ways({{}});
    Gunman* other = Guard(150, 100);
    other->patrolWalker.SetWay(0);
    other->StartLevelForNPC();
    // Having a way assigned isn't enough: the flag stays 0 and the behaviour is 128, as for a
    // guard, instead of the 125 of a patrol.
    EXPECT_EQ(other->hasPatrolPath, 0);
    EXPECT_EQ(other->behaviourCode, 128);
}

TEST_F(HostileLevelStartTest, AFreeGunWithin30IsMannedFromTheStart)
{
    for (float distance : {25.0f, 31.0f}) {
        SCOPED_TRACE(distance);
        // The gun is shared by both passes and the first leaves it manned. Freeing it ensures that
        // the second pass, at x 669, fails on distance alone.
        gun->user = nullptr;
        Gunman* npc = Guard(700 - distance, 300);
        CanOperate(npc);
        npc->StartLevelForNPC();
        if (distance < 30.0f) {
            // Manning links both ways, NPC to gun and gun to user, so both ends are checked.
            EXPECT_EQ(npc->operatedObject, gun);
            EXPECT_EQ(gun->user, npc);
            EXPECT_EQ(npc->state, 2);
            EXPECT_EQ(npc->behaviourCode, 139);
            EXPECT_EQ(npc->visionMode, 0);
        } else {
            EXPECT_EQ(npc->operatedObject, nullptr);
            EXPECT_EQ(gun->user, nullptr);
            EXPECT_EQ(npc->behaviourCode, 128);
        }
    }
    // A gun in use, or an NPC that cannot operate one, is left alone.
    Gunman* first = Guard(680, 300);
    gun->user = first;
    Gunman* npc = Guard(690, 300);
    CanOperate(npc);
    npc->StartLevelForNPC();
    EXPECT_EQ(npc->operatedObject, nullptr);
    // Freed again so that the missing CanOperate is the only thing that can stop the last NPC,
    // which stands just 5 away.
    gun->user = nullptr;
    Gunman* unable = Guard(695, 300);
    unable->StartLevelForNPC();
    EXPECT_EQ(unable->operatedObject, nullptr);
}

TEST_F(HostileLevelStartTest, AStuckNPCIsReportedOutlinedAndLeftInPlace)
{
    // A grid of its own: a corridor narrower than the body, and a single wall further on.
    MWFastFindGrid walls;
    ASSERT_TRUE(walls.SetSize(1000 / 64, 700 / 64));
    ASSERT_TRUE(walls.SetLayerCount(1));
    // Normals depend on both end points, so they are computed after these are set and before the
    // line is registered.
    auto wall = [&walls](VCGeoPoint2D p0, VCGeoPoint2D p1) {
        auto* line = new MWRepulsiveLine();
        line->p0 = p0;
        line->p1 = p1;
        line->ComputeNormals();
        EXPECT_TRUE(walls.RegisterLine(line, 0, true));
    };
    // The corridor runs from x 495 to 505, so an NPC at 500 has 5 units on each side. The two
    // walls are given in opposite directions, which turns their normals opposite ways.
    wall(VCGeoPoint2D(495, 550), VCGeoPoint2D(495, 450));
    wall(VCGeoPoint2D(505, 450), VCGeoPoint2D(505, 550));
    wall(VCGeoPoint2D(800, 550), VCGeoPoint2D(800, 450));
    // Comes after the last wall is registered and before any NPC uses the grid.
    ASSERT_TRUE(walls.CompactTables());

    Gunman* npc = Guard(500, 500);
    // The grid is swapped in for the start only. It is a local that dies before TearDown, so the
    // NPC must be given the engine's grid back or it would keep a dangling pointer.
    npc->grid = &walls;
    npc->StartLevelForNPC();
    npc->grid = &engine->grid;
    EXPECT_EQ(npc->sprite->GetPosition(), VCGeoPoint2D(500, 500));
    EXPECT_EQ(ReportLines(), "0: NPC at position (500, 500) stuck in obstacle, unable to find a "
                             "good position for him.\n");
    EXPECT_EQ(engine->outlines.GetCount(), 1u);

    // Near one wall only the NPC is pushed clear and no report is made.
    reports.Clear();
    // Stands 3 units from the wall at x 800, with open space on its other side.
    Gunman* free = Guard(797, 500);
    free->grid = &walls;
    free->StartLevelForNPC();
    free->grid = &engine->grid;
    EXPECT_NE(free->sprite->GetPosition(), VCGeoPoint2D(797, 500));
    // The post must follow the corrected position, not the one where the NPC was first placed.
    EXPECT_EQ(free->postLocation.x, free->sprite->GetPosition().x);
    EXPECT_EQ(ReportLines(), "");
}

// ---------------------------------------------------------------------------------------------
// The script.

class HostileLevelStartScriptTest : public HostileLevelStartTest {
protected:
    void SetUp() override
    {
        HostileLevelStartTest::SetUp();
        GameSettings::Current().scriptOptions = 1;
        ProgramBuilder p;
        // Refuser's filter answers 0; Silent has none. Both count their Initialize at 0.
        ClassBuilder& refuser = p.Class("Refuser", 8);
        refuser.Function("FilterEvent", 4).Op(Q_LOADI, Vol(0), 0, 0).Op(Q_RETURNVALUE, Vol(0));
        refuser.Function("Initialize", 4).Op(Q_LOADI, Obj(0), 0, 1).Op(Q_RETURN);
        ClassBuilder& silent = p.Class("Silent", 8);
        silent.Function("Initialize", 4).Op(Q_LOADI, Obj(0), 0, 1).Op(Q_RETURN);
        // The file has to exist before the machine initializes, which takes the same name without
        // its extension.
        ASSERT_TRUE(SCBWriter::SaveFile("hostile_start.scb", p.Write()));
        ASSERT_TRUE(VCSimpleVirtualMachine::Initialize("hostile_start"));
        reports.Clear();
    }
    void TearDown() override
    {
        // The base teardown runs while the machine is still up, because scripted NPCs are bound to
        // its classes.
        HostileLevelStartTest::TearDown();
        VCSimpleVirtualMachine::Shutdown();
        GameSettings::Current() = GameSettings{};
    }
    // Binds the class and makes the NPC its own script object. This has to happen before
    // StartLevelForNPC, which runs Initialize and tests the filter.
    Gunman* Scripted(const char* className, float x)
    {
        Gunman* npc = Guard(x, 100);
        EXPECT_TRUE(npc->Bind(className));
        npc->script = npc;
        npc->scriptBound = 1;
        return npc;
    }
    // Reads the object variable that Initialize sets to the constant 1, so the value shows that it
    // ran, not how often. Copying the bytes avoids assuming their alignment.
    static int32_t Initialized(Gunman* npc)
    {
        int32_t value = 0;
        std::memcpy(&value, npc->ObjectVariables().At(0), 4);
        return value;
    }
};

TEST_F(HostileLevelStartScriptTest, AFilterRefusingEvent99WarnsAndAClassWithoutOneDoesNot)
{
    Gunman* refusing = Scripted("Refuser", 100);
    refusing->StartLevelForNPC();
    // The refusing filter brings only a warning; Initialize has run all the same.
    EXPECT_EQ(Initialized(refusing), 1);
    EXPECT_EQ(ReportLines(), "0: ******* Warning: NPC at (100, 100) has a script with blocks all "
                             "events. Is this intended? *******\n");
    reports.Clear();
    Gunman* silent = Scripted("Silent", 200);
    silent->StartLevelForNPC();
    EXPECT_EQ(Initialized(silent), 1);
    EXPECT_EQ(ReportLines(), "");
}
