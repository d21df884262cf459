// A posse member's own tick: the firing gauge, regeneration, hold-ups, the delayed blow and the
// noise of its steps.
#include "AI/MWArtificialMalignity.h"
#include "AI/MWSequenceElement.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Posse/MWOpal.h"
#include "World/MWSector.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"
#include "support/Posse/PosseMemberFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace actortest;

namespace {

using Villain = UnfilteredNPC<MWElementActorNPCVillain>;

// Sets a posse member's fields by hand, runs Update() or one of its helper methods, and compares
// gauge, health, captive bytes, stun and noise record with the expected numbers. The fixture's pc
// carries its state from one tick to the next within a test, so many checks depend on the order of
// the ticks before them. The hold-up table instead builds a new character and captor for each row,
// because both sides of a hold-up keep state. Table rows give the input and the expected result
// side by side.
class PCUpdateTest : public possetest::PosseMemberFixture {};

// ---------------------------------------------------------------------------------------------
// The gauge.

TEST_F(PCUpdateTest, ShotsFillTheGaugeAndItCoolsBelowTheThreshold)
{
    // One shot adds 100 and the comparison with 1200 is strict: 1100 becomes 1200, not yet full,
    // and the next shot makes 1300 and sets the flag.
    pc->gauge = 1100.0f;
    pc->AddShotLoad();
    EXPECT_FLOAT_EQ(pc->gauge, 1200.0f);
    EXPECT_EQ(pc->gaugeFull, 0) << "full only above 1200";
    pc->AddShotLoad();
    EXPECT_FLOAT_EQ(pc->gauge, 1300.0f);
    EXPECT_EQ(pc->gaugeFull, 1);
    // The getter caps what it reports: the field holds 1300 here while the value read is 1200.
    EXPECT_EQ(pc->GetGaugeValue(), 1200);

    // A tick takes off 50: 1300, 1250, 1200, 1150. The flag is set above 1200 but cleared below
    // it, so exactly 1200 reads as not full on the way up and still full on the way down.
    ASSERT_TRUE(pc->Update());
    EXPECT_FLOAT_EQ(pc->gauge, 1250.0f);
    EXPECT_EQ(pc->gaugeFull, 1);
    ASSERT_TRUE(pc->Update());
    EXPECT_FLOAT_EQ(pc->gauge, 1200.0f);
    EXPECT_EQ(pc->gaugeFull, 1) << "at the threshold the gauge is still full";
    ASSERT_TRUE(pc->Update());
    EXPECT_FLOAT_EQ(pc->gauge, 1150.0f);
    EXPECT_EQ(pc->gaugeFull, 0);
}

TEST_F(PCUpdateTest, TheGaugeStopsAtZeroAndABelowOneRestIsKept)
{
    // 30 minus the 50 of a tick would be -20, so the result has to be clamped at 0.
    pc->gauge = 30.0f;
    ASSERT_TRUE(pc->Update());
    EXPECT_FLOAT_EQ(pc->gauge, 0.0f);
    pc->gauge = 0.5f;
    ASSERT_TRUE(pc->Update());
    EXPECT_FLOAT_EQ(pc->gauge, 0.5f) << "truncated to 0 it does not cool";
    // A gauge restored as no number (a broken save) is empty, not full for ever.
    for (const float broken : {std::nanf(""), INFINITY}) {
        // Plain arithmetic would not get rid of these values: infinity minus 50 is still infinity,
        // and a NaN fails each ordered comparison, so a threshold or clamp test alone would let it
        // through.
        pc->gauge = broken;
        ASSERT_TRUE(pc->Update());
        EXPECT_FLOAT_EQ(pc->gauge, 0.0f);
        EXPECT_EQ(pc->GetGaugeValue(), 0);
    }
}

TEST_F(PCUpdateTest, AFrozenCharacterOnlyCools)
{
    // The fields below hold values that an ordinary tick would change: health 40 would jump to 75
    // and a countdown of 1 would run out. The radius 999 fits no row of the noise table, so
    // overwriting it would show.
    pc->frozen = 1;
    pc->healthRegeneration = 1;
    pc->health = 40;
    pc->gauge = 500.0f;
    pc->footstepNoise.range = 999;
    pc->noiseCountdown = 1;
    ASSERT_TRUE(pc->Update());
    EXPECT_FLOAT_EQ(pc->gauge, 450.0f);
    EXPECT_EQ(pc->health, 40);
    EXPECT_EQ(pc->footstepNoise.range, 999);
    EXPECT_EQ(pc->noiseCountdown, 1);
}

TEST_F(PCUpdateTest, WithoutFirearmTheCharacterStillPlays)
{
    // Both the load of a shot and the cooling depend on the weapon. The flag is set beforehand to
    // show that it is left alone too, although 500 lies well under 1200.
    pc->weapon = nullptr;
    pc->gauge = 500.0f;
    pc->gaugeFull = 1;
    pc->AddShotLoad();
    EXPECT_FLOAT_EQ(pc->gauge, 500.0f);
    ASSERT_TRUE(pc->Update());
    EXPECT_FLOAT_EQ(pc->gauge, 500.0f) << "no cooling";
    EXPECT_EQ(pc->gaugeFull, 1) << "no threshold above the gauge";
}

// ---------------------------------------------------------------------------------------------
// Regeneration.

TEST_F(PCUpdateTest, RegenerationLiftsToSeventyFiveThenOneATick)
{
    // Below 75 the health jumps straight to 75, then gains 1 a tick. Entry n is therefore 75 + n,
    // which puts 100 at entry 25; entry 26 shows that it stops there.
    pc->healthRegeneration = 1;
    pc->health = 40;
    std::vector<int16_t> seen;
    for (int i = 0; i < 27; ++i) {
        ASSERT_TRUE(pc->Update());
        seen.push_back(pc->health);
    }
    EXPECT_EQ(seen[0], 75);
    EXPECT_EQ(seen[1], 76);
    EXPECT_EQ(seen[25], 100);
    EXPECT_EQ(seen[26], 100);

    pc->healthRegeneration = 0;
    pc->health = 40;
    ASSERT_TRUE(pc->Update());
    EXPECT_EQ(pc->health, 40);
}

TEST_F(PCUpdateTest, TheDeadDoNotRegenerate)
{
    // Without the check for zero health, the jump to 75 would bring a dead character back to life.
    pc->healthRegeneration = 1;
    pc->health = 0;
    ASSERT_TRUE(pc->Update());
    EXPECT_EQ(pc->health, 0);
}

// ---------------------------------------------------------------------------------------------
// Hold-ups.

TEST_F(PCUpdateTest, HoldUpRows)
{
    // A villain who takes no part in the hold-up, used to show that breaking free clears the
    // character's byte in villains other than the captor as well.
    auto* other = NewActor<Villain>();
    // The captor's state when the character's tick comes: 5 still guarding him, 10 gone to
    // fight, 2 back on his routine.
    struct Case {
        // Whether his hands were up (the first byte turned into the second) before.
        bool handsWereUp;
        int32_t action;
        int32_t captorState;
        uint8_t firstAfter, secondAfter;
        bool lowersHands, captorWarned, bytesCleared;
    };
    // Actions 22, 24, 0 and 271 count as holding still, 3 and 5 as breaking free. The captor is
    // warned only in the rows where he is still in state 5. Action 0 unguarded frees the character
    // without a lowering step, as his hands are not held up by his action.
    const Case cases[] = {
        // Hands raised: the first byte becomes the second; guarded, the hold-up goes on.
        {false, 22, 5, 0, 1, false, false, false},
        {true, 24, 5, 0, 1, false, false, false},
        {true, 0, 5, 0, 1, false, false, false},
        {true, 271, 5, 0, 1, false, false, false},
        // Not guarded (the captor went off): free, and the raised hands come down.
        {false, 22, 2, 0, 0, true, false, false},
        {true, 24, 10, 0, 0, true, false, false},
        {true, 0, 2, 0, 0, false, false, false},
        // Anything else is breaking free: the guard hears of it, every villain lets go.
        {true, 3, 5, 0, 0, false, true, true},
        {false, 3, 5, 0, 0, false, true, true},
        {false, 5, 2, 0, 0, false, false, true},
        {true, 5, 10, 0, 0, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.handsWereUp ? "hands up" : "taken") << " action "
                                        << c.action << " captor state " << c.captorState);
        // A fresh character and captor each case: the captor takes him at gunpoint.
        pc = NewActor<possetest::CooldownMember>();
        // The posse number is the index into heldPosseMembers, so byte 2 is his and byte 1 belongs
        // to somebody else.
        pc->posseNumber = 2;
        auto* captor = NewActor<Villain>();
        captor->SetState(5, 194);
        captor->HoldAtGunpoint(pc);
        ASSERT_EQ(pc->captiveTaken, 1);
        // The raised hands are reached by a real call, the same one as in the first row, and while
        // the captor is still in state 5. After a change of state the call would free the
        // character instead of pairing him.
        if (c.handsWereUp) {
            pc->actionCode = 22;
            pc->UpdateHoldUp();
            ASSERT_EQ(pc->captivePaired, 1);
        }
        // Drops the steps and events that the setup left behind, so that what is found below comes
        // from the one call under test.
        engine->sequenceManager.sequences.clear();
        captor->receivedEvents.clear();
        // The bytes start at 1 in both villains, so a cleared byte can be told from one that was
        // not touched.
        captor->heldPosseMembers.fill(1);
        other->heldPosseMembers.fill(1);
        if (c.captorState != 5) captor->SetState(c.captorState, c.captorState == 10 ? 167 : 128);
        pc->actionCode = c.action;
        pc->UpdateHoldUp();
        EXPECT_EQ(pc->captiveTaken, c.firstAfter);
        EXPECT_EQ(pc->captivePaired, c.secondAfter);
        EXPECT_EQ(QueuedStep(57) != nullptr, c.lowersHands);
        // The emptiness test must come first, since the list has no element 0 when the captor
        // heard nothing.
        EXPECT_EQ(!captor->receivedEvents.empty() && captor->receivedEvents[0].code == 18,
                  c.captorWarned);
        for (const Villain* v : {captor, other}) {
            EXPECT_EQ(v->heldPosseMembers[2], c.bytesCleared ? 0 : 1);
            EXPECT_EQ(v->heldPosseMembers[1], 1) << "only the character's own byte";
        }
    }
}

