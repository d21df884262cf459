// The civilian and villain kinds: construction and colours, the villain's answers from its
// profile (accuracy, attributes, gaze sweep), its drunken paths under fixed seeds, the place it
// takes at an element and lets go of, its death with and without a squad, the civilian's own
// orders, and both kinds' level records as our writer makes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "AI/MWAIEvent.h"
#include "AI/MWOrder.h"
#include "CatalogueBuilder/CatalogueWriter.h"
#include "Elements/MWArmsTrader.h"
#include "Elements/MWCharacterProfile.h"
#include "Elements/MWElementActorNPCCivilian.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWFirearm.h"
#include "Elements/MWPsychoanalyst.h"
#include "LevelWriter/NpcRecord.h"
#include "Platform/ShellRandom.h"
#include "SpriteBuilder/SpriteFileWriter.h"
#include "World/MWRepulsiveLine.h"
#include "support/Elements/OrderTestSupport.h"
#include "support/Elements/RecordingNPC.h"
#include "support/ReportCollector.h"
#include "support/World/LevelBytesFile.h"

using namespace actortest;

namespace {

using Villain = UnfilteredNPC<MWElementActorNPCVillain>;
using Civilian = UnfilteredNPC<MWElementActorNPCCivilian>;
using Plain = UnfilteredNPC<>;

// Both colours are 16-bit words packed as 5 bits red, 6 bits green and 5 bits blue. 0xF800 sets
// only the red bits; 0x05FF has no red, 47 of 63 green and full blue.
constexpr uint16_t kRed = 0xF800;
constexpr uint16_t kLightBlue = 0x05FF;

// Fixture for both kinds. Its helpers build steps with known targets and read back what an order
// list or an NPC's event record holds, so a test can compare plain counts and kinds. The record
// tests further down derive from it.
class NPCKindsTest : public OrderFixture {
protected:
    template <class T>
    T* NewNPC()
    {
        return NewOrderedActor<T>();
    }
    // Relies on the handed list that the test wrapper keeps for each NPC. Events with other codes
    // are passed over, so a test can ask about one code while others arrive too.
    static size_t Handed(const Plain& npc, int32_t code)
    {
        size_t count = 0;
        for (const MWAIEvent& event : npc.handed) count += event.code == code ? 1 : 0;
        return count;
    }
    // A step of the villain holding orders of these kinds aimed along a line to the east.
    S* WalkStep(MWElementActor& actor, int32_t command, std::vector<int32_t> kinds)
    {
        S* step = OwnedStep(command, &actor);
        float x = 100.0f;
        for (int32_t kind : kinds) {
            auto* order = new MWOrder;
            order->kind = kind;
            // Advanced before use, so the first order lies at x = 180, not at the start of the
            // line. The kinds {3, 8, 5} give targets at 180, 260 and 340, and the drunken path
            // tests look for exactly these values.
            x += 80.0f;
            order->point = VCGeoPoint2D(x, 100.0f);
            step->AddOrder(order);
        }
        return step;
    }
    static std::vector<int32_t> Kinds(const S& step)
    {
        std::vector<int32_t> kinds;
        for (const auto& order : step.orders) kinds.push_back(order->kind);
        return kinds;
    }
};

// ---------------------------------------------------------------------------------------------
// Construction and the answers from the profile

TEST_F(NPCKindsTest, EachKindTakesItsKindColoursAndPlaceInTheNpcList)
{
    Villain* villain = NewNPC<Villain>();
    Civilian* civilian = NewNPC<Civilian>();
    EXPECT_EQ(villain->kind, MWElementKind::kVillain);
    EXPECT_EQ(civilian->kind, MWElementKind::kCivilian);
    for (MWElementActorNPC* npc :
         {static_cast<MWElementActorNPC*>(villain), static_cast<MWElementActorNPC*>(civilian)}) {
        EXPECT_EQ(npc->active, 1);
        EXPECT_EQ(npc->owner, npc) << "the behaviour reaches its own NPC";
    }
    // Colours are checked field by field because each kind fills all three with the same value; a
    // field left at the default of the shared base would show here.
    EXPECT_EQ(villain->colour1, kRed);
    EXPECT_EQ(villain->colour2, kRed);
    EXPECT_EQ(villain->colour3, kRed);
    EXPECT_EQ(civilian->colour1, kLightBlue);
    EXPECT_EQ(civilian->colour2, kLightBlue);
    EXPECT_EQ(civilian->colour3, kLightBlue);
    // Construction arms nobody. The weapon comes with the level record, which the record tests
    // below cover.
    EXPECT_EQ(villain->weapon, nullptr);
    // The NPC part registered each once, in order, although neither built the behaviour base.
    ASSERT_EQ(engine->npcList.size(), 2u);
    EXPECT_EQ(engine->npcList[0], villain);
    EXPECT_EQ(engine->npcList[1], civilian);
    EXPECT_EQ(villain->GetIndex(), 0);
    EXPECT_EQ(civilian->GetIndex(), 1);
}

// The result is accuracy x (1 - alcohol / 100), cut to a whole number. For 65 with 50 of drink
// that is 32.5, so 32; for 80 with 25 it is 60.
TEST_F(NPCKindsTest, AccuracyIsTheProfilesLessTheDrinksShare)
{
    struct Case {
        uint8_t accuracy;
        uint8_t alcohol;
        int32_t expected;
    } cases[] = {{80, 0, 80}, {80, 25, 60}, {65, 50, 32}, {80, 100, 0}, {80, 250, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.accuracy) << " with " << int(c.alcohol));
        Villain* villain = NewNPC<Villain>();
        villain->attributes[6] = c.accuracy;
        // Goes through the setter, which caps the value at 100. Without the cap, 250 would make
        // the factor 1 - 2.5 negative; with it the accuracy ends at 0.
        villain->SetBloodAlcohol(c.alcohol);
        EXPECT_LE(villain->bloodAlcohol, 100) << "kept within the formulas' range";
        EXPECT_EQ(villain->GetAccuracy(), c.expected);
    }
    // A civilian is a plain human.
    EXPECT_EQ(NewNPC<Civilian>()->GetAccuracy(), 100);
}

