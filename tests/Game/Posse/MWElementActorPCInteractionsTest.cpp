// What the other members do with a posse member (cursor, allowed actions, revive and lift, at
// once or planned), its blows, knock-outs and death, the drop place and put-down of a body, and
// the one-step turn.
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorNPCCivilian.h"
#include "Elements/MWElementObject.h"
#include "Posse/GameInput.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWParson.h"
#include "World/MWFastFindGrid.h"
#include "World/MWRepulsiveLine.h"
#include "World/MWSectorMotionArea.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"
#include "support/Posse/PosseMemberFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace actortest;

namespace {

// A member whose picture covers a clicked point when the test says so.
template <class Base>
class Hittable : public Base {
public:
    // The clicked point is ignored, so the coordinates the tests pass to CanPerformAction and
    // PerformAction carry no meaning. A test that wants a miss clears hit.
    bool IsHitAt(const VCGeoPoint2D&) override { return hit; }
    bool hit = true;
};
using Member = Hittable<MWHollis>;
using Civilian = UnfilteredNPC<MWElementActorNPCCivilian>;

// Olmedo answering that he may not lift anyone.
class BusyOlmedo : public MWOlmedo {
public:
    // True is the refusal. The cases below deny a BusyOlmedo the lift over the same kind of body
    // that a plain MWOlmedo may take up.
    bool ReservedQuery5() override { return true; }
};

// Common ground for the groups below: the member made by NewMember is the one acted upon, pc or
// another posse actor does the acting, and QueuedSteps turns what reached the sequence manager
// into text that can be compared.
class PCInteractionsTest : public possetest::PosseMemberFixture {
protected:
    Member* NewMember() { return NewActor<Member>(); }
    // The steps of every sequence the manager holds, as "command:actor:target" with a and t
    // for the acting member and the target, x for others.
    std::vector<std::string> QueuedSteps(const MWElement* actor, const MWElement* target) const
    {
        // The comparisons run in this order, so both arguments should be real elements: with a
        // null target, an empty slot would read as t instead of -.
        const auto name = [&](const MWElement* e) {
            return e == actor ? "a" : e == target ? "t" : e == nullptr ? "-" : "x";
        };
        std::vector<std::string> steps;
        // Steps come out in the manager's sequence order and then in element order, which lets a
        // test compare the end of the list with the act that has to come last.
        for (const auto& sequence : engine->sequenceManager.sequences)
            for (const auto& step : sequence->elements)
                steps.push_back(std::to_string(step->command) + ":" + name(step->actor) + ":" +
                                name(step->target));
        return steps;
    }
};

// ---------------------------------------------------------------------------------------------
// The cursor and the allowed actions.

TEST_F(PCInteractionsTest, CursorOverAMemberByActorAndState)
{
    auto* parson = NewActor<MWParson>();
    struct Case {
        const char* label;
        uint8_t stunned;
        int32_t posture;
        uint8_t fading;
        MWElementActor* actor;
        int cursor; // -1: no cursor
    };
    // Fading takes away the plain cursor 111 but not Brannock's 116 over a body. The fourth row
    // keeps 116 with fading set, while the last two rows, which give 111 when not fading, give no
    // cursor at all.
    const Case cases[] = {
        {"Parson over a knocked-out member", 1, 2, 0, parson, 252},
        {"Parson over a dead member", 0, 14, 0, parson, 252},
        {"Brannock over a knocked-out member", 1, 2, 0, pc, 116},
        {"Brannock over a dead member, fading", 0, 14, 1, pc, 116},
        {"no actor over a knocked-out member", 1, 2, 0, nullptr, 111},
        {"Parson over a standing member", 0, 0, 0, parson, 111},
        {"a fading standing member", 0, 0, 1, parson, -1},
        {"a fading member without actor", 1, 2, 1, nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh member for each row, so that no stun, posture or fading is left over from the
        // row before.
        Member* member = NewMember();
        member->stunned = c.stunned;
        member->sprite->posture = c.posture;
        member->fading = c.fading;
        const MWElementEvent* event = member->GetCursorEvent(c.actor);
        if (c.cursor < 0) {
            EXPECT_EQ(event, nullptr);
            continue;
        }
        // The event handed out is the member's own cursorEvent and not a new object, so it belongs
        // to the member and the caller must not delete it.
        ASSERT_EQ(event, &member->cursorEvent);
        EXPECT_EQ(event->cursorId, c.cursor);
    }
}

TEST_F(PCInteractionsTest, AllowedActionsByTypeActorAndState)
{
    auto* parson = NewActor<MWParson>();
    auto* carrying = NewActor<MWBrannock>();
    // Posture 11 alone makes this Brannock count as having his hands full; no held body is set up.
    carrying->sprite->posture = 11;
    auto* olmedo = NewActor<MWOlmedo>();
    auto* busyOlmedo = NewActor<BusyOlmedo>();
    auto* hollis = NewActor<MWHollis>();
    // Each value names a set of field changes that the switch below applies to a new member. The
    // trace prints the state as a number counted from kPlain = 0, so a value inserted in the
    // middle shifts the numbers in failure messages.
    enum State {
        kPlain,
        kOut,
        kDead,
        kOutHeld,
        kWounded,
        kWoundedHeld,
        kRiding,
        kFading,
        kAway,
        kNoHealth,
        kOutMiss
    };
    struct Case {
        int type;
        MWElementActor* actor;
        State state;
        bool expected;
    };
    // Read a refusal against an accepted row: Parson with type 1 passes on kOut, and his rows with
    // kOutHeld and kOutMiss add one obstacle each. That way a failing row points at one condition.
    const Case cases[] = {
        // Pointing at the member: the picture alone.
        {0, nullptr, kPlain, true},
        {15, hollis, kDead, true},
        {0, nullptr, kOutMiss, false},
        // Carrying: Parson only a knocked-out member nobody holds.
        {1, parson, kOut, true},
        {2, parson, kOut, true},
        {1, parson, kDead, false},
        {1, parson, kOutHeld, false},
        {1, parson, kPlain, false},
        {1, parson, kOutMiss, false},
        // Brannock with free hands and Olmedo whose slot says so: a body.
        {1, pc, kOut, true},
        {2, pc, kDead, true},
        {1, pc, kPlain, false},
        {1, carrying, kOut, false},
        {1, olmedo, kDead, true},
        {2, busyOlmedo, kDead, false},
        {1, hollis, kOut, false},
        {1, nullptr, kOut, false},
        {1, pc, kOutMiss, false},
        // Orders to the member: awake, alive, in control and not fading.
        {8, nullptr, kPlain, true},
        {8, nullptr, kOut, false},
        {8, nullptr, kFading, false},
        {8, nullptr, kAway, false},
        {8, nullptr, kNoHealth, false},
        // Healing: 1 to 99, on foot, alive, not held.
        {10, parson, kWounded, true},
        {10, parson, kPlain, false},
        {10, parson, kNoHealth, false},
        {10, parson, kWoundedHeld, false},
        {10, parson, kRiding, false},
        // Reviving: Parson over a knocked-out member nobody holds.
        {13, parson, kOut, true},
        {13, pc, kOut, false},
        {13, parson, kOutHeld, false},
        {13, parson, kPlain, false},
        // Inspecting: alive.
        {16, nullptr, kPlain, true},
        {16, nullptr, kDead, false},
        {16, nullptr, kNoHealth, false},
        // Everything else answers no.
        {3, parson, kOut, false},
        {9, nullptr, kPlain, false},
        {14, nullptr, kPlain, false},
    };
    // It stands outside the loop so that the horse pointer of a riding member stays valid while
    // the member is queried. For these rows it matters that the pointer is set, not what the mount
    // does.
    MWElementActorHuman mount;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " state " << c.state << " actor "
                                        << (c.actor != nullptr ? c.actor->kind : 0));
        Member* member = NewMember();
        switch (c.state) {
        case kOut: member->stunned = 1; break;
        case kOutMiss:
            member->stunned = 1;
            member->hit = false;
            break;
        case kDead:
            member->sprite->posture = 14;
            // Death is set up as posture 14 together with health 0, while kNoHealth clears the
            // health and leaves the posture. Types 8 and 16 must refuse kNoHealth too, so health
            // alone has to be enough for them.
            member->health = 0;
            break;
        case kOutHeld:
            member->stunned = 1;
            // Being held is read from the member's action code here, 109 in this state and 110 in
            // kWoundedHeld. No holder is set, so the code by itself has to block carrying,
            // reviving and healing.
            member->actionCode = 109;
            break;
        case kWounded: member->health = 40; break;
        case kWoundedHeld:
            // 99 is the upper end of the range that may be healed, so the refusal has to come from
            // the hold and not from the health.
            member->health = 99;
            member->actionCode = 110;
            break;
        case kRiding:
            // 50 lies well inside the range for healing, which leaves the horse as the reason for
            // the refusal.
            member->health = 50;
            member->horse = &mount;
            break;
        case kFading: member->fading = 1; break;
        // This flag is not the same as active, which is cleared at the end of the test:
        // actorActive stands for being in control, and the type 8 row expects orders to be refused
        // without it.
        case kAway: member->actorActive = 0; break;
        case kNoHealth: member->health = 0; break;
        case kPlain: break;
        }
        EXPECT_EQ(member->CanPerformAction(VCGeoPoint2D(100, 90), c.actor, c.type), c.expected);
    }