TEST_F(PCUpdateTest, APosseNumberPastTheBytesTouchesNone)
{
    auto* holder = NewActor<Villain>();
    holder->heldPosseMembers.fill(1);
    // This number has no byte of its own, and using it as an index would write outside the array.
    // The character must still get free while the bytes stay as they were.
    pc->posseNumber = MWElement::kNoIndex;
    holder->SetState(5, 194);
    holder->HoldAtGunpoint(pc);
    pc->actionCode = 3;
    pc->UpdateHoldUp();
    EXPECT_EQ(pc->captiveTaken, 0);
    for (uint8_t byte : holder->heldPosseMembers) EXPECT_EQ(byte, 1);
}

// ---------------------------------------------------------------------------------------------
// The delayed blow.

TEST_F(PCUpdateTest, ADelayedBlowStunsOrKnocksOut)
{
    // The blow lands on the tick that brings the countdown from 1 to 0. The tick from 2 to 1
    // leaves the stun at 0.
    pc->noiseCountdown = 2;
    pc->noiseStrength = 20;
    ASSERT_TRUE(pc->Update());
    EXPECT_EQ(pc->noiseCountdown, 1);
    EXPECT_EQ(pc->stunLevel, 0);
    ASSERT_TRUE(pc->Update());
    EXPECT_EQ(pc->noiseCountdown, 0);
    EXPECT_EQ(pc->stunLevel, 20) << "a light blow adds to the stun";
    EXPECT_TRUE(QueuedCommands().empty());

    // With 60 already there, a blow of 30 is no longer simply added but queued as a step. The step
    // carries the strength of the blow, 30, and not a sum of 90.
    pc->stunLevel = 60;
    pc->noiseCountdown = 1;
    pc->noiseStrength = 30;
    ASSERT_TRUE(pc->Update());
    const MWSequenceElement* knockOut = QueuedStep(60);
    ASSERT_NE(knockOut, nullptr) << "a blow past the knock-out level is a stun step";
    EXPECT_EQ(knockOut->count, 30);
    EXPECT_EQ(knockOut->actionCode, 185);
}

