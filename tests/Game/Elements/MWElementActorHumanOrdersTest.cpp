// The orders of people: every kind through its start, action frame and end (posture, state and
// the next idle action), shooting on foot, from the saddle and at the guns, horses, falls, the
// big gun's release, trail marks and the fade.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "AI/MWStepCommands.h"
#include "CatalogueBuilder/CatalogueWriter.h"
#include "Elements/MWArmsTrader.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWFirearm.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWHollis.h"
#include "World/MWConnection.h"
#include "World/MWSectorLift.h"
#include "support/Elements/OrderTestSupport.h"
#include "support/Elements/RecordingNPC.h"
#include "support/Elements/SpriteTestSupport.h"

using namespace actortest;

namespace {

// What a person said and shot at, for each family.
struct Record {
    // Bare pointers, kept in call order. The tests compare them with elements they hold themselves
    // and do not dereference them.
    std::vector<MWElement*> shotAt;
    std::vector<uint16_t> phrases;
    std::vector<uint16_t> lines;
};

// ShootAt reports success without touching the weapon or the rounds, so a change in roundsLoaded
// or a gun's quantity comes from the order code and not from this double. OnDeath is replaced by a
// counter, which lets a test see both when the death is counted and whether it is counted twice.
class Person : public MWElementActorHuman {
public:
    bool ShootAt(MWElement* target, MWFirearm*, bool) override
    {
        said.shotAt.push_back(target);
        return true;
    }
    void SayPhrase(uint16_t code, uint32_t) override { said.phrases.push_back(code); }
    void SayVoiceLine(uint16_t type, uint32_t, uint8_t) override { said.lines.push_back(type); }
    void OnDeath() override { ++deaths; }
    Record said;
    int deaths = 0;
};

// The constructor sets the kind, which decides how a shot is heard. WhoIsHeardShooting overwrites
// it row by row to try other kinds on the same class.
class Villain : public UnfilteredNPC<> {
public:
    Villain() { kind = MWElementKind::kVillain; }
    bool ShootAt(MWElement* target, MWFirearm*, bool) override
    {
        said.shotAt.push_back(target);
        return true;
    }
    void SayPhrase(uint16_t code, uint32_t) override { said.phrases.push_back(code); }
    Record said;
};

// Speech is not overridden here, unlike in the two doubles above, so the firing test can read the
// real lastVoiceLine.
class Character : public MWHollis {
public:
    bool ShootAt(MWElement* target, MWFirearm*, bool) override
    {
        said.shotAt.push_back(target);
        return true;
    }
    Record said;
};

class HumanOrdersTest : public OrderFixture {
protected:
    // The expected values below count on a fresh actor standing at (100, 100) and facing 4, which
    // is towards larger x. Direction 8 is down the screen towards larger y, so a half turn is 8
    // steps of sixteen.
    template <class T = Person>
    T* NewPerson()
    {
        return NewOrderedActor<T>();
    }
};

// ---------------------------------------------------------------------------------------------
// The table's kinds through start and end.

TEST_F(HumanOrdersTest, KindsSetPostureStateAndNextAction)
{
    // startPosture is set before the first tick. The two AtStart fields are compared with
    // firstPosture and firstState, which the fixture holds after Run, and the three AtEnd fields
    // with the actor itself.
    struct Case {
        int32_t kind;
        int32_t startPosture;
        const char* statuses;
        int32_t postureAtStart;
        int32_t stateAtStart;
        int32_t postureAtEnd;
        int32_t stateAtEnd;
        int32_t actionAtEnd;
    };
    // A play: started, two ticks, the action frame, two ticks, ended; a held one runs on.
    const char* const once = "1220223";
    // The string has one digit per tick: 1 for the start, 2 while running, 0 on the action frame,
    // 3 at the end. Run stops at a 3 or at its tick limit, so an order that does not end shows
    // twelve digits here.
    const char* const held = "122222222222";
    // Reading the row for kind 32: the person stands in posture 0, is in 8 after the first tick,
    // lies in 2 when the play ends, and is left with action 211. That action is what plays once
    // there is no order, as IdleKindsPlayWithoutAnOrder checks.
    const Case cases[] = {
        {16, 1, held, 1, 0, 1, 0, 0},     {22, 0, once, 0, 3, 0, 3, 24},
        {23, 0, once, 0, 0, 0, 0, 0},     {25, 0, once, 0, 0, 0, 0, 0},
        {26, 0, once, 2, 0, 2, 0, 0},     {27, 0, once, 0, 4, 0, 4, 28},
        {29, 0, once, 0, 0, 0, 0, 0},     {30, 0, once, 2, 0, 2, 0, 271},
        {31, 0, once, 2, 0, 2, 0, 0},     {32, 0, once, 8, 0, 2, 0, 211},
        {33, 0, once, 14, 0, 14, 0, 210}, {34, 2, once, 0, 0, 0, 0, 0},
        {83, 0, once, 5, 0, 5, 0, 84},    {85, 5, once, 0, 0, 0, 0, 0},
        {139, 2, held, 2, 6, 2, 6, 0},    {201, 0, once, 14, 0, 14, 0, 210},
        {266, 2, once, 2, 0, 2, 0, 211},  {271, 0, held, 2, 0, 2, 0, 0},
        {272, 0, once, 0, 0, 2, 0, 211},
    };
    // A new person for each row, because posture, state and action code stay on the actor after an
    // order ends and would leak into the next row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Person* person = NewPerson();
        person->sprite->posture = c.startPosture;
        MWOrder order;
        order.kind = c.kind;
        // Run has to come before the checks below it, since it drives the order and leaves the
        // first tick's posture and state in the fixture.
        EXPECT_EQ(Run(*person, &order), c.statuses);
        EXPECT_EQ(firstPosture, c.postureAtStart);
        EXPECT_EQ(firstState, c.stateAtStart);
        EXPECT_EQ(person->sprite->posture, c.postureAtEnd);
        EXPECT_EQ(person->actorState, c.stateAtEnd);
        EXPECT_EQ(person->actionCode, c.actionAtEnd);
    }
}

