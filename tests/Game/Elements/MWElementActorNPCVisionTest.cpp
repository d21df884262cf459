// The NPC's view cone: the colour table and the colour choice, the vision modes, the look
// states, the gaze of each tick, the vision record's save and the cone drawing.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "Elements/MWElementActorNPC.h"
#include "Elements/MWVisionSettings.h"
#include "Elements/ViewConeColourTables.h"

namespace {

using Rgb = std::array<int, 3>;

Rgb Entries(size_t red, size_t green, size_t blue)
{
    return {gViewConeColourTable[red], gViewConeColourTable[green], gViewConeColourTable[blue]};
}

// Colours chosen so that every row shows a step inside the ramp and its truncation.
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0xFF0000;

TEST(ViewConeColourTableTest, EachRowBlendsItsColours)
{
    BuildViewConeColourTables(kRed, kBlue, kGreen, kRed);
    BuildAlertColourRamps(0xAFFFAF, 0xA0F8FF, 0x618EFF);
    struct Case {
        const char* row;
        size_t red, green, blue;
        Rgb expected;
    };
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

TEST(ViewConeColourTableTest, HueRampChangesFormulaAtItsBounds)
{
    BuildViewConeColourTables(0, 0, 0, 0);
    const std::pair<size_t, Rgb> cases[] = {
        {0, {255, 255, 0}},   {10, {255, 23, 231}}, {11, {255, 0, 255}},
        {21, {23, 231, 255}}, {22, {0, 255, 255}},  {31, {229, 255, 25}},
    };
    for (const auto& [i, expected] : cases)
        EXPECT_EQ(Entries(3268 + i, 3300 + i, 3332 + i), expected) << "entry " << i;
}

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
    BuildViewConeColourTables(kRed, kBlue, kGreen, kRed);
    EXPECT_EQ(gViewConeColourTable[96 + 32 * 31 + 1], 7);
}

TEST(ViewConeColourTableTest, BaseColourOfEachRowType)
{
    BuildViewConeColourTables(0x030201, 0x060504, 0x090807, 0x0C0B0A);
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

} // namespace
