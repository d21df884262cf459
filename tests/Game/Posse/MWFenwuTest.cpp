// Fenwu's own steps: priority classes, ability gates, requirements, waiting for her companion,
// the ranges of her throws, what she may act on, and her save record.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"
#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Posse/MWFenwu.h"
#include "World/MWSector.h"
#include "World/MWSectorMotionArea.h"
#include "support/Elements/OrderTestSupport.h"

using namespace actortest;

namespace {

using S = MWSequenceElement;

// Checks what Fenwu may do and then what she does, from the gates on a step to the result of the
// order made from it. OwnedStep builds a step for a command, StartAction turns it into an order,
// and Run ticks that order and returns its statuses as text, in which the tests look for 0 at the
// action frame and 3 at the end. Her stocks, companionPresent and barrel are the state that these
// paths share. The first fixture covers gates, requirements, saving and the barrel; the second
// covers throws, sending, pick-ups and climbing in and out.
class FenwuTest : public OrderFixture {
protected:
    void SetUp() override
    {
        OrderFixture::SetUp();
        fenwu = NewOrderedActor<MWFenwu>();
        // With the abilities open and two of each stock, a refusal in a test comes from what that
        // test changed.
        fenwu->abilityAvailable.fill(1);
        fenwu->luminaDoseCount = 2;
        fenwu->peanutCount = 2;
    }
    // Fenwu whose lines are recorded.
    class HeardFenwu : public MWFenwu {
    public:
        // Records the request instead of passing it on to the base class, so the tests see which
        // line was chosen without depending on cooldowns or a sound system.
        void SayVoiceLine(uint16_t type, uint32_t flags, uint8_t) override
        {
            lines.push_back(type);
            lastFlags = flags;
        }
        std::vector<uint16_t> lines;
        uint32_t lastFlags = 0;
    };