    // An inactive member answers nothing.
    Member* hidden = NewMember();
    // Type 0 without an actor is accepted for a plain member in the first row above, so the
    // refusal here comes from active alone.
    hidden->active = 0;
    EXPECT_FALSE(hidden->CanPerformAction(VCGeoPoint2D(), nullptr, 0));
}

// ---------------------------------------------------------------------------------------------
// Reviving and lifting.

TEST_F(PCInteractionsTest, ReviveAndLiftAtOnceWalkThereAndAct)
{
    auto* parson = NewActor<MWParson>();
    auto* hollis = NewActor<MWHollis>();
    auto* carrying = NewActor<MWBrannock>();
    carrying->sprite->posture = 11;
    auto* olmedo = NewActor<MWOlmedo>();
    auto* busyOlmedo = NewActor<BusyOlmedo>();
    struct Case {
        MWElementActorPC* actor;
        // In a tail, 116:a:t is command 116 done by the actor on the member, and 70:t:- is command
        // 70 done by the member itself without a target. Reviving therefore takes a step from both
        // sides, while lifting is the single step 79:a:t.
        std::vector<std::string> tail; // the steps after the way there
        uint16_t line;
    };
    const Case cases[] = {
        {parson, {"116:a:t", "70:t:-"}, 1},
        {pc, {"79:a:t"}, 1},
        {hollis, {}, 0},
        // Brannock with his hands full, and Olmedo whose slot refuses, lift nobody.
        {carrying, {}, 0},
        {busyOlmedo, {}, 0},
        {olmedo, {"79:a:t"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.actor->kind);
        // QueuedSteps reads everything the manager holds, so steps left from the case before would
        // make a refused order look as if it had been queued.
        Manager().sequences.clear();
        Member* member = NewMember();
        member->stunned = 1;
        member->sprite->SetPosition(VCGeoPoint2D(300, 100));
        member->sprite->Update();
        c.actor->lastVoiceLine = 0;
        GameInput record;
        member->PerformAction(record, VCGeoPoint2D(), 0, c.actor);
        EXPECT_EQ(c.actor->lastVoiceLine, c.line);
        EXPECT_FALSE(c.actor->HasPlan());
        const std::vector<std::string> steps = QueuedSteps(c.actor, member);
        if (c.tail.empty()) {
            EXPECT_TRUE(steps.empty());
            continue;
        }
        // Strictly greater, because a list as long as the tail would mean an act queued without a
        // way there. It has to be an ASSERT: with a shorter list the iterator arithmetic below
        // would reach back before the first element.
        ASSERT_GT(steps.size(), c.tail.size()) << "a way there comes first";
        EXPECT_EQ(std::vector<std::string>(steps.end() - c.tail.size(), steps.end()), c.tail);
    }
}

TEST_F(PCInteractionsTest, WithoutAWayTheActorSaysSoAndNothingIsQueued)
{
    MWSectorMotionArea here;
    MWSectorMotionArea there;
    Member* member = NewMember();
    member->stunned = 1;
    member->sprite->motionArea = &there;
    pc->sprite->motionArea = &here;
    GameInput record;
    member->PerformAction(record, VCGeoPoint2D(), 0, pc);
    EXPECT_EQ(pc->lastVoiceLine, 5);
    EXPECT_TRUE(Manager().sequences.empty());
}

TEST_F(PCInteractionsTest, PlannedReviveAndLiftAreStoredWithTheirIcon)
{
    auto* parson = NewActor<MWParson>();
    struct Case {
        MWElementActorPC* actor;
        bool doubleClick;
        int32_t command;
        uint16_t icon;
    };
    const Case cases[] = {
        {parson, false, 116, 31}, {parson, true, 116, 31}, {pc, false, 79, 22}, {pc, true, 79, 22}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.actor->kind << (c.doubleClick ? " double" : ""));
        Member* member = NewMember();
        member->stunned = 1;
        member->sprite->SetPosition(VCGeoPoint2D(250, 140));
        member->sprite->Update();
        // An older joint plan gives way to the new one.
        c.actor->SetPlannedJointAction(new MWSequence);
        GameInput record;
        // With planMode set, the same click stores a plan in the actor instead of queueing
        // sequences in the manager.
        record.planMode = 1;
        const size_t icons = engine->titBits.icons.size();
        member->PerformAction(record, VCGeoPoint2D(), c.doubleClick ? 0x8 : 0, c.actor);

        // Storing the plan uses up the mode: the record comes back with planMode 0, so a caller
        // who wants to plan again has to set it anew.
        EXPECT_EQ(record.planMode, 0);
        EXPECT_TRUE(Manager().sequences.empty());
        // A plan is kept as two sequences of one step each: plannedAction holds the way to the
        // member, and plannedJointAction holds the act itself. The older joint plan was empty, so
        // the one step found there must come from the new order.
        ASSERT_NE(c.actor->plannedAction, nullptr);
        ASSERT_EQ(c.actor->plannedAction->elements.size(), 1u);
        const MWSequenceElement& approach = *c.actor->plannedAction->elements[0];
        EXPECT_EQ(approach.command, MWStepCommand::kApproach);
        EXPECT_EQ(approach.actor, c.actor);
        EXPECT_EQ(approach.point, VCGeoPoint2D(250, 140));
        // The double click changes how the actor approaches, action code 5 instead of 3. The act's
        // command and its icon number are the same in both rows of an actor.
        EXPECT_EQ(approach.actionCode, c.doubleClick ? 5 : 3);
        ASSERT_NE(c.actor->plannedJointAction, nullptr);
        ASSERT_EQ(c.actor->plannedJointAction->elements.size(), 1u);
        const MWSequenceElement& act = *c.actor->plannedJointAction->elements[0];
        EXPECT_EQ(act.command, c.command);
        EXPECT_EQ(act.actor, c.actor);
        EXPECT_EQ(act.target, member);
        // A double click adds the raised copy behind the icon.
        const size_t added = c.doubleClick ? 2 : 1;
        ASSERT_GE(engine->titBits.icons.size(), added);
        (void)icons;
        // Counted from the end, since the list may hold other icons as well. With 5 icons after a
        // double click, the plain one is at index 3 and its raised copy at index 4.
        const auto& icon = engine->titBits.icons[engine->titBits.icons.size() - added];
        EXPECT_EQ(icon.kind, 2u);
        EXPECT_EQ(icon.subtype, c.icon);
        EXPECT_EQ(icon.element, member);
        // The icon names the member as its element but is keyed by the actor whose plan it shows.
        EXPECT_EQ(icon.key, c.actor);
        EXPECT_EQ(engine->titBits.icons.back().subtype == MWTitBit::kRaisedIcon, c.doubleClick);
        // Parson and pc each appear in two rows, so the plan is cleared before the same actor
        // plans again.
        c.actor->ClearPlannedAction();
    }
}

