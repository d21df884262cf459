// Opal: her card throw's reach, the mirror gauge, where the mirror works (shadow, range, a wall),
// her steps' priorities, refusals and requirements, the pose and the mirror played through, the
// kick's hit, the soft walk's silence and her save record.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementObject.h"
#include "Posse/MWOpal.h"
#include "Posse/MWPowderMark.h"
#include "World/MWSectorShadow.h"
#include "support/Elements/OrderTestSupport.h"
#include "support/Elements/RecordingNPC.h"
#include "support/World/GridTestSupport.h"

using namespace actortest;

namespace {

using S = MWSequenceElement;
namespace Cmd = MWStepCommand;

// Opal stands on a real grid with all her abilities open, because the mirror asks the grid about
// walls and shadows. The helpers build her steps, place people and play an order, so a test mostly
// sets a step's values and reads the outcome.
class OpalTest : public OrderFixture {
protected:
    void SetUp() override
    {
        OrderFixture::SetUp();
        // 1600 x 1400: room for the mirror's whole reach from where she stands.
        ASSERT_TRUE(engine->grid.SetSize(25, 22));
        ASSERT_TRUE(engine->grid.SetLayerCount(1));
        opal = NewOrderedActor<MWOpal>();
        opal->abilityAvailable.fill(1);
        // The grid belongs to the engine and she only borrows it.
        opal->grid = &engine->grid;
    }
    void TearDown() override
    {
        // The borrowed grid is let go before the base fixture takes its engine down, so she never
        // points at a grid that is gone.
        opal->grid = nullptr;
        OrderFixture::TearDown();
    }
    // The default of 5 is an explicit priority. A test of her own priorities has to pass
    // kPriorityByActor instead.
    S* StepOn(int32_t command, MWElement* target = nullptr, int32_t priority = 5)
    {
        S* step = OwnedStep(command, opal, priority);
        step->target = target;
        return step;
    }
    // The person is placed but not entered in the engine's npcList; a test that needs the engine
    // to find it there adds it itself.
    MWElementActorNPCVillain* PersonAt(float x, float y)
    {
        auto* person = NewOrderedActor<UnfilteredNPC<MWElementActorNPCVillain>>();
        person->sprite->SetPosition(VCGeoPoint2D(x, y));
        person->sprite->Update();
        return person;
    }
    // Starts the step's orders and runs the first one; its statuses as digits.
    std::string Start(S* step, int ticks = 12)
    {
        // The step stays her current one after the run. A test that wants her without a step has
        // to clear it.
        opal->currentStep = step;
        opal->StartAction(step, MWElementActor::kStepCommand);
        return Run(*opal, step->GetFirstOrder(), ticks);
    }
    MWOpal* opal = nullptr;
};

TEST_F(OpalTest, CardsReach115UnitsAndNeedACardInHand)
{
    MWVector3D eye;
    opal->GetEyePoint(eye);
    // One card is enough to be allowed a throw, so the rows below differ by distance alone.
    opal->throwItemCount = 1;
    S* step = StepOn(Cmd::kOpalThrow);
    const struct {
        MWVector3D offset;
        bool allowed;
    } cases[] = {
        {{115, 0, 0}, true},
        {{116, 0, 0}, false},
        {{0, 0, -115}, true},
        // Depth counts 1.33 times: 86 down the screen is 114.4 away, 87 is 115.7.
        {{0, 86, 0}, true},
        {{0, 87, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << " " << c.offset.y << " " << c.offset.z);
        // Only the depth is stretched. The height counts as it is, 115 down being accepted like
        // 115 sideways, while 87 in depth already comes to 115.7 and is refused.
        step->point3D = eye.Plus(c.offset);
        EXPECT_EQ(opal->CanActOnTarget(step, true), c.allowed);
    }
    step->point3D = eye.Plus(MWVector3D(10, 0, 0));
    // The point is now 10 away, so the two refusals that follow come from the empty hand and then
    // from ability slot 2, each tried with the other condition met.
    opal->throwItemCount = 0;
    EXPECT_FALSE(opal->CanActOnTarget(step, true)) << "no card left";
    opal->throwItemCount = 1;
    opal->abilityAvailable[2] = 0;
    EXPECT_FALSE(opal->CanActOnTarget(step, true)) << "no ability";
}

TEST(OpalGauge, GrowsWithTheLitPointsDistance)
{
    // The gauge depends on the two points alone, so a bare Opal without engine or grid will do.
    MWOpal opal;
    // The middle bar is full in each row and the others grow in pairs. The rows fit a straight
    // rise: the inner pair from 10 to 310, so 160 gives 150 / 300 × 64 = 32, and the outer pair
    // from 100 to 700, so 160 gives 60 / 600 × 64 = 6.4, cut to 6.
    const struct {
        float distance;
        std::array<uint16_t, 5> gauge;
    } cases[] = {
        {0, {0, 0, 64, 0, 0}},       {10, {0, 0, 64, 0, 0}},      {160, {6, 32, 64, 32, 6}},
        {310, {22, 64, 64, 64, 22}}, {700, {64, 64, 64, 64, 64}}, {5000, {64, 64, 64, 64, 64}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        const VCGeoPoint2D ground(50, 80);
        // The distance along a slant counts as much as along an axis.
        const VCGeoPoint2D pointer(50 + c.distance * 0.6f, 80 - c.distance * 0.8f);
        // A distance of 160 becomes 96 across and 128 up, which is 160 again by plain length.
        // Depth is not stretched here, unlike in her reach checks.
        EXPECT_EQ(opal.ComputeLightGauge(pointer, ground), c.gauge);
        // The gauge is also kept in her own field, and it must match what was returned.
        EXPECT_EQ(opal.lightGauge, c.gauge);
    }
}

TEST_F(OpalTest, TheMirrorNeedsSunRangeAndAClearLine)
{
    S* raise = StepOn(Cmd::kOpalRaiseMirror);
    MWVector3D seen;
    // This is a reference, so it follows her when she is moved near the end of the test. Points
    // already copied into the step stay where they were.
    const VCGeoPoint2D& at = opal->sprite->groundPoint;
    const float reach = 1180.0f;
    raise->point = VCGeoPoint2D(at.x + reach, at.y);
    EXPECT_TRUE(opal->CanActOnTarget(raise, true)) << "1180 away";
    raise->point = VCGeoPoint2D(at.x + reach + 1.0f, at.y);
    EXPECT_FALSE(opal->CanActOnTarget(raise, true)) << "1181 away";
    // CanShineAt refuses the same point, so the step's check and the mirror's own check agree on
    // the range.
    EXPECT_FALSE(opal->CanShineAt(raise->point, seen));
    // Depth counts 1.33 times on the screen's y.
    raise->point = VCGeoPoint2D(at.x, at.y + 887.0f);
    // 887 × 1.33 is 1179.7 and 888 × 1.33 is 1181.04, one on each side of the limit of 1180.
    EXPECT_TRUE(opal->CanActOnTarget(raise, true));
    raise->point = VCGeoPoint2D(at.x, at.y + 888.0f);
    EXPECT_FALSE(opal->CanActOnTarget(raise, true));

    // A wall between her and the lit point.
    raise->point = VCGeoPoint2D(at.x + 400, at.y);
    // Accepted before the wall is there, which shows that 400 away is no trouble by itself.
    EXPECT_TRUE(opal->CanActOnTarget(raise, true));
    // The block lies across the straight line to the point: 200 to 220 units along it and 50 to
    // each side.
    ASSERT_TRUE(engine->grid.RegisterSightObstacle(
        ReadObstacle(BlockRecord(at.x + 200, at.y - 50, at.x + 220, at.y + 50, 200)), 0, true));
    // A shadow over her, however close the point.
    auto* shadow = MakeSector<MWSectorShadow>(MWSector::kKindShadow, {{at.x - 20, at.y - 20},
                                                                      {at.x + 20, at.y - 20},
                                                                      {at.x + 20, at.y + 20},
                                                                      {at.x - 20, at.y + 20}});
    ASSERT_TRUE(engine->grid.RegisterSector(shadow, 0, true));
    // The tables are compacted once, after both the wall and the shadow are registered and before
    // the grid is asked again.
    ASSERT_TRUE(engine->grid.CompactTables());
    EXPECT_FALSE(opal->CanActOnTarget(raise, true)) << "behind a wall";
    // This point is outside the shadow, which ends 20 from her, and well short of the wall. The
    // refusal therefore comes from the shade she stands in, not from where the light would fall.
    raise->point = VCGeoPoint2D(at.x + 30, at.y + 30);
    EXPECT_FALSE(opal->CanActOnTarget(raise, true)) << "in a shadow";
    // Sixty units down takes her clear of the shadow, and the point is still near and on this side
    // of the wall. She needs sun only where she stands.
    opal->sprite->SetPosition(VCGeoPoint2D(at.x, at.y + 60));
    opal->sprite->Update();
    EXPECT_TRUE(opal->CanActOnTarget(raise, true)) << "out of the shadow";
    opal->abilityAvailable[4] = 0;
    EXPECT_FALSE(opal->CanActOnTarget(raise, true)) << "no ability";
}

TEST_F(OpalTest, HerSkillsTakePriorityEightAndNeedTheirAbility)
{
    // The loop counts on her commands being numbered without a gap from the kick to the mirror's
    // shine.
    for (int32_t command = Cmd::kOpalKick; command <= Cmd::kOpalShineMirror; ++command) {
        SCOPED_TRACE(command);
        EXPECT_EQ(opal->OrderPriority(StepOn(command, nullptr, S::kPriorityByActor)), 8);
        EXPECT_EQ(opal->OrderPriority(StepOn(command, nullptr, 3)), 3);
    }
    const struct {
        int32_t command;
        size_t ability;
    } gates[] = {{Cmd::kOpalThrow, 2},
                 {Cmd::kOpalTakePose, 3},
                 {Cmd::kOpalRaiseMirror, 4},
                 {Cmd::kOpalKick, 5}};
    for (const auto& g : gates) {
        SCOPED_TRACE(g.command);
        // Opened again on each pass, so that one closed slot at a time decides.
        opal->abilityAvailable.fill(1);
        opal->abilityAvailable[g.ability] = 0;
        S* step = StepOn(g.command);
        EXPECT_FALSE(opal->AcceptSequence(step));
        EXPECT_EQ(step->state, S::kEnded);
    }
    // Leaving the pose, lowering the mirror and shining it ask for nothing. The next test shows
    // why: a demand of 0x2001 ends the pose or lowers the mirror first, which would undo the very
    // state these steps work in.
    const struct {
        int32_t command;
        uint32_t state;
        uint32_t posture;
    } needs[] = {{Cmd::kOpalPickItemUp, 0x2001, 0x4011},  {Cmd::kOpalKick, 0x2001, 0x4001},
                 {Cmd::kOpalThrow, 0x2001, 0x4001},       {Cmd::kOpalTakePose, 0x2001, 0x4001},
                 {Cmd::kOpalRaiseMirror, 0x2001, 0x4001}, {Cmd::kOpalLeavePose, 0, 0},
                 {Cmd::kOpalLowerMirror, 0, 0},           {Cmd::kOpalShineMirror, 0, 0}};
    for (const auto& n : needs) {
        SCOPED_TRACE(n.command);
        uint32_t state = 0, posture = 0, stance = 0;
        opal->GetOrderRequirements(StepOn(n.command), state, posture, stance);
        EXPECT_EQ(state, n.state);
        EXPECT_EQ(posture, n.posture);
    }
}

TEST_F(OpalTest, ARequirementEndsThePoseOrLowersTheMirrorFirst)
{
    const struct {
        int32_t state;
        int32_t kind;
    } cases[] = {{MWOpal::kPoseState, 75}, {MWOpal::kMirrorState, 78}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        opal->actorState = c.state;
        S* step = StepOn(Cmd::kOpalThrow);
        // A 9 put in beforehand shows whether the check reset the accepted state.
        step->acceptState = 9;
        // The check adds the order that brings her back to normal to the same step, 75 out of the
        // pose and 78 out of the mirror, and clears the accepted state.
        EXPECT_TRUE(opal->CheckStateRequirement(0x2001, step));
        ASSERT_NE(step->GetLastOrder(), nullptr);
        EXPECT_EQ(step->GetLastOrder()->kind, c.kind);
        EXPECT_EQ(step->acceptState, 0);
        // A step that does not need her normal state leaves her as she is.
        S* free = StepOn(Cmd::kOpalShineMirror);
        // The mask 0x4000 has none of the bits of 0x2001, so nothing is added and she may keep the
        // mirror up while shining it.
        EXPECT_TRUE(opal->CheckStateRequirement(0x4000, free));
        EXPECT_EQ(free->GetLastOrder(), nullptr);
    }
}

TEST_F(OpalTest, ThePoseIsTakenHeldAndLeft)
{
    EXPECT_EQ(Start(StepOn(Cmd::kOpalTakePose)).back(), '3');
    EXPECT_EQ(firstState, MWOpal::kPoseState);
    // The pose outlives its order: action code 74 stays with her after the step has ended.
    EXPECT_EQ(opal->actionCode, 74);
    // Held without an order it never ends by itself.
    opal->currentStep = nullptr;
    // With neither step nor order the pose must simply go on, so no tick may report a 3 or a 4. It
    // takes a step of its own to leave it.
    const std::string held = Run(*opal, nullptr, 12);
    EXPECT_EQ(held.find_first_of("34"), std::string::npos) << held;
    EXPECT_EQ(opal->actorState, MWOpal::kPoseState);
    EXPECT_EQ(Start(StepOn(Cmd::kOpalLeavePose)).back(), '3');
    EXPECT_EQ(firstState, 0);
    EXPECT_EQ(opal->actionCode, 0);
}

TEST_F(OpalTest, TheMirrorIsRaisedShoneAtADotUntilItLightsAndLowered)
{
    S* raise = StepOn(Cmd::kOpalRaiseMirror);
    raise->point = VCGeoPoint2D(300, 100);
    EXPECT_EQ(Start(raise).back(), '3');
    EXPECT_EQ(raise->GetFirstOrder()->kind, 76);
    EXPECT_EQ(firstState, MWOpal::kMirrorState);
    // Raising ends in a lasting state as the pose does, here with action code 77, and the shining
    // below starts from it.
    EXPECT_EQ(opal->actionCode, 77);

    // Shining at a dot for 25 ticks: the 21st pass on it lights it, and the countdown ends it.
    ASSERT_TRUE(engine->powderMarks.AddDot(MWVector3D(300, 100, 0), nullptr, 0, true));
    S* shine = StepOn(Cmd::kOpalShineMirror);
    // The light is aimed one unit beside the dot and must still find it.
    shine->point = VCGeoPoint2D(301, 100);
    // This value is the countdown in ticks.
    shine->valueA = 25;
    shine->valueB = 0;
    const std::string statuses = Start(shine, 40);
    EXPECT_EQ(shine->GetFirstOrder()->kind, 242);
    // 25 ticks give 24 times 2 and a closing 3. The run was allowed 40, so it is the countdown
    // that ends it and not the test's limit.
    EXPECT_EQ(statuses, std::string(24, '2') + "3");
    EXPECT_TRUE(engine->powderMarks.GetDotAt(0)->state > MWPowderDot::kUnlit);
    EXPECT_FLOAT_EQ(shine->point3D.x, 301.0f) << "the step keeps the point picked";

    // The mirror is still up after the shining, so it takes this separate step to bring her back
    // to state 0.
    EXPECT_EQ(Start(StepOn(Cmd::kOpalLowerMirror)).back(), '3');
    EXPECT_EQ(firstState, 0);
    engine->powderMarks.Clear();
}

TEST_F(OpalTest, TheKickHandsTheTargetAHitAndOutOfReachEndsAtOnce)
{
    auto* person = PersonAt(125, 100);
    // A value other than 0, so that the reset by the kick can be seen.
    person->moveState = 30;
    S* kick = StepOn(Cmd::kOpalKick, person);
    const std::string statuses = Start(kick);
    EXPECT_EQ(kick->GetFirstOrder()->kind, 70);
    EXPECT_EQ(opal->linkedActor, person);
    EXPECT_NE(statuses.find('0'), std::string::npos) << statuses;
    // The kick does not hurt the person directly. It queues a sequence element for the person,
    // command 46 with the values 15 and 50, and the blow is played from there.
    ASSERT_EQ(engine->sequenceManager.queue.size(), 1u);
    const S* hit = engine->sequenceManager.queue.front();
    EXPECT_EQ(hit->command, 46);
    EXPECT_EQ(hit->actor, person);
    EXPECT_EQ(hit->valueA, 15);
    EXPECT_EQ(hit->valueB, 50);
    // The person's movement is stopped by the kick itself, while the hit is still waiting in the
    // queue.
    EXPECT_EQ(person->moveState, 0);

    // Emptied, so that the check at the end speaks only of the second kick.
    engine->sequenceManager.queue.clear();
    person->sprite->SetPosition(VCGeoPoint2D(140, 100));
    person->sprite->Update();
    // At 140 the person is too far away. The order ends in its first tick and queues no hit,
    // though the step itself was started.
    EXPECT_EQ(Start(StepOn(Cmd::kOpalKick, person)), "3");
    EXPECT_TRUE(engine->sequenceManager.queue.empty());
}

TEST_F(OpalTest, ACardIsPickedUpStandingOrLyingAndLeavesTheWorld)
{
    const struct {
        const char* what;
        int32_t posture;
        int32_t kind;
    } cases[] = {{"standing", 0, 41}, {"lying", MWPositionInterface::kPostureLying, 252}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new card for each posture, since the one picked up before is no longer active.
        auto* card = new MWElementObject;
        card->active = 1;
        card->sprite->SetPosition(VCGeoPoint2D(120, 100));
        card->sprite->Update();
        engine->elementList.push_back(card);
        opal->sprite->posture = c.posture;
        // Read anew on each pass, because the count carries over from the standing case to the
        // lying one.
        const int16_t before = opal->throwItemCount;
        S* pick = StepOn(Cmd::kOpalPickItemUp, card);
        EXPECT_NE(Start(pick).find('0'), std::string::npos);
        EXPECT_EQ(pick->GetFirstOrder()->kind, c.kind);
        EXPECT_EQ(opal->throwItemCount, before + 1);
        // The card is switched off and not destroyed, so pointers to it remain good, and being
        // inactive is what rules out a second pick.
        EXPECT_EQ(card->active, 0);
        // Picking up from the ground must not make her stand up.
        EXPECT_EQ(opal->sprite->posture, c.posture);
        // Gone, it cannot be picked up again.
        EXPECT_FALSE(opal->CanActOnTarget(StepOn(Cmd::kOpalPickItemUp, card), true));
    }
}

TEST_F(OpalTest, SheWalksSoftlyAndSilentlyNearAPersonOnceHerGroundIsKnown)
{
    // Her ground's walking noise reaches 150.
    opal->sprite->projectionValue = 1;
    auto* person = PersonAt(200, 100);
    // The soft walk looks for people near her, so the person has to be on the engine's list.
    engine->npcList.push_back(person);
    MWOrder* walk = StepOrder(*opal, 3, 3);
    walk->point = VCGeoPoint2D(400, 100);
    opal->actionCode = 3;
    // With a noise range of 150, a person at 100 would hear her and one at 200 would not. In the
    // first row the person is just as near, yet she walks normally because her ground is not
    // known.
    const struct {
        const char* what;
        uint8_t groundKnown;
        VCGeoPoint2D personAt;
        uint8_t soft;
    } cases[] = {
        {"ground not known yet", 0, {200, 100}, 0},
        {"a person 100 away", 1, {200, 100}, 1},
        {"a person 200 away", 1, {300, 100}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        opal->groundKnown = c.groundKnown;
        person->sprite->SetPosition(c.personAt);
        person->sprite->Update();
        // Raised before each run, so that each row is judged as an order newly given.
        opal->newOrder = 1;
        opal->ExecuteOrder(walk);
        EXPECT_EQ(opal->walkingSoftly, c.soft);
        EXPECT_EQ(opal->MovesSilently(), c.soft != 0);
        // The noise follows from the walk chosen just before, so it is updated after the order has
        // run. A soft walk gives range 0, and a normal one keeps a range.
        opal->UpdateFootstepNoise();
        EXPECT_EQ(opal->footstepNoise.range == 0, c.soft != 0);
        // The walk animation of the sequence machinery judges alike.
        opal->walkingSoftly = 0;
        opal->AnimateMove(walk, nullptr, 195);
        // AnimateMove has to reach the same answer from a cleared flag; otherwise her steps would
        // change sound depending on which of the two moves her.
        EXPECT_EQ(opal->walkingSoftly, c.soft);
    }
    // The last row left groundKnown at 1, and marking the area as changed must not take it away.
    opal->MarkAreaChanged();
    EXPECT_EQ(opal->groundKnown, 1);
}

TEST_F(OpalTest, SaveRoundTripRestoresHerCardsById)
{
    // The card stands in the element list so that loading can find it by its id.
    auto* card = new MWElementObject;
    card->id = 701;
    engine->elementList.push_back(card);
    opal->throwItem = card;
    opal->throwItemCount = 4;
    opal->groundKnown = 1;
    opal->walkingSoftly = 1;
    const std::vector<uint8_t> bytes = Save([&](VCFile& f) { return opal->Serialize(f); });
    ASSERT_GT(bytes.size(), 12u);
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(bytes[4], 4) << "the count twice";
    // 701 is 0x2BD, so its low byte is 0xBD. The id takes four bytes, from 6 to 9, which puts the
    // marker at 10.
    EXPECT_EQ(bytes[6], 701 & 0xFF);
    EXPECT_EQ(bytes[10], 0x77);

    auto* fresh = NewActor<MWOpal>();
    ASSERT_TRUE(Load(bytes, [&](VCFile& f) { return fresh->Serialize(f); }));
    // The same object again, found through the id, and not a copy of the card.
    EXPECT_EQ(fresh->throwItem, card);
    EXPECT_EQ(fresh->throwItemCount, 4);
    EXPECT_EQ(fresh->groundKnown, 1);
    EXPECT_EQ(fresh->walkingSoftly, 1);
    EXPECT_TRUE(fresh->CanUseActionMode20());

    // A flipped marker fails the record; every cut fails cleanly.
    std::vector<uint8_t> shifted = bytes;
    // This turns 0x77 into 0x88, so the record no longer matches at the marker.
    shifted[10] ^= 0xFF;
    EXPECT_FALSE(Load(shifted, [&](VCFile& f) { return fresh->Serialize(f); }));
    // The cuts run through the record's first twelve bytes, from nothing at all to 11, where one
    // byte of the marker is still there. None of them may load.
    for (size_t cut = 0; cut < 12; ++cut) {
        SCOPED_TRACE(cut);
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + cut);
        EXPECT_FALSE(Load(part, [&](VCFile& f) { return fresh->Serialize(f); }));
    }
}

} // namespace