    // A throw step at the point that far along x from her eye.
    S* ThrowAt(int32_t command, float dx)
    {
        // The point is built from the eye, not from the ground point, with y and z unchanged. That
        // makes dx the whole distance from the eye, so the limits can be tested to the unit.
        MWVector3D eye;
        fenwu->GetEyePoint(eye);
        S* step = OwnedStep(command, fenwu);
        step->point3D = MWVector3D(eye.x + dx, eye.y, eye.z);
        return step;
    }
    MWFenwu* fenwu = nullptr;
};

TEST_F(FenwuTest, PriorityClassesAndAbilityGates)
{
    for (int32_t command = 134; command <= 140; ++command)
        EXPECT_EQ(fenwu->OrderPriority(OwnedStep(command, fenwu)), 8) << command;
    EXPECT_EQ(fenwu->OrderPriority(OwnedStep(145, fenwu)), 0);
    EXPECT_EQ(fenwu->OrderPriority(OwnedStep(146, fenwu)), 0);
    // A priority given with the step wins over the class of its command: 136 would be 8, but with
    // 2 given it stays 2.
    EXPECT_EQ(fenwu->OrderPriority(OwnedStep(136, fenwu, 2)), 2);

    // The ability slots do not follow from the command by a fixed offset: 134 uses slot 2, while
    // 136 uses slot 3. Command 135 has no row here.
    const struct {
        int32_t command;
        size_t ability;
    } gates[] = {{134, 2}, {136, 3}, {137, 4}, {138, 5}};
    for (const auto& g : gates) {
        SCOPED_TRACE(g.command);
        fenwu->abilityAvailable.fill(1);
        // Just one slot is closed, so the refusal can be put down to it. The refused step must
        // also be marked as ended, not merely turned away.
        fenwu->abilityAvailable[g.ability] = 0;
        S* step = OwnedStep(g.command, fenwu);
        EXPECT_FALSE(fenwu->AcceptSequence(step));
        EXPECT_EQ(step->state, S::kEnded);
    }
}

TEST_F(FenwuTest, RequirementsOfHerCommands)
{
    // 0xAAAA and 0xBBBB are the values passed in, so rows that show them mean the command leaves
    // the requirement as it was. Command 140 asks for posture 0x4020 instead of 0x4001, which is
    // what lets her call the companion without leaving the barrel.
    const struct {
        int32_t command;
        uint32_t state;
        uint32_t posture;
    } cases[] = {{134, 0x2001, 0x4001}, {136, 0x2001, 0x4001}, {137, 0x2001, 0x4001},
                 {138, 0x2001, 0x4001}, {145, 0x2001, 0x4001}, {135, 0xAAAA, 0xBBBB},
                 {139, 0xAAAA, 0xBBBB}, {146, 0xAAAA, 0xBBBB}, {140, 0x2001, 0x4020}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // The three values are passed in and changed in place. The stance has its own start value
        // but is not compared.
        uint32_t state = 0xAAAA, posture = 0xBBBB, stance = 0xCCCC;
        fenwu->GetOrderRequirements(OwnedStep(c.command, fenwu), state, posture, stance);
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(posture, c.posture);
    }
}

TEST_F(FenwuTest, WaitingForTheCompanionOnlyHitsAndItsReturnStart)
{
    // The answer hangs on the command and not on the mask: the first group passes although 0x2001
    // is asked for, and the second is refused although nothing is asked for.
    fenwu->actorState = MWFenwu::kStateWaiting;
    for (int32_t command : {47, 60, 69, 139, 140})
        EXPECT_TRUE(fenwu->CheckStateRequirement(0x2001, OwnedStep(command, fenwu))) << command;
    for (int32_t command : {1, 50, 45, 134, 138})
        EXPECT_FALSE(fenwu->CheckStateRequirement(0, OwnedStep(command, fenwu))) << command;
}

TEST_F(FenwuTest, ComingToWhileTheCompanionIsAwayGoesBackToWaiting)
{
    // Setting the stun level to 0 is how she comes to. With the companion away, that must put her
    // back into the waiting state and its action, not into the ordinary one.
    fenwu->companionPresent = 0;
    fenwu->SetStunLevel(0, false);
    EXPECT_EQ(fenwu->actorState, MWFenwu::kStateWaiting);
    EXPECT_EQ(fenwu->actionCode, MWFenwu::kWaitingAction);

    // A new Fenwu starts with the companion beside her, so the same call does not make her wait.
    auto* other = NewOrderedActor<MWFenwu>();
    other->SetStunLevel(0, false);
    EXPECT_NE(other->actorState, MWFenwu::kStateWaiting);
}

TEST_F(FenwuTest, SheGoesBackToWaitingOnlyWhenTheLevelSetIsZero)
{
    // What counts is the level after the call, not the number asked for. 0x8000 ends up as 0 and
    // makes her wait, while 0 asked for in posture 6 leaves a level above 0, so she does not.
    const struct {
        const char* what;
        uint16_t requested;
        int32_t posture;
        bool waits;
    } cases[] = {
        {"zero asked and set", 0, 0, true},
        {"the high bit sets zero", 0x8000, 0, true},
        {"held, the level keeps its floor", 0, 6, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new actor for each row, since a waiting state left over from the row before would hide
        // a wrong result.
        auto* away = NewOrderedActor<MWFenwu>();
        away->companionPresent = 0;
        away->sprite->posture = c.posture;
        away->SetStunLevel(c.requested, false);
        EXPECT_EQ(away->stunLevel == 0, c.waits);
        EXPECT_EQ(away->actorState == MWFenwu::kStateWaiting, c.waits);
    }
}

TEST_F(FenwuTest, ThrowRangesOfLuminaDosesAndPeanuts)
{
    // The limits are inclusive: 288 for command 136 and 230 for command 137, with one unit more
    // refused.
    EXPECT_TRUE(fenwu->CanActOnTarget(ThrowAt(136, 288.0f), false));
    EXPECT_FALSE(fenwu->CanActOnTarget(ThrowAt(136, 289.0f), false));
    EXPECT_TRUE(fenwu->CanActOnTarget(ThrowAt(137, 230.0f), false));
    EXPECT_FALSE(fenwu->CanActOnTarget(ThrowAt(137, 231.0f), false));
    // An empty stock refuses even at a distance of 10. The check goes by the stock fields
    // themselves: no templates are set here, so GetLuminaDoseCount() would have given 0 for the
    // throws accepted above.
    fenwu->luminaDoseCount = 0;
    fenwu->peanutCount = 0;
    EXPECT_FALSE(fenwu->CanActOnTarget(ThrowAt(136, 10.0f), false));
    EXPECT_FALSE(fenwu->CanActOnTarget(ThrowAt(137, 10.0f), false));
}

TEST_F(FenwuTest, KnockedOutHerSkillsRefuseAboveUrgentButABlowAloneDoesNot)
{
    // The stunned byte decides, not the level: 3 with the byte clear still acts, and 3 with it set
    // does not. Priority 5 passes even then, while 8 is refused.
    const struct {
        const char* what;
        uint16_t stunLevel;
        uint8_t stunned;
        int32_t priority;
        bool acts;
    } cases[] = {
        {"unhurt", 0, 0, 8, true},
        {"a blow that did not knock her out", 3, 0, 8, true},
        {"knocked out", 3, 1, 8, false},
        {"knocked out, urgent step", 3, 1, 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fenwu->stunLevel = c.stunLevel;
        fenwu->stunned = c.stunned;
        S* send = OwnedStep(138, fenwu, c.priority);
        EXPECT_EQ(fenwu->CanActOnTarget(send, false), c.acts);
    }
}

TEST_F(FenwuTest, SendingNeedsTheCompanionAndATargetOutside)
{
    auto* target = NewActor<MWElementActorHuman>();
    S* send = OwnedStep(138, fenwu);
    send->target = target;
    EXPECT_TRUE(fenwu->CanActOnTarget(send, false));
    MWSectorMotionArea building(MWSectorMotionArea::kKind | MWSector::kKindBuilding);
    // Being inside a building is read from the target's motion area, so the target itself need not
    // change in any other way.
    target->sprite->motionArea = &building;
    EXPECT_FALSE(fenwu->CanActOnTarget(send, false));
    // Puts the target outside again, so that the last refusal is due to the companion alone. It
    // also drops the pointer before the local sector goes out of scope.
    target->sprite->motionArea = nullptr;
    fenwu->companionPresent = 0;
    EXPECT_FALSE(fenwu->CanActOnTarget(send, false));
}

TEST_F(FenwuTest, BarrelStepsAndPickUps)
{
    auto* barrel = NewActor<MWElementActorHuman>();
    barrel->sprite->SetPosition(VCGeoPoint2D(139, 100));
    barrel->sprite->Update();
    barrel->active = 0; // a barrel need not be active
    // Command 145 takes her in and 146 brings her out, so one is refused whenever the other is
    // possible. Setting the barrel below swaps the two answers.
    S* in = OwnedStep(145, fenwu);
    in->target = barrel;
    EXPECT_TRUE(fenwu->CanActOnTarget(in, true));
    EXPECT_FALSE(fenwu->CanActOnTarget(OwnedStep(146, fenwu), false));
    auto* hiding = new MWElementObject;
    engine->elementList.push_back(hiding);
    fenwu->barrel = hiding;
    EXPECT_FALSE(fenwu->CanActOnTarget(in, true));
    EXPECT_TRUE(fenwu->CanActOnTarget(OwnedStep(146, fenwu), false));

    // A pick-up asks for an active target. The same inactive element that command 145 accepted is
    // refused here until it is made active.
    S* pick = OwnedStep(143, fenwu);
    pick->target = barrel;
    EXPECT_FALSE(fenwu->CanActOnTarget(pick, true));
    barrel->active = 1;
    EXPECT_TRUE(fenwu->CanActOnTarget(pick, true));
}

TEST_F(FenwuTest, GetCountsOnlyWithTheirObjects)
{
    // The stock fields already hold 2, yet the getters give 0 until the matching template object
    // is set. A reader of the getters therefore cannot tell an empty stock from an unset template.
    EXPECT_EQ(fenwu->GetLuminaDoseCount(), 0);
    EXPECT_EQ(fenwu->GetPeanutCount(), 0);
    MWElementObject dose, peanut;
    fenwu->luminaDoseTemplate = &dose;
    fenwu->peanutTemplate = &peanut;
    EXPECT_EQ(fenwu->GetLuminaDoseCount(), 2);
    EXPECT_EQ(fenwu->GetPeanutCount(), 2);
    // The templates are local objects and Fenwu outlives the test body, so she must not keep
    // pointers to them.
    fenwu->luminaDoseTemplate = nullptr;
    fenwu->peanutTemplate = nullptr;
}

TEST_F(FenwuTest, SaveKeepsStocksCompanionByteAndBarrelById)
{
    auto* barrel = new MWElementObject;
    engine->elementList.push_back(barrel);
    barrel->id = 81;
    fenwu->barrel = barrel;
    fenwu->companionPresent = 0;
    fenwu->luminaDoseCount = 7;
    // 300 does not fit in one byte: it is stored as 44 and 1, and 44 + 256 gives 300. A stock
    // written as a single byte would fail here.
    fenwu->peanutCount = 300;
    const std::vector<uint8_t> bytes =
        Save([&](VCFile& f) { return fenwu->Serialize(f); }, seqtest::kCurrentVersion);
    ASSERT_GT(bytes.size(), 11u);
    // The record starts with the companion byte, then the doses in bytes 1 and 2 and the peanuts
    // in 3 and 4, low byte first. The barrel's id starts at byte 5, where 81 fits in the first
    // byte, and 0x7777 stands in bytes 9 and 10. Moving a field breaks the reading of records
    // already saved.
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1] | bytes[2] << 8, 7);
    EXPECT_EQ(bytes[3] | bytes[4] << 8, 300);
    EXPECT_EQ(bytes[5], 81);
    EXPECT_EQ(bytes[9] | bytes[10] << 8, 0x7777);

    auto* loaded = NewActor<MWFenwu>();
    ASSERT_TRUE(Load(
        bytes, [&](VCFile& f) { return loaded->Serialize(f); }, seqtest::kCurrentVersion));
    EXPECT_EQ(loaded->companionPresent, 0);
    EXPECT_EQ(loaded->luminaDoseCount, 7);
    EXPECT_EQ(loaded->peanutCount, 300);
    // The pointer itself is not saved. It is found again through the id, so the element must exist
    // with its id before the record is read.
    EXPECT_EQ(loaded->barrel, barrel);
    // The cuts fall before the first byte, inside the dose count, inside the barrel's id and
    // inside the closing 0x7777. A short record must be reported as a failure in each place, not
    // accepted half read.
    for (size_t cut : {size_t{0}, size_t{2}, size_t{7}, size_t{10}}) {
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        EXPECT_FALSE(Load(
            part, [&](VCFile& f) { return NewActor<MWFenwu>()->Serialize(f); },
            seqtest::kCurrentVersion))
            << cut;
    }
}

TEST_F(FenwuTest, TheCallIsHeardAtItsActionFrame)
{
    engine->eventLogSwitch = 1;
    S* step = OwnedStep(134, fenwu);
    step->point = VCGeoPoint2D(150, 120);
    // StartAction does not make the call itself: it puts one order into the step, with the step's
    // point copied into it. The call goes out later, while the order runs.
    fenwu->StartAction(step, 175);
    ASSERT_EQ(step->orders.size(), 1u);
    MWOrder* order = step->GetFirstOrder();
    EXPECT_EQ(order->kind, 94);
    EXPECT_EQ(order->point, VCGeoPoint2D(150, 120));
    const std::string statuses = Run(*fenwu, order, 200);
    EXPECT_NE(statuses.find('0'), std::string::npos) << statuses;
    // Exactly one broadcast in the whole run, so the call is tied to its frame and not repeated on
    // the ticks around it.
    EXPECT_EQ(Broadcasts(14), 1u);
}

TEST_F(FenwuTest, PuttingHerInABarrelHidesHerThereAtOnce)
{
    auto* hiding = new MWElementObject;
    engine->elementList.push_back(hiding);
    hiding->sprite->SetPosition(VCGeoPoint2D(180, 140));
    hiding->sprite->Update();
    // No order is run here: posture, action, animation and place must be right as soon as the call
    // returns.
    fenwu->PutInBarrel(hiding);
    EXPECT_EQ(fenwu->barrel, hiding);
    EXPECT_EQ(fenwu->sprite->posture, MWFenwu::kPostureBarrel);
    EXPECT_EQ(fenwu->actionCode, 99);
    EXPECT_EQ(fenwu->sprite->currentAnimation, 99);
    EXPECT_EQ(fenwu->sprite->groundPoint, VCGeoPoint2D(180, 140));
    // She stands on the barrel's own ground point, so the place alone would not separate the two.
    // Her depth has to be the larger one.
    EXPECT_GT(fenwu->sprite->depth, hiding->sprite->depth);
}

TEST_F(FenwuTest, HitsInTheBarrelShakeItAndHurtHer)
{
    auto* hider = NewOrderedActor<HeardFenwu>();
    auto* hiding = new MWElementObject;
    engine->elementList.push_back(hiding);
    hiding->sprite->SetPosition(VCGeoPoint2D(180, 140));
    hiding->sprite->Update();
    hider->PutInBarrel(hiding);
    hider->health = 50;
    // The step is started but not run, because in the barrel the effect of a hit comes from
    // StartAction itself. valueA carries the damage, and the step is returned so that its orders
    // can be looked at.
    const auto hit = [&](int32_t command, uint16_t damage) {
        S* step = OwnedStep(command, hider);
        step->valueA = damage;
        step->point = VCGeoPoint2D(300, 140);
        hider->StartAction(step, 175);
        return step;
    };
    // A change of health only shakes the barrel.
    EXPECT_TRUE(hit(60, 10)->orders.empty());
    EXPECT_EQ(hider->health, 50);
    const VCGeoPoint2D at = hider->sprite->groundPoint;
    // The shake may move her off the barrel's point, so the test bounds the shift, x and y
    // together at most 60, instead of naming a place.
    EXPECT_LE(std::fabs(at.x - 180.0f) + std::fabs(at.y - 140.0f), 60.0f);
    // A blow hurts silently, a hit without one says line 2.
    hit(45, 10);
    // Damage comes straight off the health: 50 - 10 is 40, and the next hit of 15 leaves 25.
    // Command 60 above took nothing for the same 10.
    EXPECT_EQ(hider->health, 40);
    EXPECT_TRUE(hider->lines.empty());
    hit(47, 15);
    EXPECT_EQ(hider->health, 25);
    EXPECT_EQ(hider->lines, (std::vector<uint16_t>{2}));
    // Flag 2 lets a line cut the speech that is running, so her cry is not lost while she is
    // talking.
    EXPECT_EQ(hider->lastFlags, 2u);
    ASSERT_FALSE(engine->titBits.icons.empty());
    // A larger hit takes what is left, shows it, and she dies in the barrel.
    hit(47, 400);
    EXPECT_EQ(hider->health, 0);
    EXPECT_EQ(hider->lines.back(), 7);
    EXPECT_EQ(hider->actionCode, 239);
    const std::string statuses = Run(*hider, StepOrder(*hider, 239), 300);
    EXPECT_EQ(statuses.back(), '3') << statuses;
    EXPECT_EQ(hider->actionCode, 210) << statuses;
    EXPECT_EQ(hider->sprite->posture, MWPositionInterface::kPostureDead);
}

TEST_F(FenwuTest, CallingTheCompanionWaitsAndReceivingItEndsTheWait)
{
    auto* animal = NewActor<MWElementActorAnimal>();
    fenwu->companion = animal;
    // The two sides are kept apart: her byte says the companion is not with her, and the animal's
    // active flag says it is out in the world. Calling changes neither in these checks; it leaves
    // her waiting.
    fenwu->companionPresent = 0;
    animal->active = 1;
    S* call = OwnedStep(140, fenwu);
    fenwu->StartAction(call, 175);
    ASSERT_EQ(call->orders.size(), 1u);
    EXPECT_EQ(call->GetFirstOrder()->kind, 127);
    Run(*fenwu, call->GetFirstOrder(), 300);
    EXPECT_EQ(fenwu->actorState, MWFenwu::kStateWaiting);
    EXPECT_EQ(fenwu->actionCode, MWFenwu::kWaitingAction);

    // Leftovers that receiving must clear. Without values other than 0 beforehand, the checks on
    // stun level and action mode would prove nothing.
    fenwu->stunLevel = 4;
    fenwu->rememberedActionMode = 28;
    S* receive = OwnedStep(139, fenwu);
    fenwu->StartAction(receive, 175);
    ASSERT_EQ(receive->orders.size(), 1u);
    EXPECT_EQ(receive->GetFirstOrder()->kind, 98);
    // Receiving swaps both sides back, her byte to 1 and the animal to inactive, and brings her
    // state and action to 0 so that ordinary commands are possible again.
    const std::string statuses = Run(*fenwu, receive->GetFirstOrder(), 300);
    EXPECT_EQ(statuses.back(), '3') << statuses;
    EXPECT_EQ(fenwu->companionPresent, 1);
    EXPECT_EQ(animal->active, 0);
    EXPECT_EQ(fenwu->stunLevel, 0);
    EXPECT_EQ(fenwu->rememberedActionMode, 0);
    EXPECT_EQ(fenwu->actorState, 0);
    EXPECT_EQ(fenwu->actionCode, 0);
    // With the companion back, receiving it again ends at once.
    S* again = OwnedStep(139, fenwu);
    fenwu->StartAction(again, 175);
    // The status text is exactly 3: the order ends on its first tick.
    EXPECT_EQ(Run(*fenwu, again->GetFirstOrder()), "3");
}

} // namespace