TEST_F(PCInteractionsTest, ADoubleClickWithoutPlanningOnlyMakesTheActorRun)
{
    Member* member = NewMember();
    member->stunned = 1;
    pc->sprite->posture = 1;
    GameInput record;
    member->PerformAction(record, VCGeoPoint2D(), 0x8, pc);
    // Without planMode the 0x8 flag gives no new order: the action code turns to running, and the
    // voice line stays 0 where a single click would have made it 1.
    EXPECT_EQ(pc->actionCode, MWActionCode::kRun2);
    EXPECT_TRUE(Manager().sequences.empty());
    EXPECT_FALSE(pc->HasPlan());
    EXPECT_EQ(pc->lastVoiceLine, 0);
}

// ---------------------------------------------------------------------------------------------
// Blows, knock-outs and death.

TEST_F(PCInteractionsTest, BlowsAddStrengthAgainstHealthAndStrength)
{
    struct Case {
        int16_t health;
        uint16_t stunBefore;
        int32_t strength;
        uint16_t stunAfter;
    };
    // The blow adds strength * 1000 / (health + strength) in whole numbers, so 10 against 50
    // health gives 10000 / 60 = 166. The sum has to be checked before dividing: 0 + 0 would divide
    // by zero, and -20 + 5 = -15 would lower the level. In both rows the level stays 10.
    const Case cases[] = {
        {100, 0, 25, 200},  // 25 * 1000 / 125
        {50, 0, 10, 166},   // rounded down
        {100, 20, 5, 67},   // added to the level
        {100, 0, 100, 300}, // 500, held at the most
        {0, 10, 0, 10},     // nothing against nothing
        {-20, 10, 5, 10},   // no resistance left at all
        {1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.health << " hit by " << c.strength);
        Member* member = NewMember();
        member->health = c.health;
        member->stunLevel = c.stunBefore;
        member->ReceiveBlow(c.strength, nullptr, 0);
        EXPECT_EQ(member->stunLevel, c.stunAfter);
        // A level equal to kStunKnockOut already knocks the member out. The flag is checked in
        // both directions, so a blow that stays below the limit must leave it at 0.
        EXPECT_EQ(member->stunned, c.stunAfter >= MWElementActorHuman::kStunKnockOut ? 1 : 0);
    }
}