TEST_F(NPCKindsTest, TheVillainAnswersTheSlotsFromItsProfileTheCivilianTheDefaults)
{
    Villain* villain = NewNPC<Villain>();
    // Seven different values, so that a slot reading the wrong index gives a wrong number. Index 0
    // is the health, 2 the vigilance and 6 the accuracy; 1, 3, 4 and 5 answer the slots of the
    // same number.
    villain->attributes = {40, 41, 42, 43, 44, 45, 46};
    villain->tension = 35;
    Civilian* civilian = NewNPC<Civilian>();
    struct Row {
        const char* name;
        // A pointer to a member of the NPC base. Calling through it still reaches the override of
        // the actual kind, which is how one row can serve both the villain and the civilian.
        uint8_t (MWElementActorNPC::*slot)();
        uint8_t villain;
        uint8_t civilian;
    } rows[] = {{"vigilance", &MWElementActorNPC::GetVigilance, 42, 50},
                {"attribute 1", &MWElementActorNPC::GetAttribute1, 41, 50},
                {"fixed 57", &MWElementActorNPC::GetFixedAttribute57, 50, 50},
                {"attribute 3", &MWElementActorNPC::GetAttribute3, 43, 50},
                {"attribute 4", &MWElementActorNPC::GetAttribute4, 44, 50},
                {"attribute 5", &MWElementActorNPC::GetAttribute5, 45, 50},
                {"health", &MWElementActorNPC::GetMaxHealth, 40, 50},
                {"fixed 62", &MWElementActorNPC::GetFixedAttribute62, 30, 30},
                {"fixed 63", &MWElementActorNPC::GetFixedAttribute63, 50, 50}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ((villain->*row.slot)(), row.villain);
        EXPECT_EQ((civilian->*row.slot)(), row.civilian);
    }
    // The squad list is the villain's first group list, the same one the death test fills with
    // members. A civilian has none and answers null, so callers must check before walking it.
    EXPECT_EQ(villain->GetSquadList(), &villain->groupLists[0]);
    EXPECT_EQ(civilian->GetSquadList(), nullptr);
    // Tension 35 is divided by 100.
    EXPECT_FLOAT_EQ(villain->GetSweepHaste(), 0.35f);
    EXPECT_EQ(civilian->GetSweepHaste(), 0.0f);
    EXPECT_EQ(civilian->GetSweepDamping(), 0.0f);

    EXPECT_FALSE(villain->IsSpecialVillain());
    // Attribute 3 was 43 above and did not make the villain special; 111 does. The two values show
    // that this attribute decides it, but not where between them the limit lies.
    villain->attributes[3] = 111;
    EXPECT_TRUE(villain->IsSpecialVillain());
    EXPECT_FALSE(civilian->IsSpecialVillain());
}

// The stress share is (smoothed stress - attribute 3) / 100, never below 0, and counts only at
// alert state 0. The drink share is alcohol / 100 and counts at alert 2 as well. The larger one
// wins and they are not added: stress 70 over 50 with 30 of drink gives 0.30, not 0.50.
TEST_F(NPCKindsTest, SweepDampingIsTheStressAboveAttribute3OrTheDrinkWhicheverIsLarger)
{
    struct Case {
        int32_t alert;
        uint8_t smoothedStress;
        uint8_t alcohol;
        float expected;
    } cases[] = {
        {0, 70, 0, 0.20f},  {1, 70, 0, 0.0f},   {0, 50, 0, 0.0f},  {0, 30, 0, 0.0f},
        {0, 70, 10, 0.20f}, {0, 70, 30, 0.30f}, {2, 0, 40, 0.40f}, {0, 51, 0, 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alert " << c.alert << ", stress "
                                        << int(c.smoothedStress) << ", alcohol " << int(c.alcohol));
        Villain* villain = NewNPC<Villain>();
        // The level the stress is measured against: 50 gives exactly 0 and 51 gives 0.01, so the
        // share starts just above the attribute.
        villain->attributes[3] = 50;
        villain->alertState = c.alert;
        villain->smoothedStress = c.smoothedStress;
        villain->bloodAlcohol = c.alcohol;
        EXPECT_NEAR(villain->GetSweepDamping(), c.expected, 1e-6f);
    }
}