TEST_F(HumanOrdersTest, MoreKindsThroughStartAndEnd)
{
    // Unlike the table above, this one leaves out the values after the first tick. Several rows
    // end on their first call, where start and end are the same tick.
    struct Case {
        int32_t kind;
        int32_t startPosture;
        const char* statuses;
        int32_t postureAtEnd;
        int32_t stateAtEnd;
        int32_t actionAtEnd;
    };
    // Modes 7 and 8 loop from the action frame on, 10 to 12 hold; kind 29 in a low posture
    // is the actor's turn on the spot, which waits outside posture 0.
    const char* const looped = "122022222222";
    const char* const held = "122222222222";
    // A lone "3" means the order ended on its first call, yet it may still have had an effect:
    // kind 268 goes from posture 0 to 14 and leaves action 210. Kind 29 depends on the posture: it
    // ends at once in 1 and 2, but answers 5 on all twelve ticks in posture 5.
    const Case cases[] = {
        {24, 0, held, 0, 0, 0},   {67, 0, looped, 0, 0, 0},
        {82, 0, looped, 0, 0, 0}, {108, 2, held, 6, 0, 0},
        {109, 2, held, 6, 0, 0},  {110, 2, held, 6, 0, 0},
        {210, 2, held, 14, 0, 0}, {211, 0, held, 2, 0, 0},
        {213, 0, held, 0, 4, 0},  {268, 0, "3", 14, 0, 210},
        {29, 1, "3", 1, 0, 0},    {29, 2, "3", 2, 0, 0},
        {224, 10, "3", 10, 0, 0}, {29, 5, "555555555555", 5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " in posture " << c.startPosture);
        Person* person = NewPerson();
        person->sprite->posture = c.startPosture;
        MWOrder order;
        order.kind = c.kind;
        EXPECT_EQ(Run(*person, &order), c.statuses);
        EXPECT_EQ(person->sprite->posture, c.postureAtEnd);
        EXPECT_EQ(person->actorState, c.stateAtEnd);
        EXPECT_EQ(person->actionCode, c.actionAtEnd);
        // An order can be rewritten in place while it runs, as when mounting turns kind 15 into
        // 114 or raised hands turn 243 into 272. None of these rows may do that.
        EXPECT_EQ(order.kind, c.kind);
    }
}

// The same gunner and order are run twice, from direction 4 to 8 and then from 8 to 12. The
// difference between the runs is the engine's mainMobile, which decides whether action 154 is left
// behind.
TEST_F(HumanOrdersTest, TurningAtTheGuns)
{
    MWElementObject gun;
    Person* gunner = NewPerson();
    gunner->gun = &gun;
    gunner->sprite->posture = 13;
    gunner->sprite->targetDirection = 8;
    MWOrder turn;
    turn.kind = 224;
    EXPECT_EQ(Run(*gunner, &turn), "223");
    // The gun's own sprite is turned along with the gunner, though the order was given to the
    // gunner alone.
    EXPECT_EQ(gun.sprite->direction, 8);
    EXPECT_EQ(gunner->actionCode, 0) << "no big gun in the level";
    MWElementMobile bigGun;
    engine->mainMobile = &bigGun;
    gunner->sprite->targetDirection = 12;
    EXPECT_EQ(Run(*gunner, &turn), "223");
    EXPECT_EQ(gunner->actionCode, 154);
    // bigGun is a local of this test while the engine belongs to the fixture, so the pointer has
    // to be cleared before the object goes out of scope.
    engine->mainMobile = nullptr;
}

// With moveState at 3 the order ends on its third call: 1, 2, 3. Posture 13 is set although no gun
// is attached.
TEST_F(HumanOrdersTest, CountdownAtTheGun)
{
    Person* gunner = NewPerson();
    gunner->moveState = 3;
    MWOrder wait;
    wait.kind = 229;
    EXPECT_EQ(Run(*gunner, &wait), "123");
    EXPECT_EQ(gunner->sprite->posture, 13);
}

// The rider's order has no length of its own: it hands back the horse's orderStatus. The status is
// written by hand here, so the horse is not ticked. State 1 or 2 tells the two kinds apart while
// riding, and the end puts it back to 0.
TEST_F(HumanOrdersTest, RidingFollowsTheHorsesStatus)
{
    auto* mount = NewActor<MWElementActorHorse>();
    Person* rider = NewPerson();
    rider->horse = mount;
    for (int32_t kind : {18, 19}) {
        MWOrder ride;
        ride.kind = kind;
        mount->orderStatus = 1;
        EXPECT_EQ(rider->ExecuteOrder(&ride), 1);
        EXPECT_EQ(rider->sprite->posture, 1);
        EXPECT_EQ(rider->actorState, kind == 18 ? 1 : 2);
        mount->orderStatus = 3;
        EXPECT_EQ(rider->ExecuteOrder(&ride), 3);
        EXPECT_EQ(rider->actorState, 0);
    }
}