TEST_F(PCInteractionsTest, AKnockedOutMemberLeavesTheSelectionAndComesToLying)
{
    Member* member = NewMember();
    Member* other = NewMember();
    engine->selection.AddTail(member);
    engine->selection.AddTail(other);
    member->ReceiveBlow(100, nullptr, 0);
    ASSERT_EQ(member->stunned, 1);
    EXPECT_EQ(engine->selection.IndexOf(member, true), -1);
    // The other member is still selected: the knock-out takes out one entry and does not clear the
    // selection.
    EXPECT_EQ(engine->selection.GetCount(), 1u);

    // A member knocked out outside the selection leaves it as it is.
    Member* third = NewMember();
    // This member was never added, so its removal has to cope with finding nothing and must not
    // take out the one that is left.
    third->SetStunLevel(200, false);
    EXPECT_EQ(engine->selection.GetCount(), 1u);

    // Coming to, it lies awake; staying awake changes nothing more.
    member->actionCode = 0;
    member->SetStunLevel(0, false);
    EXPECT_EQ(member->stunned, 0);
    EXPECT_EQ(member->actionCode, 7);
    // A code other than 7 is set first so that a second waking would show. The change from stunned
    // to awake is what sets 7; going from level 0 to 10 is no such change.
    member->actionCode = 3;
    member->SetStunLevel(10, false);
    EXPECT_EQ(member->actionCode, 3);
}

