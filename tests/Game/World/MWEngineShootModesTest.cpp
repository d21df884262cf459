// The shooting mode and the mounted-gun modes: raising the weapons, the cursor, shots queued or
// refused, Brannock's three planned shots, lowering the weapons and the guns' arcs.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "AI/MWStepCommands.h"
#include "CatalogueBuilder/CatalogueWriter.h"
#include "Elements/MWArmsTrader.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWFirearm.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWParson.h"
#include "support/View/TitBitIcons.h"
#include "support/World/GridTestSupport.h"
#include "support/World/GroundOrderSupport.h"

using namespace groundtest;

namespace {

// A person that can be shot (type 3) over its body.
class ShotPerson : public Member<MWHollis> {
public:
    // The edges of the sprite's box count as inside, and any type but 3 is refused. The actor
    // asking makes no difference.
    bool CanPerformAction(const VCGeoPoint2D& point, MWElementActor*, int type) override
    {
        const VCGeoBoundingBox2D& box = sprite->GetBoundingBox();
        return type == 3 && point.x >= box.min.x && point.x <= box.max.x && point.y >= box.min.y &&
               point.y <= box.max.y;
    }
};

class ShootModesTest : public GroundOrderFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the rest builds on its engine and record.
        GroundOrderFixture::SetUp();
        std::filesystem::create_directories("data/configuration");
        // The machine gun gets a range of 400, different from the 300 of the fixture's firearm.
        // The rifle keeps the writer's defaults apart from its id.
        CatalogueWriter::WeaponRecord gun;
        gun.id = MWArmsTrader::kMachineGunId;
        gun.range = 400;
        CatalogueWriter::WeaponRecord rifle;
        rifle.id = 3;
        ASSERT_TRUE(CatalogueWriter::WeaponsFileBytes({rifle, gun})
                        .WriteFile(CatalogueWriter::kWeaponsPath));
        // The profiles are loaded from the file just written, so this must follow the write.
        ASSERT_TRUE(MWArmsTrader::Instance()->LoadWeaponProfiles());
        // Every range case below is measured against this 300.
        firearm.range = 300;
    }
    // A selected shooter with its firearm loaded.
    template <class T = Member<>>
    T* Shooter(float x, float y)
    {
        // The member comes back selected, able (ability 1), armed and with 6 rounds. Tests take
        // one of these away to get a refusal.
        T* member = Selected<T>(x, y);
        member->abilityAvailable[1] = 1;
        // All shooters share the fixture's one firearm, while the rounds are counted per member.
        member->weapon = &firearm;
        member->roundsLoaded = 6;
        return member;
    }
    ShotPerson* Person(float x, float y)
    {
        auto* person = NewActor<ShotPerson>();
        person->sprite->SetPosition(VCGeoPoint2D(x, y));
        // The sprite is updated after the move because the hit test reads its bounding box.
        person->sprite->Update();
        return person;
    }
    std::vector<int32_t> Commands(const MWElement* member) const
    {
        // The steps of all the member's queued sequences are joined in queue order, so comparing
        // the result checks number and order at once. A member without orders gives an empty list.
        std::vector<int32_t> commands;
        for (const MWSequence* sequence : QueuedFor(member))
            for (const auto& step : sequence->elements) commands.push_back(step->command);
        return commands;
    }
    MWFirearm firearm;
};

// A crate in the yard, x 200-260, y 440-520, 30 high, of the kind that shots pick (flag 8).
class CrateShotTest : public ShootModesTest {
protected:
    void AddToLevel() override
    {
        SightObstacleRecord crate = BlockRecord(200, 440, 260, 520, 30);
        crate.furtherProperty = 1;
        ASSERT_TRUE(engine->grid.RegisterSightObstacle(ReadObstacle(crate), 0, true));
    }
    // Where the crate's top at (230, 480) is drawn: 30 higher on the screen.
    const VCGeoPoint2D onTop{230, 450};
    // The same spot in the world: drawn y is ground y less height, 480 - 30 = 450.
    const MWVector3D topPoint{230, 480, 30};
};

