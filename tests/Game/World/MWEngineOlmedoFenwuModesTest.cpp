// Olmedo's lasting and one-step modes and Fenwu's call mode: the cursor, the step queued or
// planned, the voice line and the modes left behind.
#include <gtest/gtest.h>

#include <vector>

#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorAnimal.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWOlmedo.h"
#include "support/View/TitBitIcons.h"
#include "support/World/GroundOrderSupport.h"

using namespace groundtest;

namespace {

// Olmedo is selected from the start while Fenwu is merely known to the engine. Her tests thus also
// show that the call and recall orders reach her without her being selected.
class OlmedoFenwuModesTest : public GroundOrderFixture {
protected:
    void SetUp() override
    {
        GroundOrderFixture::SetUp();
        olmedo = Selected<Member<MWOlmedo>>(100, 100);
        engine->olmedo = olmedo;
        fenwu = NewActor<Member<MWFenwu>>();
        engine->fenwu = fenwu;
    }
    // Puts the record and the engine in the same mode without running the mode's entry operation.
    // Both have to be set, since the tests later check that leaving a mode clears the two
    // together.
    void Enter(uint16_t mode)
    {
        record.actionMode = mode;
        engine->currentActionMode = mode;
    }
    // Flattens the sequences queued for one member into a single list of commands, in queue order.
    // Planned actions are not in it, because they are kept on the member and not in the sequence
    // manager.
    std::vector<int32_t> Commands(const MWElement* member) const
    {
        std::vector<int32_t> commands;
        for (const MWSequence* sequence : QueuedFor(member))
            for (const auto& step : sequence->elements) commands.push_back(step->command);
        return commands;
    }
    Member<MWOlmedo>* olmedo = nullptr;
    Member<MWFenwu>* fenwu = nullptr;
};

// Follows the mode through its two states. While Olmedo is idle a click queues command 63 and the
// cursor is 164; once his action code is 83 the cursor becomes 110, and the cancel queues 64.
TEST_F(OlmedoFenwuModesTest, LastingActionStartsWithAClickAndEndsWithTheCancel)
{
    Enter(8);
    engine->HoverOlmedoLastingMode(record, VCGeoPoint2D(300, 300));
    EXPECT_EQ(engine->cursorId, 164);
    engine->ExecuteOlmedoLastingMode(record, VCGeoPoint2D(300, 300));
    EXPECT_EQ(Commands(olmedo), (std::vector<int32_t>{63}));
    EXPECT_EQ(olmedo->lines, (std::vector<uint16_t>{1}));
    EXPECT_EQ(record.actionMode, 8); // the mode stays

    olmedo->actionCode = 83;
    engine->HoverOlmedoLastingMode(record, VCGeoPoint2D(300, 300));
    EXPECT_EQ(engine->cursorId, 110);
    // The start order is still queued, as no step is run here. It is removed so that the cancel's
    // 64 is the only command left to compare.
    engine->sequenceManager.sequences.clear();
    engine->EndOlmedoLastingMode(record, VCGeoPoint2D(300, 300));
    EXPECT_EQ(Commands(olmedo), (std::vector<int32_t>{64}));
    EXPECT_EQ(record.actionMode, 0);
    EXPECT_EQ(engine->currentActionMode, 0);
}

// Action code 84 counts as being at it, just as 83 does for the hover above. The click must then
// drop the mode, including the remembered click mode, before it is handled as a default one.
TEST_F(OlmedoFenwuModesTest, ALastingClickWhileAtItIsADefaultClick)
{
    olmedo->actionCode = 84;
    Enter(8);
    engine->lastClickMode = 8;
    engine->ExecuteOlmedoLastingMode(record, VCGeoPoint2D(300, 300));
    EXPECT_EQ(record.actionMode, 0);
    EXPECT_EQ(engine->currentActionMode, 0);
    EXPECT_EQ(engine->lastClickMode, 0);
    // The default click is free to queue steps of its own, or none, so the check only rules out a
    // second start of the lasting action.
    for (int32_t command : Commands(olmedo)) EXPECT_NE(command, 63);
}

// A planned step goes to the member's planned action and leaves the sequence manager empty. Unlike
// the direct click, which keeps mode 8, planning clears both the plan mode and the action mode.
TEST_F(OlmedoFenwuModesTest, PlanningTheLastingActionEndsTheMode)
{
    Enter(8);
    record.planMode = 1;
    engine->ExecuteOlmedoLastingMode(record, VCGeoPoint2D(300, 300));
    EXPECT_TRUE(engine->sequenceManager.sequences.empty());
    ASSERT_NE(olmedo->plannedAction, nullptr);
    EXPECT_EQ(olmedo->plannedAction->GetElementAt(0)->command, 63);
    EXPECT_EQ(record.planMode, 0);
    EXPECT_EQ(record.actionMode, 0);
}

// Brannock heads the selection here, so code that took the first selected member instead of Olmedo
// would give the plan or the voice line to the wrong man.
TEST_F(OlmedoFenwuModesTest, WithAnotherMemberFirstThePlanAndTheLineAreStillOlmedos)
{
    auto* first = NewActor<Member<MWBrannock>>();
    // The fixture has already selected Olmedo. The list is emptied and refilled to get him into
    // second place; adding Brannock alone would leave him behind Olmedo.
    engine->selection.RemoveAll();
    engine->selection.AddTail(first);
    engine->selection.AddTail(olmedo);
    for (uint8_t planMode : {0, 1}) {
        // The cast matters for the trace: an eight-bit value would be written as a character and
        // not as the digit 0 or 1.
        SCOPED_TRACE(int(planMode));
        Enter(8);
        record.planMode = planMode;
        engine->ExecuteOlmedoLastingMode(record, VCGeoPoint2D(300, 300));
        EXPECT_TRUE(first->lines.empty());
        EXPECT_EQ(first->plannedAction, nullptr);
        // Olmedo's lines are not cleared between the rounds, so the line from round 0 is still
        // there in round 1. The planned round therefore checks the plan alone.
        if (planMode == 0) {
            EXPECT_EQ(olmedo->lines, (std::vector<uint16_t>{1}));
        } else {
            ASSERT_NE(olmedo->plannedAction, nullptr);
            EXPECT_EQ(olmedo->plannedAction->GetElementAt(0)->command, 63);
        }
    }
}

TEST_F(OlmedoFenwuModesTest, TheBottleGoesDownWhereHeCanWalk)
{
    Enter(12);
    engine->HoverOlmedoPlaceMode(record, VCGeoPoint2D(600, 600));
    EXPECT_EQ(engine->cursorId, 146);
    engine->HoverOlmedoPlaceMode(record, VCGeoPoint2D(200, 450));
    EXPECT_EQ(engine->cursorId, 145);
    engine->ExecuteOlmedoPlaceMode(record, VCGeoPoint2D(200, 450));
    ASSERT_EQ(engine->sequenceManager.sequences.size(), 1u);
    // Only the last step is fixed as 127, the putting down. Steps that bring him to the place may
    // come before it, and the test does not depend on how many there are.
    EXPECT_EQ(engine->sequenceManager.sequences[0]->elements.back()->command, 127);
    EXPECT_EQ(engine->groundMarks.marks.size(), 1u);
    EXPECT_EQ(olmedo->lines, (std::vector<uint16_t>{1}));
    EXPECT_EQ(record.actionMode, 12);

    // A double click only makes him run.
    record.mouseEvents = 0x08;
    // The double click goes to the same point as the click before it. The count staying at 1 shows
    // that no second bottle is queued, while the first order is left in place.
    engine->ExecuteOlmedoPlaceMode(record, VCGeoPoint2D(200, 450));
    EXPECT_EQ(engine->sequenceManager.sequences.size(), 1u);

    // The cancel ends his running steps and the mode.
    record.mouseEvents = 0;
    engine->CancelOlmedoMode(record, VCGeoPoint2D(200, 450));
    EXPECT_EQ(record.actionMode, 0);
    EXPECT_EQ(engine->currentActionMode, 0);
}

// Runs whole order passes through ProcessOrders instead of calling the mode's methods. This covers
// the link between the hover, which finds the sector, and the click in a later pass, which depends
// on it.
TEST_F(OlmedoFenwuModesTest, TheBottleModeLooksUpTheSectorUnderThePointer)
{
    olmedo->abilityAvailable.fill(1);
    olmedo->placeCount = 3;
    uint32_t now = 1000;
    // The engine reads this counter in place of a real clock. The test moves it on by 40 before
    // each pass, so the passes are spaced the same on every run.
    engine->orderClock = [&now] { return now; };
    // With the camera at the origin, the mouse points given below are also the world points, so
    // the table can be written in level coordinates.
    engine->cameraPosition = VCGeoPoint2D(0, 0);
    const struct {
        const char* what;
        VCGeoPoint2D at;
        uint16_t cursor;
        int queued; // after a click; below 0: no click
    } cases[] = {
        {"the yard", {200, 450}, 145, 1},
        {"the door sector", {590, 120}, 146, -1},
        {"no sector", {600, 600}, 146, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine->sequenceManager.sequences.clear();
        // Entering the mode forgets the sector; the hover of each pass finds it again.
        record.actionMode = 12;
        // Only the record was given mode 12, not the engine as Enter would do, which leaves the
        // entry into the mode to ProcessOrders.
        record.mousePoint = c.at;
        record.mouseEvents = 0;
        now += 40;
        ASSERT_TRUE(engine->ProcessOrders(record));
        EXPECT_EQ(engine->cursorId, c.cursor);
        // The door row checks the hover alone. The other two go on with a second pass at the same
        // point, now with the click: it queues one sequence in the yard and none where there is no
        // sector.
        if (c.queued < 0) continue;
        record.mouseEvents = 0x01;
        now += 40;
        ASSERT_TRUE(engine->ProcessOrders(record));
        ASSERT_EQ(engine->sequenceManager.sequences.size(), size_t(c.queued));
        if (c.queued > 0) {
            EXPECT_EQ(engine->sequenceManager.sequences[0]->elements.back()->command, 127);
        }
    }
}

// The direct round comes first and the planned one second. Both end the mode, so it is entered
// afresh each time, and the queue and the lines are emptied to keep the first round's 128 and
// voice line out of the second.
TEST_F(OlmedoFenwuModesTest, OneStepQueuedOrPlannedAndTheModeEnds)
{
    for (uint8_t planning : {0, 1}) {
        SCOPED_TRACE(int{planning});
        engine->sequenceManager.sequences.clear();
        olmedo->lines.clear();
        Enter(23);
        record.planMode = planning;
        engine->HoverOlmedoStepMode(record, VCGeoPoint2D(300, 300));
        EXPECT_EQ(engine->cursorId, 164);
        engine->ExecuteOlmedoStepMode(record, VCGeoPoint2D(300, 300));
        if (planning != 0) {
            ASSERT_NE(olmedo->plannedAction, nullptr);
            EXPECT_EQ(olmedo->plannedAction->GetElementAt(0)->command, 128);
            EXPECT_TRUE(olmedo->lines.empty());
        } else {
            EXPECT_EQ(Commands(olmedo), (std::vector<int32_t>{128}));
            EXPECT_EQ(olmedo->lines, (std::vector<uint16_t>{1}));
        }
        EXPECT_EQ(record.actionMode, 0);
        EXPECT_EQ(record.planMode, 0);
    }
}

// Olmedo stands at x = 100, so a click at 562 is 462 away and refused, while 561 is 461 away and
// accepted. No hover runs first, which shows that the click does not wait for a preview.
TEST_F(OlmedoFenwuModesTest, TheStoneClickNeedsOnlyTheRange)
{
    olmedo->sprite->worldPoint = MWVector3D(100, 100, 0);
    Enter(24);
    // A count well above zero, so that the -100 found after the throw can only have been set by
    // the throw itself.
    engine->stillPasses = 50;
    // Beyond 461.2: nothing, even without a preview.
    engine->ExecuteOlmedoThrowMode(record, VCGeoPoint2D(562, 100));
    EXPECT_TRUE(engine->sequenceManager.sequences.empty());
    engine->ExecuteOlmedoThrowMode(record, VCGeoPoint2D(561, 100));
    ASSERT_EQ(Commands(olmedo), (std::vector<int32_t>{131}));
    const MWSequenceElement* stone = QueuedFor(olmedo)[0]->GetElementAt(0);
    EXPECT_EQ(stone->target, nullptr); // no villain: the point
    EXPECT_EQ(stone->point, VCGeoPoint2D(561, 100));
    EXPECT_EQ(olmedo->lines, (std::vector<uint16_t>{1}));
    EXPECT_EQ(engine->stillPasses, -100);
    EXPECT_EQ(engine->previewShown, 0);
    EXPECT_EQ(engine->stillCountFrozen, 1);
    EXPECT_EQ(record.actionMode, 24); // the mode stays

    // Planning: beyond the range too, and the mode ends.
    engine->sequenceManager.sequences.clear();
    record.planMode = 1;
    // This point is 800 away, far past the range that stopped the click at 562. Planning accepts
    // it all the same.
    engine->ExecuteOlmedoThrowMode(record, VCGeoPoint2D(900, 100));
    EXPECT_TRUE(engine->sequenceManager.sequences.empty());
    ASSERT_NE(olmedo->plannedAction, nullptr);
    EXPECT_EQ(olmedo->plannedAction->GetElementAt(0)->command, 131);
    EXPECT_EQ(record.planMode, 0);
    EXPECT_EQ(record.actionMode, 0);
}

// The marker of a stone planned at a bare point carries no element, so its layer has to come from
// the pointer's own place. Layer 0 is expected although the engine still holds 1.
TEST_F(OlmedoFenwuModesTest, AStonePlannedAtThePointIsMarkedOnThePointersLayer)
{
    // A layer left behind by an earlier hover.
    engine->pickedLayer = 1;
    Enter(24);
    record.planMode = 1;
    engine->ExecuteOlmedoThrowMode(record, VCGeoPoint2D(300, 450));
    ASSERT_NE(olmedo->plannedAction, nullptr);
    ASSERT_FALSE(PlannedIcons(engine->titBits).empty());
    EXPECT_EQ(PlannedIcons(engine->titBits).back().element, nullptr);
    EXPECT_EQ(PlannedIcons(engine->titBits).back().layer, 0);
}

TEST_F(OlmedoFenwuModesTest, TheStoneHoldWantsAVillain)
{
    olmedo->sprite->worldPoint = MWVector3D(100, 100, 0);
    Enter(24);
    // Any target that is not null would do here. It stands for one kept from earlier in the hold,
    // and the call has to drop it when there is no villain under the pointer.
    engine->heldTarget = olmedo;
    // The point is 100 from Olmedo, well within the 461.2 of the click, so it is the missing
    // villain and not the range that keeps the stone back.
    engine->ThrowStoneWhileHeld(record, VCGeoPoint2D(200, 100));
    EXPECT_EQ(engine->heldTarget, nullptr);
    EXPECT_TRUE(engine->sequenceManager.sequences.empty());
    EXPECT_EQ(record.actionMode, 24);
}

// The order must land on Fenwu although Olmedo is the one selected, and its step must carry the
// clicked point. Called directly or planned, the mode ends; planned, the step is kept on her and
// nothing is queued.
TEST_F(OlmedoFenwuModesTest, TheCallGoesToThePointWithoutAVoiceLine)
{
    Enter(25);
    engine->HoverCallMode(record, VCGeoPoint2D(300, 300));
    EXPECT_EQ(engine->cursorId, 164);
    engine->ExecuteCallMode(record, VCGeoPoint2D(300, 250));
    ASSERT_EQ(Commands(fenwu), (std::vector<int32_t>{134}));
    EXPECT_EQ(QueuedFor(fenwu)[0]->GetElementAt(0)->point, VCGeoPoint2D(300, 250));
    EXPECT_TRUE(fenwu->lines.empty());
    EXPECT_EQ(record.actionMode, 0);

    engine->sequenceManager.sequences.clear();
    Enter(25);
    record.planMode = 1;
    engine->ExecuteCallMode(record, VCGeoPoint2D(300, 250));
    EXPECT_TRUE(engine->sequenceManager.sequences.empty());
    ASSERT_NE(fenwu->plannedAction, nullptr);
    EXPECT_EQ(record.planMode, 0);
    EXPECT_EQ(record.actionMode, 0);
}

// Goes through three states with the same mode and the same call: companion present, away but
// within reach, and away on separate ground. The point handed to the recall is (0, 0) throughout,
// so the outcome depends on the companion and not on the pointer.
TEST_F(OlmedoFenwuModesTest, TheCompanionAwayIsCalledBackWithARightClick)
{
    auto* animal = NewActor<MWElementActorAnimal>();
    fenwu->companion = animal;
    fenwu->sprite->SetPosition(VCGeoPoint2D(150, 100));
    fenwu->sprite->Update();
    fenwu->sprite->motionArea = yard;
    animal->sprite->SetPosition(VCGeoPoint2D(300, 300));
    animal->sprite->Update();
    animal->sprite->motionArea = yard;

    // With her: the right click only leaves the mode.
    Enter(28);
    engine->RecallCompanion(record, VCGeoPoint2D(0, 0));
    EXPECT_TRUE(engine->sequenceManager.sequences.empty());
    EXPECT_EQ(record.actionMode, 0);

    // Away: the cursor says no, and the right click calls it back.
    fenwu->companionPresent = 0;
    Enter(28);
    engine->HoverCompanionMode(record, VCGeoPoint2D(300, 300));
    EXPECT_EQ(engine->cursorId, 169);
    engine->RecallCompanion(record, VCGeoPoint2D(0, 0));
    const std::vector<int32_t> commands = Commands(fenwu);
    // The size is asserted before the first and last commands are read, as an empty list has
    // neither. Three or more means that at least one step lies between the opening 140 and the
    // closing 139.
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(commands.front(), 140);
    EXPECT_EQ(commands.back(), 139);
    EXPECT_TRUE(fenwu->lines.empty());
    EXPECT_EQ(record.actionMode, 0);

    // A companion that cannot reach her: line 5 and the mode stays.
    engine->sequenceManager.sequences.clear();
    animal->sprite->SetPosition(VCGeoPoint2D(880, 560));
    animal->sprite->Update();
    // The motion area is what cuts the animal off: it is put on the island while Fenwu stays in
    // the yard. The refusal then queues nothing and, unlike a successful recall, keeps mode 28.
    animal->sprite->motionArea = island;
    Enter(28);
    engine->RecallCompanion(record, VCGeoPoint2D(0, 0));
    EXPECT_TRUE(engine->sequenceManager.sequences.empty());
    EXPECT_EQ(fenwu->lines, (std::vector<uint16_t>{5}));
    EXPECT_EQ(record.actionMode, 28);
}

} // namespace