namespace {

using S = MWSequenceElement;

// Differs from the fixture above in that the templates are set and her lines are recorded, since
// these tests let orders run on to the throw itself. Both templates go on the engine's element
// list, so counts of that list must be taken after the setup.
class FenwuOrdersTest : public OrderFixture {
protected:
    void SetUp() override
    {
        OrderFixture::SetUp();
        fenwu = NewOrderedActor<Heard>();
        fenwu->abilityAvailable.fill(1);
        fenwu->luminaDoseCount = 2;
        fenwu->peanutCount = 2;
        fenwu->luminaDoseTemplate = Object(14, VCGeoPoint2D(0, 0));
        fenwu->peanutTemplate = Object(13, VCGeoPoint2D(0, 0));
    }
    class Heard : public MWFenwu {
    public:
        void SayVoiceLine(uint16_t type, uint32_t, uint8_t) override { lines.push_back(type); }
        std::vector<uint16_t> lines;
    };
    MWElementObject* Object(uint32_t subtype, const VCGeoPoint2D& at, uint16_t quantity = 0)
    {
        auto* object = new MWElementObject;
        object->SetSubtype(subtype);
        object->quantity = quantity;
        object->sprite->SetPosition(at);
        object->sprite->Update();
        // The object goes on the engine's list like any other element. It is not made active here;
        // a test that wants it picked up has to do that itself.
        engine->elementList.push_back(object);
        return object;
    }
    // The order the step's command starts, the step made her running one.
    MWOrder* Started(S* step)
    {
        // The order of these lines matters: StartAction fills the step's orders, so the current
        // order can be read only afterwards. Setting step and order by hand takes the place of the
        // normal sequence handling, which these tests bypass.
        fenwu->StartAction(step, 175);
        fenwu->currentStep = step;
        fenwu->currentOrder = step->GetFirstOrder();
        return step->GetFirstOrder();
    }
    Heard* fenwu = nullptr;
};

TEST_F(FenwuOrdersTest, ALuminaDoseRisesHigherOverAShortWay)
{
    // Under a length of 100 the apex is 35, from 100 on it is 20. Height is y here, and 75 × 1.33
    // is 99.75 while 76 × 1.33 is 101.08. z counts once: 60 and 79 make about 99.2, 60 and 81
    // about 100.8.
    struct Case {
        MWVector3D way;
        float apex;
    };
    // The height counts 1.33 times: 75 of it is under 100, 76 over.
    for (const Case& c : {Case{{99.9f, 0, 0}, 35.0f}, Case{{100.0f, 0, 0}, 20.0f},
                          Case{{0, 75.0f, 0}, 35.0f}, Case{{0, 76.0f, 0}, 20.0f},
                          Case{{60.0f, 0, 79.0f}, 35.0f}, Case{{60.0f, 0, 81.0f}, 20.0f}}) {
        SCOPED_TRACE(c.way.x + c.way.y + c.way.z);
        EXPECT_EQ(MWFenwu::LuminaApex(c.way), c.apex);
    }
}

TEST_F(FenwuOrdersTest, ThrowsTurnToThePointAndLeaveAtTheActionFrame)
{
    // Taken after the setup has added its two templates, so growth by 1 means one thrown object.
    const size_t before = engine->elementList.size();
    // A lumina dose flies and is counted off.
    S* dose = OwnedStep(136, fenwu);
    const MWVector3D& own = fenwu->sprite->worldPoint;
    // 150 is within the range of 288. The target lies straight along x, so after the turn she must
    // face the direction of (1, 0).
    dose->point3D = MWVector3D(own.x + 150.0f, own.y, own.z);
    MWOrder* order = Started(dose);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->kind, 95);
    std::string statuses = Run(*fenwu, order, 200);
    EXPECT_NE(statuses.find('0'), std::string::npos) << statuses;
    EXPECT_EQ(fenwu->sprite->direction, VCGeoVector2D(1.0f, 0.0f).GetDirection16(1.0f));
    EXPECT_EQ(fenwu->luminaDoseCount, 1);
    ASSERT_EQ(engine->elementList.size(), before + 1);
    // The thrown object is the last one on the list. The cast gives null if it is not a
    // projectile, so the kind is checked before the subtype, which matches the template's 14.
    auto* thrown = dynamic_cast<MWElementProjectile*>(engine->elementList.back());
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(thrown->subtype, 14u);