// The phrase depends on the kind and on the step's command together: 33 after a hit gives 1, 33
// after command 48 gives 2, and 201 after a hit gives 2. The voice line is 7 in all three rows.
TEST_F(HumanOrdersTest, DyingSaysWhatKilledAndDiesOnce)
{
    struct Case {
        int32_t kind;
        int32_t command;
        uint16_t phrase;
    } cases[] = {{33, MWStepCommand::kHit, 1}, {33, 48, 2}, {201, MWStepCommand::kHit, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " after " << c.command);
        Person* person = NewPerson();
        MWOrder* order = StepOrder(*person, c.kind, c.command);
        // newOrder marks the first call of an order. Stepping by hand instead of through Run lets
        // the test read the death count between the start and the end, but it must then set and
        // clear the flag itself.
        person->newOrder = 1;
        EXPECT_EQ(person->ExecuteOrder(order), 1);
        // Killed by a step: the death counts at once, shot dead when the play ends.
        EXPECT_EQ(person->deaths, c.kind == 33 ? 1 : 0);
        EXPECT_EQ(person->said.phrases, std::vector<uint16_t>{c.phrase});
        EXPECT_EQ(person->said.lines, std::vector<uint16_t>{7});
        person->newOrder = 0;
        int32_t status = 0;
        // The limit of 12 ticks keeps the test from hanging if the order does not end. In that
        // case the checks below fail instead.
        for (int tick = 0; tick < 12 && status != 3; ++tick) status = person->ExecuteOrder(order);
        // One death for both kinds by now: for 33 the end must not add a second to the one counted
        // at the start, for 201 the end is what adds it.
        EXPECT_EQ(person->deaths, 1);
        EXPECT_EQ(person->actionCode, 210);
    }
}

// The statuses of kind 84 repeat after six ticks: 1 2 2 0 2 2, then 1 again. The explicit limit of
// 9 is what ends this run.
TEST_F(HumanOrdersTest, LowPostureKeepsRunningAndFadeEndsAtOnce)
{
    Person* person = NewPerson();
    MWOrder low;
    low.kind = 84;
    // The ended play reports 1 again and again: the order never ends.
    EXPECT_EQ(Run(*person, &low, 9), "122022122");
    EXPECT_EQ(person->sprite->posture, 5);

    // 1.5 seconds become 30 ticks, so twenty to the second; 0.04 seconds would be 0.8 of a tick
    // and are cut to 0. Negative, NaN and infinite values also have to give 0, since converting a
    // float that does not fit an integer type is undefined in C++.
    struct Case {
        float seconds;
        int32_t ticks;
    } fades[] = {{1.5f, 30},
                 {0.04f, 0},
                 {-2.0f, 0},
                 {std::numeric_limits<float>::quiet_NaN(), 0},
                 {std::numeric_limits<float>::infinity(), 0}};
    // The same person takes all the rows, so the second one also shows that a fade of no length
    // overwrites the 30 ticks left by the first.
    for (const Case& c : fades) {
        SCOPED_TRACE(c.seconds);
        MWOrder fade;
        fade.kind = 216;
        fade.value = c.seconds;
        fade.flagC = 0;
        EXPECT_EQ(Run(*person, &fade), "3");
        EXPECT_EQ(person->fadeTicks, c.ticks);
        EXPECT_EQ(person->fadeTicksLeft, c.ticks);
        EXPECT_EQ(person->fadeFalling, 0);
    }
}