TEST_F(PCInteractionsTest, DeathMakesTheNPCsThatKnewTheMemberKnowItForGood)
{
    Member* member = NewMember();
    // The order of these two lines matters: the position in posseList is the index into an NPC's
    // awareness, so pc has slot 0 and the member slot 1.
    engine->posseList.AddTail(pc);
    engine->posseList.AddTail(member);
    auto* knowing = NewActor<Civilian>();
    auto* unaware = NewActor<Civilian>();
    engine->npcList = {knowing, unaware};
    // 2 has to rise to 3 on the member's death, while the 0 of the unaware civilian stays 0: the
    // death tells nobody about a member they did not know.
    knowing->awareness[1] = 2;
    knowing->awareness[0] = 1;
    unaware->awareness[1] = 0;
    member->OnDeath();
    EXPECT_EQ(knowing->awareness[1], 3);
    EXPECT_EQ(knowing->awareness[0], 1) << "only the dead member's slot";
    EXPECT_EQ(unaware->awareness[1], 0);

    // A character outside the posse list changes no awareness.
    Member* stranger = NewMember();
    knowing->awareness[0] = 1;
    // Slot 2 is the one a third entry of the posse list would have, and slot 0 is where a failed
    // search could wrongly end up. Both must keep their values.
    knowing->awareness[2] = 2;
    stranger->OnDeath();
    EXPECT_EQ(knowing->awareness[0], 1);
    EXPECT_EQ(knowing->awareness[2], 2);
}

