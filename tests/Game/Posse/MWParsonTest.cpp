// Parson: whether he can act on a target by command (heals, throws at 288.25), the steps he
// refuses and what they need first, his orders on a sprite with every animation (heal, revive,
// lock, second firearm, supplies), and his save record.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementObject.h"
#include "Posse/MWParson.h"
#include "World/MWConnection.h"
#include "support/Elements/OrderTestSupport.h"

using namespace actortest;

namespace {

using S = MWSequenceElement;

// A Parson whose shots are recorded.
class ShootingParson : public MWParson {
public:
    // Notes the target and reports a shot without harming anyone, so one man can be aimed at
    // repeatedly and his health never enters the result.
    bool ShootAt(MWElement* target, MWFirearm*, bool) override
    {
        shots.push_back(target);
        return true;
    }
    std::vector<MWElement*> shots;
};

// Parson stands at (100, 100), and the tests place their targets relative to that. Carry makes a
// step current, starts it and ticks its order, while tests that expect a refusal or an instant
// finish call the decision methods directly.
class ParsonTest : public OrderFixture {
protected:
    void SetUp() override
    {
        OrderFixture::SetUp();
        parson = NewOrderedActor<ShootingParson>();
        parson->abilityAvailable.fill(1);
    }
    S* StepOn(int32_t command, MWElement* target, int32_t priority = 5)
    {
        S* step = OwnedStep(command, parson, priority);
        step->target = target;
        return step;
    }
    template <class T = MWElementActorNPCVillain>
    T* At(float x, float y)
    {
        // A new actor is made on each call and the earlier ones stay in the world, so a test keeps
        // the pointer it needs.
        T* actor = NewOrderedActor<T>();
        actor->sprite->SetPosition(VCGeoPoint2D(x, y));
        actor->sprite->Update();
        return actor;
    }
    // Starts the step's order and runs it to its end.
    std::string Carry(S* step, int ticks = 12)
    {
        parson->currentStep = step;
        parson->StartAction(step, MWElementActor::kStepCommand);
        MWOrder* order = step->GetFirstOrder();
        // Reported with EXPECT because a function returning a value cannot use ASSERT. The return
        // then hands back an empty string rather than running a null order.
        EXPECT_NE(order, nullptr);
        return order != nullptr ? Run(*parson, order, ticks) : std::string();
    }
    ShootingParson* parson = nullptr;
};

TEST_F(ParsonTest, CanActOnTargetByCommand)
{
    // A hundred units off, yet the heal is allowed: for this command distance is no bar here and
    // is judged only when the order runs. Health is what counts, with 99 accepted and 100 refused.
    auto* wounded = At(200, 100);
    wounded->health = 99;
    auto* whole = At(120, 100);
    whole->health = 100;
    auto* held = At(120, 100);
    held->health = 50;
    held->actionCode = 110;
    auto* rider = At(120, 100);
    rider->health = 50;
    auto* horse = At<MWElementActorHorse>(120, 100);
    // Same health and place as the held man but without his action code, so the horse alone is the
    // reason for the refusal.
    rider->horse = horse;
    // 39 from Parson, and the next man 40: the two sides of the reach. They serve the supply
    // commands as well, where only the distance decides these cases.
    auto* sleeper = At(139, 100);
    sleeper->stunned = 1;
    auto* farSleeper = At(140, 100);
    farSleeper->stunned = 1;
    const struct {
        const char* name;
        int32_t command;
        MWElement* target;
        bool expected;
    } cases[] = {
        {"heal at 99, far away", 115, wounded, true},
        {"heal at 100", 115, whole, false},
        {"heal a held man", 115, held, false},
        {"heal a rider", 115, rider, false},
        {"revive within 39", 116, sleeper, true},
        {"revive at 40", 116, farSleeper, false},
        {"revive the awake", 116, wounded, false},
        {"put down an object he has not", 120, nullptr, false},
        {"throw along the drift", 123, nullptr, true},
        {"supply within reach", 124, sleeper, true},
        {"supply out of reach", 125, farSleeper, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parson->CanActOnTarget(StepOn(c.command, c.target), true), c.expected);
    }
    // This wounded man was accepted in the table, so the empty stock is the only thing that can
    // refuse him now.
    parson->healCount = 0;
    EXPECT_FALSE(parson->CanActOnTarget(StepOn(115, wounded), true)) << "no heals left";
    parson->stunned = 1;
    // Once he is stunned the step's priority decides: the same command is refused at 6 and
    // accepted at 5.
    EXPECT_FALSE(parson->CanActOnTarget(StepOn(123, nullptr, 6), true));
    EXPECT_TRUE(parson->CanActOnTarget(StepOn(123, nullptr, 5), true));
}

TEST_F(ParsonTest, TheAimedThrowReachesAsFarAs288)
{
    const MWVector3D from = parson->sprite->worldPoint;
    // Distance along y counts 1.33 times, so the limit of 288.25 is reached at about 216.73. The
    // third case, near 216.72, is inside and the fourth, near 216.78, is outside.
    const struct {
        float dx, dy;
        bool expected;
    } cases[] = {{288.0f, 0, true},
                 {289.0f, 0, false},
                 {0, 288.25f / 1.33f - 0.01f, true},
                 {0, 288.25f / 1.33f + 0.05f, false}};
    for (const auto& c : cases) {
        // One of the two offsets is zero in each case, so their sum is enough to name it.
        SCOPED_TRACE(c.dx + c.dy);
        S* step = StepOn(122, nullptr);
        step->point3D = MWVector3D(from.x + c.dx, from.y + c.dy, from.z);
        EXPECT_EQ(parson->CanActOnTarget(step, true), c.expected);
    }
    parson->throwCount = 0;
    S* step = StepOn(122, nullptr);
    // Aimed at his own point the distance is zero, which leaves the missing flasks as the only
    // ground for refusal.
    step->point3D = from;
    EXPECT_FALSE(parson->CanActOnTarget(step, true)) << "no flasks left";
}

TEST_F(ParsonTest, AbilitiesRefuseTheirSteps)
{
    // Pairs an ability's index with a command that depends on it. Ability 2 appears twice because
    // both the second firearm and the level throw hang on it.
    const struct {
        size_t ability;
        int32_t command;
    } cases[] = {{4, 115}, {2, 118}, {2, 123}, {5, 120}, {3, 122}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Opened again for each case, otherwise the ability closed by the previous one would stay
        // closed and could cause the refusal itself.
        parson->abilityAvailable.fill(1);
        parson->abilityAvailable[c.ability] = 0;
        S* step = StepOn(c.command, nullptr);
        EXPECT_FALSE(parson->AcceptSequence(step));
        // A refused step is ended as well as rejected, so it does not stay waiting in the
        // sequence.
        EXPECT_EQ(step->state, S::kEnded);
    }
}

TEST_F(ParsonTest, TheSecondFirearmGoesUpFiresAndComesDown)
{
    // Raising: 54, then the aiming idle.
    S* step = StepOn(118, nullptr);
    EXPECT_EQ(Carry(step).back(), '3');
    EXPECT_EQ(step->GetFirstOrder()->kind, 54);
    // State 4, action code 212 and the stance flag together mean that the firearm is up. The later
    // steps depend on them.
    EXPECT_EQ(parson->actorState, 4);
    EXPECT_EQ(parson->actionCode, 212);
    EXPECT_EQ(parson->stanceKind, MWParson::kSecondFirearmUp);
    // Raising again completes at once; a step that needs him standing lowers it first.
    step = StepOn(118, nullptr);
    // Started without Carry, since the step is done at once and there is no order to tick.
    parson->StartAction(step, MWElementActor::kStepCommand);
    EXPECT_EQ(step->state, S::kDone);
    step = StepOn(115, nullptr);
    // The check answers true but first gives the step a lowering order, 56, which would run before
    // the heal. It is only created here and never ticked.
    EXPECT_TRUE(parson->CheckStateRequirement(0x2001, step));
    ASSERT_NE(step->GetFirstOrder(), nullptr);
    EXPECT_EQ(step->GetFirstOrder()->kind, 56);

    // Firing at a man uses a round and says so to the NPCs.
    parson->stanceKind = MWParson::kSecondFirearmUp;
    auto* target = At(200, 100);
    step = StepOn(50, target);
    engine->eventLogSwitch = 1;
    // Taken before the shot, so that only the message caused by firing is measured.
    const size_t heard = Broadcasts(1);
    Carry(step);
    EXPECT_EQ(step->GetFirstOrder()->kind, 55);
    EXPECT_EQ(parson->shots, std::vector<MWElement*>{target});
    // He starts with three rounds, and one shot leaves two.
    EXPECT_EQ(parson->secondFirearmRounds, 2);
    EXPECT_EQ(Broadcasts(1), heard + 1);
    // After the shot he is back in the aiming idle, ready to fire again without raising.
    EXPECT_EQ(parson->actionCode, 212);
    // With no rounds left he fires nothing.
    parson->secondFirearmRounds = 0;
    // The order ends on its first tick, and the shot list still holds only the first shot.
    EXPECT_EQ(Carry(StepOn(50, target)), "3");
    EXPECT_EQ(parson->shots.size(), 1u);

    // Lowering: 56; lowering with the firearm down completes at once.
    step = StepOn(119, nullptr);
    Carry(step);
    EXPECT_EQ(parson->stanceKind, 0u);
    EXPECT_EQ(parson->actorState, 0);
    step = StepOn(119, nullptr);
    parson->StartAction(step, MWElementActor::kStepCommand);
    EXPECT_EQ(step->state, S::kDone);
}

TEST_F(ParsonTest, HealsRestore75UpTo100AndWakeTheStunned)
{
    // 20 + 75 gives 95, while 50 + 75 would be 125 and stops at 100. The third patient is 31 away,
    // too far once the order runs, and stays at 20.
    const struct {
        int16_t health;
        float x;
        int16_t expected;
    } cases[] = {{20, 120, 95}, {50, 120, 100}, {20, 131, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.health);
        auto* patient = At(c.x, 100);
        patient->health = c.health;
        // Read anew for each case because earlier patients have used up some: the stock goes from
        // 3 to 2 to 1, then stays at 1 for the man out of reach.
        const int16_t heals = parson->healCount;
        EXPECT_EQ(Carry(StepOn(115, patient)).back(), '3');
        EXPECT_EQ(patient->health, c.expected);
        // Unchanged health marks the case in which nothing was given, and then no heal may be
        // spent.
        EXPECT_EQ(parson->healCount, c.health == c.expected ? heals : heals - 1);
    }
    // Himself: animation 53.
    parson->health = 10;
    // Filled up again because the patients above have drawn on it. One heal then takes him from 10
    // to 85.
    parson->healCount = 3;
    S* step = StepOn(115, parson);
    Carry(step);
    EXPECT_EQ(step->GetFirstOrder()->kind, 53);
    EXPECT_EQ(parson->health, 85);
}

TEST_F(ParsonTest, ALockPickedOpensThePassageForEveryone)
{
    MWConnection passage;
    passage.middlePoint = VCGeoPoint2D(120, 100);
    // Three separate bars are set, one for players and two for others, and a single pick must lift
    // them together.
    passage.lockedForPlayers = passage.closedToHostiles = passage.closedToCivilians = 1;
    S* step = StepOn(10, nullptr);
    step->connection = &passage;
    Carry(step);
    EXPECT_EQ(step->GetFirstOrder()->kind, 57);
    EXPECT_EQ(passage.lockedForPlayers, 0);
    EXPECT_EQ(passage.closedToHostiles, 0);
    EXPECT_EQ(passage.closedToCivilians, 0);
}

TEST_F(ParsonTest, SuppliesFillTheirStockAndStopAtTheLargestCount)
{
    // Each stock starts at 3, so 4 flasks make 7 and 2 heals make 5. The last amount is 65535 as
    // an unsigned value: it must neither turn into -1 nor wrap when added, but stop at 32767, the
    // most a 16-bit signed count can hold.
    const struct {
        uint32_t subtype;
        uint16_t amount;
        int16_t MWParson::*stock;
        int16_t expected;
    } cases[] = {{16, 4, &MWParson::throwCount, 7},
                 {20, 2, &MWParson::healCount, 5},
                 {22, 0xFFFF, &MWParson::secondFirearmRounds, 32767}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subtype);
        auto* supply = new MWElementObject;
        supply->SetSubtype(c.subtype);
        supply->quantity = c.amount;
        supply->active = 1;
        supply->sprite->SetPosition(VCGeoPoint2D(110, 100));
        supply->sprite->Update();
        engine->elementList.push_back(supply);
        Carry(StepOn(124, supply));
        // The member pointer from the table picks the stock, so one loop serves three different
        // counters.
        EXPECT_EQ(parson->*c.stock, c.expected);
        EXPECT_EQ(supply->active, 0);
    }
    auto* other = new MWElementObject;
    // This subtype fills none of his stocks, so the object must be left in the world even though
    // it is as near as the others.
    other->SetSubtype(5);
    other->quantity = 9;
    other->active = 1;
    other->sprite->SetPosition(VCGeoPoint2D(110, 100));
    other->sprite->Update();
    engine->elementList.push_back(other);
    Carry(StepOn(124, other));
    EXPECT_EQ(other->active, 1) << "another subtype stays";
}

