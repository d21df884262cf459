// Hollis: the gates of his skills (throw range, tie-up, lighting, the charge and his object),
// their priorities, requirements and refusals, and his save record.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementObject.h"
#include "Posse/MWHollis.h"
#include "Posse/MWPowderMark.h"
#include "support/Elements/AnimalTestSupport.h"
#include "support/Elements/RecordingNPC.h"
#include "support/Elements/SpriteTestSupport.h"

using namespace actortest;

namespace {

// Asks a single MWHollis, standing at (400, 300), whether he may act, through direct calls of
// CanActOnTarget, OrderPriority, AcceptSequence, GetOrderRequirements and Serialize. The fixture
// gives him every ability and the engine's powder trails, so a refusal in a test comes from the
// one condition that test has taken away. Step builds the sequence elements these calls take, and
// Object adds things to the engine's element list. CanActOnTarget's second argument matters: some
// checks of reach are made only when it is true.
class HollisTest : public AnimalFixture {
protected:
    void SetUp() override
    {
        AnimalFixture::SetUp();
        hollis = new MWHollis;
        GiveBoxes(*hollis);
        Put(*hollis, 400, 300);
        engine->elementList.push_back(hollis);
        engine->hollis = hollis;
        hollis->abilityAvailable.fill(1);
        // He looks for trails through this pointer, so dots a test adds to engine->powderMarks are
        // the ones his lighting check finds.
        hollis->powderTrails = &engine->powderMarks;
    }
    void TearDown() override
    {
        engine->powderMarks.Clear();
        AnimalFixture::TearDown();
    }
    // The vector owns the step and frees it with the fixture, after TearDown, so a test can keep
    // the raw pointer and change it between calls. Point, count and priority stay at their
    // defaults until a test writes them.
    MWSequenceElement* Step(int32_t command, MWElement* target = nullptr)
    {
        auto* step = new MWSequenceElement;
        step->command = command;
        step->actor = hollis;
        step->target = target;
        steps.emplace_back(step);
        return step;
    }
    MWElementObject* Object(float x, float y)
    {
        auto* object = new MWElementObject;
        object->active = 1;
        Put(*object, x, y);
        engine->elementList.push_back(object);
        return object;
    }
    MWHollis* hollis = nullptr;
    std::vector<std::unique_ptr<MWSequenceElement>> steps;
};

// The reach is measured from his eye point, not from his feet, so the offsets are added to that
// point and the height difference is zero.
TEST_F(HollisTest, ThrowsReachThreeHundredFortyFiveUnits)
{
    MWVector3D eye;
    hollis->GetEyePoint(eye);
    hollis->throwCount = 2;
    MWSequenceElement* step = Step(99);
    step->point3D = MWVector3D(eye.x + 345, eye.y, eye.z);
    EXPECT_TRUE(hollis->CanActOnTarget(step, true));
    step->point3D = MWVector3D(eye.x + 346, eye.y, eye.z);
    EXPECT_FALSE(hollis->CanActOnTarget(step, true));
    // Depth counts 1.33 times: 260 down the screen is 345.8 away.
    step->point3D = MWVector3D(eye.x, eye.y + 260, eye.z);
    EXPECT_TRUE(hollis->CanActOnTarget(step, true));
    // 261 * 1.33 is 347.13, just past 345.
    step->point3D = MWVector3D(eye.x, eye.y + 261, eye.z);
    EXPECT_FALSE(hollis->CanActOnTarget(step, true));
    // Ten units is well within reach, so the empty count alone must cause the refusal.
    step->point3D = MWVector3D(eye.x + 10, eye.y, eye.z);
    hollis->throwCount = 0;
    EXPECT_FALSE(hollis->CanActOnTarget(step, true)) << "no dynamite left";
}

// Each case spoils one condition, expects a refusal, then restores the target and expects consent
// again. That second check proves the refusal came from the spoiled condition and that the next
// case starts from a good target.
TEST_F(HollisTest, TieUpWantsAStunnedUntiedUnheldTargetInReach)
{
    auto* npc = NewActor<UnfilteredNPC<MWElementActorNPCVillain>>();
    GiveBoxes(*npc);
    // He stands at x 400, so 30 units are in reach, while the 40 of the last case are not.
    Put(*npc, 430, 300);
    npc->stunned = 1;
    MWSequenceElement* step = Step(102, npc);
    EXPECT_TRUE(hollis->CanActOnTarget(step, true));
    struct Case {
        const char* what;
        void (*spoil)(MWElementActorNPCVillain&);
    };
    const Case cases[] = {
        {"awake", [](MWElementActorNPCVillain& n) { n.stunned = 0; }},
        {"tied", [](MWElementActorNPCVillain& n) { n.actorState = 6; }},
        {"held", [](MWElementActorNPCVillain& n) { n.actionCode = 109; }},
        {"dead", [](MWElementActorNPCVillain& n) { n.sprite->posture = 14; }},
        {"out of reach", [](MWElementActorNPCVillain& n) { Put(n, 440, 300); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil(*npc);
        EXPECT_FALSE(hollis->CanActOnTarget(step, true));
        // The fields are reset whichever one was spoiled; a new case that touches another field
        // needs its reset here too.
        npc->stunned = 1;
        npc->actorState = 0;
        npc->actionCode = 0;
        npc->sprite->posture = 2;
        Put(*npc, 430, 300);
        EXPECT_TRUE(hollis->CanActOnTarget(step, true));
    }
    // The target is good again by now, so only the ability in slot 3 can refuse.
    hollis->abilityAvailable[3] = 0;
    EXPECT_FALSE(hollis->CanActOnTarget(step, true));
}

TEST_F(HollisTest, LightingNeedsADotWithinTenAndKeepsItsIndex)
{
    MWSequenceElement* step = Step(105);
    step->point = VCGeoPoint2D(100, 100);
    EXPECT_FALSE(hollis->CanActOnTarget(step, true)) << "no trail";
    engine->powderMarks.AddDot(MWVector3D(60, 100, 0), nullptr, 0, true);
    engine->powderMarks.AddDot(MWVector3D(96, 100, 0), nullptr, 0, true);
    EXPECT_TRUE(hollis->CanActOnTarget(step, false));
    // The check writes to the step: count receives the index of the dot found. The second dot,
    // index 1, is 4 units from the point, the first is 40 away.
    EXPECT_EQ(step->count, 1);
    // From x 80 the dots are 20 and 16 units away. The limit of ten holds even with false as the
    // second argument, unlike the reach in command 101.
    step->point = VCGeoPoint2D(80, 100);
    EXPECT_FALSE(hollis->CanActOnTarget(step, false)) << "no dot within 10";
}

// Commands 100 and 103 need the thing in his hands; 101 and 104 are for one that lies within
// reach. Both objects start 20 units from him.
TEST_F(HollisTest, TheChargeAndHisObjectFollowWhatHeHolds)
{
    hollis->charge = Object(420, 300);
    hollis->personalObject = Object(380, 300);
    EXPECT_FALSE(hollis->CanActOnTarget(Step(103), true));
    EXPECT_TRUE(hollis->CanActOnTarget(Step(104), true));
    hollis->holdsCharge = 1;
    EXPECT_TRUE(hollis->CanActOnTarget(Step(103), true));
    EXPECT_FALSE(hollis->CanActOnTarget(Step(104), true));
    EXPECT_FALSE(hollis->CanActOnTarget(Step(100), true));
    EXPECT_TRUE(hollis->CanActOnTarget(Step(101), true));
    Put(*hollis->personalObject, 300, 300);
    EXPECT_FALSE(hollis->CanActOnTarget(Step(101), true)) << "out of reach";
    // With false the distance is not looked at, so the object 100 units away passes.
    EXPECT_TRUE(hollis->CanActOnTarget(Step(101), false));
    hollis->holdsPersonalObject = 1;
    EXPECT_TRUE(hollis->CanActOnTarget(Step(100), true));
    hollis->abilityAvailable[4] = 0;
    EXPECT_FALSE(hollis->CanActOnTarget(Step(100), true));
}

TEST_F(HollisTest, OwnSkillsArePriorityEightAndRefusedWithoutTheirAbility)
{
    for (int32_t command = 99; command <= 106; ++command)
        EXPECT_EQ(hollis->OrderPriority(Step(command)), 8) << command;
    // A priority already set on the step wins over the 8.
    MWSequenceElement* kept = Step(99);
    kept->priority = 3;
    EXPECT_EQ(hollis->OrderPriority(kept), 3);

    struct Case {
        int32_t command;
        size_t ability;
    };
    // Each pair names a command and the ability slot that gates it; the refill at the top of the
    // loop leaves just that slot empty.
    for (const Case& c : {Case{99, 2}, Case{102, 3}, Case{100, 4}, Case{103, 5}}) {
        SCOPED_TRACE(c.command);
        hollis->abilityAvailable.fill(1);
        hollis->abilityAvailable[c.ability] = 0;
        MWSequenceElement* step = Step(c.command);
        EXPECT_FALSE(hollis->AcceptSequence(step));
        EXPECT_EQ(step->state, MWSequenceElement::kEnded);
    }
    // The refusal ends the rest of the sequence with the step, as every member's does.
    for (const Case& c : {Case{99, 2}, Case{103, 5}}) {
        SCOPED_TRACE(c.command);
        hollis->abilityAvailable.fill(1);
        hollis->abilityAvailable[c.ability] = 0;
        MWSequence sequence;
        auto* refused = new MWSequenceElement;
        refused->command = c.command;
        refused->actor = hollis;
        refused->stepIndex = 1;
        refused->AppendTo(sequence);
        // This step is never handed to AcceptSequence itself, so its ended state can only come
        // from the refusal of the one before it.
        auto* after = new MWSequenceElement;
        after->command = MWStepCommand::kWait;
        after->actor = hollis;
        after->stepIndex = 2;
        after->AppendTo(sequence);
        EXPECT_FALSE(hollis->AcceptSequence(refused));
        EXPECT_EQ(after->state, MWSequenceElement::kEnded);
    }
    hollis->abilityAvailable.fill(1);
    hollis->charge = Object(420, 300);
    // The charge is armed by the time AcceptSequence returns, though holdsCharge was not set here.
    hollis->AcceptSequence(Step(103));
    EXPECT_EQ(hollis->charge->armed, 1) << "the charge put down goes off with a shot";

    uint32_t state = 0, posture = 0, stance = 0;
    // These commands allow one posture bit more than the group below: 0x4011 is 0x4001 with 0x10
    // added. The variables are not cleared between calls, so the method must assign the masks
    // rather than add bits to them.
    for (int32_t command : {100, 101, 104, 106}) {
        hollis->GetOrderRequirements(Step(command), state, posture, stance);
        EXPECT_EQ(state, 0x2001u);
        EXPECT_EQ(posture, 0x4011u) << command;
    }
    for (int32_t command : {99, 102, 103, 105}) {
        hollis->GetOrderRequirements(Step(command), state, posture, stance);
        EXPECT_EQ(state, 0x2001u);
        EXPECT_EQ(posture, 0x4001u) << command;
    }
}

TEST_F(HollisTest, HisRecordRoundTripsAndAShiftedOneFails)
{
    hollis->holdsPersonalObject = 1;
    hollis->holdsCharge = 0;
    hollis->layingPowder = 1;
    hollis->throwCount = 7;
    hollis->powderLeft = 123;
    const std::vector<uint8_t> bytes = Save([this](VCFile& f) { return hollis->Serialize(f); });
    ASSERT_GT(bytes.size(), 9u);
    // The mark 0x77 0x77 closes his own nine bytes.
    EXPECT_EQ(bytes[7], 0x77);
    EXPECT_EQ(bytes[8], 0x77);
    // The live fields are wiped first, so the values checked after loading can only have come from
    // the bytes.
    hollis->holdsPersonalObject = 0;
    hollis->layingPowder = 0;
    hollis->throwCount = 0;
    hollis->powderLeft = 0;
    ASSERT_TRUE(Load(bytes, [this](VCFile& f) { return hollis->Serialize(f); }));
    EXPECT_EQ(hollis->holdsPersonalObject, 1);
    EXPECT_EQ(hollis->layingPowder, 1);
    EXPECT_EQ(hollis->throwCount, 7);
    EXPECT_EQ(hollis->powderLeft, 123);
    // His own part comes back byte for byte; the base's record follows it.
    const std::vector<uint8_t> again = Save([this](VCFile& f) { return hollis->Serialize(f); });
    ASSERT_GE(again.size(), 9u);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 9, again.begin()));
    std::vector<uint8_t> shifted = bytes;
    // 0x77 becomes 0x88, the mark no longer matches, and Serialize must report failure.
    shifted[7] ^= 0xFF;
    EXPECT_FALSE(Load(shifted, [this](VCFile& f) { return hollis->Serialize(f); }));
}

} // namespace