TEST_F(NPCKindsTest, TirednessAndDrinkAreTheVillainsOnly)
{
    Villain* villain = NewNPC<Villain>();
    villain->SetTiredness(80);
    villain->SetBloodAlcohol(60);
    // The tiredness setter writes the stress field; there is no separate field checked for it.
    EXPECT_EQ(villain->stress, 80);
    EXPECT_EQ(villain->bloodAlcohol, 60);

    Civilian* civilian = NewNPC<Civilian>();
    // Written straight to the field, since the civilian's setter is the thing under test. Starting
    // from 20 tells a setter that does nothing from one that clears the value. A civilian can
    // still hold drink, as its level record stores one.
    civilian->bloodAlcohol = 20;
    civilian->SetTiredness(80);
    civilian->SetBloodAlcohol(60);
    EXPECT_EQ(civilian->bloodAlcohol, 20);
}

// ---------------------------------------------------------------------------------------------
// Drunken paths

TEST_F(NPCKindsTest, EachPassOfDrinkDoublesTheWalkingOrdersOnAnOpenGround)
{
    // Every pass gives each walking or running order a detour before it; 30 more alcohol per
    // pass, the first pass at any.
    struct Case {
        // The passes are alcohol / 30 rounded up: 1 and 30 give one, 31 gives two, 61 three and
        // 100 four. Two walking orders doubled four times make 32.
        uint8_t alcohol;
        size_t walks;
    } cases[] = {{0, 2}, {1, 4}, {30, 4}, {31, 8}, {60, 8}, {61, 16}, {100, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alcohol));
        // Detours are drawn at random, so the seed is fixed to make a failure repeatable. The
        // counts themselves do not hang on it, because on open ground no detour is refused.
        ShellSeedRandom(7);
        Villain* villain = NewNPC<Villain>();
        villain->bloodAlcohol = c.alcohol;
        // Kinds 3 and 5 are the moves that get detours; kind 8 between them stands for an order
        // that must neither be doubled nor dropped. Command 99 is simply not 22, which would leave
        // the step untouched.
        S* step = WalkStep(*villain, 99, {3, 8, 5});
        villain->AdjustMoveSequence(step);
        const std::vector<int32_t> kinds = Kinds(*step);
        // The extra one is the order of kind 8, which the walks column leaves out.
        EXPECT_EQ(kinds.size(), c.walks + 1);
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 8), 1) << "other orders stay";
        // The original targets are still reached, in order, the shot between them.
        const auto at = [&](float x) {
            // An exact comparison of floats is right here: the pass inserts new orders and leaves
            // the points of the old ones as they were, so 180 and 340 must be found bit for bit.
            for (const auto& order : step->orders)
                if (order->point.x == x && order->point.y == 100.0f) return true;
            return false;
        };
        EXPECT_TRUE(at(180.0f));
        EXPECT_TRUE(at(340.0f));
        // A detour goes in front of its order, never behind it, so the last order is still the
        // original one and the villain ends where it was sent.
        EXPECT_EQ(step->GetLastOrder()->kind, 5);
    }
}

TEST_F(NPCKindsTest, DetoursStayNearTheMiddleOfTheirSegment)
{
    // One pass at 25: each detour lies within |segment| x 15 x 0.03 x 0.25 of the segment's
    // middle.
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        ShellSeedRandom(seed);
        Villain* villain = NewNPC<Villain>();
        // At 25 there is exactly one pass, so the step ends with one detour and the original
        // order, and orders[0] is the detour.
        villain->bloodAlcohol = 25;
        S* step = WalkStep(*villain, 99, {3});
        villain->AdjustMoveSequence(step);
        ASSERT_EQ(step->GetOrderCount(), 2u);
        const VCGeoPoint2D detour = step->orders[0]->point;
        // The segment runs from the villain at x = 100 to the target at 180, so its middle is 140.
        // The bound works out to 80 x 15 x 0.03 x 0.25 = 9 units; the last factor is the drink as
        // a fraction of 100.
        EXPECT_LE(std::hypot(detour.x - 140.0f, detour.y - 100.0f), 80.0f * 15 * 0.03f * 0.25f);
        // The detour takes over the kind of the order it precedes, so a walk stays a walk and a
        // run stays a run.
        EXPECT_EQ(step->orders[0]->kind, 3);
        EXPECT_EQ(step->orders[1]->point.x, 180.0f);
    }
}

TEST_F(NPCKindsTest, DetoursThatWouldCrossAWallAreNotTaken)
{
    // A corridor along y = 100 that leaves the body 2 units to spare each side: only detours
    // along it are free (those aside would go up to 36 units).
    ASSERT_TRUE(engine->grid.SetSize(10, 5));
    ASSERT_TRUE(engine->grid.SetLayerCount(1));
    for (float y : {91.0f, 109.0f}) {
        auto* wall = new MWRepulsiveLine();
        wall->p0 = VCGeoPoint2D(0, y);
        wall->p1 = VCGeoPoint2D(600, y);
        // The normals are derived from the end points, so this must follow the setting of p0 and
        // p1 and come before the line is registered.
        wall->ComputeNormals();
        ASSERT_TRUE(engine->grid.RegisterLine(wall, 0, true));
    }
    ASSERT_TRUE(engine->grid.CompactTables());
    size_t detours = 0;
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        ShellSeedRandom(seed);
        Villain* villain = NewNPC<Villain>();
        // Full drink gives four passes and the widest scatter, so many candidate detours fall
        // outside the corridor.
        villain->bloodAlcohol = 100;
        S* step = WalkStep(*villain, 99, {3, 5});
        villain->AdjustMoveSequence(step);
        for (const auto& order : step->orders) EXPECT_NEAR(order->point.y, 100.0f, 2.0f);
        // Two walking orders doubled in each of four passes would make 32. Anything less means
        // that at least one detour was dropped, while its order stayed.
        EXPECT_LT(step->GetOrderCount(), 32u) << "some detours were refused";
        // The two original orders are taken off. The rest is summed over the seeds, because a
        // single seed may well have every detour refused.
        detours += step->GetOrderCount() - 2;
    }
    EXPECT_GT(detours, 0u) << "those along the corridor are taken";
}