// With a null order the actor plays its actionCode, and the call reports 1. Action 28 leaves the
// state at 0 here, while the same number given as an order ends in state 4, as the firing test
// shows.
TEST_F(HumanOrdersTest, IdleKindsPlayWithoutAnOrder)
{
    struct Case {
        int32_t action;
        int32_t posture;
        int32_t state;
    } cases[] = {{210, 14, 0}, {211, 2, 0}, {213, 0, 4}, {271, 2, 0}, {28, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        Person* person = NewPerson();
        person->actionCode = c.action;
        EXPECT_EQ(person->ExecuteOrder(nullptr), 1);
        EXPECT_EQ(person->sprite->posture, c.posture);
        EXPECT_EQ(person->actorState, c.state);
        EXPECT_EQ(person->sprite->direction, 4) << "the lying play turns back";
    }
}

// ---------------------------------------------------------------------------------------------
// Shooting.

TEST_F(HumanOrdersTest, FiringOnFootTakesARoundAndIsHeard)
{
    // The log has to be on before the first shot, because the Broadcasts checks below count the
    // events in it.
    engine->eventLogSwitch = 1;
    MWFirearm rifle;
    Person* target = NewPerson();
    target->sprite->SetPosition(VCGeoPoint2D(200, 100));
    target->sprite->Update();

    // This character has a weapon but no rounds, so the order ends on its first call with a voice
    // line and no shot. Its attempt also stays out of the log: the single type 0 event counted
    // further down belongs to the loaded character.
    Character* empty = NewPerson<Character>();
    empty->weapon = &rifle;
    MWOrder first;
    first.kind = 28;
    first.target = target;
    EXPECT_EQ(Run(*empty, &first), "3");
    EXPECT_EQ(empty->lastVoiceLine, 10) << "Hollis's empty-weapon line";
    EXPECT_TRUE(empty->said.shotAt.empty());

    Character* loaded = NewPerson<Character>();
    loaded->weapon = &rifle;
    loaded->roundsLoaded = 2;
    MWOrder second;
    second.kind = 28;
    second.target = target;
    EXPECT_EQ(Run(*loaded, &second), "1220223");
    ASSERT_EQ(loaded->said.shotAt.size(), 1u);
    EXPECT_EQ(loaded->said.shotAt[0], target);
    // Two rounds become one. The double's ShootAt does not take a round, so the order does it
    // around the shot.
    EXPECT_EQ(loaded->roundsLoaded, 1);
    EXPECT_EQ(loaded->actionCode, 28);
    EXPECT_EQ(loaded->actorState, 4);
    // The order was given a target but no point. Running it filled in the point from the target's
    // position.
    EXPECT_EQ(second.point, VCGeoPoint2D(200, 100));
    EXPECT_EQ(Broadcasts(0), 1u);

    // An NPC fires whatever its rounds; a villain in a fight is heard as type 3.
    Villain* villain = NewPerson<Villain>();
    villain->weapon = &rifle;
    // The state decides the event type. WhoIsHeardShooting leaves the state as created and gets
    // type 2 for a villain, where this one gives 3.
    villain->state = 11;
    MWOrder third;
    third.kind = 28;
    third.target = target;
    Run(*villain, &third);
    EXPECT_EQ(villain->said.shotAt.size(), 1u);
    // The count started at 0 and is still taken down by one. A check for rounds that stopped an
    // NPC at 0 would break this case.
    EXPECT_EQ(villain->roundsLoaded, -1);
    EXPECT_EQ(Broadcasts(3), 1u);

    // Without a weapon nothing is fired and no round is taken.
    Villain* unarmed = NewPerson<Villain>();
    MWOrder fourth;
    fourth.kind = 28;
    fourth.target = target;
    Run(*unarmed, &fourth);
    EXPECT_TRUE(unarmed->said.shotAt.empty());
    EXPECT_EQ(unarmed->roundsLoaded, 0);
}

TEST_F(HumanOrdersTest, TrailShotMarksTwoPointsOnTwoFrames)
{
    // What makes this a trail weapon is a marker value in its damage tables, written here at the
    // first maximum and the last minimum.
    MWFirearm trail;
    trail.maxDamage[0] = MWFirearm::kTrailMark;
    trail.minDamage[MWFirearm::kDamagePoints - 1] = MWFirearm::kTrailMark;
    engine->eventLogSwitch = 1;
    Villain* villain = NewPerson<Villain>();
    villain->weapon = &trail;
    MWOrder order;
    order.kind = 28;
    // No target is set, only a point to aim at, and the marks are still made.
    order.point = VCGeoPoint2D(200, 100);
    Run(*villain, &order);
    MWVector3D body;
    villain->GetBodyPoint(body);
    const auto& now = engine->GetShotTraces(false);
    const auto& next = engine->GetShotTraces(true);
    ASSERT_EQ(now.size(), 1u);
    ASSERT_EQ(next.size(), 1u);
    // The marks lie at 0.3 and 0.7 of the way from the body to the aim point. Were body.x 100,
    // they would be at 130 and 170. The aim point is at height 0, so the second mark keeps 1 - 0.7
    // = 0.3 of the body's height.
    EXPECT_FLOAT_EQ(now[0].x, body.x + 0.3f * (200 - body.x));
    EXPECT_FLOAT_EQ(next[0].x, body.x + 0.7f * (200 - body.x));
    EXPECT_FLOAT_EQ(next[0].z, body.z * 0.3f);
    EXPECT_EQ(engine->eventLog.GetCount(), 0u) << "a villain's trail shot is not heard";
}

TEST_F(HumanOrdersTest, SaddleShotTurnsTheHorseToo)
{
    MWFirearm rifle;
    auto* mount = NewActor<MWElementActorHorse>();
    Villain* rider = NewPerson<Villain>();
    rider->weapon = &rifle;
    rider->horse = mount;
    // Both values start at 4, so that the 8 expected below can be put down to the order. The point
    // (100, 200) lies straight down from the rider at (100, 100), which is direction 8.
    mount->sprite->direction = mount->sprite->targetDirection = 4;
    MWOrder order;
    order.kind = 17;
    order.point = VCGeoPoint2D(100, 200);
    EXPECT_EQ(Run(*rider, &order), "1220223");
    EXPECT_EQ(mount->sprite->targetDirection, 8);
    EXPECT_EQ(rider->sprite->targetDirection, 8);
    EXPECT_TRUE(rider->said.shotAt.empty()) << "a shot at a point is no shot at an element";
    EXPECT_EQ(rider->sprite->posture, 1);
    EXPECT_EQ(rider->actorState, 0);
}

// The gun orders need weapon data, so these tests write a weapons file under the working directory
// and load it through the arms trader. The directory is made first because the file is written
// into it; create_directories accepts one that already exists.
class HumanGunTest : public HumanOrdersTest {
protected:
    void SetUp() override
    {
        HumanOrdersTest::SetUp();
        std::filesystem::create_directories("data/configuration");
    }
    // The trader is a shared instance, so each gun test loads the weapons it needs at its start. A
    // failed ASSERT leaves just this helper, which must return void for that, and the test body
    // goes on.
    void LoadGuns(uint16_t pellets, bool withGuns = true)
    {
        CatalogueWriter::WeaponRecord machineGun;
        machineGun.id = MWArmsTrader::kMachineGunId;
        machineGun.pelletsPerShot = pellets;
        CatalogueWriter::WeaponRecord mounted;
        mounted.id = MWArmsTrader::kMountedGunId;
        CatalogueWriter::WeaponRecord rifle;
        rifle.id = 3;
        // The rifle is in the file in both cases. Without the guns the file is therefore still a
        // normal one with a record in it, and what is missing is the two gun ids.
        std::vector<CatalogueWriter::WeaponRecord> records{rifle};
        if (withGuns) {
            records.push_back(machineGun);
            records.push_back(mounted);
        }
        ASSERT_TRUE(
            CatalogueWriter::WeaponsFileBytes(records).WriteFile(CatalogueWriter::kWeaponsPath));
        ASSERT_TRUE(MWArmsTrader::Instance()->LoadWeaponProfiles());
    }
};

TEST_F(HumanGunTest, BurstFiresAtMostFiveAndNeverEmpty)
{
    LoadGuns(2);
    // With 2 pellets a shot, five shots take 10 from 20 and leave 10. With 3 left, five shots are
    // still fired and the count stops at 0; a plain 3 - 10 in uint16_t would wrap to 65529. With 0
    // the order ends on its first call.
    struct Case {
        uint16_t ammunition;
        const char* statuses;
        size_t shots;
        uint16_t left;
    } cases[] = {{20, "1220223", 5, 10}, {3, "1220223", 5, 0}, {0, "3", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ammunition);
        Villain* gunner = NewPerson<Villain>();
        Person* target = NewPerson();
        MWElementObject gun;
        gun.quantity = c.ammunition;
        gunner->gun = &gun;
        MWOrder burst;
        burst.kind = 69;
        burst.target = target;
        EXPECT_EQ(Run(*gunner, &burst), c.statuses);
        EXPECT_EQ(gunner->said.shotAt.size(), c.shots);
        EXPECT_EQ(gun.quantity, c.left);
    }
}

TEST_F(HumanGunTest, GunsWithoutTheirWeaponFireNothing)
{
    LoadGuns(1, false);
    Villain* gunner = NewPerson<Villain>();
    Person* target = NewPerson();
    MWElementObject gun;
    // The gun has ammunition, so neither order can hold its fire for lack of it. What is missing
    // is the weapon record, and then the quantity must stay untouched.
    gun.quantity = 9;
    gunner->gun = &gun;
    MWOrder burst;
    burst.kind = 69;
    burst.target = target;
    Run(*gunner, &burst);
    MWOrder big;
    big.kind = 153;
    big.target = target;
    Run(*gunner, &big);
    EXPECT_TRUE(gunner->said.shotAt.empty());
    EXPECT_EQ(gun.quantity, 9);
}

TEST_F(HumanGunTest, BigGunShootsEveryTickAndLeavesAnIdleGunner)
{
    LoadGuns(1);
    Villain* gunner = NewPerson<Villain>();
    Person* target = NewPerson();
    MWElementObject gun;
    gunner->gun = &gun;
    MWOrder big;
    big.kind = 153;
    big.target = target;
    EXPECT_EQ(Run(*gunner, &big), "1220223");
    // Seven ticks, seven shots: the start and the end count as well as the action frame, unlike
    // the burst, whose number of shots is capped at five.
    EXPECT_EQ(gunner->said.shotAt.size(), 7u);
    // The order itself lets go of the gun at its end, while posture 13 and action 154 remain.
    EXPECT_EQ(gunner->gun, nullptr);
    EXPECT_EQ(gunner->actionCode, 154);
    EXPECT_EQ(gunner->sprite->posture, 13);
}

// Nothing but posture 13 and the engine's mainMobile ties the person to the big gun here, as the
// gun pointer is not set. Kind 31 is the counterexample that must leave the gun alone.
TEST_F(HumanOrdersTest, BigGunIsReleasedByTheKindsThatThrowItsGunner)
{
    MWElementMobile bigGun;
    engine->mainMobile = &bigGun;
    for (int32_t kind : {30, 32, 33, 201, 222, 31}) {
        SCOPED_TRACE(kind);
        // One big gun serves all the passes, so its flag is put back before each. Otherwise the
        // release in an earlier pass would hide a missing one, and kind 31 would find it already
        // set.
        bigGun.active = 0;
        Person* gunner = NewPerson();
        gunner->sprite->posture = 13;
        MWOrder order;
        order.kind = kind;
        order.direction = VCGeoVector2D(0, 0);
        gunner->newOrder = 1;
        gunner->ExecuteOrder(&order);
        const bool released = kind != 31;
        EXPECT_EQ(bigGun.active, released ? 1 : 0);
        if (released) {
            // The release moves the gunner ten units from the usual 100 and turns him to direction
            // 1. For 222 a half turn follows, 1 + 8 = 9.
            EXPECT_FLOAT_EQ(gunner->sprite->groundPoint.x, 110.0f);
            // Thrown back by nothing, 222 ends at once and lies turned round.
            const uint16_t facing = kind == 222 ? 9 : 1;
            EXPECT_EQ(gunner->sprite->direction, facing);
            EXPECT_EQ(gunner->sprite->targetDirection, facing);
        }
    }
    engine->mainMobile = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Horses.

TEST_F(HumanOrdersTest, MountingAHorseWithoutSaddleStepsOffAgain)
{
    // The order is stepped by hand, because the saddle has to vanish between the first call, which
    // links horse and rider, and the second.
    auto* mount = NewActor<MWElementActorHorse>();
    Person* rider = NewPerson();
    MWOrder* order = StepOrder(*rider, 15, MWStepCommand::kMount);
    rider->currentStep->target = mount;
    MWElementObject saddle;
    mount->saddleElement = &saddle;
    rider->newOrder = 1;
    EXPECT_EQ(rider->ExecuteOrder(order), 1);
    EXPECT_EQ(rider->horse, mount);
    EXPECT_EQ(mount->rider, rider);
    EXPECT_EQ(mount->parked, 1);
    EXPECT_EQ(mount->reservedRider, rider);
    EXPECT_EQ(rider->sprite->posture, 1);
    // The saddle is gone before the rider sits up.
    mount->saddleElement = nullptr;
    rider->newOrder = 0;
    // The order is rewritten in place through the same pointer, so the old serial must be kept to
    // see the change. Kind 114 then counts as a new order, though the caller still holds the old
    // one.
    const int32_t serial = order->serial;
    EXPECT_EQ(rider->ExecuteOrder(order), 1);
    EXPECT_EQ(order->kind, 114);
    EXPECT_NE(order->serial, serial);
    EXPECT_EQ(rider->sprite->posture, 0);
    // Running the rewritten order from its start plays the stepping off in full. By its end the
    // links on both sides are cleared.
    EXPECT_EQ(Run(*rider, order), "1220223");
    EXPECT_EQ(rider->horse, nullptr);
    EXPECT_EQ(mount->rider, nullptr);
    EXPECT_EQ(rider->actionCode, 0);
}

TEST_F(HumanOrdersTest, MountingAndDismounting)
{
    auto* mount = NewActor<MWElementActorHorse>();
    MWElementObject saddle;
    mount->saddleElement = &saddle;
    Person* rider = NewPerson();
    MWOrder* order = StepOrder(*rider, 15, MWStepCommand::kMount);
    rider->currentStep->target = mount;
    EXPECT_EQ(Run(*rider, order), "1220223");
    EXPECT_EQ(rider->actionCode, 16);
    EXPECT_EQ(rider->horse, mount);

    // Dismounting uses the pair left by the mounting above. Both links must go, as a horse that
    // kept its rider would point at someone now on foot, and a relocation is left pending.
    MWOrder off;
    off.kind = 20;
    EXPECT_EQ(Run(*rider, &off), "1220223");
    EXPECT_EQ(rider->horse, nullptr);
    EXPECT_EQ(mount->rider, nullptr);
    EXPECT_EQ(rider->relocationPending, 1);
    EXPECT_EQ(rider->sprite->posture, 0);

    // A horse out of reach is not mounted.
    auto* far = NewActor<MWElementActorHorse>();
    // The far horse gets the same saddle as the first, so the distance is what makes the order end
    // at once.
    far->saddleElement = &saddle;
    far->sprite->SetPosition(VCGeoPoint2D(400, 400));
    far->sprite->Update();
    Person* walker = NewPerson();
    MWOrder* again = StepOrder(*walker, 15, MWStepCommand::kMount);
    walker->currentStep->target = far;
    EXPECT_EQ(Run(*walker, again), "3");
    EXPECT_EQ(walker->horse, nullptr);
}

TEST_F(HumanOrdersTest, ThrownOffTheHorseFollowsTheHorsesPlay)
{
    // The outcome depends on health and stunning. A living rider lies in posture 2 and receives
    // one event; a living but stunned one receives none and is instead registered with the watcher
    // as a body to check. One with no health lies in 14 with action 210, with neither event nor
    // registration.
    struct Case {
        int16_t health;
        uint8_t stunned;
        int32_t action;
        int32_t posture;
        size_t events;
        bool registered;
    } cases[] = {{20, 0, 211, 2, 1, false}, {20, 1, 211, 2, 0, true}, {0, 0, 210, 14, 0, false}};
    // Another NPC, among whose bodies to check a registered rider goes.
    Villain* watcher = NewPerson<Villain>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        auto* mount = NewActor<MWElementActorHorse>();
        Villain* rider = NewPerson<Villain>();
        rider->health = c.health;
        rider->stunned = c.stunned;
        // Linked in both directions by hand, so that the end of the fall has both sides to undo.
        rider->horse = mount;
        mount->rider = rider;
        MWOrder thrown;
        thrown.kind = 21;
        mount->orderStatus = 1;
        EXPECT_EQ(rider->ExecuteOrder(&thrown), 1);
        EXPECT_EQ(rider->sprite->posture, 8);
        // The round brackets mean a count and a value: one phrase 18 for a living rider, an empty
        // list for a dead one. Braces would mean a list of the two numbers.
        EXPECT_EQ(rider->said.phrases, std::vector<uint16_t>(c.health > 0 ? 1 : 0, 18));
        mount->orderStatus = 3;
        EXPECT_EQ(rider->ExecuteOrder(&thrown), 3);
        EXPECT_EQ(rider->actionCode, c.action);
        EXPECT_EQ(rider->sprite->posture, c.posture);
        EXPECT_EQ(rider->horse, nullptr);
        EXPECT_EQ(mount->rider, nullptr);
        EXPECT_EQ(rider->receivedEvents.size(), c.events);
        EXPECT_EQ(watcher->bodiesToCheck.IndexOf(rider, true) >= 0, c.registered);
        EXPECT_EQ(watcher->attentionList.IndexOf(rider, true), -1);
    }
}

// ---------------------------------------------------------------------------------------------
// Falls and raised hands.

TEST_F(HumanOrdersTest, FallsInPlaceWithoutAClimbingAreaOrConnection)
{
    MWSectorLift ladder;
    // The casts give both entries one type, which the braced list needs. A person with no area and
    // one on a ladder without a connection must both end at once without moving.
    for (MWSector* area : {static_cast<MWSector*>(nullptr), static_cast<MWSector*>(&ladder)}) {
        for (int32_t kind : {226, 227}) {
            SCOPED_TRACE(kind);
            Person* person = NewPerson();
            person->sprite->motionArea = area;
            MWOrder fall;
            fall.kind = kind;
            EXPECT_EQ(Run(*person, &fall), "3");
            EXPECT_EQ(person->sprite->posture, kind == 226 ? 2 : 14);
            EXPECT_EQ(person->sprite->groundPoint, VCGeoPoint2D(100, 100));
        }
    }
}

TEST_F(HumanOrdersTest, FallFromALadderStartsAtItsConnection)
{
    // The connection joins the ladder at (100, 100) to the ground at (100, 140) on layer 3. Asked
    // for its first connection, the ladder answers with the far side's point, area and layer, and
    // that is where a fall begins.
    MWSectorLift ladder;
    MWSectorMotionArea ground;
    MWConnection foot;
    foot.sideA = &ladder;
    foot.sideB = &ground;
    foot.pointA = VCGeoPoint2D(100, 100);
    foot.pointB = VCGeoPoint2D(100, 140);
    foot.layerB = 3;
    ladder.AddConnection(&foot, 1);
    EXPECT_EQ(ladder.GetFirstConnectionSpot(), VCGeoPoint2D(100, 140));
    EXPECT_EQ(ladder.GetFirstConnectionArea(), &ground);
    EXPECT_EQ(ladder.GetFirstConnectionLayer(), 3);
    // An area without connections answers null and layer 0, so a caller has to test the area
    // before using it.
    MWSectorMotionArea lone;
    EXPECT_EQ(lone.GetFirstConnectionArea(), nullptr);
    EXPECT_EQ(lone.GetFirstConnectionLayer(), 0);

    Character* climber = NewPerson<Character>();
    climber->sprite->motionArea = &ladder;
    climber->sprite->direction = climber->sprite->targetDirection = 0;
    // The abilities are disabled first, so that abilitiesSaved being 0 at the end shows that the
    // fall gave them back.
    climber->DisableAbilities();
    MWOrder fall;
    fall.kind = 226;
    const std::string statuses = Run(*climber, &fall, 30);
    EXPECT_EQ(statuses.back(), '3');
    EXPECT_EQ(climber->sprite->motionArea, &ground);
    EXPECT_EQ(climber->sprite->layer, 3);
    EXPECT_EQ(climber->abilitiesSaved, 0);
    EXPECT_EQ(climber->sprite->posture, 2);
    // Facing up the screen, the fall carries the person down from the connection's foot.
    EXPECT_GT(climber->sprite->groundPoint.y, 140.0f);
}

TEST_F(HumanOrdersTest, HandsUpLowerWithoutAHolder)
{
    Person* holder = NewPerson();
    holder->actionCode = 112;
    // The holder stands straight down from the person, hence the target direction 8 checked below.
    // As long as the step has this target, the order stays at kind 243.
    holder->sprite->SetPosition(VCGeoPoint2D(100, 200));
    holder->sprite->Update();
    Person* person = NewPerson();
    MWOrder* order = StepOrder(*person, 243, MWStepCommand::kWarning);
    person->currentStep->target = holder;
    person->newOrder = 1;
    EXPECT_EQ(person->ExecuteOrder(order), 1);
    EXPECT_EQ(order->kind, 243);
    EXPECT_EQ(person->sprite->currentFrame, 1) << "a standing person's hands go up at once";
    EXPECT_EQ(person->sprite->targetDirection, 8);

    // Without a target the next call turns the order into 272, which ends in action 211. The
    // facing is saved first, because lowering the hands must not turn the person.
    person->currentStep->target = nullptr;
    const uint16_t facing = person->sprite->direction;
    person->newOrder = 0;
    person->ExecuteOrder(order);
    EXPECT_EQ(order->kind, 272);
    EXPECT_EQ(Run(*person, order).back(), '3');
    EXPECT_EQ(person->actionCode, 211);
    EXPECT_EQ(person->sprite->direction, facing);
}

TEST_F(HumanOrdersTest, StrikeHitsTheFirstHumanInFront)
{
    Person* striker = NewPerson();
    // The person behind is made first and is as far away, 30 units, as the one in front. Facing 4
    // means larger x, so it is the direction and neither distance nor age that must pick inFront.
    Person* behind = NewPerson();
    behind->sprite->SetPosition(VCGeoPoint2D(70, 100));
    behind->sprite->Update();
    Person* inFront = NewPerson();
    inFront->sprite->SetPosition(VCGeoPoint2D(130, 100));
    inFront->sprite->Update();
    MWOrder* order = StepOrder(*striker, 233);
    striker->currentStep->count = 7;
    // Counted after StepOrder, so that whatever it sets up is left out and the difference of one
    // is the strike's own sequence.
    const size_t before = Manager().sequences.size();
    Run(*striker, order);
    ASSERT_EQ(Manager().sequences.size(), before + 1);
    const MWSequenceElement* hit = Manager().sequences.back()->elements.front().get();
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->command, MWStepCommand::kHit);
    EXPECT_EQ(hit->actor, inFront);
    EXPECT_EQ(hit->target, striker);
    // The step's count is passed on as valueA. As KnockedBackAlongTheBlow shows, valueB is the
    // length of the push and valueC its direction, so this hit throws the victim 20 units along
    // the striker's facing.
    EXPECT_EQ(hit->valueA, 7);
    EXPECT_EQ(hit->valueB, 20);
    EXPECT_EQ(hit->valueC, 4);
}

