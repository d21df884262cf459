// Human combat under fixed seeds: the hit-chance table, the damage roll's distance, the humans a
// pellet meets on its way, missed shots and their marks, shots at humans and at other elements,
// firing at a point, and the handling of posse members who enter an occupied building.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Elements/MWArmsTrader.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementActorNPCCivilian.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWFirearm.h"
#include "Platform/ShellRandom.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWOlmedo.h"
#include "World/MWConnection.h"
#include "World/MWSectorBuilding.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"
#include "support/TestElement.h"
#include "support/World/GridTestSupport.h"

using namespace actortest;

namespace {

using Human = MWElementActorHuman;

// What a test reads of a hit step that an element accepted.
struct Hit {
    // A copy of the step's own command. HitsOn already filters on 47, so tests that compare it
    // merely confirm that filter.
    int32_t command;
    // Taken from the step's valueA. It may hold a marker such as MWFirearm::kLethalDamage instead
    // of a number of health points.
    uint16_t damage;
    // Taken from the step's target: in a hit step the actor is the one who is hit and the target
    // is the one who fired.
    MWElement* shooter;
};

// A person whose accuracy, lethal shots and phrases the test controls.
template <class Base>
class Person : public Base {
public:
    using Base::Base;
    // The overrides read plain fields at every call, so a test can change a person between two
    // shots without making a new one.
    int32_t GetAccuracy() override { return accuracy; }
    int32_t GetSecondaryAccuracy() override { return secondaryAccuracy; }
    // The argument is ignored, so a person set to lethal answers the same whatever the caller
    // passes.
    bool HasLethalShots(bool) override { return lethal; }
    // Records the code and runs nothing of the base class, so a phrase has no effect beyond its
    // entry in the list.
    void SayPhrase(uint16_t code, uint32_t flags) override
    {
        phrases.push_back(code);
        (void)flags;
    }
    int32_t accuracy = 100;
    int32_t secondaryAccuracy = 100;
    bool lethal = false;
    std::vector<uint16_t> phrases;
};

using Civilian = Person<UnfilteredNPC<MWElementActorNPCCivilian>>;
using Villain = Person<UnfilteredNPC<MWElementActorNPCVillain>>;
using Posse = Person<MWBrannock>;
using Olmedo = Person<MWOlmedo>;

// A weapon whose every hit deals a fixed damage; the distances it was asked for are kept.
class FixedFirearm : public MWFirearm {
public:
    // Makes no random draw. With this weapon the generator advances through the other draws of a
    // shot alone, not through the damage roll.
    uint16_t RollDamage(int32_t rangeArgument, int32_t distance) override
    {
        asked.push_back({rangeArgument, distance});
        return damage;
    }
    // Dealt by each pellet that hits: 3 pellets at the default give 30 when the shot adds them up.
    uint16_t damage = 10;
    // The first of each pair is the range argument, the second the distance. An empty list proves
    // that no damage was rolled.
    std::vector<std::pair<int32_t, int32_t>> asked;
};

// Places people at chosen points, sets up weapons and reads results back from the engine: hits
// from the sequences it holds, marks from its icons. Neither record is cleared between shots, so
// tests that fire more than once compare counts before and after.
class HumanCombatTest : public ActorFixture {
protected:
    void SetUp() override
    {
        ActorFixture::SetUp();
        // Both flags belong to the engine and change how shots are rated: maskFlag set to 1 stands
        // for night in the tests below, level25Flag set to 1 for the double-size mode. Starting
        // from 0 gives day and normal size.
        engine->maskFlag = 0;
        engine->level25Flag = 0;
        // Gives every test the same start, so its draws do not depend on which tests ran before.
        // Tests that predict single draws seed again themselves.
        ShellSeedRandom(1);
    }
    // The person is made through NewActor, then moved. The order of calls matters to tests that
    // depend on the walk through the element list.
    template <class T>
    T* At(float x, float y)
    {
        T* person = NewActor<T>();
        person->sprite->SetPosition(VCGeoPoint2D(x, y));
        person->sprite->Update();
        return person;
    }
    // The hit steps handed to an element, in the order they were sent.
    std::vector<Hit> HitsOn(const MWElement* element) const
    {
        // Collects from all sequences since the test began, not just from the last shot. The
        // newest hit is therefore at the back.
        std::vector<Hit> hits;
        for (const auto& sequence : engine->sequenceManager.sequences)
            for (const auto& step : sequence->elements)
                if (step->actor == element && step->command == 47)
                    hits.push_back({step->command, step->valueA, step->target});
        return hits;
    }
    size_t Marks() const
    {
        size_t count = 0;
        // Other kinds of icon share this list, so its plain size would not do as a count of marks.
        for (const auto& added : engine->titBits.icons)
            if (added.kind == 0) ++count;
        return count;
    }
    // A seed whose first draw walks the element list backwards (or forwards).
    static uint32_t SeedWalking(bool backwards)
    {
        // Tries seeds from 1 upwards until the first draw falls on the wanted side. The low three
        // bits give 0 to 7: 0 to 4 walk backwards, 5 to 7 forwards. The search leaves the
        // generator one draw past the seed, so the caller has to seed again with the result.
        for (uint32_t seed = 1;; ++seed) {
            ShellSeedRandom(seed);
            if (((ShellRand() & 7) < 5) == backwards) return seed;
        }
    }
    // Sets what decides hits and spread, and rules out lethal rolls through lethalPercent. The id,
    // the damage tables and dealsBlows are left as they are, so tests that need them set them
    // separately.
    static void Weapon(MWFirearm& firearm, int32_t range, uint16_t pellets, int16_t spread)
    {
        firearm.range = range;
        firearm.pelletsPerShot = pellets;
        firearm.spreadFactor = spread;
        firearm.lethalPercent = 0;
    }
};

// ---------------------------------------------------------------------------------------------
// Hit chance.

TEST_F(HumanCombatTest, HitChanceFollowsTheBandTable)
{
    struct Case {
        // Distance divided by the weapon's range: 0 is point blank, 1 the end of the range.
        float fraction;
        // Whether the target is rated as low. At 80 % of the range and full accuracy this costs 28
        // points, 95 against 67.
        bool low;
        int32_t accuracy;
        int expected;
    };
    const Case cases[] = {
        // The worked examples: 80 % of the range at 100 % accuracy.
        {0.8f, false, 100, 95},
        {0.8f, true, 100, 67},
        // Point blank is sure for everyone.
        {0.0f, false, 0, 100},
        {0.0f, true, 0, 100},
        // 0 %: start of band 25 to 36, and into band 37 to 49.
        {0.25f, false, 0, 90},
        {0.25f, true, 0, 80},
        {0.40f, false, 0, 62},
        {0.40f, true, 0, 42},
        // 50 %: band 50 to 61 at its start, and band 75 to 86.
        {0.50f, false, 50, 70},
        {0.50f, true, 50, 60},
        {0.80f, false, 50, 50},
        {0.80f, true, 50, 34},
        // 100 %: sure up to three quarters of the range.
        {0.74f, false, 100, 100},
        {0.74f, true, 100, 80},
        // The last band's end (o 13 counts as 12) and beyond the range.
        {1.0f, false, 100, 0},
        {1.0f, true, 0, 0},
        {1.01f, false, 100, 0},
    };
    // Held as a plain Human, so the call goes through the base class. The cast in the loop is
    // needed only to reach the accuracy field.
    Human* shooter = At<Person<Human>>(100, 100);
    for (const Case& c : cases) {
        static_cast<Person<Human>*>(shooter)->accuracy = c.accuracy;
        // No expected chance is 255, so a call that forgot to store its result would show in the
        // second check.
        shooter->hitChance = 255;
        const int chance = shooter->GetHitChance(c.fraction, c.low, false);
        EXPECT_EQ(chance, c.expected) << c.fraction << " low " << c.low << " at " << c.accuracy;
        EXPECT_EQ(shooter->hitChance, c.expected);
    }
}

TEST_F(HumanCombatTest, HitChanceAtNightLethalAndSecondary)
{
    auto* shooter = At<Person<Human>>(100, 100);
    // At night 40 % of the range is rated like 80 %.
    engine->maskFlag = 1;
    // The fraction is doubled before it is looked up: 0.4 becomes 0.8, which gives 95. By day the
    // same 0.4 would be sure at 100 % accuracy.
    EXPECT_EQ(shooter->GetHitChance(0.4f, false, false), 95);
    engine->maskFlag = 0;
    // The secondary shot rates with the secondary accuracy.
    shooter->secondaryAccuracy = 0;
    // The primary accuracy is still 100 and would give 95 here. The 5 shows that the last argument
    // switched to the secondary value of 0.
    EXPECT_EQ(shooter->GetHitChance(0.8f, false, true), 5);
    // Lethal shooters always hit; the byte keeps the last computed chance.
    shooter->lethal = true;
    // A fraction of 5 lies far beyond the range and would normally store 0. The 7 can survive only
    // if the lethal answer is given before anything is computed.
    shooter->hitChance = 7;
    EXPECT_EQ(shooter->GetHitChance(5.0f, true, false), 100);
    EXPECT_EQ(shooter->hitChance, 7);
}

TEST_F(HumanCombatTest, HitChanceOfFractionsWithoutAMeaningIsZero)
{
    auto* shooter = At<Person<Human>>(100, 100);
    // At 100 % accuracy near fractions are sure. A negative value taken for point blank, or a
    // large one wrapped into the near bands, would therefore answer 100 and not 0.
    const float inputs[] = {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), -0.5f, 1.005f,
                            // Far beyond the 16-bit range of g.
                            1.0e9f};
    for (float fraction : inputs) {
        shooter->hitChance = 255;
        EXPECT_EQ(shooter->GetHitChance(fraction, false, false), 0) << fraction;
        EXPECT_EQ(shooter->hitChance, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Damage.

TEST_F(HumanCombatTest, DamageDistanceForeshortensY)
{
    // The target lies 30 away in x and 75 in y. Unstretched, the distance would be about 80, so
    // the expected 104 tells the two measures apart.
    auto* shooter = At<Person<Human>>(100, 100);
    auto* target = At<Civilian>(130, 175);
    FixedFirearm firearm;
    firearm.range = 400;
    firearm.damage = 17;
    EXPECT_EQ(shooter->RollHitDamage(target, &firearm), 17);
    // sqrt(30^2 + (75 * 1.33)^2) = 104.16.
    ASSERT_EQ(firearm.asked.size(), 1u);
    // The damage roll gets the weapon's full range and the distance cut to a whole number, 104.16
    // to 104.
    EXPECT_EQ(firearm.asked[0], std::make_pair(400, 104));
}

// ---------------------------------------------------------------------------------------------
// Humans on a line.

TEST_F(HumanCombatTest, HumanOnLineWithinTheTolerance)
{
    auto* shooter = At<Posse>(0, 100);
    // The line runs along y = 100 at the height of the standing first sight point (16).
    const MWVector3D from(0, 100, 16);
    const MWVector3D to(300, 100, 16);
    // Dividing by 1.33 undoes the stretch of y: 8.27 units on the map count as 11 from the line,
    // which is too far. The limit lies between this 11 and the 9 of the next person.
    auto* off = At<Civilian>(150, 100 + 11.0f / 1.33f);
    EXPECT_EQ(shooter->FindHumanOnLine(from, to), nullptr);
    // About 6.77 units of y, counted as 9. The first civilian is still standing nearer to the
    // start, so this search also shows that he is skipped and does not end the walk.
    auto* on = At<Civilian>(200, 100 + 9.0f / 1.33f);
    EXPECT_EQ(shooter->FindHumanOnLine(from, to), on);
    // Beyond the end of the segment, out of the search box.
    on->sprite->SetPosition(VCGeoPoint2D(320, 100));
    on->sprite->Update();
    EXPECT_EQ(shooter->FindHumanOnLine(from, to), nullptr);
    (void)off;
}

TEST_F(HumanCombatTest, HumanOnLineTakesTheStrictlyNearestInEitherWalk)
{
    auto* shooter = At<Posse>(0, 100);
    const MWVector3D from(0, 100, 16);
    const MWVector3D to(300, 100, 16);
    // Stands exactly on the line yet must lose to people 4 units beside it: nearness is counted
    // from the start of the line, not from the line itself.
    auto* far = At<Civilian>(250, 100);
    // This one and the next stand 4 units to either side of the line at the same x, so their
    // distances are equal and only the order of the walk decides between them.
    auto* earlier = At<Civilian>(100, 104);
    auto* later = At<Civilian>(100, 96);
    for (bool backwards : {true, false}) {
        // Seeding with the found value makes the draw at the start of the search the one that
        // SeedWalking tested.
        ShellSeedRandom(SeedWalking(backwards));
        // Equally near: the first met in the walk stays.
        EXPECT_EQ(shooter->FindHumanOnLine(from, to), backwards ? later : earlier);
    }
    (void)far;
}

TEST_F(HumanCombatTest, HumanOnLineWhomTheShooterMayHit)
{
    const MWVector3D from(0, 100, 16);
    const MWVector3D to(300, 100, 16);
    // The shooter stands at the start of the line himself and must not be returned as his own
    // victim.
    auto* villain = At<Villain>(0, 100);
    auto* civilian = At<Civilian>(100, 100);
    auto* member = At<Posse>(200, 100);
    // A villain hits player characters only, unless in state 11.
    EXPECT_EQ(villain->FindHumanOnLine(from, to), member);
    villain->state = 11;
    EXPECT_EQ(villain->FindHumanOnLine(from, to), civilian);
    // Inactive humans and humans in a building area are passed by.
    MWSectorBuilding building;
    // This points into a local of the test, so it has to be cleared again before the test ends,
    // because the civilian outlives the building.
    civilian->sprite->motionArea = &building;
    EXPECT_EQ(villain->FindHumanOnLine(from, to), member);
    // Now the civilian is inside a building and the member is inactive, which leaves nobody on the
    // line.
    member->active = 0;
    EXPECT_EQ(villain->FindHumanOnLine(from, to), nullptr);
    civilian->sprite->motionArea = nullptr;
}

TEST_F(HumanCombatTest, HumanOnLineOfOnePointMeasuresFromIt)
{
    auto* shooter = At<Posse>(0, 100);
    auto* near = At<Civilian>(105, 100);
    // A line without length has no direction to project on. The distance from the single point is
    // used with the same limit: 5 is near enough, 11 is not.
    const MWVector3D point(100, 100, 16);
    EXPECT_EQ(shooter->FindHumanOnLine(point, point), near);
    near->sprite->SetPosition(VCGeoPoint2D(111, 100));
    near->sprite->Update();
    EXPECT_EQ(shooter->FindHumanOnLine(point, point), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Missed shots and marks.

TEST_F(HumanCombatTest, MissedShotMarksOnlyWithin50AboveTheFloor)
{
    auto* shooter = At<Person<Human>>(100, 100);
    MWFirearm precise;
    Weapon(precise, 1000, 1, 0);
    // With this id the shot does not spread, so whether a mark appears depends on the muzzle's
    // height alone.
    precise.id = MWArmsTrader::kPreciseId;
    MWVector3D muzzle;
    for (float height : {50.0f, 51.0f}) {
        shooter->GetAimPoint(muzzle);
        // Raises or lowers the shooter by the difference between the wanted and the present muzzle
        // height. The point is then read again to make sure that the muzzle really followed.
        shooter->sprite->worldPoint.z += height - muzzle.z;
        shooter->GetAimPoint(muzzle);
        ASSERT_FLOAT_EQ(muzzle.z, height);
        const size_t before = Marks();
        EXPECT_FALSE(shooter->FireMissedShot(MWVector3D(muzzle.x + 100, muzzle.y, muzzle.z),
                                             &precise, false, false));
        // The shot is level, so it ends at the muzzle's height: at 50 it still marks the floor, at
        // 51 it leaves nothing.
        EXPECT_EQ(Marks() - before, height <= 50.0f ? 1u : 0u) << height;
    }
    // The mark lies on the floor 50 beyond the point.
    const auto& mark = engine->titBits.icons.front();
    // The muzzle is at x = 100, the aimed point 100 further and the lengthening another 50. Only
    // the shot from height 50 left a mark, so the front icon is that one.
    EXPECT_FLOAT_EQ(mark.point.x, 250.0f);
    // Shot marks stand a tenth above their point.
    EXPECT_FLOAT_EQ(mark.point.z, 0.1f);
}

TEST_F(HumanCombatTest, MissedShotAtTheMuzzleIsNotLengthened)
{
    auto* shooter = At<Person<Human>>(100, 100);
    shooter->accuracy = 0;
    MWFirearm firearm;
    Weapon(firearm, 1000, 1, 0);
    MWVector3D muzzle;
    // Aiming at the muzzle gives a distance of 0, so there is no direction along which to add the
    // usual 50. Dividing by that length would spoil the coordinates.
    shooter->GetAimPoint(muzzle);
    EXPECT_FALSE(shooter->FireMissedShot(muzzle, &firearm, false, false));
    ASSERT_EQ(Marks(), 1u);
    const auto& mark = engine->titBits.icons.front();
    EXPECT_FLOAT_EQ(mark.point.x, muzzle.x);
    EXPECT_FLOAT_EQ(mark.point.y, muzzle.y);
    EXPECT_FLOAT_EQ(mark.point.z, 0.1f);
}

TEST_F(HumanCombatTest, PreciseWeaponNeverSpreadsAndExactShotsOvershoot)
{
    auto* shooter = At<Person<Human>>(100, 100);
    // With an ordinary weapon an accuracy of 0 would spread the shots widely, so it is the precise
    // id that must keep them in place.
    shooter->accuracy = 0;
    MWFirearm precise;
    Weapon(precise, 1000, 1, 0);
    precise.id = MWArmsTrader::kPreciseId;
    MWVector3D muzzle;
    shooter->GetAimPoint(muzzle);
    // Five equal marks rule out a spread that happens to be small in a single shot.
    for (int shot = 0; shot < 5; ++shot)
        shooter->FireMissedShot(MWVector3D(muzzle.x + 100, muzzle.y + 50, muzzle.z), &precise,
                                false, true);
    ASSERT_EQ(Marks(), 5u);
    for (const auto& mark : engine->titBits.icons) {
        // With the last argument true the shot goes on by a tenth of its length in place of the
        // fixed 50: 100 becomes 110 in x and 50 becomes 55 in y.
        EXPECT_FLOAT_EQ(mark.point.x, muzzle.x + 110);
        EXPECT_FLOAT_EQ(mark.point.y, muzzle.y + 55);
        // An exact shot's mark stays at the height where the shot ends and is not dropped to the
        // floor. Only the tenth common to shot marks is added.
        EXPECT_FLOAT_EQ(mark.point.z, muzzle.z + 0.1f);
    }
}

TEST_F(HumanCombatTest, SpreadFromAccuracyUsesTheDrawsInOrder)
{
    auto* shooter = At<Person<Human>>(100, 100);
    shooter->accuracy = 50;
    MWFirearm firearm;
    Weapon(firearm, 1000, 1, 0);
    MWVector3D muzzle;
    shooter->GetAimPoint(muzzle);
    ShellSeedRandom(77);
    float factor[3];
    // The low byte, 0 to 255, maps to -1 up to just under 1: 0 gives -1, 128 gives 0 and 255 gives
    // about 0.99.
    for (float& f : factor) f = float(ShellRand() & 255) / 128.0f - 1.0f;
    // Rewinds the generator, so that the shot makes the very draws that were just read.
    ShellSeedRandom(77);
    // d = 200: horizontal spread 30, vertical 15.
    shooter->FireMissedShot(MWVector3D(muzzle.x + 200, muzzle.y, muzzle.z), &firearm, false, true);
    ASSERT_EQ(Marks(), 1u);
    const auto& mark = engine->titBits.icons.front();
    // The overshoot of a tenth applies after the spread, so it enlarges the random offset as well.
    // The draws serve x, y and z in this order; swapping two of them would break these checks.
    EXPECT_NEAR(mark.point.x, muzzle.x + 1.1f * (200 + 30 * factor[0]), 1e-3);
    EXPECT_NEAR(mark.point.y, muzzle.y + 1.1f * (30 * factor[1]), 1e-3);
    EXPECT_NEAR(mark.point.z, muzzle.z + 1.1f * (15 * factor[2]) + 0.1f, 1e-3);
}

TEST_F(HumanCombatTest, TrailWeaponShotsCountAsHitsAndLeaveNoMark)
{
    auto* shooter = At<Person<Human>>(100, 100);
    MWFirearm trail;
    Weapon(trail, 1000, 2, 0);
    // The marker goes into the first maximum and the fifth minimum. Both ways of firing must then
    // answer true, although an ordinary missed shot answers false.
    trail.maxDamage[0] = MWFirearm::kTrailMark;
    trail.minDamage[4] = MWFirearm::kTrailMark;
    EXPECT_TRUE(shooter->FireMissedShot(MWVector3D(300, 100, 10), &trail, false, false));
    EXPECT_TRUE(shooter->FireWeapon(MWVector3D(300, 100, 10), &trail, false));
    EXPECT_EQ(Marks(), 0u);
    // No pellets: nothing fired.
    MWFirearm empty;
    Weapon(empty, 1000, 0, 0);
    // With a pellet count of 0 there is nothing that could hit, so the answer is false.
    EXPECT_FALSE(shooter->FireWeapon(MWVector3D(300, 100, 10), &empty, false));
    EXPECT_EQ(Marks(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Scattering pellets.

TEST_F(HumanCombatTest, ScatteringPelletHitsTheHumanOnItsWay)
{
    auto* shooter = At<Posse>(0, 100);
    auto* victim = At<Civilian>(100, 100);
    FixedFirearm shotgun;
    // A spread factor above 0 makes the weapon scatter. At a distance of 200 a factor of 10 gives
    // a spread of about 1 (10 x 200 x 0.0005), well inside the tolerance around the victim halfway
    // along.
    Weapon(shotgun, 500, 3, 10);
    shotgun.damage = 7;
    MWVector3D muzzle;
    shooter->GetAimPoint(muzzle);
    EXPECT_TRUE(shooter->FireWeapon(MWVector3D(200, 100, 16), &shotgun, false));
    // Every pellet finds the victim and hands it its own step; no marks.
    const std::vector<Hit> hits = HitsOn(victim);
    // Three steps of 7 and not one of 21: scattering pellets are settled one by one, while the
    // pellets of a weapon without spread are added up into a single step.
    ASSERT_EQ(hits.size(), 3u);
    for (const Hit& hit : hits) {
        EXPECT_EQ(hit.command, 47);
        EXPECT_EQ(hit.damage, 7);
        EXPECT_EQ(hit.shooter, shooter);
    }
    EXPECT_EQ(Marks(), 0u);
    // A roll of 0 sends no step but the pellet has hit.
    shotgun.damage = 0;
    // True although no step follows, so the answer tells of contact and not of damage done.
    EXPECT_TRUE(shooter->FireWeapon(MWVector3D(200, 100, 16), &shotgun, false));
    EXPECT_EQ(HitsOn(victim).size(), 3u);
}

TEST_F(HumanCombatTest, ScatteringPlayerCharacterAnswersFalse)
{
    auto* shooter = At<Posse>(0, 100);
    auto* victim = At<Villain>(100, 100);
    FixedFirearm shotgun;
    Weapon(shotgun, 500, 2, 10);
    shooter->weapon = &shotgun;
    // Both pellets hit, yet the answer is false. A caller cannot read success from it when a
    // player character fires a scattering weapon.
    EXPECT_FALSE(shooter->ShootAt(victim, &shotgun, false));
    EXPECT_EQ(HitsOn(victim).size(), 2u);
}

TEST_F(HumanCombatTest, ScatteringVillainAnswersRangeAndSays49)
{
    auto* shooter = At<Villain>(0, 100);
    auto* victim = At<Posse>(100, 100);
    FixedFirearm shotgun;
    Weapon(shotgun, 500, 2, 10);
    shooter->weapon = &shotgun;
    // For a villain the answer tells whether the target is in range: 100 away is inside 500 here
    // and outside 90 below. unhurtTestFlag follows the same answer.
    EXPECT_TRUE(shooter->ShootAt(victim, &shotgun, false));
    EXPECT_EQ(shooter->unhurtTestFlag, 1);
    EXPECT_EQ(shooter->phrases, std::vector<uint16_t>{49});
    // The same object is both the shooter's own weapon and the one passed in, so the change
    // reaches both.
    shotgun.range = 90;
    EXPECT_FALSE(shooter->ShootAt(victim, &shotgun, false));
    EXPECT_EQ(shooter->unhurtTestFlag, 0);
}

TEST_F(HumanCombatTest, WeaponSpreadByDistance)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int16_t factor;
        float distance;
        uint16_t spread;
    };
    // The spread is factor x distance x 0.0005, cut to a whole number and held within 0 to 65,535.
    // 10 x 199 x 0.0005 is 0.995 and becomes 0; negative products and NaN also give 0.
    const Case cases[] = {
        {10, 200, 1},  {10, 199, 0}, {100, 1000, 50}, {32767, 1.0e7f, 65535},
        {-5, 1000, 0}, {10, nan, 0}, {10, -200, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Human::GetWeaponSpread(c.factor, c.distance), c.spread)
            << c.factor << " at " << c.distance;
}

TEST_F(HumanCombatTest, SpreadsBeyondSixteenBitsSaturate)
{
    auto* shooter = At<Posse>(0, 100);
    MWFirearm wide;
    // The largest possible range keeps the far point within reach, so the size of the spread is
    // what gets tested.
    Weapon(wide, std::numeric_limits<int32_t>::max(), 1, std::numeric_limits<int16_t>::max());
    // 32,767 x 1e7 x 0.0005 is far past 65,535; a point without a distance spreads nothing.
    EXPECT_FALSE(shooter->FireWeapon(MWVector3D(1.0e7f, 100, 16), &wide, false));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(shooter->FireWeapon(MWVector3D(nan, nan, nan), &wide, false));
    // The same holds for a missed shot aimed at NaN: it answers false and leaves no mark at a
    // meaningless place.
    EXPECT_FALSE(shooter->FireMissedShot(MWVector3D(nan, 100, 16), &wide, false, false));
    EXPECT_EQ(Marks(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Shots at humans.

TEST_F(HumanCombatTest, PelletDamagesAddUpToTheLargestHealth)
{
    auto* shooter = At<Person<Human>>(100, 100);
    auto* victim = At<Posse>(110, 100);
    FixedFirearm firearm;
    // Nine pellets at 10 units with a range of 1000 are practically point blank, where every
    // pellet is sure to hit. The totals then depend on the damages alone.
    Weapon(firearm, 1000, 9, 0);
    struct Case {
        uint16_t damage;
        uint8_t blows;
        bool lethal;
        uint16_t total;
    };
    // Ordinary damages are summed and held at 32,767, so 9 x 10 gives 90 and larger sums stop
    // there. A marker must not be multiplied, as nine times its value would no longer be the
    // marker. The last row shows that a lethal shooter overrides the weapon's 10.
    const Case cases[] = {
        {10, 0, false, 90},
        // 9 x 5000 would wrap in 16 bits.
        {5000, 0, false, 32767},
        // 9 x 7282 wraps to 2 in 16 bits.
        {7282, 0, false, 32767},
        // Markers pass as they are.
        {MWFirearm::kLethalDamage, 0, false, MWFirearm::kLethalDamage},
        {MWFirearm::kBlowDamage, 1, false, MWFirearm::kBlowDamage},
        {10, 0, true, MWFirearm::kLethalDamage},
    };
    for (const Case& c : cases) {
        firearm.damage = c.damage;
        firearm.dealsBlows = c.blows;
        shooter->lethal = c.lethal;
        const size_t before = HitsOn(victim).size();
        EXPECT_TRUE(shooter->ShootAt(victim, &firearm, false));
        const std::vector<Hit> hits = HitsOn(victim);
        // However many pellets hit, the shot adds exactly one step.
        ASSERT_EQ(hits.size(), before + 1) << c.damage;
        EXPECT_EQ(hits.back().damage, c.total) << c.damage;
    }
}

TEST_F(HumanCombatTest, PelletsComeFromTheShootersOwnWeapon)
{
    auto* shooter = At<Person<Human>>(100, 100);
    auto* victim = At<Posse>(110, 100);
    FixedFirearm given;
    Weapon(given, 1000, 3, 0);
    // Without a weapon of its own: the given one's pellets.
    EXPECT_TRUE(shooter->ShootAt(victim, &given, false));
    ASSERT_EQ(HitsOn(victim).size(), 1u);
    EXPECT_EQ(HitsOn(victim)[0].damage, 30);
    // A plain weapon with 2 pellets. The number of pellets comes from it, but the damage is still
    // rolled by the weapon passed in: 2 x 10 = 20, where the passed weapon's own 3 pellets gave
    // 30.
    MWFirearm own;
    Weapon(own, 1000, 2, 0);
    shooter->weapon = &own;
    EXPECT_TRUE(shooter->ShootAt(victim, &given, false));
    ASSERT_EQ(HitsOn(victim).size(), 2u);
    EXPECT_EQ(HitsOn(victim)[1].damage, 20);
}

TEST_F(HumanCombatTest, TargetBeyondRangeIsMissedByEveryPellet)
{
    auto* shooter = At<Person<Human>>(100, 100);
    // 300 away with a range of 200, so the chance is 0 and no draw can turn a pellet into a hit.
    auto* victim = At<Posse>(400, 100);
    FixedFirearm firearm;
    Weapon(firearm, 200, 4, 0);
    EXPECT_FALSE(shooter->ShootAt(victim, &firearm, false));
    EXPECT_TRUE(HitsOn(victim).empty());
    // Every pellet is a missed shot that falls short of its point and marks the floor.
    EXPECT_EQ(Marks(), 4u);
    // An NPC with lethal shots still sees it.
    auto* villain = At<Villain>(100, 100);
    villain->lethal = true;
    // Wide enough to cover the 300 units, so that vision does not hide the target. The range of
    // 200 then no longer matters, because lethal shots always hit.
    villain->vision.finalRange = 1000;
    EXPECT_TRUE(villain->ShootAt(victim, &firearm, false));
    ASSERT_EQ(HitsOn(victim).size(), 1u);
    EXPECT_EQ(HitsOn(victim)[0].damage, MWFirearm::kLethalDamage);
}

TEST_F(HumanCombatTest, NightAndVisionRangeLimitVisibility)
{
    auto* villain = At<Villain>(100, 100);
    auto* victim = At<Posse>(200, 100);
    FixedFirearm firearm;
    Weapon(firearm, 1000, 1, 0);
    // The villain stands 100 from the victim: a vision range of 150 covers that, the 50 set later
    // does not.
    villain->vision.finalRange = 150;
    EXPECT_TRUE(villain->ShootAt(victim, &firearm, false));
    EXPECT_EQ(villain->unhurtTestFlag, 1);
    EXPECT_EQ(villain->phrases, std::vector<uint16_t>{49});
    villain->vision.finalRange = 50;
    EXPECT_FALSE(villain->ShootAt(victim, &firearm, false));
    EXPECT_EQ(villain->unhurtTestFlag, 0);
    // The double-size mode lifts the vision limit.
    engine->level25Flag = 1;
    EXPECT_TRUE(villain->ShootAt(victim, &firearm, false));
    engine->level25Flag = 0;
    villain->vision.finalRange = 1000;
    // At night only within half the sight range.
    const uint16_t sightRange = MWArtificialIntelligence::gAlertTimeBase;
    engine->maskFlag = 1;
    // Half of 150 is 75, short of the 100 units between the two. With 300 the half is 150 and the
    // target is seen again.
    MWArtificialIntelligence::gAlertTimeBase = 150;
    EXPECT_FALSE(villain->ShootAt(victim, &firearm, false));
    MWArtificialIntelligence::gAlertTimeBase = 300;
    EXPECT_TRUE(villain->ShootAt(victim, &firearm, false));
    MWArtificialIntelligence::gAlertTimeBase = sightRange;
}

TEST_F(HumanCombatTest, VisibilityTriesTheBodyThenTheHeadThenTheFeet)
{
    // A floating block between shooter and target blocks the lines above its bottom: the line
    // to the second sight point runs at 32, to the first at 24 and to the third at 17 there.
    struct Case {
        const char* name;
        float bottom; // < 0: no block
        bool visible;
        int chance;
    };
    // A line is blocked where it runs above the block's bottom. With a bottom of 28 only the line
    // at 32 is blocked, with 20 also the one at 24, and with 0 all three. Both partial cases must
    // be rated low, which shows as 2 and not 5.
    const Case cases[] = {
        {"clear", -1, true, 5},
        {"body hidden: rated low", 28, true, 2},
        {"only the feet seen", 20, true, 2},
        {"hidden", 0, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MWFastFindGrid level;
        ASSERT_TRUE(level.SetSize(1000 / 64, 700 / 64));
        ASSERT_TRUE(level.SetLayerCount(1));
        if (c.bottom >= 0) {
            SightObstacleRecord record = BlockRecord(190, 50, 210, 150, 100);
            // The block spans x 190 to 210, midway between the two people. Its bottom stands in
            // every vertex and also in the box, so both are raised together.
            for (auto& vertex : record.vertices) vertex.bottom = c.bottom;
            record.boxMin[1] = c.bottom;
            ASSERT_TRUE(level.RegisterSightObstacle(ReadObstacle(record), 0, true));
        }
        // Comes after the obstacle is registered, and before anyone looks through the grid.
        ASSERT_TRUE(level.CompactTables());
        auto* shooter = At<Person<Human>>(100, 100);
        // At accuracy 0 the standing and low ratings differ, 5 against 2 at 200 / 250 = 80 % of
        // the range, so the stored chance tells how the target was seen.
        shooter->accuracy = 0;
        shooter->grid = &level;
        auto* victim = At<Posse>(300, 100);
        FixedFirearm firearm;
        // About 80 % of the range: 5 standing, 2 low at 0 % accuracy.
        Weapon(firearm, 250, 1, 0);
        shooter->hitChance = 255;
        EXPECT_EQ(shooter->ShootAt(victim, &firearm, false), c.visible);
        // A hidden target is never rated, so the 255 from before the shot must still be there. The
        // -1 in the table stands for that.
        EXPECT_EQ(int(shooter->hitChance), c.chance < 0 ? 255 : c.chance);
        // The grid is a local of this pass, so the shooter must let go of it before it is
        // destroyed.
        shooter->grid = nullptr;
        // Both people stay in the engine. Switching them off keeps them from standing in the way
        // of the next pair, which is placed on the same spots.
        shooter->active = 0;
        victim->active = 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Shots at other elements.

TEST_F(HumanCombatTest, ScriptTargetsAndShootableObjectsGetTheirStep)
{
    auto* shooter = At<Person<Human>>(100, 100);
    FixedFirearm firearm;
    Weapon(firearm, 1000, 1, 0);
    auto* target = new TestElement;
    target->kind = MWElementKind::kTarget;
    PlaceAtWorldPoint(*target, 120, 100);
    engine->elementList.push_back(target);
    EXPECT_TRUE(shooter->ShootAt(target, &firearm, false));
    ASSERT_EQ(HitsOn(target).size(), 1u);
    EXPECT_EQ(HitsOn(target)[0].command, 47);
    // The step only reports the shot: no damage is rolled, as the empty list of the weapon also
    // shows.
    EXPECT_EQ(HitsOn(target)[0].damage, 0);
    EXPECT_EQ(firearm.asked.size(), 0u);
    for (uint16_t subtype : {3, 5, 7, 10}) {
        auto* crate = new MWElementObject;
        crate->SetSubtype(subtype);
        PlaceAtWorldPoint(*crate, 120, 100);
        engine->elementList.push_back(crate);
        EXPECT_TRUE(shooter->ShootAt(crate, &firearm, false));
        // Subtype 3 gets no step although the shot at it answers true; 5, 7 and 10 get one each.
        EXPECT_EQ(HitsOn(crate).size(), subtype == 3 ? 0u : 1u) << subtype;
    }
}

// ---------------------------------------------------------------------------------------------
// A fixed seed's shots.

TEST_F(HumanCombatTest, TwentyShotGoldenRun)
{
    auto* shooter = At<Posse>(100, 100);
    shooter->accuracy = 40;
    auto* victim = At<Villain>(250, 160);
    victim->SetPosture(2);
    MWFirearm rifle;
    Weapon(rifle, 300, 1, 0);
    // Unlike FixedFirearm this weapon really rolls its damage from tables, so those draws are part
    // of the recorded run too.
    rifle.maxDamage = {40, 35, 30, 20, 10};
    rifle.meanDamage = {30, 25, 20, 15, 8};
    rifle.minDamage = {20, 15, 10, 8, 5};
    rifle.lethalPercent = 5;
    shooter->weapon = &rifle;
    ShellSeedRandom(20261215);
    std::vector<int> damages;
    size_t marks = 0;
    for (int shot = 0; shot < 20; ++shot) {
        const size_t hitsBefore = HitsOn(victim).size();
        const size_t marksBefore = Marks();
        // True for misses as well: for this weapon the answer says that the target was visible.
        // Hits must be read from the steps.
        EXPECT_TRUE(shooter->ShootAt(victim, &rifle, false));
        // A miss is recorded as -1, which no step can hold as damage because the field is
        // unsigned.
        damages.push_back(HitsOn(victim).size() > hitsBefore ? HitsOn(victim).back().damage : -1);
        marks += Marks() - marksBefore;
    }
    // Recorded from this run; any change of the draws' order or of a formula shows here.
    EXPECT_EQ(shooter->hitChance, 46);
    // Nine hits and eleven misses. The eleven -1 entries have to agree with the number of marks
    // checked below.
    const std::vector<int> expected = {-1, -1, 27, -1, 23, -1, 22, -1, -1, 18,
                                       21, -1, 25, -1, -1, 17, -1, 21, 25, -1};
    EXPECT_EQ(damages, expected);
    // Every miss marks the floor.
    EXPECT_EQ(marks, 11u);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Entering an occupied building.

class OccupiedBuildingTest : public HumanCombatTest {
protected:
    void SetUp() override
    {
        HumanCombatTest::SetUp();
        building = std::make_unique<MWSectorBuilding>();
    }
    // Puts the person on the map and on the building's list of occupants. The order of calls is
    // the order in that list, which the tests rely on for events and steps.
    template <class T>
    T* Inside(float x = 100, float y = 100)
    {
        T* person = At<T>(x, y);
        building->actorsInside.PushBack(person);
        return person;
    }
    // The test owns the door and hands the building a plain pointer. Tests refer to doors by the
    // order in which they were added.
    void Door(float x, float y)
    {
        auto& door = doors.emplace_back(std::make_unique<MWConnection>());
        door->pointA = VCGeoPoint2D(x, y);
        building->AddConnection(door.get(), 1);
    }
    bool Enter(Human& human)
    {
        // The entry reads the building from this field, so it must be set before the call. Tests
        // that enter several buildings in a loop set it back to null afterwards.
        human.enteredSector = building.get();
        return human.HandleSectorEntry();
    }
    // The steps of the sequence the entry made; empty when it made none.
    std::vector<MWSequenceElement*> Steps(size_t sequencesBefore) const
    {
        std::vector<MWSequenceElement*> steps;
        const auto& sequences = engine->sequenceManager.sequences;
        // No new sequence means that nothing was scheduled. One entry may add one sequence at
        // most; the pointers returned still belong to it.
        if (sequences.size() <= sequencesBefore) return steps;
        EXPECT_EQ(sequences.size(), sequencesBefore + 1);
        for (const auto& step : sequences.back()->elements) steps.push_back(step.get());
        return steps;
    }
    std::unique_ptr<MWSectorBuilding> building;
    std::vector<std::unique_ptr<MWConnection>> doors;
};

TEST_F(OccupiedBuildingTest, CiviliansOnlyAreToldAndNothingIsScheduled)
{
    auto* member = Inside<Posse>();
    auto* first = Inside<Civilian>();
    auto* dead = Inside<Civilian>();
    // Posture 14 marks him as dead. He stands between the two living civilians in the list, so
    // skipping him must not stop the walk.
    dead->SetPosture(14);
    auto* second = Inside<Civilian>();
    const size_t before = engine->sequenceManager.sequences.size();
    EXPECT_TRUE(Enter(*member));
    EXPECT_EQ(member->sectorHandled, 1);
    EXPECT_TRUE(Steps(before).empty());
    for (auto* civilian : {first, second}) {
        ASSERT_EQ(civilian->receivedEvents.size(), 1u);
        EXPECT_EQ(civilian->receivedEvents[0].code, 0);
        EXPECT_EQ(civilian->receivedEvents[0].element, member);
        EXPECT_EQ(civilian->receivedEvents[0].sourceKind, 3);
    }
    EXPECT_TRUE(dead->receivedEvents.empty());
    // The first civilian told gets 0 and the second 1, with the dead one between them not counted.
    EXPECT_EQ(first->buildingOccupant, 0);
    EXPECT_EQ(second->buildingOccupant, 1);
}

TEST_F(OccupiedBuildingTest, NPCsOnlyAnswerFalse)
{
    auto* villain = Inside<Villain>();
    auto* civilian = Inside<Civilian>();
    const size_t before = engine->sequenceManager.sequences.size();
    // Without a player character inside, the answer is false and no one is told, but the entry
    // still counts as handled.
    EXPECT_FALSE(Enter(*villain));
    EXPECT_EQ(villain->sectorHandled, 1);
    EXPECT_TRUE(Steps(before).empty());
    EXPECT_TRUE(civilian->receivedEvents.empty());
    EXPECT_NE(villain->behaviourCode, 185);
}

TEST_F(OccupiedBuildingTest, ShootOutTakesA61HealthMemberDownInThreeRounds)
{
    auto* member = Inside<Posse>();
    // Each round takes 30: 61, 31, 1 and then below zero. At 60 two rounds would be enough, so
    // this value checks the edge.
    member->health = 61;
    auto* gunman = Inside<Villain>();
    auto* stunnedOne = Inside<Villain>();
    stunnedOne->stunned = 1;
    const size_t before = engine->sequenceManager.sequences.size();
    ShellSeedRandom(4242);
    std::vector<int32_t> waits;
    // One draw comes before the rounds, and each round makes another before the one for its wait.
    // They are skipped here so that the recorded waits stay in step with the entry's draws.
    ShellRand();
    for (int round = 0; round < 3; ++round) {
        ShellRand();
        // Taking the low five bits after subtracting 12 keeps the wait within 0 to 31, also when
        // the difference is negative: a draw of 5 gives -7 and so 25.
        waits.push_back((ShellRand() - 12) & 31);
    }
    ShellSeedRandom(4242);
    EXPECT_TRUE(Enter(*member));
    // The armed villain is reset to alarm; the stunned one is left alone.
    EXPECT_EQ(gunman->state, 10);
    EXPECT_EQ(gunman->behaviourCode, 185);
    EXPECT_NE(stunnedOne->behaviourCode, 185);
    // Being stunned keeps him out of the fight, but he is still told of the entry.
    ASSERT_EQ(stunnedOne->receivedEvents.size(), 1u);

    struct Expected {
        int32_t command;
        MWElement* actor;
        int32_t count;
        uint16_t damage;
    };
    // The gunman opens with 171. Each round is a hit on the member, another 171 and a wait, and
    // 164 closes the sequence: 1 + 3 x 3 + 1 = 11 steps. The -1 in the hit rows is a filler that
    // is not compared.
    std::vector<Expected> expected = {{171, gunman, 21, 0}};
    for (int32_t wait : waits) {
        expected.push_back({47, member, -1, 30});
        expected.push_back({171, gunman, 49, 0});
        expected.push_back({27, member, wait, 0});
    }
    expected.push_back({164, gunman, 0, 0});
    const auto steps = Steps(before);
    ASSERT_EQ(steps.size(), expected.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i]->stepIndex, i + 1);
        EXPECT_EQ(steps[i]->command, expected[i].command);
        EXPECT_EQ(steps[i]->actor, expected[i].actor);
        if (expected[i].command == 47) {
            EXPECT_EQ(steps[i]->valueA, expected[i].damage);
            // These scheduled hits name no shooter, unlike the steps of real shots, which carry
            // him in target.
            EXPECT_EQ(steps[i]->target, nullptr);
        } else {
            EXPECT_EQ(steps[i]->count, expected[i].count);
            EXPECT_EQ(steps[i]->actionCode, 185);
            EXPECT_EQ(steps[i]->flagA, expected[i].command == 171 ? 1 : 0);
        }
    }
}

TEST_F(OccupiedBuildingTest, OlmedoTakesOnThreeAwakeVillainsWithKnives)
{
    struct Case {
        const char* name;
        std::vector<VCGeoPoint2D> doors;
        int chosen; // -1 none
    };
    // A door counts as near when both its x and its y are less than 10 away. (109, 91) passes with
    // 9 and 9, though it is over 12 away in a straight line; (110, 100) fails. The first near door
    // wins even if a later one, such as (105, 100), is closer.
    const Case cases[] = {
        {"first near door", {{300, 300}, {109, 91}, {105, 100}}, 1},
        {"none near: the last", {{300, 300}, {110, 100}}, 1},
        {"no door at all", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old building goes first, as it was given plain pointers to the doors that are
        // cleared next.
        building = std::make_unique<MWSectorBuilding>();
        doors.clear();
        for (const VCGeoPoint2D& door : c.doors) Door(door.x, door.y);
        auto* olmedo = Inside<Olmedo>();
        std::vector<Villain*> villains;
        for (int i = 0; i < 3; ++i) villains.push_back(Inside<Villain>());
        const size_t before = engine->sequenceManager.sequences.size();
        ShellSeedRandom(99);
        std::vector<int32_t> waits;
        // One draw per villain, in the order of the list, gives a wait of 10 to 73.
        for (int i = 0; i < 3; ++i) waits.push_back((ShellRand() & 63) + 10);
        ShellSeedRandom(99);
        EXPECT_TRUE(Enter(*olmedo));
        const auto steps = Steps(before);
        ASSERT_EQ(steps.size(), 9u);
        MWConnection* door = c.chosen < 0 ? nullptr : doors[size_t(c.chosen)].get();
        for (size_t v = 0; v < 3; ++v) {
            // Each villain has his own three steps, all acted by Olmedo: a step aimed at himself,
            // the wait, and 177, which carries the villain and the chosen door.
            MWSequenceElement* const* group = &steps[v * 3];
            for (size_t k = 0; k < 3; ++k) {
                EXPECT_EQ(group[k]->actor, olmedo);
                EXPECT_EQ(group[k]->actionCode, 185);
                EXPECT_EQ(group[k]->stepIndex, v * 3 + k + 1);
            }
            EXPECT_EQ(group[0]->command, 2);
            EXPECT_EQ(group[0]->target, olmedo);
            EXPECT_EQ(group[0]->sector, olmedo->sprite->motionArea);
            EXPECT_EQ(group[1]->command, 27);
            EXPECT_EQ(group[1]->count, waits[v]);
            EXPECT_EQ(group[2]->command, 177);
            EXPECT_EQ(group[2]->target, villains[v]);
            EXPECT_EQ(group[2]->connection, door);
        }
        // The next pass destroys this building, so the pointer to it is dropped here.
        olmedo->enteredSector = nullptr;
    }
}

TEST_F(OccupiedBuildingTest, OlmedoFacesAShootOutWhenOutnumberedOrStunned)
{
    // Three awake villains are the most he takes on alone. A fourth one, or being stunned himself,
    // leads to the usual shoot-out.
    for (bool stunned : {false, true}) {
        SCOPED_TRACE(stunned);
        building = std::make_unique<MWSectorBuilding>();
        auto* olmedo = Inside<Olmedo>();
        // Less than the 30 that a round takes, so a single round ends the fight.
        olmedo->health = 20;
        olmedo->stunned = stunned ? 1 : 0;
        for (int i = 0; i < (stunned ? 3 : 4); ++i) Inside<Villain>();
        const size_t before = engine->sequenceManager.sequences.size();
        EXPECT_TRUE(Enter(*olmedo));
        const auto steps = Steps(before);
        // One shot, one round of three, a stand per villain.
        ASSERT_EQ(steps.size(), 1u + 3u + (stunned ? 3u : 4u));
        EXPECT_EQ(steps[0]->command, 171);
        EXPECT_EQ(steps[1]->command, 47);
        // Each villain adds one closing 164, so the total grows with their number while the
        // opening and the round stay the same.
        EXPECT_EQ(steps.back()->command, 164);
        olmedo->enteredSector = nullptr;
    }
}
