// The rules every mode's handlers share: the target drawn on top, handing an order over, the
// approach to a target, plans with their markers, the plan lock, the held button, the throw
// range and placing at a point.
#include <gtest/gtest.h>

#include <vector>

#include "AI/MWStepCommands.h"
#include "support/View/TitBitIcons.h"
#include "support/World/GroundOrderSupport.h"

using namespace groundtest;

namespace {

// A person that answers one action type over its body.
class Answering : public Member<> {
public:
    // The unnamed actor parameter plays no part: only the type and the body's box decide. Points
    // on the edge of the box count as inside.
    bool CanPerformAction(const VCGeoPoint2D& point, MWElementActor*, int type) override
    {
        const VCGeoBoundingBox2D& box = sprite->GetBoundingBox();
        return type == answers && point.x >= box.min.x && point.x <= box.max.x &&
               point.y >= box.min.y && point.y <= box.max.y;
    }
    // The type this person answers. Changing it takes the person out of a lookup without moving
    // it, so one pair of people serves several types.
    int answers = 3;
};

class HandlerRulesTest : public GroundOrderFixture {
protected:
    Answering* Person(float x, float y)
    {
        auto* person = NewActor<Answering>();
        person->sprite->SetPosition(VCGeoPoint2D(x, y));
        person->sprite->Update();
        return person;
    }
    // Builds the smallest order a test can hand over: one step with index 1 that takes its action
    // code from the command. The step goes into the new sequence, and each test passes the result
    // straight on to the engine.
    MWSequence* SingleStep(int32_t command, MWElement* actor)
    {
        auto* step = new MWSequenceElement;
        step->SetCodes(1, command, actor, 0, 0, MWActionCode::kFromCommand, 0);
        return MWSequence::WithStep(step);
    }
};

TEST_F(HandlerRulesTest, TheTargetDrawnOnTopWins)
{
    // Both stand on the same point, so position cannot tell them apart; only the drawing order
    // can, and the one created later is expected on top.
    auto* below = Person(200, 200);
    auto* above = Person(200, 200);
    EXPECT_EQ(engine->FindTopmostTarget(VCGeoPoint2D(201, 201), nullptr, 3), above);
    // The one on top that does not answer the type lets the one below answer.
    above->answers = 6;
    EXPECT_EQ(engine->FindTopmostTarget(VCGeoPoint2D(201, 201), nullptr, 3), below);
    EXPECT_EQ(engine->FindTopmostTarget(VCGeoPoint2D(201, 201), nullptr, 6), above);
    // A type nobody answers and a point nobody covers both give null; the lookup does not fall
    // back to the nearest person.
    EXPECT_EQ(engine->FindTopmostTarget(VCGeoPoint2D(201, 201), nullptr, 5), nullptr);
    EXPECT_EQ(engine->FindTopmostTarget(VCGeoPoint2D(500, 500), nullptr, 3), nullptr);
}

TEST_F(HandlerRulesTest, AnOrderIsQueuedWithLine1OrRefusedWithLine5)
{
    auto* member = Selected(100, 100);
    EXPECT_TRUE(engine->HandOverOrder(SingleStep(MWStepCommand::kStanceChange, member), member));
    EXPECT_EQ(engine->sequenceManager.sequences.size(), 1u);
    EXPECT_FALSE(
        engine->HandOverOrder(SingleStep(MWStepCommand::kStanceChange, member), member, false));
    EXPECT_FALSE(engine->HandOverOrder(nullptr, member));
    EXPECT_EQ(engine->sequenceManager.sequences.size(), 1u);
    EXPECT_EQ(member->lines, (std::vector<uint16_t>{1, 5, 5}));
}

TEST_F(HandlerRulesTest, AFarTargetIsWalkedUpToFirst)
{
    auto* member = Selected(100, 100);
    auto* near = Person(103, 100);
    auto* far = Person(300, 100);
    // Each row gives the conditions and the expected choice: approach says whether a walk comes
    // first, style is the action code of that walk. The near target is 3 units away and the far
    // one 200.
    struct Case {
        const char* what;
        MWElement* target;
        bool forceFar;
        bool planning;
        uint16_t events;
        bool approach;
        int32_t style;
    } cases[] = {
        {"near", near, false, false, 0x01, false, 3},
        {"far", far, false, false, 0x01, true, 3},
        {"far at a run", far, false, false, 0x08, true, 5},
        {"near but the mode says far", near, true, false, 0x01, true, 3},
        {"planning", near, false, true, 0x01, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same member serves each row, so the queue, the plan and the recorded sequence are
        // emptied first. A recorded stab left by one far row would otherwise satisfy the check of
        // the next.
        engine->sequenceManager.sequences.clear();
        member->ClearPlannedAction();
        member->SetRecordedSequence(nullptr);
        record.planMode = c.planning ? 1 : 0;
        record.mouseEvents = c.events;
        MWEngine::ApproachOrder order;
        order.actor = member;
        order.target = c.target;
        order.action = SingleStep(MWStepCommand::kBrannockStab, member);
        order.forceFar = c.forceFar;
        engine->ApproachAndAct(record, order);
        // While planning, even the near target gets a walk. The walk is stored as the planned
        // action and the stab as the joint action, with nothing queued, so the queue checks
        // further down must be skipped.
        if (c.planning) {
            EXPECT_TRUE(engine->sequenceManager.sequences.empty());
            ASSERT_NE(member->plannedAction, nullptr);
            ASSERT_NE(member->plannedJointAction, nullptr);
            EXPECT_EQ(member->plannedAction->GetElementAt(0)->command, MWStepCommand::kApproach);
            EXPECT_EQ(member->plannedJointAction->GetElementAt(0)->command,
                      MWStepCommand::kBrannockStab);
            continue;
        }
        // One sequence is queued whether or not a walk is needed, so the count cannot tell the
        // cases apart; its first command does.
        ASSERT_EQ(engine->sequenceManager.sequences.size(), 1u);
        const MWSequenceElement* first = engine->sequenceManager.sequences[0]->GetElementAt(0);
        if (c.approach) {
            EXPECT_EQ(first->command, MWStepCommand::kApproach);
            EXPECT_EQ(first->target, c.target);
            EXPECT_EQ(first->actionCode, c.style);
            // The action waits as the member's recorded sequence.
            ASSERT_NE(member->recordedSequence, nullptr);
            EXPECT_EQ(member->recordedSequence->GetElementAt(0)->command,
                      MWStepCommand::kBrannockStab);
        } else {
            // Close enough: the stab itself is the queued sequence, and nothing is left waiting on
            // the member.
            EXPECT_EQ(first->command, MWStepCommand::kBrannockStab);
            EXPECT_EQ(member->recordedSequence, nullptr);
        }
    }
}

TEST_F(HandlerRulesTest, APlanCarriesItsMarkerAndEndsPlanning)
{
    // Not Brannock, whose shots chain.
    auto* member = Selected<Member<MWHollis>>(100, 100);
    auto* target = Person(300, 100);
    MWEngine::PlanMarker marker;
    marker.picture = 26;
    marker.over = target;
    marker.run = true;
    // Storing a plan and ending the planning are separate steps, checked one after the other: this
    // call leaves the plan and its icons, and EndPlanning below resets the modes.
    EXPECT_TRUE(
        engine->StorePlan(record, member, SingleStep(MWStepCommand::kShoot, member), marker));
    const std::vector<MWTitBit::Icon> icons = PlannedIcons(engine->titBits);
    // Only the picture is counted here although run is set; the raised icon that run adds is asked
    // for separately below.
    ASSERT_EQ(icons.size(), 1u);
    const auto& added = icons[0];
    EXPECT_EQ(added.kind, 2u);
    EXPECT_EQ(added.subtype, 26);
    // The element is what the icon stands over, here the target, while the key is the member whose
    // plan it shows.
    EXPECT_EQ(added.element, target);
    EXPECT_EQ(added.key, member);
    EXPECT_TRUE(HasRaisedIcon(engine->titBits));

    record.planMode = 1;
    // The action mode is kept both in the record and in the engine. Both are set to 5 beforehand
    // so that each reset to 0 can be seen.
    record.actionMode = 5;
    engine->currentActionMode = 5;
    engine->EndPlanning(record, member, true);
    EXPECT_EQ(record.planMode, 0);
    EXPECT_EQ(record.actionMode, 0);
    EXPECT_EQ(engine->currentActionMode, 0);
}

TEST_F(HandlerRulesTest, APlanLocksACharacterInState9Or4OrInABuilding)
{
    struct Case {
        const char* what;
        int32_t state;
        bool inBuilding;
        uint16_t events;
        bool locked;
    } cases[] = {
        {"state 9", 9, false, 0x01, true},      {"state 4", 4, false, 0x01, true},
        {"building", 0, true, 0x01, true},      {"state 0", 0, false, 0x01, false},
        {"double click", 9, true, 0x08, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new member for each row, so that a lock from an earlier row cannot carry over.
        auto* member = Selected(100, 100, c.inBuilding ? static_cast<MWSector*>(house) : nullptr);
        // All abilities start available; a lock then shows as a 0, sampled at index 1.
        member->abilityAvailable.fill(1);
        // The last row has both state 9 and the building, each enough to lock by itself, and the
        // double click (0x08) still keeps the member unlocked.
        member->actorState = c.state;
        record.mouseEvents = c.events;
        EXPECT_EQ(engine->ApplyPlanLock(record, member), c.locked);
        EXPECT_EQ(member->abilityAvailable[1], c.locked ? 0 : 1);
    }
}

TEST_F(HandlerRulesTest, TheHeldButtonActsOnceOnEachNewTarget)
{
    auto* a = Person(200, 200);
    auto* b = Person(300, 300);
    // Set beforehand so that the last two calls can show when it is kept and when it is cleared.
    engine->doubleClickTarget = a;
    // A first target is accepted and remembered, and the next click is to be swallowed. With false
    // as the second argument the hold is not yet committed.
    EXPECT_TRUE(engine->TrackHeldTarget(a, false, true));
    EXPECT_EQ(engine->heldTarget, a);
    EXPECT_EQ(engine->swallowNextClick, 1);
    EXPECT_EQ(engine->holdCommitted, 0);
    // The same target again gives false, so a button held over one person does not repeat the
    // action. Moving on to b gives true once more and commits the hold.
    EXPECT_FALSE(engine->TrackHeldTarget(a, true, true));
    EXPECT_TRUE(engine->TrackHeldTarget(b, true, true));
    EXPECT_EQ(engine->holdCommitted, 1);
    // No target lets go of the held one. The double-click target survives while the third argument
    // is false and is dropped only by the next call, which passes true.
    EXPECT_FALSE(engine->TrackHeldTarget(nullptr, false, false));
    EXPECT_EQ(engine->heldTarget, nullptr);
    EXPECT_EQ(engine->doubleClickTarget, a);
    EXPECT_FALSE(engine->TrackHeldTarget(nullptr, false, true));
    EXPECT_EQ(engine->doubleClickTarget, nullptr);
}

TEST_F(HandlerRulesTest, TheThrowRangeCountsHeightMoreAndIsStrict)
{
    auto* thrower = Selected(100, 100);
    // Ranges are measured from the world point; fixing it at height 0 makes the offsets below the
    // whole distance.
    thrower->sprite->worldPoint = MWVector3D(100, 100, 0);
    struct Case {
        float limit;
        float inside;
        float outside;
    } cases[] = {{115.3f, 115, 116},
                 {345.9f, 345, 346},
                 {288.25f, 288, 289},
                 {230.6f, 230, 231},
                 {461.2f, 461, 462}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        // The range check takes the squared limit, so 115.3 is passed as 13294.09. An offset of
        // 115 gives 13225 and is inside; 116 gives 13456 and is outside.
        const float limit = c.limit * c.limit;
        EXPECT_TRUE(engine->IsInThrowRange(thrower, VCGeoPoint2D(100 + c.inside, 100), limit));
        EXPECT_FALSE(engine->IsInThrowRange(thrower, VCGeoPoint2D(100 + c.outside, 100), limit));
    }
    // Down the screen a point counts 1.33 times: 90 is 119.7 away.
    EXPECT_TRUE(engine->IsInThrowRange(thrower, VCGeoPoint2D(100, 190), 120.0f * 120.0f));
    // One unit further, 91 counts as 121.03 and passes the limit of 120.
    EXPECT_FALSE(engine->IsInThrowRange(thrower, VCGeoPoint2D(100, 191), 120.0f * 120.0f));
    // Exactly on the limit is out.
    EXPECT_FALSE(engine->IsInThrowRange(thrower, VCGeoPoint2D(200, 100), 100.0f * 100.0f));
}

TEST_F(HandlerRulesTest, PlacingWalksThereOrPlansTheWalk)
{
    auto* member = Selected(100, 100);
    MWEngine::PlaceOrder order;
    order.owner = member;
    order.command = MWStepCommand::kHollisSetObjectDown;
    order.marker = 20;
    order.groundMark = true;
    // No sector under the pointer: nothing.
    engine->pickedSector = -1;
    EXPECT_FALSE(engine->PlaceAtPoint(record, VCGeoPoint2D(200, 450), order));

    PointAt(yard);
    EXPECT_TRUE(engine->PlaceAtPoint(record, VCGeoPoint2D(200, 450), order));
    ASSERT_EQ(engine->sequenceManager.sequences.size(), 1u);
    const MWSequence& walk = *engine->sequenceManager.sequences[0];
    // The placing step closes the same sequence that holds the walk, so one queued sequence covers
    // both.
    EXPECT_EQ(walk.elements.back()->command, MWStepCommand::kHollisSetObjectDown);
    EXPECT_EQ(engine->groundMarks.marks.size(), 1u);
    EXPECT_EQ(member->lines, (std::vector<uint16_t>{1}));

    // Unreachable: line 5 and nothing queued.
    PointAt(island);
    EXPECT_FALSE(engine->PlaceAtPoint(record, VCGeoPoint2D(880, 560), order));
    EXPECT_EQ(engine->sequenceManager.sequences.size(), 1u);
    EXPECT_EQ(member->lines, (std::vector<uint16_t>{1, 5}));

    // Planning: the walk and the action are planned with the marker, and planning ends.
    PointAt(yard);
    record.planMode = 1;
    order.style = MWEngine::kRunStyle;
    EXPECT_TRUE(engine->PlaceAtPoint(record, VCGeoPoint2D(200, 450), order));
    ASSERT_NE(member->plannedAction, nullptr);
    EXPECT_EQ(member->plannedAction->GetElementAt(0)->command, MWStepCommand::kApproach);
    EXPECT_EQ(member->plannedAction->GetElementAt(0)->actionCode, 5);
    ASSERT_NE(member->plannedJointAction, nullptr);
    EXPECT_EQ(member->plannedJointAction->GetElementAt(0)->command,
              MWStepCommand::kHollisSetObjectDown);
    const std::vector<MWTitBit::Icon> icons = PlannedIcons(engine->titBits);
    // Asserted before back() is used, which is undefined on an empty vector.
    ASSERT_FALSE(icons.empty());
    EXPECT_EQ(icons.back().subtype, 20);
    EXPECT_TRUE(HasRaisedIcon(engine->titBits));
    EXPECT_EQ(record.planMode, 0);
    // The one sequence is still the walk queued at the start; planning added none.
    EXPECT_EQ(engine->sequenceManager.sequences.size(), 1u);
}

} // namespace