// ---------------------------------------------------------------------------------------------
// Climbing.

TEST_F(HumanOrdersTest, ClimbingStepsSetPosturesAndMarkThePassageEnd)
{
    MWSectorLift ladder;
    // The low four bits of 0x2C are 12, which is the direction expected of the climbers on the
    // ladder.
    ladder.riderFacing = 0x2C;
    // The flag onLadder decides whether the climber's sprite is placed on the ladder beforehand.
    // The row for 194 starts there in posture 0 and ends in 4, while 12 begins in 4 off the ladder
    // and ends in 0.
    struct Case {
        int32_t kind;
        bool onLadder;
        int32_t firstPosture;
        int32_t firstState;
        int32_t postureAtEnd;
        int32_t stateAtEnd;
        uint8_t passageEnd;
    } cases[] = {
        {4, false, 0, 1, 0, 0, 1},  {11, true, 4, 1, 4, 0, 0},  {14, true, 4, 1, 4, 0, 1},
        {12, false, 4, 1, 0, 0, 1}, {194, true, 0, 1, 4, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Person* climber = NewPerson();
        if (c.onLadder) climber->sprite->motionArea = &ladder;
        MWOrder* order = StepOrder(*climber, c.kind, MWStepCommand::kPassage);
        order->point = VCGeoPoint2D(100, 60);
        // The point is 40 units up from the start, so the climb needs more than Run's usual twelve
        // ticks. The exact number is left open and just the last status is checked.
        const std::string statuses = Run(*climber, order, 40);
        EXPECT_EQ(statuses.back(), '3') << statuses;
        EXPECT_EQ(firstPosture, c.firstPosture);
        EXPECT_EQ(firstState, c.firstState);
        EXPECT_EQ(climber->sprite->posture, c.postureAtEnd);
        EXPECT_EQ(climber->actorState, c.stateAtEnd);
        // The mark is set at the end by all kinds in the table but 11.
        EXPECT_EQ(climber->sprite->spareByte, c.passageEnd);
        if (c.onLadder) {
            EXPECT_EQ(climber->sprite->direction, 12) << "the ladder's facing";
        }
        if (c.kind != 4 && c.kind != 194) {
            EXPECT_EQ(order->flagC, 0);
        }
        // This kind leaves its move as a pending relocation to the order's point.
        if (c.kind == 194) {
            EXPECT_EQ(climber->relocationPending, 1);
            EXPECT_EQ(climber->relocationPoint, VCGeoPoint2D(100, 60));
        }
    }
}

// Kind 11 and the point are the same as in the climbing table; the step's command is kWait instead
// of kPassage. That alone keeps the order running and the climber in place.
TEST_F(HumanOrdersTest, WaitingOnALadderHoldsTheClimb)
{
    Person* climber = NewPerson();
    MWOrder* order = StepOrder(*climber, 11, MWStepCommand::kWait);
    order->point = VCGeoPoint2D(100, 60);
    EXPECT_EQ(Run(*climber, order, 6), "122222");
    EXPECT_EQ(climber->sprite->groundPoint, VCGeoPoint2D(100, 100));
}

// ---------------------------------------------------------------------------------------------
// Pushes and the machine gun.

TEST_F(HumanOrdersTest, KnockedBackAlongTheBlow)
{
    Person* person = NewPerson();
    MWOrder* order = StepOrder(*person, 32, MWStepCommand::kHit);
    // A push of 12 along direction 4 moves the person from x = 100 to 112 and leaves y alone. The
    // check allows a small tolerance, as the position is a float.
    person->currentStep->valueB = 12;
    person->currentStep->valueC = 4;
    const std::string statuses = Run(*person, order, 30);
    EXPECT_EQ(statuses.back(), '3') << statuses;
    EXPECT_EQ(firstPosture, 8);
    EXPECT_EQ(person->sprite->posture, 2);
    EXPECT_EQ(person->actionCode, 211);
    EXPECT_NEAR(person->sprite->groundPoint.x, 112.0f, 0.01f);
    EXPECT_NEAR(person->sprite->groundPoint.y, 100.0f, 0.01f);
    // Facing the blow while thrown, then turned round to lie.
    EXPECT_EQ(person->sprite->direction, 4);
    EXPECT_EQ(person->said.phrases, std::vector<uint16_t>{3});
    EXPECT_EQ(person->said.lines, std::vector<uint16_t>{9});
}

TEST_F(HumanOrdersTest, ThrownBackDeadAlongTheVector)
{
    Person* person = NewPerson();
    MWOrder order;
    order.kind = 223;
    // Here the push comes from the order's own vector, without a step: (0, 16) takes y from 100 to
    // 116.
    order.direction = VCGeoVector2D(0, 16);
    const std::string statuses = Run(*person, &order, 30);
    EXPECT_EQ(statuses.back(), '3') << statuses;
    EXPECT_EQ(firstPosture, 14);
    EXPECT_EQ(person->actionCode, 210);
    EXPECT_NEAR(person->sprite->groundPoint.y, 116.0f, 0.01f);
}

// The gun's active flag is 0 while someone mans it. The hit frees it at once, and at the end the
// gunner takes it back if it is still free, or else drops his pointer and stands up in posture 0.
TEST_F(HumanOrdersTest, HitAtTheMachineGunReturnsToItUnlessTaken)
{
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken);
        MWElementObject gun;
        gun.active = 0;
        gun.sprite->SetPosition(VCGeoPoint2D(150, 100));
        gun.sprite->Update();
        Person* gunner = NewPerson();
        gunner->gun = &gun;
        MWOrder hit;
        hit.kind = 91;
        gunner->newOrder = 1;
        EXPECT_EQ(gunner->ExecuteOrder(&hit), 1);
        EXPECT_EQ(gun.active, 1);
        EXPECT_EQ(gunner->sprite->posture, 13);
        // Stands for another person manning the gun during the play. It has to come between the
        // first call, which sets the flag to 1, and the last, which looks at it.
        if (taken) gun.active = 0;
        gunner->newOrder = 0;
        int32_t status = 0;
        for (int tick = 0; tick < 12 && status != 3; ++tick) status = gunner->ExecuteOrder(&hit);
        EXPECT_EQ(status, 3);
        EXPECT_EQ(gunner->gun, taken ? nullptr : &gun);
        EXPECT_EQ(gunner->sprite->posture, taken ? 0 : 13);
        // The flag is 0 in both cases, so it cannot tell them apart: either the gunner is back or
        // the other one still has the gun.
        EXPECT_EQ(gun.active, 0);
        if (!taken) {
            EXPECT_EQ(gunner->relocationPoint, VCGeoPoint2D(150, 100));
        }
    }
}