// ---------------------------------------------------------------------------------------------
// Bodies.

// A level of one layer whose walls the test draws.
class DropPlaceTest : public PCInteractionsTest {
protected:
    void SetUp() override
    {
        PCInteractionsTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no drop place is
        // searched on a grid that was not set up.
        ASSERT_TRUE(grid.SetSize(16, 11));
        ASSERT_TRUE(grid.SetLayerCount(1));
        body = NewMember();
        pc->grid = &grid;
    }
    // A wall from p0 to p1; walking down it, its free side is +x.
    void Wall(VCGeoPoint2D p0, VCGeoPoint2D p1)
    {
        auto* wall = new MWRepulsiveLine();
        wall->p0 = p0;
        wall->p1 = p1;
        // The call takes no arguments and works from the line's own ends, so p0 and p1 must be set
        // before it.
        wall->ComputeNormals();
        ASSERT_TRUE(grid.RegisterLine(wall, 0, true));
    }
    void PlaceCarrier(VCGeoPoint2D at)
    {
        pc->sprite->SetPosition(at);
        pc->sprite->Update();
    }
    MWFastFindGrid grid;
    Member* body = nullptr;
};

TEST_F(DropPlaceTest, TheLyingBoxFitsInTheOpen)
{
    ASSERT_TRUE(grid.CompactTables());
    PlaceCarrier(VCGeoPoint2D(100, 150));
    VCGeoPoint2D point(100, 100);
    // The point goes in as the wanted place and comes out as the place to use. On success it is
    // unchanged, and the body's upright flag tells which of the two boxes fitted.
    EXPECT_TRUE(pc->FindDropPlace(*body, point));
    EXPECT_EQ(point, VCGeoPoint2D(100, 100));
    EXPECT_EQ(body->sprite->upright, 0);
}

TEST_F(DropPlaceTest, BetweenCloseWallsTheStandingBoxIsTriedNext)
{
    // 20 apart: the body lies 24 long, stands 16 wide.
    Wall({90, 0}, {90, 300});
    // Drawn upwards, so that its free side is -x. Together the two walls leave the strip from x 90
    // to 110 open: 20 is too narrow for the lying 24 but enough for the standing 16.
    Wall({110, 300}, {110, 0});
    ASSERT_TRUE(grid.CompactTables());
    PlaceCarrier(VCGeoPoint2D(100, 150));
    VCGeoPoint2D point(100, 100);
    EXPECT_TRUE(pc->FindDropPlace(*body, point));
    EXPECT_EQ(point, VCGeoPoint2D(100, 100));
    EXPECT_EQ(body->sprite->upright, 1) << "laid as an upright body";
}

TEST_F(DropPlaceTest, WithoutRoomTheBodyStaysAtTheCarriersFeet)
{
    // The strip from 95 to 105 is 10 wide, less than the 16 of the standing box, so both tries
    // fail.
    Wall({95, 0}, {95, 300});
    Wall({105, 300}, {105, 0});
    ASSERT_TRUE(grid.CompactTables());
    PlaceCarrier(VCGeoPoint2D(100, 150));
    VCGeoPoint2D point(100, 100);
    EXPECT_FALSE(pc->FindDropPlace(*body, point));
    // False still leaves a usable point: it is replaced by the carrier's own position.
    EXPECT_EQ(point, VCGeoPoint2D(100, 150));
    // The standing box was tried as well, and its failure must not leave the body marked as
    // upright.
    EXPECT_EQ(body->sprite->upright, 0);
}

