// Olmedo's own steps: priority classes, ability gates, requirements, the stone's range, what he
// may act on, dropping his bodies, stopping a mobile he drove, and his save record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWOlmedo.h"
#include "support/Elements/OrderTestSupport.h"

using namespace actortest;

namespace {

using S = MWSequenceElement;

// Each test starts from an Olmedo who may do everything: all ability slots at 1, three stones and
// two bottles. A test then takes away just the one thing it is about, so a refusal has a single
// cause.
class OlmedoTest : public OrderFixture {
protected:
    void SetUp() override
    {
        OrderFixture::SetUp();
        olmedo = NewOrderedActor<MWOlmedo>();
        olmedo->abilityAvailable.fill(1);
        olmedo->throwCount = 3;
        olmedo->placeCount = 2;
    }
    // A stone step at the point that far from his eye.
    S* StoneAt(float dx, float dy, float dz)
    {
        // The throw's range is measured from his eye and not from his feet. Building the point as
        // eye plus offset makes the offset itself the distance under test.
        MWVector3D eye;
        olmedo->GetEyePoint(eye);
        S* step = OwnedStep(131, olmedo);
        step->point3D = MWVector3D(eye.x + dx, eye.y + dy, eye.z + dz);
        return step;
    }
    MWOlmedo* olmedo = nullptr;
};

TEST_F(OlmedoTest, OwnSkillsTakePriorityEightAndNeedTheirAbility)
{
    for (int32_t command : {127, 129, 130, 131, 132, 133, 177})
        EXPECT_EQ(olmedo->OrderPriority(OwnedStep(command, olmedo)), 8) << command;
    // The 8 is a default for steps that bring no priority of their own; an explicit 3 is kept as
    // it is.
    EXPECT_EQ(olmedo->OrderPriority(OwnedStep(127, olmedo, 3)), 3);
    EXPECT_EQ(olmedo->OrderPriority(OwnedStep(80, olmedo)), 0); // the base's rule

    const struct {
        int32_t command;
        size_t ability;
    } gates[] = {{127, 2}, {63, 3}, {128, 4}, {131, 5}};
    // Each row closes one ability slot and expects AcceptSequence both to return false and to end
    // the step, so a refused step does not stay pending.
    for (const auto& g : gates) {
        SCOPED_TRACE(g.command);
        // The slots are refilled on each pass. Without this, slot 2, closed for command 127, would
        // still be closed when 63 is tried, and the row would no longer show which slot matters.
        olmedo->abilityAvailable.fill(1);
        olmedo->abilityAvailable[g.ability] = 0;
        S* step = OwnedStep(g.command, olmedo);
        EXPECT_FALSE(olmedo->AcceptSequence(step));
        EXPECT_EQ(step->state, S::kEnded);
    }
}

TEST_F(OlmedoTest, RequirementsOfHisCommands)
{
    // A state of 0xAAAA in a row is the value the test put in beforehand, so it means the method
    // leaves the caller's state alone for 45, 49 and 177. The posture is written in each row.
    const struct {
        int32_t command;
        uint32_t state;
        uint32_t posture;
    } cases[] = {{66, 0x2001, 0x4011},  {127, 0x2001, 0x4011}, {130, 0x2001, 0x4011},
                 {132, 0x2001, 0x4011}, {45, 0xAAAA, 0x4119},  {49, 0xAAAA, 0x4119},
                 {129, 0x2001, 0x4001}, {131, 0x2001, 0x4001}, {133, 0x2001, 0x4001},
                 {177, 0xAAAA, 0x4001}, {80, 0x2001, 0x4003}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // The three outputs start with values that no requirement uses, which tells written from
        // untouched. A caller has to fill them before the call, since the method does not set them
        // all.
        uint32_t state = 0xAAAA, posture = 0xBBBB, stance = 0xCCCC;
        olmedo->GetOrderRequirements(OwnedStep(c.command, olmedo), state, posture, stance);
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(posture, c.posture);
        // The stance comes back unchanged for each of these commands.
        EXPECT_EQ(stance, 0xCCCCu);
    }
}

TEST_F(OlmedoTest, AStoneFlies461UnitsAndHeightCountsMore)
{
    // With the two depth checks below, these limits close in on the range: 461 is accepted and 347
    // × 1.33 = 461.5 is refused, so the limit lies between them.
    EXPECT_TRUE(olmedo->CanActOnTarget(StoneAt(461.0f, 0, 0), false));
    EXPECT_FALSE(olmedo->CanActOnTarget(StoneAt(462.0f, 0, 0), false));
    // 346 × 1.33 is 460.2, 347 × 1.33 is 461.5.
    EXPECT_TRUE(olmedo->CanActOnTarget(StoneAt(0, 346.0f, 0), false));
    EXPECT_FALSE(olmedo->CanActOnTarget(StoneAt(0, 347.0f, 0), false));
    // Ten units is far inside the range, so the refusal can only come from the empty stock.
    olmedo->throwCount = 0;
    EXPECT_FALSE(olmedo->CanActOnTarget(StoneAt(10.0f, 0, 0), false));
    // One stone is given back first, so that the next refusal rests on ability slot 5 alone. It is
    // the same slot that makes AcceptSequence turn down command 131, so the ability is asked for
    // in both places.
    olmedo->throwCount = 1;
    olmedo->abilityAvailable[5] = 0;
    EXPECT_FALSE(olmedo->CanActOnTarget(StoneAt(10.0f, 0, 0), false));
}

TEST_F(OlmedoTest, AStoneAtAVillainAimsAtItAndRefusesTheDead)
{
    auto* villain = NewActor<MWElementActorHuman>();
    villain->sprite->SetPosition(VCGeoPoint2D(200, 100));
    villain->sprite->Update();
    S* step = StoneAt(5000.0f, 0, 0); // the villain's place counts, not the point
    // With a target set, the distance is taken to the target. The step's own point, 5000 away,
    // would be refused if it still counted.
    step->target = villain;
    EXPECT_TRUE(olmedo->CanActOnTarget(step, false));
    // Nothing but the posture changes between the two calls, so a dead villain is refused although
    // he is still in range.
    villain->sprite->posture = MWPositionInterface::kPostureDead;
    EXPECT_FALSE(olmedo->CanActOnTarget(step, false));
}

TEST_F(OlmedoTest, TargetsHeNeedsToReach)
{
    auto* object = NewActor<MWElementActorHuman>();
    object->sprite->SetPosition(VCGeoPoint2D(139, 100));
    object->sprite->Update();
    // The second argument of CanActOnTarget says whether he must already be within reach. For
    // these four commands the same target is tried just inside reach, just outside it, outside
    // with reach not asked for, and inactive.
    for (int32_t command : {66, 130, 132, 79}) {
        SCOPED_TRACE(command);
        S* step = OwnedStep(command, olmedo);
        step->target = object;
        EXPECT_TRUE(olmedo->CanActOnTarget(step, true));
        // One unit further, from 139 to 140, is enough to put the target out of reach.
        object->sprite->SetPosition(VCGeoPoint2D(140, 100));
        object->sprite->Update();
        EXPECT_FALSE(olmedo->CanActOnTarget(step, true));
        // Without the demand for reach the distance no longer matters, so a step can be judged
        // before he has walked up to the target.
        EXPECT_TRUE(olmedo->CanActOnTarget(step, false));
        // An inactive target is refused even when reach is not asked for.
        object->active = 0;
        EXPECT_FALSE(olmedo->CanActOnTarget(step, false));
        // Both changes are undone for the next command, whose first check expects an active target
        // at 139.
        object->active = 1;
        object->sprite->SetPosition(VCGeoPoint2D(139, 100));
        object->sprite->Update();
    }
    // A body someone holds is not lifted again.
    S* lift = OwnedStep(79, olmedo);
    lift->target = object;
    // The action code alone marks the body as held here; no holder is set on it.
    object->actionCode = 110;
    EXPECT_FALSE(olmedo->CanActOnTarget(lift, true));
    // The gun only while his hands are free of one.
    S* gun = OwnedStep(129, olmedo);
    gun->target = object;
    // The target still carries action code 110 from the check above. That code bars lifting a body
    // but not command 129.
    EXPECT_TRUE(olmedo->CanActOnTarget(gun, true));
    olmedo->gun = object;
    EXPECT_FALSE(olmedo->CanActOnTarget(gun, true));
    // Putting bodies down needs a body.
    EXPECT_FALSE(olmedo->CanActOnTarget(OwnedStep(80, olmedo), false));
    // One filled body slot is enough for command 80, which needs no target.
    olmedo->firstBody = object;
    EXPECT_TRUE(olmedo->CanActOnTarget(OwnedStep(80, olmedo), false));
    olmedo->gun = nullptr;
}

TEST_F(OlmedoTest, KnockedOutHisSkillsRefuseAboveUrgentButABlowAloneDoesNot)
{
    // Command 80 needs a body in his hands. Giving him one leaves the stun and the priority as the
    // only reasons for a refusal.
    olmedo->firstBody = NewActor<MWBrannock>();
    const struct {
        const char* what;
        uint16_t stunLevel;
        uint8_t stunned;
        int32_t priority;
        bool acts;
    } cases[] = {
        {"unhurt", 0, 0, 8, true},
        {"a blow that did not knock him out", 3, 0, 8, true},
        {"knocked out", 3, 1, 8, false},
        {"knocked out, urgent step", 3, 1, 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The two stun fields are set apart on purpose. A level of 3 with the flag at 0 still lets
        // him act, so it is the flag that counts, and then only against the step of priority 8 and
        // not the one of 5.
        olmedo->stunLevel = c.stunLevel;
        olmedo->stunned = c.stunned;
        EXPECT_EQ(olmedo->CanActOnTarget(OwnedStep(80, olmedo, c.priority), false), c.acts);
    }
}

// ReservedQuery5 is the question whether his hands are full. One body leaves room for another, so
// it turns true with the second slot.
TEST_F(OlmedoTest, HandsAreFullOnlyWithTwoBodies)
{
    auto* first = NewActor<MWBrannock>();
    auto* second = NewActor<MWBrannock>();
    EXPECT_FALSE(olmedo->ReservedQuery5());
    olmedo->firstBody = first;
    EXPECT_FALSE(olmedo->ReservedQuery5());
    // Carrying is a link with two sides: SetHeldBy marks the body, here with action code 109, and
    // his own slot is filled separately. Code that picks up or drops a body has to keep both sides
    // in step.
    second->SetHeldBy(olmedo);
    EXPECT_EQ(second->actionCode, 109);
    olmedo->secondBody = second;
    EXPECT_TRUE(olmedo->ReservedQuery5());
}

TEST_F(OlmedoTest, DroppingLaysBothBodiesAtOffsetsOneAndSix)
{
    // Without a body nothing is sought and nothing changes.
    olmedo->DropHeldItem();
    // With empty slots DropHeldItem must return without touching a body, so it may be called
    // whether or not he carries one.
    EXPECT_EQ(olmedo->firstBody, nullptr);

    auto* first = NewActor<MWBrannock>();
    auto* second = NewActor<MWBrannock>();
    first->SetHeldBy(olmedo);
    second->SetHeldBy(olmedo);
    olmedo->firstBody = first;
    olmedo->secondBody = second;
    // Facing 4 makes the offsets easy to read: the first body ends at 4 + 1 = 5 and the second at
    // 4 + 6 = 10, neither running past the last of the sixteen directions.
    olmedo->sprite->direction = 4;
    olmedo->DropHeldItem();
    EXPECT_EQ(olmedo->firstBody, nullptr);
    EXPECT_EQ(olmedo->secondBody, nullptr);
    EXPECT_EQ(first->sprite->direction, 5);
    EXPECT_EQ(second->sprite->direction, 10);
    // The bodies let go of him too. If a holder stayed set, a body on the ground would still count
    // as carried by him.
    EXPECT_EQ(first->holder, nullptr);
    EXPECT_EQ(second->holder, nullptr);
}

TEST_F(OlmedoTest, EndingADriveStopsTheMobileAndForgetsHim)
{
    // The mobile lives on the stack. It starts linked to him and with stopped at 0, so both values
    // checked at the end must come from OnSequenceEnded.
    MWElementMobile mobile;
    mobile.SetOperatorPC(olmedo);
    mobile.stopped = 0;
    S* step = OwnedStep(133, olmedo);
    // The mobile is found through the step's target, so a driving step has to keep its target
    // until it has ended.
    step->target = &mobile;
    olmedo->OnSequenceEnded(step);
    EXPECT_EQ(mobile.stopped, 1);
    EXPECT_EQ(mobile.operatorPC, nullptr);
}

TEST_F(OlmedoTest, SaveKeepsStocksAndBodiesById)
{
    auto* first = NewActor<MWBrannock>();
    auto* second = NewActor<MWBrannock>();
    // The record holds the bodies as ids and not as pointers, so they need distinct ids. These fit
    // in one byte, which lets the checks below read just the low byte of each.
    first->id = 71;
    second->id = 72;
    olmedo->id = 70;
    olmedo->firstBody = first;
    olmedo->secondBody = second;
    olmedo->placeCount = 9;
    // A negative stock shows that the count is stored as a signed 16-bit value: -2 is written as
    // 0xFFFE and must come back as -2.
    olmedo->throwCount = -2;
    const std::vector<uint8_t> bytes =
        Save([&](VCFile& f) { return olmedo->Serialize(f); }, seqtest::kCurrentVersion);
    // Stones, bottles, the two ids, then the marker.
    ASSERT_GT(bytes.size(), 14u);
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 0xFFFE);
    EXPECT_EQ(bytes[2] | bytes[3] << 8, 9);
    EXPECT_EQ(bytes[4], 71);
    EXPECT_EQ(bytes[8], 72);
    EXPECT_EQ(bytes[12] | bytes[13] << 8, 0x7777);

    // A second Olmedo reads the record while the two bodies still exist, so their ids lead back to
    // the very same objects.
    auto* loaded = NewActor<MWOlmedo>();
    ASSERT_TRUE(Load(
        bytes, [&](VCFile& f) { return loaded->Serialize(f); }, seqtest::kCurrentVersion));
    EXPECT_EQ(loaded->placeCount, 9);
    EXPECT_EQ(loaded->throwCount, -2);
    EXPECT_EQ(loaded->firstBody, first);
    EXPECT_EQ(loaded->secondBody, second);
    // Loading brings back the stock of bottles but not the bottle they are made from.
    EXPECT_EQ(loaded->placeTemplate, nullptr);

    std::vector<uint8_t> shifted = bytes;
    // This turns the marker 0x7777 into 0x7700. The marker is checked on loading so that a record
    // read out of step is refused and not taken for good values.
    shifted[12] = 0;
    EXPECT_FALSE(Load(
        shifted, [&](VCFile& f) { return loaded->Serialize(f); }, seqtest::kCurrentVersion));
    // The cuts fall inside different fields: 1 splits the stones, 3 the bottles, 6 the first id
    // and 13 the marker. A short read must fail at each of these places.
    for (size_t cut : {size_t{1}, size_t{3}, size_t{6}, size_t{13}}) {
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        EXPECT_FALSE(Load(
            part, [&](VCFile& f) { return NewActor<MWOlmedo>()->Serialize(f); },
            seqtest::kCurrentVersion))
            << cut;
    }
}

TEST_F(OlmedoTest, AStoneArcsHigherOnShortThrows)
{
    // The height depends on the distance alone: 30 below 200 units and 20 from 200 on, with no
    // blend between them.
    EXPECT_EQ(MWOlmedo::ThrowApex(MWVector3D(199.0f, 0, 0)), 30.0f);
    EXPECT_EQ(MWOlmedo::ThrowApex(MWVector3D(200.0f, 0, 0)), 20.0f);
    // 150 × 1.33 is 199.5.
    EXPECT_EQ(MWOlmedo::ThrowApex(MWVector3D(0, 150.0f, 0)), 30.0f);
    // 151 × 1.33 is 200.8, just over the border, so depth is weighted here as it is for the range.
    EXPECT_EQ(MWOlmedo::ThrowApex(MWVector3D(0, 151.0f, 0)), 20.0f);
}

TEST_F(OlmedoTest, AStoneStepBecomesAThrowThatLaunchesOneStone)
{
    S* step = StoneAt(100.0f, 0, 0);
    // StartAction only puts the order on the step. The stone itself leaves his hand in ThrowAt,
    // which the test calls directly below.
    olmedo->StartAction(step, 175);
    ASSERT_EQ(step->orders.size(), 1u);
    EXPECT_EQ(step->GetFirstOrder()->kind, 44);
    EXPECT_EQ(step->GetFirstOrder()->flagC, 0);

    // Without the level's stone nothing flies and the stock stays.
    const size_t before = engine->elementList.size();
    // The missing template is noticed before the stock is touched, so a throw that cannot happen
    // costs no stone.
    olmedo->ThrowAt(step->point3D, nullptr);
    EXPECT_EQ(olmedo->throwCount, 3);
    EXPECT_EQ(engine->elementList.size(), before);

    auto* stone = new MWElementObject;
    engine->elementList.push_back(stone);
    olmedo->throwTemplate = stone;
    // Reset first, so that the 1 expected below comes from the throw and not from earlier list
    // changes.
    engine->elementListChanged = 0;
    olmedo->ThrowAt(step->point3D, nullptr);
    EXPECT_EQ(olmedo->throwCount, 2);
    // The count was taken before the template went into the list, so two are new: the template and
    // the projectile. The projectile is a separate element and the template stays for the next
    // throw.
    ASSERT_EQ(engine->elementList.size(), before + 2);
    EXPECT_NE(dynamic_cast<MWElementProjectile*>(engine->elementList.back()), nullptr);
    EXPECT_EQ(engine->elementListChanged, 1);
}

TEST_F(OlmedoTest, ABottleStepSetsANewBottleDownAtItsPoint)
{
    S* step = OwnedStep(127, olmedo);
    step->point = VCGeoPoint2D(130, 110);
    olmedo->StartAction(step, 175);
    ASSERT_EQ(step->orders.size(), 1u);
    EXPECT_EQ(step->GetFirstOrder()->kind, 86);
    EXPECT_EQ(step->GetFirstOrder()->point, VCGeoPoint2D(130, 110));
    // The posture picks the order: 86 when he stands and 249 when he lies. It is read when the
    // action starts, so it has to be set before StartAction.
    olmedo->sprite->posture = MWPositionInterface::kPostureLying;
    S* lying = OwnedStep(127, olmedo);
    olmedo->StartAction(lying, 175);
    EXPECT_EQ(lying->GetFirstOrder()->kind, 249);
    olmedo->sprite->posture = 0;

    auto* level = new MWElementObject;
    engine->elementList.push_back(level);
    olmedo->placeTemplate = level;
    // Counted after the template was added, so the one element more is the new bottle alone.
    const size_t before = engine->elementList.size();
    // The order runs with its step as the current one. The link is taken away again once the run
    // is over.
    olmedo->currentStep = step;
    const std::string statuses = Run(*olmedo, step->GetFirstOrder(), 200);
    olmedo->currentStep = nullptr;
    EXPECT_NE(statuses.find('0'), std::string::npos) << statuses;
    EXPECT_EQ(olmedo->placeCount, 1);
    ASSERT_EQ(engine->elementList.size(), before + 1);
    const MWElement* bottle = engine->elementList.back();
    // The bottle stands at the step's point, not where he stands.
    EXPECT_EQ(bottle->sprite->groundPoint, VCGeoPoint2D(130, 110));
    EXPECT_EQ(bottle->active, 1);
}

TEST_F(OlmedoTest, OneBodyMayStayWithHimTwoAreAlwaysPutDown)
{
    auto* first = NewActor<MWBrannock>();
    auto* second = NewActor<MWBrannock>();
    olmedo->firstBody = first;
    olmedo->sprite->posture = MWPositionInterface::kPostureCarrying;
    S* keeps = OwnedStep(99, olmedo);
    // The 7 is a probe. It survives when the check has nothing to do and becomes 0 when an order
    // has to be played first.
    keeps->acceptPosture = 7;
    // CheckPostureRequirement returns true in all the cases here, so the result does not tell
    // whether something was queued; the step's orders do. In the mask, bit 0x4 lets one body stay.
    EXPECT_TRUE(olmedo->CheckPostureRequirement(0x4005, keeps));
    EXPECT_TRUE(keeps->orders.empty());
    EXPECT_EQ(keeps->acceptPosture, 7);

    S* frees = OwnedStep(99, olmedo);
    frees->acceptPosture = 7;
    // Without bit 0x4 the body has to go. Order 43 is added to the same step, and the accepted
    // posture is cleared.
    EXPECT_TRUE(olmedo->CheckPostureRequirement(0x4001, frees));
    ASSERT_EQ(frees->orders.size(), 1u);
    EXPECT_EQ(frees->GetFirstOrder()->kind, 43);
    EXPECT_EQ(frees->acceptPosture, 0);

    olmedo->secondBody = second;
    S* two = OwnedStep(99, olmedo);
    // The mask that kept one body is not enough for two, so the same 0x4005 now adds an order.
    EXPECT_TRUE(olmedo->CheckPostureRequirement(0x4005, two));
    EXPECT_EQ(two->orders.size(), 1u);
    // A step that may keep the bodies outright keeps both.
    S* both = OwnedStep(99, olmedo);
    // Bit 0x80 in place of 0x4 covers both bodies.
    EXPECT_TRUE(olmedo->CheckPostureRequirement(0x4081, both));
    EXPECT_TRUE(both->orders.empty());
}

TEST_F(OlmedoTest, PuttingBodiesDownLaysTheSecondFirst)
{
    // Without a body the step ends at once.
    S* none = OwnedStep(80, olmedo);
    olmedo->StartAction(none, 175);
    EXPECT_EQ(none->state, S::kEnded);

    auto* first = NewActor<MWBrannock>();
    auto* second = NewActor<MWBrannock>();
    first->SetHeldBy(olmedo);
    olmedo->firstBody = first;
    second->SetHeldBy(olmedo);
    olmedo->secondBody = second;
    olmedo->sprite->posture = MWPositionInterface::kPostureCarrying;
    S* step = OwnedStep(80, olmedo);
    // Priority 8 takes the slow way, with an order that plays out. The hurried step further down
    // has 3 and ends in one tick.
    step->priority = 8;
    olmedo->StartAction(step, 175);
    ASSERT_EQ(step->orders.size(), 1u);
    olmedo->currentStep = step;
    const std::string statuses = Run(*olmedo, step->GetFirstOrder(), 200);
    olmedo->currentStep = nullptr;
    EXPECT_EQ(statuses.back(), '3') << statuses;
    EXPECT_EQ(olmedo->firstBody, nullptr);
    EXPECT_EQ(olmedo->secondBody, nullptr);
    // Facing 4, he lays the second body along his own direction and the first six further, at 10.
    // The hurried drop below gives 5 and 10, so the second body's place tells the two ways apart.
    EXPECT_EQ(second->sprite->direction, 4);
    EXPECT_EQ(first->sprite->direction, 10);
    EXPECT_EQ(olmedo->sprite->posture, 0);

    // In a hurry they drop where he stands, at offsets 1 and 6.
    first->SetHeldBy(olmedo);
    second->SetHeldBy(olmedo);
    olmedo->firstBody = first;
    olmedo->secondBody = second;
    S* hurry = OwnedStep(80, olmedo, 3);
    olmedo->StartAction(hurry, 175);
    ASSERT_EQ(hurry->orders.size(), 1u);
    olmedo->currentStep = hurry;
    // A single 3 means the order is finished in its first tick, with no animation to wait for.
    EXPECT_EQ(Run(*olmedo, hurry->GetFirstOrder()), "3");
    olmedo->currentStep = nullptr;
    EXPECT_EQ(first->sprite->direction, 5);
    EXPECT_EQ(second->sprite->direction, 10);
    EXPECT_EQ(olmedo->firstBody, nullptr);
}

TEST_F(OlmedoTest, TheLastingActionAndTheGunEndBeforeOtherSteps)
{
    olmedo->sprite->posture = 5;
    S* own = OwnedStep(64, olmedo);
    // Both calls in posture 5 use the same mask, so the command decides: step 64 may go on in it,
    // while 99 has its accepted posture cleared.
    EXPECT_TRUE(olmedo->CheckPostureRequirement(0x4001, own));
    EXPECT_TRUE(own->orders.empty());
    S* other = OwnedStep(99, olmedo);
    other->acceptPosture = 7;
    EXPECT_TRUE(olmedo->CheckPostureRequirement(0x4001, other));
    EXPECT_EQ(other->acceptPosture, 0);

    olmedo->sprite->posture = 13;
    S* keeps = OwnedStep(99, olmedo);
    keeps->acceptPosture = 7;
    // In posture 13 it is the mask that decides: the same command 99 keeps the posture with bit
    // 0x40 and loses it without.
    EXPECT_TRUE(olmedo->CheckPostureRequirement(0x4041, keeps));
    EXPECT_EQ(keeps->acceptPosture, 7);
    S* frees = OwnedStep(99, olmedo);
    frees->acceptPosture = 7;
    EXPECT_TRUE(olmedo->CheckPostureRequirement(0x4001, frees));
    EXPECT_EQ(frees->acceptPosture, 0);
}

} // namespace
