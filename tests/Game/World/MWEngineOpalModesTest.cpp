// Opal's action modes: mode and input become orders in the sequence manager or plans, on a level
// of a yard with a shadow and a gunpowder dot, a house behind its door, a lift and a villain.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementObject.h"
#include "Posse/MWOpal.h"
#include "Posse/MWPowderMark.h"
#include "World/MWSectorShadow.h"
#include "support/Elements/RecordingNPC.h"
#include "support/View/TitBitIcons.h"
#include "support/World/GroundOrderSupport.h"

using namespace groundtest;

namespace {

namespace Cmd = MWStepCommand;

// A villain that answers every action type over its body.
class PointedVillain : public UnfilteredNPC<MWElementActorNPCVillain> {
public:
    // Takes every action type and any actor, so the mirror, the hold and the kick find this
    // villain wherever the pointer is within his box, edges included.
    bool CanPerformAction(const VCGeoPoint2D& point, MWElementActor*, int) override
    {
        const VCGeoBoundingBox2D& box = sprite->GetBoundingBox();
        return point.x >= box.min.x && point.x <= box.max.x && point.y >= box.min.y &&
               point.y <= box.max.y;
    }
};

// Opal is selected at (100, 100) with her abilities available, and the distances in the tests are
// counted from there unless Place moves her. The record starts with the single click event, which
// the hold test replaces with its own.
class OpalModesTest : public GroundOrderFixture {
protected:
    void SetUp() override
    {
        GroundOrderFixture::SetUp();
        opal = Selected<Member<MWOpal>>(100, 100);
        opal->abilityAvailable.fill(1);
        // Opal gets the engine's grid by hand, because one test calls her ThrowItem directly and
        // it has to look up what lies under the landing point. TearDown takes the pointer away
        // again before the base runs.
        opal->grid = &engine->grid;
        engine->opal = opal;
        record.mouseEvents = 0x01;
    }
    void TearDown() override
    {
        engine->powderMarks.Clear();
        opal->grid = nullptr;
        GroundOrderFixture::TearDown();
    }
    // A shadow in the yard, (380, 480) to (440, 540).
    void AddToLevel() override
    {
        auto* shadow = MakeShadow();
        ASSERT_TRUE(engine->grid.RegisterSector(shadow, 0, true));
    }
    // Every corner goes into both the outline and the bounding box. The two are kept separately,
    // so a corner given to one alone would leave the box not matching the shape.
    static MWSectorShadow* MakeShadow()
    {
        auto* shadow = new MWSectorShadow;
        for (const VCGeoPoint2D& corner : {VCGeoPoint2D(380, 480), VCGeoPoint2D(440, 480),
                                           VCGeoPoint2D(440, 540), VCGeoPoint2D(380, 540)}) {
            shadow->AddPoint(corner);
            shadow->box.IncludePoint(corner);
        }
        return shadow;
    }
    // Sets the mode in the record and in the engine but does not run the mode's entry operation. A
    // test that needs what entry does, such as raising the mirror, has to call it itself.
    void Enter(uint16_t mode)
    {
        record.actionMode = mode;
        engine->currentActionMode = mode;
    }
    void Place(MWElement& element, float x, float y)
    {
        element.sprite->SetPosition(VCGeoPoint2D(x, y));
        element.sprite->Update();
    }
    // Besides placing him in the yard, this adds the villain to the engine's NPC list.
    PointedVillain* VillainAt(float x, float y)
    {
        auto* villain = NewActor<PointedVillain>();
        Place(*villain, x, y);
        villain->sprite->motionArea = yard;
        engine->npcList.push_back(villain);
        return villain;
    }
    // A missing sequence gives an empty list, so a plan that was never made shows up as a failed
    // comparison and not as a read through a null pointer.
    static std::vector<int32_t> Commands(const MWSequence* sequence)
    {
        std::vector<int32_t> commands;
        if (sequence == nullptr) return commands;
        for (const auto& step : sequence->elements) commands.push_back(step->command);
        return commands;
    }
    std::vector<int32_t> QueuedCommands() const
    {
        std::vector<int32_t> commands;
        for (const MWSequence* sequence : QueuedFor(opal))
            for (const auto& step : sequence->elements) commands.push_back(step->command);
        return commands;
    }
    // Reads the subtype of the newest planned icon, or 0 when there is none. The expected markers
    // are all other than 0, so a missing icon cannot pass for one of them.
    uint16_t LastMarker() const
    {
        const auto icons = PlannedIcons(engine->titBits);
        return icons.empty() ? 0 : icons.back().subtype;
    }
    Member<MWOpal>* opal = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Mode 19: the mirror

TEST_F(OpalModesTest, TheMirrorGoesUpOnEntryAndDownOnLeaving)
{
    Enter(19);
    // Goes through the mode's operation table, as entry and cancel are reached by mode number.
    // Nothing runs the queued steps in between, so after the cancel the list holds the raising
    // followed by the lowering.
    engine->OperationsOf(19).enter(*engine, record, VCGeoPoint2D(0, 0));
    EXPECT_EQ(QueuedCommands(), std::vector<int32_t>{Cmd::kOpalRaiseMirror});
    EXPECT_EQ(opal->lines, std::vector<uint16_t>{1});
    engine->OperationsOf(19).cancel(*engine, record, VCGeoPoint2D(0, 0));
    EXPECT_EQ(QueuedCommands(),
              (std::vector<int32_t>{Cmd::kOpalRaiseMirror, Cmd::kOpalLowerMirror}));
    EXPECT_EQ(record.actionMode, 0);
    EXPECT_EQ(engine->currentActionMode, 0);
}

// Heating builds up from one hover pass to the next, so the passes have to stay on the same dot
// and their number is part of the test.
TEST_F(OpalModesTest, TheMirrorsHoverHeatsADotUntilItLightsAndFillsTheGauge)
{
    ASSERT_TRUE(engine->powderMarks.AddDot(MWVector3D(300, 400, 0), yard, 0, true));
    const VCGeoPoint2D dot(300, 400);
    Enter(19);
    // The first pass finds the dot; 21 more on it light it.
    for (int pass = 1; pass <= 22; ++pass) {
        SCOPED_TRACE(pass);
        // Cleared before each pass, so that the 1 expected below has to be written anew every
        // time.
        record.hoverValue = 0;
        engine->HoverMirrorMode(record, dot);
        EXPECT_EQ(engine->cursorId, 165);
        EXPECT_EQ(record.hoverValue, 1u);
        // Compares for equality with the pass number, so it fails both when the dot lights too
        // early and when it is still unlit on pass 22.
        EXPECT_EQ(engine->powderMarks.GetDotAt(0)->state > MWPowderDot::kUnlit, pass == 22);
    }
    const auto& gauge = opal->lightGauge;
    // 361 away from her: the outer values at 27, the inner ones full.
    EXPECT_EQ(gauge[0], 27);
    EXPECT_EQ(gauge[1], 64);
    EXPECT_EQ(gauge[2], 64);

    // In a shadow nothing is lit and the cursor refuses; planning shows the gauge and heats nothing.
    engine->powderMarks.Clear();
    ASSERT_TRUE(engine->powderMarks.AddDot(MWVector3D(300, 400, 0), yard, 0, true));
    // The middle of the fixture's shadow. The dot itself stays in the open, so it is Opal's own
    // place that stops the heating.
    Place(*opal, 410, 510);
    // 25 passes are more than the 22 that lit the first dot, so an unlit dot at the end means that
    // no heat was gained. The dot is a fresh one because the first is already alight.
    for (int pass = 0; pass < 25; ++pass) engine->HoverMirrorMode(record, dot);
    EXPECT_EQ(engine->cursorId, 175);
    record.planMode = 1;
    for (int pass = 0; pass < 25; ++pass) engine->HoverMirrorMode(record, dot);
    EXPECT_EQ(engine->cursorId, 165);
    EXPECT_EQ(engine->powderMarks.GetDotAt(0)->state, MWPowderDot::kUnlit);
}

TEST_F(OpalModesTest, AMirrorPlannedAtTheGroundIsMarkedOnThePointersLayer)
{
    // A layer left behind by an earlier hover.
    engine->pickedLayer = 1;
    Enter(19);
    record.planMode = 1;
    // There is neither a dot nor a villain in this test, so the plan falls back to the ground and
    // its marker has no element to take a layer from.
    engine->PlanMirrorMode(record, VCGeoPoint2D(150, 550));
    ASSERT_NE(opal->plannedAction, nullptr);
    ASSERT_FALSE(PlannedIcons(engine->titBits).empty());
    EXPECT_EQ(PlannedIcons(engine->titBits).back().element, nullptr);
    EXPECT_EQ(PlannedIcons(engine->titBits).back().layer, 0);
}

// The pointer at (243, 302) is about 3.6 from the second dot and 43 from the first, so the plan
// has to name index 1. Having two dots tells a real search from one that takes the first entry.
TEST_F(OpalModesTest, MirrorClicksOnlyPlanAtADotOrAVillain)
{
    ASSERT_TRUE(engine->powderMarks.AddDot(MWVector3D(200, 300, 0), yard, 0, true));
    ASSERT_TRUE(engine->powderMarks.AddDot(MWVector3D(240, 300, 0), yard, 0, true));
    Enter(19);
    engine->OperationsOf(19).click(*engine, record, VCGeoPoint2D(243, 302));
    EXPECT_TRUE(engine->sequenceManager.sequences.empty()) << "a click without planning";
    EXPECT_EQ(opal->plannedAction, nullptr);

    record.planMode = 1;
    engine->PlanMirrorMode(record, VCGeoPoint2D(243, 302));
    // A borrowed pointer to the plan Opal owns. The next planning replaces that plan, which is why
    // the pointer is fetched again before it is used for the villain.
    const MWSequence* plan = opal->plannedAction.get();
    ASSERT_EQ(Commands(plan), (std::vector<int32_t>{Cmd::kOpalRaiseMirror, Cmd::kOpalShineMirror,
                                                    Cmd::kOpalLowerMirror}));
    // The raising step keeps the pointer's x of 243 and not the dot's 240. The dot is named only
    // by the index in the shining step.
    EXPECT_FLOAT_EQ(plan->GetElementAt(0)->point.x, 243.0f);
    EXPECT_EQ(plan->GetElementAt(1)->valueA, 40);
    EXPECT_EQ(plan->GetElementAt(1)->valueB, 1) << "the dot's index";
    EXPECT_EQ(LastMarker(), 37);
    EXPECT_EQ(record.planMode, 0);
    EXPECT_EQ(engine->currentActionMode, 0);
    EXPECT_TRUE(engine->sequenceManager.sequences.empty());

    // No dot near: the villain under the pointer, or the ground.
    auto* villain = VillainAt(400, 200);
    // Planning ended both modes, so they are set again. From (400, 200) the nearer dot is about
    // 189 away, too far to be chosen, and the step names the villain with no dot index.
    Enter(19);
    record.planMode = 1;
    engine->PlanMirrorMode(record, VCGeoPoint2D(400, 200));
    plan = opal->plannedAction.get();
    ASSERT_EQ(plan->GetElementCount(), 3u);
    EXPECT_EQ(plan->GetElementAt(1)->target, villain);
    EXPECT_EQ(plan->GetElementAt(1)->valueB, MWPowderMark::kNone);
    EXPECT_EQ(PlannedIcons(engine->titBits).back().element, villain);
}

TEST_F(OpalModesTest, AHeldMirrorPlansOnceForANewVillainAndNeedsOne)
{
    auto* villain = VillainAt(400, 200);
    Enter(19);
    record.planMode = 1;
    record.mouseEvents = 0x40;
    // The hold is stricter than the click: over bare ground the click would plan for the ground,
    // but the hold plans nothing and keeps no target.
    engine->PlanMirrorWhileHeld(record, VCGeoPoint2D(300, 300));
    EXPECT_EQ(opal->plannedAction, nullptr) << "no villain";
    EXPECT_EQ(engine->heldTarget, nullptr);

    engine->PlanMirrorWhileHeld(record, VCGeoPoint2D(400, 200));
    ASSERT_NE(opal->plannedAction, nullptr);
    // Raised without a point: the hold plans only the villain.
    EXPECT_EQ(opal->plannedAction->GetElementAt(0)->command, Cmd::kOpalRaiseMirror);
    EXPECT_EQ(opal->plannedAction->GetElementAt(1)->target, villain);
    EXPECT_EQ(engine->heldTarget, villain);
    // The hold has now done its work and marks this in the engine: the next click is to be
    // swallowed, and the hold counts as committed. The remembered villain is what the repeat below
    // is compared with.
    EXPECT_EQ(engine->swallowNextClick, 1);
    EXPECT_EQ(engine->holdCommitted, 1);

    // The same villain held on: nothing new.
    opal->ClearPlannedAction();
    // Plan mode is switched on again so that the missing plan below can only come from the villain
    // being the same one, and not from planning having ended with the first plan.
    record.planMode = 1;
    engine->PlanMirrorWhileHeld(record, VCGeoPoint2D(400, 200));
    EXPECT_EQ(opal->plannedAction, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Mode 20: the cards

TEST_F(OpalModesTest, CardsAreRefusedOverDoorsMovingLiftsAndBeyondReach)
{
    // All six throws are shorter than 115.3, from about 51 for the missing floor to about 112 in
    // the yard. A refusal in this table is therefore due to what lies under the target and not to
    // the distance.
    const struct {
        const char* what;
        VCGeoPoint2D from;
        VCGeoPoint2D to;
        uint32_t liftState;
        bool planned;
    } cases[] = {
        {"the yard", {100, 100}, {200, 150}, 1, true},
        {"a door", {500, 120}, {580, 120}, 1, false},
        {"a lift at rest", {650, 430}, {720, 430}, 1, true},
        {"a lift on the move", {650, 430}, {720, 430}, 2, false},
        {"a lift kept for Brannock", {650, 430}, {720, 430}, 4, false},
        {"no floor", {650, 430}, {600, 420}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Place(*opal, c.from.x, c.from.y);
        // The same target at (720, 430) is used with three states: 1 lets the card land, while 2
        // and 4 refuse it. The state is written in every row because the lift keeps it from the
        // row before.
        lift->liftType = c.liftState;
        opal->ClearPlannedAction();
        Enter(20);
        // An accepted throw ends plan mode, and a plan from an earlier row would hide a refusal.
        // The plan and both modes are therefore set afresh for each row.
        record.planMode = 1;
        engine->HoverOpalThrowMode(record, c.to);
        EXPECT_EQ(engine->cursorId, c.planned ? 120 : 121);
        engine->ExecuteOpalThrowMode(record, c.to);
        EXPECT_EQ(opal->plannedAction != nullptr, c.planned);
        if (!c.planned) continue;
        EXPECT_EQ(Commands(opal->plannedAction.get()), std::vector<int32_t>{Cmd::kOpalThrow});
        EXPECT_FLOAT_EQ(opal->plannedAction->GetElementAt(0)->point3D.x, c.to.x);
        EXPECT_EQ(LastMarker(), 3);
        EXPECT_EQ(record.planMode, 0);
    }

    // Not planning: the throw waits for its preview and must stay within 115.3.
    Place(*opal, 100, 100);
    Enter(20);
    record.planMode = 0;
    // At 100 away the distance is fine, so the missing preview alone holds the throw back. The
    // steps after it keep the preview and change the distance: 116 is refused and 115 goes
    // through.
    engine->ExecuteOpalThrowMode(record, VCGeoPoint2D(200, 100));
    EXPECT_TRUE(QueuedCommands().empty()) << "no preview";
    engine->previewShown = 1;
    engine->ExecuteOpalThrowMode(record, VCGeoPoint2D(216, 100));
    EXPECT_TRUE(QueuedCommands().empty()) << "116 away";
    engine->HoverOpalThrowMode(record, VCGeoPoint2D(216, 100));
    EXPECT_EQ(engine->cursorId, 121);
    EXPECT_EQ(engine->previewShown, 0);
    // The hover out of reach has just taken the preview away, so it is shown again before the
    // throw that must succeed.
    engine->previewShown = 1;
    engine->ExecuteOpalThrowMode(record, VCGeoPoint2D(215, 100));
    EXPECT_EQ(QueuedCommands(), std::vector<int32_t>{Cmd::kOpalThrow});
    EXPECT_EQ(opal->lines, std::vector<uint16_t>{1});
    EXPECT_EQ(engine->previewShown, 0);
    EXPECT_EQ(engine->stillPasses, -100);
    EXPECT_EQ(record.actionMode, 20) << "the mode stays";
}

// Calls ThrowItem directly, past the cursor and the click of mode 20. It makes its own check of
// the landing place, so a card is kept even if the order for it was already given.
TEST_F(OpalModesTest, ACardThatWouldLandOnAMovingLiftOrNowhereIsKept)
{
    // Her cards fly as the card subtype.
    auto* card = new MWElementObject;
    card->SetSubtype(4);
    engine->elementList.push_back(card);
    opal->throwItem = card;
    opal->throwItemCount = 3;
    Place(*opal, 650, 430);
    const struct {
        const char* what;
        MWVector3D at;
        uint32_t liftState;
        bool thrown;
    } cases[] = {
        {"a moving lift", {720, 430, 0}, 2, false},
        {"no floor", {600, 420, 0}, 1, false},
        {"a lift at rest", {720, 430, 0}, 1, true},
    };
    // The expected count, starting at 3 and lowered only by a row that throws. The two refused
    // rows must leave 3, and the lift at rest brings it to 2.
    int16_t count = opal->throwItemCount;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lift->liftType = c.liftState;
        opal->lines.clear();
        const size_t elements = engine->elementList.size();
        opal->ThrowItem(c.at);
        if (c.thrown) --count;
        EXPECT_EQ(opal->throwItemCount, count);
        EXPECT_EQ(engine->elementList.size(), elements + (c.thrown ? 1 : 0));
        EXPECT_EQ(opal->lines, c.thrown ? std::vector<uint16_t>{} : std::vector<uint16_t>{5});
    }
}

// ---------------------------------------------------------------------------------------------
// Mode 21: the pose

TEST_F(OpalModesTest, APoseIsTakenWithAClickAndEndedWithARightClick)
{
    Enter(21);
    engine->HoverPoseMode(record, VCGeoPoint2D(300, 300));
    EXPECT_EQ(engine->cursorId, 164);
    // The click goes through the operation table, the way it is reached by mode number. The
    // planned pose at the end calls the execute method itself.
    engine->OperationsOf(21).click(*engine, record, VCGeoPoint2D(300, 300));
    EXPECT_EQ(QueuedCommands(), std::vector<int32_t>{Cmd::kOpalTakePose});
    EXPECT_EQ(opal->lines, std::vector<uint16_t>{1});
    EXPECT_EQ(record.actionMode, 21) << "the mode stays";

    // Posing, a click is an ordinary one and leaves the mode.
    opal->actionCode = 74;
    // Action code 74 means that she is posing. The hover then shows 110 in place of 164, which
    // matches what a click now does.
    engine->HoverPoseMode(record, VCGeoPoint2D(300, 300));
    EXPECT_EQ(engine->cursorId, 110);
    engine->lastClickMode = 21;
    engine->sequenceManager.sequences.clear();
    engine->OperationsOf(21).click(*engine, record, VCGeoPoint2D(300, 300));
    EXPECT_EQ(record.actionMode, 0);
    EXPECT_EQ(engine->lastClickMode, 0);
    const std::vector<int32_t> walk = QueuedCommands();
    // The ordinary click may queue a walk of any length, so the test only requires that no second
    // pose is among its steps.
    EXPECT_EQ(std::count(walk.begin(), walk.end(), Cmd::kOpalTakePose), 0);

    // The right click ends the pose and the mode, posing or not.
    for (const int32_t action : {74, 0}) {
        SCOPED_TRACE(action);
        opal->actionCode = action;
        engine->sequenceManager.sequences.clear();
        // The cancel of the round before has cleared both modes, so the mode is entered again.
        // With action code 0 the leaving step is still queued, though there is no pose to end.
        Enter(21);
        engine->OperationsOf(21).cancel(*engine, record, VCGeoPoint2D(300, 300));
        EXPECT_EQ(QueuedCommands(), std::vector<int32_t>{Cmd::kOpalLeavePose});
        EXPECT_EQ(record.actionMode, 0);
        EXPECT_EQ(engine->currentActionMode, 0);
    }

    // Planned: a marker over her, and the modes end.
    opal->actionCode = 0;
    Enter(21);
    record.planMode = 1;
    engine->ExecutePoseMode(record, VCGeoPoint2D(300, 300));
    EXPECT_EQ(Commands(opal->plannedAction.get()), std::vector<int32_t>{Cmd::kOpalTakePose});
    EXPECT_EQ(LastMarker(), 43);
    // A pose has no target, so the marker hangs on Opal herself, whatever point was clicked.
    EXPECT_EQ(PlannedIcons(engine->titBits).back().element, opal);
    EXPECT_EQ(record.actionMode, 0);
}

// ---------------------------------------------------------------------------------------------
// Mode 22: the kick

TEST_F(OpalModesTest, AKickWalksUpToThePersonOrIsPlanned)
{
    // The villain gives the kick somebody to approach. The hover shows 142 over his body and 143
    // over empty ground at (300, 400).
    auto* villain = VillainAt(300, 200);
    Enter(22);
    engine->HoverKickMode(record, VCGeoPoint2D(300, 200));
    EXPECT_EQ(engine->cursorId, 142);
    engine->HoverKickMode(record, VCGeoPoint2D(300, 400));
    EXPECT_EQ(engine->cursorId, 143);

    engine->ExecuteKickMode(record, VCGeoPoint2D(300, 200));
    // Just the approach is queued. The wait and the kick are kept apart in her recorded sequence,
    // with the villain as the actor of the wait, so a check of the queue alone would miss the
    // kick.
    EXPECT_EQ(QueuedCommands(), std::vector<int32_t>{Cmd::kApproach});
    EXPECT_EQ(Commands(opal->recordedSequence.get()),
              (std::vector<int32_t>{Cmd::kWait, Cmd::kOpalKick}));
    EXPECT_EQ(opal->recordedSequence->GetElementAt(0)->actor, villain);
    EXPECT_EQ(opal->lines, std::vector<uint16_t>{1});

    // The planned kick is split in the same way: the approach becomes her planned action, and the
    // wait and kick become the planned joint action. Both halves have to be there for the plan to
    // be whole.
    record.planMode = 1;
    engine->ExecuteKickMode(record, VCGeoPoint2D(300, 200));
    EXPECT_EQ(Commands(opal->plannedAction.get()), std::vector<int32_t>{Cmd::kApproach});
    EXPECT_EQ(Commands(opal->plannedJointAction.get()),
              (std::vector<int32_t>{Cmd::kWait, Cmd::kOpalKick}));
    EXPECT_EQ(LastMarker(), 15);
    EXPECT_EQ(record.planMode, 0);
    EXPECT_EQ(engine->currentActionMode, 0);

    // Nobody under the pointer: nothing, and the kept targets go.
    engine->sequenceManager.sequences.clear();
    // Planning left the mode, so it is entered again before the empty click. That click must also
    // clear the target kept for a double click, or a later one could still act on the villain.
    Enter(22);
    engine->ExecuteKickMode(record, VCGeoPoint2D(300, 400));
    EXPECT_TRUE(QueuedCommands().empty());
    EXPECT_EQ(engine->doubleClickTarget, nullptr);
    engine->OperationsOf(22).cancel(*engine, record, VCGeoPoint2D(0, 0));
    EXPECT_EQ(record.actionMode, 0);
}

} // namespace
