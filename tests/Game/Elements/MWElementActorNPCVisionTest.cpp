// The NPC's view cone: the colour table and the colour choice, the vision modes, the look
// states, the gaze of each tick, the vision record's save and the cone drawing.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWVisionSettings.h"
#include "Elements/ViewConeColourTables.h"
#include "View/MWShadowPolygon.h"
#include "World/MWSector.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"

namespace {

using actortest::ActorFixture;
constexpr float kPi = std::numbers::pi_v<float>;
// Screen y is shortened by this factor against the ground, where gaze and body vectors are
// measured. A ground vector becomes a screen one by multiplying y; the direction of a screen
// vector on the ground comes out the same whether y is divided by it or x multiplied by it.
constexpr float kSquash = 0.57357645f;
// The fixture puts this into gAlertTimeBase. A new record and most vision modes take their base
// range from there, so 300 in the expectations below means the level's full range.
constexpr uint16_t kLevelRange = 300;

using Rgb = std::array<int, 3>;

// The three channels lie in separate planes whose distance differs from row to row: 32 for the
// ramps, 1024 for the blend, 1 for colour c. Civilian C has its red at 3171 and the rest at 3556
// and 3557, hence three free indexes.
Rgb Entries(size_t red, size_t green, size_t blue)
{
    return {gViewConeColourTable[red], gViewConeColourTable[green], gViewConeColourTable[blue]};
}

// Colours chosen so that every row shows a step inside the ramp and its truncation.
constexpr uint32_t kRed = 0x0000FF;
// Red is the low byte and blue the third one, so 0xFF0000 reads back as {0, 0, 255}.
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0xFF0000;

TEST(ViewConeColourTableTest, EachRowBlendsItsColours)
{
    // The arguments are a, b, c and d in that order, here red, blue, green and red. With a equal
    // to d, a red share in the blend can come from d, while b and c show in channels of their own.
    BuildViewConeColourTables(kRed, kBlue, kGreen, kRed);
    BuildAlertColourRamps(0xAFFFAF, 0xA0F8FF, 0x618EFF);
    struct Case {
        const char* row;
        size_t red, green, blue;
        Rgb expected;
    };
    // A ramp has 32 entries but steps in 36ths, so its last entry is 31/36 of the way and the
    // second colour is not reached. Shares are cut, not rounded: 255 * 9 / 36 = 63.75 gives 63,
    // and halfway between 160 and 97 is 128.5, which gives 128.
    const Case cases[] = {
        // a to b at step 9 of 36: a quarter of the way.
        {"a-b ramp", 9, 41, 73, {191, 0, 63}},
        // i = 9, j = 18: b a quarter, c a quarter, d a half.
        {"blend",
         96 + 32 * 9 + 18,
         1024 + 96 + 32 * 9 + 18,
         2048 + 96 + 32 * 9 + 18,
         {127, 63, 63}},
        {"blend start is b", 96, 1120, 2144, {0, 0, 255}},
        {"colour c", 3168, 3169, 3170, {0, 255, 0}},
        // d to c at step 27: three quarters of c.
        {"d-c ramp", 3172 + 27, 3204 + 27, 3236 + 27, {63, 191, 0}},
        {"civilian A-B ramp", 3364 + 9, 3396 + 9, 3428 + 9, {195, 253, 171}},
        {"civilian B-C ramp", 3460 + 18, 3492 + 18, 3524 + 18, {255, 195, 128}},
        {"civilian C", 3171, 3556, 3557, {255, 142, 97}},
    };
    for (const Case& c : cases) EXPECT_EQ(Entries(c.red, c.green, c.blue), c.expected) << c.row;
}

// The ramp runs yellow, magenta, cyan and back towards yellow. The first two legs take 11 steps of
// 255 / 11, so entry 10 has 231 of blue. The last leg takes steps of 255 / 10: entry 31 is nine
// steps past 22, 229.5 of red cut to 229.
TEST(ViewConeColourTableTest, HueRampChangesFormulaAtItsBounds)
{
    // Four black colours show that the hue ramp does not depend on the colours handed to the
    // builder.
    BuildViewConeColourTables(0, 0, 0, 0);
    const std::pair<size_t, Rgb> cases[] = {
        {0, {255, 255, 0}},   {10, {255, 23, 231}}, {11, {255, 0, 255}},
        {21, {23, 231, 255}}, {22, {0, 255, 255}},  {31, {229, 255, 25}},
    };
    for (const auto& [i, expected] : cases)
        EXPECT_EQ(Entries(3268 + i, 3300 + i, 3332 + i), expected) << "entry " << i;
}

// The two builders write interleaved parts of one table: colour c ends at 3170, civilian C has its
// red at 3171 and the d-c ramp starts at 3172. An index wrong by one in either builder would
// damage the other's colours.
TEST(ViewConeColourTableTest, BuildersKeepToTheirOwnEntries)
{
    BuildViewConeColourTables(kRed, kBlue, kGreen, kRed);
    BuildAlertColourRamps(kBlue, kBlue, kBlue);
    BuildViewConeColourTables(kBlue, kBlue, kBlue, kBlue);
    EXPECT_EQ(Entries(3171, 3556, 3557), (Rgb{0, 0, 255})) << "civilian C between c and d-c";
    BuildAlertColourRamps(kRed, kRed, kRed);
    EXPECT_EQ(Entries(3168, 3169, 3170), (Rgb{0, 0, 255}));
    // Past the blend's triangle nothing is written.
    gViewConeColourTable[96 + 32 * 31 + 1] = 7;
    // Row i of the blend holds only the entries with i + j < 32. In row 31 that is j = 0 alone, so
    // the marker at j = 1 must survive this rebuild.
    BuildViewConeColourTables(kRed, kBlue, kGreen, kRed);
    EXPECT_EQ(gViewConeColourTable[96 + 32 * 31 + 1], 7);
}

TEST(ViewConeColourTableTest, BaseColourOfEachRowType)
{
    BuildViewConeColourTables(0x030201, 0x060504, 0x090807, 0x0C0B0A);
    // Types 0, 1, 2 and 5 give a, b, c and d. Other types leave the caller's values untouched,
    // which the 99s make visible, so a caller has to initialise its colour first.
    const std::pair<int32_t, Rgb> cases[] = {
        {0, {1, 2, 3}},    {1, {4, 5, 6}},    {2, {7, 8, 9}},     {5, {10, 11, 12}},
        {3, {99, 99, 99}}, {4, {99, 99, 99}}, {-1, {99, 99, 99}},
    };
    for (const auto& [type, expected] : cases) {
        uint8_t r = 99, g = 99, b = 99;
        GetViewConeBaseColour(r, g, b, type);
        EXPECT_EQ((Rgb{r, g, b}), expected) << "type " << type;
    }
}

// An NPC whose vigilance and sweep haste the test sets.
class VisionNPC : public RecordingNPC<> {
public:
    // Mode nine asks for this value and splits at 30.
    uint8_t GetVigilance() override { return vigilance; }
    float GetSweepHaste() override { return haste; }
    // The default is above mode nine's threshold of 30; a test that wants the narrow cone has to
    // lower it.
    uint8_t vigilance = 50;
    float haste = 0.0f;
};

// One NPC at (100, 100) facing up the screen (direction 0), in a level of vision range 300.
class NPCVisionTest : public ActorFixture {
protected:
    void SetUp() override
    {
        ActorFixture::SetUp();
        savedRange = MWArtificialIntelligence::gAlertTimeBase;
        // This must come before NewActor, because a new vision record copies its base, effective
        // and final range from the global.
        MWArtificialIntelligence::gAlertTimeBase = kLevelRange;
        npc = NewActor<VisionNPC>();
    }
    void TearDown() override
    {
        ActorFixture::TearDown();
        // The range is a global that outlives the fixture, and one test even sets it to 0, so the
        // next test would inherit whatever was left here.
        MWArtificialIntelligence::gAlertTimeBase = savedRange;
    }
    void Tick(int count = 1)
    {
        // A tick is UpdateGaze alone. Body turns, easing, ramps and fading seen in these tests
        // therefore come from that one call.
        for (int i = 0; i < count; ++i) npc->UpdateGaze();
    }
    // A look state in place, with the gaze on the body and nothing to re-aim.
    void Look(uint8_t state)
    {
        npc->vision.lookState = state;
        // A new record has the flag set, which would make a sweeping state bring the gaze back to
        // the body first. gazeOffset is left as it was, so a test that needs a certain offset sets
        // it itself after this call.
        npc->vision.reAim = 0;
        npc->vision.gaze = npc->GetFacingVector();
    }
    MWVisionSettings& V() { return npc->vision; }