// ---------------------------------------------------------------------------------------------
// The noise of the steps.

TEST_F(PCUpdateTest, NoiseByActionAndGround)
{
    struct Case {
        int32_t action;
        int32_t material;
        uint16_t radius;
    };
    // The radius depends on the pair: action 3 gives 40 on ground 0 but 20 on ground 3, and action
    // 19 gives 300 and 200. Actions 7 and 185 are silent on the ground listed.
    const Case cases[] = {
        {0, 3, 15},   {3, 0, 40},   {3, 3, 20},   {231, 5, 200}, {5, 3, 80},   {196, 6, 270},
        {18, 3, 120}, {19, 3, 200}, {19, 0, 300}, {43, 5, 300},  {90, 1, 160}, {7, 3, 0},
        {185, 0, 0},  {63, 6, 85},  {21, 1, 300}, {89, 4, 65},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.action << " on " << c.material);
        // One character serves all rows, and unknown ground keeps the last radius. A new row with
        // a ground the code does not know would thus be compared with the radius of the row before
        // it.
        pc->actionCode = c.action;
        pc->sprite->projectionValue = c.material;
        pc->UpdateFootstepNoise();
        EXPECT_EQ(pc->footstepNoise.range, c.radius);
    }
}

TEST_F(PCUpdateTest, TheNoiseRecordFollowsTheCharacter)
{
    pc->sprite->SetPosition(VCGeoPoint2D(140, 180));
    pc->sprite->Update();
    // The record stores the height as a whole number, with the fraction cut off: 12.7 gives 12.
    pc->sprite->worldPoint.z = 12.7f;
    pc->actionCode = 0;
    pc->UpdateFootstepNoise();
    EXPECT_FLOAT_EQ(pc->footstepNoise.place.x, 140.0f);
    EXPECT_FLOAT_EQ(pc->footstepNoise.place.y, 180.0f);
    EXPECT_EQ(pc->footstepNoise.height, 12);
    EXPECT_EQ(pc->footstepNoise.posseIndex, 2);

    // Unknown ground keeps the last radius; a building being entered silences the steps.
    pc->actionCode = 5;
    pc->sprite->projectionValue = 3;
    pc->UpdateFootstepNoise();
    ASSERT_EQ(pc->footstepNoise.range, 80);
    // The action changes together with the ground, so the 80 that remains is plainly the old
    // radius and not a new result. GetWalkNoiseRadius() gives 0 for the same state, so its 0 does
    // not by itself silence the record.
    pc->sprite->projectionValue = 7;
    pc->actionCode = 3;
    pc->UpdateFootstepNoise();
    EXPECT_EQ(pc->footstepNoise.range, 80);
    EXPECT_EQ(pc->GetWalkNoiseRadius(), 0);
    MWSector building(MWSector::kKindBuilding);
    pc->enteredSector = &building;
    pc->UpdateFootstepNoise();
    EXPECT_EQ(pc->footstepNoise.range, 0);
    // The sector is a local variable while the character outlives the test body, so the pointer
    // must be cleared before the sector goes out of scope.
    pc->enteredSector = nullptr;
}