TEST_F(ParsonTest, SaveRoundTripAndDamage)
{
    parson->id = 510;
    // The saved counts differ from one another, so fields read back in the wrong order would be
    // noticed.
    parson->holdsPersonalObject = 1;
    parson->healCount = 7;
    parson->throwCount = 9;
    parson->secondFirearmRounds = 11;
    const std::vector<uint8_t> bytes = Save([&](VCFile& f) { return parson->Serialize(f); });
    // Stops the test if the record is too short for the byte change and the cuts below, which
    // reach into its first nine bytes.
    ASSERT_GT(bytes.size(), 9u);
    auto* fresh = NewActor<MWParson>();
    fresh->id = 510;
    ASSERT_TRUE(Load(bytes, [&](VCFile& f) { return fresh->Serialize(f); }));
    EXPECT_EQ(fresh->holdsPersonalObject, 1);
    EXPECT_EQ(fresh->healCount, 7);
    EXPECT_EQ(fresh->throwCount, 9);
    EXPECT_EQ(fresh->secondFirearmRounds, 11);
    std::vector<uint8_t> shifted = bytes;
    // A single damaged byte near the start is enough to make the load fail.
    shifted[7] ^= 0xFF;
    EXPECT_FALSE(Load(shifted, [&](VCFile& f) { return fresh->Serialize(f); }));
    // Lengths 0 to 8 are tried, so the load must fail wherever the data runs out in that stretch.
    for (size_t cut = 0; cut < 9; ++cut) {
        SCOPED_TRACE(cut);
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + cut);
        EXPECT_FALSE(Load(part, [&](VCFile& f) { return fresh->Serialize(f); }));
    }
}

TEST_F(ParsonTest, OnlyHisSecondFirearmShootsToKill)
{
    EXPECT_FALSE(parson->HasLethalShots(false));
    EXPECT_TRUE(parson->HasLethalShots(true));
    // A lethal shot always hits; his own firearm's chance falls with the distance.
    EXPECT_EQ(parson->GetHitChance(0.9f, false, true), 100);
    // Same distance as above with only the last argument changed, so the difference comes from the
    // shot being lethal or not.
    EXPECT_LT(parson->GetHitChance(0.9f, false, false), 100);
}

} // namespace
