// Fenwu's throwing modes and her companion's mode on the ground level: cursors, the throws
// queued or planned (no lock for her plans, no peanut over a door or a moving lift), where her
// thrown peanuts may land, the companion sent to a person or a thing, planned, held and shown
// on the minimap, and where the walls leave room to let it go or to climb out of a barrel.
#include <gtest/gtest.h>

#include <vector>

#include "AI/MWOrder.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWSprite.h"
#include "Posse/MWFenwu.h"
#include "UI/MWMinimap.h"
#include "support/Elements/SpriteTestSupport.h"
#include "support/World/GroundOrderSupport.h"

using namespace groundtest;

namespace {

// These tests call the engine's hover and click handlers directly with a record and a point, then
// read back the cursor, the queued sequences and the plans kept on fenwu. The fixture supplies
// her, an inactive companion, a person and a thing, and each mode is entered by hand before its
// handler runs. With planMode at 0 a click puts a sequence in the sequence manager; with planMode
// at 1 it fills plannedAction instead and the mode drops back to 0. Some tests go below the
// handlers and call ThrowPeanut or start a single step themselves.
constexpr uint16_t kHeld = 0x40;

// What the companion may be sent to: answers type 12 over its body.
template <class Base>
class CompanionTarget : public Base {
public:
    // The edges of the box count as inside, and the asking actor is ignored. Any type other than
    // 12 is refused, so these targets answer to the companion's mode and nothing else.
    bool CanPerformAction(const VCGeoPoint2D& point, MWElementActor*, int type) override
    {
        const VCGeoBoundingBox2D& box = this->sprite->GetBoundingBox();
        return type == 12 && point.x >= box.min.x && point.x <= box.max.x && point.y >= box.min.y &&
               point.y <= box.max.y;
    }
};

class FenwuModesTest : public GroundOrderFixture {
protected:
    // The base set-up has to come first, because the lines after it build on its engine and its
    // yard.
    void SetUp() override
    {
        GroundOrderFixture::SetUp();
        fenwu = Selected<Member<MWFenwu>>(150, 100);
        engine->fenwu = fenwu;
        // Every ability starts at 1, so a later check that one is still 1 shows that planning did
        // not close it.
        fenwu->abilityAvailable.fill(1);
        fenwu->luminaDoseCount = 3;
        fenwu->peanutCount = 3;
        fenwu->luminaDoseTemplate = Template(14);
        fenwu->peanutTemplate = Template(13);
        companion = NewActor<MWElementActorAnimal>();
        companion->active = 0;
        // Its attack reaches a little ahead of it.
        spritetest::GiveActionRows(*companion->sprite);
        // All rows get the same point 30 ahead, so the reach measured by DistanceToHotPoint(132)
        // does not depend on which row that action uses.
        for (MWSpriteRow& row : companion->sprite->rows) row.rowPoint = VCGeoPoint2D(30, 0);
        fenwu->companion = companion;
        person = NewActor<CompanionTarget<MWElementActorHuman>>();
        Place(person, VCGeoPoint2D(250, 200));
        thing = new CompanionTarget<MWElementObject>;
        engine->elementList.push_back(thing);
        // The object does not come from NewActor, so it is listed in the engine and made active by
        // hand.
        thing->active = 1;
        Place(thing, VCGeoPoint2D(200, 400));
    }
    MWElementObject* Template(uint32_t subtype)
    {
        auto* object = new MWElementObject;
        object->SetSubtype(subtype);
        engine->elementList.push_back(object);
        return object;
    }
    // Update must follow SetPosition so that the bounding box matches the new place; On and
    // CanPerformAction both read that box. The motion area becomes the yard whatever the point is.
    void Place(MWElement* element, const VCGeoPoint2D& at)
    {
        element->sprite->SetPosition(at);
        element->sprite->Update();
        element->sprite->motionArea = yard;
    }
    // The mode is held twice, in the record and in the engine, and both must agree before a
    // handler is called. The tests then read the record's copy to see whether the mode ended.
    void Enter(uint16_t mode)
    {
        record.actionMode = mode;
        engine->currentActionMode = mode;
    }
    // A point on the element's body.
    static VCGeoPoint2D On(const MWElement* element)
    {
        // The centre lies within the inclusive box that CompanionTarget tests, so a click here is
        // sure to hit the element.
        return element->sprite->GetBoundingBox().GetCenter();
    }
    // A step of hers with the command, queued and started.
    MWSequenceElement* StartedStep(int32_t command)
    {
        auto* sequence = new MWSequence;
        auto* step = new MWSequenceElement;
        step->SetTargetAction(1, command, fenwu, nullptr, MWActionCode::kFromCommand, 0.0f);
        step->AppendTo(*sequence);
        engine->sequenceManager.AddSequence(sequence);
        // The step is started directly rather than by running the engine, so its orders and state
        // can be read as soon as this returns. The step already sits in its sequence, and the
        // sequence in the manager, by this point.
        fenwu->StartAction(step, 175);
        return step;
    }
    // Returns the commands in step order, so one comparison checks the number of steps, their kind
    // and their order together.
    std::vector<int32_t> Commands(const MWSequence& sequence) const
    {
        std::vector<int32_t> commands;
        for (const auto& step : sequence.elements) commands.push_back(step->command);
        return commands;
    }
    Member<MWFenwu>* fenwu = nullptr;
    MWElementActorAnimal* companion = nullptr;
    MWElementActorHuman* person = nullptr;
    MWElementObject* thing = nullptr;
};

TEST_F(FenwuModesTest, LuminaThrowsNeedThePreviewAndArePlannedWithoutALock)
{
    Enter(26);
    // Beyond 288.25 the cursor says no and the preview goes.
    engine->previewShown = 1;
    // She stands at (150, 100), so this point is 400 away and well past the limit.
    engine->HoverFenwuThrowMode(record, VCGeoPoint2D(150, 500));
    EXPECT_EQ(engine->cursorId, 123);
    EXPECT_EQ(engine->previewShown, 0);
    // Without a preview a click throws nothing.
    engine->ExecuteFenwuThrowMode(record, VCGeoPoint2D(200, 150));
    EXPECT_TRUE(engine->sequenceManager.sequences.empty());

    // The preview is switched on by hand in place of a hover. The target at (200, 150) is only
    // about 71 from her.
    engine->previewShown = 1;
    engine->ExecuteFenwuThrowMode(record, VCGeoPoint2D(200, 150));
    ASSERT_EQ(QueuedFor(fenwu).size(), 1u);
    const MWSequenceElement* dose = QueuedFor(fenwu)[0]->GetElementAt(0);
    EXPECT_EQ(dose->command, 136);
    EXPECT_EQ(dose->point, VCGeoPoint2D(200, 150));
    EXPECT_EQ(fenwu->lines, (std::vector<uint16_t>{1}));
    EXPECT_EQ(engine->previewShown, 0);
    EXPECT_EQ(engine->stillPasses, -100);
    // A throw that is queued leaves the mode on, unlike the planned one below, which ends it.
    EXPECT_EQ(record.actionMode, 26);

    // Planned while she waits for the companion: her abilities stay open.
    engine->sequenceManager.sequences.clear();
    fenwu->actorState = MWFenwu::kStateWaiting;
    record.planMode = 1;
    // This point is 500 from her, past the limit that refused the first hover, yet the cursor now
    // allows it: the range does not bind a plan.
    engine->HoverFenwuThrowMode(record, VCGeoPoint2D(150, 600));
    EXPECT_EQ(engine->cursorId, 122);
    engine->ExecuteFenwuThrowMode(record, VCGeoPoint2D(150, 600));
    EXPECT_TRUE(engine->sequenceManager.sequences.empty());
    ASSERT_NE(fenwu->plannedAction, nullptr);
    EXPECT_EQ(fenwu->plannedAction->GetElementAt(0)->command, 136);
    // Nothing was saved away and the lumina ability is still 1, which together show that the plan
    // took no lock.
    EXPECT_EQ(fenwu->abilitiesSaved, 0);
    EXPECT_EQ(fenwu->abilityAvailable[MWFenwu::kLuminaAbility], 1);
    EXPECT_EQ(record.planMode, 0);
    EXPECT_EQ(record.actionMode, 0);
    EXPECT_EQ(engine->stillCountFrozen, 1);
}

TEST_F(FenwuModesTest, PeanutsAreRefusedOverDoorsAndMovingLiftsEvenWhenPlanning)
{
    struct Case {
        const char* name;
        VCGeoPoint2D point;
        uint32_t liftType;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"yard", {200, 300}, 0, true},          {"door", {590, 120}, 0, false},
        {"no sector", {600, 600}, 0, false},    {"lift rising", {730, 420}, 2, false},
        {"lift sinking", {730, 420}, 4, false}, {"lift standing", {730, 420}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lift belongs to the fixture and keeps its type from one case to the next, so it is
        // set on every pass, even where the point is elsewhere.
        lift->liftType = c.liftType;
        // Without this the plan left by an accepted case would make the next refused one look
        // planned, as with the yard followed by the door.
        fenwu->ClearPlannedAction();
        Enter(27);
        record.planMode = 1;
        engine->HoverPeanutThrowMode(record, c.point);
        EXPECT_EQ(engine->cursorId, c.allowed ? 128 : 129);
        engine->ExecutePeanutThrowMode(record, c.point);
        EXPECT_EQ(fenwu->plannedAction != nullptr, c.allowed);
        // A refused click keeps mode 27 so that another point can be tried; an accepted plan
        // returns to 0.
        EXPECT_EQ(record.actionMode, c.allowed ? 0 : 27);
        if (c.allowed) {
            EXPECT_EQ(fenwu->plannedAction->GetElementAt(0)->command, 137);
            EXPECT_EQ(engine->previewShown, 0);
            EXPECT_EQ(engine->stillCountFrozen, 1);
        }
        // Not planning the sector refuses too, whatever the range.
        record.planMode = 0;
        // The preview is forced on first, so finding it at 0 afterwards proves that the refusal
        // took it away.
        engine->previewShown = 1;
        engine->HoverPeanutThrowMode(record, c.point);
        // Only refusals are checked here, since range also counts when not planning: the standing
        // lift is allowed but lies about 662 from her.
        if (!c.allowed) {
            EXPECT_EQ(engine->cursorId, 129);
            EXPECT_EQ(engine->previewShown, 0);
        }
    }
    EXPECT_TRUE(engine->sequenceManager.sequences.empty());
}

TEST_F(FenwuModesTest, APeanutLandsOnlyWhereTheCompanionCanGo)
{
    struct Case {
        const char* name;
        VCGeoPoint2D from;
        MWVector3D at;
        uint32_t liftType;
        bool thrown;
    };
    const std::vector<Case> cases = {
        {"yard", {150, 100}, {200, 200, 0}, 0, true},
        {"standing lift", {650, 430}, {730, 420, 0}, 1, true},
        {"moving lift", {650, 430}, {730, 420, 0}, 2, false},
        {"nowhere", {560, 500}, {600, 600, 0}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lift->liftType = c.liftType;
        fenwu->lines.clear();
        companion->baitList.RemoveAll();
        // The changed mark is cleared after the list is emptied, so that IsChanged below speaks
        // for this throw alone.
        companion->baitList.ClearChanged();
        // She is moved near each target, between about 81 and 112 away, so that the ground decides
        // the outcome.
        Place(fenwu, c.from);
        // Peanuts from earlier cases stay in the element list, so growth is measured from here and
        // not from a fixed count.
        const size_t before = engine->elementList.size();
        fenwu->peanutCount = 3;
        fenwu->ThrowPeanut(c.at);
        EXPECT_EQ(fenwu->peanutCount, c.thrown ? 2 : 3);
        EXPECT_EQ(engine->elementList.size(), before + (c.thrown ? 1u : 0u));
        EXPECT_EQ(companion->baitList.GetCount(), c.thrown ? 1u : 0u);
        EXPECT_EQ(companion->baitList.IsChanged(), c.thrown);
        EXPECT_EQ(fenwu->lines, c.thrown ? std::vector<uint16_t>{} : std::vector<uint16_t>{5});
        if (c.thrown) {
            // The new peanut is the last element in the engine's list, and the same object must be
            // the companion's bait.
            EXPECT_EQ(*companion->baitList.GetAt(0), engine->elementList.back());
            EXPECT_NE(engine->elementList.back()->sprite->motionArea, nullptr);
        }
    }
}

TEST_F(FenwuModesTest, TheCompanionGoesForAPersonToItsReachAndForAThingAllTheWay)
{
    struct Case {
        const char* name;
        MWElement* target;
        int32_t action;
        float stop;
    };
    const std::vector<Case> cases = {
        {"person", person, 148, companion->sprite->DistanceToHotPoint(132)},
        {"thing", thing, 147, 0.0f},
    };
    // If the reach came out as 0, the person's stop would equal the thing's and the two cases
    // could no longer be told apart.
    ASSERT_GT(cases[0].stop, 10.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine->sequenceManager.sequences.clear();
        fenwu->lines.clear();
        Enter(28);
        engine->SendCompanionMode(record, On(c.target));
        ASSERT_EQ(QueuedFor(fenwu).size(), 1u);
        const MWSequence& sending = *QueuedFor(fenwu)[0];
        // Both steps are in the one sequence queued for her, although the second step's actor is
        // the companion.
        EXPECT_EQ(Commands(sending), (std::vector<int32_t>{138, MWStepCommand::kApproach}));
        EXPECT_EQ(sending.GetElementAt(0)->target, c.target);
        const MWSequenceElement* approach = sending.GetElementAt(1);
        EXPECT_EQ(approach->stepIndex, 2);
        EXPECT_EQ(approach->actor, companion);
        EXPECT_EQ(approach->target, c.target);
        EXPECT_EQ(approach->actionCode, MWEngine::kWalkStyle);
        EXPECT_EQ(approach->amount, c.stop);
        ASSERT_NE(companion->recordedSequence, nullptr);
        // The act on arrival is not part of the queued sequence. It waits on the companion as a
        // recorded sequence of one step, 148 for the person or 147 for the thing.
        EXPECT_EQ(Commands(*companion->recordedSequence), (std::vector<int32_t>{c.action}));
        EXPECT_EQ(fenwu->lines, (std::vector<uint16_t>{1}));
        EXPECT_EQ(record.actionMode, 28);
    }
}

TEST_F(FenwuModesTest, APlannedSendingIsMarkedAndEndsTheMode)
{
    for (MWElement* target : {static_cast<MWElement*>(person), static_cast<MWElement*>(thing)}) {
        SCOPED_TRACE(target == person ? "person" : "thing");
        // The icons are emptied on each pass so that a count of one belongs to the current target.
        engine->titBits.icons.clear();
        Enter(28);
        record.planMode = 1;
        engine->SendCompanionMode(record, On(target));
        EXPECT_TRUE(engine->sequenceManager.sequences.empty());
        ASSERT_NE(fenwu->plannedAction, nullptr);
        // The first target's plan is not cleared before the second pass, so a list of exactly two
        // steps also shows that a new plan replaces the old one.
        EXPECT_EQ(Commands(*fenwu->plannedAction),
                  (std::vector<int32_t>{138, MWStepCommand::kApproach}));
        ASSERT_NE(fenwu->plannedJointAction, nullptr);
        EXPECT_EQ(fenwu->plannedJointAction->GetElementAt(0)->actor, companion);
        ASSERT_EQ(engine->titBits.icons.size(), 1u);
        // The mark is tied to a person but not to a thing, whose icon carries no element.
        EXPECT_EQ(engine->titBits.icons.front().element, target == person ? target : nullptr);
        EXPECT_EQ(record.planMode, 0);
        EXPECT_EQ(record.actionMode, 0);
    }
}

TEST_F(FenwuModesTest, AHeldButtonSendsOncePerTargetAndNothingGoesWhileTheCompanionIsAway)
{
    Enter(28);
    record.mouseEvents = kHeld;
    engine->SendCompanionMode(record, On(thing));
    // The second call repeats the same target with the button still held. The remembered
    // heldTarget keeps it from queuing another sequence.
    engine->SendCompanionMode(record, On(thing));
    EXPECT_EQ(QueuedFor(fenwu).size(), 1u);
    EXPECT_EQ(engine->heldTarget, thing);
    EXPECT_EQ(engine->swallowNextClick, 1);
    EXPECT_EQ(engine->holdCommitted, 0); // committed only when planning
    // Off every target the held target goes.
    engine->SendCompanionMode(record, VCGeoPoint2D(450, 600));
    EXPECT_EQ(engine->heldTarget, nullptr);

    engine->sequenceManager.sequences.clear();
    // The held bit is dropped and the target changed, so the refusal that follows can only come
    // from the companion being away.
    record.mouseEvents = 0;
    fenwu->companionPresent = 0;
    engine->SendCompanionMode(record, On(person));
    EXPECT_TRUE(engine->sequenceManager.sequences.empty());
    EXPECT_EQ(record.actionMode, 28);
}

TEST_F(FenwuModesTest, TheCompanionHoverShowsTheMinimapWhereItWouldGo)
{
    // The minimap is never handed to the engine, yet the hover changes its flag, so it has to
    // exist before the first hover.
    MWMinimap minimap;
    Enter(28);
    engine->HoverCompanionMode(record, On(person));
    EXPECT_EQ(engine->cursorId, 168);
    EXPECT_EQ(minimap.orderFlag, 1);
    engine->HoverCompanionMode(record, VCGeoPoint2D(450, 600));
    EXPECT_EQ(engine->cursorId, 169);
    EXPECT_EQ(minimap.orderFlag, 0);
}

TEST_F(FenwuModesTest, CallingTheCompanionBackMarksItRecalled)
{
    fenwu->companionPresent = 0;
    companion->active = 1;
    Place(companion, VCGeoPoint2D(300, 400));
    Enter(28);
    engine->RecallCompanion(record, VCGeoPoint2D(0, 0));
    EXPECT_EQ(companion->recalled, 1);
    EXPECT_FALSE(QueuedFor(fenwu).empty());
    // Calling back ends the mode even without planning, whereas an unplanned sending leaves it at
    // 28.
    EXPECT_EQ(record.actionMode, 0);
}

TEST_F(FenwuModesTest, SendingNeedsAFreePlaceInFrontOfHer)
{
    const auto send = [&] { return StartedStep(138); };
    // Free ground: the order goes where the companion's body fits.
    const MWSequenceElement* roomy = send();
    ASSERT_EQ(roomy->orders.size(), 1u);
    EXPECT_EQ(roomy->GetFirstOrder()->kind, 97);

    // Between the slot's walls there is no room: the step ends.
    Place(fenwu, VCGeoPoint2D(505, 500));
    const MWSequenceElement* boxed = send();
    EXPECT_TRUE(boxed->orders.empty());
    // With no room the step must end at once and hold no order.
    EXPECT_EQ(boxed->state, MWSequenceElement::kEnded);
}

TEST_F(FenwuModesTest, OutOfTheBarrelBehindHerOrBackWhereTheBarrelStands)
{
    spritetest::GiveActionRows(*fenwu->sprite);
    struct Case {
        const char* name;
        VCGeoPoint2D barrelAt;
        bool roomBehind;
    };
    for (const Case& c : {Case{"open yard", {200, 300}, true}, Case{"slot", {505, 500}, false}}) {
        SCOPED_TRACE(c.name);
        // Each pass hides her in a barrel of its own, so the order's target can be matched to this
        // very object.
        auto* hiding = new MWElementObject;
        engine->elementList.push_back(hiding);
        Place(hiding, c.barrelAt);
        fenwu->PutInBarrel(hiding);
        const MWSequenceElement* out = StartedStep(146);
        ASSERT_EQ(out->orders.size(), 1u);
        const MWOrder* order = out->GetFirstOrder();
        EXPECT_EQ(order->kind, 100);
        EXPECT_EQ(order->target, hiding);
        // Two truths are compared. In the open yard roomBehind is true, so the order's point must
        // differ from (200, 300); in the slot it must be exactly (505, 500).
        EXPECT_EQ(order->point == c.barrelAt, !c.roomBehind);
        // Her barrel and posture are reset by hand so that the next pass can put her in a barrel
        // again.
        fenwu->barrel = nullptr;
        fenwu->SetPostureAndState(0, 0);
    }
}

} // namespace
