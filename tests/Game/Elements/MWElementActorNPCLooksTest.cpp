// The NPC's looks: facing points and actors, tracking that stops, the look state a diversion put
// aside, turning round, glances at events, interruptions, distraction by Opal and by projectiles,
// composure, awareness, the alarm's rank and the actors' distance test.
#include <gtest/gtest.h>

#include <vector>

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWOrder.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Posse/MWOpal.h"
#include "World/MWSector.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"

namespace {

using actortest::ActorFixture;
using actortest::S;

// An NPC whose vigilance the test sets.
class LookNPC : public RecordingNPC<> {
public:
    // Overrides the getter so that code asking the NPC for its vigilance gets the field below,
    // which ComposureByVigilance changes between rows.
    uint8_t GetVigilance() override { return vigilance; }
    uint8_t vigilance = 50;
};

// One NPC at (100, 100) facing direction 0, sweeping, at world tick 50.
class NPCLooksTest : public ActorFixture {
protected:
    // The base set-up has to run first, because the tick and the NPC are set on what it prepares.
    // Starting at 50 and not 0 makes deadlines absolute: a glance of 8 ticks must end at 58.
    void SetUp() override
    {
        ActorFixture::SetUp();
        engine->tickCounter = 50;
        npc = NewLookNPC(100, 100);
    }
    LookNPC* NewLookNPC(float x, float y)
    {
        LookNPC* made = NewActor<LookNPC>();
        made->sprite->SetPosition(VCGeoPoint2D(x, y));
        made->sprite->Update();
        // The gaze is kept apart from the body's direction, so it is lined up by hand here. Tests
        // that turn an NPC by writing its direction must set the gaze again as well.
        made->vision.gaze = made->GetFacingVector();
        // Cleared so that a 1 found later was set by the call under test.
        made->vision.reAim = 0;
        return made;
    }
    // A running step of the class whose order is of the kind.
    S* Doing(int32_t orderKind, int32_t priority = 5)
    {
        // The tests read npc->currentOrder straight after this call, so the step's order has to be
        // the one the NPC holds.
        return RunningStep(*npc, priority, orderKind);
    }
    static MWLocation At(float x, float y)
    {
        MWLocation location;
        location.x = x;
        location.y = y;
        return location;
    }