TEST_F(CrateShotTest, ThePointerOverTheTopIsAPointToShootAt)
{
    MWVector3D picked;
    // The pick returns false here and still fills in the point, which the next line checks.
    ASSERT_FALSE(engine->grid.PickScreenPoint(picked, onTop, 8));
    ASSERT_LT(picked.Minus(topPoint).MaxAbsComponent(), 1e-3f);

    // Mode 1: the shot is queued and the shooter's own check lets it go.
    auto* member = Shooter(100, 480);
    member->grid = &engine->grid;
    engine->HoverShootMode(record, onTop);
    EXPECT_EQ(engine->cursorId, 113);
    engine->ShootAtPointer(record, onTop);
    // This assertion also guards the indexing of the first queued sequence on the next line.
    ASSERT_EQ(Commands(member), (std::vector<int32_t>{MWStepCommand::kShoot}));
    MWSequenceElement* shot = QueuedFor(member)[0]->GetElementAt(0);
    // A shot at a point carries no target element.
    EXPECT_EQ(shot->target, nullptr);
    EXPECT_TRUE(member->CanActOnTarget(shot, true));

    // Mode 10: Parson's second firearm shows that he can hit it and fires.
    engine->sequenceManager.sequences.clear();
    // With the first shooter out of the selection, only Parson can answer for mode 10.
    engine->selection.RemoveAll();
    auto* parson = Selected<Member<MWParson>>(100, 480);
    parson->grid = &engine->grid;
    parson->abilityAvailable[2] = 1;
    MWFirearm second;
    second.range = 1000;
    parson->secondFirearm = &second;
    engine->parson = parson;
    engine->HoverSecondFirearmMode(record, onTop);
    EXPECT_EQ(engine->cursorId, 117);
    // The distance is taken to the drawn point, not to the ground under it: from (100, 480) to
    // (230, 450) is about 133, where the ground point would give 130. Both are far inside the
    // range of 1000.
    EXPECT_NEAR(record.cursorDistance, onTop.VectorFrom(parson->GetPosition()).Length(), 1e-3f);
    engine->ShootSecondFirearm(record, onTop);
    ASSERT_EQ(Commands(parson), (std::vector<int32_t>{MWStepCommand::kShoot}));
    shot = QueuedFor(parson)[0]->GetElementAt(0);
    // valueA tells the kinds of shot apart: 3 here, 0 for the ordinary firearm and 4 for a mounted
    // gun in the tests below.
    EXPECT_EQ(shot->valueA, 3);
    EXPECT_TRUE(parson->CanActOnTarget(shot, true));
    // The second firearm is a local of this test, while Parson lives on with the fixture, so the
    // pointer is cleared before it dangles.
    parson->secondFirearm = nullptr;
}