    VisionNPC* npc = nullptr;
    uint16_t savedRange = 0;
};

TEST_F(NPCVisionTest, NewRecordHasTheStartingCone)
{
    const MWVisionSettings& v = npc->vision;
    EXPECT_EQ(v.lookState, 2);
    EXPECT_EQ(v.reAim, 1);
    EXPECT_EQ(v.coneStrength, 154);
    // This is about pi / 80, so a full cycle of 2 pi takes 160 ticks.
    EXPECT_FLOAT_EQ(v.sweepSpeed, 0.03927f);
    EXPECT_FLOAT_EQ(v.dazePhaseStep, 1.4f);
    EXPECT_EQ(v.baseRange, kLevelRange);
    EXPECT_EQ(v.effectiveRange, kLevelRange);
    EXPECT_EQ(v.finalRange, kLevelRange);
    // 1000 is the full ramp: a new NPC sees to its whole range at once, without waking up first.
    EXPECT_EQ(v.wakeUpRamp, 1000);
    EXPECT_EQ(v.fadeStep, 10);
    EXPECT_FLOAT_EQ(v.rangeFactor, 1.0f);
    EXPECT_FLOAT_EQ(v.halfAngleFactor, 1.0f);
    EXPECT_EQ(v.trackedActor, nullptr);
}

// Fields set to values no mode uses, so that a kept field shows.
void Scramble(MWVisionSettings& v)
{
    v.targetHalfAngle = v.halfAngleStep = v.sweepAmplitude = v.sweepSpeed = v.turnStep = 9.0f;
    // Not zero, so that the modes which put the gaze back to the middle (3, 4 and 5) can be told
    // from those that leave it.
    v.gazeOffset = 0.25f;
    v.baseRange = 77;
    v.coneStrength = 3;
    // State 5 stands for "kept" in the mode table: a row that expects look 5 also expects reAim to
    // stay 0.
    v.lookState = 5;
    v.reAim = 0;
    v.halfAngleMoving = 0;
}

TEST_F(NPCVisionTest, VisionModeTable)
{
    // Stands in the table where a mode leaves the scrambled value, such as the sweep amplitude and
    // speed in mode 4.
    constexpr float K = 9.0f; // kept
    struct Case {
        uint32_t mode;
        float target, step, amplitude, speed, turn, offset;
        uint16_t range;
        uint8_t look;
    };
    // Mode 9 is left out because its values depend on vigilance; it has a test of its own. Modes 7
    // and 13 are the ones with a range shorter than the level's 300.
    const Case cases[] = {
        {0, 0.5f, 0.1f, 0.8f, 0.03927f, 0.19635f, 0.25f, 300, 2},
        {1, 0.5f, 0.1f, 0.8f, 0.03927f, 0.19635f, 0.25f, 300, 2},
        {2, 0.5f, 0.1f, 0.8f, 0.19635f, 0.19635f, 0.25f, 300, 2},
        {3, 0.8f, 0.3f, 1.5f, 0.3927f, 0.19635f, 0.0f, 300, 2},
        {4, 0.8f, 0.3f, K, K, 0.19635f, 0.0f, 300, 5},
        {5, 0.8f, 0.1f, 1.5f, 0.03927f, 0.19635f, 0.0f, 300, 2},
        {6, 0.5f, 0.3f, 1.5f, K, 0.19635f, 0.25f, 300, 1},
        {7, 0.5f, K, 0.8f, 0.03927f, 0.19635f, 0.25f, 120, 5},
        {8, 0.3f, 0.1f, 1.5f, 0.03927f, 0.7854f, 0.25f, 300, 5},
        {10, 0.3f, 0.1f, 0.1f, 0.0157f, 0.19635f, 0.25f, 300, 2},
        {11, 0.15f, 0.1f, 0.8f, 0.03927f, 0.7854f, 0.25f, 300, 5},
        {12, 0.22f, 0.1f, 0.8f, 0.03927f, 0.7854f, 0.25f, 300, 5},
        {13, 0.5f, 0.1f, 0.5f, 0.0157f, 0.19635f, 0.25f, 180, 2},
        {14, 0.5f, 0.1f, 0.8f, 0.00628f, 0.19635f, 0.25f, 300, 2},
        {15, 0.15f, 0.1f, 1.5f, 0.00628f, 0.19635f, 0.25f, 300, 2},
        {16, 0.5f, 0.1f, 0.5f, 0.00628f, 0.19635f, 0.25f, 300, 2},
        {17, 0.5f, 0.1f, 1.0f, 0.10472f, 0.19635f, 0.25f, 300, 2},
    };
    for (const Case& c : cases) {
        // Scrambling before each row keeps a value set by the previous mode from passing for one
        // set by this mode. The range and half-angle factors are not scrambled or compared here.
        Scramble(V());
        npc->SetVisionMode(c.mode);
        const MWVisionSettings& v = V();
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        EXPECT_FLOAT_EQ(v.targetHalfAngle, c.target);
        EXPECT_FLOAT_EQ(v.halfAngleStep, c.step);
        EXPECT_FLOAT_EQ(v.sweepAmplitude, c.amplitude);
        EXPECT_FLOAT_EQ(v.sweepSpeed, c.speed);
        EXPECT_FLOAT_EQ(v.turnStep, c.turn);
        EXPECT_FLOAT_EQ(v.gazeOffset, c.offset);
        EXPECT_EQ(v.baseRange, c.range);
        EXPECT_EQ(v.coneStrength, 154);
        EXPECT_EQ(v.lookState, c.look);
        // The re-aim flag rises only where the mode moved the look state away from the scrambled
        // 5.
        EXPECT_EQ(v.reAim, c.look != 5 ? 1 : 0);
        EXPECT_EQ(v.halfAngleMoving, 1);
        EXPECT_EQ(npc->visionMode, c.mode);
    }
}

TEST_F(NPCVisionTest, ModesAboveTheTableOnlyStoreTheModeAndStartTheEasing)
{
    Scramble(V());
    // 18 is the first number past the table. The call still raises halfAngleMoving, so the half
    // angle will ease towards whatever target was there before.
    npc->SetVisionMode(18);
    EXPECT_EQ(npc->visionMode, 18);
    EXPECT_EQ(V().halfAngleMoving, 1);
    EXPECT_FLOAT_EQ(V().targetHalfAngle, 9.0f);
    EXPECT_EQ(V().coneStrength, 3);
    EXPECT_EQ(V().lookState, 5);
}

TEST_F(NPCVisionTest, ModeNineFollowsVigilance)
{
    struct Case {
        uint8_t vigilance;
        float target, speed, turn;
        uint8_t look;
    };
    // Below 30 the narrow alert cone without a look change, else the quick sweep.
    for (const Case& c :
         {Case{29, 0.3f, 0.03927f, 0.7854f, 5}, Case{30, 0.5f, 0.19635f, 0.19635f, 2}}) {
        // With vigilance 29 the compared values equal those of mode 8, with 30 those of mode 2.
        // The stored mode stays 9 in both cases, so a reader of visionMode cannot tell which
        // branch ran.
        Scramble(V());
        npc->vigilance = c.vigilance;
        npc->SetVisionMode(9);
        SCOPED_TRACE(testing::Message() << "vigilance " << int(c.vigilance));
        EXPECT_EQ(npc->visionMode, 9);
        EXPECT_FLOAT_EQ(V().targetHalfAngle, c.target);
        EXPECT_FLOAT_EQ(V().sweepSpeed, c.speed);
        EXPECT_FLOAT_EQ(V().turnStep, c.turn);
        EXPECT_EQ(V().lookState, c.look);
    }
}

TEST_F(NPCVisionTest, ModeElevenNeverShortensALongerRange)
{
    // Mode 11 takes the larger of the present base range and the level's: 500 stays, 100 becomes
    // 300. The mode table shows its 300 because the scrambled 77 is the smaller one.
    for (const auto& [before, after] : {std::pair<uint16_t, uint16_t>{500, 500}, {100, 300}}) {
        V().baseRange = before;
        npc->SetVisionMode(11);
        EXPECT_EQ(V().baseRange, after) << "from " << before;
    }
}

// Mode 15 doubles the range factor and mode 16 also cuts the half-angle factor to 0.1. Modes 0 and
// 2 do not put them back, so the order of mode calls matters to the final cone.
TEST_F(NPCVisionTest, FarSightFactorsOutliveTheNextMode)
{
    npc->SetVisionMode(15);
    npc->SetVisionMode(0);
    EXPECT_FLOAT_EQ(V().rangeFactor, 2.0f);
    EXPECT_FLOAT_EQ(V().halfAngleFactor, 1.0f);
    EXPECT_FALSE(npc->HasLethalShots(false));
    npc->SetVisionMode(16);
    npc->SetVisionMode(2);
    EXPECT_FLOAT_EQ(V().rangeFactor, 2.0f);
    EXPECT_FLOAT_EQ(V().halfAngleFactor, 0.1f);
    // The answer is still true although the current mode is already 2; it went with the narrow
    // factor that mode 16 left behind.
    EXPECT_TRUE(npc->HasLethalShots(false));
}

TEST_F(NPCVisionTest, StunnedNPCKeepsItsMode)
{
    npc->SetVisionMode(3);
    Scramble(V());
    npc->stunned = 1;
    // The call is dropped as a whole while the NPC is stunned: neither the mode nor the target nor
    // the easing flag changes, so the request is not kept for later either.
    npc->SetVisionMode(8);
    EXPECT_EQ(npc->visionMode, 3);
    EXPECT_FLOAT_EQ(V().targetHalfAngle, 9.0f);
    EXPECT_EQ(V().halfAngleMoving, 0);
}

// The glance timer has the first say: the new state goes into savedVision, even with force.
// Without a glance, diverted attention parks it in savedLookState, unless force puts it in place.
// With neither, it takes effect at once.
TEST_F(NPCVisionTest, SetLookStateGoesWhereTheGlanceAndAttentionSay)
{
    struct Case {
        uint8_t glance, diverted;
        bool force;
        uint8_t current, saved, savedVision, reAim;
    };
    // From look state 2 with the flag set, asking for state 4.
    const Case cases[] = {
        {1, 0, false, 2, 0, 4, 1}, {1, 1, true, 2, 0, 4, 1},  {0, 1, false, 2, 4, 0, 1},
        {0, 1, true, 4, 0, 0, 1},  {0, 0, false, 4, 0, 0, 1},
    };
    for (const Case& c : cases) {
        V().lookState = 2;
        // The flag starts at 1, so the three rows that only store the state for later also show
        // that they leave a pending re-aim alone.
        V().reAim = 1;
        npc->savedVision.lookState = 0;
        npc->savedLookState = 0;
        npc->glanceTimerOn = c.glance;
        npc->attentionDiverted = c.diverted;
        npc->SetLookState(4, c.force);
        SCOPED_TRACE(testing::Message() << "glance " << int(c.glance) << " diverted "
                                        << int(c.diverted) << " force " << c.force);
        EXPECT_EQ(V().lookState, c.current);
        EXPECT_EQ(npc->savedLookState, c.saved);
        EXPECT_EQ(npc->savedVision.lookState, c.savedVision);
        EXPECT_EQ(V().reAim, c.reAim);
    }
    // The same state again needs no re-aim.
    npc->SetLookState(4, false);
    // The last row left the flag at 1, so asking again for the state already in place cancels a
    // pending re-aim and does not merely fail to request one.
    EXPECT_EQ(V().reAim, 0);
    npc->ClearLookState();
    EXPECT_EQ(V().lookState, 0);
    EXPECT_EQ(V().reAim, 0);
}

TEST_F(NPCVisionTest, SettleLookStateEndsTheTurningStates)
{
    for (uint8_t state = 0; state <= 9; ++state) {
        V().lookState = state;
        const int32_t answer = npc->SettleLookState();
        const uint8_t settled = state == 5 ? 4 : state == 7 ? 6 : state;
        EXPECT_EQ(V().lookState, settled) << "state " << int(state);
        // An answer of 0 means that a turning state was ended: 5 became 4 or 7 became 6. Other
        // states answer their distance from 7, for example -7 for state 0 and 1 for state 8, which
        // is not zero for any of them.
        EXPECT_EQ(answer, state == 5 || state == 7 ? 0 : state - 7) << "state " << int(state);
    }
}

// There are 16 directions of pi / 8 each. When the body turns, the offset moves the opposite way
// so that the gaze stays where it was on the ground, until the offset would pass a quarter turn.
TEST_F(NPCVisionTest, BodyTurnMovesTheOffsetAndClampsAtAQuarter)
{
    struct Case {
        uint16_t to;
        float offset;
        bool perpendicular;
    };
    // From direction 0 with look state 0, so that only the compensation runs.
    const Case cases[] = {
        {1, -kPi / 8.0f, false}, {15, kPi / 8.0f, false}, {4, -kPi / 2.0f, false},
        {8, -kPi / 2.0f, true},  {9, kPi / 2.0f, true},
    };
    for (const Case& c : cases) {
        npc->sprite->direction = 0;
        // The tick finds a body turn by comparing with this field, so it must be reset together
        // with the direction; otherwise the reset itself would count as a turn.
        npc->lastBodyDirection = 0;
        Look(0);
        V().gazeOffset = 0.0f;
        const VCGeoVector2D before = V().gaze;
        npc->sprite->direction = c.to;
        Tick();
        SCOPED_TRACE(testing::Message() << "turn to " << c.to);
        EXPECT_NEAR(V().gazeOffset, c.offset, 1e-6f);
        EXPECT_EQ(V().reAim, 1);
        EXPECT_EQ(npc->lastBodyDirection, c.to);
        if (c.perpendicular) {
            EXPECT_NEAR(V().gaze.Dot(npc->GetFacingVector()), 0.0f, 1e-6f);
            // The offset is positive when the cross product of body and gaze is positive. Here the
            // operands are swapped, which turns the sign round.
            EXPECT_NEAR(V().gaze.Cross(npc->GetFacingVector()), c.offset > 0 ? -1.0f : 1.0f, 1e-6f);
        } else {
            EXPECT_EQ(V().gaze, before) << "the gaze keeps its direction";
        }
    }
}

TEST_F(NPCVisionTest, HalfAngleEasesToItsTarget)
{
    Look(1);
    // 0.5 to 0.8 takes three steps of 0.1, so after two ticks the easing is still on, and the
    // third one ends it.
    V().halfAngle = 0.5f;
    V().targetHalfAngle = 0.8f;
    V().halfAngleStep = 0.1f;
    V().halfAngleMoving = 1;
    Tick(2);
    EXPECT_NEAR(V().halfAngle, 0.7f, 1e-6f);
    EXPECT_EQ(V().halfAngleMoving, 1);
    Tick();
    EXPECT_FLOAT_EQ(V().halfAngle, 0.8f);
    EXPECT_EQ(V().halfAngleMoving, 0);
    V().targetHalfAngle = 0.15f;
    V().halfAngleMoving = 1;
    // The way from 0.8 to 0.15 is six and a half steps. The seventh would go past to 0.1 and is
    // held at the target, which also ends the easing.
    Tick(7);
    EXPECT_FLOAT_EQ(V().halfAngle, 0.15f);
    EXPECT_EQ(V().halfAngleMoving, 0);
}

TEST_F(NPCVisionTest, SweepCompletesACycleIn160Ticks)
{
    Look(2);
    // 40 steps of 0.03927 are pi / 2, where the sine is 1 and the offset equals the amplitude.
    Tick(40);
    EXPECT_NEAR(V().gazeOffset, 0.8f, 1e-3f) << "a quarter cycle: the full amplitude";
    Tick(119);
    EXPECT_GT(V().sweepPhase, 2.0f * kPi - 0.03927f);
    // 160 steps add up to 6.2832, just over 2 pi, so this tick wraps the phase to nearly zero.
    Tick();
    EXPECT_LT(V().sweepPhase, 0.03927f);
    // Haste doubles the speed, the fifth alert word quickens it once more.
    npc->haste = 0.5f;
    npc->alertWords[4] = 1000;
    V().sweepPhase = 0.0f;
    Tick();
    // The factors multiply: 0.03927 * 2 * 1.20345 is about 0.0945 in a single tick.
    EXPECT_NEAR(V().sweepPhase, 0.03927f * 2.0f * (1.0f + 1000 * 0.00020345053f), 1e-6f);
}

TEST_F(NPCVisionTest, ReAimBringsTheGazeBackBeforeSweeping)
{
    // Offset 0.5 comes back in three turn steps; the sweep goes on from the side it was on.
    for (const auto& [offset, phase] : {std::pair{0.5f, kPi}, std::pair{-0.5f, 0.0f}}) {
        Look(2);
        V().reAim = 1;
        V().gazeOffset = offset;
        Tick(2);
        EXPECT_EQ(V().reAim, 1);
        // The offset goes 0.5, 0.30365, 0.1073. What is left is less than one turn step, so the
        // third tick sets it to exactly 0 and clears the flag.
        EXPECT_NEAR(std::fabs(V().gazeOffset), 0.5f - 2 * 0.19635f, 1e-6f);
        Tick();
        EXPECT_EQ(V().reAim, 0);
        EXPECT_EQ(V().gazeOffset, 0.0f);
        // The sine falls after pi and rises after 0. Coming back from +0.5 the sweep therefore
        // goes on into the negative side, and from -0.5 into the positive one, so the gaze passes
        // the middle without turning back.
        EXPECT_EQ(V().sweepPhase, phase);
        EXPECT_EQ(V().gaze, npc->GetFacingVector());
    }
}

TEST_F(NPCVisionTest, LookAtPointTurnsTheGazeWithinTheLimit)
{
    const VCGeoVector2D body = npc->GetFacingVector();
    // Ahead and to the right: the gaze reaches the point and stays on it.
    Look(4);
    V().lookPoint = VCGeoPoint2D(150, 0);
    Tick(10);
    // The point lies at (50, -100) from the NPC on the screen. Scaling x by the squash gives the
    // ground direction, about 0.28 to the right, which is inside the limit and takes two steps.
    VCGeoVector2D expected(50 * kSquash, -100);
    expected.Normalize();
    EXPECT_NEAR(V().gaze.x, expected.x, 1e-5f);
    EXPECT_NEAR(V().gaze.y, expected.y, 1e-5f);
    EXPECT_NEAR(V().gazeOffset, std::atan2(body.Cross(expected), body.Dot(expected)), 1e-5f);
    // Square to the side: steps while inside the sweep amplitude 0.8, then stops.
    Look(4);
    V().gazeOffset = 0.0f;
    V().lookPoint = VCGeoPoint2D(300, 100);
    Tick(20);
    // The limit is tested before a step, not after it: four steps give 0.7854, still below 0.8, so
    // a fifth is taken and the gaze stops at 0.98175. It may pass the amplitude by less than one
    // step.
    EXPECT_NEAR(V().gazeOffset, 5 * 0.19635f, 1e-5f);
    // The alarm look turns a quarter, by 0.7854 a tick.
    Look(9);
    V().gazeOffset = 0.0f;
    Tick();
    // The record's turnStep is still 0.19635 here, so the faster step belongs to look state 9
    // itself. Two of them make the quarter turn, where the gaze is held.
    EXPECT_NEAR(V().gazeOffset, 0.7854f, 1e-6f);
    Tick(3);
    EXPECT_NEAR(V().gazeOffset, kPi / 2.0f, 1e-4f);
}

TEST_F(NPCVisionTest, LookAtPointBehindReturnsToStraightAhead)
{
    Look(4);
    V().lookPoint = VCGeoPoint2D(120, 300);
    // The gaze is set to the side while the offset says straight ahead. The tick rebuilds the gaze
    // from the offset, so the stale vector does not last.
    V().gaze = VCGeoVector2D(1, 0);
    Tick();
    EXPECT_EQ(V().gaze, npc->GetFacingVector()) << "offset 0: simply ahead";
    V().gazeOffset = 0.3f;
    Tick();
    // A point behind is given up: the offset falls from 0.3 to 0.10365 and then, with less than a
    // step left, to 0.
    EXPECT_NEAR(V().gazeOffset, 0.3f - 0.19635f, 1e-6f);
    Tick();
    EXPECT_EQ(V().gazeOffset, 0.0f);
    EXPECT_EQ(V().gaze, npc->GetFacingVector());
    // The alarm look follows a point behind as far as a quarter.
    Look(9);
    Tick(3);
    EXPECT_NEAR(std::fabs(V().gazeOffset), kPi / 2.0f, 1e-4f);
}

TEST_F(NPCVisionTest, TurningStatesTurnTheBodyAndLookStraightAtTheTarget)
{
    auto* other = NewActor<actortest::ProbeActor>();
    other->sprite->SetPosition(VCGeoPoint2D(200, 100));
    other->sprite->Update();
    for (uint8_t state : {uint8_t{5}, uint8_t{7}}) {
        npc->sprite->direction = 0;
        npc->lastBodyDirection = 0;
        Look(state);
        V().gazeOffset = 0.4f;
        V().trackedActor = other;
        // State 7 gets a wrong point on purpose: it must replace it with the tracked actor's
        // position, while state 5 uses the point as given.
        V().lookPoint = state == 5 ? VCGeoPoint2D(200, 100) : VCGeoPoint2D(0, 0);
        Tick();
        SCOPED_TRACE(testing::Message() << "state " << int(state));
        EXPECT_EQ(npc->sprite->targetDirection, 4);
        EXPECT_NE(npc->sprite->direction, 0) << "one turn step";
        EXPECT_EQ(V().lookPoint, VCGeoPoint2D(200, 100));
        // The body has made one turn step and is not yet facing the target, but the gaze already
        // points at it. In the turning states the gaze vector follows the target and the offset is
        // just 0.
        EXPECT_EQ(V().gazeOffset, 0.0f);
        EXPECT_NEAR(V().gaze.x, 1.0f, 1e-6f);
        EXPECT_NEAR(V().gaze.y, 0.0f, 1e-6f);
    }
    // Tracking with the gaze alone leaves the body.
    npc->sprite->direction = npc->sprite->targetDirection = 0;
    npc->lastBodyDirection = 0;
    Look(6);
    V().gazeOffset = 0.0f;
    // This is the direction used in the look-at-point test, about 0.28 off the body. It is within
    // the gaze's limit, so state 6 can follow without a body turn.
    other->sprite->SetPosition(VCGeoPoint2D(140, 20));
    other->sprite->Update();
    Tick(6);
    EXPECT_EQ(V().lookPoint, VCGeoPoint2D(140, 20));
    EXPECT_EQ(npc->sprite->direction, 0);
    EXPECT_GT(V().gazeOffset, 0.0f);
}

TEST_F(NPCVisionTest, SpinningWrapsTheOffset)
{
    Look(3);
    V().gazeOffset = 2.0f * kPi - 0.1f;
    Tick();
    // 2 pi - 0.1 plus one turn step passes a full turn by 0.09635; the offset keeps that rest
    // instead of growing without end.
    EXPECT_NEAR(V().gazeOffset, 0.19635f - 0.1f, 1e-5f);
}

TEST_F(NPCVisionTest, WakeUpRampGrowsUnlessAttentionIsDiverted)
{
    struct Case {
        uint16_t ramp;
        uint8_t diverted;
        int ticks;
        uint16_t after;
    };
    // By 5 below 150, else by 2: 500 is full after 250 ticks.
    const Case cases[] = {
        {500, 0, 249, 998}, {500, 0, 250, 1000}, {500, 1, 250, 500},
        {100, 0, 10, 150},  {100, 0, 11, 152},   {1000, 0, 5, 1000},
    };
    for (const Case& c : cases) {
        Look(1);
        V().wakeUpRamp = c.ramp;
        npc->attentionDiverted = c.diverted;
        Tick(c.ticks);
        EXPECT_EQ(V().wakeUpRamp, c.after) << c.ramp << " for " << c.ticks;
    }
    V().wakeUpRamp = 500;
    npc->attentionDiverted = 0;
    Tick();
    // The ramp is about half full, so the range is cut to half of 300.
    EXPECT_EQ(V().effectiveRange, 150);
    Tick(250);
    EXPECT_EQ(V().effectiveRange, kLevelRange);
    EXPECT_EQ(V().finalRange, kLevelRange);
}

TEST_F(NPCVisionTest, NoConeNoRampInsideOrInactive)
{
    MWSector building;
    building.kindBits = MWSector::kKindBuilding;
    struct Case {
        const char* what;
        uint8_t look;
        uint8_t active;
        MWSector* area;
    };
    const Case cases[] = {
        {"blind", 0, 1, nullptr}, {"inactive", 1, 0, nullptr}, {"inside", 1, 1, &building}};
    for (const Case& c : cases) {
        Look(c.look);
        // A half-full ramp would move within one tick if it ran, so an unchanged 500 proves that
        // it stood still. The zeroed side vector does the same for the cone.
        V().wakeUpRamp = 500;
        V().halfAngleMoving = 1;
        V().targetHalfAngle = 0.8f;
        V().halfAngle = 0.5f;
        V().firstSide = VCGeoVector2D();
        npc->active = c.active;
        npc->sprite->motionArea = c.area;
        Tick();
        EXPECT_EQ(V().wakeUpRamp, 500) << c.what;
        EXPECT_EQ(V().firstSide, VCGeoVector2D()) << c.what;
        EXPECT_NEAR(V().halfAngle, 0.6f, 1e-6f) << c.what << ": the easing still runs";
    }
    // The building lives on this test's stack, while the fixture tears the sprite down after the
    // test has returned; the pointer must not outlive it.
    npc->sprite->motionArea = nullptr;
}

TEST_F(NPCVisionTest, StunnedHeldOrDeadNPCStopsLooking)
{
    struct Case {
        const char* what;
        uint8_t stunned;
        int32_t state;
        int32_t posture;
        uint8_t look, after;
    };
    const Case cases[] = {
        {"stunned", 1, 0, 0, 2, 0},
        {"held", 0, 6, 0, 3, 0},
        {"dead", 0, 0, MWPositionInterface::kPostureDead, 1, 0},
        {"dead and fading", 0, 0, MWPositionInterface::kPostureDead, 8, 8},
        {"awake", 0, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        Look(c.look);
        npc->stunned = c.stunned;
        npc->actorState = c.state;
        npc->sprite->posture = c.posture;
        Tick();
        // An NPC that can no longer look drops to state 0 at the next tick. A dead one in state 8
        // is left there, because its cone still has to fade out.
        EXPECT_EQ(V().lookState, c.after) << c.what;
    }
}

TEST_F(NPCVisionTest, FadingShrinksTheConeAndEndsTheAlarm)
{
    Look(8);
    npc->alertState = 3;
    // The range falls by 10, 15, 20, ...: 270 after nine ticks, below zero at the tenth.
    Tick(9);
    EXPECT_EQ(V().lookState, 8);
    // The nine steps 10, 15, ... 50 add up to 270, which leaves 30. The strength loses 5 in each
    // tick.
    EXPECT_EQ(V().baseRange, 30);
    EXPECT_EQ(V().coneStrength, 154 - 45);
    Tick();
    // The tenth step is 55, more than the 30 left. That ends the fading: the look state becomes 0
    // and the alert state is cleared with it. The step still grows to 60 and the half angle
    // shrinks by the tenth factor of 0.95.
    EXPECT_EQ(V().lookState, 0);
    EXPECT_EQ(npc->alertState, 0);
    EXPECT_EQ(V().fadeStep, 60);
    EXPECT_NEAR(V().halfAngle, 0.5f * std::pow(0.95f, 10.0f), 1e-5f);
}

TEST_F(NPCVisionTest, FinalConeAndSides)
{
    Look(1);
    V().halfAngle = 0.4f;
    V().halfAngleFactor = 0.5f;
    V().rangeFactor = 2.0f;
    Tick();
    EXPECT_FLOAT_EQ(V().finalHalfAngle, 0.2f);
    EXPECT_EQ(V().finalRange, 2 * kLevelRange);
    const VCGeoVector2D body = npc->GetFacingVector();
    // The sides are turned about the body direction on the ground first and squashed afterwards;
    // the other order would give a different angle between them on the screen.
    const VCGeoVector2D first = body.Rotated(-0.2f);
    const VCGeoVector2D second = body.Rotated(0.2f);
    EXPECT_FLOAT_EQ(V().firstSide.x, first.x);
    EXPECT_FLOAT_EQ(V().firstSide.y, first.y * kSquash);
    EXPECT_FLOAT_EQ(V().secondSide.x, second.x);
    EXPECT_FLOAT_EQ(V().secondSide.y, second.y * kSquash);
    // A doubled range past the field's reach stays at the longest range instead of wrapping.
    V().baseRange = 40000;
    // 2 * 40000 = 80000 does not fit into 16 bits and would wrap to 14464, a far shorter cone than
    // the undoubled one.
    Tick();
    EXPECT_EQ(V().finalRange, 65535);
    // So does a drunkenly lengthened one: with these phases the range grows by a fifth.
    V().baseRange = 60000;
    // The factor goes back to 1 so that the alcohol alone does the lengthening: 60000 * 1.2 =
    // 72000, which would wrap to 6464.
    V().rangeFactor = 1.0f;
    npc->bloodAlcohol = 100;
    V().alcoholPhases[0] = kPi - 0.1f;
    V().alcoholPhases[1] = 1.5f * kPi - 0.07634f;
    Tick();
    EXPECT_EQ(V().finalRange, 65535);
}

TEST_F(NPCVisionTest, DazeWobblesTheGaze)
{
    Look(1);
    npc->daze = 50;
    Tick();
    EXPECT_FLOAT_EQ(V().dazePhase, 1.4f);
    // The phase moves before it is used, so the first tick already takes the sine of 1.4. The
    // swing is 0.15 at a daze of 100 and half of that here, about 0.074.
    EXPECT_NEAR(V().gazeOffset, 50 * (0.15f * std::sin(1.4f)) * 0.01f, 1e-6f);
    EXPECT_NEAR(V().gaze.AngleTo(npc->GetFacingVector()), V().gazeOffset, 1e-5f);
}

TEST_F(NPCVisionTest, DrunkConeNeverWiderThanTheCap)
{
    Look(1);
    npc->bloodAlcohol = 100;
    // The target is set along with the angle, so easing cannot pull the cone below the cap of 0.95
    // by itself.
    V().halfAngle = V().targetHalfAngle = 1.5f;
    float widest = 0.0f;
    uint16_t shortest = 0xFFFF, longest = 0;
    // The phases need many ticks to meet at both extremes; a short run might see neither the
    // near-zero range nor the longest one.
    for (int i = 0; i < 2000; ++i) {
        Tick();
        widest = std::max(widest, V().finalHalfAngle);
        shortest = std::min(shortest, V().finalRange);
        longest = std::max(longest, V().finalRange);
    }
    EXPECT_FLOAT_EQ(widest, 0.95f);
    // The two range phases run apart: the range swings between none and 1.2 times.
    EXPECT_LT(shortest, 0.05f * kLevelRange);
    EXPECT_GT(longest, 1.15f * kLevelRange);
    EXPECT_LE(longest, 1.2f * kLevelRange);
}

// Every entry its own value (mod 251), so that a colour names the entries it came from.
void FillTableWithIndexes()
{
    // Rows and planes lie at multiples of 32, and with values wrapping at 256 the blend's planes,
    // 1024 apart, would all read the same. Modulo 251 they differ by 20, so a wrong plane shows.
    for (size_t i = 0; i < gViewConeColourTable.size(); ++i)
        gViewConeColourTable[i] = static_cast<uint8_t>(i % 251);
}

// This fits rows whose planes are evenly spaced. Civilian C is not such a row and is read through
// Entries directly.
Rgb EntriesOf(size_t red, size_t plane) { return Entries(red, red + plane, red + 2 * plane); }

TEST_F(NPCVisionTest, ColourByAlertCopyAndKind)
{
    FillTableWithIndexes();
    // Equal to the values the colour variables start with, so a row expecting it proves that the
    // call wrote nothing for that alert copy.
    constexpr Rgb kUnset{1, 2, 3};
    struct Case {
        const char* what;
        uint32_t kind;
        uint32_t copy;
        std::array<uint16_t, 5> words;
        Rgb expected;
    };
    // An index is a word's high byte, or the fifth word over 512. In the first row 0x0500 gives 5
    // and 0x0C00 gives 6, so entry 6 wins. In the clamped blend row i is 20 and j would be 31,
    // which is cut to 11 because i + j must stay below 32. For villain 5, 0x0300 steps back three
    // entries from 3203 to 3200.
    const Case cases[] = {
        // Hostile rows: the larger of word 1 / 256 and word 5 / 512 on the a-b ramp.
        {"villain 0", MWElementKind::kVillain, 0, {0x0500, 0, 0, 0, 0x0C00}, EntriesOf(6, 32)},
        {"villain 0, word past the row",
         MWElementKind::kVillain,
         0,
         {0xFFFF, 0, 0, 0, 0},
         EntriesOf(31, 32)},
        // The blend at (i, j) from words 2 and 4; j is kept within the triangle i + j < 32.
        {"villain 1",
         MWElementKind::kVillain,
         1,
         {0, 0x0300, 0, 0x0400, 0},
         EntriesOf(96 + 32 * 3 + 4, 1024)},
        {"villain 1, j clamped",
         MWElementKind::kVillain,
         1,
         {0, 0x1400, 0, 0x1F00, 0},
         EntriesOf(96 + 32 * 20 + 11, 1024)},
        {"villain 1, both past",
         MWElementKind::kVillain,
         1,
         {0, 0xFFFF, 0, 0xFFFF, 0},
         EntriesOf(96 + 32 * 31, 1024)},
        {"villain 2", MWElementKind::kVillain, 2, {}, EntriesOf(3168, 1)},
        {"villain 3", MWElementKind::kVillain, 3, {}, EntriesOf(96 + 32 * 20, 1024)},
        {"villain 4", MWElementKind::kVillain, 4, {}, EntriesOf(96 + 32 * 20, 1024)},
        // The d-c ramp backwards from entry 3203.
        {"villain 5", MWElementKind::kVillain, 5, {0, 0, 0, 0x0300, 0}, EntriesOf(3200, 32)},
        {"villain 5, word 32",
         MWElementKind::kVillain,
         5,
         {0, 0, 0, 0x2000, 0},
         EntriesOf(3172, 32)},
        {"villain 6", MWElementKind::kVillain, 6, {}, kUnset},
        {"civilian 0", MWElementKind::kCivilian, 0, {0x0700, 0, 0, 0, 0}, EntriesOf(3364 + 7, 32)},
        {"civilian 1", MWElementKind::kCivilian, 1, {0, 0xFFFF, 0, 0, 0}, EntriesOf(3460 + 31, 32)},
        {"civilian 2", MWElementKind::kCivilian, 2, {}, Entries(3171, 3556, 3557)},
        {"civilian 3", MWElementKind::kCivilian, 3, {}, EntriesOf(3460 + 20, 32)},
        {"civilian 4", MWElementKind::kCivilian, 4, {}, EntriesOf(3460 + 20, 32)},
        {"civilian 5", MWElementKind::kCivilian, 5, {}, kUnset},
    };
    for (const Case& c : cases) {
        // One NPC serves all rows; the kind picks the villain or the civilian rows, and the alert
        // copy picks the row within them.
        npc->kind = c.kind;
        V().alertCopy = c.copy;
        std::copy(c.words.begin(), c.words.end(), npc->alertWords);
        uint8_t r = 1, g = 2, b = 3;
        npc->GetViewConeColour(r, g, b);
        EXPECT_EQ((Rgb{r, g, b}), c.expected) << c.what;
    }
}

TEST_F(NPCVisionTest, FlashFadingAndDaze)
{
    // The colour table is global and may still hold another test's index values, so it is built
    // again here. Colour c comes out as {200, 100, 40}.
    BuildViewConeColourTables(0, 0, 0x2864C8, 0);
    npc->kind = MWElementKind::kVillain;
    struct Case {
        const char* what;
        uint8_t flash, look, daze;
        uint16_t effective, levelRange;
        Rgb expected;
    };
    // The flash comes before the fading look: the first row is white although the effective range
    // is 0. Daze then takes its percentage off whatever colour was chosen, so 25 leaves three
    // quarters of {200, 100, 40}. A level range of 0 gives black.
    const Case cases[] = {
        {"flash", 1, 8, 0, 0, 300, {255, 255, 255}},
        {"flash, dazed", 1, 1, 50, 0, 300, {127, 127, 127}},
        // Colour c by (150 / 300) squared.
        {"fading", 0, 8, 0, 150, 300, {50, 25, 10}},
        {"fading, dazed", 0, 8, 50, 150, 300, {25, 12, 5}},
        {"fading, no level range", 0, 8, 0, 150, 0, {0, 0, 0}},
        {"alert copy 2, dazed 25", 0, 1, 25, 0, 300, {150, 75, 30}},
    };
    for (const Case& c : cases) {
        npc->coneFlash = c.flash;
        V().lookState = c.look;
        V().alertCopy = 2;
        npc->daze = c.daze;
        V().effectiveRange = c.effective;
        MWArtificialIntelligence::gAlertTimeBase = c.levelRange;
        uint8_t r = 0, g = 0, b = 0;
        npc->GetViewConeColour(r, g, b);
        EXPECT_EQ((Rgb{r, g, b}), c.expected) << c.what;
    }
}

TEST_F(NPCVisionTest, RecordSavesAtItsOffsets)
{
    MWVisionSettings v;
    v.alertCopy = 0x01020304;
    v.lookState = 9;
    v.reAim = 1;
    v.coneStrength = 0xBEEF;
    v.halfAngleMoving = 1;
    v.spare = 0x5A;
    v.gaze = VCGeoVector2D(0.25f, -0.5f);
    v.lookPoint = VCGeoPoint2D(12.0f, 34.0f);
    v.trackedActor = npc;
    v.baseRange = 0x1234;
    v.finalRange = 0x4321;
    v.halfAngleFactor = 0.1f;
    v.alcoholPhases[3] = 2.5f;
    v.aimed = 1;
    const std::vector<uint8_t> bytes = Save([&](VCFile& file) { return v.Serialize(file); });
    ASSERT_EQ(bytes.size(), MWVisionSettings::kSavedSize);
    // The second argument only supplies the type to read. Copying the bytes avoids reading through
    // a pointer that may not be aligned for that type.
    auto at = [&bytes](size_t offset, auto value) {
        std::memcpy(&value, &bytes[offset], sizeof value);
        return value;
    };
    EXPECT_EQ(at(0, uint32_t{}), 0x01020304u);
    EXPECT_EQ(bytes[4], 9);
    EXPECT_EQ(at(6, uint16_t{}), 0xBEEF);
    // Fields not set above, such as this 0.8 and the 1.4 at 48, carry the starting values of a new
    // record.
    EXPECT_FLOAT_EQ(at(8, float{}), 0.8f);
    EXPECT_EQ(bytes[40], 1);
    EXPECT_FLOAT_EQ(at(48, float{}), 1.4f);
    EXPECT_EQ(bytes[52], 0x5A);
    EXPECT_FLOAT_EQ(at(60, float{}), 0.25f);
    EXPECT_FLOAT_EQ(at(64, float{}), -0.5f);
    EXPECT_FLOAT_EQ(at(84, float{}), 12.0f);
    // The pointer itself is not written, since an address means nothing in a later run; its four
    // bytes are kept as zero so that the offsets after it hold.
    EXPECT_EQ(at(92, uint32_t{}), 0u) << "the tracked actor's slot";
    EXPECT_EQ(at(96, uint16_t{}), 0x1234);
    EXPECT_EQ(at(100, uint16_t{}), 1000);
    EXPECT_EQ(at(112, uint16_t{}), 0x4321);
    EXPECT_FLOAT_EQ(at(116, float{}), 0.1f);
    EXPECT_FLOAT_EQ(at(132, float{}), 2.5f);
    EXPECT_EQ(bytes[136], 1);
    // Zeroed padding makes equal records save to equal bytes, which the comparisons of whole saves
    // below and in the assignment test rely on.
    for (size_t pad : {41, 42, 43, 53, 54, 55, 114, 115, 137, 138, 139})
        EXPECT_EQ(bytes[pad], 0) << "padding at " << pad;

    // Read back and written again: the same bytes; the tracked actor is the owner's to restore.
    MWVisionSettings loaded;
    loaded.trackedActor = npc;
    ASSERT_TRUE(Load(bytes, [&](VCFile& file) { return loaded.Serialize(file); }));
    // Loading must leave the pointer as it was and not replace it with the zero from the file.
    EXPECT_EQ(loaded.trackedActor, npc);
    EXPECT_EQ(loaded.coneStrength, 0xBEEF);
    EXPECT_EQ(Save([&](VCFile& file) { return loaded.Serialize(file); }), bytes);

    // Every cut fails.
    for (size_t length = 0; length < bytes.size(); length += 7) {
        MWVisionSettings cut;
        EXPECT_FALSE(Load(std::vector<uint8_t>(bytes.begin(), bytes.begin() + length),
                          [&](VCFile& file) { return cut.Serialize(file); }))
            << "cut at " << length;
    }
}

TEST_F(NPCVisionTest, AssignmentCopiesEveryField)
{
    MWVisionSettings v;
    v.lookState = 6;
    v.trackedActor = npc;
    v.alcoholPhases[2] = 1.0f;
    v.aimed = 1;
    v.secondSide = VCGeoVector2D(0.5f, 0.5f);
    MWVisionSettings copy;
    copy = v;
    const std::vector<uint8_t> original = Save([&](VCFile& file) { return v.Serialize(file); });
    EXPECT_EQ(Save([&](VCFile& file) { return copy.Serialize(file); }), original);
    // The saved bytes hold zero for this pointer whatever its value, so the comparison above
    // cannot notice a lost one.
    EXPECT_EQ(copy.trackedActor, npc);
}

TEST_F(NPCVisionTest, ConeIsDrawnOnlyWhenTheNPCLooksFromAboveGround)
{
    MWShadowPolygon& drawer = *engine->shadowPolygon;
    // The NPC draws through the engine's own drawer, so its members can be read afterwards to see
    // what was drawn.
    ASSERT_EQ(npc->shadowPolygon, &drawer);
    BuildViewConeColourTables(0, 0, 0x2864C8, 0);
    MWSector building;
    building.kindBits = MWSector::kKindBuilding;
    struct Case {
        const char* what;
        uint8_t look;
        int32_t posture;
        uint8_t active;
        MWSector* area;
        float height;
        bool drawn;
    };
    // The two rows at -20 and -21 mark the limit: an eye exactly at ground level still draws, one
    // below it does not. A fading cone is not drawn here, although it has a colour.
    const Case cases[] = {
        {"looking", 2, 0, 1, nullptr, 0.0f, true},
        {"eye just at the ground", 2, 0, 1, nullptr, -20.0f, true},
        {"eye below the ground", 2, 0, 1, nullptr, -21.0f, false},
        {"blind", 0, 0, 1, nullptr, 0.0f, false},
        {"fading", 8, 0, 1, nullptr, 0.0f, false},
        {"dead", 2, MWPositionInterface::kPostureDead, 1, nullptr, 0.0f, false},
        {"inactive", 2, 0, 0, nullptr, 0.0f, false},
        {"inside", 2, 0, 1, &building, 0.0f, false},
    };
    const VCGeoBoundingBox2D view(10, 20, 650, 500);
    for (const Case& c : cases) {
        // Cleared before each row, because the drawer keeps the viewer of its last drawing and
        // would otherwise report it for a row that draws nothing.
        drawer.viewer = nullptr;
        drawer.targetSurface = 0;
        npc->kind = MWElementKind::kVillain;
        // Alert copy 2 takes colour c directly, without the alert words, so the expected colour is
        // simply {200, 100, 40}.
        V().alertCopy = 2;
        V().lookState = c.look;
        npc->sprite->posture = c.posture;
        npc->active = c.active;
        npc->sprite->motionArea = c.area;
        npc->sprite->worldPoint.z = c.height;
        npc->DrawViewCone(view, 2.0f, 7);
        ASSERT_EQ(drawer.viewer, c.drawn ? npc : nullptr) << c.what;
        if (!c.drawn) continue;
        MWVector3D eye;
        npc->GetEyePoint(eye);
        // The drawer keeps what it drew: the view less its last row and column, the eye.
        EXPECT_EQ(drawer.viewBox.min, view.min);
        EXPECT_EQ(drawer.viewBox.max, view.max.Minus(VCGeoPoint2D(1, 1)));
        EXPECT_EQ(drawer.zoom, 2.0f);
        EXPECT_EQ((std::array{drawer.eye.x, drawer.eye.y, drawer.eye.z}),
                  (std::array{eye.x, eye.y, eye.z}));
        EXPECT_EQ(drawer.settings, &npc->vision);
        EXPECT_EQ(drawer.targetSurface, 7u);
        EXPECT_EQ((Rgb{drawer.red, drawer.green, drawer.blue}), (Rgb{200, 100, 40})) << c.what;
    }
    // As above, the sprite must not keep a pointer to the local building when the test returns.
    npc->sprite->motionArea = nullptr;
}

TEST(MachineGunArcTest, DirectionOutsideTheArcGoesToTheNearerEnd)
{
    struct Case {
        uint16_t minimum, maximum, direction;
        bool allowed;
        uint16_t after;
    };
    // A maximum above 15 marks an arc across direction 0: 14..18 covers 14, 15, 0, 1 and 2.
    // Direction 1 is inside as 17, and 4, read as 20, is moved back to 18, which is stored as 2.
    // Direction 8 lies six steps from both ends and goes to the minimum.
    const Case cases[] = {
        {2, 5, 2, true, 2},     {2, 5, 5, true, 5},    {2, 5, 6, false, 5},
        {2, 5, 1, false, 2},    {2, 5, 12, false, 5},  {14, 18, 1, true, 1},
        {14, 18, 15, true, 15}, {14, 18, 4, false, 2}, {14, 18, 8, false, 14},
    };
    for (const Case& c : cases) {
        MWElementObject gun;
        gun.directionMinimum = c.minimum;
        gun.directionMaximum = c.maximum;
        // The call writes the corrected direction back through its argument, so it works on a copy
        // and the messages can still name the direction asked for.
        uint16_t direction = c.direction;
        EXPECT_EQ(gun.IsDirectionAllowed(direction), c.allowed)
            << c.minimum << ".." << c.maximum << " at " << c.direction;
        EXPECT_EQ(direction, c.after) << c.minimum << ".." << c.maximum << " at " << c.direction;
    }
}

TEST_F(NPCVisionTest, TurningAtAMachineGunKeepsToItsArc)
{
    auto* machineGun = new MWElementObject;
    engine->elementList.push_back(machineGun);
    machineGun->directionMinimum = 14;
    machineGun->directionMaximum = 18;
    npc->operatedObject = machineGun;
    npc->sprite->firstRows[68] = 0;
    struct Case {
        const char* what;
        bool atGun;
        uint16_t target;
    };
    // The point lies square to the right (direction 4); the arc ends at 2.
    for (const Case& c : {Case{"at the gun", true, 2}, Case{"away from it", false, 4}}) {
        // operatedObject stays set in both rows; the arc limits the turn only while gun points to
        // the weapon.
        npc->gun = c.atGun ? machineGun : nullptr;
        npc->sprite->direction = npc->sprite->targetDirection = 0;
        npc->lastBodyDirection = 0;
        // State 5 turns the body towards the point, which is where the arc comes in: the wanted
        // direction 4 is outside 14..18 and becomes 2.
        Look(5);
        V().lookPoint = VCGeoPoint2D(200, 100);
        Tick();
        EXPECT_EQ(npc->sprite->targetDirection, c.target) << c.what;
    }
    npc->gun = nullptr;
}

TEST_F(NPCVisionTest, JitteringBehaviourTurnsTheLookByTheJitter)
{
    // The point lies square to the right; a quarter turn of jitter makes it straight down.
    npc->lookJitter = kPi / 2.0f;
    // The jitter stays set in both rows, so the behaviour code alone decides. A quarter turn is
    // four directions, which moves the target from 4 to 8 for code 181 and leaves it at 4 for 180.
    for (const auto& [code, target] : {std::pair{181, 8}, std::pair{180, 4}}) {
        npc->behaviourCode = code;
        npc->sprite->direction = npc->sprite->targetDirection = 0;
        npc->lastBodyDirection = 0;
        Look(5);
        V().lookPoint = VCGeoPoint2D(200, 100);
        Tick();
        EXPECT_EQ(npc->sprite->targetDirection, target) << "behaviour " << code;
    }
}

} // namespace