    // A peanut that would land outside every area stays with her; she says so.
    S* peanut = OwnedStep(137, fenwu);
    peanut->point3D = MWVector3D(100.0f, 200.0f, 0.0f);
    order = Started(peanut);
    EXPECT_EQ(order->kind, 96);
    statuses = Run(*fenwu, order, 200);
    EXPECT_NE(statuses.find('0'), std::string::npos) << statuses;
    // The order starts and reaches its action frame, yet nothing is thrown and the stock stays at
    // 2. The landing place is thus judged at the frame, and a started order does not mean a spent
    // peanut.
    EXPECT_EQ(fenwu->peanutCount, 2);
    EXPECT_EQ(fenwu->lines, (std::vector<uint16_t>{5}));
    EXPECT_EQ(engine->elementList.size(), before + 1);

    // Out of range by the first tick: the order ends without a throw.
    S* far = OwnedStep(136, fenwu);
    // 400 in z is past the limit of 288. StartAction still makes an order; the range is looked at
    // in the first tick, which ends it with the stock unchanged at 1.
    far->point3D = MWVector3D(100.0f, 100.0f, 400.0f);
    EXPECT_EQ(Run(*fenwu, Started(far)), "3");
    EXPECT_EQ(fenwu->luminaDoseCount, 1);
}