TEST_F(DropPlaceTest, AWallBetweenThePlaceAndTheCarrierRefusesIt)
{
    // The place at y 100 is 50 away from this wall, plenty for either box. What refuses it is the
    // line to the carrier at y 200, which crosses the wall at y 150.
    Wall({300, 150}, {0, 150});
    ASSERT_TRUE(grid.CompactTables());
    PlaceCarrier(VCGeoPoint2D(100, 200));
    VCGeoPoint2D point(100, 100);
    EXPECT_FALSE(pc->FindDropPlace(*body, point));
    EXPECT_EQ(point, VCGeoPoint2D(100, 200));

    // Inside a building any place will do.
    MWSectorMotionArea building(MWSector::kKindWalkable | MWSector::kKindBuilding);
    pc->sprite->motionArea = &building;
    // The refused call moved the point to the carrier, so the wanted place has to be set again.
    // The wall still stands; the carrier's area is what has changed.
    point = VCGeoPoint2D(100, 100);
    EXPECT_TRUE(pc->FindDropPlace(*body, point));
    EXPECT_EQ(point, VCGeoPoint2D(100, 100));
}

TEST_F(PCInteractionsTest, PutDownLaysTheBodyAtTheFeetFacingWithTheOffset)
{
    auto* olmedo = NewActor<BusyOlmedo>();
    olmedo->sprite->SetPosition(VCGeoPoint2D(140, 60));
    olmedo->sprite->Update();
    struct Case {
        MWElementActorPC* carrier;
        uint16_t carrierDirection;
        // Added to the carrier's direction in sixteenths, wrapping at both ends: 14 + 4 = 18 gives
        // 2, and 2 - 4 = -2 gives 14.
        int32_t offset;
        int16_t health;
        uint16_t direction;
        int32_t posture;
    };
    // Olmedo's last one would turn three more on letting go alone.
    const Case cases[] = {{pc, 5, 3, 40, 8, 2},
                          {pc, 14, 4, 40, 2, 2},
                          {pc, 3, 0, 0, 3, 14},
                          {olmedo, 2, -4, 1, 14, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.carrierDirection << " + " << c.offset);
        c.carrier->sprite->direction = c.carrierDirection;
        Member* body = NewMember();
        body->health = c.health;
        // The dead body has its posture before it is taken up, and must lie in 14 again
        // afterwards. The living ones, even at health 1, come down in posture 2.
        if (c.health <= 0) body->sprite->posture = 14;
        body->SetHeldBy(c.carrier);
        c.carrier->PutDownHeldActor(*body, VCGeoPoint2D(130, 120), c.offset);
        EXPECT_EQ(body->sprite->groundPoint, c.carrier->sprite->groundPoint);
        EXPECT_EQ(body->sprite->direction, c.direction);
        // The target has to match the direction, or the body would still have a turn to make after
        // being laid down.
        EXPECT_EQ(body->sprite->targetDirection, c.direction);
        // The requested place is not applied at once: the body lies at the carrier's feet, and
        // (130, 120) waits in relocationPoint with the pending flag set.
        EXPECT_EQ(body->relocationPending, 1);
        EXPECT_EQ(body->relocationPoint, VCGeoPoint2D(130, 120));
        EXPECT_EQ(body->holder, nullptr);
        EXPECT_EQ(body->sprite->posture, c.posture);
    }
}

// ---------------------------------------------------------------------------------------------
// Turning.

