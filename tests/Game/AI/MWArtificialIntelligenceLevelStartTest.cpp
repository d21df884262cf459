// The behaviour's level start on the tactical test level: prisoners paired with the menacers
// that see them, the reports of an unbalanced level, the posse numbered and its items recorded,
// building areas with rally points at their doors, seek points moved onto doors, the combat
// points made from hot corners and cover lines, and every initial action of an NPC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWArtificialMalignity.h"
#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementObject.h"
#include "Platform/ShellRandom.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWCheatConsole.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWParson.h"
#include "World/MWAmbushPoint.h"
#include "World/MWCoverLine.h"
#include "World/MWSectorBuilding.h"
#include "support/AI/TacticalLevelSupport.h"
#include "support/ReportCollector.h"

using namespace tacticaltest;

namespace {

// SetUp puts this value on the engine's tick counter, so a deadline can be checked as an offset
// from it. A held villain's reaction time of 200 ticks, for instance, must read 1200.
constexpr uint32_t kNow = 1000;

void ExpectPoint(const MWVector3D& point, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(point.x, x);
    EXPECT_FLOAT_EQ(point.y, y);
    EXPECT_FLOAT_EQ(point.z, z);
}

// Drives the level start with a fixed tick and a fixed random seed. The helpers only place actors
// and note what they should do; nothing starts until a test calls AI::StartLevel or
// StartInitialAction. The prisoner and menacer lists are statics shared by the behaviours, so the
// fixture has to put them back between tests.
class LevelStartTest : public TacticalFixture {
protected:
    void SetUp() override
    {
        TacticalFixture::SetUp();
        engine->tickCounter = kNow;
        savedClock = AI::gSeedClock;
        // The clock is replaced because StartLevel seeds the random generator from it. With 4242
        // fixed here, the posse test can seed the generator itself and predict the next number
        // drawn.
        AI::gSeedClock = [] { return 4242u; };
    }
    void TearDown() override
    {
        AI::gSeedClock = savedClock;
        // These lists outlive the engine of a test. A test that ends with an unpaired prisoner or
        // menacer would otherwise hand a pointer to a dead actor to the next one.
        AI::gPrisoners.RemoveAll();
        AI::gMenacers.RemoveAll();
        TacticalFixture::TearDown();
    }

    // An NPC of the kind at the point with the initial action, looking 300 units round.
    template <class T = Villain>
    T* Npc(float x, float y, int32_t action, MWSector* area = nullptr)
    {
        // The action is only stored here. The range of 300 decides who sees whom at the level
        // start: menacers at x 100 and 260 on one line are 160 apart and see each other, while
        // points 800 apart do not.
        T* npc = Stand<T>(x, y, area);
        npc->initialAction = action;
        npc->vision.lookState = 1;
        npc->vision.finalRange = 300;
        return npc;
    }
    template <class T>
    T* Member(float x, float y)
    {
        // Posse members go on the engine's posse list in the order of the calls, and that order
        // later shows in their indexes. They get no initial action, so one becomes a prisoner only
        // through a menacer that sees it.
        T* member = NewActor<T>();
        member->sprite->SetPosition(VCGeoPoint2D(x, y));
        member->sprite->motionArea = yard;
        member->sprite->Update();
        engine->posseList.AddTail(member);
        return member;
    }

    // Checks both sides of one pairing. The leader is its own caller for help and alone carries
    // the byte 1; another menacer of the group points to the leader and carries 0. The prisoner
    // ends up paired but not marked as taken, so the two captive flags must not be treated as one.
    static void ExpectHolds(MWElementActorNPC* menacer, MWElementActor* prisoner,
                            MWElementActorNPC* leader)
    {
        EXPECT_EQ(menacer->targetActor, prisoner);
        EXPECT_EQ(menacer->callerForHelp, leader);
        EXPECT_EQ(menacer->callerForHelpByte, menacer == leader ? 1 : 0);
        EXPECT_EQ(menacer->visionMode, 8);
        EXPECT_EQ(menacer->alertState, 4);
        EXPECT_EQ(menacer->actionCode, 27);
        EXPECT_EQ(prisoner->actionCode, 22);
        EXPECT_EQ(prisoner->captiveTaken, 0);
        EXPECT_EQ(prisoner->captivePaired, 1);
    }