TEST_F(FenwuOrdersTest, SendingLetsTheCompanionGoInFrontOfHer)
{
    auto* animal = NewActor<MWElementActorAnimal>();
    animal->active = 0;
    // Left over as if from an earlier recall. Sending has to clear it, as checked below.
    animal->recalled = 1;
    fenwu->companion = animal;
    S* send = OwnedStep(138, fenwu);
    MWOrder* order = Started(send);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->kind, 97);
    EXPECT_EQ(order->flagC, 0);
    // Copied before the run, so the comparison with the animal's place does not depend on what
    // happens to the order meanwhile.
    const VCGeoPoint2D release = order->point;
    const std::string statuses = Run(*fenwu, order, 200);
    EXPECT_NE(statuses.find('0'), std::string::npos) << statuses;
    EXPECT_EQ(fenwu->lines, (std::vector<uint16_t>{10}));
    // Letting go changes several things together: her byte, the animal's active flag and place,
    // and her own waiting state. A change that updated just one side would leave the companion in
    // both places or in neither.
    EXPECT_EQ(fenwu->companionPresent, 0);
    EXPECT_EQ(animal->active, 1);
    EXPECT_EQ(animal->recalled, 0);
    EXPECT_EQ(animal->sprite->groundPoint, release);
    EXPECT_EQ(fenwu->actorState, MWFenwu::kStateWaiting);
    EXPECT_EQ(fenwu->actionCode, MWFenwu::kWaitingAction);
    // With the companion gone there is nothing to send.
    EXPECT_EQ(Run(*fenwu, Started(OwnedStep(138, fenwu))), "3");
}