// Two separate reasons to leave a step alone: no drink with an ordinary command, and full drink
// with command 22. Each pair has just one of them, so neither can hide a failure of the other.
TEST_F(NPCKindsTest, SoberVillainsAndStepsOfCode22KeepTheirMoves)
{
    for (const auto& [alcohol, command] : {std::pair{0, 99}, std::pair{100, 22}}) {
        SCOPED_TRACE(command);
        Villain* villain = NewNPC<Villain>();
        villain->bloodAlcohol = static_cast<uint8_t>(alcohol);
        S* step = WalkStep(*villain, command, {3, 5});
        villain->AdjustMoveSequence(step);
        EXPECT_EQ(step->GetOrderCount(), 2u);
        // The first order still aims at the first target. A detour put in front of it would show
        // here.
        EXPECT_EQ(step->orders[0]->point.x, 180.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// Taking a place and letting go

TEST_F(NPCKindsTest, TakingAPlaceFacesTheElementStandsAtItsHotPointAndQueuesTheStep)
{
    Villain* villain = NewNPC<Villain>();
    auto* gun = new MWElementObject;
    engine->elementList.push_back(gun);
    // The element needs a row for every direction, because the standing point is read from the row
    // of the direction it is turned to.
    spritetest::GiveActionRows(*gun->sprite);
    gun->sprite->SetPosition(VCGeoPoint2D(100, 180));
    gun->sprite->Update();
    gun->sprite->worldPoint.z = 12.0f;
    gun->sprite->currentAnimation = 0;
    // The villain stands at (100, 100) and the element 80 below it. With no x part the vertical
    // factor cannot change the result, which is straight down. The factor is the reciprocal of the
    // 1.7434468 stretch in the hearing tests.
    const uint16_t south = static_cast<uint16_t>(VCGeoVector2D(0, 80).GetDirection16(0.57357645f));
    // Only the south row has its point at x = 3; the others have 50. The villain's ground point
    // therefore shows which row was used: top left plus (3, 5) is right only if the element was
    // turned before its point was read.
    for (uint16_t d = 0; d < 16; ++d)
        gun->sprite->rows[d]->rowPoint = VCGeoPoint2D(d == south ? 3.0f : 50.0f, 5.0f);

    const size_t before = Manager().sequences.size();
    villain->TakePlaceAt(gun);
    EXPECT_EQ(villain->sprite->direction, south);
    EXPECT_EQ(villain->sprite->targetDirection, south);
    // The element is turned the same way as the villain, not towards it.
    EXPECT_EQ(gun->sprite->direction, south);
    EXPECT_EQ(villain->sprite->groundPoint.x, gun->sprite->topLeft.x + 3.0f);
    EXPECT_EQ(villain->sprite->groundPoint.y, gun->sprite->topLeft.y + 5.0f);
    // The height comes from the element, so a villain taking a place on raised ground does not
    // stay at its old height.
    EXPECT_EQ(villain->sprite->worldPoint.z, 12.0f);
    ASSERT_EQ(Manager().sequences.size(), before + 1);
    // Taking the place puts one new sequence at the end of the manager's list. Its first element
    // is the step to look at.
    const S& step = *Manager().sequences.back()->elements.front();
    EXPECT_EQ(step.stepIndex, 1);
    EXPECT_EQ(step.command, 161);
    EXPECT_EQ(step.actionCode, 185);
    EXPECT_EQ(step.actor, villain);
}

// A release clears the user, remembers it as the previous user and drops the villain's own link,
// so that both sides agree. It also makes the gun active again, whether or not anything was held.
TEST_F(NPCKindsTest, LettingGoAnnouncesACountedElementAndMovesItsUser)
{
    for (uint16_t count : {0, 3}) {
        SCOPED_TRACE(count);
        // A bystander whose attention list shows whether the released element was announced. With
        // quantity 0 there is nothing to take and it must not hear of it; with 3 it must.
        Plain* other = NewNPC<Plain>();
        Villain* villain = NewNPC<Villain>();
        auto* gun = new MWElementObject;
        auto* held = new MWElementObject;
        engine->elementList.push_back(gun);
        engine->elementList.push_back(held);
        gun->active = 0;
        held->subtype = 12;
        held->quantity = count;
        held->user = villain;
        villain->gun = gun;
        villain->operatedObject = held;

        villain->ReleaseHeldElement(true);
        EXPECT_EQ(gun->active, 1);
        EXPECT_EQ(held->user, nullptr);
        EXPECT_EQ(held->previousUser, villain);
        EXPECT_EQ(villain->operatedObject, nullptr);
        EXPECT_EQ(villain->nearMarker, 1);
        EXPECT_EQ(other->attentionList.IndexOf(held, true) >= 0, count != 0);

        // Again, with nothing held: only the gun, and the previous user stays.
        gun->active = 0;
        // Reset so that the second call can be told from the first: with nothing held, the marker
        // must stay 0 even though the flag is passed.
        villain->nearMarker = 0;
        villain->ReleaseHeldElement(true);
        EXPECT_EQ(gun->active, 1);
        EXPECT_EQ(villain->nearMarker, 0);
        EXPECT_EQ(held->previousUser, villain);
        // The NPCs of this round leave the engine's list, so the next round announces its element
        // only to its own.
        engine->npcList.clear();
    }
    // Without the flag the near marker is left alone; an element without user keeps its
    // previous one.
    Villain* villain = NewNPC<Villain>();
    auto* held = new MWElementObject;
    engine->elementList.push_back(held);
    Villain* before = NewNPC<Villain>();
    // The user is left unset here. A release that copied it regardless would overwrite the
    // previous user with null.
    held->previousUser = before;
    villain->operatedObject = held;
    villain->ReleaseHeldElement(false);
    EXPECT_EQ(villain->nearMarker, 0);
    EXPECT_EQ(held->previousUser, before);
    EXPECT_EQ(villain->operatedObject, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Death

TEST_F(NPCKindsTest, AGuardingVillainsDeathTellsTheOneItHelpedOrItsSquad)
{
    struct Case {
        const char* name;
        int32_t state;
        // This byte chooses who is told. When set, the squad hears of the death and the one being
        // helped does not, even if there is one; when 0, only the one being helped is told, and
        // nobody if there is none.
        uint8_t squadByte;
        bool helping;
        size_t toHelped, toFirst, toSecond;
    } cases[] = {{"helping", 5, 0, true, 1, 0, 0},
                 {"helping no one", 5, 0, false, 0, 0, 0},
                 {"with a squad", 5, 1, true, 0, 1, 1},
                 {"not guarding", 2, 1, true, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // NPCs of earlier cases are dropped from the list, so each case starts with its own four.
        engine->npcList.clear();
        Villain* villain = NewNPC<Villain>();
        Plain* helped = NewNPC<Plain>();
        Plain* first = NewNPC<Plain>();
        Plain* second = NewNPC<Plain>();
        villain->state = c.state;
        villain->buildingSearchFlag = c.squadByte;
        villain->callerForHelp = c.helping ? helped : nullptr;
        // The villain is a member of its own squad list. The loop over the squad must skip it,
        // which the last check of the case confirms.
        for (MWElementActor* member :
             {static_cast<MWElementActor*>(villain), static_cast<MWElementActor*>(first),
              static_cast<MWElementActor*>(second)})
            villain->groupLists[0].AddTail(member);

        villain->OnDeath();
        EXPECT_EQ(villain->state, 0) << "dead";
        EXPECT_EQ(villain->behaviourCode, 5);
        EXPECT_EQ(Handed(*helped, 38), c.toHelped);
        EXPECT_EQ(Handed(*first, 38), c.toFirst);
        EXPECT_EQ(Handed(*second, 38), c.toSecond);
        EXPECT_TRUE(villain->handed.empty()) << "never itself";
    }
}

// Death runs the same release as above, with the flag set: the near marker becomes 1. Without it
// the element would keep a dead user.
TEST_F(NPCKindsTest, ADyingVillainLetsGoOfWhatItOperates)
{
    Villain* villain = NewNPC<Villain>();
    auto* held = new MWElementObject;
    engine->elementList.push_back(held);
    held->user = villain;
    villain->operatedObject = held;
    villain->OnDeath();
    EXPECT_EQ(villain->operatedObject, nullptr);
    EXPECT_EQ(held->user, nullptr);
    EXPECT_EQ(held->previousUser, villain);
    EXPECT_EQ(villain->nearMarker, 1);
}

// ---------------------------------------------------------------------------------------------
// The civilian's orders

TEST_F(NPCKindsTest, ACivilianWithoutAStandUpAnimationStandsAtOnceWhenKnockedDown)
{
    // Knocked back (order 32), he lies in its animation.
    constexpr int32_t kKnockedBack = 32;
    // Both conditions are needed. Only a civilian that lies in the knocked back animation and has
    // no stand-up animation takes the short way; if either fails, it behaves as a plain NPC does.
    struct Case {
        bool hasAnimation;
        bool knockedBack;
        bool atOnce;
    } cases[] = {{false, true, true}, {true, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hasAnimation << " " << c.knockedBack);
        Civilian* civilian = NewNPC<Civilian>();
        Plain* npc = NewNPC<Plain>();
        for (MWElementActorNPC* one :
             {static_cast<MWElementActorNPC*>(civilian), static_cast<MWElementActorNPC*>(npc)}) {
            // Marks animation 34, the one the stand-up order plays, as having no row. The plain
            // NPC gets the same change, so that the later comparison is like with like.
            if (!c.hasAnimation) one->sprite->firstRows[34] = MWSprite::kNoRow;
            if (c.knockedBack) {
                Run(*one, StepOrder(*one, kKnockedBack));
                ASSERT_EQ(one->sprite->posture, MWPositionInterface::kPostureLying);
                ASSERT_EQ(one->sprite->currentAnimation, kKnockedBack);
            }
            // Gives both the same posture and state in every case. What then sets the cases apart
            // is the animation left playing by order 32.
            one->SetPostureAndState(2, 6);
        }
        const std::string statuses = Run(*civilian, StepOrder(*civilian, 34));
        if (c.atOnce) {
            // Run returns the statuses in order as text. A single status means the order ended on
            // its first execution, with no tick spent lying.
            EXPECT_EQ(statuses, "3");
            EXPECT_EQ(civilian->sprite->posture, 0);
            EXPECT_EQ(civilian->actorState, 0);
            EXPECT_EQ(civilian->sprite->currentAnimation, 0);
        } else {
            EXPECT_EQ(statuses, Run(*npc, StepOrder(*npc, 34))) << "as any NPC";
        }
    }
}

// The order waits while the civilian lies. Once it stands, it stores the old target direction and
// turns half round; the stored value is what it could later turn back to.
TEST_F(NPCKindsTest, ACivilianTurnsRoundOnceItStandsKeepingTheDirectionItHad)
{
    Civilian* civilian = NewNPC<Civilian>();
    MWOrder* order = StepOrder(*civilian, 105);
    civilian->SetPostureAndState(2, 0);
    // Raised once for both executions. The call made while lying must not use up the start, since
    // the second call is expected to report the order as started.
    civilian->newOrder = 1;
    EXPECT_EQ(civilian->ExecuteOrder(order), MWElementActor::kStatusRunning);
    EXPECT_EQ(civilian->sprite->targetDirection, 4) << "nothing changes while it lies";

    civilian->SetPostureAndState(0, 3);
    // Direction and target differ on purpose. The saved value 6 is the target, while the new
    // target is 5 + 8 = 13, half of the 16 directions on from the present one; counting from the
    // target would give 14.
    civilian->sprite->direction = 5;
    civilian->sprite->targetDirection = 6;
    EXPECT_EQ(civilian->ExecuteOrder(order), MWElementActor::kStatusStarted);
    EXPECT_EQ(civilian->actorState, 0);
    EXPECT_EQ(civilian->savedDirection, 6);
    EXPECT_EQ(civilian->sprite->targetDirection, 13);
    EXPECT_EQ(civilian->sprite->currentAnimation, 0);
}

// Order 266 is answered with a single status. The other kinds are compared with a plain NPC
// instead of fixed texts, so the test holds if the shared behaviour changes for both.
TEST_F(NPCKindsTest, Order266PlaysAnimation33AndEndsAtOnceOtherOrdersAreTheNPCs)
{
    Civilian* civilian = NewNPC<Civilian>();
    EXPECT_EQ(Run(*civilian, StepOrder(*civilian, 266)), "3");
    EXPECT_EQ(civilian->sprite->currentAnimation, 33);

    Plain* npc = NewNPC<Plain>();
    for (int32_t kind : {13, 87, 103}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(Run(*civilian, StepOrder(*civilian, kind)), Run(*npc, StepOrder(*npc, kind)));
    }
}

// ---------------------------------------------------------------------------------------------
// The level records

using CatalogueWriter::CharacterRecord;
using CatalogueWriter::WeaponRecord;

// Writes a small sprite file, weapons file and characters file, then loads both catalogues from
// them. Level records name their sprite, profile and weapon by these entries, so the ids and names
// here and in the tests must match.
class NPCKindsRecordTest : public NPCKindsTest {
protected:
    void SetUp() override
    {
        NPCKindsTest::SetUp();
        std::filesystem::create_directories("data/characters");
        std::filesystem::create_directories("data/configuration");
        SpriteFile sprites;
        sprites.frameWidth = 8;
        sprites.frameHeight = 12;
        sprites.pictures = {SolidSpritePicture(8, 12, 0x1234)};
        SpriteFileProfile profile;
        // Must equal the profile name in Record, and the file written below must carry the file
        // name given there.
        profile.name = "guard";
        SpriteFileRow row;
        row.animation = 0;
        row.frames = {{0, 1, 0, 0, 0, 0}};
        profile.rows.push_back(row);
        sprites.profiles = {profile};
        ASSERT_TRUE(WriteSpriteFile(sprites).WriteFile("data/characters/guard.mwf"));

        WeaponRecord pistol;
        pistol.id = 7;
        WeaponRecord rifle;
        rifle.id = 9;
        // The order matters: the pistol, id 7, comes first and is therefore the firearm given when
        // a wanted one is missing.
        ASSERT_TRUE(CatalogueWriter::WeaponsFileBytes({pistol, rifle})
                        .WriteFile(CatalogueWriter::kWeaponsPath));
        CharacterRecord sharpshooter;
        sharpshooter.id = -20;
        // The zeros at indices 1, 3 and 4 are there to be raised to 1 on loading.
        sharpshooter.attributes = {90, 0, 70, 0, 0, 45, 80};
        sharpshooter.weaponId = 9;
        sharpshooter.traits = {0, 0, 0, 0, 0, 0, 0, 66};
        // Comes back from the villain as its voice set.
        sharpshooter.reserved = 0x0123;
        // A profile whose weapon the weapons file lacks.
        CharacterRecord unarmed;
        unarmed.id = -21;
        unarmed.attributes = {50, 50, 50, 50, 50, 50, 50};
        unarmed.weaponId = 55;
        ASSERT_TRUE(CatalogueWriter::CharactersFileBytes({sharpshooter, unarmed})
                        .WriteFile(CatalogueWriter::kCharactersPath));
        // The catalogues are shared instances that outlive a test, so they are loaded anew each
        // time, after the files are written. This also undoes the emptied catalogue one test
        // leaves behind.
        ASSERT_TRUE(MWArmsTrader::Instance()->LoadWeaponProfiles());
        ASSERT_TRUE(MWPsychoanalyst::Instance()->LoadProfiles());
    }
    // Everything but the behaviour bytes is the same for both kinds, so a test passes only the
    // part that belongs to its villain or civilian.
    static NpcRecord Record(std::vector<uint8_t> behaviour)
    {
        NpcRecord record;
        record.sprite.fileName = "guard";
        record.sprite.profileName = "guard";
        record.sprite.standingBox = {0, 0, 8, 12};
        record.sprite.lyingBox = {0, 0, 12, 8};
        record.sprite.left = 100;
        record.sprite.top = 80;
        record.behaviour = std::move(behaviour);
        record.way = 0xFFFF;
        record.initialAction = 2;
        return record;
    }
    // Reads the record, and a word after it, into a new NPC of the kind.
    template <class T = MWElementActorNPCVillain>
    uint32_t Load(T*& npc, const NpcRecord& record)
    {
        npc = NewActor<T>();
        LevelBytes bytes = record.Write();
        // Gives a loader that reads too far something to read. The overrun then shows as a
        // returned size larger than the record's instead of passing for the end of the file.
        bytes.U32(0xDEADBEEF);
        LevelBytesFile in(bytes.Data());
        EXPECT_TRUE(in.opened);
        return npc->LoadFromLevel(in.file);
    }
};

// Bit 7 of the aim code is ignored: 0x81 counts as 1 and 0x82 as 2. Only 1 and 2 change the
// attitude. The drink is capped at 100, so 101 and 255 are stored alike.
TEST_F(NPCKindsRecordTest, AVillainsEightBytesBringItsProfileWeaponHealthAimAndDrink)
{
    struct Case {
        uint8_t aimCode;
        uint8_t alcohol;
        int32_t attitude;
        uint8_t storedAlcohol;
    // Other aim codes keep the attitude 4 a villain is made with.
    } cases[] = {{1, 0, 1, 0},    {2, 25, 2, 25},      {3, 100, 4, 100}, {0x83, 0, 4, 0},
                 {0x81, 0, 1, 0}, {0x82, 101, 2, 100}, {0, 0, 4, 0},     {5, 255, 4, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "aim " << int(c.aimCode) << ", drink " << int(c.alcohol));
        const NpcRecord record = Record(NpcRecord::VillainPart(-20, 3, c.aimCode, c.alcohol));
        MWElementActorNPCVillain* villain = nullptr;
        ReportCollector reports;
        ASSERT_EQ(Load(villain, record), record.Size());
        // The id is negative in the catalogue but kept unsigned in the villain, hence the cast;
        // the profile's own id stays signed.
        EXPECT_EQ(villain->profileId, static_cast<uint32_t>(-20));
        EXPECT_EQ(villain->buildingRank, 3);
        ASSERT_NE(villain->profile, nullptr);
        EXPECT_EQ(villain->profile->id, -20);
        // Attributes of 0 count as 1; the trait as it is.
        EXPECT_EQ(villain->GetMaxHealth(), 90);
        EXPECT_EQ(villain->GetAttribute1(), 1);
        EXPECT_EQ(villain->GetVigilance(), 70);
        EXPECT_EQ(villain->GetAttribute3(), 1);
        EXPECT_EQ(villain->GetAttribute5(), 45);
        EXPECT_EQ(villain->attributes[6], 80);
        EXPECT_EQ(villain->trait7, 66);
        // Health starts at the profile's maximum, so it has to be set after the attributes are
        // read.
        EXPECT_EQ(villain->health, 90);
        ASSERT_NE(villain->weapon, nullptr);
        EXPECT_EQ(villain->weapon->id, 9);
        EXPECT_EQ(villain->GetVoiceSet(), 0x0123);
        EXPECT_EQ(villain->attitude, c.attitude);
        EXPECT_EQ(villain->bloodAlcohol, c.storedAlcohol);
        // Goes through the float formula instead of a written number, because the cut to a whole
        // number could turn a product a hair under 60 into 59.
        EXPECT_EQ(villain->GetAccuracy(),
                  static_cast<int32_t>((1.0f - c.storedAlcohol * 0.01f) * 80));
        EXPECT_EQ(reports.Count("could not be found"), 0) << "the profile is there";
    }
}

TEST_F(NPCKindsRecordTest, AWeaponTheCatalogueLacksGivesItsFirstFirearm)
{
    const NpcRecord record = Record(NpcRecord::VillainPart(-21, 0, 2, 0));
    MWElementActorNPCVillain* villain = nullptr;
    ReportCollector reports;
    ASSERT_EQ(Load(villain, record), record.Size());
    ASSERT_NE(villain->profile, nullptr);
    ASSERT_NE(villain->weapon, nullptr);
    EXPECT_EQ(villain->weapon->id, 7);
    // The fallback is reported exactly once, so a damaged catalogue is noticed although the level
    // still loads.
    EXPECT_EQ(reports.Count("Firearm could not be found in catalog."), 1);
}

// A missing profile must not stop the level: the full record is still consumed, so whatever
// follows it is read from the right place. The villain gets 1 for every attribute, and the bytes
// in the record itself still apply.
TEST_F(NPCKindsRecordTest, AProfileTheCatalogueLacksGivesTheLeastVillainAndTheLevelLoads)
{
    const NpcRecord record = Record(NpcRecord::VillainPart(-99, 0, 2, 0));
    for (bool emptyCatalogue : {false, true}) {
        SCOPED_TRACE(emptyCatalogue ? "empty catalogue" : "other profiles");
        if (emptyCatalogue) {
            // Loading the empty file replaces the profiles from SetUp, so the second round
            // searches a catalogue with no entries at all.
            ASSERT_TRUE(CatalogueWriter::CharactersFileBytes({}).WriteFile(
                CatalogueWriter::kCharactersPath));
            ASSERT_TRUE(MWPsychoanalyst::Instance()->LoadProfiles());
        }
        MWElementActorNPCVillain* villain = nullptr;
        ReportCollector reports;
        ASSERT_EQ(Load(villain, record), record.Size());
        EXPECT_EQ(villain->profile, nullptr);
        for (uint8_t attribute : villain->attributes) EXPECT_EQ(attribute, 1);
        EXPECT_EQ(villain->trait7, 0);
        // Armed all the same, with the catalogue's first firearm.
        ASSERT_NE(villain->weapon, nullptr);
        EXPECT_EQ(villain->weapon->id, 7);
        EXPECT_EQ(villain->GetVoiceSet(), 0);
        EXPECT_EQ(villain->health, 1);
        EXPECT_EQ(villain->attitude, 2);
        // With no drink the least accuracy stays 1 x 1 = 1.
        EXPECT_EQ(villain->GetAccuracy(), 1);
        EXPECT_EQ(reports.Count("Character could not be found in catalog."), 1);
    }
}

// Each length from 0 to one byte short of the whole is tried. Loading must return 0 at every one,
// never a partial size that a caller could take for success.
TEST_F(NPCKindsRecordTest, EveryCutVillainRecordFails)
{
    const LevelBytes bytes = Record(NpcRecord::VillainPart(-20, 3, 1, 10)).Write();
    for (size_t cut = 0; cut < bytes.Size(); ++cut) {
        SCOPED_TRACE(cut);
        auto* villain = NewActor<MWElementActorNPCVillain>();
        LevelBytesFile in(bytes.Prefix(cut));
        EXPECT_EQ(villain->LoadFromLevel(in.file), 0u);
    }
}

// Choices 0 and 1 are kept, 2 becomes 3, 3 becomes 4 and the rest give 2. The top bit is dropped
// first: 0x82 is read as 2 and gives 3, while 0xFF is read as 127 and gives 2.
TEST_F(NPCKindsRecordTest, ACiviliansAttitudeChoiceIgnoresBit7AndItsDrinkStopsAt100)
{
    struct Case {
        uint8_t choice;
        uint8_t alcohol;
        int32_t attitude;
        uint8_t storedAlcohol;
    } cases[] = {{0, 40, 0, 40}, {1, 40, 1, 40}, {2, 0, 3, 0},        {3, 100, 4, 100},
                 {4, 40, 2, 40}, {5, 40, 2, 40}, {0x82, 101, 3, 100}, {0xFF, 255, 2, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "choice " << int(c.choice) << ", drink " << int(c.alcohol));
        const NpcRecord record = Record(NpcRecord::CivilianPart(9, c.choice, c.alcohol));
        MWElementActorNPCCivilian* civilian = nullptr;
        ASSERT_EQ(Load(civilian, record), record.Size());
        EXPECT_EQ(civilian->attitude, c.attitude);
        EXPECT_EQ(civilian->GetVoiceSet(), 9);
        EXPECT_EQ(civilian->bloodAlcohol, c.storedAlcohol);
        EXPECT_EQ(civilian->initialAction, 2);
    }
}

// ---------------------------------------------------------------------------------------------
// The projectile's aim point

TEST_F(NPCKindsTest, AProjectileAimsAtTheEndOfItsFlightOrWhereItIs)
{
    // With no flight path the aim is the sprite's own world point. With one it is the last point,
    // here (40, 50, 6), not the first. Clearing the path brings the world point back, so the
    // answer follows the path's present state.
    MWElementProjectile dynamite;
    dynamite.sprite->worldPoint = MWVector3D(10, 20, 3);
    MWVector3D aim;
    dynamite.GetAimPoint(aim);
    EXPECT_EQ(aim.x, 10);
    EXPECT_EQ(aim.z, 3);
    dynamite.flightPath = {MWVector3D(1, 2, 3), MWVector3D(40, 50, 6)};
    dynamite.GetAimPoint(aim);
    EXPECT_EQ(aim.x, 40);
    EXPECT_EQ(aim.y, 50);
    dynamite.ClearFlightPath();
    dynamite.GetAimPoint(aim);
    EXPECT_EQ(aim.y, 20);
}

} // namespace