TEST_F(PCInteractionsTest, TurnsOneSixteenthTheShorterWay)
{
    // The way forward is (towards - from) modulo 16: 1 to 7 steps forward, 8 or more steps back,
    // and 0 stays. So 15 towards 1 is 2 and gives 0, while 0 towards 12 is 12 and gives 15.
    struct Case {
        uint16_t from;
        uint16_t towards;
        uint16_t after;
    };
    // Equal ways turn backwards: 0 towards 8 steps to 15.
    const Case cases[] = {{0, 8, 15}, {0, 4, 1}, {0, 12, 15}, {15, 1, 0},
                          {1, 15, 0}, {6, 6, 6}, {9, 1, 8},   {9, 14, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " towards " << c.towards);
        pc->sprite->direction = c.from;
        pc->sprite->targetDirection = c.from;
        VCGeoVector2D way;
        way.SetDirection16(c.towards, 1.0f);
        const VCGeoPoint2D ground = pc->sprite->groundPoint;
        // The point is laid out from the feet along the wanted direction, so TurnTowards has to
        // work the direction out again from the two positions.
        EXPECT_TRUE(pc->TurnTowards(VCGeoPoint2D(ground.x + way.x * 50, ground.y + way.y * 50)));
        EXPECT_EQ(pc->sprite->direction, c.after);
        // The target is the one step as well, not the final direction, so a caller has to call
        // again until the actor faces the point.
        EXPECT_EQ(pc->sprite->targetDirection, c.after);
    }
}

TEST_F(PCInteractionsTest, ACarriedObjectLimitsTheWayExceptForOlmedo)
{
    auto* object = new MWElementObject;
    engine->elementList.push_back(object);
    // The object may face 2 to 6 only.
    object->directionMinimum = 2;
    object->directionMaximum = 6;
    auto* olmedo = NewActor<MWOlmedo>();
    VCGeoVector2D way;
    way.SetDirection16(12, 1.0f);
    // The casts give both pointers one type, which the braced list needs for its element type to
    // be deduced.
    for (MWElementActorPC* carrier :
         {static_cast<MWElementActorPC*>(pc), static_cast<MWElementActorPC*>(olmedo)}) {
        SCOPED_TRACE(carrier->kind);
        carrier->gun = object;
        carrier->sprite->direction = 4;
        const VCGeoPoint2D ground = carrier->sprite->groundPoint;
        carrier->TurnTowards(VCGeoPoint2D(ground.x + way.x * 50, ground.y + way.y * 50));
        // Towards 12, or towards the nearer limit 6 for the object.
        EXPECT_EQ(carrier->sprite->direction, carrier == pc ? 5 : 3);
    }

    // A point at the feet gives no way to turn.
    pc->gun = nullptr;
    pc->sprite->direction = 4;
    // The call answers true although nothing turns, so the result does not tell whether a step was
    // made.
    EXPECT_TRUE(pc->TurnTowards(pc->sprite->groundPoint));
    EXPECT_EQ(pc->sprite->direction, 4);
}

TEST_F(PCInteractionsTest, ARiderHasItsHorseTurn)
{
    auto* horse = NewActor<ProbeActor>();
    // The horse takes no step here: the test reads the step it was given.
    horse->refuses = true;
    pc->horse = horse;
    pc->sprite->direction = 2;
    VCGeoVector2D way;
    way.SetDirection16(10, 1.0f);
    const VCGeoPoint2D ground = pc->sprite->groundPoint;
    const VCGeoPoint2D target(ground.x + way.x * 50, ground.y + way.y * 50);
    EXPECT_TRUE(pc->TurnTowards(target));
    EXPECT_EQ(pc->sprite->direction, 2) << "the rider itself does not turn";
    ASSERT_EQ(Manager().sequences.size(), 1u);
    ASSERT_EQ(Manager().sequences[0]->elements.size(), 1u);
    const MWSequenceElement& turn = *Manager().sequences[0]->elements[0];
    EXPECT_EQ(turn.stepIndex, 1);
    EXPECT_EQ(turn.command, MWStepCommand::kTurn);
    EXPECT_EQ(turn.actor, horse);
    // The count is the final direction, 10, and not the next sixteenth from 2: the horse is asked
    // for the whole turn in one step.
    EXPECT_EQ(turn.count, 10);
    EXPECT_EQ(turn.actionCode, 185);

    // Already facing that way: no step.
    Manager().sequences.clear();
    // The rider's own direction decides whether a step is needed; the horse's is not set here. The
    // first order was cleared above so that the manager can be checked for being empty.
    pc->sprite->direction = 10;
    EXPECT_TRUE(pc->TurnTowards(target));
    EXPECT_TRUE(Manager().sequences.empty());
}

} // namespace