    uint32_t (*savedClock)() = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Prisoners and menacers.

TEST_F(LevelStartTest, TwoMenacersThatSeeEachOtherBothGuardThePrisonerTheNearestFirst)
{
    // The prisoner's partner is the menacer paired last.
    for (bool leaderNearer : {true, false}) {
        SCOPED_TRACE(leaderNearer);
        ReportCollector reports;
        // In the first round the prisoner at 120 is 20 from the leader and 140 from the second
        // menacer. In the other round it stands at 220, which is 120 from the leader and 80 from
        // the second, so the order of pairing turns round.
        auto* leader = Npc(100, 100, 27);
        auto* second = Npc(leaderNearer ? 260 : 140, 100, 27);
        auto* prisoner = Npc(leaderNearer ? 120 : 220, 100, 22);
        AI::StartLevel();

        ExpectHolds(leader, prisoner, leader);
        ExpectHolds(second, prisoner, leader);
        // The nearer menacer is paired first and the farther one then overwrites the link. With
        // the leader 20 away and the second 140 away, the link therefore ends on the second.
        EXPECT_EQ(prisoner->linkedActor, leaderNearer ? second : leader);
        EXPECT_EQ(prisoner->targetActor, prisoner->linkedActor);
        EXPECT_EQ(prisoner->state, 9);
        EXPECT_EQ(prisoner->visionMode, 8);
        EXPECT_EQ(prisoner->alertState, 4);
        // A villain held reacts after 200 ticks.
        EXPECT_EQ(prisoner->reactionTimerOn, 1);
        EXPECT_EQ(prisoner->reactionDeadline, kNow + 200);
        // Leadership does not follow the distance to the prisoner: the menacer made first heads
        // the group in both rounds and stands first in its own group list.
        ASSERT_EQ(leader->groupLists[0].GetCount(), 2u);
        EXPECT_EQ(*leader->groupLists[0].GetAt(0), leader);
        EXPECT_EQ(*leader->groupLists[0].GetAt(1), second);
        ASSERT_EQ(leader->knownTargets.GetCount(), 1u);
        EXPECT_EQ(*leader->knownTargets.GetAt(0), prisoner);
        // Pairing uses up both waiting lists. Entries left here would count as prisoners or
        // menacers still without a partner.
        EXPECT_TRUE(AI::gPrisoners.IsEmpty());
        EXPECT_TRUE(AI::gMenacers.IsEmpty());
        EXPECT_EQ(reports.Reports().size(), 0u) << reports.Texts();
        // Both rounds share one engine, so the NPCs of the first must be off the list before the
        // next StartLevel, or they would join the new groups.
        engine->npcList.clear();
    }
}

TEST_F(LevelStartTest, AHostilePrisonerSetFreeTellsTheMenacerThatHoldsHim)
{
    auto* menacer = Npc(800, 500, 27);
    auto* prisoner = Npc(820, 500, 22);
    AI::StartLevel();
    ExpectHolds(menacer, prisoner, menacer);
    // These two states are the starting point of the release: the prisoner held, the menacer on
    // guard. Without them the event below would prove nothing about letting a prisoner go.
    ASSERT_EQ(prisoner->state, 9);
    ASSERT_EQ(menacer->state, 5);
    // The start may already have handed the menacer events. Emptying the record makes entry 0 the
    // first event caused by the state change below.
    menacer->handed.clear();
    // The behaviour's own state change, past the recording stand-in's.
    prisoner->MWArtificialMalignity::SetState(2, 134);
    ASSERT_FALSE(menacer->handed.empty());
    EXPECT_EQ(menacer->handed[0].code, MWAIEvent::kPrisonerReleased);
}

TEST_F(LevelStartTest, AMenacerThatSeesNoOtherLeadsAGroupOfOne)
{
    ReportCollector reports;
    // The first sees nobody: it pairs nothing and keeps guarding. The second holds the
    // prisoner beside it.
    auto* alone = Npc(100, 100, 27);
    auto* other = Npc(800, 500, 27);
    auto* prisoner = Npc<Civilian>(820, 500, 22);
    AI::StartLevel();

    // The two menacers are about 806 units apart, far over the range of 300, so each forms its own
    // group. State 5 and behaviour 194 are what initial action 27 gives by itself, which shows
    // that a failed search for a prisoner leaves the guard as it was.
    EXPECT_EQ(alone->targetActor, nullptr);
    EXPECT_EQ(alone->state, 5);
    EXPECT_EQ(alone->behaviourCode, 194);
    EXPECT_EQ(alone->callerForHelpByte, 1);
    ASSERT_EQ(alone->groupLists[0].GetCount(), 1u);
    EXPECT_EQ(*alone->groupLists[0].GetAt(0), alone);
    ExpectHolds(other, prisoner, other);
    // A civilian held has no reaction timer of its own.
    EXPECT_EQ(prisoner->reactionTimerOn, 0);
    EXPECT_EQ(reports.Reports().size(), 0u) << reports.Texts();
}

TEST_F(LevelStartTest, APosseMemberInViewOfAMenacerStartsAsItsPrisoner)
{
    // Brannock is about 54 units from the menacer and inside its range; Hollis is over 900 away.
    // Neither was given action 22, so sight alone decides which of them is held.
    auto* menacer = Npc(100, 100, 27);
    auto* seen = Member<MWBrannock>(150, 120);
    auto* unseen = Member<MWHollis>(900, 600);
    AI::StartLevel();

    ExpectHolds(menacer, seen, menacer);
    EXPECT_EQ(seen->linkedActor, menacer);
    EXPECT_EQ(unseen->linkedActor, nullptr);
    EXPECT_EQ(unseen->captivePaired, 0);
    EXPECT_TRUE(AI::gPrisoners.IsEmpty());
}

TEST_F(LevelStartTest, AnUnbalancedLevelIsReportedAndGoesOn)
{
    // The reports are compared as a whole list, so their number and order count as well as their
    // texts. Two prisoners for one menacer must give the count first and then the failed
    // distribution near the menacer's point.
    struct Case {
        const char* name;
        std::vector<VCGeoPoint2D> menacers;
        std::vector<VCGeoPoint2D> prisoners;
        std::vector<std::string> reports;
    } cases[] = {
        {"menacers without prisoners",
         {{100, 100}, {900, 600}},
         {},
         {"There are 2 menacers, but no prisoners"}},
        {"a prisoner without menacers",
         {},
         {{300, 200}},
         {"There are 1 prisoners, but no menacers", "Prisoner at point (300, 200) has no menacer"}},
        {"two prisoners for one menacer",
         {{100, 100}},
         {{150, 100}, {100, 150}},
         {"More prisoners (2) than menacers (1).",
          "Prisoner distribution failed near point (100, 100): Too much prisoners."}},
        // The second menacer, seen by the leader, sees neither prisoner: it takes the one the
        // leader left all the same.
        {"a prisoner that no free menacer sees",
         {{300, 300}, {550, 300}},
         {{220, 300}, {200, 300}},
         {"Prisoner at point (200, 300) couldn't find a menacer."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportCollector reports;
        std::vector<Villain*> menacers;
        // In the last case the menacers stand 250 apart and form one group. The leader at 300
        // takes the prisoner at 220, which is 80 away. The one at 200 is 350 from the second
        // menacer, out of its sight, and so it is the one reported.
        for (VCGeoPoint2D at : c.menacers) menacers.push_back(Npc(at.x, at.y, 27));
        std::vector<Villain*> prisoners;
        for (VCGeoPoint2D at : c.prisoners) prisoners.push_back(Npc(at.x, at.y, 22));
        AI::StartLevel();
        std::vector<std::string> texts;
        for (const ReportCollector::Report& report : reports.Reports())
            texts.push_back(report.text);
        EXPECT_EQ(texts, c.reports);
        // With menacers enough every prisoner is held.
        if (!c.prisoners.empty() && c.menacers.size() >= c.prisoners.size()) {
            // The last case passes this condition with two against two, so a prisoner that was
            // reported must still have a partner. Two prisoners for one menacer do not pass it, as
            // one of them has to stay free.
            for (Villain* prisoner : prisoners) EXPECT_NE(prisoner->linkedActor, nullptr);
        }
        engine->npcList.clear();
        // An unbalanced start can leave prisoners waiting. They are dropped here so that they do
        // not add to the counts reported in the next case.
        AI::gPrisoners.RemoveAll();
    }
}

// ---------------------------------------------------------------------------------------------
// The posse and the shared statics.

TEST_F(LevelStartTest, ThePosseIsNumberedAndItsItemsRecorded)
{
    // The members are added in the order of their expected indexes, 0 to 3. The check of Parson
    // for kNoIndex further down shows that joining the list does not number anyone; the level
    // start does.
    auto* brannock = Member<MWBrannock>(500, 500);
    auto* parson = Member<MWParson>(520, 500);
    auto* hollis = Member<MWHollis>(540, 500);
    auto* fenwu = Member<MWFenwu>(560, 500);
    engine->brannock = brannock;
    engine->parson = parson;
    engine->hollis = hollis;
    engine->fenwu = fenwu;
    auto item = [this] {
        auto* element = new MWElementObject;
        engine->elementList.push_back(element);
        return element;
    };
    // Parson and Hollis get both a personal object and a throw template, so the test can tell
    // which of the two is recorded. It is the personal object in both cases, while Brannock's
    // entry is his watch.
    parson->personalObject = item();
    parson->throwTemplate = item();
    brannock->watch = item();
    hollis->throwTemplate = item();
    hollis->personalObject = item();
    fenwu->companion = new MWElementActorAnimal(1);
    engine->elementList.push_back(fenwu->companion);
    fenwu->companionPresent = 1;
    EXPECT_EQ(parson->GetIndex(), MWElement::kNoIndex);
    // From here on the shared values are set to something other than their start values. A reset
    // that StartLevel left out would then show in the checks below instead of passing by chance.
    PosseInvisibilitySwitch() = 1;
    AI::gAlertMaximumAll = AI::gAlertMaximumVillains = 2;
    AI::AddVote(true, 80, 3, 0);
    AI::gNestingDepth = 7;
    AI::gLevelCounters[0] = 3;
    // What an earlier start left listed is forgotten, not reported.
    ReportCollector reports;
    // Each list gets an entry that would leave a trace if it were still used: a prisoner and a
    // menacer that would be paired or reported, and a yard that could gain rally points. The rally
    // count taken below is the measure for the yard.
    AI::gPrisoners.AddTail(brannock);
    AI::gMenacers.AddTail(Npc(900, 600, 0));
    AI::gBuildingAreas.AddTail(yard);
    const uint32_t rallies = MWRallyPoint::GlobalList().GetCount();
    AI::StartLevel();
    EXPECT_EQ(reports.Reports().size(), 0u) << reports.Texts();
    EXPECT_TRUE(AI::gPrisoners.IsEmpty());
    EXPECT_EQ(MWRallyPoint::GlobalList().GetCount(), rallies);

    EXPECT_EQ(brannock->GetIndex(), 0);
    EXPECT_EQ(parson->GetIndex(), 1);
    EXPECT_EQ(hollis->GetIndex(), 2);
    EXPECT_EQ(fenwu->GetIndex(), 3);
    EXPECT_EQ(AI::gPosseItems[AI::PosseItemParson], parson->personalObject);
    EXPECT_EQ(AI::gPosseItems[AI::PosseItemBrannock], brannock->watch);
    EXPECT_EQ(AI::gPosseItems[AI::PosseItemHollis], hollis->personalObject);
    EXPECT_EQ(AI::gPosseItems[AI::PosseItemFenwusAnimal], fenwu->companion);
    // Parson's item answers past the posse.
    auto* npc = Npc(100, 100, 0);
    // Making the NPC above has already emptied the item records, so Parson's entry is put back by
    // hand before it is asked for. Index 4 is the first one after the four posse members.
    AI::gPosseItems[AI::PosseItemParson] = parson->personalObject;
    EXPECT_EQ(npc->GetPCByIndex(4), parson->personalObject);
    // A new behaviour forgets the items of an earlier level.
    Npc(100, 100, 0);
    EXPECT_EQ(npc->GetPCByIndex(4), nullptr);

    EXPECT_EQ(PosseInvisibilitySwitch(), 0);
    EXPECT_EQ(AI::gAlertMaximumAll, 0);
    EXPECT_EQ(AI::gAlertMaximumVillains, 0);
    EXPECT_EQ(AI::gVote.sum, 0);
    EXPECT_EQ(AI::gVote.weight, 0);
    EXPECT_EQ(AI::gNestingDepth, 0);
    // Reset, then counted once for the one villain started.
    EXPECT_EQ(AI::gLevelCounters[0], 1);
    // The generator goes on from the clock's seed.
    ShellSeedRandom(4242);
    // This is the first number that seed 4242 yields. The draw after StartLevel must equal it,
    // whatever the start itself drew, so the generator has to stand right behind its seeding when
    // the level begins.
    const int32_t expected = ShellRand();
    ShellSeedRandom(4242);
    AI::StartLevel();
    EXPECT_EQ(ShellRand(), expected);
}

// ---------------------------------------------------------------------------------------------
// The level's places.

TEST_F(LevelStartTest, BuildingOccupantsAreNumberedAndTheDoorsGetRallyPoints)
{
    // The house has two doors to the yard and two NPCs inside. These equal counts are still told
    // apart below, because each rally point is matched with its own door.
    auto* house = static_cast<MWSectorBuilding*>(level->Area("house", MWSectorBuilding::kKind));
    MWConnection* front =
        level->Door("front", yard, {300, 200}, house, {300, 240}, MWConnection::kKindBuilding);
    MWConnection* back =
        level->Door("back", yard, {400, 200}, house, {400, 240}, MWConnection::kKindBuilding);
    auto* first = Npc<Civilian>(320, 260, 0, house);
    auto* second = Npc(340, 260, 27, house);
    auto* horse = NewActor<MWElementActorHorse>();
    // The horse is put first on purpose. The villain after it must get number 0 and the civilian
    // number 1, so an animal in the list takes up no number. The order of the list counts, not the
    // order in which the actors were made.
    house->actorsInside.AddTail(horse);
    house->actorsInside.AddTail(second);
    house->actorsInside.AddTail(first);
    const uint32_t ralliesBefore = MWRallyPoint::GlobalList().GetCount();

    // Called alone first, this shows that standing in a building area is enough to choose the
    // indoor start, with state 2 and behaviour 130. The flag is then put back to 0, so its value
    // after StartLevel proves that the level start takes the same way.
    EXPECT_FALSE(first->StartInitialAction());
    EXPECT_EQ(first->inBuildingStart, 1);
    EXPECT_EQ(first->enteredSector, house);
    EXPECT_EQ(first->state, 2);
    EXPECT_EQ(first->behaviourCode, 130);
    first->inBuildingStart = 0;
    AI::StartLevel();

    // A building NPC is not a menacer, whatever its record says.
    EXPECT_EQ(second->behaviourCode, 130);
    EXPECT_EQ(first->inBuildingStart, 1);
    EXPECT_EQ(second->buildingOccupant, 0);
    EXPECT_EQ(first->buildingOccupant, 1);
    // One rally point a door, however many NPCs stand inside.
    CursorList<MWRallyPoint*>& rallies = MWRallyPoint::GlobalList();
    ASSERT_EQ(rallies.GetCount(), ralliesBefore + 2);
    const MWConnection* doors[] = {front, back};
    for (int32_t i = 0; i < 2; ++i) {
        // New rally points go to the end of the global list, behind those already there. With n
        // points before, the front door's is number n and the back door's n + 1.
        const MWRallyPoint* rally = At(rallies, static_cast<int32_t>(ralliesBefore) + i);
        EXPECT_EQ(rally->data, doors[i]);
        EXPECT_EQ(rally->value, 100u);
        // The rally point lies at the yard end of the connection, outside the house. For the front
        // door that is (300, 200), not (300, 240).
        EXPECT_EQ(rally->location.GetPoint(), doors[i]->pointA);
        EXPECT_EQ(rally->location.area, yard);
    }
    EXPECT_TRUE(AI::gBuildingAreas.IsEmpty());
    EXPECT_TRUE(AI::gMenacers.IsEmpty());
}

TEST_F(LevelStartTest, SeekPointsWithinTenOfABuildingDoorMoveOntoIt)
{
    // The reach of 10 holds for each axis, not for the straight distance. The seek point at (310,
    // 190) is 10 off in x and in y, about 14.1 in a straight line, and still moves; the one at
    // (289, 200) is 11 off in x and stays.
    MWConnection* door = Door("door", {300, 200}, {300, 260}, 1);
    level->Door("passage", yard, {600, 200}, street, {600, 260});
    LoadTactical({Seek(310, 190), Seek(289, 200), Seek(605, 205), Seek(100, 100)});
    AI::StartLevel();
    std::vector<MWSeekPoint*>& points = MWSeekPoint::GlobalVector();
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0]->location.GetPoint(), door->pointA);
    EXPECT_EQ(points[0]->location.area, yard);
    // The moved point takes over the door's layer along with its place. A point on the door but on
    // the old layer would belong to a different level of the map.
    EXPECT_EQ(points[0]->location.layer, 1);
    // Just over 10 away, at a door of another kind, or far: where they were.
    EXPECT_EQ(points[1]->location.GetPoint(), VCGeoPoint2D(289, 200));
    EXPECT_EQ(points[2]->location.GetPoint(), VCGeoPoint2D(605, 205));
    EXPECT_EQ(points[3]->location.GetPoint(), VCGeoPoint2D(100, 100));
}

TEST_F(LevelStartTest, HotCornersBecomeCombatPointsOfTheirOwnWithEyesTwelveUp)
{
    LevelBytes corner;
    // One record with three places makes two hot corners. The list of combat points therefore
    // holds two copies after the first start, and three entries once the hide point is added.
    const LevelPlace arms[3] = {Place(100, 100), Place(160, 100), Place(160, 40)};
    GeometryRecordWriter::HotCorner(corner, 3, arms);
    LevelBytes ambush[2];
    GeometryRecordWriter::Ambush(ambush[0], Place(300, 300));
    GeometryRecordWriter::Ambush(ambush[1], Place(400, 300));
    LoadTactical({corner, ambush[0], ambush[1]});
    // Both fields are given wrong values, so the checks at the end show that the level start sets
    // the covering noise anew, to type 21 and without an area.
    gCoveringNoise.type = 3;
    gCoveringNoise.place.area = yard;

    // A second start replaces its copies and keeps hide points.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // The flag is cleared in each round so that the check below speaks for this start and not
        // for the one before.
        AI::gCombatPointsChanged = 0;
        AI::StartLevel();
        if (run == 0) AI::gCombatPoints.push_back(new MWHidePoint);
        ASSERT_EQ(AI::gCombatPoints.size(), 3u);
        CursorList<MWHotCorner*>& corners = MWHotCorner::GlobalList();
        for (int32_t i = 0; i < 2; ++i) {
            MWCombatPoint* point = AI::gCombatPoints[static_cast<size_t>(i)];
            const MWHotCorner* original = At(corners, i);
            ASSERT_TRUE(point->IsHotCorner());
            // The combat points must be copies. A second start throws its old ones away, and with
            // the originals in the list it would destroy the corners it has to copy again.
            EXPECT_NE(point, original);
            EXPECT_EQ(point->GetLocation().GetPoint(), original->location1.GetPoint());
            // The eyes are crossed over: the first eye stands at the corner's second location and
            // the second eye at its first, while the point itself lies at the first.
            ExpectPoint(point->eye1, original->location2.x, original->location2.y, 12);
            ExpectPoint(point->eye2, original->location1.x, original->location1.y, 12);
        }
        EXPECT_FALSE(AI::gCombatPoints[2]->IsHotCorner());
        EXPECT_EQ(AI::gCombatPointsChanged, 1);
    }
    CursorList<MWAmbushPoint*>& ambushes = MWAmbushPoint::GlobalList();
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(At(ambushes, i)->index, i);
        // Ambush points get their eye 32 up, unlike the 12 of a hot corner, and are numbered in
        // the order of the level's records.
        ExpectPoint(At(ambushes, i)->vector, 300.0f + 100.0f * static_cast<float>(i), 300, 32);
    }
    EXPECT_EQ(gCoveringNoise.type, 21u);
    EXPECT_EQ(gCoveringNoise.place.area, nullptr);
}

