// The default mode over the ground: the cursor and the verdict of the hover, a click that
// selects a member, a click that walks the selection, a double click that runs it.
#include <gtest/gtest.h>

#include <vector>

#include "AI/MWStepCommands.h"
#include "support/World/GroundOrderSupport.h"

using namespace groundtest;

namespace {

class DefaultModeTest : public GroundOrderFixture {
protected:
    void SetUp() override
    {
        GroundOrderFixture::SetUp();
        engine->freeClickAllowed = 1;
    }
};

TEST_F(DefaultModeTest, TheHoverJudgesTheGroundUnderThePointer)
{
    enum Under {
        kNone,
        kYard,
        kDoor,
        kHouse
    };
    struct Case {
        const char* what;
        VCGeoPoint2D point;
        bool modifier;
        // The first selected member stands in the door sector.
        bool memberInDoor;
        uint8_t validBefore;
        uint16_t cursor;
        uint8_t valid;
        Under under;
    } cases[] = {
        {"ground", {100, 100}, false, false, 0, 110, 1, kYard},
        {"ground, modifier", {100, 100}, true, false, 0, 181, 1, kYard},
        {"nothing", {700, 600}, false, false, 1, 112, 0, kNone},
        {"nothing, modifier", {700, 600}, true, false, 1, 182, 0, kNone},
        // A door is walked through: the door's cursor, on the top layer.
        {"a door", {590, 120}, false, false, 0, MWEngine::kCursorDoor, 1, kDoor},
        {"a door, modifier", {590, 120}, true, false, 1, MWEngine::kCursorDoor, 1, kDoor},
        {"the member's own door sector",
         {590, 120},
         true,
         true,
         0,
         MWEngine::kCursorDoor,
         1,
         kDoor},
        // The member's own sector is walkable even where no other rule says so.
        {"the member's own sector", {950, 250}, true, true, 0, 181, 1, kHouse},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        engine->selection.RemoveAll();
        MWSector* own = test.under == kHouse ? static_cast<MWSector*>(house)
                        : test.memberInDoor  ? static_cast<MWSector*>(doorSector)
                                             : nullptr;
        Selected(50, 50, own);
        engine->walkTargetValid = test.validBefore;
        engine->previewShown = 1;
        record.modifierHeld = test.modifier ? 1 : 0;
        engine->HoverDefaultMode(record, test.point);
        EXPECT_EQ(engine->cursorId, test.cursor);
        EXPECT_EQ(engine->walkTargetValid, test.valid);
        EXPECT_EQ(engine->previewShown, 0);
        const MWSector* expected = test.under == kYard    ? static_cast<MWSector*>(yard)
                                   : test.under == kDoor  ? static_cast<MWSector*>(doorSector)
                                   : test.under == kHouse ? static_cast<MWSector*>(house)
                                                          : nullptr;
        EXPECT_EQ(engine->pickedSector, expected != nullptr ? expected->id : -1);
        if (expected != nullptr) {
            EXPECT_EQ(engine->pickedLayer, 0);
        }
        EXPECT_EQ(engine->hoveredPatch, nullptr);
    }
}

TEST_F(DefaultModeTest, OutsideTheLevelNothingCanBeWalkedTo)
{
    PointAt(yard);
    engine->walkTargetValid = 1;
    engine->HoverDefaultMode(record, VCGeoPoint2D(-10, 100));
    EXPECT_EQ(engine->cursorId, 112);
    // A click before the next hover walks nowhere.
    Selected(100, 100);
    engine->ClickDefaultMode(record, VCGeoPoint2D(-10, 100));
    EXPECT_TRUE(engine->sequenceManager.sequences.empty());
}

TEST_F(DefaultModeTest, AClickOnAMemberSelectsIt)
{
    auto* brannock = Selected(100, 100);
    auto* other = NewActor<Member<>>();
    other->sprite->SetPosition(VCGeoPoint2D(300, 400));
    other->rememberedActionMode = 7;
    engine->currentActionMode = 3;
    record.planMode = 1;

    // Without the modifier the clicked member becomes the only one and brings back its mode.
    engine->ClickDefaultMode(record, VCGeoPoint2D(302, 398));
    ASSERT_EQ(engine->selection.GetCount(), 1u);
    EXPECT_EQ(*engine->selection.GetAt(0), other);
    EXPECT_EQ(other->lines, (std::vector<uint16_t>{0}));
    EXPECT_EQ(engine->currentActionMode, 7);
    EXPECT_EQ(brannock->rememberedActionMode, 3);
    EXPECT_EQ(record.planMode, 0);
    EXPECT_EQ(engine->boxSelectedGroup, 0);
    EXPECT_TRUE(engine->sequenceManager.sequences.empty());

    // With it, the member joins at the head, once.
    record.modifierHeld = 1;
    engine->ClickDefaultMode(record, VCGeoPoint2D(100, 100));
    engine->ClickDefaultMode(record, VCGeoPoint2D(100, 100));
    ASSERT_EQ(engine->selection.GetCount(), 2u);
    EXPECT_EQ(*engine->selection.GetAt(0), brannock);
    EXPECT_EQ(engine->boxSelectedGroup, 1);
    // A group out of the shooting stance is in the default mode.
    EXPECT_EQ(engine->currentActionMode, 0);
}

TEST_F(DefaultModeTest, AClickOnTheGroundWalksTheSelectionThere)
{
    auto* brannock = Selected(100, 100);
    engine->HoverDefaultMode(record, VCGeoPoint2D(200, 450));
    engine->ClickDefaultMode(record, VCGeoPoint2D(200, 450));
    const MWSequenceElement* goTo = LastGoTo(brannock);
    ASSERT_NE(goTo, nullptr);
    EXPECT_EQ(goTo->actionCode, 3);
    EXPECT_FLOAT_EQ(goTo->point.x, 200);
    EXPECT_FLOAT_EQ(goTo->point.y, 450);
    EXPECT_EQ(brannock->lines, (std::vector<uint16_t>{1}));
}

TEST_F(DefaultModeTest, AClickDoesNothingWhereItMayNot)
{
    struct Case {
        const char* what;
        uint8_t allowed;
        VCGeoPoint2D point;
        bool anyoneSelected;
    } cases[] = {
        {"click not allowed", 0, {200, 450}, true},
        {"no ground", 1, {700, 600}, true},
        {"nobody selected", 1, {200, 450}, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        engine->selection.RemoveAll();
        auto* member = NewActor<Member<>>();
        member->sprite->motionArea = yard;
        if (test.anyoneSelected) engine->selection.AddTail(member);
        engine->freeClickAllowed = test.allowed;
        engine->HoverDefaultMode(record, test.point);
        engine->ClickDefaultMode(record, test.point);
        EXPECT_TRUE(engine->sequenceManager.sequences.empty());
        EXPECT_TRUE(member->lines.empty());
    }
}

TEST_F(DefaultModeTest, ADoubleClickRunsOrPlansARun)
{
    // Planning: the move is planned again at a run.
    auto* brannock = Selected(100, 100);
    engine->HoverDefaultMode(record, VCGeoPoint2D(200, 450));
    record.planMode = 1;
    engine->DoubleClickDefaultMode(record, VCGeoPoint2D(200, 450));
    ASSERT_NE(brannock->plannedAction, nullptr);
    EXPECT_EQ(brannock->plannedAction->GetElementAt(0)->actionCode, 5);
    EXPECT_EQ(record.planMode, 0);

    // Not planning: the member's walk turns into a run.
    brannock->sprite->posture = 1;
    brannock->actionCode = 3;
    engine->DoubleClickDefaultMode(record, VCGeoPoint2D(200, 450));
    EXPECT_EQ(brannock->actionCode, MWActionCode::kRun2);

    // Over nothing walkable nothing changes.
    brannock->actionCode = 3;
    engine->HoverDefaultMode(record, VCGeoPoint2D(700, 600));
    engine->DoubleClickDefaultMode(record, VCGeoPoint2D(700, 600));
    EXPECT_EQ(brannock->actionCode, 3);
}

TEST_F(DefaultModeTest, AClickWithNobodySelectedSelectsTheMemberUnderIt)
{
    auto* brannock = NewActor<Member<>>();
    brannock->rememberedActionMode = 4;
    engine->ClickToSelect(record, VCGeoPoint2D(150, 150));
    EXPECT_EQ(engine->selection.GetCount(), 0u);
    engine->ClickToSelect(record, VCGeoPoint2D(101, 99));
    ASSERT_EQ(engine->selection.GetCount(), 1u);
    EXPECT_EQ(*engine->selection.GetAt(0), brannock);
    // The member answers; its own mode comes back only with the default click.
    EXPECT_EQ(brannock->lines, (std::vector<uint16_t>{0}));
    EXPECT_EQ(engine->currentActionMode, 0);
}

TEST_F(DefaultModeTest, TheHoverServesOnlyTheDefaultModeAndTheModesThatHandItBack)
{
    Selected(100, 100);
    engine->currentActionMode = 1;
    engine->cursorId = 113;
    engine->pickedSector = 5;
    engine->HoverDefaultMode(record, VCGeoPoint2D(300, 300));
    EXPECT_EQ(engine->cursorId, 113);
    EXPECT_EQ(engine->pickedSector, 5);

    engine->currentActionMode = 0;
    engine->HoverDefaultMode(record, VCGeoPoint2D(300, 300));
    EXPECT_NE(engine->cursorId, 113);
}

} // namespace
