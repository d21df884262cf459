// The shooting mode's step from cover: the cursor of a member who can fire after a sidestep,
// the pending target shown with the modifier, the queued walk to the spot and the shot; and
// the planned shot of a mounted gun.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <vector>

#include "AI/MWStepCommands.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWFirearm.h"
#include "support/View/TitBitIcons.h"
#include "support/World/GridTestSupport.h"
#include "support/World/GroundOrderSupport.h"

using namespace groundtest;

namespace {

// A person that can be shot (type 3) over its body.
class SpotShotPerson : public Member<MWHollis> {
public:
    // Only type 3 is answered, with the edges of the box included, so a pointer over the body
    // finds a person to shoot at.
    bool CanPerformAction(const VCGeoPoint2D& point, MWElementActor*, int type) override
    {
        const VCGeoBoundingBox2D& box = sprite->GetBoundingBox();
        return type == 3 && point.x >= box.min.x && point.x <= box.max.x && point.y >= box.min.y &&
               point.y <= box.max.y;
    }
};

// Two cover places in the yard. At each a member faces east at a wall line 12 ahead, with a
// block 100 high behind it that hides the ground 200 beyond; at the second a block also closes
// the first sidestep (south), so the member must step north.
class FiringSpotPathTest : public GroundOrderFixture {
protected:
    static constexpr VCGeoPoint2D kPlaces[] = {{100, 480}, {60, 150}};
    static constexpr float kSidestep = 30.0f;
    static constexpr float kTargetAhead = 200.0f;