TEST_F(LevelStartTest, CoverLinesBecomeHidePointsAtMostTenApart)
{
    // The expected places follow from one step for each full 10 units of length, with the steps
    // stretched to reach the end. A length of 25 gives two steps of 12.5, and 30 gives three of
    // 10. Below 10 there is no full step, so a single point at the start remains, even for length
    // 0.
    struct Case {
        int16_t length;
        std::vector<float> at;
    } cases[] = {{25, {0, 12.5f, 25}}, {10, {0, 10}}, {9, {0}}, {0, {0}}, {30, {0, 10, 20, 30}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // Hide points survive a new level start, so those of the case before must be cleared or
        // the count below would include them.
        AI::ClearCombatPoints();
        LevelBytes line;
        GeometryRecordWriter::Cover(line, {200, 300},
                                    Place(static_cast<int16_t>(200 + c.length), 300, 0));
        LoadTactical({line});
        AI::StartLevel();
        // The cover lines are used up once their points are made; code that runs after the level
        // start can no longer find them in the global list.
        EXPECT_TRUE(MWCoverLine::GlobalList().IsEmpty());
        ASSERT_EQ(AI::gCombatPoints.size(), c.at.size());
        for (size_t i = 0; i < c.at.size(); ++i) {
            const MWCombatPoint* point = AI::gCombatPoints[i];
            EXPECT_FALSE(point->IsHotCorner());
            EXPECT_FLOAT_EQ(point->GetLocation().x, 200 + c.at[i]);
            EXPECT_EQ(point->GetLocation().y, 300);
            EXPECT_EQ(point->inUse, 0);
            // A hide point has two eyes at different heights, 32 and 5, where both eyes of a hot
            // corner are at 12.
            EXPECT_FLOAT_EQ(point->eye1.z, 32);
            EXPECT_FLOAT_EQ(point->eye2.z, 5);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Initial actions.

TEST_F(LevelStartTest, EveryInitialActionPlacesTheNPC)
{
    // The answer is what StartInitialAction returns. A -1 in the other columns means that the
    // field keeps the value written before the call, so action 5 with its three -1 entries must
    // leave state, behaviour and vision untouched.
    struct Case {
        int32_t action;
        bool answer;
        int32_t state;
        int32_t behaviour;
        int32_t vision;
        int32_t actionCode;
        bool timer;
    } cases[] = {
        {0, true, 2, 128, 0, 0, true},      {1, false, 2, 128, -1, 1, true},
        {2, true, 2, 128, 1, 0, true},      {7, false, 2, 129, 0, 117, true},
        {117, false, 2, 129, 0, 117, true}, {16, true, 2, 128, 0, 16, true},
        {22, false, 9, 216, 10, 0, false},  {27, false, 5, 194, 10, 0, false},
        {30, false, 0, 2, -1, 211, false},  {31, false, 0, 2, -1, 211, false},
        {32, false, 0, 2, -1, 32, false},   {33, false, 0, 2, -1, 0, false},
        {84, false, 0, 1, -1, 84, false},   {5, false, -1, -1, -1, 0, false},
    };
    // One free horse near; only action 16 mounts it.
    auto* horse = NewActor<MWElementActorHorse>();
    horse->sprite->SetPosition(VCGeoPoint2D(560, 400));
    horse->sprite->Update();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        ReportCollector reports;
        auto* npc = Npc<Civilian>(500, 400, c.action);
        // These values are none that an action sets, so a field that was written can be told from
        // one left alone. The 99 in the alert words serves the same end for the actions that clear
        // them.
        npc->visionMode = -1;
        npc->state = npc->behaviourCode = -1;
        npc->alertWords[0] = npc->alertWords[1] = 99;
        // The point is 3 and 4 off the NPC, a distance of 5, and free. It has to lie in the yard,
        // because a point in another area is not considered.
        auto* hide = AddCombatPoint(503, 404);
        hide->location1.area = yard;

        EXPECT_EQ(npc->StartInitialAction(), c.answer);
        EXPECT_EQ(npc->state, c.state);
        EXPECT_EQ(npc->behaviourCode, c.behaviour);
        EXPECT_EQ(npc->visionMode, c.vision);
        EXPECT_EQ(npc->actionCode, c.actionCode);
        EXPECT_EQ(npc->reactionTimerOn, c.timer ? 1 : 0);
        if (c.timer) {
            // The delay varies within a window, so only its limits are checked: from tick 1030 to
            // 1099.
            EXPECT_GE(npc->reactionDeadline, kNow + 30);
            EXPECT_LE(npc->reactionDeadline, kNow + 99);
        }
        EXPECT_EQ(npc->postFlag, c.action == 1 ? 1 : 0);
        const bool atPoint = c.action == 7 || c.action == 117;
        EXPECT_EQ(npc->combatPointStart, atPoint ? 1 : 0);
        EXPECT_EQ(npc->combatPoint, atPoint ? hide : nullptr);
        EXPECT_EQ(npc->combatPoint2, atPoint ? hide : nullptr);
        EXPECT_EQ(hide->inUse, atPoint ? 1 : 0);
        if (atPoint) {
            EXPECT_EQ(npc->GetPosition(), VCGeoPoint2D(503, 404));
        }
        EXPECT_EQ(npc->usedHorse, c.action == 16 ? horse : nullptr);
        EXPECT_EQ(horse->rider, c.action == 16 ? npc : nullptr);
        EXPECT_EQ(npc->horseAssigned, c.action == 16 ? 1 : 0);
        const bool knockedOut = c.action >= 30 && c.action <= 32;
        if (knockedOut) {
            // The stun levels are listed for actions 30, 31 and 32, so action 31 reads entry 1 and
            // expects 300. The level does not rise with the action number.
            static constexpr uint16_t kStun[] = {200, 300, 150};
            EXPECT_EQ(npc->stunLevel, kStun[c.action - 30]);
        }
        if (knockedOut || c.action == 84) {
            EXPECT_EQ(npc->alertWords[0], 0);
            EXPECT_EQ(npc->alertWords[1], 0);
        }
        if (knockedOut || c.action == 33 || c.action == 84) {
            EXPECT_EQ(npc->vision.lookState, 0);
        }
        if (c.action == 33) {
            EXPECT_EQ(npc->health, 0);
        }
        EXPECT_EQ(npc->sprite->posture == MWPositionInterface::kPostureDead, c.action == 33);
        EXPECT_EQ(npc->waitForAction, c.action == 22 ? 1 : 0);
        // Actions 22 and 27 only enter the NPC in the waiting lists here. Pairing is left to
        // StartLevel, since partners may not have started yet when a single NPC does.
        EXPECT_EQ(AI::gPrisoners.GetCount(), c.action == 22 ? 1u : 0u);
        EXPECT_EQ(AI::gMenacers.GetCount(), c.action == 27 ? 1u : 0u);
        EXPECT_EQ(reports.Count("Initial action 5 not supported by AI."), c.action == 5 ? 1 : 0)
            << reports.Texts();
        if (c.action == 5) {
            EXPECT_EQ(reports.Count("Actor at (500.000000, 400.000000)"), 1);
        }
        AI::gPrisoners.RemoveAll();
        AI::gMenacers.RemoveAll();
        AI::ClearCombatPoints();
        // The next case expects the horse without a rider, and a ridden horse is passed over in
        // the search.
        if (c.action == 16) horse->rider = nullptr;
    }
}

TEST_F(LevelStartTest, TheNearestFreePointsAreTakenAndOthersPassedOver)
{
    // A hide point: taken, a hot corner, on another layer or area, or too far are passed over.
    auto* npc = Npc<Civilian>(500, 400, 7);
    auto addAt = [this](float x, float y, MWSector* area, uint16_t layer = 0) {
        auto* point = AddCombatPoint(x, y);
        point->location1.area = area;
        point->location1.layer = layer;
        return point;
    };
    // The first four points are at most about 1.4 away and nearer than the one expected, so each
    // tests one reason to be refused: taken, other area, other layer, hot corner. Of the rest,
    // (503, 403) wins with 18 squared against 20 for (502, 404).
    addAt(501, 400, yard)->inUse = 1;
    addAt(500, 401, street);
    addAt(501, 401, yard, 1);
    AddCombatPoint<Corner>(500, 400)->location1.area = yard;
    addAt(507, 401, yard);
    auto* nearest = addAt(503, 403, yard);
    addAt(502, 404, yard);
    npc->StartInitialAction();
    EXPECT_EQ(npc->combatPoint, nearest);

    // Horses: ridden, too far (54321 squared or more) or not horses are passed over.
    auto* rider = Npc<Civilian>(100, 100, 16);
    auto* ridden = NewActor<MWElementActorHorse>();
    ridden->rider = npc;
    auto* far = NewActor<MWElementActorHorse>();
    // 233.07 squared is about 54321.6, just past the limit of 54321. The horse that is chosen
    // stands 200 away, 40000 squared.
    far->sprite->SetPosition(VCGeoPoint2D(100 + 233.07f, 100));
    far->sprite->Update();
    auto* near = NewActor<MWElementActorHorse>();
    near->sprite->SetPosition(VCGeoPoint2D(100, 300));
    near->sprite->Update();
    EXPECT_TRUE(rider->StartInitialAction());
    EXPECT_EQ(rider->usedHorse, near);
    EXPECT_EQ(near->rider, rider);
}

TEST_F(LevelStartTest, WithoutAFreeHorseTheNPCStartsOnFootAndIsReported)
{
    for (bool villain : {true, false}) {
        SCOPED_TRACE(villain);
        ReportCollector reports;
        MWElementActorNPC* npc = villain ? static_cast<MWElementActorNPC*>(Npc(300, 200, 16))
                                         : Npc<Civilian>(300, 200, 16);
        EXPECT_TRUE(npc->StartInitialAction());
        EXPECT_EQ(reports.Count(villain ? "Villain on (300, 200) didn't find a horse !"
                                        : "Civilist on (300, 200) didn't find a horse !"),
                  1)
            << reports.Texts();
        EXPECT_EQ(npc->usedHorse, nullptr);
        EXPECT_EQ(npc->horse, nullptr);
        EXPECT_EQ(npc->state, 2);
        EXPECT_EQ(npc->behaviourCode, 128);
        // The mark is set even though no horse was found. Code that needs the animal must look at
        // usedHorse or horse, not at this field.
        EXPECT_EQ(npc->horseAssigned, 1);
        EXPECT_EQ(npc->reactionTimerOn, 1);
    }
}

TEST_F(LevelStartTest, BothKindsStartThroughTheirInitialAction)
{
    auto* villain = Npc(100, 100, 0);
    auto* civilian = Npc<Civilian>(200, 100, 0);
    auto* stunned = Npc<Civilian>(300, 100, 30);
    // Started on its own, a civilian with action 0 gets a delay of 30 to 99 ticks. The narrower
    // window checked below thus belongs to the start through the level.
    AI::StartLevel();
    EXPECT_EQ(villain->behaviourCode, 128);
    EXPECT_EQ(civilian->behaviourCode, 128);
    // A civilian that starts in its routine reacts within 20 to 59 ticks.
    EXPECT_GE(civilian->reactionDeadline, kNow + 20);
    EXPECT_LE(civilian->reactionDeadline, kNow + 59);
    EXPECT_EQ(stunned->reactionTimerOn, 0);
}

} // namespace