    LookNPC* npc = nullptr;
};

TEST_F(NPCLooksTest, FacingAPointOrAnActor)
{
    auto* actor = NewActor<actortest::ProbeActor>();
    actor->sprite->SetPosition(VCGeoPoint2D(300, 100));
    actor->sprite->Update();
    struct Case {
        const char* name;
        bool toActor;
        bool turn;
        bool mounted;
        uint8_t look;
        bool turned;
    };
    // The look state tells target and turn together: 4 and 5 for a point, 6 and 7 for an actor,
    // the odd one when the body turns too. A mounted NPC asked to turn gets the even state and
    // keeps its direction.
    const Case cases[] = {
        {"point, turning", false, true, false, 5, true},
        {"point, not turning", false, false, false, 4, false},
        {"point, on horseback", false, true, true, 4, false},
        {"actor, turning", true, true, false, 7, true},
        {"actor, not turning", true, false, false, 6, false},
        {"actor, on horseback", true, true, true, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        npc->SetPosture(c.mounted ? MWPositionInterface::kPostureMounted
                                  : MWPositionInterface::kPostureStanding);
        // All rows share one NPC, so what the call may change is put back first. The 1 in
        // glanceTimerOn and busyStep lets the checks see them cleared.
        npc->sprite->targetDirection = 0;
        npc->glanceTimerOn = 1;
        npc->vision.reAim = 0;
        npc->busyStep = 1;
        if (c.toActor)
            npc->FaceActor(actor, c.turn);
        else
            npc->FaceEventPoint(At(300, 100), c.turn);
        EXPECT_EQ(npc->glanceTimerOn, 0);
        EXPECT_EQ(npc->vision.lookState, c.look);
        EXPECT_EQ(npc->vision.reAim, 0);
        // Towards +x, and the turn interrupts what the NPC did.
        EXPECT_EQ(npc->sprite->targetDirection, c.turned ? 4 : 0);
        EXPECT_EQ(npc->busyStep, c.turned ? 0 : 1);
        if (c.toActor) {
            EXPECT_EQ(npc->vision.trackedActor, actor);
        } else {
            EXPECT_EQ(npc->vision.lookPoint, VCGeoPoint2D(300, 100));
        }
    }
    // No actor: only the glance ends.
    npc->glanceTimerOn = 1;
    // The state 6 and the tracked actor expected below are left over from the last row, on
    // horseback, which shows that a null actor changes neither of them.
    npc->FaceActor(nullptr, true);
    EXPECT_EQ(npc->glanceTimerOn, 0);
    EXPECT_EQ(npc->vision.lookState, 6);
    EXPECT_EQ(npc->vision.trackedActor, actor);
}

// Tracking states drop by two, 6 to 4 and 7 to 5, so the NPC goes on looking at the actor's last
// place, with or without the turn. States 4 and 2 keep both state and look point, yet the actor
// pointer is cleared all the same.
TEST_F(NPCLooksTest, AnActorNoLongerTrackedLeavesItsPlaceAsTheLookPoint)
{
    auto* actor = NewActor<actortest::ProbeActor>();
    auto* other = NewActor<actortest::ProbeActor>();
    actor->sprite->SetPosition(VCGeoPoint2D(40, 60));
    const std::pair<uint8_t, uint8_t> cases[] = {{6, 4}, {7, 5}, {4, 4}, {2, 2}};
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(int(before));
        npc->vision.lookPoint = VCGeoPoint2D(0, 0);
        npc->vision.lookState = before;
        npc->vision.trackedActor = actor;
        // Another actor changes nothing.
        npc->StopTrackingActor(other);
        EXPECT_EQ(npc->vision.trackedActor, actor);
        npc->StopTrackingActor(actor);
        EXPECT_EQ(npc->vision.lookState, after);
        EXPECT_EQ(npc->vision.lookPoint, before >= 6 ? VCGeoPoint2D(40, 60) : VCGeoPoint2D(0, 0));
        EXPECT_EQ(npc->vision.trackedActor, nullptr);
    }
    // Nor does the vision a glance returns to keep it.
    npc->vision.trackedActor = actor;
    npc->vision.lookState = 6;
    // The glance moves the tracking state into savedVision. Were the actor cleared in the live
    // vision only, the end of the glance would bring the pointer back.
    npc->AlertToEvent(At(0, 0), 10);
    npc->StopTrackingActor(actor);
    EXPECT_EQ(npc->savedVision.trackedActor, nullptr);
    EXPECT_EQ(npc->savedVision.lookState, 4);
    EXPECT_EQ(npc->savedVision.lookPoint, VCGeoPoint2D(40, 60));
}

TEST_F(NPCLooksTest, SetLookStateInAGlanceAndWhileDiverted)
{
    // In a glance the state waits in the saved vision until the glance ends.
    npc->vision.lookState = 2;
    npc->AlertToEvent(At(100, 300), 5);
    npc->SetLookState(3, false);
    EXPECT_EQ(npc->vision.lookState, 9);
    EXPECT_EQ(npc->savedVision.lookState, 3);
    // The glance began at tick 50 for 5 ticks. The deadline tick itself already ends it, and
    // Update then puts the saved vision back, with the 3 that was set meanwhile.
    engine->tickCounter = 55;
    npc->Update();
    EXPECT_EQ(npc->glanceTimerOn, 0);
    EXPECT_EQ(npc->vision.lookState, 3);

    // While diverted it is put aside, unless forced.
    npc->attentionDiverted = 1;
    // A diversion has its own store: the state goes to savedLookState, not to savedVision as in a
    // glance. The forced call after it writes the live state and asks for a new aim.
    npc->SetLookState(1, false);
    EXPECT_EQ(npc->vision.lookState, 3);
    EXPECT_EQ(npc->savedLookState, 1);
    npc->SetLookState(4, true);
    EXPECT_EQ(npc->vision.lookState, 4);
    EXPECT_EQ(npc->vision.reAim, 1);
}

TEST_F(NPCLooksTest, AGlanceAtAnEvent)
{
    npc->vision.lookState = 2;
    // An arbitrary marker, showing that the glance saves more of the vision than its look state.
    npc->vision.baseRange = 123;
    npc->AlertToEvent(At(100, 300), 8);
    EXPECT_EQ(npc->glanceTimerOn, 1);
    EXPECT_EQ(npc->glanceDeadline, 58u);
    EXPECT_EQ(npc->savedVision.lookState, 2);
    EXPECT_EQ(npc->savedVision.baseRange, 123);
    EXPECT_EQ(npc->vision.lookState, 9);
    EXPECT_EQ(npc->vision.reAim, 1);
    EXPECT_EQ(npc->vision.lookPoint, VCGeoPoint2D(100, 300));
    // A second glance moves the deadline and keeps the vision to return to.
    npc->vision.baseRange = 77;
    npc->AlertToEvent(At(0, 0), 20);
    EXPECT_EQ(npc->glanceDeadline, 70u);
    EXPECT_EQ(npc->savedVision.baseRange, 123);
    // The look at the point came first.
    EXPECT_EQ(npc->vision.reAim, 1);
    // Diverted: the alarm look waits as the saved look state.
    LookNPC* diverted = NewLookNPC(0, 0);
    diverted->attentionDiverted = 1;
    diverted->AlertToEvent(At(50, 0), 8);
    // State 4 is the look at a point without a turn. It is applied even while diverted; only the 9
    // is held back, and the glance timer still runs.
    EXPECT_EQ(diverted->vision.lookState, 4);
    EXPECT_EQ(diverted->savedLookState, 9);
    EXPECT_EQ(diverted->glanceTimerOn, 1);
}

TEST_F(NPCLooksTest, RestoreLookStateTurnsAWatchingNPCBack)
{
    struct Case {
        int32_t order;
        uint16_t direction;
        int32_t orderAfter;
    };
    // Orders 105 and 207 both end as 208 with the saved direction 5 as target. Order 3 keeps its
    // direction, and so does 208, which is already the result of turning back.
    const Case cases[] = {{105, 5, 208}, {207, 5, 208}, {3, 1, 3}, {208, 1, 208}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        S* step = Doing(c.order);
        npc->savedDirection = 5;
        npc->sprite->targetDirection = 1;
        npc->savedLookState = 6;
        npc->vision.lookState = 2;
        npc->RestoreLookState();
        EXPECT_EQ(npc->vision.lookState, 6);
        EXPECT_EQ(npc->vision.reAim, 1);
        EXPECT_EQ(npc->sprite->targetDirection, c.direction);
        EXPECT_EQ(npc->currentOrder->kind, c.orderAfter);
        // Ends this row's step so that it is not still running when the next row starts its own.
        step->SetState(S::kCancelled, 0);
    }
    // Without an order only the look state comes back; a glance or a diversion keeps it aside.
    npc->currentOrder = nullptr;
    npc->savedLookState = 3;
    // The 6 expected in the live state below comes from the last row. The state 3 goes where
    // SetLookState would put it: into savedVision during a glance, and left in savedLookState
    // during a diversion.
    npc->glanceTimerOn = 1;
    npc->RestoreLookState();
    EXPECT_EQ(npc->savedVision.lookState, 3);
    EXPECT_EQ(npc->vision.lookState, 6);
    npc->glanceTimerOn = 0;
    npc->attentionDiverted = 1;
    npc->RestoreLookState();
    EXPECT_EQ(npc->vision.lookState, 6);
    EXPECT_EQ(npc->savedLookState, 3);
}

TEST_F(NPCLooksTest, LookBehindTurnsOnlyAWatchingNPCRound)
{
    npc->savedDirection = 3;
    npc->sprite->targetDirection = 3;
    // Called before the NPC has been given a step, so this covers the case without a watching
    // order.
    npc->LookBehind();
    EXPECT_EQ(npc->sprite->targetDirection, 3);
    Doing(104);
    npc->LookBehind();
    EXPECT_EQ(npc->currentOrder->kind, 104);
    EXPECT_EQ(npc->sprite->targetDirection, 3);
    // Changes the kind in place, so the only difference from the call before is 104 against 105.
    npc->currentOrder->kind = 105;
    npc->LookBehind();
    EXPECT_EQ(npc->currentOrder->kind, 207);
    // Half a turn is 8 direction steps: 3 + 8 = 11.
    EXPECT_EQ(npc->sprite->targetDirection, 11);
}

TEST_F(NPCLooksTest, InterruptionCancelsUrgentStepsUnlessTheActionForbidsIt)
{
    struct Case {
        int32_t order;
        int32_t priority;
        bool cancelled;
    };
    // Priority 8 is the lowest that gets cancelled for order 3. Orders 67 and 68 hold out even at
    // 9 and 8, so the order's kind overrides the priority.
    const Case cases[] = {
        {3, 8, true}, {3, 9, true}, {3, 7, false}, {67, 9, false}, {68, 8, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.order << " class " << c.priority);
        S* step = Doing(c.order, c.priority);
        npc->busyStep = 1;
        npc->refuseFailure = 0;
        npc->InterruptActions();
        EXPECT_EQ(step->state == S::kCancelled, c.cancelled);
        // Clearing busyStep depends on the order alone: the row with order 3 and priority 7 loses
        // its busy step although the running step survives.
        EXPECT_EQ(npc->busyStep, c.order == 3 ? 0 : 1);
        // Guards against the interruption leaving this flag raised once it returns.
        EXPECT_EQ(npc->refuseFailure, 0);
        // A step that survived is cancelled here, or it would still be running beside the next
        // row's step.
        if (!c.cancelled) step->SetState(S::kCancelled, 0);
    }
}

TEST_F(NPCLooksTest, DistractedByOpalOrByAProjectile)
{
    struct Case {
        const char* name;
        bool byOpal;
        uint8_t composure;
        int32_t order;
        bool distracted;
        uint16_t ticks;
        bool withAction;
        uint16_t ramp;
        uint8_t charmed;
        uint8_t flags;
    };
    // Being diverted and being distracted are separate results. With no composure left, Opal still
    // diverts the NPC, saves its direction and lowers the ramp to 500, but starts no timer. Orders
    // 207 and 208 block both, so those rows keep the ramp of 1000.
    const Case cases[] = {
        // Stepping aside lowers the wake-up ramp and sets the action bit.
        {"Opal, composed", true, 2, 3, true, 20, true, 100, 1, 1},
        {"Opal, no composure left", true, 0, 3, false, 0, false, 500, 1, 0},
        {"projectile", false, 2, 3, true, 100, false, 1000, 0, 1},
        {"turned round already", true, 2, 207, false, 0, false, 1000, 0, 0},
        {"turning back", false, 2, 208, false, 0, false, 1000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh NPC for each row, since the untouched rows expect a saved direction of 0 and a
        // ramp of 1000.
        LookNPC* target = NewLookNPC(0, 0);
        target->currentOrder = nullptr;
        // There is no order object in this test; the order's number reaches Distract through
        // actionCode.
        target->actionCode = c.order;
        target->composure = c.composure;
        target->sprite->targetDirection = 6;
        // Starts at the opposite of what the call should write, so Opal setting it and a
        // projectile clearing it both show.
        target->charmedThisTick = c.byOpal ? 0 : 1;
        target->Distract(c.byOpal);
        // A distraction costs one composure (the NPC was diverted this tick).
        EXPECT_EQ(target->distractionTimerOn, c.distracted ? 1 : 0);
        EXPECT_EQ(target->composure, c.distracted ? c.composure - 1 : c.composure);
        if (c.distracted) {
            // From tick 50, Opal's distraction ends at 70 and a projectile's at 150.
            EXPECT_EQ(target->distractionDeadline, engine->tickCounter + c.ticks);
            EXPECT_EQ(target->attitude, 4);
        }
        const bool untouched = c.order != 3;
        EXPECT_EQ(target->savedDirection, untouched ? 0 : 6);
        EXPECT_EQ(target->attentionDiverted, untouched ? 0 : 1);
        EXPECT_EQ(target->charmedThisTick, untouched ? (c.byOpal ? 0 : 1) : c.charmed);
        EXPECT_EQ(target->vision.wakeUpRamp, c.ramp);
        EXPECT_EQ(target->distractionFlags, c.flags);
    }
}

// Opal at the point, and NPCs around her looking her way or not.
TEST_F(NPCLooksTest, OpalCharmsTheNPCsWhoseEyesAreNearThePointAndWatchHer)
{
    auto* opal = NewActor<MWOpal>();
    opal->sprite->SetPosition(VCGeoPoint2D(100, 40));
    opal->sprite->Update();
    // The NPC at (100, 100) faces direction 0; Opal stands where it looks.
    const VCGeoVector2D facing = npc->GetFacingVector();
    opal->sprite->SetPosition(VCGeoPoint2D(100 + facing.x * 60, 100 + facing.y * 60));
    opal->sprite->Update();
    // One point is enough to be distracted; with 0 the timer checked below would not start.
    npc->composure = 1;
    // The next four NPCs stand on the first one's spot, so the point is as near to their eyes and
    // only their sight can rule them out.
    LookNPC* blind = NewLookNPC(100, 100);
    blind->vision.lookState = 0;
    LookNPC* fading = NewLookNPC(100, 100);
    fading->vision.lookState = 8;
    // Here body and gaze both point away, 8 steps being half a turn. The next NPC keeps its body
    // towards Opal and reverses only the gaze, which is enough to miss her.
    LookNPC* away = NewLookNPC(100, 100);
    away->sprite->direction = 8;
    away->vision.gaze = away->GetFacingVector();
    LookNPC* gazeAway = NewLookNPC(100, 100);
    gazeAway->vision.gaze = VCGeoVector2D(-facing.x, -facing.y);
    // Fails by distance from the point instead of by sight.
    LookNPC* elsewhere = NewLookNPC(400, 400);

    MWVector3D eye;
    npc->GetEyePoint(eye);
    // The eye as the screen shows it, 11 units off in each direction: 242 > 156.
    const VCGeoPoint2D screen(eye.x, eye.y - eye.z);
    DistractNPCsNearOpal(VCGeoPoint2D(screen.x + 11, screen.y + 11), opal, nullptr);
    EXPECT_EQ(npc->attentionDiverted, 0);
    // 12 * 12 + 1 * 1 = 145 is within 156, though 12 is more than the 11 that missed. The squared
    // offsets are summed, so neither axis is tested alone.
    DistractNPCsNearOpal(VCGeoPoint2D(screen.x + 12, screen.y + 1), opal, nullptr);
    EXPECT_EQ(npc->charmedThisTick, 1);
    EXPECT_EQ(npc->distractionTimerOn, 1);
    for (LookNPC* other : {blind, fading, away, gazeAway, elsewhere}) {
        EXPECT_EQ(other->attentionDiverted, 0);
        EXPECT_EQ(other->distractionTimerOn, 0);
    }
}

TEST_F(NPCLooksTest, AProjectileStartlesTheNPCsInRangeThatSeeItLand)
{
    auto* stone = NewActor<actortest::ProbeActor>();
    const VCGeoVector2D facing = npc->GetFacingVector();
    stone->sprite->SetPosition(VCGeoPoint2D(100 + facing.x * 50, 100 + facing.y * 50));
    stone->sprite->Update();
    // Two NPCs behind the first one: one looks the same way, one back.
    LookNPC* behind = NewLookNPC(100 - facing.x * 50, 100 - facing.y * 50);
    LookNPC* turnedAway = NewLookNPC(100 - facing.x * 50, 100 - facing.y * 50);
    turnedAway->sprite->direction = 8;
    turnedAway->vision.gaze = turnedAway->GetFacingVector();
    // Must be on before the landings, because the checks at the end read them from the event log.
    engine->eventLogSwitch = 1;

    // Out of everyone's range, yet it still logs a noise, which is why two events are expected
    // below.
    DistractNPCsByProjectile(stone, 30.0f);
    EXPECT_EQ(npc->attentionDiverted, 0);
    DistractNPCsByProjectile(stone, 150.0f);
    EXPECT_EQ(npc->attentionDiverted, 1);
    EXPECT_EQ(npc->distractionFlags, 1);
    EXPECT_EQ(behind->attentionDiverted, 1);
    EXPECT_EQ(turnedAway->attentionDiverted, 0);
    // Each landing is heard as a type-15 noise 3 above the stone.
    ASSERT_EQ(engine->eventLog.GetCount(), 2u);
    EXPECT_EQ(engine->eventLog.GetAt(1)->type, 15u);
    EXPECT_EQ(engine->eventLog.GetAt(1)->height, 3);
}

TEST_F(NPCLooksTest, ComposureByVigilance)
{
    // The full value follows (100 - vigilance) / 10 rounded down: 59 gives 41 / 10 = 4. Above 100
    // it stays at 0 and does not wrap round, as 255 shows.
    const std::pair<uint8_t, uint8_t> cases[] = {{0, 10}, {50, 5}, {59, 4}, {100, 0}, {255, 0}};
    for (const auto& [vigilance, full] : cases) {
        SCOPED_TRACE(int(vigilance));
        npc->vigilance = vigilance;
        npc->composure = 0;
        // More calls than the highest full value of 10, so the extra ones prove that regaining
        // stops there.
        for (int i = 0; i < 12; ++i) npc->RegainComposure();
        EXPECT_EQ(npc->composure, full);
        // A value above full tells the two methods apart: regaining leaves 200 alone, while
        // resetting brings it down to full.
        npc->composure = 200;
        npc->RegainComposure();
        EXPECT_EQ(npc->composure, 200);
        npc->ResetComposure();
        EXPECT_EQ(npc->composure, full);
    }
}

TEST_F(NPCLooksTest, AwarenessOfAPlayerCharacterByItsIndex)
{
    LookNPC* other = NewLookNPC(0, 0);
    other->npcIndex = 2;
    // Any value other than 0 is meant to count as aware; the index of the other NPC picks the
    // entry.
    npc->awareness[2] = 3;
    EXPECT_TRUE(npc->IsAwareOfPC(other));
    npc->awareness[2] = 0;
    EXPECT_FALSE(npc->IsAwareOfPC(other));
    // Indexes beyond the posse are nobody's.
    other->npcIndex = 6;
    EXPECT_FALSE(npc->IsAwareOfPC(other));
    EXPECT_FALSE(npc->IsAwareOfPC(nullptr));
}

TEST_F(NPCLooksTest, OutranksNPC)
{
    LookNPC* other = NewLookNPC(0, 0);
    struct Case {
        int32_t mine;
        uint16_t myWord0, myWord1;
        int32_t theirs;
        uint16_t word0, word1;
        bool outranks;
    };
    // State 0 outranks only another 0 with a smaller first word. State 1 beats 0 but not 2 or 6,
    // and 2 wins in both its rows. States 3 to 5 compare the second word, 10 against 5 winning.
    // Equal words never win, and 6 and -1 lose even with 9 against 0.
    const Case cases[] = {
        {0, 10, 0, 0, 5, 0, true},  {0, 10, 0, 0, 10, 0, false}, {0, 10, 0, 1, 0, 0, false},
        {2, 0, 0, 2, 0, 0, true},   {2, 0, 0, 5, 0, 9, true},    {1, 0, 0, 0, 9, 9, true},
        {3, 0, 10, 4, 0, 5, true},  {4, 0, 10, 5, 0, 10, false}, {5, 0, 10, 1, 9, 11, false},
        {1, 0, 10, 2, 0, 0, false}, {1, 0, 10, 6, 0, 0, false},  {6, 9, 9, 0, 0, 0, false},
        {-1, 9, 9, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mine << " against " << c.theirs);
        npc->alertState = c.mine;
        npc->alertWords[0] = c.myWord0;
        npc->alertWords[1] = c.myWord1;
        other->alertState = c.theirs;
        other->alertWords[0] = c.word0;
        other->alertWords[1] = c.word1;
        EXPECT_EQ(npc->OutranksNPC(other), c.outranks);
    }
    // With nobody to compare against, the NPC outranks by default, whatever its state; here that
    // is the -1 of the last row, which lost to a real NPC.
    EXPECT_TRUE(npc->OutranksNPC(nullptr));
}

TEST_F(NPCLooksTest, WithinDistanceOfAnActor)
{
    auto* actor = NewActor<actortest::ProbeActor>();
    MWSector building;
    building.kindBits = MWSector::kKindBuilding;
    struct Case {
        const char* name;
        VCGeoPoint2D at;
        float distance;
        bool dead, stunned, inBuilding;
        bool within;
    };
    // The limit is a circle that includes its edge: offsets 30 and 40 give exactly 50. Offsets 36
    // and 36 fit each axis, but 1296 + 1296 = 2592 exceeds 2500. A negative distance has to fail
    // before squaring, since (-1) * (-1) = 1 would let the same spot pass.
    const Case cases[] = {
        {"on the circle", {130, 140}, 50, false, false, false, true},
        {"beyond the circle", {136, 136}, 50, false, false, false, false},
        {"beyond one axis", {151, 100}, 50, false, false, false, false},
        {"dead", {110, 100}, 50, true, false, false, false},
        {"stunned", {110, 100}, 50, false, true, false, false},
        {"in a building", {110, 100}, 50, false, false, true, false},
        {"no distance", {100, 100}, 0, false, false, false, true},
        {"negative distance", {100, 100}, -1, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        actor->sprite->SetPosition(c.at);
        actor->sprite->Update();
        // Death, stun and the building are set on the NPC that asks, not on the actor, and
        // rewritten for each row so that none carries over.
        npc->sprite->posture = c.dead ? MWPositionInterface::kPostureDead : 0;
        npc->stunned = c.stunned ? 1 : 0;
        npc->sprite->motionArea = c.inBuilding ? &building : nullptr;
        EXPECT_EQ(npc->IsWithinDistanceOf(actor, c.distance), c.within);
    }
    // building is local to this test and is destroyed when the body ends, before the fixture is
    // torn down, so the sprite must not keep pointing at it.
    npc->sprite->motionArea = nullptr;
}

} // namespace
