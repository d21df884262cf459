// The default mode beyond the ground: the cursor over elements, lifts and horses, acting on an
// element, the cancel by posture and the two selection rectangles.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AI/MWStepCommands.h"
#include "Elements/MWElementFX.h"
#include "Posse/MWOlmedo.h"
#include "World/MWPatch.h"
#include "World/MWSectorPatch.h"
#include "support/World/GroundOrderSupport.h"

using namespace groundtest;

namespace {

// A horse that answers the member's action (type 1) and its default action (type 2) over its
// body.
class TouchHorse : public MWElementActorHorse {
public:
    // The actor is not looked at, so the horse answers for whoever asks. All four edges of the box
    // count as inside.
    bool CanPerformAction(const VCGeoPoint2D& point, MWElementActor*, int type) override
    {
        const VCGeoBoundingBox2D& box = sprite->GetBoundingBox();
        return (type == 1 || type == 2) && point.x >= box.min.x && point.x <= box.max.x &&
               point.y >= box.min.y && point.y <= box.max.y;
    }
};

// A thing that answers the default action (type 2) everywhere and records who acted on it.
class Lever : public MWElementFX {
public:
    // The point is ignored, so a hover or click anywhere finds the lever. A call without an actor
    // is refused, and so is type 1.
    bool CanPerformAction(const VCGeoPoint2D&, MWElementActor* actor, int type) override
    {
        return type == 2 && actor != nullptr;
    }
    void PerformAction(uint16_t, const VCGeoPoint2D&, uint32_t flags,
                       MWElementActor* actor) override
    {
        // One entry is added per call, in call order, so a test can compare both who acted and in
        // which order. The flags keep the value of the last call alone.
        actors.push_back(actor);
        lastFlags = flags;
    }
    std::vector<MWElementActor*> actors;
    uint32_t lastFlags = 0;
};

class DefaultModeOrdersTest : public GroundOrderFixture {
protected:
    void SetUp() override
    {
        GroundOrderFixture::SetUp();
        // This has to follow the base SetUp, after which the tests can rely on the engine being
        // there.
        engine->freeClickAllowed = 1;
    }
    // Puts a new horse with its ground point at the given place. The sprite is updated after the
    // move, before a test points at it, because the hit test reads the sprite's bounding box.
    TouchHorse* Horse(float x, float y)
    {
        auto* horse = NewActor<TouchHorse>();
        horse->sprite->SetPosition(VCGeoPoint2D(x, y));
        horse->sprite->Update();
        return horse;
    }
    // The queued single steps' commands of a member.
    std::vector<int32_t> QueuedCommands(const MWElement* member) const
    {
        // Flattens the steps of the member's sequences into one list, in queue order. With nothing
        // queued the list is empty, which a test can compare directly with an expected empty list.
        std::vector<int32_t> commands;
        for (const MWSequence* sequence : QueuedFor(member))
            for (const auto& step : sequence->elements) commands.push_back(step->command);
        return commands;
    }
};

TEST_F(DefaultModeOrdersTest, TheLiftTakesWhomItsStateAllows)
{
    // Each row gives the lift's state, who is selected and how, and the expected cursor and
    // validity. State 1 takes a member on foot and refuses a rider. State 2 takes Hollis on foot
    // and refuses a rider. State 4 takes Brannock on foot or mounted but refuses Hollis. In the
    // refused rows the cursor is 112, or 182 when the modifier is held.
    struct Case {
        uint32_t state;
        bool mounted;
        bool brannockAlone;
        bool modifier;
        uint16_t cursor;
        uint8_t valid;
    } cases[] = {
        {1, false, true, false, 110, 1},  {1, true, true, false, 112, 0},
        {1, true, true, true, 182, 0},    {2, false, false, false, 114, 1},
        {2, true, true, false, 112, 0},   {4, false, true, false, 114, 1},
        {4, false, false, false, 112, 0}, {4, false, false, true, 182, 0},
        {4, true, true, false, 114, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " mounted " << c.mounted << " alone "
                                        << c.brannockAlone << " modifier " << c.modifier);
        // Selected adds to the selection, so without this the members of earlier rows would still
        // count and the selected member would not be alone.
        engine->selection.RemoveAll();
        auto* first = c.brannockAlone ? static_cast<MWElementActorPC*>(Selected(50, 50))
                                      : Selected<Member<MWHollis>>(50, 50);
        // The horse stands at (40, 600), well away from the hover at (730, 420), so the pointer
        // meets the lift and not the animal.
        MWElementActorHorse* horse = c.mounted ? Horse(40, 600) : nullptr;
        first->horse = horse;
        lift->liftType = c.state;
        record.modifierHeld = c.modifier ? 1 : 0;
        // Starts from the opposite of the expected value: a row expecting 1 begins at 0 and the
        // other way round. The check below can then pass only if the hover wrote the flag itself.
        engine->walkTargetValid = 1 - c.valid;
        engine->HoverDefaultMode(record, VCGeoPoint2D(730, 420));
        EXPECT_EQ(engine->cursorId, c.cursor);
        EXPECT_EQ(engine->walkTargetValid, c.valid);
        // The lift is picked in the refused rows too; a refusal shows in the cursor and the
        // validity flag, not in the sector.
        EXPECT_EQ(engine->pickedSector, lift->id);
        first->horse = nullptr;
    }
}

TEST_F(DefaultModeOrdersTest, TheHoverOverACharacterOrAHorseTakesTheElementsCursor)
{
    auto* member = Selected(100, 100);
    auto* other = NewActor<Member<>>();
    other->sprite->SetPosition(VCGeoPoint2D(300, 400));
    other->sprite->Update();
    engine->HoverDefaultMode(record, VCGeoPoint2D(300, 398));
    EXPECT_EQ(engine->cursorId, MWElementActorPC::kDefaultCursor);
    // An element under the pointer takes the hover before the ground does, so no sector is left
    // picked.
    EXPECT_EQ(engine->pickedSector, -1);

    // A horse arms the jump preview while the member stands still and is not in action 119.
    auto* horse = Horse(200, 300);
    // The armed row comes first on purpose: it leaves the thrower and the target set, so the
    // moving row also shows that the hover clears them.
    struct Case {
        const char* what;
        bool moving;
        int32_t action;
        bool armed;
    } cases[] = {
        {"standing", false, 0, true},
        {"moving", true, 0, false},
        {"in action 119", false, 119, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set to 1 beforehand so that the 0 expected below must come from the hover.
        engine->previewShown = 1;
        const VCGeoPoint2D at = member->sprite->groundPoint;
        // A target point away from the ground point, here 10 to the right, makes the member count
        // as moving. A zero target point makes him stand.
        member->sprite->targetPoint = c.moving ? VCGeoPoint2D(at.x + 10, at.y) : VCGeoPoint2D();
        member->actionCode = c.action;
        engine->HoverDefaultMode(record, VCGeoPoint2D(200, 298));
        EXPECT_EQ(engine->previewThrower, c.armed ? member : nullptr);
        EXPECT_EQ(engine->previewTarget, c.armed ? horse : nullptr);
        // No jump is found on this level, so nothing is shown.
        EXPECT_EQ(engine->previewShown, 0);
    }
    // With two selected only a character to select counts.
    Selected(120, 120);
    // Armed by hand, so the null expected after the hover proves that the preview is dropped and
    // not just left unset.
    engine->previewThrower = member;
    engine->HoverDefaultMode(record, VCGeoPoint2D(200, 298));
    EXPECT_EQ(engine->previewThrower, nullptr);
    EXPECT_EQ(engine->cursorId, 110);
}

TEST_F(DefaultModeOrdersTest, AClickActsOnTheElementUnderIt)
{
    auto* member = Selected(100, 100);
    auto* lever = new Lever;
    engine->elementList.push_back(lever);
    // The mode is held twice, in the engine and in the record. Both start at 6, and the click must
    // bring both back to 0.
    engine->savedActionMode = 6;
    record.actionMode = 6;
    engine->HoverDefaultMode(record, VCGeoPoint2D(200, 450));
    engine->ClickDefaultMode(record, VCGeoPoint2D(200, 450));
    EXPECT_EQ(lever->actors, (std::vector<MWElementActor*>{member}));
    EXPECT_EQ(record.actionMode, 0);
    EXPECT_EQ(engine->savedActionMode, 0);
    // Acting replaces the walk.
    EXPECT_EQ(LastGoTo(member), nullptr);

    // Every selected member acts on it; a double click acts with the first one only.
    auto* second = Selected(120, 120);
    // The list is emptied before each further click, so each comparison sees the actors of one
    // click and not the sum.
    lever->actors.clear();
    engine->ClickDefaultMode(record, VCGeoPoint2D(200, 450));
    EXPECT_EQ(lever->actors, (std::vector<MWElementActor*>{member, second}));
    lever->actors.clear();
    // The double click hands the record's mouse events on as the flags of the action, so the lever
    // must receive this same 0x08.
    record.mouseEvents = 0x08;
    engine->DoubleClickDefaultMode(record, VCGeoPoint2D(200, 450));
    EXPECT_EQ(lever->actors, (std::vector<MWElementActor*>{member}));
    EXPECT_EQ(lever->lastFlags, 0x08u);
}

TEST_F(DefaultModeOrdersTest, AHorseTakesAClickOnlyFromAMemberAlone)
{
    auto* member = Selected(100, 100);
    Selected(120, 120);
    Horse(200, 450);
    // The hover rests on open ground beside the horse; the click then lands 2 above the horse's
    // ground point, inside the picture that would answer a lone member.
    engine->HoverDefaultMode(record, VCGeoPoint2D(300, 450));
    // Two members: the horse is passed over and the click walks them.
    engine->ClickDefaultMode(record, VCGeoPoint2D(200, 448));
    EXPECT_NE(LastGoTo(member), nullptr);
}

TEST_F(DefaultModeOrdersTest, AClickOnTheSelectedMemberSelectsHimAndNeverWalks)
{
    // A real member whose picture test misses (no picture): the click lies inside his frame.
    auto* brannock = Selected<MWBrannock>(100, 100);
    engine->HoverDefaultMode(record, VCGeoPoint2D(101, 99));
    // Without a valid walk target the click would queue nothing anyway, and the empty queue
    // checked below would prove nothing about the selected member.
    ASSERT_EQ(engine->walkTargetValid, 1);
    engine->ClickDefaultMode(record, VCGeoPoint2D(101, 99));
    EXPECT_TRUE(engine->sequenceManager.sequences.empty());
    ASSERT_EQ(engine->selection.GetCount(), 1u);
    EXPECT_EQ(*engine->selection.GetAt(0), brannock);
}

TEST_F(DefaultModeOrdersTest, TheEntranceOfTheHoverIsWhereTheClickWalks)
{
    auto* member = Selected(100, 100);
    engine->HoverDefaultMode(record, VCGeoPoint2D(200, 450));
    // As a patch in front of the house's door leaves it.
    MWElementFX entrance;
    // Set after the hover, since a hover away from a patch resets the entrance to null. The click
    // has to use what is stored here and not work it out again from its own point.
    engine->pointerEntrance = &entrance;
    engine->pointerEntryPoint = VCGeoPoint2D(700, 150);
    PointAt(house);
    engine->ClickDefaultMode(record, VCGeoPoint2D(200, 450));
    // The walk goes into the house through its door, not to the clicked yard point.
    bool passes = false;
    bool toClick = false;
    // Looks through every step of the member: one passage step is enough to show that he goes
    // through a door, and a single step at exactly (200, 450) would show that he also heads for
    // the clicked spot.
    for (const MWSequence* sequence : QueuedFor(member))
        for (const auto& step : sequence->elements) {
            passes = passes || step->command == MWStepCommand::kPassage;
            toClick = toClick || (step->point.x == 200 && step->point.y == 450);
        }
    EXPECT_TRUE(passes);
    EXPECT_FALSE(toClick);
    // The entrance is a local object, so the engine must let go of its address before the test
    // returns and the fixture is taken down.
    engine->pointerEntrance = nullptr;
}

TEST_F(DefaultModeOrdersTest, TheCancelStopsPutsDownOrDeselects)
{
    enum Who {
        kBrannock,
        kOlmedo
    };
    // A command of 0 means that no step may be queued. The rows cover three outcomes: a step is
    // queued and the member stays selected, a standing member is deselected, or a walking one
    // keeps his selection with nothing queued. Posture 13 queues a step for Olmedo but deselects
    // Brannock.
    struct Case {
        const char* what;
        Who who;
        int32_t posture;
        bool moving;
        int32_t command;
        bool deselected;
    } cases[] = {
        {"carrying a person", kBrannock, 11, false, MWStepCommand::kPutBodyDown, false},
        {"carrying an object", kBrannock, 12, false, MWStepCommand::kBrannockPutCarriedDown, false},
        {"Olmedo at a gun", kOlmedo, 13, false, MWStepCommand::kLeaveMannedObject, false},
        {"Brannock in posture 13", kBrannock, 13, false, 0, true},
        {"standing", kBrannock, 0, false, 0, true},
        {"walking", kBrannock, 0, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine->selection.RemoveAll();
        engine->sequenceManager.sequences.clear();
        // The two branches yield different member types, so one is cast to the common base to give
        // the conditional a single type.
        MWElementActorPC* member =
            c.who == kOlmedo ? static_cast<MWElementActorPC*>(Selected<Member<MWOlmedo>>(100, 100))
                             : Selected(100, 100);
        member->sprite->posture = c.posture;
        member->sprite->targetPoint = c.moving ? VCGeoPoint2D(300, 300) : VCGeoPoint2D();
        engine->CancelDefaultMode(record, VCGeoPoint2D(0, 0));
        const std::vector<int32_t> expected =
            c.command != 0 ? std::vector<int32_t>{c.command} : std::vector<int32_t>{};
        // The whole list is compared, so a second step beside the expected one fails as well.
        EXPECT_EQ(QueuedCommands(member), expected);
        EXPECT_EQ(engine->selection.IsEmpty(), c.deselected);
    }
}

TEST_F(DefaultModeOrdersTest, TheCancelFreesARidersHorseAndEndsPlanning)
{
    auto* rider = Selected(100, 100);
    auto* horse = Horse(100, 100);
    rider->horse = horse;
    horse->ReserveFor(rider);
    ASSERT_TRUE(horse->IsBusy());
    engine->CancelDefaultMode(record, VCGeoPoint2D(0, 0));
    EXPECT_FALSE(horse->IsBusy());
    EXPECT_FALSE(engine->selection.IsEmpty());
    // The rider is dismounted so that the next cancel is no longer answered by the horse and
    // reaches the planning.
    rider->horse = nullptr;

    // Planning ends, and a member in actor state 9 has its abilities locked.
    rider->abilityAvailable.fill(1);
    rider->actorState = 9;
    record.planMode = 1;
    engine->CancelDefaultMode(record, VCGeoPoint2D(0, 0));
    EXPECT_EQ(record.planMode, 0);
    EXPECT_EQ(rider->abilityAvailable[1], 0);
    EXPECT_FALSE(engine->selection.IsEmpty());
}

TEST_F(DefaultModeOrdersTest, ADragLongerThan40IsABox)
{
    auto* brannock = Selected(100, 100);
    engine->brannock = brannock;
    auto* hollis = NewActor<Member<MWHollis>>();
    hollis->sprite->SetPosition(VCGeoPoint2D(110, 115));
    hollis->sprite->Update();
    engine->hollis = hollis;
    // The limit itself is not yet a box: 40 stays a click and 41 becomes a box. The third row
    // repeats 41 with the modifier, which keeps the selection and adds to it.
    struct Case {
        float length;
        bool modifier;
        bool box;
    } cases[] = {{40.0f, false, false}, {41.0f, false, true}, {41.0f, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " modifier " << c.modifier);
        engine->selection.RemoveAll();
        engine->selection.AddTail(brannock);
        engine->markedBoxShown = 0;
        record.modifierHeld = c.modifier ? 1 : 0;
        record.planMode = 1;
        // Down at (90, 90), held along a 3-4-5 slope, up at the end.
        record.mouseEvents = 0x40;
        // The first call with the button held sets the corner where the drag starts. It reports
        // false, as does the next one, because the box takes effect at the release.
        EXPECT_FALSE(engine->TrackLeftDrag(record, VCGeoPoint2D(90, 90)));
        // For a length of 40 the offset is (24, 32) and the end (114, 122). For 41 it is (24.6,
        // 32.8) and the end (114.6, 122.8), a box that holds both members, at (100, 100) and (110,
        // 115).
        const VCGeoPoint2D end(90 + 0.6f * c.length, 90 + 0.8f * c.length);
        EXPECT_FALSE(engine->TrackLeftDrag(record, end));
        EXPECT_EQ(engine->markedBoxShown, c.box ? 1 : 0);
        // The left drag empties the selection unless the modifier is held.
        EXPECT_EQ(engine->selection.IsEmpty(), c.box && !c.modifier);
        record.mouseEvents = 0x01;
        EXPECT_EQ(engine->TrackLeftDrag(record, end), c.box);
        // The drag is over after the release whether or not it was a box, so the next row starts
        // from a new corner.
        EXPECT_EQ(engine->leftDragStarted, 0);
        if (c.box) {
            EXPECT_EQ(record.planMode, 0);
            // With the modifier Brannock is already selected when the box takes him in, and the
            // count of 2 shows that he is not added twice.
            EXPECT_EQ(engine->selection.GetCount(), 2u);
        }
    }

    // The right box takes members out.
    record.mouseEvents = 0x80;
    // This part builds on the last row above, which leaves both members selected. The drag to
    // (140, 140) is about 70.7 long, so it is a box, and it covers both of them.
    engine->TrackRightDrag(record, VCGeoPoint2D(90, 90));
    engine->TrackRightDrag(record, VCGeoPoint2D(140, 140));
    EXPECT_EQ(engine->selection.GetCount(), 2u);
    // While the right button is held the selection stays at 2; the members leave it at the
    // release, which is told here by no mouse events at all.
    record.mouseEvents = 0;
    EXPECT_TRUE(engine->TrackRightDrag(record, VCGeoPoint2D(140, 140)));
    EXPECT_TRUE(engine->selection.IsEmpty());
}

// A patch between the yard and the house whose entrance is the house's door.
class EntrancePatchTest : public DefaultModeOrdersTest {
protected:
    // The house door must exist by the time this runs, since the patch takes its pointer. The
    // sector refers to the patch by address, so the patch and its picture are members of the
    // fixture and outlive the test body.
    void AddToLevel() override
    {
        patch.element = &picture;
        patch.door = houseDoor;
        Area<MWSectorPatch>(570, 300, 610, 360)->patch = &patch;
    }
    MWElementFX picture;
    MWPatch patch;
};

TEST_F(EntrancePatchTest, APatchInFrontOfTheDoorLeadsIntoTheHouse)
{
    Selected(100, 100);
    // The modifier may change the cursor but not where the entrance leads, so both passes share
    // the same checks.
    for (const bool modifier : {false, true}) {
        SCOPED_TRACE(modifier);
        record.modifierHeld = modifier ? 1 : 0;
        engine->walkTargetValid = 0;
        // This is the middle of the patch's area. Although the pointer is outside the house, the
        // hover picks the sector, layer and point on the B side of the door, as if the pointer
        // were inside.
        engine->HoverDefaultMode(record, VCGeoPoint2D(590, 330));
        EXPECT_EQ(engine->pointerEntrance, &picture);
        EXPECT_EQ(engine->hoveredPatch, &patch);
        EXPECT_EQ(engine->pointerEntryPoint, houseDoor->pointB);
        EXPECT_EQ(engine->pickedSector, house->id);
        EXPECT_EQ(engine->pickedLayer, houseDoor->layerB);
        EXPECT_EQ(engine->walkTargetValid, 1);
        // The expected cursor is asked from the engine with the same record, so it follows the
        // modifier in each pass.
        EXPECT_EQ(engine->cursorId, engine->GetDoorCursor(record, houseDoor));
    }
    // Away from the patch the entrance is forgotten.
    engine->HoverDefaultMode(record, VCGeoPoint2D(200, 450));
    EXPECT_EQ(engine->pointerEntrance, nullptr);
    EXPECT_EQ(engine->hoveredPatch, nullptr);
}

TEST_F(DefaultModeOrdersTest, HollisLayingATrailWalksOnAndTurnsAboutOnACancel)
{
    auto* hollis = Selected<Member<MWHollis>>(100, 100);
    hollis->layingPowder = 1;
    // The cancel at the end must turn him about: 3 plus 8 gives the 11 checked there.
    hollis->sprite->direction = 3;
    // Over no sector the click is not his.
    engine->HoverDefaultMode(record, VCGeoPoint2D(700, 600));
    engine->ClickDefaultMode(record, VCGeoPoint2D(700, 600));
    EXPECT_TRUE(engine->sequenceManager.sequences.empty());

    engine->HoverDefaultMode(record, VCGeoPoint2D(200, 450));
    engine->ClickDefaultMode(record, VCGeoPoint2D(200, 450));
    const MWSequenceElement* goTo = LastGoTo(hollis);
    ASSERT_NE(goTo, nullptr);
    EXPECT_EQ(goTo->actionCode, 64);
    // Stops the test here if no line was begun, because back() on an empty list is undefined.
    ASSERT_FALSE(hollis->lines.empty());
    EXPECT_EQ(hollis->lines.back(), 1);

    // The cancel is used up by ending the trail, so Hollis stays selected.
    engine->CancelDefaultMode(record, VCGeoPoint2D(0, 0));
    EXPECT_EQ(hollis->layingPowder, 0);
    EXPECT_EQ(hollis->sprite->direction, 11);
    EXPECT_FALSE(engine->selection.IsEmpty());
}

} // namespace
