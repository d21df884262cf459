// How a posse member takes a step: priority classes, requirement codes, the lying, jumping and
// aiming postures before a step, acceptance, the commands carried out at once, whether the
// member can act on a target, and the orders each common command starts.
#include <gtest/gtest.h>

#include <vector>

#include "AI/MWStepCommands.h"
#include "CatalogueBuilder/CatalogueWriter.h"
#include "Elements/MWArmsTrader.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWFirearm.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWParson.h"
#include "World/MWSector.h"
#include "World/MWSectorMotionArea.h"
#include "support/Elements/OrderTestSupport.h"

#include <filesystem>

using namespace actortest;

namespace {

namespace Cmd = MWStepCommand;

// A member whose lines are recorded.
template <class Base>
class Recorded : public Base {
public:
    // Overrides the member's voice call and stores it without calling Base, so a test sees what
    // was asked for and no line goes further. It works for types built through Recorded; a plain
    // NewMember<MWOlmedo>() keeps its own SayVoiceLine.
    void SayVoiceLine(uint16_t type, uint32_t flags, uint8_t variant) override
    {
        lines.push_back({type, flags, variant});
    }
    struct Line {
        uint16_t type;
        uint32_t flags;
        uint8_t variant;
    };
    // Calls in the order they came, one entry per call, so a size of 1 also proves that a line was
    // not said twice.
    std::vector<Line> lines;
};

class PCStepTest : public OrderFixture {
protected:
    // Hands out a recorded Hollis unless a test names another type. The tests name Olmedo, Parson
    // or Brannock where behaviour differs by member or where a second, distinct member is needed.
    template <class T = Recorded<MWHollis>>
    T* NewMember()
    {
        return NewOrderedActor<T>();
    }
    // A step of the member's in a sequence the manager holds.
    MWSequenceElement* StepOf(MWElement* actor, int32_t command,
                              int32_t priority = MWSequenceElement::kPriorityByActor)
    {
        // With the default kPriorityByActor the step has no class of its own yet, which leaves the
        // choice to the actor's OrderPriority.
        return OwnedStep(command, actor, priority);
    }
    // Flattens the step's orders into their kinds, in list order. Comparing the whole vector
    // checks number, sequence and kind at once, and an empty vector means that no order was
    // started.
    static std::vector<int32_t> Kinds(const MWSequenceElement& step)
    {
        std::vector<int32_t> kinds;
        for (const auto& order : step.orders) kinds.push_back(order->kind);
        return kinds;
    }
};

// ---------------------------------------------------------------------------------------------
// Priority and requirements

TEST_F(PCStepTest, PriorityClassesOfTheCommonCommands)
{
    auto* member = NewMember();
    // A plain human serves as the yardstick for commands the member does not answer itself, so the
    // test need not repeat the human's own numbers.
    MWElementActorHuman human;
    const struct {
        int32_t command;
        int32_t priority;
    } cases[] = {{70, 7}, {71, 7}, {74, 9}, {76, 0}, {77, 0}, {78, 0}, {80, 0}, {84, 0},
                 {72, 8}, {73, 8}, {75, 8}, {79, 8}, {81, 8}, {85, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        MWSequenceElement* step = StepOf(member, c.command);
        // The step still carries kPriorityByActor here, so this answer is worked out from the
        // command. The second call below finds 4 in the step and must return it, whatever the
        // command.
        EXPECT_EQ(member->OrderPriority(step), c.priority);
        // A class already given is kept.
        step->priority = 4;
        EXPECT_EQ(member->OrderPriority(step), 4);
    }
    // Everything else is the human's answer.
    for (int32_t command : {50, 51, 60, 82, 83, 170}) {
        SCOPED_TRACE(command);
        MWSequenceElement* step = StepOf(member, command);
        EXPECT_EQ(member->OrderPriority(step), human.OrderPriority(step));
    }
}

TEST_F(PCStepTest, RequirementCodesWriteOnlyWhatTheyName)
{
    // A marker put into all three outputs before each call. An output that still holds it
    // afterwards was not written, which matters because a caller's earlier value must survive
    // where a command names no requirement.
    constexpr uint32_t kUntouched = 0xDEAD;
    const struct {
        int32_t command;
        uint32_t state, posture, stance;
    } cases[] = {
        {58, 0x2003, 0x4079, kUntouched},       {72, 0x2003, 0x4079, kUntouched},
        {68, kUntouched, 0x4039, kUntouched},   {70, kUntouched, kUntouched, kUntouched},
        {73, kUntouched, kUntouched, kUntouched}, {85, kUntouched, kUntouched, kUntouched},
        {71, 0x2001, 0x4001, kUntouched},       {84, 0x2001, 0x4001, kUntouched},
        {76, kUntouched, 0x4001, kUntouched},   {77, kUntouched, 0x4001, kUntouched},
        {75, kUntouched, kUntouched, 0x8200},   {79, 0x2001, 0x4001, kUntouched},
        {81, 0x2001, 0x4103, kUntouched},
    };
    auto* member = NewMember();
    auto* olmedo = NewMember<MWOlmedo>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Set afresh for each row; otherwise a value written for one command would pass for an
        // answer to the next.
        uint32_t state = kUntouched, posture = kUntouched, stance = kUntouched;
        member->GetOrderRequirements(StepOf(member, c.command), state, posture, stance);
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(posture, c.posture);
        EXPECT_EQ(stance, c.stance);
    }
    uint32_t state = 0, posture = 0, stance = 0;
    olmedo->GetOrderRequirements(StepOf(olmedo, 79), state, posture, stance);
    // The other members get 0x4001 for command 79. Olmedo's 0x4005 is the same code with bit
    // 0x0004 added.
    EXPECT_EQ(posture, 0x4005u) << "Olmedo may carry on";
    // Another command: the human's codes.
    MWElementActorHuman human;
    // Both sides start from the same three different seeds. An output the human leaves alone must
    // then be left alone by the member too, and two outputs written in the wrong places would
    // show.
    uint32_t humanCodes[3] = {1, 2, 3};
    uint32_t memberCodes[3] = {1, 2, 3};
    MWSequenceElement* shot = StepOf(member, Cmd::kShoot);
    human.GetOrderRequirements(shot, humanCodes[0], humanCodes[1], humanCodes[2]);
    member->GetOrderRequirements(shot, memberCodes[0], memberCodes[1], memberCodes[2]);
    EXPECT_EQ(std::vector<uint32_t>(memberCodes, memberCodes + 3),
              std::vector<uint32_t>(humanCodes, humanCodes + 3));
}

TEST_F(PCStepTest, LyingJumpingAndAimingPosturesBeforeAStep)
{
    // The low bits of the code decide. Lying (posture 2) with 0x001 starts order 10 and accepts
    // posture 0, but 0x011 adds bit 0x010, which lets the member stay down, and 0x000 asks for
    // nothing. Aiming works alike with bit 0x020: 0x001 starts order 145, 0x021 starts none. A
    // jumping member is refused even with 0x07F.
    const struct {
        const char* name;
        int32_t posture;
        uint32_t stance;
        uint32_t code;
        bool holds;
        std::vector<int32_t> orders;
        int32_t acceptPosture;
    } cases[] = {
        {"lying, needed", 2, 0, 0x001, true, {10}, 0},
        {"lying, may stay", 2, 0, 0x011, true, {}, 2},
        {"lying, not needed", 2, 0, 0x000, true, {}, 2},
        {"jumping", 8, 0, 0x000, false, {}, 8},
        {"jumping, may stay anywhere", 8, 0, 0x07F, false, {}, 8},
        {"aiming, needed", 10, 1, 0x001, true, {145}, 0},
        {"aiming, may stay", 10, 1, 0x021, true, {}, 10},
        {"aim posture without the aim", 10, 0, 0x001, true, {}, 0},
        {"standing: the human's rule", 0, 0, 0x001, true, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* member = NewMember();
        member->sprite->posture = c.posture;
        // Posture 10 counts as aiming when stanceKind is 1. With stanceKind 0 there is no aim to
        // leave, so no order is started and just the accepted posture drops to 0.
        member->stanceKind = c.stance;
        MWSequenceElement* step = StepOf(member, 99);
        // The accepted posture starts equal to the current one, so a different value after the
        // check was put there by the check.
        step->acceptPosture = c.posture;
        // This call does more than answer: it may add the order that changes the posture and
        // rewrite the step's acceptPosture. A true result can therefore mean that the step may go
        // on after the added order.
        EXPECT_EQ(member->CheckPostureRequirement(c.code, step), c.holds);
        EXPECT_EQ(Kinds(*step), c.orders);
        EXPECT_EQ(step->acceptPosture, c.acceptPosture);
    }
}

// ---------------------------------------------------------------------------------------------
// Acceptance and the commands carried out at once

TEST_F(PCStepTest, ShootingAndStanceStepsNeedTheShootingAbility)
{
    for (int32_t command : {Cmd::kShoot, Cmd::kStanceChange}) {
        SCOPED_TRACE(command);
        auto* member = NewMember();
        // Ability 1 is the one both commands depend on. Without it the step is refused and ended,
        // and it must not remain as the member's current step.
        member->abilityAvailable[1] = 0;
        MWSequenceElement* step = StepOf(member, command);
        EXPECT_FALSE(member->AcceptSequence(step));
        EXPECT_EQ(step->state, MWSequenceElement::kEnded);
        EXPECT_EQ(member->currentStep, nullptr);
    }
    auto* member = NewMember();
    member->abilityAvailable[1] = 1;
    member->sprite->posture = 10;
    member->stanceKind = 1;
    // State 0 is not yet the stance. With state 4 a stance change taken from the step starts no
    // order, as the test by caller and point shows.
    member->actorState = 0;
    MWSequenceElement* stance = StepOf(member, Cmd::kStanceChange);
    // Acceptance makes the step current and starts it in the same call, so its order is already
    // there to be checked. It is 143 and not 27 because the member is aiming.
    EXPECT_TRUE(member->AcceptSequence(stance));
    EXPECT_EQ(member->currentStep, stance);
    EXPECT_EQ(Kinds(*stance), std::vector<int32_t>{143});
}

TEST_F(PCStepTest, ArrivalSaysItsLineAndIsDone)
{
    auto* member = NewMember();
    MWSequenceElement* step = StepOf(member, Cmd::kArrival);
    // The step is finished before AcceptSequence returns; no order has to run first. The return
    // value is still true, unlike that of a refused step.
    EXPECT_TRUE(member->AcceptSequence(step));
    EXPECT_EQ(step->state, MWSequenceElement::kDone);
    ASSERT_EQ(member->lines.size(), 1u);
    EXPECT_EQ(member->lines[0].type, 4);
    EXPECT_EQ(member->lines[0].variant, 255);
}

TEST_F(PCStepTest, SpeakAndAbilityStepsAreCarriedOutAtOnce)
{
    auto* member = NewMember();
    MWSequenceElement* speak = StepOf(member, Cmd::kSpeak);
    // The line's type is the low half of count: 0x7001000E gives 0x000E. The variant comes from
    // valueA.
    speak->count = 0x7001000E;
    speak->valueA = 3;
    member->HandleSequenceCommand(speak);
    EXPECT_EQ(speak->state, MWSequenceElement::kDone);
    ASSERT_EQ(member->lines.size(), 1u);
    EXPECT_EQ(member->lines[0].type, 0x000E);
    EXPECT_EQ(member->lines[0].flags, 4u);
    EXPECT_EQ(member->lines[0].variant, 3);

    // The last ability byte is set; an index past the six changes nothing.
    member->abilityAvailable.fill(1);
    // 5 is the last valid index and 6 the first past the end. 0xFFFF would turn into -1 if read as
    // signed, so it tests that the bound holds for such a value too.
    for (uint16_t index : {5, 6, 0xFFFF}) {
        SCOPED_TRACE(index);
        MWSequenceElement* step = StepOf(member, Cmd::kActionAvailability);
        step->valueA = index;
        // The value to store. Every byte was filled with 1, so any byte that was written shows up
        // as 0.
        step->flagB = 0;
        member->HandleSequenceCommand(step);
        EXPECT_EQ(step->state, MWSequenceElement::kDone);
    }
    // Checked after all three steps, so the two indexes out of range have had their chance to
    // disturb the bytes.
    EXPECT_EQ(member->abilityAvailable[5], 0);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(member->abilityAvailable[i], 1) << i;
}

TEST_F(PCStepTest, TheEndOfAReloadStandsAMemberWhoDoesNotAim)
{
    // Posture 10 returns to 0 just when a reload ends and the member is not aiming. The other rows
    // change one condition each: an aiming member keeps 10, a lying one keeps 2, and the end of
    // another command leaves 10 as it is.
    const struct {
        int32_t command;
        int32_t posture;
        uint32_t stance;
        int32_t after;
    } cases[] = {{Cmd::kReload, 10, 0, 0}, {Cmd::kReload, 10, 1, 10}, {Cmd::kReload, 2, 0, 2},
                 {Cmd::kStandUp, 10, 0, 10}};
    for (const auto& c : cases) {
        auto* member = NewMember();
        member->sprite->posture = c.posture;
        member->stanceKind = c.stance;
        member->OnSequenceEnded(StepOf(member, c.command));
        EXPECT_EQ(member->sprite->posture, c.after);
    }
}

TEST_F(PCStepTest, AlertingActions)
{
    auto* member = NewMember();
    // Many of the codes sit at the edge of a run: 57 alerts and 58 does not, 61 does not and 62
    // does, 71 does and 72 does not. The run from 141 to 147 is bracketed by 140 and 148 in the
    // same way.
    for (int32_t code : {8, 28, 54, 57, 62, 71, 90, 118, 141, 147}) {
        member->actionCode = code;
        EXPECT_TRUE(member->IsInAlertingAction()) << code;
    }
    for (int32_t code : {0, 7, 53, 58, 61, 72, 140, 148}) {
        member->actionCode = code;
        EXPECT_FALSE(member->IsInAlertingAction()) << code;
    }
    // The current order's kind comes first.
    MWSequenceElement* step = RunningStep(*member, 5, 143);
    (void)step;
    // Code 0 alone was shown above not to alert, so the true result has to come from the running
    // order.
    member->actionCode = 0;
    EXPECT_TRUE(member->IsInAlertingAction());
}

// ---------------------------------------------------------------------------------------------
// Acting on a target

class PCTargetTest : public PCStepTest {
protected:
    // Puts known ranges in place before each test by writing a weapons file and loading it through
    // the trader's shared instance. The directory must exist before the file is written, and the
    // file before it is loaded. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        PCStepTest::SetUp();
        std::filesystem::create_directories("data/configuration");
        CatalogueWriter::WeaponRecord gun;
        gun.id = MWArmsTrader::kMachineGunId;
        gun.range = 400;
        CatalogueWriter::WeaponRecord rifle;
        // No range is set for this record, so it keeps the record's default. The shot at 450 by
        // the second firearm relies on that.
        rifle.id = 3;
        ASSERT_TRUE(CatalogueWriter::WeaponsFileBytes({rifle, gun})
                        .WriteFile(CatalogueWriter::kWeaponsPath));
        ASSERT_TRUE(MWArmsTrader::Instance()->LoadWeaponProfiles());
        // The own firearm's range is set on the object itself and does not come from the catalogue
        // file.
        firearm.range = 300;
    }
    // Owned by the fixture because members hold just a pointer to it; it stays valid through all
    // the passes of a test's loop.
    MWFirearm firearm;
};

TEST_F(PCTargetTest, AShotByKindGaugeCountAndTarget)
{
    enum Target { kSeen, kDead, kIndoors, kFar, kInactive };
    // valueA selects the weapon: 0 is the own firearm, 3 the second one and 4 the mounted gun.
    // Other values act as a range, so at a distance of 200 a value of 250 reaches and 150 does
    // not. Read as signed, 0x8100 is -32512, a negative count, and is refused. A full gauge stops
    // the two firearms but not the mounted gun.
    const struct {
        const char* name;
        uint16_t valueA;
        bool gaugeFull;
        int16_t rounds;
        Target target;
        bool can;
    } cases[] = {
        {"own firearm", 0, false, 3, kSeen, true},
        {"own firearm, gauge full", 0, true, 3, kSeen, false},
        {"own firearm, negative count", 0, false, -1, kSeen, false},
        {"own firearm, no rounds still aims", 0, false, 0, kSeen, true},
        {"own firearm, dead target", 0, false, 3, kDead, false},
        {"own firearm, target indoors", 0, false, 3, kIndoors, false},
        {"own firearm, target out of range", 0, false, 3, kFar, false},
        {"own firearm, inactive target", 0, false, 3, kInactive, false},
        {"second firearm", 3, false, 0, kSeen, true},
        {"second firearm, negative count", 3, false, -1, kSeen, false},
        {"second firearm reaches far", 3, false, 0, kFar, true},
        {"second firearm, gauge full", 3, true, 0, kSeen, false},
        {"mounted gun, gauge full", 4, true, 0, kSeen, true},
        {"mounted gun out of its range", 4, false, 0, kFar, false},
        {"a given range", 250, false, 0, kSeen, true},
        {"a given range too short", 150, false, 0, kSeen, false},
        {"a given negative count", 0x8100, false, 0, kSeen, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Parson, whose second firearm holds the count of kind 3.
        auto* member = NewMember<MWParson>();
        member->weapon = &firearm;
        // Both counts get the same number, so the row's valueA alone decides which of them
        // matters. Zero rounds still allow the step; a negative count refuses it.
        member->roundsLoaded = c.rounds;
        member->secondFirearmRounds = c.rounds;
        member->gaugeFull = c.gaugeFull ? 1 : 0;
        // A gun that turns all the way round: its arc never refuses the target.
        MWElementObject gun;
        gun.quantity = 5;
        gun.directionMinimum = 0;
        gun.directionMaximum = 15;
        // The gun is attached just for the rows that fire it, so the other rows are judged without
        // one.
        if (c.valueA == 4) member->gun = &gun;
        auto* target = NewActor<MWElementActorHuman>();
        // Beyond the own firearm's 300 and the mounted gun's 400.
        const float distance = c.target == kFar ? 450.0f : 200.0f;
        target->sprite->SetPosition(VCGeoPoint2D(100.0f + distance, 100.0f));
        target->sprite->Update();
        // The area is marked as a motion area and as a building; standing in it is what makes the
        // target count as indoors.
        MWSectorMotionArea building(MWSectorMotionArea::kKind | MWSector::kKindBuilding);
        if (c.target == kDead) target->sprite->posture = 14;
        if (c.target == kIndoors) target->sprite->motionArea = &building;
        if (c.target == kInactive) target->active = 0;
        MWSequenceElement* step = StepOf(member, Cmd::kShoot);
        step->valueA = c.valueA;
        step->target = target;
        EXPECT_EQ(member->CanActOnTarget(step, true), c.can);
        // The building is local to this pass while the target lives on, so the sprite must let go
        // of its address before the building is destroyed.
        target->sprite->motionArea = nullptr;
    }
}

TEST_F(PCTargetTest, AMountedGunShotFollowsTheGunsArc)
{
    // Both arc ends are directions from 0 to 15. Direction 4 lies between 2 and 6 and is accepted;
    // it lies outside 8 to 12 and is refused, except for Olmedo, for whom the arc is no limit.
    const struct {
        const char* name;
        uint32_t kind;
        uint16_t minimum, maximum;
        bool can;
    } cases[] = {
        // The target lies to the east: direction 4.
        {"within the arc", MWElementKind::kHollis, 2, 6, true},
        {"outside the arc", MWElementKind::kHollis, 8, 12, false},
        {"Olmedo turns the gun himself", MWElementKind::kOlmedo, 8, 12, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The two branches yield different pointer types, so one is cast to the common base; the
        // other then converts to it by itself.
        MWElementActorPC* member = c.kind == MWElementKind::kOlmedo
                                       ? static_cast<MWElementActorPC*>(NewMember<MWOlmedo>())
                                       : NewMember();
        MWElementObject gun;
        gun.directionMinimum = c.minimum;
        gun.directionMaximum = c.maximum;
        member->gun = &gun;
        auto* target = NewActor<MWElementActorHuman>();
        target->sprite->SetPosition(VCGeoPoint2D(300, 100));
        target->sprite->Update();
        MWSequenceElement* step = StepOf(member, Cmd::kShoot);
        step->valueA = 4;
        step->target = target;
        // The reach test is switched off, which leaves the arc and the kind of member as what
        // tells the rows apart.
        EXPECT_EQ(member->CanActOnTarget(step, false), c.can);
    }
    // Without a gun: no range, no shot.
    auto* member = NewMember();
    MWSequenceElement* step = StepOf(member, Cmd::kShoot);
    step->valueA = 4;
    step->target = NewActor<MWElementActorHuman>();
    // The refusal holds even with the reach test off, so a missing gun is not merely a matter of
    // distance.
    EXPECT_FALSE(member->CanActOnTarget(step, false));
}

TEST_F(PCStepTest, JumpOntoAHorseReservesIt)
{
    auto* member = NewMember();
    auto* other = NewMember<MWBrannock>();
    // A horse may be taken if it is active, has no rider and is reserved for nobody or for this
    // very member. Each refused row breaks one of these conditions.
    const struct {
        const char* name;
        bool active;
        bool ridden;
        MWElementActorHuman* reserved;
        bool can;
    } cases[] = {
        {"a free horse", true, false, nullptr, true},
        {"reserved for the member", true, false, member, true},
        {"reserved for another", true, false, other, false},
        {"ridden", true, true, nullptr, false},
        {"inactive", false, false, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new horse for each row, because a successful check leaves its mark on the horse.
        auto* horse = NewActor<MWElementActorHorse>();
        horse->active = c.active ? 1 : 0;
        if (c.ridden) horse->rider = other;
        horse->reservedRider = c.reserved;
        MWSequenceElement* step = StepOf(member, Cmd::kJumpOntoHorse);
        step->target = horse;
        EXPECT_EQ(member->CanActOnTarget(step, false), c.can);
        // The check has a side effect: when it succeeds, the member becomes the horse's reserved
        // rider, which keeps others off until the jump. When it fails, the earlier reservation, or
        // its absence, must stay as it was.
        EXPECT_EQ(horse->reservedRider, c.can ? member : c.reserved);
    }
}

TEST_F(PCStepTest, TowingAndTheCompanionsActReachBelowForty)
{
    // Reach is strict, so 39 passes and 40 fails. It is taken along each axis and not as a
    // straight line: the companion's act at (-39, 39) is about 55 away yet allowed, while (40, 10)
    // is nearer, about 41, and refused because one axis has reached 40.
    const struct {
        const char* name;
        int32_t command;
        float dx, dy;
        bool checkReach;
        bool can;
    } cases[] = {
        {"tow at 39", Cmd::kTowHorse, 39, 0, true, true},
        {"tow at 40", Cmd::kTowHorse, 0, -40, true, false},
        {"tow at 40 without the reach test", Cmd::kTowHorse, 40, 0, false, true},
        {"act at 39", Cmd::kCompanionActionOnObject, -39, 39, true, true},
        {"act at 40", Cmd::kCompanionActionOnObject, 40, 10, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* member = NewMember();
        auto* ridden = NewActor<MWElementActorHorse>();
        // Towing requires the member to be riding, so every row gets a horse and the distance is
        // what decides.
        member->horse = ridden;
        auto* towed = NewActor<MWElementActorHorse>();
        MWElementObject saddle;
        towed->saddleElement = &saddle;
        towed->sprite->SetPosition(VCGeoPoint2D(100 + c.dx, 100 + c.dy));
        towed->sprite->Update();
        MWSequenceElement* step = StepOf(member, c.command);
        step->target = towed;
        EXPECT_EQ(member->CanActOnTarget(step, c.checkReach), c.can);
        // The saddle is local to this pass and the horse outlives it, so the pointer is cleared
        // before the saddle goes.
        towed->saddleElement = nullptr;
    }
    // A tow needs the member on a horse and a saddled, active target.
    auto* member = NewMember();
    auto* towed = NewActor<MWElementActorHorse>();
    MWElementObject saddle;
    towed->saddleElement = &saddle;
    MWSequenceElement* step = StepOf(member, Cmd::kTowHorse);
    step->target = towed;
    // The same step is asked four times while one condition changes at a time: first no horse
    // under the member, then everything in place, then an inactive target, then no saddle.
    EXPECT_FALSE(member->CanActOnTarget(step, false)) << "not riding";
    member->horse = NewActor<MWElementActorHorse>();
    EXPECT_TRUE(member->CanActOnTarget(step, false));
    towed->active = 0;
    EXPECT_FALSE(member->CanActOnTarget(step, false)) << "inactive";
    // Made active again so that the last refusal can come from the missing saddle alone.
    towed->active = 1;
    towed->saddleElement = nullptr;
    EXPECT_FALSE(member->CanActOnTarget(step, false)) << "no saddle";
}

TEST_F(PCStepTest, CommandsThatAlwaysHoldAndThoseOnAnActiveTarget)
{
    auto* member = NewMember();
    // These steps are given no target, and the reach test is on, yet they hold: the check must not
    // demand or follow a target for them.
    for (int32_t command : {2, 22, 27, 36, 45, 58, 60, 70, 71, 88, 118, 119}) {
        MWSequenceElement* step = StepOf(member, command);
        EXPECT_TRUE(member->CanActOnTarget(step, true)) << command;
    }
    auto* target = NewActor<MWElementActorHuman>();
    for (int32_t command : {Cmd::kApproach, 172}) {
        SCOPED_TRACE(command);
        MWSequenceElement* step = StepOf(member, command);
        step->target = target;
        target->active = 1;
        EXPECT_TRUE(member->CanActOnTarget(step, true));
        target->active = 0;
        EXPECT_FALSE(member->CanActOnTarget(step, true));
    }
    // No target is set here. An approach is refused for an inactive target but not for an absent
    // one.
    MWSequenceElement* approach = StepOf(member, Cmd::kApproach);
    EXPECT_TRUE(member->CanActOnTarget(approach, true)) << "an approach without a target";
    MWSequenceElement* dismount = StepOf(member, Cmd::kDismount);
    // A dismount depends on the member's own horse, not on the step's target; giving the member a
    // horse is enough to turn the answer.
    EXPECT_FALSE(member->CanActOnTarget(dismount, true));
    member->horse = NewActor<MWElementActorHorse>();
    EXPECT_TRUE(member->CanActOnTarget(dismount, true));
}

// ---------------------------------------------------------------------------------------------
// Starting the common commands

TEST_F(PCStepTest, OrdersOfEachCommandByPostureAndStance)
{
    // The accepted posture picks the order, and posture 10 splits by stance: a stance change gives
    // 143 while aiming and 27 without the aim. When shooting or leaving the aim, the member's
    // aimVariant picks between two kinds, 190 or 191 and 145 or 146. When taking aim, the command
    // picks: 76 gives 141 although the variant was 1, and 77 gives 142 although it was 0.
    const struct {
        const char* name;
        int32_t command;
        int32_t acceptPosture;
        uint32_t stance;
        uint8_t aimVariant;
        std::vector<int32_t> orders;
        uint32_t stanceAfter;
    } cases[] = {
        {"shot while aiming", 50, 10, 1, 0, {190}, 1},
        {"shot while aiming, second variant", 50, 10, 1, 1, {191}, 1},
        {"shot standing: the human's", 50, 0, 2, 0, {28}, 0},
        {"stance standing", 58, 0, 0, 0, {27}, 0},
        {"stance carrying", 58, 11, 0, 0, {27}, 0},
        {"stance aiming", 58, 10, 1, 0, {143}, 1},
        {"stance in the aim posture", 58, 10, 0, 0, {27}, 0},
        {"stance at the gun", 58, 13, 0, 0, {213}, 0},
        {"stance riding", 58, 1, 0, 0, {}, 0},
        {"stance lying", 58, 2, 0, 0, {}, 0},
        {"stance other", 58, 5, 0, 0, {}, 0},
        {"reload standing", 68, 0, 0, 0, {136}, 0},
        {"reload aiming", 68, 10, 1, 0, {136}, 1},
        {"reload riding", 68, 1, 0, 0, {138}, 0},
        {"reload lying", 68, 2, 0, 0, {137}, 0},
        {"reload other", 68, 5, 0, 0, {}, 0},
        {"stand up", 70, 2, 0, 0, {10}, 0},
        {"72", 72, 0, 0, 0, {117}, 0},
        {"73", 73, 0, 0, 0, {118}, 0},
        {"leave stance standing", 75, 0, 0, 0, {29}, 0},
        {"leave stance riding", 75, 1, 0, 0, {29}, 0},
        {"leave stance lying", 75, 2, 0, 0, {29}, 0},
        {"leave the aim", 75, 10, 1, 1, {146}, 0},
        {"aim posture without the aim", 75, 10, 0, 0, {}, 0},
        {"leave the gun", 75, 13, 0, 0, {90}, 0},
        {"leave stance other", 75, 5, 0, 0, {}, 0},
        {"take aim", 76, 0, 0, 1, {141}, 1},
        {"take aim, second variant", 77, 0, 0, 0, {142}, 1},
        {"leave aim", 78, 10, 1, 0, {145}, 0},
        {"tow", 85, 1, 0, 0, {232}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* member = NewMember();
        // The sprite and the step are given the same posture, so the result does not depend on
        // which of the two is read.
        member->sprite->posture = c.acceptPosture;
        member->stanceKind = c.stance;
        member->aimVariant = c.aimVariant;
        MWSequenceElement* step = StepOf(member, c.command);
        step->acceptPosture = c.acceptPosture;
        // A real point, away from the member. The stance change sets flagC because of it; without
        // a point that flag stays 0.
        step->point = VCGeoPoint2D(300, 100);
        // kStepCommand tells StartAction to take the command from the step itself. Passing a
        // command here instead makes it a direct call, which the stance change treats differently.
        member->StartAction(step, MWElementActor::kStepCommand);
        EXPECT_EQ(Kinds(*step), c.orders);
        EXPECT_EQ(member->stanceKind, c.stanceAfter);
        // Only the stance change with a point and the tow keep the order's flag.
        for (const auto& order : step->orders)
            if (c.command != 50 || c.stance == 1) {
                // Orders of the shot while standing are passed over, since they are made by the
                // human's rule. Of the rest, commands 58 and 85 must have the flag set and the
                // others must have it clear.
                EXPECT_EQ(order->flagC, c.command == 58 || c.command == 85 ? 1 : 0);
            }
    }
}

TEST_F(PCStepTest, TakingTheAimKeepsWhereItBegan)
{
    auto* member = NewMember();
    MWSequenceElement* take = StepOf(member, Cmd::kTakeAimSecond);
    take->point = VCGeoPoint2D(100, 300);
    member->StartAction(take, MWElementActor::kStepCommand);
    ASSERT_EQ(take->GetOrderCount(), 1u);
    EXPECT_EQ(take->GetFirstOrder()->point, VCGeoPoint2D(100, 300));
    // The anchor is the place where the member stood when the aim began, not the point aimed at.
    EXPECT_EQ(member->aimAnchor, VCGeoPoint2D(100, 100));
    EXPECT_EQ(member->aimVariant, 1);
    // y grows to the south, so from (100, 100) to (100, 300) is direction 8 on the scale where
    // east is 4.
    EXPECT_EQ(member->sprite->targetDirection, 8) << "facing south";

    // Moves the member off the anchor; if it stayed, a return to the anchor and a return to the
    // present place would look the same.
    member->sprite->SetPosition(VCGeoPoint2D(140, 120));
    member->sprite->Update();
    MWSequenceElement* leave = StepOf(member, Cmd::kLeaveAim);
    member->StartAction(leave, MWElementActor::kStepCommand);
    ASSERT_EQ(leave->GetOrderCount(), 1u);
    // 146 belongs to variant 1, which the second way of taking aim stored in the member. Leaving
    // thus depends on what taking the aim left behind: the variant for the kind and the anchor for
    // the point.
    EXPECT_EQ(leave->GetFirstOrder()->kind, 146);
    EXPECT_EQ(leave->GetFirstOrder()->point, VCGeoPoint2D(100, 100));
}

TEST_F(PCStepTest, AStanceChangeByItsCallerAndPoint)
{
    // State 4 means already in the stance, and the caller decides whose state is read. From the
    // step it is the member's own actorState; in a direct call it is the step's acceptState. The
    // first four rows set the two states against each other, so reading the wrong one gives the
    // wrong number of orders. A direct call also sets flagF.
    const struct {
        const char* name;
        bool direct;
        int32_t ownState, acceptState;
        float pointX;
        int32_t orders;
        uint8_t flagF, flagC;
    } cases[] = {
        {"from the step", false, 0, 4, 50, 1, 0, 1},
        {"from the step, already in stance", false, 4, 0, 50, 0, 0, 0},
        {"direct", true, 4, 0, 50, 1, 1, 1},
        {"direct, the step already in stance", true, 0, 4, 50, 0, 0, 0},
        {"no point", false, 0, 0, -1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* member = NewMember();
        member->actorState = c.ownState;
        // A direct call uses a step with another command, 99, so the stance change can come just
        // from the argument given to StartAction.
        MWSequenceElement* step = StepOf(member, c.direct ? 99 : Cmd::kStanceChange);
        step->acceptState = c.acceptState;
        step->acceptPosture = 0;
        step->point = VCGeoPoint2D(c.pointX, 70);
        member->StartAction(step, c.direct ? Cmd::kStanceChange : MWElementActor::kStepCommand);
        ASSERT_EQ(step->GetOrderCount(), static_cast<uint32_t>(c.orders));
        // Without an order there is nothing further to compare, and GetFirstOrder must not be
        // followed.
        if (c.orders == 0) continue;
        const MWOrder& order = *step->GetFirstOrder();
        EXPECT_EQ(order.kind, 27);
        EXPECT_EQ(order.flagF, c.flagF);
        EXPECT_EQ(order.flagC, c.flagC);
        // A negative x means that the step has no point. The order then keeps its default point,
        // and the step's y of 70 is not carried over either.
        EXPECT_EQ(order.point, c.pointX < 0 ? VCGeoPoint2D() : VCGeoPoint2D(c.pointX, 70));
    }
    // In posture 4 the step ends.
    auto* member = NewMember();
    MWSequenceElement* step = StepOf(member, Cmd::kStanceChange);
    // Set running first, so that the ended state checked below is a change made by StartAction.
    step->SetState(MWSequenceElement::kRunning, 0);
    step->acceptPosture = 4;
    member->StartAction(step, MWElementActor::kStepCommand);
    EXPECT_EQ(step->state, MWSequenceElement::kEnded);
    EXPECT_EQ(step->GetOrderCount(), 0u);
}

TEST_F(PCStepTest, AJumpOrderAimsAtTheHorsesBack)
{
    auto* member = NewMember();
    // The member's height goes into the order's point: 12 is taken off the horse's y, so 150
    // becomes 138, while x stays 200.
    member->sprite->worldPoint.z = 12;
    auto* horse = NewActor<MWElementActorHorse>();
    horse->sprite->SetPosition(VCGeoPoint2D(200, 150));
    horse->sprite->Update();
    MWSequenceElement* step = StepOf(member, Cmd::kJumpOntoHorse);
    step->target = horse;
    // Three different numbers show which one is used: the order's position takes its z, 3, from
    // here, whereas its flat point comes from the horse.
    step->point3D = MWVector3D(1, 2, 3);
    member->currentStep = step;
    member->StartAction(step, MWElementActor::kStepCommand);
    ASSERT_EQ(step->GetOrderCount(), 1u);
    const MWOrder& order = *step->GetFirstOrder();
    EXPECT_EQ(order.kind, 119);
    EXPECT_EQ(order.flagC, 0);
    EXPECT_EQ(order.target, horse);
    EXPECT_EQ(order.point, VCGeoPoint2D(200, 138));
    EXPECT_EQ(order.position.z, 3.0f);
}

} // namespace