// BroadcastShot is called directly, without an order. A type of -1 means that no event may be
// logged: this holds for kFenwu, and for a villain whose behaviourCode is 112.
TEST_F(HumanOrdersTest, WhoIsHeardShooting)
{
    MWFirearm rifle;
    engine->eventLogSwitch = 1;
    struct Case {
        uint32_t kind;
        int32_t behaviourCode;
        int32_t type;
    } cases[] = {{MWElementKind::kFenwu, 0, -1},
                 {MWElementKind::kHollis, 0, 0},
                 {MWElementKind::kVillain, 0, 2},
                 {MWElementKind::kVillain, 112, -1},
                 {MWElementKind::kCivilian, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Emptied for each row, so that the count and the entry at index 0 belong to this shooter.
        engine->eventLog.RemoveAll();
        Villain* shooter = NewPerson<Villain>();
        shooter->kind = c.kind;
        shooter->behaviourCode = c.behaviourCode;
        shooter->BroadcastShot(&rifle);
        // An ASSERT, because the check below reads the first entry, which must exist.
        ASSERT_EQ(engine->eventLog.GetCount(), c.type < 0 ? 0u : 1u);
        if (c.type >= 0) {
            EXPECT_EQ(engine->eventLog.GetAt(0)->type, c.type);
        }
    }
}

} // namespace