TEST_F(PCUpdateTest, FollowingNothingMakesNoNoise)
{
    pc->actionCode = 195;
    pc->sprite->projectionValue = 0;
    pc->UpdateFootstepNoise();
    EXPECT_EQ(pc->footstepNoise.range, 0);
    // Here it matters that there is a target, not which one, so the character serves as his own.
    // With it, action 195 on ground 0 sounds like action 3: 40.
    pc->moveTarget = pc;
    pc->UpdateFootstepNoise();
    EXPECT_EQ(pc->footstepNoise.range, 40);
    pc->moveTarget = nullptr;
}

// Opal walking softly.
class SoftOpal : public MWOpal {
public:
    // Puts the decision under a plain switch, so the test need not set up the conditions of the
    // real method.
    bool MovesSilently() override { return soft; }
    bool soft = false;
};

TEST_F(PCUpdateTest, WalkingSoftlyIsSilent)
{
    auto* opal = NewActor<SoftOpal>();
    opal->sprite->projectionValue = 1;
    for (const bool soft : {false, true}) {
        opal->soft = soft;
        for (const int32_t action : {3, 4, 195, 5}) {
            SCOPED_TRACE(testing::Message() << (soft ? "soft " : "") << action);
            opal->actionCode = action;
            // Action 195 is silent without a target. Left unset, its soft row would pass for the
            // wrong reason.
            opal->moveTarget = opal;
            opal->UpdateFootstepNoise();
            // Soft steps bring actions 3, 4 and 195 from 150 down to 0, while action 5 stays at
            // 300 either way.
            const uint16_t expected = action == 5 ? 300 : (soft ? 0 : 150);
            EXPECT_EQ(opal->footstepNoise.range, expected);
        }
    }
    opal->moveTarget = nullptr;
}

} // namespace