TEST_F(ShootModesTest, EnteringRaisesTheWeaponsOfThoseWhoCanShoot)
{
    // selected tells whether the member is still in the selection after entering the mode, raised
    // whether he is given the order to raise his weapon. The two differ for state 4 and postures 2
    // and 4, where he stays selected but does nothing.
    struct Case {
        const char* what;
        uint8_t ability;
        int32_t state;
        int32_t posture;
        bool selected;
        bool raised;
    } cases[] = {
        {"ready", 1, 0, 0, true, true},      {"no ability 1", 0, 0, 0, false, false},
        {"state 4", 1, 4, 0, true, false},   {"posture 2", 1, 0, 2, true, false},
        {"posture 4", 1, 0, 4, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Members of earlier rounds stay in the level; emptying the selection and the queue keeps
        // them out of this round.
        engine->selection.RemoveAll();
        engine->sequenceManager.sequences.clear();
        auto* member = Shooter(100, 100);
        member->abilityAvailable[1] = c.ability;
        member->actorState = c.state;
        member->sprite->posture = c.posture;
        // A start value of 2 lets the check tell a stance that was set to 0 from one left alone.
        member->stanceKind = 2;
        engine->EnterShootMode(record, VCGeoPoint2D(0, 0));
        // Lacking ability 1 is the one case here that drops the member from the selection.
        EXPECT_EQ(engine->selection.IndexOf(member, true) >= 0, c.selected);
        EXPECT_EQ(Commands(member), c.raised ? std::vector<int32_t>{MWStepCommand::kStanceChange}
                                             : std::vector<int32_t>{});
        EXPECT_EQ(member->stanceKind, c.raised ? 0u : 2u);
        EXPECT_EQ(member->lines, c.raised ? std::vector<uint16_t>{1} : std::vector<uint16_t>{});
    }
}

TEST_F(ShootModesTest, TheCursorTellsWhetherAnyoneCanFire)
{
    engine->HoverShootMode(record, VCGeoPoint2D(200, 100));
    // With nobody selected, no one can fire.
    EXPECT_EQ(engine->cursorId, 176);
    Shooter(100, 100);
    engine->HoverShootMode(record, VCGeoPoint2D(200, 100));
    // The point is 100 from the shooter, within the 300.
    EXPECT_EQ(engine->cursorId, 113);
    // Beyond the firearm's 300.
    engine->HoverShootMode(record, VCGeoPoint2D(100, 500));
    // From (100, 100) to (100, 500) is 400, so the refusing cursor returns.
    EXPECT_EQ(engine->cursorId, 176);
    // The point is the reachable one again, so the change to cursor 207 comes from planning alone.
    record.planMode = 1;
    engine->HoverShootMode(record, VCGeoPoint2D(200, 100));
    EXPECT_EQ(engine->cursorId, 207);
}

TEST_F(ShootModesTest, ThePressShootsOnlyWithAReadyMember)
{
    auto* member = Shooter(100, 100);
    auto* person = Person(250, 100);
    member->roundsLoaded = 0;
    // The pointer is on the person's body, 2 above the position, so the empty firearm is the only
    // reason for the refusal.
    engine->ShootAtPointer(record, VCGeoPoint2D(250, 98));
    EXPECT_TRUE(engine->sequenceManager.sequences.empty());
    // The character line of an empty firearm.
    EXPECT_EQ(member->lines, (std::vector<uint16_t>{11}));

    member->roundsLoaded = 6;
    engine->ShootAtPointer(record, VCGeoPoint2D(250, 98));
    ASSERT_EQ(Commands(member), (std::vector<int32_t>{MWStepCommand::kShoot}));
    const MWSequenceElement* shot = QueuedFor(member)[0]->GetElementAt(0);
    EXPECT_EQ(shot->target, person);
    EXPECT_EQ(shot->valueA, 0);

    // Not seen within range and no modifier: nothing, and no walk to a spot.
    engine->sequenceManager.sequences.clear();
    Person(100, 550);
    // The distance is 448, beyond the 300, although the pointer is over a person.
    engine->ShootAtPointer(record, VCGeoPoint2D(100, 548));
    EXPECT_TRUE(engine->sequenceManager.sequences.empty());

    // A point: every member shoots, a gunner too.
    auto* gunner = Shooter(120, 100);
    MWElementObject gun;
    gun.quantity = 10;
    // Having a gun set is what makes this member a gunner; he still has a loaded firearm as well.
    gunner->gun = &gun;
    // The point lies about 224 from the first member and 215 from the gunner, in range for both.
    engine->ShootAtPointer(record, VCGeoPoint2D(200, 300));
    EXPECT_EQ(Commands(member), (std::vector<int32_t>{MWStepCommand::kShoot}));
    EXPECT_EQ(Commands(gunner), (std::vector<int32_t>{MWStepCommand::kShoot}));
    EXPECT_EQ(QueuedFor(member)[0]->GetElementAt(0)->target, nullptr);
    // At a person the gunner does not shoot.
    engine->sequenceManager.sequences.clear();
    engine->ShootAtPointer(record, VCGeoPoint2D(250, 98));
    EXPECT_TRUE(Commands(gunner).empty());
    // The gun is a local of this test and the gunner outlives it, so the pointer is cleared.
    gunner->gun = nullptr;
}

TEST_F(ShootModesTest, BrannocksHeldSweepPlansThreeShots)
{
    auto* brannock = Shooter(100, 100);
    // They stand 100, 160 and 220 from the shooter, so range refuses none of the three shots.
    ShotPerson* persons[] = {Person(200, 100), Person(260, 100), Person(320, 100)};
    record.planMode = 1;
    engine->currentActionMode = 1;
    // The subtypes of the planned icons in order, one for each shot.
    const uint16_t markers[] = {27, 28, 29};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const VCGeoPoint2D at(persons[i]->GetPosition().x, 98);
        engine->PlanShotWhileHeld(record, at);
        // Held over the same person nothing more is planned.
        engine->PlanShotWhileHeld(record, at);
        const std::vector<MWTitBit::Icon> icons = PlannedIcons(engine->titBits);
        // One icon per round, although the call was made twice: the held target keeps the repeat
        // from adding another.
        ASSERT_EQ(icons.size(), size_t(i + 1));
        EXPECT_EQ(icons.back().subtype, markers[i]);
        EXPECT_EQ(icons.back().element, persons[i]);
        EXPECT_EQ(engine->planTargetAdded, 1);
        // Planning goes on after the first and second shots and ends with the third.
        EXPECT_EQ(record.planMode, i < 2 ? 1 : 0);
    }
    ASSERT_NE(brannock->plannedAction, nullptr);
    // The three shots are steps of one planned sequence, not three separate plans.
    EXPECT_EQ(brannock->plannedAction->GetElementCount(), 3u);
    // The third ends planning: the click is swallowed and the weapons go down.
    EXPECT_EQ(engine->swallowNextClick, 1);
    EXPECT_EQ(engine->holdCommitted, 1);
    EXPECT_EQ(engine->currentActionMode, 0);
    // The orders queued here come from lowering the weapons; the planned shots are kept in
    // plannedAction.
    EXPECT_TRUE(engine->sequenceManager.sequences.empty() == false);

    // Over nobody the held target is forgotten.
    engine->heldTarget = persons[0];
    // Nobody stands at (500, 500). The target is set by hand above because the sweep has already
    // ended.
    engine->PlanShotWhileHeld(record, VCGeoPoint2D(500, 500));
    EXPECT_EQ(engine->heldTarget, nullptr);
}