TEST_F(FenwuOrdersTest, PickUpsFillTheStockOfTheirKind)
{
    struct Case {
        uint32_t subtype;
        uint16_t quantity;
        bool lying;
        int16_t lumina;
        int16_t peanuts;
    };
    // Each row starts from 2 and 2. Subtype 19 adds doses, 2 + 3 giving 5, and subtype 13 adds
    // peanuts, 2 + 4 giving 6. The last row would reach 40002, more than a signed 16-bit count can
    // hold, so it stops at 32767 instead of turning negative.
    for (const Case& c : {Case{19, 3, false, 5, 2}, Case{13, 4, false, 2, 6},
                          Case{19, 1, true, 3, 2}, Case{13, 40000, false, 2, 32767}}) {
        SCOPED_TRACE(c.subtype * 100000 + c.quantity);
        fenwu->luminaDoseCount = 2;
        fenwu->peanutCount = 2;
        // The posture has to be set before the step starts, because it chooses the order: 183 when
        // lying, 39 otherwise.
        fenwu->SetPostureAndState(c.lying ? MWPositionInterface::kPostureLying : 0, 0);
        MWElementObject* supply = Object(c.subtype, VCGeoPoint2D(110, 100), c.quantity);
        supply->active = 1;
        S* pick = OwnedStep(143, fenwu);
        pick->target = supply;
        MWOrder* order = Started(pick);
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(order->kind, c.lying ? 183 : 39);
        const std::string statuses = Run(*fenwu, order, 200);
        EXPECT_NE(statuses.find('0'), std::string::npos) << statuses;
        EXPECT_EQ(fenwu->luminaDoseCount, c.lumina);
        EXPECT_EQ(fenwu->peanutCount, c.peanuts);
        // A supply that was picked up stays on the element list but is inactive.
        EXPECT_EQ(supply->active, 0);
        // Gone by the first tick of another try: nothing.
        EXPECT_EQ(Run(*fenwu, Started(pick)), "3");
    }
}

