// Brannock: whether he can act on a target by command, his throw's range by day and night and
// its impact value, the steps he refuses and what they need first, his orders on a sprite with
// every animation (stab, blows, throw, watch, body, saddle, girth) in a level of his size and
// in the twice-sized one, and his save record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AI/MWStepCommands.h"
#include "CatalogueBuilder/CatalogueWriter.h"
#include "Common/GameSettings.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWElementTarget.h"
#include "LevelWriter/HunkFile.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWParson.h"
#include "World/MWConnection.h"
#include "World/MWFastFindGrid.h"
#include "World/MWRepulsiveLine.h"
#include "World/MWSectorBuilding.h"
#include "World/MWSectorShadow.h"
#include "support/Elements/OrderTestSupport.h"
#include "support/World/GridTestSupport.h"

using namespace actortest;

namespace {

using S = MWSequenceElement;

// Gives a test one Brannock at (100, 100) with all abilities and his dagger in hand. The helpers
// place targets by coordinates, so distances in the cases are measured from that point. Elements
// made here go into engine->elementList as raw pointers, and this class's own teardown does not
// delete them.
class BrannockTest : public OrderFixture {
protected:
    void SetUp() override
    {
        OrderFixture::SetUp();
        brannock = NewOrderedActor<MWBrannock>();
        // With all abilities present, a refusal in a test comes from the condition under test.
        // AbilitiesGateTheirCommands then takes them away one by one.
        brannock->abilityAvailable.fill(1);
        dagger = new MWElementProjectile;
        dagger->SetSubtype(8);
        // A dagger in the hand is an inactive element. Throwing it sets active to 1, and
        // recovering it from a body sets it back to 0.
        dagger->active = 0;
        engine->elementList.push_back(dagger);
        brannock->dagger = dagger;
        brannock->holdsDagger = 1;
    }
    // A step of the command on the target, with its priority class.
    S* StepOn(int32_t command, MWElement* target, int32_t priority = 5)
    {
        // The default priority 5 still counts as urgent: a stunned Brannock accepts a step of 5
        // and refuses the same step at 6.
        S* step = OwnedStep(command, brannock, priority);
        step->target = target;
        return step;
    }
    // Makes an actor at the given point and updates its sprite, so that the new position is in
    // effect before a test measures reach or range.
    template <class T = MWElementActorNPCVillain>
    T* At(float x, float y)
    {
        T* actor = NewOrderedActor<T>();
        actor->sprite->SetPosition(VCGeoPoint2D(x, y));
        actor->sprite->Update();
        return actor;
    }
    // Makes an active object, by default 10 units from Brannock and so well within his reach.
    // Subtype 2 serves as the watch and 11 as the saddle in these tests.
    MWElementObject* Object(uint32_t subtype, float x = 110, float y = 100)
    {
        auto* object = new MWElementObject;
        object->SetSubtype(subtype);
        object->active = 1;
        object->sprite->SetPosition(VCGeoPoint2D(x, y));
        object->sprite->Update();
        spritetest::GiveActionRows(*object->sprite);
        engine->elementList.push_back(object);
        return object;
    }
    // Loads an empty level of the name into the world, with the sample catalogues.
    void LoadLevel(const std::string& name)
    {
        // A failed ASSERT returns from this helper alone. The calling test runs on, so later
        // failures there may merely follow from a level that was not loaded.
        ASSERT_TRUE(CatalogueWriter::WriteSampleCatalogueFiles("."));
        std::filesystem::create_directories("levels");
        // The settings are shared by the whole process, so this change would outlast the test if
        // TearDown did not put the defaults back.
        GameSettings::Current().levelsFolder = "levels";
        // The file layer finds names in lower case.
        std::string file = name;
        // "Level_24" is thus saved as levels/level_24.mwd, while the engine is still asked for the
        // name as given. The lambda takes unsigned char because tolower is undefined for negative
        // char values.
        std::transform(file.begin(), file.end(), file.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        ASSERT_TRUE(HunkFile().Save("levels/" + file + ".mwd"));
        ASSERT_TRUE(engine->LoadLevel(name));
    }
    void TearDown() override
    {
        // Replaces the whole settings object with a default one, which undoes the levels folder
        // set by LoadLevel before the next test starts.
        GameSettings::Current() = GameSettings{};
        OrderFixture::TearDown();
    }
    // The hit steps the manager holds, as (command, first parameter, second parameter).
    std::vector<std::vector<int32_t>> Hits() const
    {
        // Nothing is filtered by command here: whatever step is in the queue is returned as a hit.
        // A test that counts hits must therefore start from an empty queue.
        std::vector<std::vector<int32_t>> hits;
        for (const S* step : engine->sequenceManager.queue)
            hits.push_back({step->command, step->valueA, step->valueB});
        return hits;
    }
    MWBrannock* brannock = nullptr;
    MWElementProjectile* dagger = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Whether he can act on the target

TEST_F(BrannockTest, CanActOnTargetByCommand)
{
    // This man and the next stand 39 and 40 units away, one on each side of the limit. Blow and
    // stab are accepted at 39 and refused at 40.
    auto* near = At(139, 100);
    auto* far = At(140, 100);
    auto* stunned = At(120, 100);
    // He stands 20 units away, so being stunned, not the distance, is what separates him from the
    // man who may not be lifted.
    stunned->stunned = 1;
    auto* held = At(120, 110);
    // Action code 109 marks a man who is being held. He is within reach, so the refusals of blow
    // and stab come from the code alone.
    held->actionCode = 109;
    auto* watch = Object(2, 130, 100);
    brannock->watch = watch;
    auto* horse = At<MWElementActorHorse>(120, 90);
    // The saddle lies on the ground for the whole table, which is why putting a saddle on the
    // horse is refused there. It is carried further below.
    auto* saddle = Object(11);
    struct Case {
        const char* name;
        int32_t command;
        MWElement* target;
        bool expected;
    };
    const Case cases[] = {
        {"blow within 39", 44, near, true},
        {"blow at 40", 44, far, false},
        {"blow on a held man", 44, held, false},
        {"lift the awake", 79, near, false},
        {"lift the stunned", 79, stunned, true},
        {"put down without a body", 80, nullptr, false},
        {"stab within reach", 89, near, true},
        {"stab out of reach", 89, far, false},
        {"stab a held man", 89, held, false},
        {"set the watch down without it in hand", 90, nullptr, false},
        {"pick the watch up", 91, nullptr, true},
        {"draw", 92, nullptr, true},
        {"throw near", 94, near, true},
        {"pick the dagger up while holding it", 95, near, false},
        {"act on an object", 96, watch, true},
        {"saddle without one", 97, horse, false},
        {"cut a girth without a saddle", 98, horse, false},
    };
    // The steps use the default priority 5 and the reach flag is set. Brannock's own state is the
    // same for all rows: dagger in hand, watch on the ground, no body and no saddle.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(brannock->CanActOnTarget(StepOn(c.command, c.target), true), c.expected);
    }
    // Without the reach flag the distance does not count.
    EXPECT_TRUE(brannock->CanActOnTarget(StepOn(89, far), false));

    // The watch in hand; the body; the saddle carried onto a saddled horse is refused.
    brannock->holdsWatch = 1;
    // From here on the checks build on one another: the watch, the body and the saddle stay with
    // him once set, so the order of these lines matters.
    EXPECT_TRUE(brannock->CanActOnTarget(StepOn(90, nullptr), true));
    EXPECT_FALSE(brannock->CanActOnTarget(StepOn(91, nullptr), true));
    brannock->heldActor = stunned;
    EXPECT_TRUE(brannock->CanActOnTarget(StepOn(80, nullptr), true));
    brannock->carriedObject = saddle;
    // Command 97 without a target needs just a carried saddle, since it then means putting the
    // saddle down. With a horse as target it also needs that horse to be unsaddled.
    EXPECT_TRUE(brannock->CanActOnTarget(StepOn(97, nullptr), true));
    EXPECT_TRUE(brannock->CanActOnTarget(StepOn(97, horse), true));
    // The horse gets a second saddle while he still carries the first. This refuses command 97 and
    // at the same time makes the girth cut possible, until loosened is set.
    horse->saddleElement = Object(11);
    EXPECT_FALSE(brannock->CanActOnTarget(StepOn(97, horse), true));
    EXPECT_TRUE(brannock->CanActOnTarget(StepOn(98, horse), true));
    MWElementObject::FromElement(horse->saddleElement)->loosened = 1;
    EXPECT_FALSE(brannock->CanActOnTarget(StepOn(98, horse), true)) << "already cut";

    // A dagger stuck in a man is picked up once it is out of his hand.
    brannock->holdsDagger = 0;
    // Command 95 needs both conditions: his hand is empty and the dagger sticks in the target. The
    // same empty hand rules out the stab on the next check.
    near->AttachProjectile(dagger);
    EXPECT_TRUE(brannock->CanActOnTarget(StepOn(95, near), true));
    EXPECT_FALSE(brannock->CanActOnTarget(StepOn(89, near), true)) << "no dagger to stab with";

    // Stunned, he acts only on urgent steps.
    brannock->stunned = 1;
    // The two steps differ in priority alone, 6 against 5, which fixes the border of what counts
    // as urgent. A lower number is more urgent.
    EXPECT_FALSE(brannock->CanActOnTarget(StepOn(96, watch, 6), true));
    EXPECT_TRUE(brannock->CanActOnTarget(StepOn(96, watch, 5), true));
}

TEST_F(BrannockTest, AbilitiesGateTheirCommands)
{
    // Awake and 20 units away, so neither distance nor the man's condition stands in the way of a
    // blow, stab or throw.
    auto* near = At(120, 100);
    const struct {
        size_t ability;
        int32_t command;
    } cases[] = {{2, 44}, {3, 89}, {3, 98}, {4, 92}, {4, 94}, {5, 90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Refilling first means that just one ability is missing in a case, whatever the case
        // before took away.
        brannock->abilityAvailable.fill(1);
        brannock->abilityAvailable[c.ability] = 0;
        EXPECT_FALSE(brannock->CanActOnTarget(StepOn(c.command, near), true));
    }
    // Acceptance refuses the stab, the watch and the dagger's commands outright.
    for (const auto& c : cases) {
        // The blow and the girth cut are left out, so the check on acceptance covers commands 89,
        // 92, 94 and 90.
        if (c.command == 44 || c.command == 98) continue;
        SCOPED_TRACE(c.command);
        brannock->abilityAvailable.fill(1);
        brannock->abilityAvailable[c.ability] = 0;
        S* step = StepOn(c.command, near);
        // A refused step must also be marked ended, so that it does not remain as a step still to
        // be carried out.
        EXPECT_FALSE(brannock->AcceptSequence(step));
        EXPECT_EQ(step->state, S::kEnded);
    }
}

// ---------------------------------------------------------------------------------------------
// The throw

class BrannockThrowTest : public BrannockTest {
protected:
    void SetUp() override
    {
        // The base setup must come first because it creates the Brannock who is given the grid
        // below.
        BrannockTest::SetUp();
        level = std::make_unique<MWFastFindGrid>();
        // The divisions are integer divisions, so the grid is set to 15 by 10.
        ASSERT_TRUE(level->SetSize(1000 / 64, 700 / 64));
        ASSERT_TRUE(level->SetLayerCount(1));
        brannock->grid = level.get();
    }
    void TearDown() override
    {
        // Brannock merely borrows the grid. His pointer is cleared while he still exists, the base
        // teardown follows, and the grid itself is released last, so nothing is left pointing at
        // freed memory.
        brannock->grid = nullptr;
        BrannockTest::TearDown();
        level.reset();
    }
    std::unique_ptr<MWFastFindGrid> level;
};

TEST_F(BrannockThrowTest, ByNightOnlyAShadowGivesTheFullRange)
{
    // A target lying 200 away (a lying man aims at his chest, low by the ground).
    auto* target = At(300, 100);
    // Posture 2 makes him the lying man, whose aim point is low. That height enters the throw, so
    // the range checks below hold for this posture.
    target->sprite->posture = 2;
    EXPECT_TRUE(brannock->IsInThrowRange(*target)) << "by day";
    // The mask flag turns the level to night. At 200 units the target lies between 172.9 and
    // 345.8, the distances at which the impact value runs down to 0 in the dark and by day, which
    // fits the change from true to false.
    engine->maskFlag = 1;
    EXPECT_FALSE(brannock->IsInThrowRange(*target)) << "by night outside a shadow";
    // The shadow covers x from 280 to 320 and y from 80 to 120, around the target at (300, 100)
    // and far from Brannock. It is the target's place that counts, not the thrower's.
    auto* shadow = MakeSector<MWSectorShadow>(MWSector::kKindShadow,
                                              {{280, 80}, {320, 80}, {320, 120}, {280, 120}});
    ASSERT_TRUE(level->RegisterSector(shadow, 0, true));
    // The tables are compacted after the sector is registered and before the range is asked for
    // again. The other tests that add sectors or lines keep the same order.
    ASSERT_TRUE(level->CompactTables());
    EXPECT_TRUE(brannock->IsInThrowRange(*target)) << "by night inside a shadow";
    EXPECT_TRUE(brannock->CanActOnTarget(StepOn(94, target), true));
}

TEST(BrannockThrowValue, FallsLinearlyBetweenTheBounds)
{
    // By day the value is 150 up to 230.6 and then falls to 0 at 345.8. In the dark both bounds
    // are halved, to 115.3 and 172.9. From 345.9 and 172.95 on the value is 150 again, so a low
    // value is found just inside the falling stretch.
    const struct {
        float distance;
        bool dark;
        uint16_t value;
    } cases[] = {
        {0.0f, false, 150}, {230.6f, false, 150}, {231.0f, false, 149}, {288.25f, false, 75},
        {345.8f, false, 0}, {345.9f, false, 150}, {400.0f, false, 150}, {115.3f, true, 150},
        {144.0f, true, 75}, {172.9f, true, 0},    {172.95f, true, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        // Works out the falling stretch again from the formula. At 288.25 by day, 288.25 * 1.5 /
        // 1.153 is 375 and 450 - 375 gives 75. The factor 3 for the dark makes the same fall
        // happen in half the distance: 144 gives 374.67, leaving 75.33, which is cut to 75.
        const float expected =
            c.value == 150 ? 150.0f
                           : std::floor(450.0f - c.distance * (c.dark ? 3.0f : 1.5f) / 1.153f);
        // Compared exactly with the formula and then, within 1, with the number written in the
        // table. The second check would catch a formula that is wrong in both places, and its
        // tolerance leaves room for float rounding before the cut to an integer.
        EXPECT_EQ(MWBrannock::ThrowImpactValue(c.distance, c.dark),
                  static_cast<uint16_t>(expected));
        EXPECT_NEAR(MWBrannock::ThrowImpactValue(c.distance, c.dark), c.value, 1);
    }
}

TEST_F(BrannockTest, ThrowingSendsTheDaggerAndAtTheStartPointStaysFinite)
{
    auto* target = At(300, 100);
    // The throw empties his hand, activates the dagger and gives it its target, hit value and
    // motion in one call, without a step or order.
    brannock->ThrowWeapon(target);
    EXPECT_EQ(brannock->holdsDagger, 0);
    EXPECT_EQ(dagger->active, 1);
    EXPECT_EQ(dagger->target, target);
    EXPECT_GT(dagger->hitValue, 0);
    const MWVector3D& v = dagger->sprite->worldMotionVector;
    // The flight speed is 20 units a tick, measured with y stretched by 1.33. A plain length over
    // x, y and z would come out smaller for a throw that has a part along y.
    EXPECT_NEAR(std::sqrt(v.x * v.x + 1.33f * 1.33f * v.y * v.y + v.z * v.z), 20.0f, 0.01f);

    // A target at the start point: no division by nothing, one tick of flight.
    brannock->holdsDagger = 1;
    // His own body point serves as the start of the throw, so an object placed exactly there gives
    // a distance of zero.
    MWVector3D start;
    brannock->GetBodyPoint(start);
    auto* object = Object(5);
    object->sprite->worldPoint = start;
    // Assigning the flags, not adding to them, leaves the world point as the one valid position,
    // so the exact start point set above is what the throw sees.
    object->sprite->validFlags = MWPositionInterface::kWorldValid;
    brannock->ThrowWeapon(object);
    const MWVector3D& still = dagger->sprite->worldMotionVector;
    EXPECT_EQ(still.x, 0.0f);
    EXPECT_EQ(still.y, 0.0f);
    EXPECT_EQ(still.z, 0.0f);
    EXPECT_TRUE(std::isfinite(dagger->sprite->worldPoint.x));
    EXPECT_EQ(dagger->hitValue, 150);
}

// ---------------------------------------------------------------------------------------------
// Requirements

TEST_F(BrannockTest, RequirementsPutAwayWhatHeHoldsFirst)
{
    // A drawn dagger is sheathed first.
    brannock->actorState = 5;
    // The step has no target, as the requirement depends on his own state alone.
    S* step = StepOn(89, nullptr);
    // A value other than 0 goes in so that the reset to 0 checked below can be seen.
    step->acceptState = 7;
    // An unmet requirement does not fail the step. The check returns true and adds the order that
    // will meet it, here kind 182 for putting the dagger away.
    EXPECT_TRUE(brannock->CheckStateRequirement(0x2001, step));
    ASSERT_NE(step->GetLastOrder(), nullptr);
    EXPECT_EQ(step->GetLastOrder()->kind, 182);
    EXPECT_EQ(step->acceptState, 0);

    // A body is put down, or into the building when the step goes there.
    brannock->actorState = 0;
    // Posture 11 goes with a body on his shoulder and posture 12 with a saddle. The held element
    // is set as well, since the check needs something to put down.
    brannock->sprite->posture = 11;
    brannock->heldActor = At(105, 100);
    step = StepOn(22, nullptr);
    EXPECT_TRUE(brannock->CheckPostureRequirement(0x4001, step));
    ASSERT_NE(step->GetLastOrder(), nullptr);
    EXPECT_EQ(step->GetLastOrder()->kind, 43);
    step = StepOn(22, nullptr);
    // This requirement differs from the one above by the bit 0x400 alone. With it the order is
    // 269, which takes the body through the passage, in place of 43, which lays it down on the
    // spot.
    EXPECT_TRUE(brannock->CheckPostureRequirement(0x4401, step));
    EXPECT_EQ(step->GetLastOrder()->kind, 269);

    // A saddle is put down.
    brannock->sprite->posture = 12;
    brannock->carriedObject = Object(11);
    step = StepOn(3, nullptr);
    EXPECT_TRUE(brannock->CheckPostureRequirement(0x4001, step));
    ASSERT_NE(step->GetLastOrder(), nullptr);
    EXPECT_EQ(step->GetLastOrder()->kind, 123);
    EXPECT_EQ(step->acceptPosture, 0);
}

TEST_F(BrannockTest, StepsGetTheirPriorityAndRequirements)
{
    // This priority leaves the choice to the actor, who gives the throw 8. A step that brings its
    // own number keeps it, as the 3 below shows.
    S* step = StepOn(94, nullptr, S::kPriorityByActor);
    EXPECT_EQ(brannock->OrderPriority(step), 8);
    step->priority = 3;
    EXPECT_EQ(brannock->OrderPriority(step), 3);
    // The stab, the saddle and picking up the watch share the state 0x2001, which has a drawn
    // dagger put away first. The throw has no state requirement and asks for a stance, since the
    // dagger must be out for it.
    const struct {
        int32_t command;
        uint32_t state, posture, stance;
    } cases[] = {{45, 0, 0x4119, 0},      {89, 0x2001, 0x4001, 0}, {97, 0x2001, 0x4003, 0},
                 {91, 0x2001, 0x4011, 0}, {93, 0, 0x4001, 0x8100}, {94, 0, 0x4001, 0x8040}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Fresh zeros for each case keep the values of the case before from passing as a result.
        uint32_t state = 0, posture = 0, stance = 0;
        brannock->GetOrderRequirements(StepOn(c.command, nullptr), state, posture, stance);
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(posture, c.posture);
        EXPECT_EQ(stance, c.stance);
    }
}

// ---------------------------------------------------------------------------------------------
// Orders

TEST_F(BrannockTest, StabsAndBlowsQueueTheirHits)
{
    const struct {
        const char* name;
        const char* level;
        int32_t command;
        bool stunned;
        int32_t kind;
        // Command, first and second parameter of the hit, in the order Hits() returns them. For
        // the blow the last number falls from 50 to 0 in the level of twice the size, while the
        // stab's hit is the same in both.
        std::vector<int32_t> hit;
    } cases[] = {
        {"stab", "Level_24", 89, false, 35, {48, 1000, 0}},
        {"stab on a stunned man", "Level_24", 89, true, 111, {48, 1000, 0}},
        {"blow", "Level_24", 44, false, 36, {45, 10, 50}},
        // Level 25 is played twice the size: his blow stuns nobody there.
        {"blow twice the size", "Level_25", 44, false, 36, {45, 10, 0}},
        {"stab twice the size", "Level_25", 89, false, 35, {48, 1000, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadLevel(c.level);
        // Hits() returns the whole queue, so a hit left by the case before would break the count
        // of exactly one.
        engine->sequenceManager.queue.clear();
        auto* victim = At(120, 100);
        victim->stunned = c.stunned ? 1 : 0;
        S* step = StepOn(c.command, victim);
        // The stab goes through StartAction, so its order kind is tested too: 35 on a man awake
        // and 111 on a stunned one. The blow's order is built by hand with kind 36, so its cases
        // test the running of the order and not its choice.
        if (c.command == 89) {
            brannock->StartAction(step, MWElementActor::kStepCommand);
        } else {
            auto* order = new MWOrder;
            order->kind = 36;
            order->target = victim;
            step->AddOrder(order);
        }
        MWOrder* order = step->GetFirstOrder();
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(order->kind, c.kind);
        // The order is run directly here and not by way of an accepted step, so the step it
        // belongs to has to be made current by hand.
        brannock->currentStep = step;
        // Run returns one status digit for each tick. In these tests a last digit 3 stands for an
        // order that has ended and 4 for one that was cancelled.
        const std::string statuses = Run(*brannock, order, 12);
        EXPECT_NE(statuses.find('0'), std::string::npos) << statuses;
        ASSERT_EQ(Hits().size(), 1u);
        EXPECT_EQ(Hits()[0], c.hit);
    }
}

TEST_F(BrannockTest, AStabOutOfReachEndsAtOnce)
{
    // He is 60 units away, beyond the reach of less than 40. StartAction still gives the step an
    // order, and it is the order that finds him out of reach: it ends on its first tick and queues
    // no hit.
    auto* victim = At(160, 100);
    S* step = StepOn(89, victim);
    brannock->StartAction(step, MWElementActor::kStepCommand);
    brannock->currentStep = step;
    EXPECT_EQ(Run(*brannock, step->GetFirstOrder()), "3");
    EXPECT_TRUE(Hits().empty());
}

TEST_F(BrannockTest, TheWatchIsSetDownAndPickedUp)
{
    auto* watch = Object(2);
    // A watch in the hand is an inactive element, like the dagger. Setting it down makes it active
    // at the step's point.
    watch->active = 0;
    brannock->watch = watch;
    brannock->holdsWatch = 1;
    S* step = StepOn(90, nullptr);
    step->point = VCGeoPoint2D(115, 105);
    step->valueA = 250;
    brannock->currentStep = step;
    brannock->StartAction(step, MWElementActor::kStepCommand);
    // The step's first parameter becomes the countdown already in StartAction, before the order
    // has run a single tick.
    EXPECT_EQ(watch->watchCountdown, 250);
    EXPECT_EQ(Run(*brannock, step->GetFirstOrder()).back(), '3');
    EXPECT_EQ(brannock->holdsWatch, 0);
    EXPECT_EQ(watch->active, 1);
    EXPECT_FLOAT_EQ(watch->sprite->groundPoint.x, 115.0f);

    // Set so that the test can see the pick-up clear it. A watch taken back into the hand must no
    // longer cover noise.
    watch->coveringNoise = 1;
    step = StepOn(91, watch);
    brannock->currentStep = step;
    brannock->StartAction(step, MWElementActor::kStepCommand);
    EXPECT_EQ(step->GetFirstOrder()->kind, 39);
    Run(*brannock, step->GetFirstOrder());
    EXPECT_EQ(brannock->holdsWatch, 1);
    EXPECT_EQ(watch->active, 0);
    EXPECT_EQ(watch->coveringNoise, 0);
}

TEST_F(BrannockTest, TheBodyIsLiftedCarriedAndLaidDown)
{
    auto* body = At(120, 100);
    // Without this the lift would be refused, as an awake man cannot be lifted.
    body->stunned = 1;
    S* step = StepOn(79, body);
    brannock->currentStep = step;
    brannock->StartAction(step, MWElementActor::kStepCommand);
    EXPECT_EQ(step->GetFirstOrder()->kind, 41);
    EXPECT_EQ(Run(*brannock, step->GetFirstOrder()).back(), '3');
    EXPECT_EQ(brannock->heldActor, body);
    // The lift changes both men: the body takes action code 108, while Brannock takes posture 11
    // and action code 42. Code that ends the carrying has to bring his posture back to 0.
    EXPECT_EQ(body->actionCode, 108);
    EXPECT_EQ(brannock->sprite->posture, 11);
    EXPECT_EQ(brannock->actionCode, 42);

    // An urgent step drops him at once.
    step = StepOn(80, nullptr, 3);
    brannock->currentStep = step;
    brannock->StartAction(step, 80);
    ASSERT_NE(step->GetFirstOrder(), nullptr);
    // The whole answer is a single 3: with priority 3 the body is let go on the first tick,
    // without the putting-down animation that a step of priority 8 plays.
    EXPECT_EQ(Run(*brannock, step->GetFirstOrder()), "3");
    EXPECT_EQ(brannock->heldActor, nullptr);
    EXPECT_EQ(brannock->sprite->posture, 0);
}

TEST_F(BrannockTest, TheSaddleIsPickedUpPutOnAHorseAndItsGirthCut)
{
    // The three parts form one chain: the saddle picked up here is the one put on the horse, and
    // its girth is the one cut at the end. A failure early on therefore shows in the later parts
    // too.
    auto* saddle = Object(11);
    S* step = StepOn(96, saddle);
    brannock->currentStep = step;
    brannock->StartAction(step, MWElementActor::kStepCommand);
    Run(*brannock, step->GetFirstOrder());
    EXPECT_EQ(brannock->carriedObject, saddle);
    EXPECT_EQ(brannock->sprite->posture, 12);

    auto* horse = At<MWElementActorHorse>(120, 100);
    step = StepOn(97, horse);
    brannock->currentStep = step;
    brannock->StartAction(step, MWElementActor::kStepCommand);
    // Kind 123 is also the order that puts a saddle down on the ground. With a horse as target it
    // ends with the saddle on the horse.
    EXPECT_EQ(step->GetFirstOrder()->kind, 123);
    Run(*brannock, step->GetFirstOrder());
    EXPECT_EQ(horse->saddleElement, saddle);
    EXPECT_EQ(brannock->carriedObject, nullptr);

    step = StepOn(98, horse);
    brannock->currentStep = step;
    brannock->StartAction(step, MWElementActor::kStepCommand);
    EXPECT_EQ(step->GetFirstOrder()->kind, 147);
    Run(*brannock, step->GetFirstOrder());
    EXPECT_EQ(saddle->loosened, 1);
}

// Brannock at (100, 100) shut in by walls 10 units round him: a saddle has no room there.
class BrannockShutInTest : public BrannockThrowTest {
protected:
    void SetUp() override
    {
        BrannockThrowTest::SetUp();
        // The corners enclose a square of 20 by 20 around him.
        const VCGeoPoint2D corners[] = {{90, 90}, {110, 90}, {110, 110}, {90, 110}};
        for (int i = 0; i < 4; ++i) {
            auto* wall = new MWRepulsiveLine();
            wall->p0 = corners[i];
            // The index (i + 3) % 4 is the corner before, so the walls run against the order of
            // the list: the first from (90, 90) to (90, 110), the second from (110, 90) to (90,
            // 90). Turning p0 and p1 round would turn the normals to the other side.
            wall->p1 = corners[(i + 3) % 4];
            // The normals are worked out from both end points, so this comes after them and before
            // the wall is registered.
            wall->ComputeNormals();
            ASSERT_TRUE(level->RegisterLine(wall, 0, true));
        }
        ASSERT_TRUE(level->CompactTables());
    }
};

TEST_F(BrannockShutInTest, AnUrgentPutDownLaysTheSaddleEvenWithoutRoom)
{
    const struct {
        const char* what;
        int32_t priority;
        char result;
        bool laidDown;
    } cases[] = {
        {"urgent: laid down at his hand", 3, '3', true},
        {"not urgent: cancelled, still carried", 8, '4', false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* saddle = Object(11, 100, 100);
        // The saddle's box is 60 by 60, three times as wide as the walled square, so it cannot fit
        // wherever it is moved inside.
        saddle->sprite->standingBox = VCGeoBoundingBox2D(-30, -30, 30, 30);
        saddle->sprite->standingBoxIndex = 0;
        saddle->active = 0;
        // Together with active 0 this sets up a carried saddle by hand. Laying it down changes the
        // animation to 7 and active to 1; a cancelled order must leave both as they are here.
        saddle->animationId = 3;
        VCGeoBoundingBox2D box = saddle->sprite->GetPostureRect(saddle->sprite->posture);
        box = box.Plus(brannock->GetAttachPoint());
        // Proves the premise before the real check: the saddle's box at his hand cannot be pushed
        // clear of the walls. If it could, the urgent case would pass without showing anything.
        ASSERT_FALSE(level->PushBoxOutOfLinesFacing(box, brannock->sprite->groundPoint, 0));
        brannock->carriedObject = saddle;
        brannock->sprite->posture = 12;
        // The same step without a target is given twice, with the priority as the sole difference.
        // Priority 3 lays the saddle down regardless of room, and 8 waits for room and is
        // cancelled.
        S* step = StepOn(97, nullptr, c.priority);
        brannock->currentStep = step;
        brannock->StartAction(step, MWElementActor::kStepCommand);
        ASSERT_NE(step->GetFirstOrder(), nullptr);
        EXPECT_EQ(step->GetFirstOrder()->kind, 123);
        const std::string statuses = Run(*brannock, step->GetFirstOrder(), 300);
        EXPECT_EQ(statuses.back(), c.result) << statuses;
        EXPECT_EQ(brannock->carriedObject, c.laidDown ? nullptr : saddle);
        EXPECT_EQ(saddle->animationId, c.laidDown ? 7u : 3u);
        EXPECT_EQ(saddle->active, c.laidDown ? 1 : 0);
        if (c.laidDown) {
            EXPECT_EQ(saddle->sprite->currentFrame, 0);
            EXPECT_EQ(saddle->sprite->tick, 0xFFFF);
        }
        // In the second case he still carries the saddle, so his hands and posture are cleared for
        // whatever follows.
        brannock->carriedObject = nullptr;
        brannock->sprite->posture = 0;
    }
}

TEST_F(BrannockTest, TheDaggerIsRecoveredFromABody)
{
    auto* body = At(120, 100);
    brannock->holdsDagger = 0;
    // The dagger is put into the body by hand, as after a hit. His own hand was emptied first,
    // since command 95 is refused while he holds it.
    body->AttachProjectile(dagger);
    S* step = StepOn(95, body);
    brannock->currentStep = step;
    brannock->StartAction(step, MWElementActor::kStepCommand);
    Run(*brannock, step->GetFirstOrder());
    EXPECT_EQ(brannock->holdsDagger, 1);
    // All three places must agree afterwards: his hand has the dagger, the body has none, and the
    // dagger element is inactive.
    EXPECT_EQ(body->attachedProjectile, nullptr);
    EXPECT_EQ(dagger->active, 0);
}

TEST_F(BrannockTest, HitReactionsEndInTheirPosturesAndPassTheConnection)
{
    const VCGeoPoint2D pushed(130, 110);
    const struct {
        int32_t kind;
        int32_t command;
        int32_t firstPosture;
        int32_t firstState;
        int32_t endPosture;
        // The connection rule: on a passage step with nothing pending he has arrived.
        uint8_t arrived;
    } cases[] = {
        {45, 99, 9, 1, 9, 0},
        {45, MWStepCommand::kPassage, 9, 1, 9, 0},
        {46, MWStepCommand::kPassage, 9, 1, 0, 1},
        {47, MWStepCommand::kPassage, 0, 1, 9, 1},
        {48, MWStepCommand::kPassage, 9, 1, 9, 1},
        {48, 99, 9, 1, 9, 0},
    };
    // All cases share one Brannock, so his place, posture and flags are put back first. Kind 47
    // leaves a relocation pending, and without the reset the case after it would no longer have
    // nothing pending.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " on command " << c.command);
        brannock->sprite->SetPosition(VCGeoPoint2D(100, 100));
        brannock->sprite->Update();
        brannock->SetPostureAndState(0, 0);
        // Starts at 0 so that a 1 at the end shows the arrival. Kinds 46, 47 and 48 set it on a
        // passage step; kind 45 does not, nor does 48 on command 99.
        brannock->sprite->avoidanceEnabled = 0;
        brannock->relocationPending = 0;
        // He stood between the blows.
        brannock->sprite->currentAnimation = 0;
        MWOrder* order = StepOrder(*brannock, c.kind, c.command);
        order->point = pushed;
        // Raised here to show that the order takes the flag down in the course of its run.
        order->flagC = 1;
        const std::string statuses = Run(*brannock, order, 40);
        EXPECT_EQ(statuses.back(), '3') << statuses;
        EXPECT_EQ(order->flagC, 0);
        EXPECT_EQ(firstPosture, c.firstPosture);
        EXPECT_EQ(firstState, c.firstState);
        EXPECT_EQ(brannock->sprite->posture, c.endPosture);
        EXPECT_EQ(brannock->actorState, 0);
        EXPECT_EQ(brannock->sprite->avoidanceEnabled, c.arrived);
        // Thrown back, he lands at the order's point; knocked down, he gets up there.
        if (c.kind == 46) {
            EXPECT_FLOAT_EQ(brannock->sprite->groundPoint.x, pushed.x);
        }
        // Kind 47 does not place him at the point itself. It leaves the point as a pending
        // relocation, to be carried out later, whereas kind 46 has moved his ground point by the
        // time it ends.
        EXPECT_EQ(brannock->relocationPending, c.kind == 47 ? 1 : 0);
        if (c.kind == 47) {
            EXPECT_FLOAT_EQ(brannock->relocationPoint.y, pushed.y);
        }
    }
}

TEST_F(BrannockTest, CountdownsHoldTheirPostureUntilTheCountRunsOut)
{
    const struct {
        int32_t kind;
        int32_t posture;
        // Ticks for a count of 3: kind 220 ends on the tick that finds it at 0, 221 on the
        // tick that brings it there.
        size_t ticks;
    } cases[] = {{220, 9, 4}, {221, 11, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        brannock->SetPostureAndState(0, 0);
        // The count lives in moveState. From 3, kind 221 counts to 2, 1 and 0 and ends there,
        // three ticks in all. Kind 220 needs a fourth tick that finds the 0.
        brannock->moveState = 3;
        const std::string statuses = Run(*brannock, StepOrder(*brannock, c.kind), 40);
        EXPECT_EQ(statuses.size(), c.ticks) << statuses;
        EXPECT_EQ(statuses.back(), '3');
        EXPECT_EQ(firstPosture, c.posture);
        // Not compared with exactly 0, because kind 220 may count once more on the tick that finds
        // it there.
        EXPECT_LE(brannock->moveState, 0);
    }
}

// Inside a building: the building on the level and the passage into it.
class BrannockBuildingTest : public BrannockThrowTest {
protected:
    void SetUp() override
    {
        BrannockThrowTest::SetUp();
        // The building covers x from 200 to 400 and y from 0 to 200. Brannock at (100, 100) is
        // outside it, and the passage's far end at (300, 150) is inside.
        building = MakeSector<MWSectorBuilding>(MWSectorBuilding::kKind,
                                                {{200, 0}, {400, 0}, {400, 200}, {200, 200}});
        ASSERT_TRUE(level->RegisterSector(building, 0, true));
        ASSERT_TRUE(level->CompactTables());
        // Just the B end of the passage is filled in, which is the end inside the building. The
        // steps keep a pointer to this member, so it lives as long as the fixture.
        passage.pointB = VCGeoPoint2D(300, 150);
        passage.sideB = building;
        passage.layerB = 0;
    }
    // Brannock holding a stunned man, as after a lift.
    MWElementActorNPCVillain* Carrying()
    {
        // Sets up the carrying directly, without running a lift. The fade counts start at 0 so
        // that a fade begun by the order under test stands out.
        auto* body = At(105, 100);
        body->stunned = 1;
        body->fadeTicks = body->fadeTicksLeft = 0;
        brannock->heldActor = body;
        brannock->SetPostureAndState(11, 0);
        return body;
    }
    MWSectorBuilding* building = nullptr;
    MWConnection passage;
};

TEST_F(BrannockBuildingTest, InsideABuildingHeAndTheBodyFadeIn)
{
    const struct {
        const char* name;
        bool inside;
    } cases[] = {{"outside", false}, {"inside", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The sprite's motion area is what tells inside from outside here. His coordinates stay
        // outside the building's outline in both cases.
        brannock->sprite->motionArea = c.inside ? building : nullptr;
        brannock->fading = 1;
        brannock->fadeFalling = 0;
        MWElementActorNPCVillain* body = Carrying();
        // Kind 43 puts the body down where he is. In both cases he lets go of it; only inside does
        // it get 20 ticks of fading and does his own fading flag turn round.
        MWOrder* order = StepOrder(*brannock, 43, 80);
        order->point = VCGeoPoint2D(110, 100);
        // An urgent step would drop the body at once.
        brannock->currentStep->priority = 8;
        brannock->currentStep->target = body;
        EXPECT_EQ(Run(*brannock, order).back(), '3');
        EXPECT_EQ(brannock->fading, c.inside ? 0 : 1);
        EXPECT_EQ(brannock->fadeFalling, c.inside ? 1 : 0);
        EXPECT_EQ(body->fadeTicks, c.inside ? 20 : 0);
        EXPECT_EQ(body->fadeTicksLeft, c.inside ? 20 : 0);
        EXPECT_EQ(brannock->heldActor, nullptr);
    }
}

TEST_F(BrannockBuildingTest, TheBodyIsPutThroughThePassageIntoTheBuilding)
{
    MWElementActorNPCVillain* body = Carrying();
    MWOrder* order = StepOrder(*brannock, 269, MWStepCommand::kPassage);
    // The order takes its destination from the current step's connection: the body ends up at
    // pointB, in sideB.
    brannock->currentStep->connection = &passage;
    brannock->currentStep->target = body;
    EXPECT_EQ(Run(*brannock, order, 40).back(), '3');
    EXPECT_EQ(brannock->heldActor, nullptr);
    EXPECT_EQ(brannock->sprite->posture, 0);
    EXPECT_EQ(body->sprite->motionArea, building);
    EXPECT_FLOAT_EQ(body->sprite->groundPoint.x, 300.0f);
    EXPECT_FLOAT_EQ(body->sprite->groundPoint.y, 150.0f);
    // The body is taken out of the open level: it is inactive, but listed among the building's
    // actors, which the loop below confirms.
    EXPECT_EQ(body->active, 0);
    EXPECT_EQ(body->fadeTicks, 20);
    EXPECT_EQ(body->fadeTicksLeft, 20);
    bool listed = false;
    for (uint32_t i = 0; i < building->actorsInside.GetCount(); ++i)
        listed = listed || *building->actorsInside.GetAt(int32_t(i)) == body;
    EXPECT_TRUE(listed);
}

// ---------------------------------------------------------------------------------------------
// The save record

TEST_F(BrannockTest, SaveRoundTripRestoresTheBodyAndSaddleById)
{
    auto* body = At(120, 100);
    // The record refers to the body and the saddle by id and finds them again on loading, so both
    // need ids of their own and must still be in the engine then.
    body->id = 700;
    auto* saddle = Object(11);
    saddle->id = 701;
    brannock->id = 500;
    brannock->heldActor = body;
    brannock->carriedObject = saddle;
    brannock->holdsWatch = 1;
    const std::vector<uint8_t> bytes = Save([&](VCFile& f) { return brannock->Serialize(f); });
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], 1) << "holds the dagger";

    // A second Brannock with the same id and without the fixture's settings, so the values checked
    // below must have come from the record.
    auto* fresh = NewActor<MWBrannock>();
    fresh->id = 500;
    ASSERT_TRUE(Load(bytes, [&](VCFile& f) { return fresh->Serialize(f); }));
    EXPECT_EQ(fresh->heldActor, body);
    EXPECT_EQ(fresh->carriedObject, saddle);
    EXPECT_EQ(fresh->holdsWatch, 1);
    EXPECT_EQ(fresh->holdsDagger, 1);

    // A flipped marker fails the record; every cut fails cleanly.
    std::vector<uint8_t> shifted = bytes;
    // Turning over all bits of the byte makes sure that it cannot match the marker by chance.
    shifted[10] ^= 0xFF;
    EXPECT_FALSE(Load(shifted, [&](VCFile& f) { return fresh->Serialize(f); }));
    // Tries the records of 0 to 11 bytes. Each must be reported as failed, without reading past
    // the end.
    for (size_t cut = 0; cut < 12; ++cut) {
        SCOPED_TRACE(cut);
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + cut);
        EXPECT_FALSE(Load(part, [&](VCFile& f) { return fresh->Serialize(f); }));
    }
}

TEST_F(BrannockTest, ARecordWhoseHeldActorIsTheHolderFails)
{
    // The record is written by one Brannock and read by another. When the first holds this loader,
    // the id in the record names the very man who reads it, and he would end up holding himself.
    auto* loader = NewActor<MWBrannock>();
    loader->id = 600;
    auto* villain = At(120, 100);
    villain->id = 700;
    auto* member = NewActor<MWParson>();
    member->id = 701;
    member->stunned = 1;
    const struct {
        const char* what;
        MWElementActorHuman* held;
        bool loads;
    } cases[] = {
        {"the holder himself", loader, false},
        {"a villain", villain, true},
        {"a member of the posse", member, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        brannock->heldActor = c.held;
        const std::vector<uint8_t> bytes = Save([&](VCFile& f) { return brannock->Serialize(f); });
        ASSERT_FALSE(bytes.empty());
        // Cleared before each load, so that the null expected after a refused record shows that
        // nothing was taken from it, and not a leftover from the case before.
        loader->heldActor = nullptr;
        EXPECT_EQ(Load(bytes, [&](VCFile& f) { return loader->Serialize(f); }), c.loads);
        EXPECT_EQ(loader->heldActor, c.loads ? c.held : nullptr);
    }
    brannock->heldActor = nullptr;
}

} // namespace