TEST_F(ShootModesTest, LeavingLowersTheWeaponsOrStopsTheReload)
{
    auto* aiming = Shooter(100, 100);
    auto* other = Shooter(120, 100);
    // The engine and the record each hold the mode; both must be back at 0 once it ends.
    engine->currentActionMode = 1;
    record.actionMode = 1;

    // A reload goes on: it is cancelled and the mode stays.
    RunningStep(*other, 10, 1)->command = MWStepCommand::kReload;
    // Leaving works in stages, and one call does only the first that applies: cancel a reload,
    // stop an aim shared by all, or lower the weapons and end the mode.
    engine->LeaveShootMode(record, VCGeoPoint2D(0, 0));
    EXPECT_EQ(engine->currentActionMode, 1);
    EXPECT_NE(other->GetCurrentCommand(), MWStepCommand::kReload);

    // Everybody aiming: they stop aiming and the mode stays.
    engine->sequenceManager.sequences.clear();
    aiming->stanceKind = 1;
    other->stanceKind = 1;
    engine->LeaveShootMode(record, VCGeoPoint2D(0, 0));
    EXPECT_EQ(Commands(aiming), (std::vector<int32_t>{MWStepCommand::kLeaveAim}));
    EXPECT_EQ(Commands(other), (std::vector<int32_t>{MWStepCommand::kLeaveAim}));
    EXPECT_EQ(engine->currentActionMode, 1);

    // Mixed: the aiming one stops aiming and lowers, the other lowers; the mode ends.
    engine->sequenceManager.sequences.clear();
    other->stanceKind = 0;
    // The queued steps are never carried out here, so the first member still has stance 1 from the
    // call before.
    engine->LeaveShootMode(record, VCGeoPoint2D(0, 0));
    // The order matters: he stops aiming before he leaves the weapon stance.
    EXPECT_EQ(Commands(aiming),
              (std::vector<int32_t>{MWStepCommand::kLeaveAim, MWStepCommand::kLeaveWeaponStance}));
    EXPECT_EQ(Commands(other), (std::vector<int32_t>{MWStepCommand::kLeaveWeaponStance}));
    EXPECT_EQ(engine->currentActionMode, 0);
    EXPECT_EQ(record.actionMode, 0);
}

