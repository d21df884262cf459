// Hollis's action modes: mode and input become orders in the sequence manager or plans, on the
// yard level with patch sectors (one drawn as edge lines, one on the island no door reaches) and
// people to tie up.
#include <gtest/gtest.h>

#include <vector>

#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementObject.h"
#include "Posse/MWPowderMark.h"
#include "World/MWSectorPatch.h"
#include "support/View/TitBitIcons.h"
#include "support/World/GroundOrderSupport.h"

using namespace groundtest;

namespace {

// A man who answers the pick types a person answers over his body: 0 always, 11 while he is
// stunned and not tied; he keeps the types he was asked for.
class Sleeper : public MWElementActorNPCVillain {
public:
    bool CanPerformAction(const VCGeoPoint2D& point, MWElementActor*, int type) override
    {
        // The type is noted before the point is tested, so misses are recorded too. Tests read the
        // last entry to see which type a mode asked for.
        asked.push_back(type);
        const VCGeoBoundingBox2D& box = sprite->GetBoundingBox();
        const bool over = point.x >= box.min.x && point.x <= box.max.x && point.y >= box.min.y &&
                          point.y <= box.max.y;
        // Type 11 is the stricter question: the man must be stunned and not in state 6. Type 0
        // needs only the point to be over him, so an awake man answers it.
        return over && (type == 0 || (type == 11 && stunned != 0 && actorState != 6));
    }
    std::vector<int> asked;
};

class HollisModesTest : public GroundOrderFixture {
protected:
    void AddToLevel() override
    {
        patch = Patch(150, 400, 250, 500, MWSector::kKindPatch);
        // It carries the patch bit as well, so a refusal here can only come from the edge-lines
        // bit.
        edgePatch = Patch(350, 400, 450, 500, MWSector::kKindPatch | MWSector::kKindEdgeLines);
        islandPatch = Patch(850, 520, 910, 600, MWSector::kKindPatch);
    }
    void SetUp() override
    {
        // The base fixture comes first, since the lines after it already use the engine and the
        // selection.
        GroundOrderFixture::SetUp();
        hollis = Selected<Member<MWHollis>>(100, 100);
        hollis->abilityAvailable.fill(1);
        engine->hollis = hollis;
        charge = new MWElementObject;
        engine->elementList.push_back(charge);
        hollis->charge = charge;
        hollis->holdsCharge = 1;
        // A plain click is the default; tests that want a double click or a held button overwrite
        // it.
        record.mouseEvents = 0x01;
    }
    void TearDown() override
    {
        // The link to the charge is dropped before the level is taken down, so the powder marks
        // hold no pointer to it meanwhile.
        engine->powderMarks.charge = nullptr;
        GroundOrderFixture::TearDown();
    }
    // A patch sector that only the cell gathers find (the point lookups answer the yard).
    MWSector* Patch(float x0, float y0, float x1, float y1, uint32_t bits)
    {
        MWSector* sector = Area<MWSectorPatch>(x0, y0, x1, y1);
        // The assignment replaces the kind bits as a whole, so the caller must pass every bit the
        // sector needs.
        sector->kindBits = bits;
        return sector;
    }
    Sleeper* Man(float x, float y, bool stunned)
    {
        auto* man = NewActor<Sleeper>();
        man->sprite->SetPosition(VCGeoPoint2D(x, y));
        man->sprite->Update();
        man->sprite->motionArea = yard;
        man->stunned = stunned ? 1 : 0;
        engine->npcList.push_back(man);
        return man;
    }
    // The middle of the body's box, a point that is sure to pass the box test in CanPerformAction
    // wherever the box lies relative to the man's position.
    static VCGeoPoint2D On(const MWElement& element)
    {
        const VCGeoBoundingBox2D& box = element.sprite->GetBoundingBox();
        return VCGeoPoint2D((box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2);
    }
    // The commands of the newest sequence queued for Hollis, in step order. With nothing queued
    // the list is empty, so taking its back() relies on an order having gone through.
    std::vector<int32_t> LastCommands() const
    {
        std::vector<int32_t> commands;
        const std::vector<const MWSequence*> queued = QueuedFor(hollis);
        if (queued.empty()) return commands;
        for (const auto& step : queued.back()->elements) commands.push_back(step->command);
        return commands;
    }
    // The mode lives in both the record and the engine, and the two must agree when a handler
    // runs.
    void Enter(uint16_t mode)
    {
        record.actionMode = mode;
        engine->currentActionMode = mode;
    }
    Member<MWHollis>* hollis = nullptr;
    MWElementObject* charge = nullptr;
    MWSector* patch = nullptr;
    MWSector* edgePatch = nullptr;
    MWSector* islandPatch = nullptr;
};

TEST_F(HollisModesTest, TheChargeGoesDownOnlyInsideAPatchThatTakesIt)
{
    struct Case {
        const char* what;
        VCGeoPoint2D at;
        uint16_t cursor;
        bool queued;
    };
    const Case cases[] = {
        {"open yard", {100, 300}, 119, false},
        {"edge-lines patch", {400, 450}, 119, false},
        {"outside the level", {2000, 2000}, 119, false},
        {"patch", {200, 450}, 118, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Queue, charge link and spoken lines are cleared for each row, so that what is checked
        // comes from this row alone.
        engine->sequenceManager.sequences.clear();
        engine->powderMarks.charge = nullptr;
        hollis->lines.clear();
        Enter(14);
        // Hover and execute get the same point and must agree: cursor 118 goes with a queued
        // order, 119 with none.
        engine->HoverChargeMode(record, c.at);
        EXPECT_EQ(engine->cursorId, c.cursor);
        engine->ExecuteChargeMode(record, c.at);
        EXPECT_EQ(!QueuedFor(hollis).empty(), c.queued);
        EXPECT_EQ(engine->powderMarks.charge, c.queued ? charge : nullptr);
        if (c.queued) {
            // The steps before the last are the walk to the spot; putting the charge down closes
            // the sequence.
            EXPECT_EQ(LastCommands().back(), MWStepCommand::kHollisSetChargeDown);
            EXPECT_EQ(hollis->lines, (std::vector<uint16_t>{1}));
            EXPECT_TRUE(engine->groundMarks.marks.empty()) << "the charge leaves no ground mark";
        }
        // An order carried out directly keeps mode 14, whether it was taken or refused. Planning
        // the charge ends the mode instead.
        EXPECT_EQ(record.actionMode, 14) << "the mode stays";
    }
}

TEST_F(HollisModesTest, TheChargeIsLinkedEvenWhenNoRouteReachesTheSpot)
{
    Enter(14);
    const VCGeoPoint2D onIsland(880, 560);
    engine->HoverChargeMode(record, onIsland);
    // The cursor judges only the patch under the pointer, not the way there, so it accepts a spot
    // Hollis cannot reach.
    EXPECT_EQ(engine->cursorId, 118);
    engine->ExecuteChargeMode(record, onIsland);
    EXPECT_TRUE(QueuedFor(hollis).empty());
    EXPECT_EQ(hollis->lines, (std::vector<uint16_t>{5}));
    EXPECT_EQ(engine->powderMarks.charge, charge);
}

TEST_F(HollisModesTest, APlannedChargeWalksThenPutsItDownAndEndsTheMode)
{
    Enter(14);
    record.planMode = 1;
    record.mouseEvents = 0x08; // a double click while planning runs
    const VCGeoPoint2D at(200, 450);
    engine->HoverChargeMode(record, at);
    engine->ExecuteChargeMode(record, at);
    EXPECT_TRUE(engine->sequenceManager.sequences.empty());
    ASSERT_NE(hollis->plannedAction, nullptr);
    EXPECT_EQ(hollis->plannedAction->GetElementAt(0)->command, MWStepCommand::kApproach);
    ASSERT_NE(hollis->plannedJointAction, nullptr);
    EXPECT_EQ(hollis->plannedJointAction->GetElementAt(0)->command,
              MWStepCommand::kHollisSetChargeDown);
    ASSERT_FALSE(PlannedIcons(engine->titBits).empty());
    EXPECT_EQ(PlannedIcons(engine->titBits).back().subtype, 21);
    // The charge is linked as soon as the plan is stored, before any step of it has run.
    EXPECT_EQ(engine->powderMarks.charge, charge);
    EXPECT_EQ(record.planMode, 0);
    EXPECT_EQ(record.actionMode, 0);
    EXPECT_EQ(engine->currentActionMode, 0);
}

TEST_F(HollisModesTest, HisObjectGoesDownWhereHeCanWalkAndTheCancelEndsTheMode)
{
    Enter(13);
    struct Case {
        VCGeoPoint2D at;
        uint16_t cursor;
    };
    // Off the level and on the door's sector he gets the refusing cursor 127; the yard gives 126.
    for (const Case& c : {Case{{2000, 2000}, 127}, Case{{590, 120}, 127}, Case{{200, 450}, 126}}) {
        engine->HoverHollisPlaceMode(record, c.at);
        EXPECT_EQ(engine->cursorId, c.cursor) << c.at.x;
    }
    engine->ExecuteHollisPlaceMode(record, VCGeoPoint2D(200, 450));
    EXPECT_EQ(LastCommands().back(), MWStepCommand::kHollisSetObjectDown);
    // Unlike the charge, his object leaves a ground mark where it is to go.
    EXPECT_EQ(engine->groundMarks.marks.size(), 1u);
    EXPECT_EQ(hollis->lines, (std::vector<uint16_t>{1}));
    // A double click only makes him run.
    record.mouseEvents = 0x08;
    engine->ExecuteHollisPlaceMode(record, VCGeoPoint2D(200, 450));
    // The count stays at one: the double click on the same spot adds no second order.
    EXPECT_EQ(QueuedFor(hollis).size(), 1u);
    engine->CancelHollisMode(record, VCGeoPoint2D(200, 450));
    EXPECT_EQ(record.actionMode, 0);
    EXPECT_EQ(engine->currentActionMode, 0);
}

TEST_F(HollisModesTest, DynamiteNeedsThePreviewAndARangeBelow345Point9)
{
    Enter(6);
    struct Case {
        float dx;
        uint8_t preview;
        bool queued;
    };
    // The limit lies between the first two rows: 345 is below 345.9 and 346 is above. The third is
    // well within range and fails only because the preview is not shown.
    for (const Case& c : {Case{345, 1, true}, Case{346, 1, false}, Case{100, 0, false}}) {
        SCOPED_TRACE(c.dx);
        engine->sequenceManager.sequences.clear();
        engine->previewShown = c.preview;
        // The offset runs along x alone, where a unit counts as one, so dx is the distance itself.
        const VCGeoPoint2D at(hollis->sprite->worldPoint.x + c.dx, hollis->sprite->worldPoint.y);
        engine->ExecuteHollisThrowMode(record, at);
        // This has to stop the test on a mismatch, because the lines below take the last queued
        // sequence without asking again.
        ASSERT_EQ(!QueuedFor(hollis).empty(), c.queued);
        if (!c.queued) continue;
        const MWSequenceElement& step = *QueuedFor(hollis).back()->elements.front();
        EXPECT_EQ(step.command, MWStepCommand::kHollisThrow);
        EXPECT_FLOAT_EQ(step.point3D.x, at.x);
        // The throw uses up the preview: it is hidden and the pass counter set to -100, so a
        // second throw needs the preview to be shown again.
        EXPECT_EQ(engine->previewShown, 0);
        EXPECT_EQ(engine->stillPasses, -100);
    }
    // A moving Hollis cannot throw; planning always may.
    MWOrder walking;
    hollis->currentOrder = &walking;
    hollis->actionCode = 3;
    // The point is only 50 away, so the refusing cursor comes from his walking and not from the
    // range.
    engine->HoverHollisThrowMode(record, VCGeoPoint2D(150, 100));
    EXPECT_EQ(engine->cursorId, 135);
    // The order is a local of this test, so the pointer to it must be gone before the test ends
    // and the level is taken down.
    hollis->currentOrder = nullptr;
    record.planMode = 1;
    // This point is 800 across and 500 down from him, far beyond the throw range, yet planning
    // accepts it.
    engine->HoverHollisThrowMode(record, VCGeoPoint2D(900, 600));
    EXPECT_EQ(engine->cursorId, 134);
    engine->ExecuteHollisThrowMode(record, VCGeoPoint2D(900, 600));
    ASSERT_NE(hollis->plannedAction, nullptr);
    EXPECT_EQ(hollis->plannedAction->GetElementAt(0)->command, MWStepCommand::kHollisThrow);
    EXPECT_EQ(PlannedIcons(engine->titBits).back().subtype, 8);
    EXPECT_EQ(record.actionMode, 0);
}

TEST_F(HollisModesTest, TyingUpAsksForAStunnedManUnlessPlanning)
{
    Enter(17);
    Sleeper* standing = Man(200, 200, false);
    engine->HoverTieUpMode(record, On(*standing));
    EXPECT_EQ(engine->cursorId, 184);
    engine->ExecuteTieUpMode(record, On(*standing));
    EXPECT_TRUE(QueuedFor(hollis).empty());
    // He was asked for type 11 and, not being stunned, did not answer, so no order was made.
    EXPECT_EQ(standing->asked.back(), 11);

    standing->stunned = 1;
    engine->HoverTieUpMode(record, On(*standing));
    EXPECT_EQ(engine->cursorId, 183);
    engine->ExecuteTieUpMode(record, On(*standing));
    EXPECT_EQ(LastCommands().back(), MWStepCommand::kTieUp);
    EXPECT_EQ(QueuedFor(hollis).back()->elements.back()->target, standing);
    EXPECT_EQ(hollis->lines, (std::vector<uint16_t>{1}));

    // Held on the same man: nothing more.
    record.mouseEvents = 0x40;
    // With the button held (0x40) and this man already the held target, the mode treats him as
    // dealt with.
    engine->heldTarget = standing;
    engine->ExecuteTieUpMode(record, On(*standing));
    EXPECT_EQ(QueuedFor(hollis).size(), 1u);

    // Planning takes any man (type 0) and plans the walk and the tie-up.
    record.mouseEvents = 0x01;
    // He is not stunned and so would not answer type 11; only the switch to type 0 makes him a
    // target.
    Sleeper* awake = Man(300, 500, false);
    record.planMode = 1;
    engine->ExecuteTieUpMode(record, On(*awake));
    EXPECT_EQ(awake->asked.back(), 0);
    ASSERT_NE(hollis->plannedAction, nullptr);
    EXPECT_EQ(hollis->plannedAction->GetElementAt(0)->command, MWStepCommand::kApproach);
    ASSERT_NE(hollis->plannedJointAction, nullptr);
    EXPECT_EQ(hollis->plannedJointAction->GetElementAt(0)->command, MWStepCommand::kTieUp);
    EXPECT_EQ(PlannedIcons(engine->titBits).back().subtype, 34);
    EXPECT_EQ(record.planMode, 0);
    EXPECT_EQ(record.actionMode, 0);

    // No one under the pointer lets go of the held man.
    engine->heldTarget = standing;
    // The point is clear of both men, who stand at (200, 200) and (300, 500).
    engine->ExecuteTieUpMode(record, VCGeoPoint2D(50, 600));
    EXPECT_EQ(engine->heldTarget, nullptr);
}

} // namespace