    void AddToLevel() override
    {
        for (size_t i = 0; i < std::size(kPlaces); ++i) {
            const VCGeoPoint2D m = kPlaces[i];
            // At place 0 this block covers x 115 to 135 and y 460 to 500, across the straight line
            // from (100, 480) to (300, 480). From the spot 30 south, at (100, 510), the line
            // passes the block at y 508 to 505, just clear of it.
            Block(BlockRecord(m.x + 15, m.y - 20, m.x + 35, m.y + 20, 100));
            // At place 1 this block covers y 172 to 210. The line from the south spot (60, 180) to
            // (260, 150) crosses it at y 178 to 175, while the line from the north spot (60, 120)
            // clears both blocks.
            if (i == 1) Block(BlockRecord(m.x + 15, m.y + 22, m.x + 35, m.y + 60, 100));
            Wall(VCGeoPoint2D(m.x + 12, m.y + 30), VCGeoPoint2D(m.x + 12, m.y - 30));
        }
    }
    void Block(const SightObstacleRecord& record)
    {
        // A failed ASSERT leaves only this helper, so AddToLevel would carry on with its next
        // block or wall.
        ASSERT_TRUE(engine->grid.RegisterSightObstacle(ReadObstacle(record), 0, true));
    }
    // A selected shooter at cover place i, loaded, facing the wall, with a sidestep 30 long.
    Member<>* Shooter(size_t place)
    {
        auto* member = Selected(kPlaces[place].x, kPlaces[place].y);
        member->grid = &engine->grid;
        member->abilityAvailable[1] = 1;
        member->weapon = &firearm;
        member->roundsLoaded = 6;
        // The number for east is searched for instead of assumed. A direction one sixteenth of a
        // turn off has an x of about 0.92, so only east passes 0.99.
        for (int d = 0; d < 16; ++d) {
            VCGeoVector2D way;
            way.SetDirection16(d, 1.0f);
            if (way.x > 0.99f) member->sprite->direction = static_cast<uint16_t>(d);
        }
        // The size is read before the push below, so it is the index the new row will get. Taken
        // afterwards it would point one past it.
        member->sprite->firstRows[142] = static_cast<uint16_t>(member->sprite->rows.Size());
        auto row = std::make_unique<MWSpriteRow>();
        // The steps of the two frames add up to 30, the length kSidestep expects.
        for (uint16_t step : {10, 20}) {
            MWSpriteFrame frame;
            frame.step = step;
            row->frames.PushBack(frame);
        }
        member->sprite->rows.PushBack(std::move(row));
        return member;
    }
    static VCGeoPoint2D Pointer(size_t place)
    {
        return VCGeoPoint2D(kPlaces[place].x + kTargetAhead, kPlaces[place].y);
    }
    // South is the larger y, so place 0 gives (100, 510) and place 1 gives (60, 120).
    static VCGeoPoint2D Spot(size_t place)
    {
        return VCGeoPoint2D(kPlaces[place].x,
                            kPlaces[place].y + (place == 0 ? kSidestep : -kSidestep));
    }
    // Joins the steps of all sequences queued for the member. The pointers belong to those
    // sequences and are dead once Reset clears them.
    std::vector<MWSequenceElement*> Steps(const MWElement* member) const
    {
        std::vector<MWSequenceElement*> steps;
        for (const MWSequence* sequence : QueuedFor(member))
            for (const auto& step : sequence->elements) steps.push_back(step.get());
        return steps;
    }
    // Shooters from earlier cases stay in the level and are only deselected, so each case must
    // call this before making its own.
    void Reset()
    {
        engine->selection.RemoveAll();
        engine->sequenceManager.sequences.clear();
        record.modifierHeld = 0;
        record.planMode = 0;
    }
    MWFirearm firearm;
    void SetUp() override
    {
        GroundOrderFixture::SetUp();
        // The range covers the pointer both from the cover place, 200 away, and from the spot
        // beside it, about 202 away.
        firearm.range = 300;
    }
};

TEST_F(FiringSpotPathTest, TheHoverShowsTheSidestepAndWithTheModifierItsSpot)
{
    struct Case {
        const char* what;
        size_t place;
        int32_t posture;
        uint8_t modifier;
        uint16_t cursor;
        uint8_t side;
    } const cases[] = {
        {"a spot south", 0, 0, 0, 208, 1},
        {"a spot south, shown", 0, 0, 1, 208, 1},
        {"a spot north, shown", 1, 0, 1, 208, 0},
        {"crouching: no step, no sight", 0, 1, 1, 176, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        auto* member = Shooter(c.place);
        member->sprite->posture = c.posture;
        record.modifierHeld = c.modifier;
        engine->HoverShootMode(record, Pointer(c.place));
        EXPECT_EQ(engine->cursorId, c.cursor);
        // Without the modifier the cursor still announces the sidestep, but no pending target is
        // set on the member.
        const bool shown = c.cursor == 208 && c.modifier != 0;
        EXPECT_EQ(member->plannedTargetPending, shown ? 1 : 0);
        if (!shown) continue;
        EXPECT_FLOAT_EQ(member->plannedTargetPoint.x, Spot(c.place).x);
        EXPECT_FLOAT_EQ(member->plannedTargetPoint.y, Spot(c.place).y);
        EXPECT_EQ(member->plannedTargetFlag, c.side);
        const VCGeoPoint2D toward(Pointer(c.place).x, Pointer(c.place).y);
        // The direction is taken from the spot and not from where the member stands now: at place
        // 0 the vector is (200, -30) instead of straight east.
        EXPECT_EQ(member->plannedTargetValue,
                  toward.VectorFrom(Spot(c.place)).GetDirection16(1.0f));
    }
}

TEST_F(FiringSpotPathTest, WithTheModifierTheMemberStepsAsideThenShoots)
{
    struct Case {
        const char* what;
        size_t place;
        uint32_t stance;
        uint8_t modifier;
        std::vector<int32_t> commands;
    } const cases[] = {
        {"south", 0, 0, 1, {MWStepCommand::kTakeAim, MWStepCommand::kShoot}},
        {"north", 1, 0, 1, {MWStepCommand::kTakeAimSecond, MWStepCommand::kShoot}},
        {"own firearm, stance 2", 0, 2, 1, {MWStepCommand::kTakeAim, MWStepCommand::kShoot}},
        {"no modifier: no walk, no shot", 0, 0, 0, {}},
        {"aiming never walks", 0, 1, 1, {}},
        {"aiming never walks, north", 1, 1, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        auto* member = Shooter(c.place);
        // Stance 1 is the aiming one, for which the table expects no steps even with the modifier
        // held.
        member->stanceKind = c.stance;
        record.modifierHeld = c.modifier;
        engine->ShootAtPointer(record, Pointer(c.place));
        const std::vector<MWSequenceElement*> steps = Steps(member);
        std::vector<int32_t> commands;
        for (const MWSequenceElement* step : steps) commands.push_back(step->command);
        EXPECT_EQ(commands, c.commands);
        // The refused cases have no steps to look into; a wrong number has already failed the
        // comparison above.
        if (steps.size() != 2) continue;
        // One sequence: the walk to the spot first, then the shot at the point.
        ASSERT_EQ(QueuedFor(member).size(), 1u);
        EXPECT_EQ(steps[0]->stepIndex, 1);
        EXPECT_EQ(steps[1]->stepIndex, 2);
        EXPECT_FLOAT_EQ(steps[0]->point.x, Spot(c.place).x);
        EXPECT_FLOAT_EQ(steps[0]->point.y, Spot(c.place).y);
        // The shot has no target element, so the point alone says where it goes.
        EXPECT_EQ(steps[1]->target, nullptr);
        EXPECT_FLOAT_EQ(steps[1]->point.x, Pointer(c.place).x);
        EXPECT_FLOAT_EQ(steps[1]->point.y, Pointer(c.place).y);
        // The shot carries the stance the member had at the click, 0 or 2 in the cases that reach
        // this line.
        EXPECT_EQ(steps[1]->valueA, static_cast<int32_t>(c.stance));
    }
}

TEST_F(FiringSpotPathTest, AHeldPlanningPressPlansTheMountedGunsShot)
{
    auto* gunner = Shooter(0);
    // Both gunners are selected at once, so a single press must plan for one and refuse the other.
    auto* empty = Shooter(1);
    MWElementObject gun;
    gun.quantity = 10;
    MWElementObject spent;
    spent.quantity = 0;
    gunner->gun = &gun;
    empty->gun = &spent;
    gunner->stanceKind = 4;
    empty->stanceKind = 4;
    auto* person = NewActor<SpotShotPerson>();
    person->sprite->SetPosition(VCGeoPoint2D(250, 300));
    person->sprite->Update();
    const VCGeoPoint2D over(250, 298);

    // Over nobody: the held target is forgotten, nothing is planned.
    record.planMode = 1;
    // A held target is set beforehand so that its loss can be seen.
    engine->heldTarget = person;
    engine->PlanMountedGunShot(record, VCGeoPoint2D(450, 600));
    EXPECT_EQ(engine->heldTarget, nullptr);
    EXPECT_EQ(gunner->plannedAction, nullptr);
    // The press is not used up, so the next call over the person can still plan.
    EXPECT_EQ(record.planMode, 1);

    engine->PlanMountedGunShot(record, over);
    EXPECT_EQ(engine->heldTarget, person);
    ASSERT_NE(gunner->plannedAction, nullptr);
    ASSERT_EQ(gunner->plannedAction->GetElementCount(), 1u);
    const MWSequenceElement* shot = gunner->plannedAction->GetElementAt(0);
    EXPECT_EQ(shot->command, MWStepCommand::kShoot);
    EXPECT_EQ(shot->stepIndex, 1);
    EXPECT_EQ(shot->target, person);
    EXPECT_EQ(shot->valueA, 4);
    const std::vector<MWTitBit::Icon> icons = PlannedIcons(engine->titBits);
    // One icon for two selected gunners: the one with the spent gun adds none.
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].subtype, 26);
    EXPECT_EQ(icons[0].element, person);
    // The empty gun's gunner says so and plans nothing.
    EXPECT_EQ(empty->plannedAction, nullptr);
    EXPECT_FALSE(empty->lines.empty());
    EXPECT_EQ(engine->swallowNextClick, 1);
    EXPECT_EQ(engine->holdCommitted, 1);
    // Planning ends with the first accepted press, so the repeat below runs with planMode at 0 and
    // the person already held.
    EXPECT_EQ(record.planMode, 0);
    // Still over the same person: nothing more.
    engine->PlanMountedGunShot(record, over);
    EXPECT_EQ(PlannedIcons(engine->titBits).size(), 1u);
    // The guns are locals of this test while the gunners belong to the fixture, so the pointers
    // are cleared before the guns go out of scope.
    gunner->gun = nullptr;
    empty->gun = nullptr;
}

} // namespace