TEST_F(ShootModesTest, OlmedoFiresEveryWayHollisWithinHisArc)
{
    auto* olmedo = Shooter<Member<MWOlmedo>>(100, 100);
    auto* hollis = Shooter<Member<MWHollis>>(100, 120);
    MWElementObject olmedosGun;
    MWElementObject hollisGun;
    // Both guns have ammunition, so only the arc can make the two differ.
    for (MWElementObject* gun : {&olmedosGun, &hollisGun}) gun->quantity = 10;
    olmedo->gun = &olmedosGun;
    hollis->gun = &hollisGun;
    olmedo->stanceKind = 4;
    hollis->stanceKind = 4;
    const VCGeoPoint2D east(300, 120);
    // The direction is computed from Hollis's own position, so the test does not depend on how the
    // 16 directions are numbered.
    const auto eastward =
        static_cast<uint16_t>(east.VectorFrom(hollis->GetPosition()).GetDirection16(1.0f));
    // With equal limits the arc is a single direction out of 16, straight along y 120 towards x
    // 300.
    hollisGun.directionMinimum = eastward;
    hollisGun.directionMaximum = eastward;

    engine->FireMountedGun(record, east);
    EXPECT_EQ(Commands(olmedo), (std::vector<int32_t>{MWStepCommand::kShoot}));
    EXPECT_EQ(Commands(hollis), (std::vector<int32_t>{MWStepCommand::kShoot}));
    EXPECT_EQ(QueuedFor(hollis)[0]->GetElementAt(0)->valueA, 4);
    EXPECT_EQ(record.distanceShown, 1);

    engine->sequenceManager.sequences.clear();
    // This point lies to the west, outside Hollis's one direction; Olmedo's gun was given no
    // limits in this test and he fires all the same.
    engine->FireMountedGun(record, VCGeoPoint2D(0, 110));
    EXPECT_EQ(Commands(olmedo), (std::vector<int32_t>{MWStepCommand::kShoot}));
    EXPECT_TRUE(Commands(hollis).empty());

    // The cursor: a gunner that can turn to the target shows the firing cursor.
    hollis->sprite->posture = 13;
    // Only Hollis stays selected, since Olmedo, who fires every way, could bring up the firing
    // cursor for both points.
    engine->selection.RemoveAll();
    engine->selection.AddTail(hollis);
    engine->HoverMountedGunMode(record, east);
    EXPECT_EQ(engine->cursorId, 113);
    engine->HoverMountedGunMode(record, VCGeoPoint2D(0, 120));
    EXPECT_EQ(engine->cursorId, 176);

    // Leaving: Hollis steps away from his gun, Olmedo's state is cleared.
    engine->hollis = hollis;
    engine->olmedo = olmedo;
    // A non-zero state makes the reset to 0 visible.
    olmedo->actorState = 4;
    engine->sequenceManager.sequences.clear();
    engine->currentActionMode = 29;
    engine->LeaveMountedGunMode(record, VCGeoPoint2D(0, 0));
    EXPECT_EQ(Commands(hollis), (std::vector<int32_t>{MWStepCommand::kLeaveMannedObject}));
    EXPECT_EQ(olmedo->actorState, 0);
    EXPECT_EQ(engine->currentActionMode, 0);
    // Both guns are locals of this test and the two members outlive them, so the pointers are
    // cleared.
    olmedo->gun = nullptr;
    hollis->gun = nullptr;
}

} // namespace