TEST_F(FenwuOrdersTest, IntoTheBarrelAndOutAgainBeforeAStepThatWantsHerStanding)
{
    MWElementObject* hiding = Object(2, VCGeoPoint2D(120, 100));
    S* in = OwnedStep(145, fenwu);
    in->target = hiding;
    MWOrder* order = Started(in);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->kind, 238);
    EXPECT_EQ(order->target, hiding);
    EXPECT_EQ(order->point, VCGeoPoint2D(120, 100));
    std::string statuses = Run(*fenwu, order, 300);
    EXPECT_EQ(statuses.back(), '3') << statuses;
    EXPECT_EQ(fenwu->barrel, hiding);
    EXPECT_EQ(fenwu->sprite->posture, MWFenwu::kPostureBarrel);
    EXPECT_EQ(fenwu->sprite->groundPoint, VCGeoPoint2D(120, 100));

    // A walk wants her standing: she climbs out first, backwards from her facing.
    const uint16_t facing = fenwu->sprite->direction;
    S* walk = OwnedStep(22, fenwu);
    walk->acceptPosture = 0x4001;
    // The answer is yes although she is not standing yet: the check puts the climb out in front as
    // an order of the walk's own step. The posture asked for is taken off the step at the same
    // time.
    EXPECT_TRUE(fenwu->CheckPostureRequirement(0x4001, walk));
    EXPECT_EQ(walk->acceptPosture, 0);
    ASSERT_EQ(walk->orders.size(), 1u);
    MWOrder* out = walk->GetFirstOrder();
    EXPECT_EQ(out->kind, 100);
    EXPECT_EQ(out->target, hiding);
    EXPECT_NE(out->point, VCGeoPoint2D(120, 100));
    // There are 16 directions, so flipping the bit worth 8 is a half turn: 3 becomes 11, and 11
    // becomes 3.
    EXPECT_EQ(fenwu->sprite->direction, facing ^ 8);
    // A step that lets her stay changes nothing.
    S* call = OwnedStep(140, fenwu);
    // 0x4020 is the posture that command 140 asks for. The barrel satisfies it, so no climb out is
    // added to the step.
    EXPECT_TRUE(fenwu->CheckPostureRequirement(0x4020, call));
    EXPECT_TRUE(call->orders.empty());

    // The order came from the posture check and not from Started(), so the current step has to be
    // set here before it runs.
    fenwu->currentStep = walk;
    statuses = Run(*fenwu, out, 300);
    EXPECT_EQ(statuses.back(), '3') << statuses;
    // The barrel is let go when the climb is done, together with the return to posture 0 and
    // avoidance. While the pointer was still set, command 145 would be refused.
    EXPECT_EQ(fenwu->barrel, nullptr);
    EXPECT_EQ(fenwu->sprite->posture, 0);
    EXPECT_EQ(fenwu->sprite->avoidanceEnabled, 1);
}

TEST_F(FenwuOrdersTest, LyingStunnedShowsWhetherTheCompanionIsWithHer)
{
    for (uint8_t present : {1, 0}) {
        SCOPED_TRACE(int{present});
        fenwu->companionPresent = present;
        const std::string statuses = Run(*fenwu, StepOrder(*fenwu, 271), 4);
        EXPECT_EQ(statuses.front(), '1') << statuses;
        // Action 271 is the same in both rounds; the companion byte alone picks the animation, 30
        // with it and 81 without. A few ticks are enough, as the picture is chosen while the order
        // is still running.
        EXPECT_EQ(fenwu->sprite->currentAnimation, present != 0 ? 30 : 81);
        EXPECT_EQ(firstPosture, MWPositionInterface::kPostureLying);
    }
}

} // namespace
