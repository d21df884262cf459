// The hostile alarm on the shared hostile level: sightings relayed to the NPCs around, warnings
// among villains, the reset to alarm, giving up, combat entry and its known targets, the target
// pick, the nearest-item search and the reaction to Hollis's object.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "AI/MWSequenceManager.h"
#include "Elements/MWElementActorNPCCivilian.h"
#include "support/AI/HostileTestSupport.h"

using namespace hostiletest;

namespace {

// A villain whose sight of other elements the test sets.
class Lookout : public Gunman {
public:
    // Gives the same preset answer for whatever element is asked about, so a test decides the
    // seeing itself instead of arranging positions and facing.
    bool CanSeeElement(MWElement* element) override
    {
        (void)element;
        return sees;
    }
    bool sees = false;
    std::vector<MWAIEvent> events;
    // Logs each event before Gunman handles it, so the log also holds events that Gunman may
    // ignore or that change the NPC's state.
    bool HandleEvent(const MWAIEvent& event) override
    {
        events.push_back(event);
        return Gunman::HandleEvent(event);
    }
};

class AlarmTest : public HostileFixture {
protected:
    // Places a Lookout, joins it to the engine's sequence manager and puts it on its routine,
    // state 2 with behaviour 128. Tests that need another state overwrite it afterwards. Without
    // an area it passes null on to Stand.
    Lookout* Watcher(float x, float y, MWSector* area = nullptr)
    {
        auto* npc = Stand<Lookout>(
            x, y, area != nullptr ? static_cast<MWSectorMotionArea*>(area) : nullptr);
        npc->stepManager = &engine->sequenceManager;
        npc->state = 2;
        npc->behaviourCode = 128;
        return npc;
    }
    // Counts only code 14, so other events that reach the Lookout do not disturb the count.
    static size_t Sightings(const Lookout* npc)
    {
        return static_cast<size_t>(std::count_if(npc->events.begin(), npc->events.end(),
                                                 [](const MWAIEvent& e) { return e.code == 14; }));
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Sightings.

TEST_F(AlarmTest, ASightingReachesNPCsNearOrSeeingButNoneInABuildingOrDown)
{
    Gunman* npc = Guard(100, 100);
    PosseStandIn* member = Member(150, 300);
    struct Case {
        const char* name;
        float x;
        bool sees;
        bool inHouse;
        int32_t state;
        size_t received;
    };
    // All receivers stand at y 100 like the relay, so the distance is the difference in x: 249
    // gives 149 and is reached, 250 gives 150 and is not, which makes the limit exclusive. Seeing
    // the relay makes up for distance, but neither nearness nor sight helps in the house or in
    // state 0.
    const Case cases[] = {
        {"149 away, facing away", 249, false, false, 2, 1},
        {"150 away, facing away", 250, false, false, 2, 0},
        {"150 away, seeing the relay", 250, true, false, 2, 1},
        {"near but in the house", 120, true, true, 2, 0},
        {"near but in state 0", 120, true, false, 0, 0},
    };
    std::vector<Lookout*> receivers;
    // Every receiver is placed before the single broadcast, and in table order, so that
    // receivers[i] belongs to cases[i].
    for (const Case& c : cases) {
        Lookout* other = Watcher(c.x, 100, c.inHouse ? house : nullptr);
        other->sees = c.sees;
        other->state = c.state;
        receivers.push_back(other);
    }
    npc->BroadcastSighting(member);
    for (size_t i = 0; i < receivers.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(Sightings(receivers[i]), cases[i].received);
        // A receiver that got no sighting may have an empty log, where front() would be undefined.
        if (cases[i].received == 0) continue;
        const MWAIEvent& report = receivers[i]->events.front();
        EXPECT_EQ(report.sourceKind, MWAIEvent::kSourceElementAtLocation);
        // The report names the relaying NPC as its element, while the location is that of the
        // sighted member.
        EXPECT_EQ(report.element, npc);
        EXPECT_EQ(report.location.x, 150);
        EXPECT_EQ(report.location.y, 300);
    }
    // Nothing for nobody.
    npc->BroadcastSighting(nullptr);
    // The count is still the 1 from the first broadcast, so the null one added nothing.
    EXPECT_EQ(Sightings(receivers[0]), 1u);
}

TEST_F(AlarmTest, AMemberInABuildingIsReportedAtOneOfItsDoorsChosenPerReceiver)
{
    Gunman* npc = Guard(100, 100);
    PosseStandIn* member = Member(350, 260, house);
    std::vector<Lookout*> receivers;
    // The twelve stand at x 110 to 121, well within 150 of the relay, so each gets the report by
    // distance alone, and there are enough of them for both doors to turn up.
    for (int i = 0; i < 12; ++i) receivers.push_back(Watcher(110 + i, 110));
    npc->BroadcastSighting(member);
    std::set<float> doors;
    for (Lookout* other : receivers) {
        ASSERT_EQ(Sightings(other), 1u);
        const MWLocation& place = other->events.front().location;
        EXPECT_EQ(place.y, 200);
        // The reported place lies in the yard, on the outer side of the door, although the member
        // is in the house.
        EXPECT_EQ(place.area, yard);
        doors.insert(place.x);
    }
    // Both doors must occur within one broadcast. A door chosen once for all receivers would leave
    // a single entry in the set.
    EXPECT_EQ(doors, (std::set<float>{300, 400}));

    // A building without doors gives the member's own place.
    member->sprite->motionArea = shed;
    // The receivers now hold two sightings, so the checks below read back(), the newer one.
    npc->BroadcastSighting(member);
    EXPECT_EQ(receivers[0]->events.back().location.x, 350);
    EXPECT_EQ(receivers[0]->events.back().location.y, 260);
}

TEST_F(AlarmTest, AWarningReachesVillainsOnDutyWithin100Only)
{
    Gunman* npc = Guard(100, 100);
    struct Case {
        const char* name;
        float x;
        int32_t state;
        bool civilian;
        bool warned;
    };
    // The limit is exclusive here too: x 199 is 99 away and is warned, x 200 is 100 away and is
    // not. The searching villain and the civilian stand only 50 away, so it is their state and
    // kind that keep them out.
    const Case cases[] = {
        {"alerted", 150, 1, false, true},    {"on routine", 199, 2, false, true},
        {"100 away", 200, 2, false, false},  {"searching", 150, 3, false, false},
        {"a civilian", 150, 2, true, false},
    };
    std::vector<MWElementActorNPC*> others;
    for (const Case& c : cases) {
        MWElementActorNPC* other = nullptr;
        // A civilian is no Lookout and keeps its events in its own log. The checks below repeat
        // this test of the flag to cast each pointer back to the type it was created with.
        if (c.civilian) {
            other = Stand<tacticaltest::Civilian>(c.x, 100);
        } else {
            Lookout* villain = Watcher(c.x, 100);
            villain->state = c.state;
            other = villain;
        }
        others.push_back(other);
    }
    npc->WarnVillainsAround(PlaceAt(500, 500));
    for (size_t i = 0; i < others.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        if (cases[i].civilian) {
            EXPECT_TRUE(static_cast<tacticaltest::Civilian*>(others[i])->handed.empty());
            continue;
        }
        const auto* villain = static_cast<Lookout*>(others[i]);
        // The whole log is compared, not just code 46, so a villain who is not warned must have
        // received no event at all.
        ASSERT_EQ(villain->events.size(), cases[i].warned ? 1u : 0u);
        if (!cases[i].warned) continue;
        EXPECT_EQ(villain->events[0].code, 46);
        EXPECT_EQ(villain->events[0].location.x, 500);
        EXPECT_EQ(villain->events[0].element, npc);
    }
}

// ---------------------------------------------------------------------------------------------
// Alarm, giving up and combat entry.

TEST_F(AlarmTest, ResetToAlarmEndsQueuedWalksButNotOtherSteps)
{
    Gunman* npc = Guard(100, 100);
    npc->state = 3;
    npc->behaviourCode = 19;
    npc->StartReactionTimer(40);
    auto* walk = new MWSequenceElement;
    // This step and the next differ only in their second code, 23 for the walk and 45 for the
    // other, so that code is what decides which one the reset ends.
    walk->SetCodes(1, 23, npc, 0, 0, 185, 0);
    Manager().AddSingleStep(walk);
    auto* other = new MWSequenceElement;
    other->SetCodes(1, 45, npc, 0, 0, 185, 0);
    Manager().AddSingleStep(other);
    Mark(npc);
    npc->ResetToAlarm();
    // The ended walk tells the NPC its move failed.
    EXPECT_EQ(Joined(Effects(npc)), "state 10/185 alert 2 vision 0\nevents 5\n");
    EXPECT_EQ(walk->state, MWSequenceElement::kEnded);
    EXPECT_NE(other->state, MWSequenceElement::kEnded);
}

TEST_F(AlarmTest, GivingUpTakesTheNPCToTheMannedWeaponsRoutine)
{
    Gunman* npc = Guard(100, 100);
    npc->state = 4;
    npc->behaviourCode = 79;
    npc->giveUp = 1;
    Mark(npc);
    // Event 26 with giveUp set moves the NPC from 4/79 to 11/218. The flag is cleared on the way,
    // as the last check shows.
    npc->HandleEvent(MWAIEvent::Bare(26));
    EXPECT_EQ(Joined(Effects(npc)), "state 11/218 alert 2 vision 2\ntimer 20\nevents 26\n");
    EXPECT_EQ(npc->giveUp, 0);
}

TEST_F(AlarmTest, CombatEntryByFlagAndPrisonerFacesTheTargetWithItsKnownTargets)
{
    PosseStandIn* seen = Member(200, 100);
    PosseStandIn* held = Member(220, 100);
    // Captivity rules this member out as a target, as the dead posture does for the next one. Of
    // the four members only the first may end up in the known targets.
    held->captiveTaken = 1;
    PosseStandIn* dead = Member(240, 100);
    dead->sprite->posture = MWPositionInterface::kPostureDead;
    PosseStandIn* unknown = Member(260, 100);
    (void)unknown;
    MWElementObject* parsonsItem = gun;
    struct Case {
        const char* name;
        int32_t state;
        uint8_t flag;
        uint16_t alarmWord;
        const char* log;
        size_t targets;
    };
    // Either the flag or being a prisoner gives vision 4 and timer 6 instead of 3 and 18, but only
    // the prisoner stays in state 9. The alarm word changes just the target list: 100 lets the
    // item in, 9000 does not.
    const Case cases[] = {
        {"plain", 3, 0, 9000, "state 10/167 alert 0 vision 3\ntimer 18\n", 1},
        {"standing firm", 3, 1, 9000, "state 10/167 alert 0 vision 4\ntimer 6\n", 1},
        {"a prisoner", 9, 0, 9000, "state 9/217 alert 0 vision 4\ntimer 6\n", 1},
        {"low alarm word: Parson's item too", 3, 0, 100,
         "state 10/167 alert 0 vision 3\ntimer 18\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new guard, so known targets and flags from the case before cannot carry
        // over.
        Gunman* npc = Guard(100, 100);
        // Every new behaviour forgets the level's posse items.
        AI::gPosseItems[AI::PosseItemParson] = parsonsItem;
        npc->state = c.state;
        // The behaviour has to fit the state: 216 for the prisoner in state 9, 19 for the others
        // in state 3.
        npc->behaviourCode = c.state == 9 ? 216 : 19;
        npc->targetActor = seen;
        npc->alertWords[2] = c.alarmWord;
        npc->awareness[0] = npc->awareness[1] = npc->awareness[2] = 2;
        npc->awareness[4] = 1;
        npc->basePriority = 3;
        // Set above the base priority of 3, so the check after combat entry proves that it was
        // brought back down.
        npc->currentPriority = 9;
        npc->aimFlag = 1;
        Mark(npc);
        npc->EnterCombat(c.flag);
        EXPECT_EQ(Joined(Effects(npc)), c.log);
        EXPECT_EQ(npc->combatEntryFlag, c.flag);
        EXPECT_EQ(npc->currentPriority, 3);
        EXPECT_EQ(npc->aimFlag, 0);
        ASSERT_EQ(npc->knownTargets.GetCount(), c.targets);
        EXPECT_EQ(*npc->knownTargets.GetAt(0), seen);
        if (c.targets == 2) {
            EXPECT_EQ(*npc->knownTargets.GetAt(1), parsonsItem);
        }
        // The plain rebuild never takes the item past the posse.
        npc->RebuildKnownTargets();
        EXPECT_EQ(npc->knownTargets.GetCount(), 1u);
    }
    // The item table is global and outlives this test, so the pointer is cleared before other
    // tests run in the same process.
    AI::gPosseItems[AI::PosseItemParson] = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The target pick and the nearest-item search.

TEST_F(AlarmTest, PickTargetChoosesAmongTheThreeNearest)
{
    Gunman* npc = Guard(100, 100);
    EXPECT_EQ(npc->PickTarget(0), nullptr);

    // Both members are 100 away on opposite sides, so distance favours neither and each should get
    // about half of the picks.
    PosseStandIn* a = Member(100, 200);
    PosseStandIn* b = Member(100, 0);
    npc->knownTargets.AddTail(a);
    npc->knownTargets.AddTail(b);
    int picksOfA = 0;
    for (int i = 0; i < 1000; ++i) picksOfA += npc->PickTarget(0) == a ? 1 : 0;
    // An even choice gives 500 of 1000 with a standard deviation of about 16, so a margin of 70 is
    // over four deviations and chance alone very rarely fails the test.
    EXPECT_GT(picksOfA, 430);
    EXPECT_LT(picksOfA, 570);

    // Five at 100 to 500, listed from the farthest: only the three nearest come up.
    npc->knownTargets.RemoveAll();
    std::vector<PosseStandIn*> five;
    for (int i = 5; i >= 1; --i) {
        // Runs from x 600 down to 200, so five[0] is 500 away and five[4] is 100 away. Taking the
        // first three of the list would give the wrong ones.
        five.push_back(Member(100 + 100.0f * static_cast<float>(i), 100));
        npc->knownTargets.AddTail(five.back());
    }
    std::set<MWElement*> picked;
    for (int i = 0; i < 300; ++i) picked.insert(npc->PickTarget(0));
    EXPECT_EQ(picked, (std::set<MWElement*>{five[4], five[3], five[2]}));

    // Flag 2 asks for the manned object's arc: without a manned object nobody is in it.
    EXPECT_EQ(npc->PickTarget(2), nullptr);
    // With one whose arc holds only east (direction 4), only the eastern targets remain.
    npc->operatedObject = gun;
    gun->directionMinimum = 4;
    gun->directionMaximum = 4;
    // This member is 100 away, as near as the nearest eastern target, so only the arc can keep it
    // from being picked.
    npc->knownTargets.AddTail(a);
    picked.clear();
    for (int i = 0; i < 200; ++i) picked.insert(npc->PickTarget(2));
    EXPECT_EQ(picked.count(a), 0u);
    EXPECT_EQ(picked.count(nullptr), 0u);
}

TEST_F(AlarmTest, FindNearestInListByDistanceKindAndFacing)
{
    Gunman* npc = Guard(100, 100);
    // The two measures disagree on purpose: by the larger coordinate difference this one is
    // nearer, 70 against 80, but by straight line it is farther, 99 against 80.
    PosseStandIn* diagonal = Member(170, 170); // chessboard 70, straight 99
    PosseStandIn* straight = Member(100, 180); // 80 both ways
    diagonal->facing = false;
    straight->facing = true;
    CursorList<MWElement*> list;
    list.AddTail(diagonal);
    list.AddTail(straight);
    // The result is an index into the list. Flag 1 measures chessboard distance and finds entry 0,
    // no flag measures the straight line and finds entry 1.
    EXPECT_EQ(npc->FindNearestInList(list, npc, 1), 0);
    EXPECT_EQ(npc->FindNearestInList(list, npc, 0), 1);
    // Flag 4 admits only elements whose facing is set, so the diagonal one drops out although it
    // is nearer by chessboard distance.
    EXPECT_EQ(npc->FindNearestInList(list, npc, 4 | 1), 1);
    straight->facing = false;
    EXPECT_EQ(npc->FindNearestInList(list, npc, 4), 0xFFFF);
    // Nothing within 54321.
    CursorList<MWElement*> far;
    // This member is 59900 away, beyond the search limit, so the answer is 0xFFFF, the same as
    // when no entry qualifies.
    far.AddTail(Member(60000, 100));
    EXPECT_EQ(npc->FindNearestInList(far, npc, 0), 0xFFFF);
}

// ---------------------------------------------------------------------------------------------
// Hollis's object.

TEST_F(AlarmTest, HollisObjectIsLookedAtUnlessTheNPCMansItsGunOrIsBusier)
{
    auto* object = new MWElementObject;
    object->kind = MWElementKind::kObject;
    object->subtype = 20;
    object->sprite->SetPosition(VCGeoPoint2D(180, 120));
    object->sprite->motionArea = yard;
    object->sprite->Update();
    engine->elementList.push_back(object);
    const MWAIEvent event = MWAIEvent::FromElement(23, MWAIEvent::kSourceElement, object);

    Gunman* npc = Guard(100, 100);
    npc->state = 3;
    npc->behaviourCode = 19;
    Mark(npc);
    npc->HandleEvent(event);
    const std::vector<std::string> lines = Effects(npc);
    // Stops the test before lines[2] is read from a log that is too short.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "state 3/53 alert 2 vision 11");
    EXPECT_EQ(lines[2], "phrase 11");
    EXPECT_EQ(npc->pointOfInterest.x, 180);
    EXPECT_EQ(npc->pointOfInterest.y, 120);

    // A busier reaction (priority above the object's class 9) refuses it.
    Gunman* busy = Guard(100, 140);
    // Same state and behaviour as the first NPC, which did react, so the raised priority is what
    // makes the difference.
    busy->state = 3;
    busy->behaviourCode = 19;
    busy->currentPriority = 10;
    busy->HandleEvent(event);
    EXPECT_EQ(busy->behaviourCode, 19);

    // At its gun the NPC stays.
    Gunman* gunner = Guard(705, 300);
    CanOperate(gunner);
    // Manning the gun in 4/79 is what holds this NPC. Its behaviour must still be 79 after the
    // same event.
    gunner->operatedObject = gun;
    gunner->state = 4;
    gunner->behaviourCode = 79;
    gunner->HandleEvent(event);
    EXPECT_EQ(gunner->behaviourCode, 79);
}
